// Splitting, chunk transfers, finalize and the upload driver.
#include <jansson.h>

#include <cstdio>
#include <filesystem>

#include "book/data/BookItem.h"
#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXUploader.h"
#include "shared/request/PGXRequestErrors.h"
#include "shared/events/PGXJson.h"

// Returns 0 on success and 1 on most failures, including a missing createChunkFolder or splitFile
// hook. It returns 2 only when folder creation failed with a report that names a folder and a
// filesNotPrepared handler is set; that handler is called first. The driver turns 2 into
// kNotPrepared.
int32 PGXUploader::SplitFileForChunkUploadV2(PGXChunkData* chunkData) {
    pgx::FolderFailure failure;
    if (!fEnv.createChunkFolder ||
        fEnv.createChunkFolder(chunkData->fileKind, chunkData->chunkFolder, failure) != 0) {
        Log("ERROR: Failed to create chunked file folder in PGXUploader::SplitFileForChunkUploadV2().");
        // An empty failure.folder or a missing handler leaves nothing to report, so the plain
        // failure code 1 is used.
        if (failure.folder.empty() || !fEnv.filesNotPrepared) return 1;
        fEnv.filesNotPrepared(failure);
        return 2;
    }
    // splitFile splits pdfFile into chunkFolder using limits.chunkSize and writes the piece count
    // into numChunks. The driver later compares that count with the server's part count.
    if (!fEnv.splitFile || fEnv.splitFile(chunkData->pdfFile, chunkData->chunkFolder, fEnv.limits.chunkSize,
                                          chunkData->numChunks) != 0) {
        Log("ERROR: Failed to split PDF file in PGXUploader::SplitFileForChunkUploadV2().");
        return 1;
    }
    return 0;
}

// Passes curl's progress arguments through unchanged and returns PGXUploadProgressCallback's
// value.
int PGXUploader::ProgressBarUploadCallback(void* p, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal,
                                           curl_off_t ulNow) {
    return PGXUploadProgressCallback(p, dlTotal, dlNow, ulTotal, ulNow);
}

