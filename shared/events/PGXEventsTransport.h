// How a sending run posts its batches. The run opens one transport, posts each batch through
// it and closes it; the libcurl transport is the real one, tests put a scripted one in.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct PGXEventsRequest {
    std::string url;
    std::string caCertPath;
    std::vector<std::string> headers;
    // Set when the run must end: the transfer in flight is aborted.
    const std::atomic<bool>* stop = nullptr;
    long totalTimeoutMs = 30000;  // the whole POST, connection included
    std::function<void(const std::string&)> log;
};

struct PGXEventsPostResult {
    int curlCode = 0;       // libcurl's result (0: a reply came)
    long httpStatus = 0;    // the reply's status
    std::string errorText;  // libcurl's error buffer
};

class PGXEventsTransport {
public:
    virtual ~PGXEventsTransport() = default;
    // False when no transfer handle could be made.
    virtual bool Open(const PGXEventsRequest& request) = 0;
    virtual PGXEventsPostResult Post(const std::string& body) = 0;
};

using PGXEventsTransportFactory = std::function<std::unique_ptr<PGXEventsTransport>()>;

// libcurl: POST with the headers, https verified against the CA file, a connect time-out of
// 15 s and a total time-out, redirects followed, the reply dropped.
std::unique_ptr<PGXEventsTransport> PGXMakeCurlEventsTransport();

// True when url's scheme is https, in any letter case.
bool PGXIsHttpsURL(const std::string& url);
