/*
 * Private helpers shared by the uploader's requests. Each reads the service environment and falls
 * back when a hook is unset: no logging, the key itself as its translation, and the system clock.
 * They also build the per-request context and signature and escape query values.
 */
#include <ctime>

#include "book/data/IPGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/service/PGXLogInRequest.h"
#include "shared/service/PGXServiceRequestContext.h"

PGXRequestContext PGXUploader::Context(IPGXBookData* bookData) const {
    return PGXServiceRequestContext(
        fEnv, bookData, [this](const std::string& l) { Log(l); }, [this] { return Now(); });
}

void PGXUploader::Log(const std::string& line) const {
    // The session id of a log-in reply ("<id>...</id>") is a secret as well.
    if (fEnv.log) fEnv.log(PGXMaskLogInLine(line));
}

void PGXUploader::LogAsIs(const std::string& line) const {
    if (fEnv.log) fEnv.log(line);
}

std::string PGXUploader::Translate(const std::string& key) const { return fEnv.translate ? fEnv.translate(key) : key; }

int64_t PGXUploader::Now() const { return fEnv.now ? fEnv.now() : static_cast<int64_t>(std::time(nullptr)); }

std::string PGXUploader::Signature(const PGXRequestContext& ctx) const {
    return PGXRequestCore::BuildRequestSignature(fEnv.secrets.apiKey, fEnv.secrets.signingValue, ctx);
}

// An empty text gives an empty result without calling libcurl; false comes only when libcurl
// returns no string, and out is then left unchanged.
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
