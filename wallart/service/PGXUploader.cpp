// Upload IDs, start upload, chunk sends with their resends, finish and the status poll.
#include "wallart/service/PGXUploader.h"

#include <jansson.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "shared/events/PGXJson.h"
#include "shared/request/PGXRequestErrors.h"
#include "shared/service/PGXServiceRequestContext.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

using pgxservice::Quoted;

bool IsHttps(const std::string& url) {
    static const char kPrefix[] = "https://";
    if (url.size() < sizeof(kPrefix) - 1) return false;
    for (size_t i = 0; i + 1 < sizeof(kPrefix); ++i) {
        const char c = url[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != kPrefix[i]) return false;
    }
    return true;
}

bool Succeeded(long http) {
    // Only 200 and 202 count as success; every other status, such as 201 or 204, is a failure.
    return http == 200 || http == 202;
}

// These are the resolve and connect failures that PostJSON logs together with the URL.
bool IsConnectError(CURLcode rc) {
    return rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_RESOLVE_HOST ||
           rc == CURLE_COULDNT_CONNECT;
}

std::string CurlLine(const std::string& where, CURLcode rc) {
    return "cURL error in PGXUploader::" + where + "(). Error: " + Quoted(curl_easy_strerror(rc)) +
           " [Error Num: " + std::to_string(static_cast<int>(rc)) + "]";
}

// Posts payload to url and keeps what comes back; when the transfer itself worked, http holds
// the reply's status.
CURLcode PostForReply(CURL* curl, const PGXRequestContext& ctx, const std::string& place, const std::string& url,
                      curl_slist* headers, const std::string& payload, bool customPost, std::string& reply,
                      long& http) {
    // The reply and the status are written only when the transfer itself finished, so callers set
    // http to 0 beforehand and must not trust reply after an error.
    PGXCappedReply body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    PGXRequestCore::SetUpTLS(curl, ctx, place);
    if (customPost) curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps a pointer to the payload and does not copy it. That is fine here because the
    // transfer finishes inside this call. The explicit size stops curl from measuring the data
    // with strlen.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, payload.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    // The 180-second limit applies both to connecting and to the whole transfer.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 180L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 180L);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        reply = body.text;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
    }
    return rc;
}

}  // namespace

PGXRequestContext PGXUploader::Context(IPGXBookData* bookData) const {
    // The context logs through Log, so secrets are masked, and it takes its time from Now, so an
    // injected clock also governs the signature and TLS set-up that read it.
    return PGXServiceRequestContext(
        fEnv, bookData, [this](const std::string& l) { Log(l); }, [this] { return Now(); });
}

void PGXUploader::Log(const std::string& line) const {
    // Every line passes through MaskSecrets before it reaches the sink. Without a sink, nothing is
    // logged.
    if (fEnv.log) fEnv.log(PGXRequestCore::MaskSecrets(line));
}

std::string PGXUploader::Translate(const std::string& key) const {
    return fEnv.translate ? fEnv.translate(key) : key;
}

int64_t PGXUploader::Now() const {
    return fEnv.now ? fEnv.now() : static_cast<int64_t>(std::time(nullptr));
}

std::string PGXUploader::Escape(const std::string& text) {
    // An empty input returns an empty result without calling curl. An encoding failure also
    // returns an empty result. curl's buffer is freed with curl_free after it has been copied.
    if (text.empty()) return {};
    char* e = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!e) return {};
    std::string out = e;
    curl_free(e);
    return out;
}

std::string PGXUploader::SignedQuery(const std::string& sessionID, const PGXRequestContext& ctx) const {
    // Each of the three query values is percent-encoded. For example, a session "a b" gives
    // "session_id=a%20b&api_key=…&sig=…".
    const std::string sig =
        PGXRequestCore::BuildRequestSignature(fEnv.secrets.apiKey, fEnv.secrets.signingValue, ctx);
    return "session_id=" + Escape(sessionID) + "&api_key=" + Escape(fEnv.secrets.apiKey) +
           "&sig=" + Escape(sig);
}

int PGXUploader::ProgressBarUploadCallback(void* p, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                           curl_off_t ulNow) {
    // A static pass-through in the signature curl expects for progress callbacks.
    return PGXUploadProgressCallback(p, dlTotal, dlNow, ulTotal, ulNow);
}

