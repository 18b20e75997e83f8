// What the code under test asks of libcurl, as a test sees it: for every transfer, the
// options in force on its handle when it ran and how it ended. A test program that compiles
// CurlRecorder.cpp in takes curl_easy_setopt, curl_easy_perform, curl_easy_reset and
// curl_easy_cleanup through the recorder, which then calls libcurl's own.
#pragma once

#include <curl/curl.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testsupport::curlrecord {

struct Transfer {
    std::string url;
    std::map<CURLoption, long> longs;  // the long options set on the handle, last value
    bool progressCallback = false;     // a transfer-information callback was set
    CURLcode result = CURLE_OK;        // how libcurl ended it

    // The option's value; 0 (libcurl's default for every limit here) when it was not set.
    long Long(CURLoption option) const {
        auto it = longs.find(option);
        return it == longs.end() ? 0 : it->second;
    }
    // The options of this transfer that limit its time or speed once it has connected
    // (CURLOPT_TIMEOUT, CURLOPT_TIMEOUT_MS, CURLOPT_LOW_SPEED_LIMIT, CURLOPT_LOW_SPEED_TIME),
    // with their values; empty when there is none.
    std::string LimitsAfterConnecting() const;
    // TCP keepalive on, probes after idleSeconds and then every intervalSeconds.
    bool KeepsAlive(long idleSeconds, long intervalSeconds) const;
};

// The transfers since the last Clear, in the order they started.
std::vector<Transfer> Transfers();
// The transfers whose address holds part.
std::vector<Transfer> TransfersTo(const std::string& part);
void Clear();
// hook(true) when a transfer starts and hook(false) when it has ended, on the thread that runs
// it; an empty hook removes it.
void OnTransfer(std::function<void(bool starting)> hook);

}  // namespace testsupport::curlrecord
