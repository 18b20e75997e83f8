// The progress of one file's chunk transfers, shared by all its chunks and their resends,
// and the libcurl progress callback both plug-ins' chunk uploads use: the user's cancel and
// a chunk that sends nothing for too long abort the transfer.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "shared/service/PGXServiceEnv.h"

// How an upload ended, for callers that must tell a cancel from a success.
enum class PGXUploadOutcome { kFailed, kCancelled, kProcessed, kUploadedNotProcessed };

struct PGXUploadProgressData {
    PGXProgressBar* progressBar = nullptr;
    int64_t lastProgressTime = 0;
    double lastBytesSent = 0;
    double fileSize = 0;
    double totalBytesSent = 0;
    bool userCancelled = false;
    std::string resultText;  // "User cancelled" or "timeout" once a transfer was aborted
    const PGXServiceEnv* env = nullptr;
    CURL* curl = nullptr;  // one handle per file: its connection is reused by every chunk
};

// CURLOPT_XFERINFOFUNCTION with a PGXUploadProgressData: 2 after a cancel, 1 after a stall
// (no byte of the current send for more than the stall limit since the last progress), 0 to
// go on; moves the bar to the share of the file sent.
int PGXUploadProgressCallback(void* progressData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                              curl_off_t ulNow);
