// The wall-art project dialog's document buttons: the template of the chosen print built by
// the data-folder script "scrvrn.jsx", linking an open document of the print's size, and
// opening the project's document. A cancel or a failure never takes a project's link away.
#include <cmath>
#include <filesystem>

#include "host/CmdUtils.h"
#include "host/Document.h"
#include "host/FileChooser.h"
#include "host/ScriptArgs.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXTemplateSteps.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/PGXProjectDialogController.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/PGXWallArtRoad.h"
#include "wallart/products/PGXWallArtScriptData.h"
#include "wallart/products/ProjectManager.h"
#include "wallart/products/WallArtItem.h"

using namespace kvrndlg;

namespace {

// Looks up the plug-in's key for name, translates it and returns it as UTF-8.
std::string Translated(const char* name) {
    PMString s = Key(name);
    s.Translate();
    return s.GetUTF8String();
}

// Null when there is no document list or no document is open.
host::Document* FrontDocument() {
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    return docs ? docs->GetFrontDocument() : nullptr;
}

// Compares file identity, so two spellings of one file's path match; a filesystem error fills ec
// and yields false instead of throwing.
bool SameFile(const IDFile& a, const IDFile& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a.GetPath(), b.GetPath(), ec);
}

// The host's save command for the front document: its own file when it has one, else the
// file the user chooses. False when the user cancelled or the save failed.
bool SaveDocument(host::Document* doc) {
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    if (!docs || !doc) return false;
    // A document with a file is saved in place; an untitled one is offered its own name plus
    // ".indd" as the save name.
    if (doc->HasFile()) return docs->SaveDoc(doc);
    IDFile file;
    if (!pgx::ChooseTemplateSaveFile(pgx::DataText(doc->GetNameUTF8() + ".indd"), Key("SaveYourInDesignDoc"), file))
        return false;
    return docs->SaveDoc(doc, file);
}

constexpr char kBuild[] = "PGXProjectDialogObserver::BuildTemplateFromWallArtItem()";

}  // namespace

// --- Create and replace ------------------------------------------------------------------------

void PGXProjectDialogObserver::HandleCreatePagesTemplateButton(bool) {
    CommitTitle();
    if (!BookData() || !Controller()) return;
    WallArtItem* item = nullptr;
    // A non-zero result means the panel or tree is missing, a null item that nothing is selected;
    // both only log and stop.
    if (GetSelectedWallArtItemCopy(item) != 0) {
        LogMessage("GetSelectedWallArtItem() returned error in PGXProjectDialogObserver::HandleCreatePagesTemplateButton()");
        return;
    }
    if (!item) {
        LogMessage("GetSelectedWallArtItem() returned a NULL wall art object in "
                   "PGXProjectDialogObserver::HandleCreatePagesTemplateButton()");
        return;
    }
    const PMString path = BuildTemplateFromWallArtItem(item);
    // A cancelled or failed build keeps the link the project has (a replaced template is
    // linked only once the new one exists).
    if (!path.empty()) {
        // SetPagesPanelState stores the new path in the selected record and saves the projects
        // file.
        SetPagesPanelState(path);
        if (PGXProjectDialogController* controller = Controller())
            controller->SetProductDropDownByTypeCode(item->GetProductCode());
    }
    // Runs on every path past the checks, so a cancelled build also leaves the buttons matching
    // the record.
    UpdateControlsEnableSettings();
}

