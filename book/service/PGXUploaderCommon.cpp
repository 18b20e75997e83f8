#include <ctime>

#include "book/data/IPGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/service/PGXServiceRequestContext.h"

PGXRequestContext PGXUploader::Context(IPGXBookData* bookData) const {
    return PGXServiceRequestContext(
        fEnv, bookData, [this](const std::string& l) { Log(l); }, [this] { return Now(); });
}

void PGXUploader::Log(const std::string& line) const {
    if (!fEnv.log) return;
    std::string masked = PGXRequestCore::MaskSecrets(line);
    // The session id of a log-in reply ("<id>...</id>") is a secret as well.
    for (size_t at = masked.find("<id>"); at != std::string::npos; at = masked.find("<id>", at + 1)) {
        const size_t end = masked.find("</id>", at);
        if (end == std::string::npos) break;
        masked.replace(at + 4, end - at - 4, "<OMITTED>");
    }
    fEnv.log(masked);
}

void PGXUploader::LogAsIs(const std::string& line) const {
    if (fEnv.log) fEnv.log(line);
}

std::string PGXUploader::Translate(const std::string& key) const { return fEnv.translate ? fEnv.translate(key) : key; }

void PGXUploader::Alert(const std::string& name) const {
    if (fEnv.alert) fEnv.alert(name);
}

int64_t PGXUploader::Now() const { return fEnv.now ? fEnv.now() : static_cast<int64_t>(std::time(nullptr)); }

std::string PGXUploader::Signature(const PGXRequestContext& ctx) const {
    return PGXRequestCore::BuildRequestSignature(fEnv.secrets.apiKey, fEnv.secrets.signingValue, ctx);
}

bool PGXUploader::EscapeForURL(const std::string& text, std::string& out) {
    if (text.empty()) {
        out.clear();
        return true;
    }
    char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!e) return false;
    out = e;
    curl_free(e);
    return true;
}
