// The project dialog's template builds: the create and replace buttons, the build through the
// data-folder script "scr.jsx" (interactive into a file the user chooses, or hidden into a
// temporary file for the resize script), and the panel states that show and keep the paths.
#include <jansson.h>

#include <chrono>

#include "book/data/IPGXBookData.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/dialog/PGXTemplateScriptData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/CmdUtils.h"
#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "shared/PGXPathUtils.h"
#include "shared/foundation/PGXTemplateSteps.h"
#include "shared/PGXTextUtils.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"

using namespace pgxdlg;

namespace {

// Looks the key's text up, translates it once and marks the result not translatable, so the
// returned text is used as it stands.
PMString Translated(const char* name) {
    PMString s = Key(name);
    s.Translate();
    s.SetTranslatable(false);
    return s;
}

// The template title: a blank, the panel's name and, for a build that replaces a resize,
// the resize note.
PMString TemplateTitle(const char* key, bool fromResize) {
    // With translations A for the key and R for "Resize", a resize build gives " A (R)" and any
    // other build " A"; ProposedTemplateName joins this to the book title.
    std::string title = " " + Translated(key).GetUTF8String();
    if (fromResize) title += " (" + Translated("Resize").GetUTF8String() + ")";
    return pgx::DataText(title);
}

// Moves the script's log from the script arguments into the plug-in log. An undefined or empty
// entry logs nothing, and one trailing newline is dropped. The entry is then emptied so the next
// run does not log the same text again.
void LogScriptLog() {
    auto& args = host::ScriptArgs::Instance();
    const std::string name = "Tolva_PlansmithScript_Log";
    if (!args.IsDefinedUTF8(name)) return;
    std::string text = args.GetUTF8(name);
    if (text.empty()) return;
    if (text.back() == '\n') text.pop_back();
    LogMessage("\n" + text);
    args.SetUTF8(name, "");
}

// Returns the localized name of a product code of the given kind. An empty code or a failed lookup
// yields the literal "ERROR!", which goes into the script data instead of stopping the build.
std::string LocalizedName(IPGXBookData* bookData, const std::string& code, uint32 kind) {
    PMString name;
    if (code.empty() || bookData->GetLocalizedNameFromCode(WideString(code), kind, name) != 0) return "ERROR!";
    return name.GetUTF8String();
}

}  // namespace

// --- Buttons -------------------------------------------------------------------------------------
// The dispatcher has committed the pending title, author and page-count edits before a press
// reaches these handlers.

void PGXProjectDialogObserver::HandleCreatePagesTemplateButton(bool fromResize) {
    IPGXBookData* bookData = BookData();
    PGXProjectDialogController* controller = Controller();
    if (!bookData || !controller) return;
    WidgetID widget;
    PMString message;
    // A non-empty widget id means the page count did not validate; the validator gets true here
    // and false for the cover.
    if (controller->ValidatePageCountControl(widget, message, true) != WidgetID()) return;
    // Trade books ask about the ISBN first: answer 1 stops. Answer 2 opens the ISBN terms page, or
    // the help page when no terms URL is known, and stops. Any other answer goes on to the build.
    if (IsTrade()) {
        const int16 answer = PGXDialogs::DoAddISBNDialog();
        if (answer == 1) return;
        if (answer == 2) {
            std::string url = PGXFileUtils::GetISBNTermsURL();
            if (url.empty()) {
                url = PGXFileUtils::GetHelpURL();
                LogMessage("termsURL is empty in HandleCreatePagesTemplateButton. Missing \"Updates\" XML file??");
            }
            PGXFileUtils::OpenURLInBrowser(url);
            return;
        }
    }
    PMString path;
    // An interactive build with no output file. An empty path means the user cancelled or the
    // build failed, and the panel keeps its state, while the enable settings are refreshed either
    // way.
    BuildPagesTemplateForSelectedProject(path, TemplateTitle("PagesPanelTitleKey", fromResize), false, nullptr);
    if (!path.empty()) SetPagesPanelState(path);
    UpdateControlsEnableSettings();
}

void PGXProjectDialogObserver::HandleCreateCoverTemplateButton(bool fromResize) {
    IPGXBookData* bookData = BookData();
    PGXProjectDialogController* controller = Controller();
    if (!bookData || !controller) return;
    WidgetID widget;
    PMString message;
    // Same gate as the pages button; then the cover alert must answer 0 before anything is built.
    if (controller->ValidatePageCountControl(widget, message, false) != WidgetID()) return;
    if (PGXDialogs::DoBeforeCoverCreationAlert() != 0) return;
    PMString path;
    BuildCoverTemplateForSelectedProject(path, TemplateTitle("CoverKey", fromResize), false, nullptr);
    if (!path.empty()) SetCoverPanelState(path);
    UpdateControlsEnableSettings();
}

