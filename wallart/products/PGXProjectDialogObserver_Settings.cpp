// The wall-art project dialog's product settings (material, size, currency), the price text,
// showing a project (or none) in every widget, and the enable states of the widget groups,
// derived from the selected project's state each time a handler ends.
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/foundation/PGXFoundation.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/PGXProjectDialogController.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/ProjectManager.h"

using namespace kvrndlg;

namespace {

// A widget that Find could not resolve is skipped, so callers pass Find's result unchecked; every
// enable state in this file is set through here.
void SetEnabled(IControlView* v, bool on) {
    if (!v) return;
    if (on) v->Enable(true, true);
    else v->Disable(true);
}

// Like SetEnabled, a null view is ignored rather than dereferenced; show and hide are kept apart
// from enable and disable, so a widget can be visible yet disabled.
void SetShown(IControlView* v, bool on) {
    if (!v) return;
    if (on) v->Show(true);
    else v->Hide();
}


}  // namespace

// --- Project state ------------------------------------------------------------------------------

bool PGXProjectDialogObserver::IsWallArtItemReadyForTemplate(const WallArtItem* item) {
    // A template needs both a material and a size code, and a null item is never ready; the title
    // and the document do not count here, so an item with material and size but no title is ready
    // for a template yet not for upload.
    return item && !item->GetMaterialCode().empty() && !item->GetSizeCode().empty();
}

bool PGXProjectDialogObserver::IsWallArtItemReadyForUpload(const WallArtItem* item) {
    // Upload adds a non-empty title and a linked document path to template readiness; the
    // short-circuit keeps item non-null before the getters run.
    return IsWallArtItemReadyForTemplate(item) && !item->GetTitle().empty() && !item->GetINDDWallArtFilePath().empty();
}

namespace {
// Material and size stay fixed while a complete project has a document: its template was made
// for them. An incomplete project's settings can be completed, document or not.
bool SettingsLocked(const WallArtItem& item) {
    // For example, an item with a document path but no size code is not locked, so both drop-down
    // handlers still accept new values for it.
    return !item.GetINDDWallArtFilePath().empty() && PGXProjectDialogObserver::IsWallArtItemReadyForTemplate(&item);
}
}  // namespace

// --- Drop-down handlers -------------------------------------------------------------------------

void PGXProjectDialogObserver::HandleMaterialChanged() {
    // Committed before the record is copied into before below, so a pending title edit is part of
    // the state that a failed save restores.
    CommitTitle();
    PGXProjectDialogController* controller = Controller();
    TreeAccess t;
    // Without a controller, panel or tree nothing is touched, not even the enable states.
    if (!controller || !Panel(nullptr) || !Tree(t)) return;
    const int32 index = GetSelectedProjectIndex();
    // With no selection there is no record to change; only the enable states are refreshed.
    if (index < 0) {
        UpdateControlsEnableSettings();
        return;
    }
    WallArtItem* item = t.projects->GetNthBookItem(index);
    if (!item) return;
    // before is a full copy used to put the record back if the save fails; oldSize is kept apart
    // because refilling the size list below can move the size selection.
    const WallArtItem before = *item;
    const std::string oldSize = item->GetSizeCode();

    std::string material;
    // Only the material is asked for; the null pointers skip the other settings.
    const bool read = controller->GetMatAndSizeDropDownSettings(&material, nullptr, nullptr, nullptr) == 0;
    if (!read) {
        LogMessage("GetMatAndSizeDropDownSettings() failed in PGXProjectDialogObserver::HandleMaterialChanged().");
        // A failed read clears material; when the stored code is non-empty this counts as a change
        // and, because read is false, goes to the alert branch, which puts the drop-down back to
        // the stored material.
        material.clear();
    }
    // While fLoadingProject is set, drop-down changes come from showing a record, so nothing is
    // written back to it.
    if (material != item->GetMaterialCode() && !fLoadingProject) {
        // Example: an item with material A, size S and a document path is locked, so picking
        // material B shows the alert and the drop-down returns to A.
        if (!SettingsLocked(*item) && read) {
            item->SetMaterialCode(material);
        } else {
            PGXDialogs::DoCantChangeWallArtTemplateExistsAlert();
            controller->SetMaterialDropDownByTypeCode(item->GetMaterialCode());
        }
    }
    // The size list is refilled for the material now selected and the previous size asked for
    // again; the size read back is whatever the drop-down ended on, and it replaces the item's
    // size only when it differs from oldSize.
    controller->SetSizeDropDownItemsForSelectedMaterial();
    controller->SetSizeDropDownByTypeCode(oldSize);
    std::string size;
    const bool sizeRead = controller->GetMatAndSizeDropDownSettings(nullptr, nullptr, &size, nullptr) == 0;
    if (sizeRead && size != oldSize && !fLoadingProject) item->SetSizeCode(size);

    // The material and the size that follows from it are stored in one write: the file never
    // holds a material with a size it does not offer.
    if (!fLoadingProject && (item->GetMaterialCode() != before.GetMaterialCode() || item->GetSizeCode() != oldSize)) {
        // A non-zero result is a failed save: the whole record is restored from before and both
        // drop-downs are set back to its codes.
        if (t.projects->SaveProjectsFile() != 0) {
            *item = before;
            LogMessage("Failed to save the projects file after changing the material; the project is kept as it "
                       "was. [PGXProjectDialogObserver::HandleMaterialChanged]");
            controller->SetMaterialDropDownByTypeCode(item->GetMaterialCode());
            controller->SetSizeDropDownByTypeCode(item->GetSizeCode());
        }
    }
    // Enable states are refreshed whether or not anything changed; the price text is left alone
    // while a project is loading.
    UpdateControlsEnableSettings();
    if (!fLoadingProject) controller->SetPriceText();
}

