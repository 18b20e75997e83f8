// A small HTTPS client for the stand-in's tests (libcurl, the test CA, certificate checks on).
#pragma once

#include <curl/curl.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "endpoints/BookService.h"
#include "testing/StandIn.h"

namespace standintest {

// code is curl's transfer result and status is the HTTP code, which stays 0 when no reply arrived.
// headers holds the raw header lines, CRLFs included.
struct Got {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headers;
};

struct Send {
    std::string method = "GET";
    std::string url;
    std::string body;                  // sent as it is (binary safe) when the method is not GET
    std::vector<std::string> headers;  // "Name: value"
};

// Serves as both write and header callback. It appends the bytes to the std::string passed as user
// data and returns the full count, because any other count makes curl abort the transfer.
inline size_t AppendTo(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

inline Got Perform(const Send& s, const std::string& caFile) {
    Got g;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
    curl_easy_setopt(h.get(), CURLOPT_URL, s.url.c_str());
    curl_easy_setopt(h.get(), CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, &AppendTo);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &g.body);
    curl_easy_setopt(h.get(), CURLOPT_HEADERFUNCTION, &AppendTo);
    curl_easy_setopt(h.get(), CURLOPT_HEADERDATA, &g.headers);
    // The size is set before COPYPOSTFIELDS so curl copies that many bytes instead of stopping at
    // the first NUL. CUSTOMREQUEST then replaces POST with the given method.
    if (s.method != "GET") {
        curl_easy_setopt(h.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
        curl_easy_setopt(h.get(), CURLOPT_COPYPOSTFIELDS, s.body.data());
        curl_easy_setopt(h.get(), CURLOPT_CUSTOMREQUEST, s.method.c_str());
    }
    curl_slist* list = nullptr;
    for (const std::string& line : s.headers) list = curl_slist_append(list, line.c_str());
    // An empty Expect header keeps curl from adding "Expect: 100-continue" to large bodies such as
    // whole chunks, so those bodies go out at once.
    list = curl_slist_append(list, "Expect:");
    curl_easy_setopt(h.get(), CURLOPT_HTTPHEADER, list);
    g.code = curl_easy_perform(h.get());
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &g.status);
    // The header list is freed only after the transfer, which reads it.
    curl_slist_free_all(list);
    return g;
}

// The request signature the service expects at a moment of its clock.
inline std::string Signature(printservice::PrintService& service, int64_t at) {
    // The signature is the MD5 hex of the API key, the signing value and the decimal seconds,
    // joined without separators.
    const auto s = printservice::GetBookServiceSettings(service);
    return printservice::bookservice::MD5Hex(s.apiKey + s.signingValue + std::to_string(at));
}

inline std::string Now() { return std::to_string(static_cast<int64_t>(std::time(nullptr))); }

}  // namespace standintest