void PGXProjectDialogObserver::OnReplacePages() {
    // Only a 0 answer rebuilds; a replacement is never a resize, so its title carries no resize
    // note.
    if (PGXDialogs::DoReplacePagesTemplateAlert() == 0) HandleCreatePagesTemplateButton(false);
}

void PGXProjectDialogObserver::OnReplaceCover() {
    if (PGXDialogs::DoReplaceCoverTemplateAlert() == 0) HandleCreateCoverTemplateButton(false);
}

// --- Builds --------------------------------------------------------------------------------------

void PGXProjectDialogObserver::BuildPagesTemplateForSelectedProject(PMString& path, const PMString& title,
                                                                    bool hidden, IDFile* outFile) {
    // The path is cleared first so that every early return reports no template to the caller.
    path.clear();
    IPGXBookData* bookData = BookData();
    PGXProjectDialogController* controller = Controller();
    if (!bookData) {
        LogMessage("bookData is nil in BuildPagesTemplateForSelectedProject");
        return;
    }
    if (!controller) return;
    PMString size, paper, cover;
    int32 count = 0;
    controller->GetDropDownSettings(size, paper, count, cover);
    // Kind 2 marks a pages template. The settings must be stored before BuildTemplate, because
    // CreateBuildTemplateScriptData reads them back from the book data to write the script header.
    bookData->SetCurrentBookSettings(2, size, paper, cover, count);
    BuildTemplate(path, title, hidden, outFile);
}

void PGXProjectDialogObserver::BuildCoverTemplateForSelectedProject(PMString& path, const PMString& title,
                                                                    bool hidden, IDFile* outFile) {
    path.clear();
    IPGXBookData* bookData = BookData();
    PGXProjectDialogController* controller = Controller();
    if (!bookData) {
        LogMessage("bookData is nil in BuildCoverTemplateForSelectedProject.");
        return;
    }
    if (!controller) return;
    PMString size, paper, cover;
    int32 count = 0;
    controller->GetDropDownSettings(size, paper, count, cover);
    // Kind 1 marks a cover template, which also makes the script data carry the localized cover
    // type name.
    bookData->SetCurrentBookSettings(1, size, paper, cover, count);
    BuildTemplate(path, title, hidden, outFile);
}

PMString PGXProjectDialogObserver::ProposedTemplateName(const PMString& title) {
    // Joins the dialog's current book title with the panel title into the name offered in the save
    // dialog.
    return pgx::ProposedTemplateFileName(GetTitleText(), title.GetUTF8String());
}