// ---- JSON requests ------------------------------------------------------------------------

int32 PGXUploader::PostJSON(const std::string& url, const std::string& json, std::string& reply,
                            const char* where, const char* statusWhere) {
    // "where" chooses the connect messages and names the caller for TLS set-up; statusWhere names
    // the step in the HTTP, TLS and cURL lines. The result is 0 only for a finished transfer with
    // status 200 or 202; otherwise it is 1.
    const std::string place = std::string("PGXUploader::") + where;
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        Log("Could not initialize cURL. [" + place + "]");
        return 1;
    }
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log("bookData is nil. [" + place + "]");
        return 1;
    }
    const PGXRequestContext ctx = Context(bookData);
    // If the first append fails, headers is null and the request goes out with no extra headers.
    PGXCurlHeaders headers(curl_slist_append(nullptr, "Accept: application/json"), &curl_slist_free_all);
    if (headers) {
        curl_slist_append(headers.get(), "Content-Type: application/json");
        curl_slist_append(headers.get(), "charsets: utf-8");
    }
    long http = 0;
    const CURLcode rc = PostForReply(curl.get(), ctx, place, url, headers.get(), json, true, reply, http);
    if (rc == CURLE_OK) {
        if (Succeeded(http)) return 0;
        Log("   Failed: HTTP status code of " + std::to_string(http) + " in PGXUploader::" + statusWhere +
            "().");
        return 1;
    }
    // Only the two known callers get a connect message with the URL. For example, an ID request
    // that cannot connect logs the URL and then a cURL line naming GetNewBookIDFromServer.
    const std::string w = where;
    if (IsConnectError(rc)) {
        if (w == "GetTolvaUploadIDsFromServer") {
            Log("PGXUploader::GetTolvaUploadIDsFromServer() could not connect to server. URL: " + url);
        } else if (w == "GetStartUploadInfoFromServer") {
            Log("GetStartUploadInfoFromServer() Couldn't connect to: " + url);
        }
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        Log("CURLE_OPERATION_TIMEDOUT in PGXUploader::" + w + "().");
    } else if (pgxservice::IsTLSError(rc)) {
        Log("SSL failed in PGXUploader::" + std::string(statusWhere) + "().");
    }
    Log(CurlLine(statusWhere, rc));
    return 1;
}

int32 PGXUploader::GetTolvaUploadIDsFromServer(const std::string& json, std::string& reply) {
    // Without bookData the URL is empty, and PostJSON then returns 1 at its own bookData check,
    // before anything is sent.
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    const std::string url = bookData ? bookData->GetTolvaIDsURL() : std::string();
    return PostJSON(url, json, reply, "GetTolvaUploadIDsFromServer", "GetNewBookIDFromServer");
}

int32 PGXUploader::GetStartUploadInfoFromServer(const std::string& json, const std::string& pieceID,
                                                std::string& reply) {
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    // The piece's ID comes from the service's reply: escaped, it stays one path segment.
    const std::string url =
        bookData ? bookData->GetTolvaPrintProdsURL() + "/start_upload/" + Escape(pieceID) : std::string();
    return PostJSON(url, json, reply, "GetStartUploadInfoFromServer", "GetStartUploadInfoFromServer");
}

// ---- Finish -------------------------------------------------------------------------------