// Uploads chunk number index + 1 (index is zero-based) to its part URL. It returns an empty string
// on success, "cancel", "timeout" or an error text. The default "error" remains for a read error,
// a lost connection or a missing book data. On success the part's ETag is stored under the same
// index for FinalizeAllChunksV2.
std::string PGXUploader::UploadOneChunkV2(PGXChunkData* chunkData, uint64 index, PGXUploadProgressData* progress) {
    std::string result = "error";
    // Book data is needed here only to build the request context used for TLS setup.
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log("bookData is nil. [PGXUploader::UploadOneChunkV2]");
        return result;
    }
    // The handle belongs to UploadChunkedPDFFileV2 and is reused for every chunk and every resend.
    CURL* curl = progress->curl;
    if (!curl) {
        Log("curl_easy_init() failed in PGXUploader::UploadOneChunkV2()");
        return result;
    }
    // The same handle for every chunk of the file: its connection is kept; every option is
    // set anew, so each request is the same as on a fresh handle.
    curl_easy_reset(curl);
    // Part URL and stored ETag share the zero-based index, while the chunk file name uses the
    // one-based number: index 0 reads the file named by CreateChunkFileName(1).
    const std::string url = chunkData->uploadData->GetPartUploadURL(index);
    const PGXRequestContext ctx = Context(bookData);
    IDFile chunkFile = chunkData->chunkFolder;
    if (const int32 err = PGXFileUtils::PGXAppendPath(chunkFile, PGXFileUtils::CreateChunkFileName(index + 1), false,
                                                      false);
        err != 0) {
        Log("PGXAppendPath() failed in PGXUploader::UploadOneChunkV2(). Err = " + std::to_string(err));
        return result;
    }
    const std::filesystem::path chunkPath = chunkFile.GetPath();
    // The read state is reset for each request, so a read error from an earlier chunk or try does
    // not mark this one. readError is checked after the transfer.
    chunkData->read.readError = false;
    chunkData->read.log = [this](const std::string& l) { Log(l); };
    // PGXBodyFile owns the FILE*; read.file only borrows it and is cleared after the transfer, so
    // the read state never keeps a closed file.
    PGXBodyFile file(std::fopen(chunkPath.c_str(), "rb"));
    if (!file) {
        Log("Failed to open file in PGXUploader::UploadOneChunkV2(). FilePath = " + chunkPath.string());
        return result;
    }
    chunkData->read.file = file.get();
    std::error_code ec;
    const uint64_t size = std::filesystem::file_size(chunkPath, ec);
    // An empty "Expect:" header stops curl from sending "Expect: 100-continue" and waiting for an
    // interim reply before the body. If this first append fails, headers is null and no extra
    // headers are set.
    PGXCurlHeaders headers(curl_slist_append(nullptr, "Expect:"), &curl_slist_free_all);
    if (headers) curl_slist_append(headers.get(), "Content-Type: application/octet-stream");

    // In upload mode curl sends an HTTP PUT whose body comes from the read callback, with its
    // length declared by INFILESIZE_LARGE.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &PGXRequestCore::ReadDataCallback);
    curl_easy_setopt(curl, CURLOPT_READDATA, &chunkData->read);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    PGXRequestCore::SetUpTLS(curl, ctx, "PGXUploader::UploadOneChunkV2");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // The response body is collected only to be dropped; success depends on the status code and
    // the ETag header alone.
    std::string discard;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteStringCallback);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &discard);
    // This must come after curl_easy_reset, which clears every option set earlier, including any
    // progress setup.
    PGXStartChunkSend(curl, progress);

    const CURLcode rc = curl_easy_perform(curl);
    long http = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &http);
    // Checks run in a fixed order: a user cancel wins over every other outcome, then a timeout
    // reported by the progress path, then a read error. Only after these do the curl code and the
    // HTTP status count.
    if (progress->userCancelled) {
        result = "cancel";
        Log("User cancelled upload. [PGXUploader::UploadChunk]");
    } else if (progress->resultText == "timeout") {
        Log("Progress bar result reported timeout in PGXUploader::UploadOneChunkV2().");
        result = "timeout";
    } else if (chunkData->read.readError) {
        // stays "error"
    } else if (rc == CURLE_OK && http == 200) {
        // Reads the first ETag header of the last request on the handle (request index -1).
        // h->value belongs to curl and is handed to SetPartETag before the handle runs another
        // request.
        curl_header* h = nullptr;
        const CURLHcode hc = curl_easy_header(curl, "ETag", 0, CURLH_HEADER, -1, &h);
        if (hc == CURLHE_OK && h) {
            chunkData->uploadData->SetPartETag(index, h->value);
            // An empty result is the success signal that UploadChunkedPDFFileV2 waits for.
            result.clear();
        } else {
            // Each header lookup failure gets its own text naming the CURLHcode. The text is
            // logged and returned, so the caller treats it as a hard error rather than resending.
            switch (hc) {
                case CURLHE_MISSING: result = "ERROR: [CURLHE_MISSING] in PGXUploader::UploadOneChunkV2()"; break;
                case CURLHE_NOHEADERS: result = "ERROR: [CURLHE_NOHEADERS] in PGXUploader::UploadOneChunkV2()"; break;
                case CURLHE_NOREQUEST: result = "ERROR: [CURLHE_NOREQUEST] in PGXUploader::UploadOneChunkV2()"; break;
                case CURLHE_OUT_OF_MEMORY:
                    result = "ERROR: [CURLHE_OUT_OF_MEMORY] in PGXUploader::UploadOneChunkV2()";
                    break;
                case CURLHE_BAD_ARGUMENT: result = "ERROR: [CURLHE_BAD_ARGUMENT] in PGXUploader::UploadOneChunkV2()"; break;
                case CURLHE_NOT_BUILT_IN: result = "ERROR: [CURLHE_NOT_BUILT_IN] in PGXUploader::UploadOneChunkV2()"; break;
                default: result = "Unknown CURLHcode code encountered in PGXUploader::UploadOneChunkV2()"; break;
            }
            Log(result);
        }
    } else if (rc == CURLE_OK) {
        result = "ERROR: Unexpected HTTP status code [" + std::to_string(http) + "] returned for chunk NUMBER " +
                 std::to_string(index + 1) + " (INDEX = " + std::to_string(index) + "). [PGXUploader::UploadOneChunkV2]";
        Log(result);
    } else if (rc == CURLE_COULDNT_RESOLVE_PROXY || rc == CURLE_COULDNT_RESOLVE_HOST || rc == CURLE_COULDNT_CONNECT) {
        Log("Internet connection lost during upload in PGXUploader::UploadOneChunkV2().");
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        Log("curl timeout in PGXUploader::UploadOneChunkV2().");
        result = "timeout";
    } else {
        Log("curl error in PGXUploader::UploadOneChunkV2(). curl error: " + pgxservice::Quoted(curl_easy_strerror(rc)));
    }
    // The file is closed before any removal attempt, and the borrowed pointer is cleared with it.
    file.reset();
    chunkData->read.file = nullptr;
    // A chunk file is deleted only after a 200 reply; ec keeps a failed delete silent.
    if (rc == CURLE_OK && http == 200) std::filesystem::remove(chunkPath, ec);
    return result;
}

