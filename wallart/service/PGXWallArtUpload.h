// The upload of one wall-art piece, for the project dialog's Upload button: the piece's
// upload IDs, the announcement of the JPEG and its XML preflight report, the chunked upload
// of both, the usage events of each outcome and the wait for the printable product's page.
#pragma once

#include <string>

#include "host/HostTypes.h"
#include "host/IDFile.h"
#include "shared/service/PGXServiceEnv.h"
#include "shared/service/PGXUploadProgress.h"

// What the upload takes from the project: its ID and title, and the product it orders.
struct PGXWallArtProductIDs {
    std::string projectID;     // "ProjectID"
    std::string materialCode;  // "MaterialCode", e.g. "acrylic_gloss"
    std::string sizeCode;      // "SizeCode", e.g. "portrait_8x10"
    std::string title;         // "Title"
};

// The product attributes the service needs for a material; false for a material that cannot
// be uploaded.
struct PGXWallArtMaterialAttributes {
    const char* hangingHardware;
    const char* productType;
    const char* corner;
    const char* paperBase;
};
bool PGXGetWallArtMaterialAttributes(const std::string& materialCode, PGXWallArtMaterialAttributes& out);

// 0 when both files were uploaded and the wait for processing ended without an error, or the
// user cancelled the JPEG upload; 1 otherwise (the caller tells the user the upload failed).
// outcome (when given): kProcessed when the product page was opened, kUploadedNotProcessed
// when the user was told the upload worked without it, kCancelled, kFailed.
int32 PGXUploadWallArtFiles(const PGXServiceEnv& env, const std::string& sessionID, const IDFile& jpegFile,
                            const IDFile& reportFile, const PGXWallArtProductIDs& product,
                            PGXUploadOutcome* outcome = nullptr);
