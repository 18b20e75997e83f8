// What every service request of both plug-ins has in common: the libcurl set-up (TLS always
// verified against the CA file, https only, also for redirects), the request signature and
// the service clock, the reply, date-header, trace and read callbacks, and the masking of
// secrets in everything that is logged.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

// Settings with built-in defaults: the values the service issued to the plug-in (by default
// those of the build's stand-in).
struct PGXServiceSecrets {
    std::string apiKey;        // 24 lower-case letters and digits
    std::string signingValue;  // 8 ASCII letters, never sent as such
    static PGXServiceSecrets Defaults();
};

// What a request needs from the plug-in around it. Empty functions count as "nothing".
struct PGXRequestContext {
    std::function<void(const std::string&)> log;
    std::string caFile;          // the CA file of every request
    std::string validateHTTPS;   // the session's setting ("true" unless overridden)
    std::string debugProxy;      // first line of the Desktop HTTP debug marker, when present
    // Seconds added to the local clock to get the service's (0 until a log-in set it).
    std::function<int64_t()> serverTimeOffset;
    // The local clock, seconds since 1970 UTC (tests set it).
    std::function<int64_t()> now;
};

using PGXCurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using PGXCurlHeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
PGXCurlHandle PGXMakeCurlHandle();
PGXCurlHeaders PGXMakeCurlHeaders();

// A reply collected in memory with an upper bound: the transfer is aborted (write error)
// once more than `cap` bytes would be kept.
struct PGXCappedReply {
    std::string text;
    size_t cap = 8u * 1024u * 1024u;
    bool overflowed = false;
};

// A body file, closed when the transfer is done with it.
struct PGXFileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using PGXBodyFile = std::unique_ptr<FILE, PGXFileCloser>;

// The transfer context of a request whose body is read from a file.
struct PGXReadContext {
    FILE* file = nullptr;
    bool readError = false;
    std::function<void(const std::string&)> log;
};

class PGXRequestCore {
public:
    // TLS, proxy and protocol options every request sets: CURLOPT_CAINFO the CA file,
    // peer and host verification always on (a "false" validate_https setting and the debug
    // marker only write one log line saying verification stays on), the debug proxy (line
    // end removed), https only for the request and its redirects, redirects followed.
    static void SetUpTLS(CURL* curl, const PGXRequestContext& ctx, const std::string& place);
    // TCP keepalive on the request's connection (probes after a minute without traffic, then
    // every minute): a live peer answers them however slow it is, a dead connection ends the
    // transfer with an error. For requests that may wait long for their answer.
    static void SetUpKeepAlive(CURL* curl);

    // MD5 of the text up to its first zero byte, 32 lower-case hex digits.
    static std::string GetMD5HexString(std::string text);
    // MD5 hex of api key + signing value + service time in decimal.
    static std::string BuildRequestSignature(std::string apiKey, std::string signingValue,
                                             const PGXRequestContext& ctx);
    // Local clock plus the server offset; also written into out when given.
    static int64_t GetNowEpochTimeSeconds(const PGXRequestContext& ctx, std::string* out = nullptr);
    // Seconds of an HTTP date text, -1 when it is no date.
    static int64_t GetEpochTimeSecondsFromDateStr(const std::string& date, std::string* out = nullptr);
    static uint64_t GetMillisecondsSinceEpoch();

    // libcurl callbacks.
    // Appends to the std::string at user; null user takes nothing (the transfer aborts).
    static size_t WriteStringCallback(char* data, size_t size, size_t count, void* user);
    // Appends to the PGXCappedReply at user, aborting past its cap.
    static size_t WriteCappedCallback(char* data, size_t size, size_t count, void* user);
    // Keeps the first "Date" header's value (name matched in any letter case) in the
    // std::string at user, line end included.
    static size_t DateHeaderCallback(char* data, size_t size, size_t count, void* user);
    // Debug trace into the log (user: the PGXRequestContext), secrets masked.
    static int LibcurlTraceCallback(CURL* handle, curl_infotype type, char* data, size_t size, void* user);
    // Reads the body from the PGXReadContext's file.
    static size_t ReadDataCallback(char* buffer, size_t size, size_t count, void* user);
    // Moves in the PGXReadContext's file, so a resend after a redirect starts the body again.
    static int SeekDataCallback(void* user, curl_off_t offset, int origin);

    // The text with the values of api_key, sig, session_id and password (query or form
    // parameters, JSON members) replaced by "<OMITTED>".
    static std::string MaskSecrets(const std::string& text);

    // A GET of url into a text, with seconds as both connect and total time-out; empty on any
    // failure (also for every status but 200, and 202 when accepts202, and for a reply beyond cap). place names the caller
    // in the log lines; onCurlError, when set, reports a transfer error.
    using CurlErrorReporter = std::function<void(CURL* curl, CURLcode code, const std::string& url)>;
    static std::string GetStringData(const std::string& url, int32_t seconds, const PGXRequestContext& ctx,
                                     size_t cap, const std::string& place, const CurlErrorReporter& onCurlError,
                                     bool accepts202 = false);
};