int32 PGXUploader::FinalizeWallArtChunkUpload(const std::string& sessionID, const std::string& finishURL,
                                              std::string& reply) {
    // After the chunks, the finish goes over their connection.
    PGXCurlHandle own(nullptr, &curl_easy_cleanup);
    // Reuses the handle that sent the chunks, after a reset, so the finish can ride the same
    // kept-alive connection. own holds a temporary handle only when none exists and frees it on
    // return.
    CURL* curl = fTransfer.get();
    if (curl) {
        curl_easy_reset(curl);
    } else {
        own = PGXMakeCurlHandle();
        curl = own.get();
    }
    if (!curl) {
        Log("Could not initialize cURL. [PGXUploader::FinalizeWallArtChunkUpload]");
        return 1;
    }
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log("bookData is nil. [PGXUploader::FinalizeWallArtChunkUpload]");
        return 1;
    }
    const PGXRequestContext ctx = Context(bookData);
    // With customPost off, the signed query goes as an ordinary POST form body. The return codes
    // follow PostJSON: 0 only for a finished transfer with status 200 or 202.
    const std::string form = SignedQuery(sessionID, ctx);
    PGXCurlHeaders headers(curl_slist_append(nullptr, "Accept: application/json"), &curl_slist_free_all);
    PGXRequestCore::SetUpKeepAlive(curl);
    long http = 0;
    const CURLcode rc = PostForReply(curl, ctx, "PGXUploader::FinalizeWallArtChunkUpload", finishURL,
                                     headers.get(), form, false, reply, http);
    if (rc == CURLE_OK) {
        if (Succeeded(http)) return 0;
        Log("   Failed: HTTP status code of " + std::to_string(http) +
            " in PGXUploader::FinalizeWallArtChunkUpload().");
        return 1;
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        Log("CURLE_OPERATION_TIMEDOUT in PGXUploader::FinalizeWallArtChunkUpload().");
    } else if (pgxservice::IsTLSError(rc)) {
        Log("SSL failed in PGXUploader::FinalizeWallArtChunkUpload().");
    }
    Log(CurlLine("FinalizeWallArtChunkUpload", rc));
    return 1;
}

// ---- Chunks -------------------------------------------------------------------------------

std::string PGXUploader::UploadChunk(const std::string& sessionID, const std::string& chunkURL, int index,
                                     const std::string& chunkPath, PGXUploadProgressData* progress) {
    // Only bytes read from the chunk file are ever sent: a missing, empty or unreadable chunk
    // file stops the upload. The body streams from the file (no copy of the chunk in memory).
    std::error_code ec;
    // The size is read before the file is opened. A stat error or a size of zero leaves the file
    // null, so the "Could not read" text is returned, and the upload loop treats that as final.
    const auto size = std::filesystem::file_size(chunkPath, ec);
    PGXBodyFile file(!ec && size > 0 ? std::fopen(chunkPath.c_str(), "rb") : nullptr);
    const std::string unreadable =
        "Could not read chunk file " + Quoted(chunkPath) + " in PGXUploader::UploadChunk().";
    if (!file) {
        Log(unreadable);
        return unreadable;
    }
    PGXReadContext read;
    read.file = file.get();
    read.log = [this](const std::string& l) { Log(l); };
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    const PGXRequestContext ctx = Context(bookData);
    // chunkNumber counts from zero and flowChunkNumber from one. Index 0 sends
    // chunkNumber=0&flowChunkNumber=1.
    const std::string url = chunkURL + "?" + SignedQuery(sessionID, ctx) +
                            "&chunkNumber=" + std::to_string(index) +
                            "&flowChunkNumber=" + std::to_string(index + 1);

    PGXCurlHandle own(nullptr, &curl_easy_cleanup);
    // This is the shared transfer handle set by UploadWallArtFilesChunked. A fresh handle is made
    // only when it is missing.
    CURL* curl = progress->curl;
    if (curl) {
        // The file's handle keeps its connection; every option is set anew.
        curl_easy_reset(curl);
    } else {
        own = PGXMakeCurlHandle();
        curl = own.get();
    }
    if (!curl) {
        Log("Could not initialize cURL. [PGXUploader::UploadChunk]");
        // Failing to make a handle counts as worth a resend.
        return "retry";
    }
    PGXCurlHeaders headers(curl_slist_append(nullptr, "Accept: application/json"), &curl_slist_free_all);
    // A header list that cannot be built returns an empty string. The caller treats that as an
    // error result and ends the upload.
    if (!headers || !curl_slist_append(headers.get(), "Content-Type: application/octet-stream") ||
        !curl_slist_append(headers.get(), "charsets: utf-8") ||
        !curl_slist_append(headers.get(), "Expect:")) {
        return "";
    }
    // The chunk's reply is not used; the cap stops it from growing past 64 KiB.
    PGXCappedReply discard;
    discard.cap = 64 * 1024;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    PGXRequestCore::SetUpTLS(curl, ctx, "PGXUploader::UploadChunk");
    if (curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK) return "";
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    // The body size comes from the earlier file_size, and the read callback streams that many
    // bytes from the open file.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &PGXRequestCore::ReadDataCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, &read);
    // The seek callback lets curl rewind the body if it has to send it again within one transfer.
    curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &PGXRequestCore::SeekDataCallback);
    curl_easy_setopt(curl, CURLOPT_SEEKDATA, &read);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &discard);
    // Only a connect limit is set here; the transfer itself has no overall curl time limit.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 180L);
    PGXStartChunkSend(curl, progress);
    const CURLcode rc = curl_easy_perform(curl);
    long http = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);

    // The checks run in a fixed order: cancel, then timeout, then read error, then curl code, then
    // HTTP status. Because the read error comes before the callback-abort case, an unreadable
    // chunk is returned as final and never turned into a resend.
    if (progress->userCancelled) {
        Log("User cancelled upload. [PGXUploader::UploadChunk]");
        return "cancel";
    }
    if (progress->resultText == "timeout") {
        Log("Progress bar result reported timeout in PGXUploader::UploadChunk().");
        return "timeout";
    }
    if (read.readError) {
        Log(unreadable);
        return unreadable;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK) {
        Log("Result was CURLE_ABORTED_BY_CALLBACK in PGXUploader::UploadChunk().");
        return "retry";
    }
    if (rc != CURLE_OK) {
        if (pgxservice::IsTLSError(rc)) Log("Curl SSL failed in PGXUploader::UploadChunk().");
        Log(CurlLine("UploadChunk", rc));
        return "retry";
    }
    // Any curl failure or status other than 200/202 asks for the same chunk to be sent again.
    if (Succeeded(http)) return "success";
    Log("Unexpected HTTP status code [" + std::to_string(http) + "] returned for chunk number " +
        std::to_string(index) + ". [PGXUploader::UploadChunk]");
    return "retry";
}