// The steps: choose the save file (cancel returns empty), verify the script, build its header
// text, hand it over in the script arguments, run it and check that a new document appeared.
PMString PGXProjectDialogObserver::BuildTemplateFromWallArtItem(WallArtItem* item) {
    if (!item) {
        LogMessage("theWallArtItem is NULL in PGXProjectDialogObserver::BuildTemplateFromWallArtItem().");
        return PMString();
    }
    IDFile chosen;
    const PMString proposed = pgx::ProposedTemplateFileName(item->GetTitle(), "", Translated("NewBookTemplateName"));
    if (!pgx::ChooseTemplateSaveFile(proposed, Key("SaveYourInDesignDoc"), chosen)) return PMString();

    IDFile script;
    std::string verified;
    // The script runs only after passing verification; verified is handed on to RunVerifiedScript.
    if (PGXFileUtils::GetAndVerifyScriptFile("scrvrn.jsx", script, &verified) != 0) {
        LogMessage("GetAndVerifyScriptFile() failed in PGXProjectDialogObserver::BuildTemplateFromWallArtItem().");
        return PMString();
    }
    std::string header;
    if (CreateBuildTemplateScriptData(item, chosen, header) != 0) {
        LogMessage("CreateBuildTemplateScriptData() failed in PGXProjectDialogObserver::BuildTemplateFromWallArtItem().");
        return PMString();
    }
    auto& args = host::ScriptArgs::Instance();
    args.Set(pgx::DataText("Tolva_gData_Panelcraft"), pgx::DataText(header));
    // The log list starts empty, so the list logged after the run holds only what this run wrote.
    args.SetUTF8("Tolva_scriptArgLogList", "");
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag())
        PGXFileUtils::DumpScriptHeader("BuildTemplateScriptHeader_KVRN.txt", header);

    // The command sequence opened here is ended on both the failure and the success path.
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    IPGXBookData* bookData = BookData();
    // The dialog state is set false for the script run and restored to its earlier value
    // afterwards, also when the script fails.
    const bool shown = bookData && bookData->GetKVRNDialogState();
    if (bookData) bookData->SetKVRNDialogState(false);
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    // Success needs the script to add a document: for example 2 documents before and 2 after count
    // as a failure even when err is 0.
    const int32 before = docs ? docs->GetDocCount() : 0;
    const ErrorCode err = PGXFileUtils::RunVerifiedScript(script, verified);
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    if (err != 0) LogMessage("Error in RunFileInEngine() in PGXProjectDialogObserver::BuildTemplateFromWallArtItem().");
    if (bookData) bookData->SetKVRNDialogState(shown);
    const int32 after = docs ? docs->GetDocCount() : 0;
    host::Document* doc = after > 0 ? docs->GetFrontDocument() : nullptr;

    // The event's result reflects only err, not whether a document appeared.
    PGXSendWallArtEvent("newTemplate", {{"templateID", item->GetKVRNID()},
                                        {"artSize", item->GetSizeCode()},
                                        {"materialType", item->GetMaterialCode()},
                                        {"tolvaUsername", PGXFileUtils::GetLoggedInUserName()},
                                        {"saveFilePath", chosen.GetPath().string()},
                                        {"result", err != 0 ? "error" : "success"}});

    if (err != 0 || !doc || after <= before) {
        // An untitled document the script left is closed; when it could not be saved, the
        // user is told which file could not be written.
        if (pgx::CloseUnsavedTemplates(before, chosen))
            PGXDialogs::DoTemplateFileNotWrittenAlert(pgx::DataText(chosen.GetPath().string()));
        else
            PGXDialogs::DoQZAppLaunchFailedWarningAlert();
        CmdUtils::EndCommandSequence(seq);
        return PMString();
    }
    // The returned path is the file the user chose, not one read back from the new document.
    pgx::DeleteMarkerSwatches(*doc, kBuild);
    CmdUtils::EndCommandSequence(seq);
    return pgx::DataText(chosen.GetPath().string());
}