void PGXProjectDialogObserver::HandleSizeChanged() {
    CommitTitle();
    PGXProjectDialogController* controller = Controller();
    TreeAccess t;
    if (!controller || !Panel(nullptr) || !Tree(t)) return;
    const int32 index = GetSelectedProjectIndex();
    if (index < 0) {
        UpdateControlsEnableSettings();
        return;
    }
    WallArtItem* item = t.projects->GetNthBookItem(index);
    if (!item) return;
    std::string size;
    const bool read = controller->GetMatAndSizeDropDownSettings(nullptr, nullptr, &size, nullptr) == 0;
    if (!read) {
        LogMessage("GetMatAndSizeDropDownSettings() failed in PGXProjectDialogObserver::HandleSizeChanged().");
        size.clear();
    }
    // The same lock rule as for material, but a locked item or a failed read returns straight
    // away, skipping the enable and price refresh.
    if (size != item->GetSizeCode() && !fLoadingProject) {
        if (SettingsLocked(*item) || !read) {
            PGXDialogs::DoCantChangeWallArtTemplateExistsAlert();
            controller->SetSizeDropDownByTypeCode(item->GetSizeCode());
            return;
        }
        // CommitRecord applies the lambda to the selected record and saves; on failure the record
        // is back as it was, so the drop-down is set to the stored size again.
        if (!CommitRecord("the size", [](WallArtItem& r, const std::string& v) { r.SetSizeCode(v); }, size)) {
            controller->SetSizeDropDownByTypeCode(item->GetSizeCode());
        }
    }
    UpdateControlsEnableSettings();
    if (!fLoadingProject) controller->SetPriceText();
}

// Maps the currency drop-down's selected index to a locale string through the controller; empty
// when the controller or the drop-down is missing.
std::string PGXProjectDialogObserver::GetSelectedCurrencyCode() {
    PGXProjectDialogController* controller = Controller();
    InterfacePtr<IDropDownListController> dd(Find(kCurrencyDD), host::kDropDownListControllerIID);
    if (!controller || !dd) return std::string();
    return controller->GetLocaleFromIndex(dd->GetSelected());
}

