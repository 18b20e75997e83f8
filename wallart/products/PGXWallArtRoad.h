// What the project dialog's document and upload buttons take from the layers around them: the
// upload of the two files (the service code lies above the dialog, so the plug-in hands it in
// at start), the remembered log-in, and the usage events. Tests hand in their own.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "shared/service/PGXUploadProgress.h"  // PGXUploadOutcome

struct PGXWallArtUploadRequest {
    std::string sessionID;
    IDFile jpegFile;
    IDFile reportFile;
    std::string projectID, materialCode, sizeCode, title;
};

using PGXEventFields = std::vector<std::pair<std::string, std::string>>;

struct PGXWallArtRoad {
    // 0 when both files were uploaded and the wait ended (outcome kProcessed: the printable
    // product's page was opened; kUploadedNotProcessed: the user was told the files are on the
    // service) or the JPEG upload was cancelled (kCancelled); 1 otherwise. Without one, nothing
    // can be uploaded.
    std::function<int32(const PGXWallArtUploadRequest& request, PGXUploadOutcome& outcome)> upload;
    // The remembered log-in: 0 when it could be tried, loggedIn when it worked. Without one,
    // nobody is remembered.
    std::function<int32(bool& loggedIn)> rememberedLogIn;
    // One usage event with its fields (JSON strings). Without one: the plug-in's usage-event
    // manager, while usage events are enabled.
    std::function<void(const std::string& name, const PGXEventFields& fields)> event;
};

// Replaces the services; returns the ones before.
PGXWallArtRoad PGXSetWallArtRoad(PGXWallArtRoad road);
const PGXWallArtRoad& PGXGetWallArtRoad();
// Sends a usage event through the road's event function.
void PGXSendWallArtEvent(const std::string& name, const PGXEventFields& fields);