int PGXProjectDialogObserver::CreateBuildTemplateScriptData(WallArtItem* item, const IDFile& chosenFile,
                                                            std::string& text) {
    // Material and size come from the drop-downs, not the item; without a controller they stay
    // empty, the record lookup finds nothing and 1 is returned.
    PGXWallArtTemplateValues v;
    v.rootDataPath = PGXFileUtils::FileURLToURIPath(PGXFileUtils::GetTolvaDataFolderURLStr(), true);
    std::string material, size;
    PMString materialName;
    if (PGXProjectDialogController* controller = Controller()) {
        controller->GetMatAndSizeDropDownSettings(&material, &materialName, &size, nullptr);
    } else {
        LogMessage("PGXProjectDialogObserver::GetMatAndSizeDropDownSettings() invalid controller");
    }
    IPGXBookData* bookData = BookData();
    if (!bookData || !bookData->GetIsBookDataValid()) {
        LogMessage("bookData is NULL in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
        return 1;
    }
    KVRNWallArtItemDataMgr* mgr = bookData->GetWallArtItemDataMgr();
    if (!mgr || !mgr->IsValid()) {
        LogMessage("waDataMgr is NULL in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
        return 1;
    }
    // The matching data record supplies page width, height, bleed and safe area for the script.
    KVRNWallArtItemData* record = mgr->GetItemFromMaterialAndSizeCodes(material, size);
    if (!record || !record->IsValid()) {
        LogMessage("waItem is NULL in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
        return 1;
    }
    v.wallArtLocaleName = Translated("WallArtKey");
    v.wallArtSizeCode = size;
    v.materialTypeCode = material;
    v.localeName = PGXFileUtils::GetAppLocaleStr();
    // PGXWallArtUsesComboSizeText decides from the app locale whether the size is named with the
    // combined text or in centimetres.
    const WideString sizeText = PGXWallArtUsesComboSizeText(v.localeName) ? record->GetLocalizedDimensionsCombo()
                                                                          : record->GetLocalizedDimensionsCentimeters();
    v.localeArtSizeName = PMString(sizeText).GetUTF8String();
    v.localePaperTypeName = materialName.GetUTF8String();
    v.kvrnVersion = PGXFileUtils::GetVersionStr(true);
    v.pageWidth = record->GetWidth();
    v.pageHeight = record->GetHeight();
    v.bleed = record->GetBleed();
    v.safeAreaMargin = record->GetSafeArea();
    v.saveAsFilename = PGXFileUtils::GetURIPathFromIDFile(chosenFile);
    v.templateID = item ? item->GetKVRNID() : std::string();
    text = PGXWallArtTemplateScriptText(v);
    return 0;
}

// --- Linking -----------------------------------------------------------------------------------

int PGXProjectDialogObserver::CanLinkToFrontmostDoc(WallArtItem* item, bool& canLink) {
    // canLink is reset first so every return leaves a defined answer; 1 means data was missing,
    // while 0 with canLink false means the document does not fit.
    canLink = false;
    if (!item) {
        LogMessage("theWallArt is NULL in PGXProjectDialogObserver::CanLinkToFrontmostDoc()");
        return 1;
    }
    host::Document* front = FrontDocument();
    if (!front) {
        LogMessage("No front document in PGXProjectDialogObserver::CanLinkToFrontmostDoc()");
        return 1;
    }
    IPGXBookData* bookData = BookData();
    if (!bookData || !bookData->GetIsBookDataValid()) {
        LogMessage("bookData is NULL in PGXProjectDialogObserver::CanLinkToFrontmostDoc()");
        return 1;
    }
    KVRNWallArtItemDataMgr* mgr = bookData->GetWallArtItemDataMgr();
    if (!mgr || !mgr->IsValid()) {
        LogMessage("waDataMgr is NULL in PGXProjectDialogObserver::CanLinkToFrontmostDoc()");
        return 1;
    }
    const std::string stored = item->GetINDDWallArtFilePath();
    IDFile linked;
    std::error_code ec;
    // Relinking the very file already linked is allowed before any page checks: the stored path
    // must resolve to an existing file that is the front document's own file.
    if (!stored.empty() && front->HasFile() && item->GetINDDWallArtFileIDFile(linked) &&
        std::filesystem::is_regular_file(linked.GetPath(), ec) && SameFile(linked, front->GetFile())) {
        LogMessage("User is about relink to the already linked document. We will let this happen.");
        LogMessage("   Relink: \"" + stored + "\"");
        canLink = true;
        return 0;
    }
    double width = 0, height = 0;
    // The front page size is rounded to whole numbers before comparing, e.g. 299.6 by 400.2
    // matches a record of 300 by 400.
    if (!PGXFileUtils::GetActiveDocPageSize(width, height)) {
        LogMessage("GetActiveDocPageSize failed in PGXProjectDialogObserver::CanLinkToFrontmostDoc()");
        return 1;
    }
    KVRNWallArtItemData* record = mgr->GetItemFromMaterialAndSizeCodes(item->GetMaterialCode(), item->GetSizeCode());
    if (!record || !record->IsValid()) {
        LogMessage("waItemData is NULL in PGXProjectDialogObserver::CanLinkToFrontmostDoc()");
        return 1;
    }
    // A document with any page count other than one is never linkable.
    if (front->PageCount() != 1) {
        LogMessage("Can't relink--page count is not 1.");
        return 0;
    }
    canLink = static_cast<int64>(std::llround(width)) == record->GetWidth() &&
              static_cast<int64>(std::llround(height)) == record->GetHeight();
    return 0;
}

void PGXProjectDialogObserver::HandlePagesLinkROButton() {
    CommitTitle();
    IPGXBookData* bookData = BookData();
    // The dialog state is set false for the link and set back to true after the lambda, whose
    // early returns all still reach that restore.
    if (bookData) bookData->SetKVRNDialogState(false);
    [&] {
        WallArtItem* item = nullptr;
        if (GetSelectedWallArtItemCopy(item) != 0) {
            LogMessage("GetSelectedWallArtItem() failed in PGXProjectDialogObserver::HandlePagesLinkROButton().");
            PGXDialogs::DoLinkingErrorAlert();
            return;
        }
        if (!item) {
            LogMessage("GetSelectedWallArtItem() returned a NULL wall art item in "
                       "PGXProjectDialogObserver::HandlePagesLinkROButton().");
            PGXDialogs::DoLinkingErrorAlert();
            return;
        }
        IDFile chosen;
        host::Document* opened = nullptr;
        // Only a document that was opened goes on; the size check then looks at the front
        // document.
        switch (pgx::PickDocumentToLink(Key("PGXCanOnlyLinkToINDDFile"),
                                        "PGXProjectDialogObserver::HandlePagesLinkROButton()", chosen, opened)) {
            case pgx::LinkPick::kCancelled:
                return;
            case pgx::LinkPick::kNotINDD:
            case pgx::LinkPick::kNotADocument:  // the user is told why nothing was linked
                PGXDialogs::DoCanOnlyLinkToINDDFileAlert();
                return;
            case pgx::LinkPick::kOpened:
                break;
        }
        bool canLink = false;
        if (CanLinkToFrontmostDoc(item, canLink) != 0) {
            LogMessage("CanLinkToFrontmostDoc() failed in PGXProjectDialogObserver::HandlePagesLinkROButton()");
            PGXDialogs::DoLinkingErrorAlert();
            return;
        }
        if (!canLink) {
            PGXDialogs::DoRelinkDisallowedAlert();
            return;
        }
        host::Document* front = FrontDocument();
        if (!front) {
            LogMessage("No front document in PGXProjectDialogObserver::HandlePagesLinkROButton()");
            return;
        }
        // A never-saved or modified document must be saved first; a non-zero answer to the alert
        // stops, and so does a cancelled save.
        const bool mustSave = !front->HasFile() || front->IsModified();
        if (PGXDialogs::DoMustSaveBeforeLinkAlert(mustSave) != 0) return;
        if (mustSave && !SaveDocument(front)) {
            LogMessage("User cancelled save in PGXProjectDialogObserver::HandlePagesLinkROButton()");
            return;
        }
        IDFile file;
        // The path is read from the active document after saving, so a file chosen in Save As is
        // the one linked.
        if (PGXFileUtils::GetActiveDocIDFile(file) != 0) {
            LogMessage("PGXFileUtils::GetActiveDocIDFile() failed in PGXProjectDialogObserver::HandlePagesLinkROButton()");
            PGXDialogs::DoLinkingErrorAlert();
            return;
        }
        // The item is the list's own record, so after SetPagesPanelState stores the path the
        // refresh shows it.
        SetPagesPanelState(pgx::DataText(file.GetPath().string()));
        RefreshFromSelectedItem(item);
        PGXDialogs::DoRelinkSuccessfulAlert();
    }();
    UpdateControlsEnableSettings();
    if (bookData) bookData->SetKVRNDialogState(true);
}

// --- Opening -----------------------------------------------------------------------------------

void PGXProjectDialogObserver::HandleOpenDocButton(bool quiet) {
    // quiet turns alerts into log lines, or into silence for a converted document.
    CommitTitle();
    [&] {
        WallArtItem* item = SelectedRecord();
        if (!item) return;
        const std::string path = item->GetINDDWallArtFilePath();
        if (path.empty()) return;
        IDFile file;
        std::error_code ec;
        // A stored path whose file is gone or is not a regular file is reported and nothing is
        // opened.
        if (!item->GetINDDWallArtFileIDFile(file) || !std::filesystem::is_regular_file(file.GetPath(), ec)) {
            if (quiet) {
                LogMessage("The linked document \"" + path + "\" does not exist. [PGXProjectDialogObserver::HandleOpenDocButton]");
            } else {
                PGXDialogs::DoOpenMissingWallArtDocFileAlert();
            }
            return;
        }
        const std::string name = file.GetPath().filename().string();
        // Matched by file name only, so an open converted document of the same name from another
        // folder also stops the open.
        if (PGXFileUtils::IsNamedDocOpenedAsConverted(pgx::DataText(name))) {
            if (!quiet) PGXDialogs::DoSaveConvertedDocBeforeOpenAlert(pgx::DataText(name));
            return;
        }
        if (host::DocumentList* docs = host::DocumentList::GetAppDocumentList()) {
            std::string err;
            // An open failure is only logged; the user gets no alert.
            if (!docs->OpenDoc(file, &err))
                LogMessage("The linked document could not be opened: " + err +
                           " [PGXProjectDialogObserver::HandleOpenDocButton]");
        }
    }();
    // Runs on every path after the lambda; the dialog state is set to true, not to any earlier
    // value.
    UpdateControlsEnableSettings();
    if (IPGXBookData* bookData = BookData()) bookData->SetKVRNDialogState(true);
}