void PGXProjectDialogObserver::HandleCurrencyLocaleChanged() {
    const std::string code = GetSelectedCurrencyCode();
    // The currency is the user's: it goes to the preferences, no project changes.
    if (!code.empty()) PGXFileUtils::SetDataInPrefsFile("CurrencyLocale", code);
    IPGXBookData* bookData = BookData();
    KVRNWallArtItemDataMgr* mgr = bookData ? bookData->GetWallArtItemDataMgr() : nullptr;
    if (!mgr || !mgr->IsValid()) {
        LogMessage("dataMgr is not valid in PGXProjectDialogObserver::HandleCurrencyLocaleChanged().");
        return;
    }
    // Prices of every data item are reloaded for the new code, even an empty one, before the
    // selected project's price text is redrawn.
    mgr->LoadPricesAndSetAllDataItems(code, std::string());
    WallArtItem* item = nullptr;
    // A non-zero result means the panel or tree is missing; zero with no selection still reaches
    // UpdatePriceDisplay, which then clears the price text.
    if (GetSelectedWallArtItemCopy(item) != 0) {
        LogMessage("GetSelectedWallArtItem() failed in PGXProjectDialogObserver::HandleCurrencyLocaleChanged().");
        return;
    }
    UpdatePriceDisplay(item);
}

void PGXProjectDialogObserver::HandleProductTypeChanged() {
    CommitTitle();
    // The material list is always loaded for "photo_print", whatever the product drop-down shows.
    if (PGXProjectDialogController* controller = Controller())
        controller->LoadMaterialDropDownFromProductTypeString("photo_print");
}

// --- Showing a project --------------------------------------------------------------------------

void PGXProjectDialogObserver::RefreshFromSelectedItem(WallArtItem* item) {
    // The order matters: the material list is loaded through HandleProductTypeChanged before the
    // item's material is selected in it, and the material is selected before the size.
    SetTitleTextFromWallArtItem(item);
    SetDocumentPathText(item);
    SetProductDropDownByTypeCode(item);
    HandleProductTypeChanged();
    SetMaterialDropDownByTypeCode(item);
    SetSizeDropDownByTypeCode(item);
    UpdatePriceDisplay(item);
    // These group calls bypass the fLoadingProject and fEnablingGroups guards of
    // UpdateControlsEnableSettingsForItem, so they run even while a project is loading.
    EnableFixedControls();
    EnableDetailsGroupControlsFromWallArtItem(item);
    EnableDocumentGroupControlsFromWallArtItem(item);
    EnableOrderGroupControlsFromWallArtItem(item);
}

void PGXProjectDialogObserver::SetTitleTextFromWallArtItem(WallArtItem* item) {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    // A null item clears the title field.
    controller->SetTextControlData(WidgetID(kTitle), pgx::DataText(item ? item->GetTitle() : std::string()), nullptr,
                                   true, true);
}

void PGXProjectDialogObserver::SetDocumentPathText(WallArtItem* item) {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    // A null item clears the document path text.
    controller->SetTextControlData(WidgetID(kDocPathText),
                                   pgx::DataText(item ? item->GetINDDWallArtFilePath() : std::string()), nullptr, true,
                                   false);
}

void PGXProjectDialogObserver::SetProductDropDownByTypeCode(WallArtItem* item) {
    if (PGXProjectDialogController* controller = Controller())
        controller->SetProductDropDownByTypeCode(item ? item->GetProductCode() : std::string());
}

namespace {

// Hands the code to the controller's setter; without a controller the log says which caller.
void SetDropDownByCode(PGXProjectDialogController* controller, const char* caller,
                       void (PGXProjectDialogController::*set)(const std::string&), const std::string& code) {
    if (!controller) {
        LogMessage(std::string("PGXProjectDialogObserver::") + caller + "() invalid controller");
        return;
    }
    (controller->*set)(code);
}

}  // namespace

void PGXProjectDialogObserver::SetMaterialDropDownByTypeCode(WallArtItem* item) {
    SetDropDownByCode(Controller(), "SetMaterialDropDownByTypeCode",
                      &PGXProjectDialogController::SetMaterialDropDownByTypeCode,
                      item ? item->GetMaterialCode() : std::string());
}

void PGXProjectDialogObserver::SetSizeDropDownByTypeCode(WallArtItem* item) {
    SetDropDownByCode(Controller(), "SetSizeDropDownByTypeCode", &PGXProjectDialogController::SetSizeDropDownByTypeCode,
                      item ? item->GetSizeCode() : std::string());
}

