#include <ctime>

#include "book/data/IPGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/service/PGXLogInRequest.h"

PGXRequestContext PGXUploader::Context(IPGXBookData* bookData) const {
    PGXRequestContext ctx;
    ctx.log = [this](const std::string& l) { Log(l); };
    ctx.caFile = fEnv.caFile ? fEnv.caFile() : std::string();
    ctx.validateHTTPS = bookData ? bookData->GetValidateHTTPS() : std::string("true");
    ctx.debugProxy = fEnv.debugProxy ? fEnv.debugProxy() : std::string();
    if (bookData) ctx.serverTimeOffset = [bookData] { return static_cast<int64_t>(bookData->GetServerTimeOffset()); };
    ctx.now = [this] { return Now(); };
    return ctx;
}

void PGXUploader::Log(const std::string& line) const {
    // The session id of a log-in reply ("<id>...</id>") is a secret as well.
    if (fEnv.log) fEnv.log(PGXMaskLogInLine(line));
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
