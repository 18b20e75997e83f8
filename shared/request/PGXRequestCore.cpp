/*
 * Shared plumbing for HTTPS requests through libcurl: owners for handles and header lists, TLS and
 * keep-alive setup, the MD5 request signature, time helpers, and the libcurl callbacks that
 * collect replies, read upload files and pick out the Date header. It also masks secret values in
 * anything it logs. GetStringData ties these together for a GET: a fresh handle, SetUpTLS, a
 * capped reply buffer, one perform, then a status check. Each callback gets its state through
 * libcurl's user pointer: a string, a PGXCappedReply, a PGXReadContext or the PGXRequestContext.
 */
#include "shared/request/PGXRequestCore.h"

#include <openssl/evp.h>
#include <openssl/md5.h>

#include <strings.h>

#include <cctype>
#include <chrono>
#include <ctime>

#include "pgx_standin_keys.h"

namespace {

// MaskSecrets replaces the values of these keys with kOmitted, in both the key=value and the JSON
// forms.
const char* const kSecretKeys[] = {"api_key", "sig", "session_id", "password"};
const char kOmitted[] = "<OMITTED>";

void Log(const PGXRequestContext& ctx, const std::string& line) {
    if (ctx.log) ctx.log(line);
}

// A match counts as a key only at the start of the text or right after one of these separators, so
// "xsig=abc" is not masked under "sig".
bool IsKeyBoundary(const std::string& text, size_t pos) {
    if (pos == 0) return true;
    const char c = text[pos - 1];
    return c == '?' || c == '&' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == ',' ||
           c == '{' || c == '"';
}

}  // namespace

PGXServiceSecrets PGXServiceSecrets::Defaults() {
    return PGXServiceSecrets{pgx_standin_keys::kApiKey, pgx_standin_keys::kSigningValue};
}

// The handle is freed with curl_easy_cleanup when it goes out of scope; a null handle means the
// init failed.
PGXCurlHandle PGXMakeCurlHandle() { return PGXCurlHandle(curl_easy_init(), &curl_easy_cleanup); }
// The list starts empty, and curl_slist_free_all frees whatever has been appended to it.
PGXCurlHeaders PGXMakeCurlHeaders() { return PGXCurlHeaders(nullptr, &curl_slist_free_all); }

void PGXRequestCore::SetUpTLS(CURL* curl, const PGXRequestContext& ctx, const std::string& place) {
    curl_easy_setopt(curl, CURLOPT_CAINFO, ctx.caFile.c_str());
    // Trailing newlines are stripped from the proxy value, so "host:8888\n" becomes "host:8888".
    std::string proxy = ctx.debugProxy;
    while (!proxy.empty() && (proxy.back() == '\n' || proxy.back() == '\r')) proxy.pop_back();
    if (!proxy.empty()) curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    // Neither validate_https nor a proxy turns verification off; they only cause this log line,
    // and the peer and host checks are set on below.
    if (ctx.validateHTTPS == "false" || !proxy.empty()) {
        Log(ctx, "Certificate verification stays on although validate_https or the HTTP debug marker asks to "
                 "turn it off. [" + place + "]");
    }
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Only https is allowed, both for the first request and for each of up to 10 followed
    // redirects.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
}

void PGXRequestCore::SetUpKeepAlive(CURL* curl) {
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
    // Keep-alive probes start after 60 s of idle time and repeat every 60 s.
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, 60L);
    curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, 60L);
}

std::string PGXRequestCore::GetMD5HexString(std::string text) {
    // Any text after the first zero byte is left out of the digest.
    const size_t zero = text.find('\0');
    const size_t n = zero == std::string::npos ? text.size() : zero;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int mdLen = 0;
    EVP_Digest(text.data(), n, md, &mdLen, EVP_md5(), nullptr);
    static const char* kDigits = "0123456789abcdef";
    std::string out;
    // Each digest byte becomes two lowercase hex digits, so MD5's 16 bytes give 32 characters.
    for (unsigned int i = 0; i < mdLen; ++i) {
        out.push_back(kDigits[md[i] >> 4]);
        out.push_back(kDigits[md[i] & 0x0F]);
    }
    return out;
}

std::string PGXRequestCore::BuildRequestSignature(std::string apiKey, std::string signingValue,
                                                  const PGXRequestContext& ctx) {
    std::string now;
    // The signature is the MD5 of the api key, the signing value and the current seconds as
    // decimal text; for example, key "k", value "v" and time 1000 hash "kv1000", so the signature
    // changes every second.
    GetNowEpochTimeSeconds(ctx, &now);
    return GetMD5HexString(apiKey + signingValue + now);
}