// Three cases: no item clears the price text; an item missing material or size shows the
// "BookSettingsIncomplete" text; a complete item shows the price for its own material and size
// codes.
void PGXProjectDialogObserver::UpdatePriceDisplay(WallArtItem* item) {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    if (!item) {
        controller->SetTextControlData(WidgetID(kPriceText), PMString(), nullptr, true, false);
    } else if (!IsWallArtItemReadyForTemplate(item)) {
        controller->SetTextControlData(WidgetID(kPriceText), Key("BookSettingsIncomplete"), nullptr, true, false);
    } else {
        // The controller's own price text is set first and then overwritten with the price looked
        // up from the item's codes.
        controller->SetPriceText();
        controller->SetTextControlData(
            WidgetID(kPriceText),
            controller->GetPriceStringFromMaterialAndSizeCodes(item->GetMaterialCode(), item->GetSizeCode()), nullptr,
            true, false);
    }
}

// --- The document panel -------------------------------------------------------------------------

void PGXProjectDialogObserver::SetPagesPanelState(PMString path) {
    // An empty path shows the Create button and hides the path text; otherwise the reverse, and
    // the path is then stored in the selected record.
    PGXProjectDialogController* controller = Controller();
    IControlView* create = Find(kCreateTemplate);
    IControlView* text = Find(kDocPathText);
    if (!controller || !create || !text) return;
    PMString shown(path.GetWideString());
    // Marked non-translatable so the path is shown as it stands rather than looked up as a string
    // key.
    shown.SetTranslatable(false);
    controller->SetTextControlData(WidgetID(kDocPathText), shown, nullptr, true, true);
    if (shown.empty()) {
        create->Show(true);
        text->Hide();
    } else {
        create->Hide();
        text->Show(true);
        text->Enable(true, true);
    }
    TreeAccess t;
    if (!Tree(t)) return;
    const int32 index = GetSelectedProjectIndex();
    if (index < 0) return;
    WallArtItem* item = t.projects->GetNthBookItem(index);
    if (!item) return;
    const std::string utf8 = PGXFileUtils::PMStringToUTF8Str(shown);
    // The path is written to the record only when it differs and no project is loading; the
    // projects file is saved on every call that reaches this point.
    if (item->GetINDDWallArtFilePath() != utf8 && !fLoadingProject) {
        item->SetINDDWallArtFilePath(utf8);
        UpdateControlsEnableSettings();
    }
    t.projects->SaveProjectsFile();
}

void PGXProjectDialogObserver::SaveProjectsFromTree() {
    TreeAccess t;
    // Nothing is saved when the tree or its projects cannot be reached.
    if (Tree(t)) t.projects->SaveProjectsFile();
}

// --- Enable states ------------------------------------------------------------------------------

void PGXProjectDialogObserver::UpdateControlsEnableSettings() {
    // The flag makes any nested call (from anything this run triggers) return at once; a loading
    // project skips it entirely.
    if (fLoadingProject || fUpdatingEnableSettings) return;
    fUpdatingEnableSettings = true;
    TreeAccess t;
    if (Tree(t)) {
        const int32 index = GetSelectedProjectIndex();
        // Remove is enabled only while a project is selected.
        SetEnabled(Find(kRemove), index >= 0);
        if (index < 0) {
            UpdateControlsEnableSettingsForItem(nullptr);
        } else {
            WallArtItem* item = t.projects->GetNthBookItem(index);
            // A null item is still passed on, so the groups are disabled as if nothing were
            // selected.
            if (!item)
                LogMessage("myWallArtItem is null in PGXProjectDialogObserver::UpdateControlsEnableSettings(). "
                           "How can this be?");
            UpdateControlsEnableSettingsForItem(item);
        }
    }
    fUpdatingEnableSettings = false;
}

void PGXProjectDialogObserver::UpdateControlsEnableSettingsForItem(WallArtItem* item) {
    // Same nesting guard as UpdateControlsEnableSettings, separate so this can also be entered on
    // its own.
    if (fLoadingProject || fEnablingGroups) return;
    fEnablingGroups = true;
    EnableFixedControls();
    EnableDetailsGroupControlsFromWallArtItem(item);
    EnableDocumentGroupControlsFromWallArtItem(item);
    EnableOrderGroupControlsFromWallArtItem(item);
    fEnablingGroups = false;
}

