// The wall-art project dialog's upload button: preflight, JPEG export and upload.
// Not built yet: each member logs that and reports failure.
#include "host/IDFile.h"
#include "shared/foundation/PGXFoundation.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/WallArtItem.h"

int PGXProjectDialogObserver::HandleUploadButtonClicked() {
    LogMessage("The upload is not available yet. [PGXProjectDialogObserver::HandleUploadButtonClicked]");
    return 1;
}

int PGXProjectDialogObserver::DoPreflightAndUpload(WallArtItem*) {
    LogMessage("The upload is not available yet. [PGXProjectDialogObserver::DoPreflightAndUpload]");
    return 1;
}

int PGXProjectDialogObserver::CreatePreflightScriptData(WallArtItem*, std::string& text, IDFile&, IDFile&) {
    text.clear();
    LogMessage("The upload is not available yet. [PGXProjectDialogObserver::CreatePreflightScriptData]");
    return 1;
}

int PGXProjectDialogObserver::DoUploadWallArtFiles(const IDFile&, const IDFile&, WallArtItem*) {
    LogMessage("The upload is not available yet. [PGXProjectDialogObserver::DoUploadWallArtFiles]");
    return 1;
}