int64_t PGXRequestCore::GetNowEpochTimeSeconds(const PGXRequestContext& ctx, std::string* out) {
    // When ctx.now is set it replaces the system clock, and serverTimeOffset is then added to the
    // result.
    int64_t seconds = ctx.now ? ctx.now() : static_cast<int64_t>(std::time(nullptr));
    if (ctx.serverTimeOffset) seconds += ctx.serverTimeOffset();
    if (out) *out = std::to_string(seconds);
    return seconds;
}

int64_t PGXRequestCore::GetEpochTimeSecondsFromDateStr(const std::string& date, std::string* out) {
    // curl_getdate gives -1 for a date it cannot parse, and that -1 is passed on as text as well.
    const int64_t seconds = static_cast<int64_t>(curl_getdate(date.c_str(), nullptr));
    if (out) *out = std::to_string(seconds);
    return seconds;
}

uint64_t PGXRequestCore::GetMillisecondsSinceEpoch() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

size_t PGXRequestCore::WriteStringCallback(char* data, size_t size, size_t count, void* user) {
    if (!user) return 0;
    // Everything is appended, and returning size*count tells libcurl that all of it was taken; a
    // null user returns 0, which aborts the transfer.
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t PGXRequestCore::WriteCappedCallback(char* data, size_t size, size_t count, void* user) {
    auto* reply = static_cast<PGXCappedReply*>(user);
    if (!reply) return 0;
    const size_t n = size * count;
    // A chunk that would take the reply past cap is not appended, and returning 0 makes libcurl
    // fail with a write error; overflowed lets the caller tell this case from other failures. For
    // example, with cap 100, 90 bytes held and 20 arriving, the chunk is refused.
    if (reply->text.size() + n > reply->cap) {
        reply->overflowed = true;
        return 0;
    }
    reply->text.append(data, n);
    return n;
}

size_t PGXRequestCore::DateHeaderCallback(char* data, size_t size, size_t count, void* user) {
    auto* date = static_cast<std::string*>(user);
    const size_t n = size * count;
    if (!date) return 0;
    // Only the first Date header is kept; once date is set, later lines are passed over.
    if (!date->empty()) return n;
    const std::string line(data, n);
    // The header name matches in any case, and the kept value still ends with the line's CR LF.
    if (line.size() >= 5 && strncasecmp(line.c_str(), "date:", 5) == 0) {
        size_t at = 5;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        *date = line.substr(at);
    }
    return n;
}

std::string PGXRequestCore::MaskSecrets(const std::string& text) {
    std::string out = text;
    for (const char* key : kSecretKeys) {
        const std::string k = key;
        // key=value (query strings, form bodies, log lines)
        for (size_t pos = out.find(k + "="); pos != std::string::npos; pos = out.find(k + "=", pos + 1)) {
            if (!IsKeyBoundary(out, pos)) continue;
            const size_t start = pos + k.size() + 1;
            size_t end = start;
            while (end < out.size() && out[end] != '&' && out[end] != ' ' && out[end] != '\r' && out[end] != '\n' &&
                   out[end] != '"' && out[end] != '\'') {
                ++end;
            }
            out.replace(start, end - start, kOmitted);
        }
        // "key": "value" (JSON bodies)
        const std::string quoted = "\"" + k + "\"";
        for (size_t pos = out.find(quoted); pos != std::string::npos; pos = out.find(quoted, pos + 1)) {
            size_t at = pos + quoted.size();
            while (at < out.size() && (out[at] == ' ' || out[at] == '\t')) ++at;
            // Only a quoted key followed by a colon and a string value is masked; a number or any
            // other value is left as it is.
            if (at >= out.size() || out[at] != ':') continue;
            ++at;
            while (at < out.size() && (out[at] == ' ' || out[at] == '\t')) ++at;
            if (at >= out.size() || out[at] != '"') continue;
            const size_t start = at + 1;
            size_t end = start;
            while (end < out.size() && out[end] != '"') end += out[end] == '\\' ? 2 : 1;
            if (end > out.size()) end = out.size();
            out.replace(start, end - start, kOmitted);
        }
    }
    return out;
}

int PGXRequestCore::LibcurlTraceCallback(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    const auto* ctx = static_cast<const PGXRequestContext*>(user);
    // The callback always returns 0, the value libcurl expects from a debug callback.
    if (!ctx || !ctx->log) return 0;
    const std::string text(data, size);
    switch (type) {
        case CURLINFO_TEXT:
            ctx->log("[CURLINFO_TEXT] " + MaskSecrets(text));
            break;
        case CURLINFO_HEADER_IN:
            ctx->log("[CURLINFO_HEADER_IN] " + MaskSecrets(text));
            break;
        case CURLINFO_HEADER_OUT:
            ctx->log("[CURLINFO_HEADER_OUT] " + MaskSecrets(text));
            break;
        case CURLINFO_DATA_IN:
            ctx->log("[CURLINFO_DATA_IN] " + MaskSecrets(text));
            break;
        case CURLINFO_DATA_OUT: {
            std::string shown = text;
            const size_t at = shown.find("password=");
            // For outgoing data, everything from the first "password=" on is dropped before
            // masking, so "user=a&password=x&z=1" is logged as "user=a&password=<OMITTED>".
            if (shown.size() >= 9 && at != std::string::npos) shown = shown.substr(0, at) + "password=<OMITTED>";
            ctx->log("[CURLINFO_DATA_OUT] " + MaskSecrets(shown));
            break;
        }
        // TLS bytes are never logged in either direction.
        case CURLINFO_SSL_DATA_IN:
            ctx->log("[CURLINFO_SSL_DATA_IN] <Data Omitted by LKF>");
            break;
        case CURLINFO_SSL_DATA_OUT:
            ctx->log("[CURLINFO_SSL_DATA_OUT] <Data Omitted by LKF>");
            break;
        default:
            ctx->log("[default] Unknown curl_infotype in PGXUploader::LibcurlTraceCallback()." + MaskSecrets(text));
            break;
    }
    return 0;
}

int PGXRequestCore::SeekDataCallback(void* user, curl_off_t offset, int origin) {
    auto* ctx = static_cast<PGXReadContext*>(user);
    // A missing context, a missing file or a failed fseeko answers CURL_SEEKFUNC_CANTSEEK.
    return ctx && ctx->file && fseeko(ctx->file, static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK
                                                                                         : CURL_SEEKFUNC_CANTSEEK;
}

size_t PGXRequestCore::ReadDataCallback(char* buffer, size_t size, size_t count, void* user) {
    auto* ctx = static_cast<PGXReadContext*>(user);
    if (!ctx || !ctx->file) return CURL_READFUNC_ABORT;
    // A read error sets readError, but the bytes already read are still returned; a return of 0 at
    // end of file ends the upload.
    const size_t n = std::fread(buffer, size, count, ctx->file);
    if (std::ferror(ctx->file)) {
        if (ctx->log) ctx->log("Error reading file in PGXUploader::ReadDataCallback().");
        ctx->readError = true;
    }
    return n;
}

std::string PGXRequestCore::GetStringData(const std::string& url, int32_t seconds, const PGXRequestContext& ctx,
                                          size_t cap, const std::string& place, const CurlErrorReporter& onCurlError,
                                          bool accepts202) {
    auto log = [&ctx](const std::string& line) {
        if (ctx.log) ctx.log(line);
    };
    // Each call uses its own handle, which is freed on every return path.
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        log("Error: Could not initalize curl in " + place + ". URL: <" + MaskSecrets(url) + ">.");
        return {};
    }
    SetUpTLS(curl.get(), ctx, place);
    PGXCappedReply reply;
    reply.cap = cap;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // Headers are kept out of the collected reply text.
    curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    // seconds bounds both the connect and the whole transfer.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(seconds));
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(seconds));
    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) {
        // A cap overflow shows up as a write error from perform; it is logged here before the
        // caller's reporter gets the code.
        if (reply.overflowed) {
            log("Reply larger than " + std::to_string(reply.cap) + " bytes refused in " + place +
                ". URL: " + MaskSecrets(url));
        }
        if (onCurlError) onCurlError(curl.get(), code, url);
        return {};
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // 200 is the only success status unless accepts202 is set, in which case 202 is too; any other
    // status returns an empty string, as the failures above do.
    if (status != 200 && !(accepts202 && status == 202)) {
        log("Bad HTML status coode (" + std::to_string(status) + ") from file server in " + place + ". URL:");
        log("  " + MaskSecrets(url));
        return {};
    }
    return std::move(reply.text);
}