void PGXProjectDialogObserver::EnableFixedControls() {
    // These three widgets are enabled and shown in every state, with or without a selection.
    for (uint32 id : {kFixedA, kFixedB, kAdd}) {
        IControlView* v = Find(id);
        SetEnabled(v, true);
        SetShown(v, true);
    }
}

void PGXProjectDialogObserver::EnableDetailsGroupControlsFromWallArtItem(WallArtItem* item) {
    IPanelControlData* panel = Panel(nullptr);
    if (!panel) {
        LogMessage("panelControlData is nil in PGXProjectDialogObserver::EnableDetailsGroupControlsFromWallArtItem()");
        return;
    }
    // All three drop-downs are checked first; a missing one stops before any widget changes.
    const std::pair<uint32, const char*> lists[] = {
        {kProductDD, "kProdTypeDD"}, {kMaterialDD, "kMaterialDD"}, {kSizeDD, "kSizeDD"}};
    for (const auto& [id, name] : lists) {
        InterfacePtr<IDropDownListController> dd(Find(id), host::kDropDownListControllerIID);
        if (!dd) {
            LogMessage(std::string("ddController for ") + name +
                       " is nil in PGXProjectDialogObserver::EnableDetailsGroupControlsFromWallArtItem()");
            return;
        }
    }
    for (uint32 id : {kDetailsGroup, kDetailsLabelA, kWallArtHelp, kTitleLabel, kTitle, kProductLabel, kProductDD,
                      kMaterialLabel, kMaterialDD})
        SetEnabled(Find(id), item != nullptr);
    // The size list needs a chosen material: a new project without one has its size drop-down
    // disabled.
    const bool sizes = item && !item->GetMaterialCode().empty();
    SetEnabled(Find(kSizeCompanion), sizes);
    SetEnabled(Find(kSizeDD), sizes);
}

void PGXProjectDialogObserver::EnableDocumentGroupControlsFromWallArtItem(WallArtItem* item) {
    if (!Panel(nullptr)) {
        LogMessage("panelControlData is nil in PGXProjectDialogObserver::EnableDocumentGroupControlsFromWallArtItem()");
        return;
    }
    // Example: with material and size but no path, Create is shown and enabled and Link enabled,
    // while Open, Replace and the path text stay off; with a path but no size, ready is false, so
    // Create is shown but disabled, the path is hidden and the incomplete hint is enabled.
    const bool ready = IsWallArtItemReadyForTemplate(item);
    const std::string path = item ? item->GetINDDWallArtFilePath() : std::string();
    if (item && !ready && !path.empty()) {
        // The link stays: the project's settings can still be completed, and the document is
        // the user's work. It is shown as an incomplete project's until then.
        LogMessage("The selected wall art item has a template file path but not enough data for a template; the "
                   "path is kept until material and size are chosen. Path: \"" +
                   path + "\"");
    }
    const bool document = ready && !path.empty();
    SetShown(Find(kCreateTemplate), !document);
    SetEnabled(Find(kCreateTemplate), ready && !document);
    SetShown(Find(kDocPathText), document);
    SetEnabled(Find(kDocPathText), document);
    SetEnabled(Find(kDocumentGroup), ready);
    SetEnabled(Find(kReplaceTemplate), document);
    SetEnabled(Find(kLinkDocument), ready);
    SetEnabled(Find(kOpenDocument), document);
    SetEnabled(Find(kDocumentLabel), document);
    SetEnabled(Find(kIncompleteHint), item && !ready);
}

void PGXProjectDialogObserver::EnableOrderGroupControlsFromWallArtItem(WallArtItem* item) {
    if (!Panel(nullptr)) {
        LogMessage("panelControlData is nil in PGXProjectDialogObserver::EnableOrderGroupControlsFromWallArtItem()");
        return;
    }
    // The order group itself is always enabled; upload needs full readiness, while price and
    // currency only need a selection.
    SetEnabled(Find(kOrderGroup), true);
    const bool upload = IsWallArtItemReadyForUpload(item);
    SetEnabled(Find(kUploadLabel), upload);
    SetEnabled(Find(kUpload), upload);
    for (uint32 id : {kPriceLabel, kPriceText, kCurrencyDD}) SetEnabled(Find(id), item != nullptr);
}