// Sends every chunk of one file in order over one curl handle. It returns empty when all went, or
// "cancel", "timeout" or an error text. A timed-out chunk is resent while both limits allow it;
// any other error ends the whole file at once.
std::string PGXUploader::UploadChunkedPDFFileV2(PGXChunkData* chunkData) {
    // Any bar left from before is closed. A new bar opens only when a progress factory is set, so
    // bar may stay null and every use below checks for that.
    chunkData->bar.reset();
    if (fEnv.progress) {
        chunkData->bar = fEnv.progress(
            Translate("0x16f100kUploadProgressBarTitle"),
            Translate(chunkData->fileKind == "guts" ? "0x16f100kUploadProgressBarTaskPagesText"
                                                    : "0x16f100kUploadProgressBarTaskCoverText"));
    }
    PGXProgressBar* bar = chunkData->bar.get();
    // One handle for all chunks lets the connection be kept between parts; the handle is freed
    // when this method returns.
    PGXCurlHandle curl = PGXMakeCurlHandle();
    PGXUploadProgressData progress;
    progress.progressBar = bar;
    std::error_code ec;
    // fileSize is the whole PDF's size, and the same progress object serves every chunk and every
    // try.
    progress.fileSize = static_cast<double>(std::filesystem::file_size(chunkData->pdfFile.GetPath(), ec));
    progress.env = &fEnv;
    progress.curl = curl.get();

    auto sendAll = [&]() -> std::string {
        for (uint64 i = 0; i < chunkData->numChunks; ++i) {
            // The resend window is timed from each chunk's first try, so time spent on earlier
            // chunks does not shorten a later chunk's window.
            const int64_t firstTry = Now();
            for (int tries = 1;; ++tries) {
                // Every try starts with no result of an earlier try (and its own clock).
                progress.resultText.clear();
                const std::string r = UploadOneChunkV2(chunkData, i, &progress);
                if (r.empty()) break;
                if (r == "cancel") return "cancel";
                if (r != "timeout") {
                    const std::string result =
                        "Error result from UploadChunk(): " + pgxservice::Quoted(r) + ".";
                    Log(result);
                    return result;
                }
                // Example: with maxTries 3 and a 60-second window, a chunk that times out on its
                // third try is given up. So is a chunk that times out on its second try 70 seconds
                // after its first.
                if (tries >= fEnv.limits.maxTries || Now() - firstTry > fEnv.limits.resendWindowSeconds) {
                    Log("Chunk " + std::to_string(i + 1) + " timed out " + std::to_string(tries) +
                        " times; giving up in PGXUploader::UploadChunkedPDFFileV2().");
                    return "timeout";
                }
                Log("Resending chunk " + std::to_string(i + 1) +
                    " in PGXUploader::UploadChunkedPDFFileV2().");
                // The wait is skipped when no sleepMs hook is set. The cancel check after it lets
                // the user stop between tries, not only during a transfer.
                if (fEnv.sleepMs) fEnv.sleepMs(fEnv.limits.resendWaitMs);
                if (bar && bar->WasCancelled(true)) return "cancel";
            }
        }
        return {};
    };
    const std::string result = sendAll();
    // The bar stays open for the file's finish only when every chunk went.
    if (!result.empty()) chunkData->bar.reset();
    return result;
}