std::string PGXUploader::UploadWallArtFilesChunked(std::string sessionID, const IDFile& file,
                                                   std::string taskText, bool barFlag,
                                                   const std::string& chunkURL,
                                                   const std::string& finishURL) {
    (void)barFlag;  // the host's bar shows its cancel button for both files
    const std::string path = file.GetPath().string();
    std::error_code ec;
    // The file must exist and be non-empty before any folder, split or transfer work starts.
    if (!std::filesystem::exists(file.GetPath(), ec)) {
        const std::string text = "File doesn't exist: " + Quoted(path) + ".";
        Log(text);
        return text;
    }
    const auto size = std::filesystem::file_size(file.GetPath(), ec);
    if (ec || size == 0) {
        const std::string text = "Could not get size of file: " + Quoted(path) + ".";
        Log(text);
        return text;
    }
    // The addresses come from the service's reply: the file goes only over https.
    if (!IsHttps(chunkURL) || (!finishURL.empty() && !IsHttps(finishURL))) {
        const std::string text =
            "Chunk or finish URL is not https in PGXUploader::UploadWallArtFilesChunked().";
        Log(text);
        return text;
    }
    IDFile folder;
    pgx::FolderFailure failure;
    // When the failure names a folder and a handler exists, the handler gets the details and
    // "notPrepared" is returned. Otherwise the error text is returned without being logged.
    if (!fEnv.createChunkFolder || fEnv.createChunkFolder("ChunkedUploads", folder, failure) != 0) {
        if (failure.folder.empty() || !fEnv.filesNotPrepared)
            return "Failed to create chunked file folder in PGXUploader::UploadWallArtFilesChunked().";
        Log("Failed to create chunked file folder in PGXUploader::UploadWallArtFilesChunked().");
        fEnv.filesNotPrepared(failure);
        return "notPrepared";
    }
    uint64 count = 0;
    // splitFile writes chunks of fEnv.limits.chunkSize bytes into the folder and sets count to how
    // many it made.
    if (!fEnv.splitFile || fEnv.splitFile(file, folder, fEnv.limits.chunkSize, count) != 0) {
        return "Could not split the file for upload: " + Quoted(path);
    }
    std::unique_ptr<PGXProgressBar> bar;
    if (fEnv.progress) bar = fEnv.progress("Panelcraft", taskText);
    // fTransfer is created once and kept on the uploader, so later chunk sends and the finish
    // reuse its connection.
    if (!fTransfer) fTransfer = PGXMakeCurlHandle();
    PGXUploadProgressData progress;
    progress.progressBar = bar.get();
    progress.fileSize = static_cast<double>(size);
    progress.env = &fEnv;
    progress.curl = fTransfer.get();

    std::string result;
    int64_t lastIndex = -1;
    int64_t firstSend = 0;
    // n moves forward only on "success". The resend window is counted from the first attempt at
    // each chunk. With a window of 60 and a first send at t=100, retries of that chunk continue
    // until Now() passes 160, and then the result is "timeout".
    for (uint64 n = 0; n < count;) {
        if (static_cast<int64_t>(n) == lastIndex) {
            if (static_cast<double>(Now() - firstSend) >
                static_cast<double>(fEnv.limits.resendWindowSeconds)) {
                result = "timeout";
                break;
            }
        } else {
            lastIndex = static_cast<int64_t>(n);
            firstSend = Now();
        }
        IDFile chunk = folder;
        // Chunk files are named from one: n = 0 reads CreateChunkFileName(1).
        PGXFileUtils::PGXAppendPath(chunk, PGXFileUtils::CreateChunkFileName(n + 1), false, false);
        const std::string word =
            UploadChunk(sessionID, chunkURL, static_cast<int>(n), chunk.GetPath().string(), &progress);
        if (word == "success") {
            ++n;
        } else if (word == "cancel" || word == "timeout") {
            result = word;
            break;
        } else if (word == "retry") {
            if (fEnv.sleepMs) fEnv.sleepMs(fEnv.limits.resendWaitMs);
        } else {
            result = "Error result from UploadChunk(): " + Quoted(word) + ".";
            Log(result);
            break;
        }
    }
    // Any non-empty result skips the finish step and is returned as it is.
    if (!result.empty()) {
        Log("Not finalizing wall art upload because of retErrStr is not empty in "
            "PGXUploader::UploadWallArtFilesChunked(). retErrStr = " +
            Quoted(result) + ".");
        return result;
    }
    // With no finish URL, the method returns an empty string once all chunks are sent.
    if (!finishURL.empty()) {
        std::string reply;
        if (FinalizeWallArtChunkUpload(sessionID, finishURL, reply) != 0) {
            Log("FinalizeWallArtChunkUpload() failed in PGXProjectDialogObserver::DoUploadWallArtFiles().");
            if (!reply.empty()) {
                // A line of 38 dashes frames the server's reply in the log.
                const std::string rule(38, '-');
                Log(rule);
                Log("JSON returned with error message");
                Log(reply);
                Log(rule);
            } else {
                Log("No JSON value returned with error message.");
            }
            result = "FinalizeWallArtChunkUpload() failed.";
        }
    }
    return result;
}

