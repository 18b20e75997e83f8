/*
 * Posts usage-event batches over libcurl through one easy handle per transport. Open builds the
 * header list and sets the handle's options once; Post then sends each body through that same
 * handle and returns libcurl's result code, the reply status and the error buffer's text. The
 * run's stop flag reaches libcurl through the transfer-info callback, so setting it aborts a POST
 * in flight. The destructor frees the header list and the handle, whichever of them exists.
 */
#include "shared/events/PGXEventsTransport.h"

#include <curl/curl.h>

#include <strings.h>

#include "shared/events/PGXAnalyticsEventsMgr.h"

namespace {

// Aborts the transfer once the run has been told to stop.
int StopCheck(void* clientp, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero return makes libcurl abort the transfer. With no flag given, the transfer is
    // never aborted.
    const auto* stop = static_cast<const std::atomic<bool>*>(clientp);
    return (stop && stop->load(std::memory_order_acquire)) ? 1 : 0;
}

class CurlEventsTransport final : public PGXEventsTransport {
public:
    ~CurlEventsTransport() override {
        if (fHeaders) curl_slist_free_all(fHeaders);
        if (fCurl) curl_easy_cleanup(fCurl);
    }

    bool Open(const PGXEventsRequest& request) override {
        fCurl = curl_easy_init();
        if (!fCurl) return false;
        for (const std::string& line : request.headers) {
            // A failed append returns null and leaves the old list in place, so fHeaders is
            // replaced only on success. The failed line is skipped and logged by its name up to
            // its colon: "Accept: application/json" is logged as "Accept:", and a line with no
            // colon gives "" (npos + 1 wraps to 0).
            curl_slist* grown = curl_slist_append(fHeaders, line.c_str());
            if (!grown) {
                if (request.log) {
                    const std::string name = line.substr(0, line.find(':') + 1);
                    request.log("curl_slist_append() '" + name +
                                "' failed [PGXAnalyticsEventsMgr::Uploader()].");
                }
                continue;
            }
            fHeaders = grown;
        }
        // These are kept as members so that the c_str() pointers handed to libcurl stay valid for
        // the handle's whole life.
        fURL = request.url;
        fCACertPath = request.caCertPath;
        curl_easy_setopt(fCurl, CURLOPT_HTTPHEADER, fHeaders);
        curl_easy_setopt(fCurl, CURLOPT_URL, fURL.c_str());
        // The CA file and peer and host checks are set only for https URLs; a plain http URL is
        // posted without them.
        if (PGXIsHttpsURL(fURL)) {
            curl_easy_setopt(fCurl, CURLOPT_CAINFO, fCACertPath.c_str());
            curl_easy_setopt(fCurl, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(fCurl, CURLOPT_SSL_VERIFYHOST, 2L);
        }
        curl_easy_setopt(fCurl, CURLOPT_CUSTOMREQUEST, "POST");
        curl_easy_setopt(fCurl, CURLOPT_FOLLOWLOCATION, 1L);
        // A redirect never leaves https: the batch is not sent in clear to wherever it points.
        curl_easy_setopt(fCurl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(fCurl, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(fCurl, CURLOPT_CONNECTTIMEOUT, 15L);
        curl_easy_setopt(fCurl, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
        curl_easy_setopt(fCurl, CURLOPT_WRITEFUNCTION, &PGXAnalyticsEventsMgr::DiscardWriteCallback);
        // This runs off the UI thread: no signals, and the stop flag aborts a transfer.
        curl_easy_setopt(fCurl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(fCurl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(fCurl, CURLOPT_XFERINFOFUNCTION, &StopCheck);
        // libcurl's user pointer is non-const; StopCheck only reads through it.
        curl_easy_setopt(fCurl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.stop));
        return true;
    }

    PGXEventsPostResult Post(const std::string& body) override {
        PGXEventsPostResult result;
        // Cleared before each perform, so a successful POST reports empty text instead of an
        // earlier failure's message.
        fErrorBuffer[0] = '\0';
        // libcurl does not copy POSTFIELDS, so body must live until curl_easy_perform returns.
        curl_easy_setopt(fCurl, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_setopt(fCurl, CURLOPT_ERRORBUFFER, fErrorBuffer);
        result.curlCode = curl_easy_perform(fCurl);
        // The status stays 0 when no reply came.
        curl_easy_getinfo(fCurl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
        result.errorText = fErrorBuffer;
        // Reset so the handle no longer points at body once this call returns.
        curl_easy_setopt(fCurl, CURLOPT_POSTFIELDS, nullptr);
        return result;
    }

private:
    CURL* fCurl = nullptr;
    curl_slist* fHeaders = nullptr;
    std::string fURL, fCACertPath;
    char fErrorBuffer[CURL_ERROR_SIZE] = {};
};

}  // namespace

std::unique_ptr<PGXEventsTransport> PGXMakeCurlEventsTransport() {
    return std::make_unique<CurlEventsTransport>();
}

bool PGXIsHttpsURL(const std::string& url) {
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}