// Sends the finish request listing every part's number and ETag. It returns 0 on HTTP 200, 2 when
// the user cancelled during the wait, and 1 on any other failure.
int32 PGXUploader::FinalizeAllChunksV2(PGXChunkData* chunkData) {
    static const char kPlace[] = "[PGXUploader::FinalizeAllChunksV2]";
    // The file's bar closes once its finish has ended, however it ended.
    struct CloseBar {
        PGXChunkData* data;
        ~CloseBar() { data->bar.reset(); }
    } closeBar{chunkData};
    PGXFileUploadInfo* info = chunkData->uploadData;
    // body owns the root object. json_object_set_new and json_array_append_new take over the new
    // values' references, so parts and each p are freed along with body.
    PGXJsonRef body(json_object());
    json_object_set_new(body.get(), "file_id", json_string(info->GetFileID().c_str()));
    json_object_set_new(body.get(), "upload_id", json_string(info->GetUploadID().c_str()));
    json_t* parts = json_array();
    // Parts are numbered from 1 in index order: three parts give PartNumber 1, 2 and 3, carrying
    // the ETags stored for indexes 0, 1 and 2.
    for (uint64 i = 0; i < info->GetNumParts(); ++i) {
        json_t* p = json_object();
        const std::string etag = info->GetPartETag(i);
        json_object_set_new(p, "ETag", json_stringn(etag.data(), etag.size()));
        json_object_set_new(p, "PartNumber", json_integer(static_cast<json_int_t>(i + 1)));
        json_array_append_new(parts, p);
    }
    json_object_set_new(body.get(), "parts", parts);
    // JSON_PRESERVE_ORDER keeps file_id, upload_id and parts in insertion order. A failed dump
    // gives an empty body instead of a null pointer. The dumped text must be released with free.
    char* text = json_dumps(body.get(), JSON_COMPACT | JSON_PRESERVE_ORDER);
    const std::string bodyText = text ? text : "";
    std::free(text);

    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) {
        Log("curl failed to initialize in PGXUploader::FinalizeAllChunksV2().");
        return 1;
    }
    // Each header step returns 1 if curl cannot add the header; from the next line on, headers
    // owns the list.
    curl_slist* list = curl_slist_append(nullptr, "Accept: application/json");
    if (!list) {
        Log("Failed to add header 'Accept:' in PGXUploader::FinalizeAllChunksV2()");
        return 1;
    }
    PGXCurlHeaders headers(list, &curl_slist_free_all);
    if (!curl_slist_append(headers.get(), "Content-Type: application/json")) {
        Log("Failed to add header 'Content-Type' in PGXUploader::FinalizeAllChunksV2()");
        return 1;
    }
    IPGXBookData* bookData = fEnv.bookData ? fEnv.bookData() : nullptr;
    if (!bookData) {
        Log(std::string("bookData is nil. ") + kPlace);
        return 1;
    }
    const PGXRequestContext ctx = Context(bookData);
    // Each query value is URL-escaped on its own before joining, so characters in the session ID,
    // key or signature cannot break the query string.
    std::string session, apiKey, sig;
    EscapeForURL(bookData->GetSessionID(), session);
    EscapeForURL(fEnv.secrets.apiKey, apiKey);
    EscapeForURL(Signature(ctx), sig);
    const std::string url = info->GetFinishFileURL() + "?session_id=" + session + "&api_key=" + apiKey + "&sig=" + sig;
    // The reply is gathered through the capped write callback; only the status code is examined
    // afterwards.
    PGXCappedReply reply;
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    PGXRequestCore::SetUpTLS(curl.get(), ctx, "PGXUploader::FinalizeAllChunksV2");
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // Setting POSTFIELDS makes this a POST. curl does not copy this data, so bodyText has to stay
    // alive until curl_easy_perform returns, which it does as a local here.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, bodyText.c_str());
    // With CURLOPT_HEADER off, response headers are kept out of the data written to reply.
    curl_easy_setopt(curl.get(), CURLOPT_HEADER, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteCappedCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    // The service may take long to put the file together: no limit on the whole request. The
    // file's bar stays open at 100 %, and the user's cancel there ends the wait.
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 180L);
    PGXRequestCore::SetUpKeepAlive(curl.get());
    PGXUploadProgressData progress;
    progress.progressBar = chunkData->bar.get();
    progress.env = &fEnv;
    PGXStartFinishSend(curl.get(), &progress);
    const CURLcode rc = curl_easy_perform(curl.get());
    // A cancel is reported as 2 whatever curl returned.
    if (progress.userCancelled) {
        Log("User cancelled the finish of the file. " + std::string(kPlace));
        return 2;
    }
    if (rc != CURLE_OK) {
        if (pgxservice::IsTLSError(rc)) Log("Curl SSL failed in PGXUploader::FinalizeAllChunksV2().");
        Log("cURL result error = " + std::to_string(static_cast<int>(rc)) + ". error msg = " +
            pgxservice::Quoted(curl_easy_strerror(rc)) + ". " + kPlace);
        // On a transfer failure, the full request body is logged alongside the curl error.
        Log("cURL post data that errored: " + pgxservice::Quoted(bodyText) + " | " + kPlace);
        return 1;
    }
    long http = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &http);
    if (http != 200) {
        Log("   Failed: HTTP status code of " + std::to_string(http) + " in PGXUploader::FinalizeAllChunksV2().");
        return 1;
    }
    return 0;
}