void PGXProjectDialogObserver::BuildTemplate(PMString& path, const PMString& title, bool hidden, IDFile* outFile) {
    path.clear();
    IDFile saveFile;
    // An interactive build asks the user for the save file and stops silently on cancel; a hidden
    // build writes into the temporary-items folder.
    if (!hidden) {
        if (!pgx::ChooseTemplateSaveFile(ProposedTemplateName(title), Translated("SaveYourInDesignDoc"), saveFile))
            return;
    } else {
        if (PGXFileUtils::GetTempItemsFolderIDFile(saveFile, true) != 0) {
            LogMessage("GetTempItemsFolderIDFile() failed in PGXProjectDialogObserver::BuildTemplate().");
            return;
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
        // The millisecond clock keeps temporary names apart between builds; a count of 123456
        // gives "~!TolvaTemp_Template_123456.indd".
        const PMString name = pgx::DataText("~!TolvaTemp_Template_" + std::to_string(ms) + ".indd");
        if (PGXFileUtils::PGXAppendPath(saveFile, name, false, false) != 0) {
            LogMessage("PGXAppendPath() failed in PGXProjectDialogObserver::BuildTemplate().");
            return;
        }
    }
    // The caller receives the target file before the script runs, so it gets it even when a later
    // step fails and no document is made.
    if (outFile) *outFile = saveFile;

    IDFile script;
    std::string verified;
    // The script must be found and verified; the verified text is what RunVerifiedScript runs
    // later.
    if (PGXFileUtils::GetAndVerifyScriptFile("scr.jsx", script, &verified) != 0) {
        LogMessage("GetAndVerifyScriptFile() failed in PGXProjectDialogObserver::BuildTemplate().");
        return;
    }
    std::string header;
    if (CreateBuildTemplateScriptData(saveFile, header, hidden) != 0) {
        LogMessage("CreateBuildTemplateScriptData() failed in PGXProjectDialogObserver::BuildTemplate().");
        return;
    }
    auto& args = host::ScriptArgs::Instance();
    // The header reaches the script through the shared script arguments under this name, so it has
    // to be set before the script runs.
    args.Set(pgx::DataText("Tolva_gData_Plansmith"), pgx::DataText(header));
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag())
        PGXFileUtils::DumpScriptHeader("BuildTemplateScriptHeader.txt", header);

    // The script's work and the cleanup below run inside one command sequence; both the failure
    // exit and the success exit end it.
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    IPGXBookData* bookData = BookData();
    // The project dialog state is switched off while the script runs and put back to its earlier
    // value afterwards, whether or not the script failed.
    const bool shown = bookData && bookData->GetProjectDialogState();
    if (bookData) bookData->SetProjectDialogState(false);
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    // Comparing the document count before and after the run tells whether the interactive script
    // opened a new document.
    const int32 before = docs ? docs->GetDocCount() : 0;

    const ErrorCode err = PGXFileUtils::RunVerifiedScript(script, verified);
    LogScriptLog();
    if (err != 0) {
        LogMessage("Error in RunFileInEngine() in PGXProjectDialogObserver::BuildTemplate(). [" + std::to_string(err) +
                   "]");
        LogMessage("From Plug-In:\n" + header);
    }
    if (bookData) bookData->SetProjectDialogState(shown);

    host::Document* doc = nullptr;
    const int32 after = docs ? docs->GetDocCount() : 0;
    // A hidden build finds its document through the save file; an interactive build takes the
    // front document, the one the script just opened.
    if (after > 0) doc = hidden ? PGXFileUtils::GetDocFromIDFile(saveFile) : docs->GetFrontDocument();

    // An analytics event is added for every attempt, success or not. Its result field depends only
    // on the script's error code. The template type comes from the stored kind: 1 is cover, 2 is
    // pages, anything else is unknown.
    if (PGXFileUtils::GetDoAnalyticsFlag() && bookData) {
        if (PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr()) {
            uint32 kind = 0;
            std::string size, paper, cover;
            int32 count = 0;
            bookData->GetCurrentBookSettings(kind, size, paper, cover, count);
            const std::string type = kind == 1 ? "cover" : kind == 2 ? "pages" : "unknown";
            json_t* data = json_object();
            auto put = [data](const char* k, const std::string& v) { json_object_set_new(data, k, json_string(v.c_str())); };
            put("templateID", doc ? PGXFileUtils::GetDocTemplateID(doc, false) : std::string());
            put("templateType", type);
            put("trimSize", size);
            put("paperType", paper);
            put("coverType", cover);
            put("pageCount", std::to_string(count));
            put("resizing", hidden ? "true" : "false");
            put("tolvaUsername", PGXFileUtils::GetLoggedInUserName());
            put("saveFilePath", saveFile.GetPath().string());
            put("result", err == 0 ? "success" : "error");
            mgr->AddEvent("newTemplate", data);
        }
    }

    // The build fails on a script error, on no document, or, for an interactive build, when no new
    // document appeared.
    if (err != 0 || !doc || (!hidden && after <= before)) {
        // An untitled document the script left is closed; when it could not be saved, the
        // user is told which file could not be written.
        if (pgx::CloseUnsavedTemplates(before, saveFile))
            PGXDialogs::DoTemplateFileNotWrittenAlert(pgx::DataText(saveFile.GetPath().string()));
        else
            PGXDialogs::DoPlansmithAppLaunchFailedWarningAlert();
        CmdUtils::EndCommandSequence(seq);
        return;
    }

    // The script's marker swatches go; a deletion that fails is logged and the template kept.
    pgx::DeleteMarkerSwatches(*doc, "PGXProjectDialogObserver::BuildTemplate()");
    CmdUtils::EndCommandSequence(seq);
    // Only a complete build reports the saved file's path to the caller.
    path = pgx::DataText(saveFile.GetPath().string());
}

