// What a plug-in's service client takes from the plug-in around it: the log, the
// translations, the session's data, files and folders, the progress bars, the alerts, the
// browser, the clock, the usage events and the limits of its transfers. Each plug-in wires
// them to its own foundation (PGXMakeBookServiceEnv, PGXMakeWallArtServiceEnv); tests put
// their own in. IPGXBookData is the session data of the plug-in that includes this.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shared/PGXPathUtils.h"
#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "shared/request/PGXRequestCore.h"
#include "shared/service/PGXUploadSuccess.h"

class IPGXBookData;

// A cancellable progress bar of the host (range 0 to 100).
class PGXProgressBar {
public:
    virtual ~PGXProgressBar() = default;
    virtual void SetPosition(int32 percent) = 0;
    virtual bool WasCancelled(bool stop) = 0;
    virtual void Abort() = 0;
};

struct PGXUploadLimits {
    // A chunk send has no limit on its whole request and no least speed: it is aborted only
    // when it has sent no byte for the stall limit.
    int64_t stallSeconds = 180;         // no byte sent for this long since the send began
    int64_t resendWindowSeconds = 180;  // a chunk is not resent later than this after its first try
    int maxTries = 5;                   // tries of one chunk, the first included
    int64_t resendWaitMs = 1000;        // pause before a resend
    long startUploadTimeoutSeconds = 600;
    int64_t statusPauseMs = 2000;  // the status poll's pause
    uint64_t chunkSize = 5242880;  // 5 MiB chunk files
    int statusPolls = 30;          // the wall-art status poll's most requests
    long statusTimeoutMs = 2000;   // one wall-art status request
};

struct PGXServiceEnv {
    std::function<void(const std::string&)> log;
    std::function<std::string(const std::string&)> translate;  // translation key -> UTF-8 text
    // The session's book data, or null. Borrowed: no reference is handed over (the session
    // holds the object while it lasts).
    std::function<IPGXBookData*()> bookData;
    std::function<std::string()> caFile;
    std::function<bool(const std::string&)> debugFileExists;   // Desktop marker file
    std::function<std::string()> debugProxy;                    // first line of the HTTP marker, or ""
    std::function<int64_t()> now;                               // local clock, seconds since 1970 UTC
    std::function<void(int64_t)> sleepMs;
    std::function<std::unique_ptr<PGXProgressBar>(const std::string& title, const std::string& task)> progress;
    std::function<void(const std::string&)> alert;  // by name, e.g. "DoNoInternetConnectionAlert"
    // The upload-successful alert: how the upload ended and, when the browser did not open
    // the page, the page's address.
    std::function<void(PGXUploadSuccess, const std::string& pageURL)> uploadSuccessful;
    std::function<bool(const std::string&)> openURL;
    std::function<int32(const IDFile& source, const IDFile& folder, uint64 chunkSize, uint64& count)> splitFile;
    // Makes a new folder for one file's chunks: 0 done; otherwise failure names the folder that
    // could not be made and the system's error number (an empty folder: no folder failed).
    std::function<int32(const std::string& prefix, IDFile& folder, pgx::FolderFailure& failure)>
        createChunkFolder;
    // Tells the user that the files could not be prepared for upload: that folder could not be made.
    std::function<void(const pgx::FolderFailure& failure)> filesNotPrepared;
    std::function<std::string()> createUUID;
    // A usage event (name, fields in order), sent only while usage events are on.
    std::function<void(const std::string&, const std::vector<std::pair<std::string, std::string>>&)> event;
    PGXServiceSecrets secrets = PGXServiceSecrets::Defaults();
    PGXUploadLimits limits;
    std::string creationTool = "Leafcraft";
    std::string creationToolVersion = "2.10.7.0";
};

// The environment of the running plug-in (each plug-in defines its own).
PGXServiceEnv PGXMakeBookServiceEnv();
PGXServiceEnv PGXMakeWallArtServiceEnv();