// Drives the whole book upload: fetch the upload plan, split both PDFs, check chunk counts, upload
// and finish cover then pages, then poll the book status. It returns 0 when the run ended
// (processed, uploaded but not processed, or cancelled, as written to *outcome) and 1 on failure.
// On failure *outcome stays kFailed unless a split reported unprepared files.
int32 PGXUploader::UploadBookFilesToServerV2(const std::string& sessionID, const std::string& bookGUID,
                                             const IDFile& coverPDF, const IDFile& pagesPDF,
                                             const std::string& productID, BookItem* projectItem,
                                             PGXUploadOutcome* outcome) {
    PGXUploadOutcome localOutcome = PGXUploadOutcome::kFailed;
    // A null outcome is replaced by a local variable, so the writes below need no null checks.
    if (!outcome) outcome = &localOutcome;
    *outcome = PGXUploadOutcome::kFailed;
    // Without a project item, the name base sent to the server is empty.
    const std::string nameBase = projectItem ? projectItem->GetLKFID() : std::string();
    std::string reply;
    if (GetChunkUploadInfoJSONFromServerV2(sessionID, bookGUID, coverPDF, pagesPDF, productID, nameBase, reply) != 0) {
        Log("UploadBookFilesToServerV2() failed in PGXUploader::UploadBookFilesToServerV2.");
        return 1;
    }
    PGXServerUploadData plan(reply, [this](const std::string& l) { Log(l); });
    if (!plan.IsValid()) {
        Log("jsonUploadData constructor failed in PGXUploader::UploadBookFilesToServerV2.");
        return 1;
    }
    // Both file records take their part URLs and ETag slots from the plan and are used only while
    // it is in scope.
    PGXChunkData pages;
    pages.fileKind = "guts";
    pages.pdfFile = pagesPDF;
    pages.uploadData = plan.GetGutsUploadInfo();
    PGXChunkData cover;
    cover.fileKind = "cover";
    cover.pdfFile = coverPDF;
    cover.uploadData = plan.GetCoverUploadInfo();
    // Both files are split before any upload starts, so a split failure in either one sends
    // nothing.
    if (const int32 split = SplitFileForChunkUploadV2(&pages); split != 0) {
        Log("ERROR: Splitting guts PDF file failed in PGXUploader::UploadBookFilesToServerV2()");
        if (split == 2) *outcome = PGXUploadOutcome::kNotPrepared;
        return 1;
    }
    if (const int32 split = SplitFileForChunkUploadV2(&cover); split != 0) {
        Log("ERROR: Splitting cover PDF file failed in PGXUploader::UploadBookFilesToServerV2()");
        if (split == 2) *outcome = PGXUploadOutcome::kNotPrepared;
        return 1;
    }
    // The counts must match because chunk i goes to part URL i and its ETag is stored under index
    // i.
    if (pages.uploadData->GetNumParts() != pages.numChunks) {
        Log("ERROR: The server and LKF disagree on chunk count for guts PGXUploader::UploadBookFilesToServerV2()");
        return 1;
    }
    if (cover.uploadData->GetNumParts() != cover.numChunks) {
        Log("ERROR: The server and LKF disagree on chunk count for cover PGXUploader::UploadBookFilesToServerV2()");
        return 1;
    }
    struct Step {
        PGXChunkData* data;
        const char* finalizeFailed;
        const char* cancelled;
        const char* failed;
        const char* finalizeCancelled;
    };
    // The cover is uploaded and finished first, then the pages; each file finishes before the next
    // one starts.
    const Step steps[] = {
        {&cover,
         "ERROR: FinalizeAllChunksV2() failed for the cover in PGXUploader::UploadBookFilesToServerV2()",
         "CANCELLED: UploadChunkedPDFFileV2() user cancelled the cover file upload in "
         "PGXUploader::UploadBookFilesToServerV2()",
         "ERROR: UploadChunkedPDFFileV2() for the cover failed in PGXUploader::UploadBookFilesToServerV2().",
         "CANCELLED: FinalizeAllChunksV2() user cancelled the cover file upload in "
         "PGXUploader::UploadBookFilesToServerV2()"},
        {&pages,
         "ERROR: FinalizeAllChunksV2() failed for the Guts in PGXUploader::UploadBookFilesToServerV2()",
         "CANCELLED: UploadChunkedPDFFileV2() user cancelled the guts file upload in "
         "PGXUploader::UploadBookFilesToServerV2()",
         "ERROR: UploadChunkedPDFFileV2() for the guts failed in PGXUploader::UploadBookFilesToServerV2().",
         "CANCELLED: FinalizeAllChunksV2() user cancelled the guts file upload in "
         "PGXUploader::UploadBookFilesToServerV2()"},
    };
    for (const Step& s : steps) {
        const std::string r = UploadChunkedPDFFileV2(s.data);
        if (r.empty()) {
            const int32 finished = FinalizeAllChunksV2(s.data);
            // A cancel, whether during the finish or during the chunk uploads, returns 0 with
            // kCancelled rather than counting as a failure.
            if (finished == 2) {
                Log(s.finalizeCancelled);
                *outcome = PGXUploadOutcome::kCancelled;
                return 0;
            }
            if (finished != 0) {
                Log(s.finalizeFailed);
                return 1;
            }
        } else if (r == "cancel") {
            Log(s.cancelled);
            *outcome = PGXUploadOutcome::kCancelled;
            return 0;
        } else {
            Log(std::string(s.failed) + "       resultStr: " + pgxservice::Quoted(r) + ".");
            return 1;
        }
    }
    std::string status, bookURL;
    bool saidSuccess = false;
    // The status is polled only after both files were finished.
    GetBookStatusFromServerV2(&status, bookGUID, &bookURL, &saidSuccess);
    // Any other status text counts as a failed poll; the method returns 1 and the outcome stays
    // kFailed.
    if (status == "success" || status == "cancel" || status == "timeout") {
        // A poll that ended as "timeout" on a "success" reply without a "book_url" text still
        // tells the user that the book was processed.
        const bool processed = status == "success" || (status == "timeout" && saidSuccess);
        if (status == "cancel")
            Log("User cancelled getting the book status in PGXUploader::UploadBookFilesToServerV2().");
        if (status == "timeout")
            Log("Getting the book status timed out in PGXUploader::UploadBookFilesToServerV2().");
        // The book's page goes to the browser, or the alert says how the upload ended.
        PGXShowUploadEnd(fEnv, processed, bookURL,
                         "Could not open the book URL " + pgxservice::Quoted(bookURL) +
                             " in PGXUploader::UploadBookFilesToServerV2().");
        *outcome = processed ? PGXUploadOutcome::kProcessed : PGXUploadOutcome::kUploadedNotProcessed;
        return 0;
    }
    Log("Getting the book status failed after the upload in PGXUploader::UploadBookFilesToServerV2().");
    return 1;
}
