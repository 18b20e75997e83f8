// The upload plan the service returns from its start-upload request: for each file ("guts",
// the pages PDF, and "cover") the finish URL, the file and upload ids and the numbered part
// URLs, and later the ETag the service returned for each part. Both plug-ins read it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shared/events/PGXJson.h"

struct PGXUploadPart {
    std::string uploadURL;
    std::string eTag;  // empty until the part was uploaded; then the reply's "ETag" verbatim
};

class PGXFileUploadInfo {
public:
    std::string GetFileID() const { return fFileID; }
    std::string GetUploadID() const { return fUploadID; }
    std::string GetFinishFileURL() const { return fFinishURL; }
    uint64_t GetNumParts() const { return fParts.size(); }
    // Index 0 is "part_number" 1. Callers pass 0 up to GetNumParts() - 1; anything else gives
    // an empty text (and SetPartETag does nothing).
    std::string GetPartUploadURL(uint64_t index) const;
    std::string GetPartETag(uint64_t index) const;
    void SetPartETag(uint64_t index, const std::string& eTag);

private:
    friend class PGXServerUploadData;
    std::vector<PGXUploadPart> fParts;
    std::string fFileID;
    std::string fUploadID;
    std::string fFinishURL;
};

class PGXServerUploadData {
public:
    using Logger = std::function<void(const std::string&)>;
    // Parses the reply; never fails outright: an unusable reply leaves the object invalid.
    explicit PGXServerUploadData(const std::string& reply, Logger log = {});

    bool IsValid() const { return fValid; }
    PGXFileUploadInfo* GetGutsUploadInfo() { return &fGuts; }
    PGXFileUploadInfo* GetCoverUploadInfo() { return &fCover; }
    // Reads one file's plan ("guts" or "cover") from the kept reply: 0 when complete and sound.
    int32_t LoadUploadPartsURLs(const std::string& kind);
    void LoadAllUploadInfo();

private:
    void Log(const std::string& line) const {
        if (fLog) fLog(line);
    }

    PGXFileUploadInfo fGuts;
    PGXFileUploadInfo fCover;
    PGXJsonRef fReply;
    bool fValid = false;
    Logger fLog;
};

// True when the URL's scheme is https (any letter case) and a host follows.
bool PGXIsSecureURL(const std::string& url);
// True for https, and for http when the URL is only handed to the browser.
bool PGXIsBrowserURL(const std::string& url);
