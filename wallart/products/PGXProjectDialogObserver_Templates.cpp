// The wall-art project dialog's template, link and open-document buttons.
// Not built yet: each member logs that and reports failure.
#include "host/IDFile.h"
#include "shared/foundation/PGXFoundation.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/WallArtItem.h"

void PGXProjectDialogObserver::HandleCreatePagesTemplateButton(bool) {
    LogMessage("Template building is not available yet. [PGXProjectDialogObserver::HandleCreatePagesTemplateButton]");
}

PMString PGXProjectDialogObserver::BuildTemplateFromWallArtItem(WallArtItem*) {
    LogMessage("Template building is not available yet. [PGXProjectDialogObserver::BuildTemplateFromWallArtItem]");
    return PMString();
}

int PGXProjectDialogObserver::CreateBuildTemplateScriptData(WallArtItem*, const IDFile&, std::string&) {
    LogMessage("Template building is not available yet. [PGXProjectDialogObserver::CreateBuildTemplateScriptData]");
    return 1;
}

int PGXProjectDialogObserver::CanLinkToFrontmostDoc(WallArtItem*, bool& canLink) {
    canLink = false;
    LogMessage("Linking is not available yet. [PGXProjectDialogObserver::CanLinkToFrontmostDoc]");
    return 1;
}

void PGXProjectDialogObserver::HandlePagesLinkROButton() {
    LogMessage("Linking is not available yet. [PGXProjectDialogObserver::HandlePagesLinkROButton]");
}

void PGXProjectDialogObserver::HandleOpenDocButton(bool) {
    LogMessage("Opening the document is not available yet. [PGXProjectDialogObserver::HandleOpenDocButton]");
}
