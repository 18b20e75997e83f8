// The book plug-in's client of the print service: log-in, processing status, prices, new
// book, start upload, chunked upload with finalize, and the upload driver. One object is
// made on the caller's stack for one operation; every request is one blocking transfer.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "shared/service/PGXServiceEnv.h"
#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "shared/service/PGXServerUploadData.h"
#include "shared/service/PGXUploadProgress.h"

class BookItem;

// One file of a chunked upload.
struct PGXChunkData {
    std::string fileKind;  // "guts" or "cover"
    IDFile pdfFile;
    IDFile chunkFolder;
    uint64 numChunks = 0;
    PGXReadContext read;   // the chunk file open during one transfer, and the read-error flag
    PGXFileUploadInfo* uploadData = nullptr;  // the file's part of the plan, not owned
    // The file's progress bar: open from its first chunk until its finish has ended.
    std::unique_ptr<PGXProgressBar> bar;
};


class PGXUploader {
public:
    explicit PGXUploader(const PGXServiceEnv& env) : fEnv(env) {}

    // Log-in: 0 a reply was read (logged in when sessionID is not empty), -1 transfer failed,
    // 2 reply not XML, 42 no book data.
    int32 DoTolvaLogIn(std::string userName, std::string password, std::string* sessionID, std::string* message,
                       std::string* reply = nullptr, std::string* curlText = nullptr);

    // Processing status: result "success", "cancel", "timeout" or "error" ("error" for every
    // "failure" or "invalid", with or without a "book_url" text). saidSuccess (when given): the
    // last reply read said "success", also one that ended the poll as "timeout" because it came
    // without a "book_url" text.
    void GetBookStatusFromServerV2(std::string* result, std::string bookGUID, std::string* bookURL,
                                   bool* saidSuccess = nullptr);

    // Prices XML: 0 when the transfer completed, 1 otherwise.
    int32 GetPriceXMLStrFromServer(const std::string& bookType, const std::string& paperType,
                                   const std::string& coverType, const std::string& pages,
                                   const std::string& linenType, const std::string& endsheetType, std::string* xml);

    // New book: 0 with the four ids joined by BEL, 1 with an empty result.
    int GetNewBookIDFromServerV2(const std::string& sessionID, const std::string& bookType,
                                 const std::string& coverType, const std::string& paperType,
                                 const std::string& pages, const std::string& title, const std::string& author,
                                 const std::string& logo, bool isbn, bool provideISBNs, std::string& result);

    // Start upload: 0 with the plan JSON in reply, 1 otherwise.
    int GetChunkUploadInfoJSONFromServerV2(const std::string& sessionID, const std::string& bookGUID,
                                           const IDFile& coverPDF, const IDFile& pagesPDF,
                                           const std::string& productID, std::string nameBase, std::string& reply);

    // 0 split; 2 the chunk folder could not be made (the user was told why); 1 any other failure.
    int32 SplitFileForChunkUploadV2(PGXChunkData* chunkData);
    // Every chunk of the file: empty when all were sent (the file's bar stays open for its
    // finish), "cancel", "timeout" or an error text (the bar is closed).
    std::string UploadChunkedPDFFileV2(PGXChunkData* chunkData);
    std::string UploadOneChunkV2(PGXChunkData* chunkData, uint64 index, PGXUploadProgressData* progress);
    static int ProgressBarUploadCallback(void* progressData, curl_off_t dlTotal, curl_off_t dlNow,
                                         curl_off_t ulTotal, curl_off_t ulNow);
    // The file's finish, with its bar at 100 % and no time limit: 0 when the service answered
    // HTTP 200; 2 when the user cancelled on the bar; 1 otherwise. The bar is closed after it.
    int32 FinalizeAllChunksV2(PGXChunkData* chunkData);

    // The upload driver: 0 when the upload ran to its end or was cancelled, 1 on failure;
    // outcome (when given) tells which.
    int32 UploadBookFilesToServerV2(const std::string& sessionID, const std::string& bookGUID,
                                    const IDFile& coverPDF, const IDFile& pagesPDF, const std::string& productID,
                                    BookItem* projectItem, PGXUploadOutcome* outcome = nullptr);

    // Query value escaping (libcurl's: every byte but A-Z a-z 0-9 - . _ ~ as %XX).
    static bool EscapeForURL(const std::string& text, std::string& out);

private:
    PGXRequestContext Context(IPGXBookData* bookData) const;
    void Log(const std::string& line) const;        // secrets masked
    void LogAsIs(const std::string& line) const;    // lines that hold no secret (the password shown as "*")
    std::string Translate(const std::string& key) const;
    int64_t Now() const;
    std::string Signature(const PGXRequestContext& ctx) const;

    const PGXServiceEnv& fEnv;
};
