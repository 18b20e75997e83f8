// The usage events the wall-art plug-in sends: each event's name and its fields, in the order
// they go into the event's JSON object (every value a JSON string). The project dialog, the
// template builder and the upload make their events here and hand them to Send, which queues
// them with the usage-event manager only while usage events are on.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PGXWallArtEvent {
    std::string name;
    std::vector<std::pair<std::string, std::string>> fields;
};

namespace PGXWallArtEvents {

// Which file of an upload an outcome is about.
enum class UploadFile { kJPEG, kReport };

// A new template: the project's "KVRNID", "SizeCode" and "MaterialCode", the logged-in user's
// name and the path chosen for the template document.
PGXWallArtEvent NewTemplate(const std::string& kvrnID, const std::string& sizeCode,
                            const std::string& materialCode, const std::string& userName,
                            const std::string& saveFilePath, bool success);
// The Upload button, with the project's "ProjectID", "SizeCode" and "MaterialCode".
PGXWallArtEvent UploadClicked(const std::string& projectID, const std::string& sizeCode,
                              const std::string& materialCode);
PGXWallArtEvent PreflightScriptError(const std::string& projectID);
PGXWallArtEvent PreflightBlockedUpload(const std::string& projectID);
PGXWallArtEvent UserCancelledUpload(const std::string& projectID, UploadFile file);
PGXWallArtEvent UploadFailed(const std::string& projectID, UploadFile file);
PGXWallArtEvent UploadSuccess(const std::string& projectID);
// The project dialog's button that opens a legacy document.
PGXWallArtEvent UserOpenedLegacy();

// Queues the event with the plug-in's usage-event manager while usage events are on; nothing
// otherwise.
void Send(const PGXWallArtEvent& event);
void Send(const std::string& name, const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace PGXWallArtEvents