// ---- Status and order page ----------------------------------------------------------------

int32 PGXUploader::GoToOrderPageAfterUpload(const std::string& sessionID, const std::string& pieceID,
                                            bool* processed) {
    // processed stays false unless the end step reports that the page was opened.
    if (processed) *processed = false;
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        Log("Could not initialize cURL. [PGXUploader::GoToOrderPageAfterUpload]");
        return 1;
    }
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log("bookData is nil. [PGXUploader::GoToOrderPageAfterUpload]");
        return 1;
    }
    const PGXRequestContext ctx = Context(bookData);
    // The signed query is built once, so every poll sends the same signature.
    const std::string url =
        bookData->GetTolvaPrintProdsURL() + "/status/" + Escape(pieceID) + "?" + SignedQuery(sessionID, ctx);
    PGXCurlHeaders headers(curl_slist_append(nullptr, "Accept: application/json"), &curl_slist_free_all);
    PGXCappedReply reply;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::GoToOrderPageAfterUpload");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, fEnv.limits.statusTimeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, fEnv.limits.statusTimeoutMs);
    PGXRequestCore::SetUpKeepAlive(curl.get());

    std::unique_ptr<PGXProgressBar> bar;
    if (fEnv.progress) {
        bar = fEnv.progress(Translate("0x184600kPanelcraftKey"), Translate("0x184600kUploadedAndProcessing"));
    }
    const int polls = fEnv.limits.statusPolls;
    std::string status, pageURL;
    bool error = false, success = false;
    // Polls up to statusPolls times. The bar moves to count*100/polls, rounded; with 3 polls it
    // goes 33, 67, 100.
    for (int count = 0; count < polls && !success;) {
        ++count;
        if (bar) bar->SetPosition(static_cast<int32>(std::lround(count * 100.0 / polls)));
        // The buffer and its overflow mark are cleared before each poll, so a reply is never mixed
        // with the one before it.
        reply.text.clear();
        reply.overflowed = false;
        const CURLcode rc = curl_easy_perform(curl.get());
        long http = 0;
        curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &http);
        bool read = false;
        // A timed-out poll clears status but still parses whatever text arrived.
        if (rc == CURLE_OPERATION_TIMEDOUT) {
            Log("CURLE_OPERATION_TIMEDOUT in PGXUploader::GoToOrderPageAfterUpload().");
            status.clear();
            read = true;
        } else if (rc != CURLE_OK) {
            if (pgxservice::IsTLSError(rc)) Log("SSL failed in PGXUploader::GoToOrderPageAfterUpload().");
            Log(CurlLine("GoToOrderPageAfterUpload", rc));
            reply.text.clear();
            error = true;
        } else if (!Succeeded(http)) {
            Log("   Failed: HTTP status code of " + std::to_string(http) +
                " in PGXUploader::GoToOrderPageAfterUpload().");
            error = true;
            break;
        } else {
            read = true;
        }
        if (read) {
            if (error) break;
            // An empty body leaves status as it was after the previous poll.
            if (!reply.text.empty()) {
                json_error_t err{};
                PGXJsonRef root(json_loads(reply.text.c_str(), 0, &err));
                if (!root) {
                    Log("JSON statusRetJSON error in PGXUploader::GoToOrderPageAfterUpload():");
                    Log("   JSON Error: Line " + std::to_string(err.line) + ": " + Quoted(err.text) + ".");
                    error = true;
                } else {
                    json_t* s = json_object_get(root.get(), "status");
                    if (!json_is_string(s)) {
                        Log("\"status\" is not a string in PGXUploader::GoToOrderPageAfterUpload().");
                        error = true;
                    } else {
                        status = json_string_value(s);
                        json_t* u = json_object_get(root.get(), "printable_product_url");
                        if (!json_is_string(u)) {
                            Log("\"printable_product_url\" is not a string in "
                                "PGXUploader::GoToOrderPageAfterUpload().");
                            // A final status decides by itself: a "success" without a page
                            // address is complete (the product is in the user's account).
                            pageURL.clear();
                            // A status that is not final and comes without a string URL is marked
                            // as an error. For example, {"status":"processing"} alone sets error.
                            if (status != "success" && status != "failure" && status != "invalid")
                                error = true;
                        } else {
                            pageURL = json_string_value(u);
                        }
                    }
                }
                // The service gave up on the piece: that is a failure, never a success.
                if (!error && (status == "failure" || status == "invalid")) {
                    Log("Processing ended with status " + Quoted(status) +
                        " in PGXUploader::GoToOrderPageAfterUpload().");
                    error = true;
                    break;
                }
            }
        }
        // Cancelling ends the wait. Unless an error was already marked, the end step then runs
        // with success false.
        if (bar && bar->WasCancelled(true)) break;
        // A final "success" ends the wait, also when its reply could not be read whole (the
        // error mark then makes it a failure): no request follows it.
        if (status == "success") {
            success = true;
        } else if (count < polls) {
            // There is no pause after the last poll.
            if (fEnv.sleepMs) fEnv.sleepMs(fEnv.limits.statusPauseMs);
        }
    }
    // The bar is closed before the end step shows anything.
    bar.reset();
    if (error) return 1;
    // The method returns 0 even when the page could not be opened; only processed tells the two
    // cases apart.
    const bool opened = PGXShowUploadEnd(
        fEnv, success, pageURL,
        "The printable product's page could not be opened in PGXUploader::GoToOrderPageAfterUpload().");
    if (processed) *processed = opened;
    return 0;
}
