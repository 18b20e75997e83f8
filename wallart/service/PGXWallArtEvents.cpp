/*
 * Makes each wall-art usage event as a name plus an ordered list of string fields, and sends them.
 * The builders only fill in fixed texts and the caller's values; none of them sends anything. Send
 * checks the analytics flag and then the event manager, and only when both allow it turns the
 * fields into a JSON object of strings and gives that object to the manager's AddEvent. The
 * service environment's event callback calls the name-and-fields overload, so events sent through
 * it pass the same checks.
 */
#include "wallart/service/PGXWallArtEvents.h"

#include <jansson.h>

#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace PGXWallArtEvents {

namespace {

// kJPEG picks the JPEG text; every other value picks the report text.
const char* FileText(UploadFile file, const char* jpeg, const char* report) {
    return file == UploadFile::kJPEG ? jpeg : report;
}

}  // namespace

PGXWallArtEvent NewTemplate(const std::string& kvrnID, const std::string& sizeCode,
                            const std::string& materialCode, const std::string& userName,
                            const std::string& saveFilePath, bool success) {
    // The "result" field is the only one that depends on success: "success" when true, "error"
    // when false.
    return {"newTemplate",
            {{"templateID", kvrnID},
             {"artSize", sizeCode},
             {"materialType", materialCode},
             {"tolvaUsername", userName},
             {"saveFilePath", saveFilePath},
             {"result", success ? "success" : "error"}}};
}

PGXWallArtEvent UploadClicked(const std::string& projectID, const std::string& sizeCode,
                              const std::string& materialCode) {
    return {"uploadClicked",
            {{"projectID", projectID}, {"artSize", sizeCode}, {"materialType", materialCode}}};
}

PGXWallArtEvent PreflightScriptError(const std::string& projectID) {
    return {"preflightScriptError",
            {{"projectID", projectID}, {"result", "Upload stopped."}, {"reason", "JavaScript error."}}};
}

PGXWallArtEvent PreflightBlockedUpload(const std::string& projectID) {
    return {
        "preflightBlockedUpload",
        {{"projectID", projectID}, {"result", "Upload stopped."}, {"reason", "Preflight prevented upload."}}};
}

// Both "result" and "reason" switch on file, so a cancelled metadata upload never carries the JPEG
// wording.
PGXWallArtEvent UserCancelledUpload(const std::string& projectID, UploadFile file) {
    return {"userCancelledUpload",
            {{"projectID", projectID},
             {"result", FileText(file, "JPEG upload cancelled.", "Preflight data upload cancelled.")},
             {"reason",
              FileText(file, "JPEG upload cancelled by user pressing cancel button in upload dialog.",
                       "Preflight data upload cancelled by user pressing cancel button in upload dialog.")}}};
}

PGXWallArtEvent UploadFailed(const std::string& projectID, UploadFile file) {
    return {"uploadFailed",
            {{"projectID", projectID},
             {"result", FileText(file, "JPEG upload failed.", "Preflight data upload failed.")}}};
}

PGXWallArtEvent UploadSuccess(const std::string& projectID) {
    return {"uploadSuccess", {{"projectID", projectID}, {"result", "Wall art upload success."}}};
}

PGXWallArtEvent UserOpenedLegacy() {
    return {"userOpenedLegacy", {{"details", "WallArt"}}};
}

// Returns before any JSON is built when analytics is off or no manager exists, so a disabled run
// costs nothing. Fields are set in vector order; jansson replaces an existing key, so a repeated
// key keeps only its last value.
void Send(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields) {
    if (!PGXFileUtils::GetDoAnalyticsFlag()) return;
    PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
    if (!mgr) return;
    json_t* object = json_object();
    for (const auto& [key, value] : fields) {
        // json_stringn takes the value's length, so a value holding a NUL byte is not cut short at
        // it.
        json_object_set_new(object, key.c_str(), json_stringn(value.data(), value.size()));
    }
    mgr->AddEvent(name, object);
}

// Forwards to the name-and-fields overload, so both entry points pass the same checks.
void Send(const PGXWallArtEvent& event) {
    Send(event.name, event.fields);
}

}  // namespace PGXWallArtEvents
