#include "shared/service/PGXUploadProgress.h"

#include <ctime>

int PGXUploadProgressCallback(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulNow) {
    auto* d = static_cast<PGXUploadProgressData*>(p);
    const PGXServiceEnv& env = *d->env;
    auto log = [&env](const std::string& l) {
        if (env.log) env.log(l);
    };
    if (d->progressBar && d->progressBar->WasCancelled(true)) {
        log("Upload cancelled by the user. [PGXUploader::ProgressBarUploadCallback()]");
        d->progressBar->Abort();
        d->userCancelled = true;
        d->resultText = "User cancelled";
        return 2;
    }
    const int64_t now = env.now ? env.now() : static_cast<int64_t>(std::time(nullptr));
    if (d->lastBytesSent == 0 && now - d->lastProgressTime > env.limits.stallSeconds) {
        log("Chunk upload timed out. Chunk will need to be resent. "
            "[PGXUploader::ProgressBarUploadCallback()]");
        d->resultText = "timeout";
        return 1;
    }
    const double uploaded = static_cast<double>(ulNow);
    if (uploaded > d->lastBytesSent) {
        d->totalBytesSent += uploaded - d->lastBytesSent;
        d->lastBytesSent = uploaded;
        d->lastProgressTime = now;
        if (d->progressBar && d->fileSize > 0) {
            d->progressBar->SetPosition(static_cast<int32>(d->totalBytesSent / d->fileSize * 100.0));
        }
    }
    // 0, not CURL_PROGRESSFUNC_CONTINUE: that would also run libcurl's own progress meter,
    // which writes to the standard error of the host.
    return 0;
}
