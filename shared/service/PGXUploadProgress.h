// The progress of one file's chunk transfers, shared by all its chunks and their resends,
// and what every chunk send of both plug-ins sets on its libcurl handle: the progress
// callback, through which the user's cancel and a send that has sent no byte for too long
// abort the transfer, keepalive on its connection, and no other limit; and how the end of an
// upload is shown to the user.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "shared/service/PGXServiceEnv.h"

// How an upload ended, for callers that must tell a cancel from a success.
// kNotPrepared: the files could not be prepared for upload, and the user has been told why.
enum class PGXUploadOutcome { kFailed, kCancelled, kProcessed, kUploadedNotProcessed, kNotPrepared };

// The end of an upload whose files the service holds, as the user sees it once the wait for
// its processing is over (processed: the service reported success; pageURL: the page's address
// it gave). A processed upload's page opens in the web browser (an http or https address
// only): true. Otherwise the upload-successful alert tells what happened: that the upload is
// complete and the page's address when the browser did not open it (notOpenedLog is logged
// first), that it is complete and found in the account when no usable address came, or that
// processing goes on when it had not finished.
bool PGXShowUploadEnd(const PGXServiceEnv& env, bool processed, const std::string& pageURL,
                      const std::string& notOpenedLog);

struct PGXUploadProgressData {
    PGXProgressBar* progressBar = nullptr;
    int64_t lastProgressTime = 0;  // when the current send began or last reported bytes sent
    double lastBytesSent = 0;      // bytes the current send has reported sent
    double fileSize = 0;
    double totalBytesSent = 0;
    bool userCancelled = false;
    std::string resultText;  // "User cancelled" or "timeout" once a transfer was aborted
    const PGXServiceEnv* env = nullptr;
    CURL* curl = nullptr;  // one handle per file: its connection is reused by every chunk
};

// Sets up one chunk send on curl: the progress callback with progress (the send's counts and
// its clock start afresh), TCP keepalive, and neither a limit on the whole request nor a least
// speed. Every chunk send of both plug-ins calls this, after its other options.
void PGXStartChunkSend(CURL* curl, PGXUploadProgressData* progress);

// Sets up the request that finishes a file whose chunks were all sent, on curl: the file's
// bar stands at 100 % and the user's cancel there aborts the request (userCancelled), as during
// a chunk send. No limit is put on the request's time: the service may take long to put the
// file together.
void PGXStartFinishSend(CURL* curl, PGXUploadProgressData* progress);

// CURLOPT_XFERINFOFUNCTION with a PGXUploadProgressData: 2 after a cancel; 1 after a stall
// (the current send has reported no byte sent for more than the stall limit; result
// "timeout"); 0 to go on, however long the send takes once a byte has gone. Moves the bar to
// the share of the file sent.
int PGXUploadProgressCallback(void* progressData, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                              curl_off_t ulNow);
