#include "shared/service/PGXUploadProgress.h"

#include <ctime>

#include "shared/request/PGXRequestCore.h"
#include "shared/service/PGXServerUploadData.h"

namespace {

int64_t Now(const PGXServiceEnv& env) {
    return env.now ? env.now() : static_cast<int64_t>(std::time(nullptr));
}

// The user's cancel on the file's bar: logLine (when given) is logged, the bar is stopped and
// the transfer is to be aborted.
bool TakeCancel(PGXUploadProgressData* d, const char* logLine = nullptr) {
    if (!d->progressBar || !d->progressBar->WasCancelled(true)) return false;
    if (logLine && d->env && d->env->log) d->env->log(logLine);
    d->progressBar->Abort();
    d->userCancelled = true;
    d->resultText = "User cancelled";
    return true;
}

// CURLOPT_XFERINFOFUNCTION of a finish: 2 after a cancel, else 0 however long it takes.
int FinishProgressCallback(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return TakeCancel(static_cast<PGXUploadProgressData*>(p)) ? 2 : 0;
}

}  // namespace

void PGXStartChunkSend(CURL* curl, PGXUploadProgressData* progress) {
    progress->lastBytesSent = 0;
    progress->lastProgressTime = Now(*progress->env);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &PGXUploadProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progress);
    // Once its first byte has gone, a send is waited for however slowly its bytes cross the
    // link and however late its answer comes: no limit on the whole request, no least speed.
    // Only the user's cancel ends it, or the connection's death, which keepalive brings out.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 0L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 0L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 0L);
    PGXRequestCore::SetUpKeepAlive(curl);
}

void PGXStartFinishSend(CURL* curl, PGXUploadProgressData* progress) {
    if (progress->progressBar) progress->progressBar->SetPosition(100);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &FinishProgressCallback);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, progress);
}

int PGXUploadProgressCallback(void* p, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulNow) {
    auto* d = static_cast<PGXUploadProgressData*>(p);
    const PGXServiceEnv& env = *d->env;
    auto log = [&env](const std::string& l) {
        if (env.log) env.log(l);
    };
    if (TakeCancel(d, "Upload cancelled by the user. [PGXUploader::ProgressBarUploadCallback()]")) return 2;
    const int64_t now = Now(env);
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

bool PGXShowUploadEnd(const PGXServiceEnv& env, bool processed, const std::string& pageURL,
                      const std::string& notOpenedLog) {
    PGXUploadSuccess told = PGXUploadSuccess::kNotFinal;
    if (processed) {
        const bool usable = PGXIsBrowserURL(pageURL);
        if (usable && env.openURL && env.openURL(pageURL)) return true;
        if (env.log) env.log(PGXRequestCore::MaskSecrets(notOpenedLog));
        told = usable ? PGXUploadSuccess::kPageNotOpened : PGXUploadSuccess::kNoPageAddress;
    }
    if (env.uploadSuccessful)
        env.uploadSuccessful(told, told == PGXUploadSuccess::kPageNotOpened ? pageURL : "");
    return false;
}
