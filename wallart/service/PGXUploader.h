// The wall-art plug-in's client of the print service: the log-in, the piece's upload IDs,
// the announcement of its two files, the chunked upload of each file with its finish, and
// the status poll that ends on the printable product's page. One object is made on the
// caller's stack for one operation; every request is one blocking transfer.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "shared/request/PGXRequestCore.h"
#include "shared/service/PGXServiceEnv.h"
#include "shared/service/PGXUploadProgress.h"

class IPGXBookData;

class PGXUploader {
public:
    explicit PGXUploader(const PGXServiceEnv& env) : fEnv(env) {}

    // Log-in (the shared signed request): 0 a reply was read (logged in when sessionID is not
    // empty, else message says why), -1 transfer failed, 2 reply not XML or no transfer
    // handle, 42 no session data. errorCode (when given) receives a refusal's code.
    int32 DoTolvaLogIn(std::string userName, std::string password, std::string* sessionID,
                       std::string* message, std::string* reply = nullptr, std::string* curlText = nullptr,
                       std::string* errorCode = nullptr);
    // The service's clock: the local clock plus the session's server time offset.
    int64_t GetNowEpochTimeSeconds(std::string* out = nullptr) const;

    // The JSON requests: 0 on HTTP 200 or 202, 1 otherwise. A finished transfer's body goes
    // into reply whatever its status.
    int32 GetTolvaUploadIDsFromServer(const std::string& json, std::string& reply);
    int32 GetStartUploadInfoFromServer(const std::string& json, const std::string& pieceID,
                                       std::string& reply);

    // One file: empty when every chunk was sent and the file finished (or no finish URL was
    // given); otherwise "cancel", "timeout", "notPrepared" (the chunk folder could not be made:
    // the user was told why) or a message.
    std::string UploadWallArtFilesChunked(std::string sessionID, const IDFile& file, std::string taskText,
                                          bool barFlag, const std::string& chunkURL,
                                          const std::string& finishURL);
    // One send of one chunk: "success", "retry", "cancel", "timeout", or a message when the
    // chunk cannot be sent at all (its file is missing or unreadable).
    std::string UploadChunk(const std::string& sessionID, const std::string& chunkURL, int index,
                            const std::string& chunkPath, PGXUploadProgressData* progress);
    int32 FinalizeWallArtChunkUpload(const std::string& sessionID, const std::string& finishURL,
                                     std::string& reply);

    // Polls the processing status (at most limits.statusPolls times, limits.statusPauseMs
    // apart) and opens the printable product's page on "success". 0 when the page was opened,
    // or the user was told how the upload ended (the page did not open, no page address came,
    // or the wait ran out or was cancelled before processing ended); 1 on a
    // failed poll and when the service says "failure" or "invalid". processed (when given)
    // is true only when the page was opened.
    int32 GoToOrderPageAfterUpload(const std::string& sessionID, const std::string& pieceID,
                                   bool* processed = nullptr);

    static int ProgressBarUploadCallback(void* progressData, curl_off_t dlTotal, curl_off_t dlNow,
                                         curl_off_t ulTotal, curl_off_t ulNow);

    // Query and path value escaping (every byte but A-Z a-z 0-9 - . _ ~ as %XX).
    static std::string Escape(const std::string& text);

private:
    PGXRequestContext Context(IPGXBookData* bookData) const;
    void Log(const std::string& line) const;  // secrets masked
    std::string Translate(const std::string& key) const;
    int64_t Now() const;
    std::string SignedQuery(const std::string& sessionID, const PGXRequestContext& ctx) const;
    int32 PostJSON(const std::string& url, const std::string& json, std::string& reply, const char* where,
                   const char* statusWhere);

    const PGXServiceEnv& fEnv;
    // The handle of the files' chunks and finishes: one connection for all of them.
    PGXCurlHandle fTransfer{nullptr, &curl_easy_cleanup};
};