int32 PGXProjectDialogObserver::CreateBuildTemplateScriptData(const IDFile& saveFile, std::string& text, bool hidden) {
    IPGXBookData* bookData = BookData();
    // Returns 1 when any input is missing and 0 once text holds the header. The stored kind
    // decides the template type name, and a kind without a name fails.
    if (!bookData) return 1;
    PGXBuildTemplateValues v;
    uint32 kind = 0;
    bookData->GetCurrentBookSettings(kind, v.bookSizeCode, v.paperTypeCode, v.coverTypeCode, v.pageCount);
    v.templateType = PGXTemplateTypeName(kind);
    if (v.templateType.empty()) return 1;
    v.localePageSizeName = LocalizedName(bookData, v.bookSizeCode, kSizeKind);
    v.localePaperTypeName = LocalizedName(bookData, v.paperTypeCode, kPaperKind);
    // Only a cover template (kind 1) names its cover type; pages templates get "-".
    v.localeCoverTypeName = kind == 1 ? LocalizedName(bookData, v.coverTypeCode, kCoverKind) : "-";
    const std::string dataURL = PGXFileUtils::GetTolvaDataFolderURLStr();
    if (dataURL.empty()) {
        LogMessage("The \"Tolva Data\" folder is missing in "
                   "PGXCreateTemplatesDialogController::CreateBuildTemplateScriptData().");
        return 1;
    }
    // The data folder's file URL is handed to the script as a URI path.
    v.rootDataPath = PGXFileUtils::FileURLToURIPath(dataURL, true);
    const WideString size(v.bookSizeCode), paper(v.paperTypeCode), cover(v.coverTypeCode);
    // The user and manufacturing page-count moduli of this size, paper and cover go into the
    // script data; failing to get them stops the build.
    if (bookData->GetPageCountModVals(&size, &paper, &cover, v.userPageCountModVal, v.mfgPageCountModVal) != 0) {
        LogMessage("bookData->GetPageCountModVals() failed in "
                   "PGXCreateTemplatesDialogController::CreateBuildTemplateScriptData().");
        return 1;
    }
    v.localeName = PGXFileUtils::GetAppLocaleStr();
    v.pgxVersion = PGXFileUtils::GetVersionStr(true);
    v.saveAsFilename = PGXFileUtils::GetURIPathFromIDFile(saveFile);
    // Each build gets a fresh template id.
    v.templateID = CreateUUIDString(pgx::kLeafcraft);
    // The script opens the document without showing it when the build is hidden.
    v.openHidden = hidden;
    v.isTrade = IsTrade();
    text = PGXBuildTemplateScriptText(v);
    return 0;
}

// --- Panel states --------------------------------------------------------------------------------

namespace {
// A document panel shows the document's path, or the button that creates it when there is none.
void ShowDocumentPanel(IControlView* create, IControlView* text, bool hasDocument) {
    if (hasDocument) {
        create->Hide();
        text->Show(true);
        text->Enable(true, true);
    } else {
        create->Show(true);
        text->Hide();
    }
}
}  // namespace

void PGXProjectDialogObserver::SetPagesPanelState(const PMString& path) {
    // Both controls must exist; otherwise nothing is updated, the record included.
    IControlView* create = Find(kCreatePages);
    IControlView* text = Find(kPagesDocText);
    if (!create || !text) return;
    const std::string utf8 = path.GetUTF8String();
    SetText(kPagesDocText, utf8);
    ShowDocumentPanel(create, text, !utf8.empty());
    BookItem* item = SelectedRecord();
    // The record is written only when a record is selected, no selection change is loading the
    // panel, and the path really differs. So showing a record's own path never writes it back.
    if (!item || fSelectionChanging || item->GetINDDPagesFilePath() == utf8) return;
    // Only a successful commit refreshes the enable settings.
    if (CommitRecord("the pages document", [](BookItem& b, const std::string& v) { b.SetINDDPagesFilePath(v); }, utf8))
        UpdateControlsEnableSettings();
}

void PGXProjectDialogObserver::SetCoverPanelState(const PMString& path) {
    IControlView* create = Find(kCreateCover);
    IControlView* text = Find(kCoverDocText);
    if (!create || !text) return;
    const std::string utf8 = path.GetUTF8String();
    SetText(kCoverDocText, utf8);
    ShowDocumentPanel(create, text, !utf8.empty());
    // No cover can be made before the pages.
    if (utf8.empty() && GetText(kPagesDocText).empty()) create->Disable(true);
    BookItem* item = SelectedRecord();
    // The cover path is committed under the same conditions as the pages path, but the enable
    // settings are not refreshed here.
    if (!item || fSelectionChanging || item->GetINDDCoverFilePath() == utf8) return;
    CommitRecord("the cover document", [](BookItem& b, const std::string& v) { b.SetINDDCoverFilePath(v); }, utf8);
}
