// Linking an existing document as the project's pages or cover document, and the resize
// script "scrres.jsx" that fits a linked document to the product with a hidden template.
#include <algorithm>
#include <filesystem>

#include "book/data/IPGXBookData.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/dialog/PGXTemplateScriptData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/Document.h"
#include "host/FileUtils.h"
#include "host/ScriptArgs.h"
#include "shared/foundation/PGXTemplateSteps.h"

using namespace pgxdlg;

namespace {

// An optional replacement for RunResizeScript, kept in a function-local static. It is empty by
// default, and while empty the real script runs.
PGXProjectDialogObserver::ResizeScriptFn& ResizeScriptStandIn() {
    static PGXProjectDialogObserver::ResizeScriptFn fn;
    return fn;
}

// Maps each of the seven resize modes to the file name used for dumping its script header. Through
// DumpName, it also serves as the list of valid modes.
const char* const kModes[][2] = {
    {"save frontmost", "ResizeScriptSaveFrontmostHeader.txt"},
    {"pre-resize-link", "ResizeScriptPreResizeLinkHeader.txt"},
    {"pre-resize-open", "ResizeScriptPreResizeOpenHeader.txt"},
    {"pre-resize-upload", "ResizeScriptPreResizeUploadHeader.txt"},
    {"resize", "ResizeScriptResizeHeader.txt"},
    {"pre-add-isbn-open", "ResizeScriptPreAddISBNHeader.txt"},
    {"isbn", "ResizeScriptAddISBNHeader.txt"},
};

// A linear search that returns null for any mode not in the table.
const char* DumpName(const std::string& mode) {
    for (const auto& m : kModes)
        if (mode == m[0]) return m[1];
    return nullptr;
}

std::string Arg(const char* name) { return host::ScriptArgs::Instance().GetUTF8(name); }
void SetArg(const char* name, const std::string& v) { host::ScriptArgs::Instance().SetUTF8(name, v); }

}  // namespace

// Swaps in the new function and returns the previous one, so a test can restore it afterwards. An
// empty function removes the replacement.
PGXProjectDialogObserver::ResizeScriptFn PGXProjectDialogObserver::SetResizeScriptForTesting(ResizeScriptFn fn) {
    std::swap(ResizeScriptStandIn(), fn);
    return fn;
}

std::string PGXProjectDialogObserver::SelectedProjectKey() {
    BookItem* item = SelectedRecord();
    // The key is the selected record's title. It is empty when nothing is selected.
    return item ? item->GetTitle() : std::string();
}

void PGXProjectDialogObserver::NoteCoverBoundsForSelectedProject() { fCoverBoundsProject = SelectedProjectKey(); }

void PGXProjectDialogObserver::HandlePagesLinkROButton() { LinkDocument(true); }

void PGXProjectDialogObserver::HandleCoverLinkROButton() {
    // While the list reload is suppressed or the selection is changing, a press only refreshes the
    // controls and shows the dialog again. No link is made.
    if (fSuppressListReload || fSelectionChanging) {
        UpdateControlsEnableSettings();
        SetProjectDialogShown(true);
        return;
    }
    LinkDocument(false);
}

// One link operation (the dispatcher has committed the pending edits before the press).
void PGXProjectDialogObserver::LinkDocument(bool pages) {
    // where names the button in log lines. target is the type string passed to the scripts.
    const std::string where = pages ? "HandlePagesLinkROButton" : "HandleCoverLinkROButton";
    const std::string target = pages ? "pages" : "cover";
    // The dialog stays hidden for the whole operation. The lambda below runs at once, so every
    // early return inside it still reaches the clean-up and the re-show at the end.
    SetProjectDialogShown(false);
    BookItem record;
    std::string projectPages;
    int32 projectCount = 0;
    bool adopted = false;

    // Applies to pages only, and only for a positive document count that differs from the
    // project's. For example, a project of 120 pages linked to a 124-page document sets the field
    // to "124". A 120-page document changes nothing.
    auto adoptCount = [&](int32 docCount) {
        if (!pages || docCount <= 0 || docCount == projectCount) return;
        SetText(kPageCount, std::to_string(docCount));
        HandlePageCountChanged(false);
        adopted = true;
    };
    // Puts back the project's original page-count text, but only if adoptCount changed it. Used
    // when a resize fails after the count was adopted.
    auto restoreCount = [&] {
        if (!pages || !adopted) return;
        SetText(kPageCount, projectPages);
        HandlePageCountChanged(false);
    };
    auto scriptMessage = [&](const std::string& phase, const std::string& msg) {
        LogMessage("Resize script \"" + phase + "\" phase ran in " + where +
                   ", but a scriptResult message was returned: \"" + msg + "\".");
        PGXDialogs::DoLinkingErrorAlert();
    };

    [&] {
        if (GetSelectedBookItemCopy(record) != 0) {
            PGXDialogs::DoPreflightErrorLinkCancelledAlert();
            return;
        }
        projectPages = record.GetPageCount();
        projectCount = PageCountFromText(projectPages);

        IDFile file;
        host::Document* doc = nullptr;
        const pgx::LinkPick pick = pgx::PickDocumentToLink(
            Key(pages ? "PGXChooseExistingPagesFileLinkTitle" : "PGXChooseExistingCoverFileLinkTitle"),
            where, file, doc);
        if (pick == pgx::LinkPick::kCancelled) return;
        // Any pick result other than opened or cancelled gets this alert.
        if (pick != pgx::LinkPick::kOpened) {
            // Not a document file, or one with the document extension that is not a document: say so.
            PGXDialogs::DoCanOnlyLinkToINDDFileAlert();
            return;
        }
        host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
        // A converted document is first saved through the "save frontmost" mode, and the link then
        // uses the front document's file. A "cancelled" answer ends the operation without an
        // alert.
        if (doc->IsConverted()) {
            if (RunResizeScript("save frontmost", target, &file, false, false) != 0) return;
            const std::string result = Arg("Tolva_resize_scriptResult");
            if (result == "cancelled") return;
            if (!result.empty()) {
                scriptMessage("save frontmost", result);
                return;
            }
            host::Document* front = docs->GetFrontDocument();
            if (!front || !front->HasFile()) return;
            file = front->GetFile();
        }
        // Stale answers are cleared so that the quick preflight's results are the only ones read.
        // The link-or-open value tells the script this is a link.
        SetArg("Tolva_resize_scriptResult", "");
        SetArg("Tolva_resize_scriptArgLogList", "");
        SetArg("Tolva_link_or_open", "link");
        QuickPreflightFindings f;
        if (DoQuickPreflight(target, f, file) != 0) {
            PGXDialogs::DoPreflightErrorLinkCancelledAlert();
            return;
        }
        const std::string verdict = Arg("Tolva_scriptResult");
        if (!verdict.empty()) {
            // A user cancellation ends the operation silently. Any other verdict is treated as a
            // linking error.
            if (verdict == "User Cancelled") return;
            LogMessage("DoQuickPreflight Tolva_scriptResult is non-empty in " + where + ": \"" + verdict + "\".");
            PGXDialogs::DoLinkingErrorAlert();
            return;
        }
        // A cover is also resized when only its spine area is invalid. In that case spineFlag is
        // true. For example, resizeCover false with an invalid spine area gives resize true and
        // spineFlag true.
        const bool resize = pages ? f.resizePages : (f.resizeCover || f.spineAreaInTemplateInvalid);
        const bool largeDiff = pages ? f.resizePagesLargeDiff : f.resizeCoverLargeDiff;
        const bool spineFlag = pages ? f.spineAreaInTemplateInvalid : !f.resizeCover;
        if (!resize) {
            adoptCount(f.gutPageCount);
        } else {
            // The "pre-resize-link" phase runs first. Any answer from it ends the operation, and
            // only "cancelled" ends it without an alert.
            if (RunResizeScript("pre-resize-link", target, &file, largeDiff, spineFlag) != 0) return;
            const std::string pre = Arg("Tolva_resize_scriptResult");
            if (!pre.empty()) {
                if (pre != "cancelled") scriptMessage("pre-resize-link", pre);
                return;
            }
            // A large difference is not resized. The count is adopted and a new template is built
            // instead.
            if (largeDiff) {
                adoptCount(f.gutPageCount);
                if (pages)
                    HandleCreatePagesTemplateButton(true);
                else
                    HandleCreateCoverTemplateButton(true);
                return;
            }
            // The count is adopted before the "resize" phase, and every failure after this point
            // restores it.
            adoptCount(f.gutPageCount);
            if (RunResizeScript("resize", target, &file, false, spineFlag) != 0) {
                restoreCount();
                return;
            }
            const std::string result = Arg("Tolva_resize_scriptResult");
            if (!result.empty()) {
                if (result != "cancelled") scriptMessage("resize", result);
                restoreCount();
                return;
            }
            // The resized copy's URI gets a drive colon added before conversion, and it must name
            // an existing regular file.
            const std::string uri = Arg("Tolva_resize_resizedFilePathURI");
            if (uri.empty()) {
                LogMessage("Resize script \"resize\" phase did not return the new filepath after resizing " + target +
                           ".");
                PGXDialogs::DoLinkingErrorAlert();
                restoreCount();
                return;
            }
            IDFile resized;
            std::error_code ec;
            if (!FileUtils::FileURLToSysFile(PMString(PGXFileUtils::AddDriveColonToURIPath(uri)), resized) ||
                !std::filesystem::is_regular_file(resized.GetPath(), ec)) {
                LogMessage("Resize script \"resize\" \"Tolva_resize_resizedFilePathURI\" ScriptArg does not point to "
                           "an existing file. Path: \"" +
                           uri + "\"");
                PGXDialogs::DoLinkingErrorAlert();
                restoreCount();
                return;
            }
            // The resized copy replaces the picked file, so the panel shows the copy.
            file = resized;
        }
        PMString path(file.GetPath().string());
        path.SetTranslatable(false);
        if (pages)
            SetPagesPanelState(path);
        else
            SetCoverPanelState(path);
    }();
    // Whatever the outcome, the cover-size owner is cleared, the controls are refreshed and the
    // dialog is shown again.
    fCoverBoundsProject.clear();
    UpdateControlsEnableSettings();
    SetProjectDialogShown(true);
}

int32 PGXProjectDialogObserver::RunResizeScript(const std::string& runMode, const std::string& targetType,
                                                const IDFile* document, bool resizeCreateNewTempl,
                                                bool resizeSpineInTemplate) {
    // When a replacement is installed, it takes over the whole call. No template is built and no
    // script runs.
    if (ResizeScriptStandIn())
        return ResizeScriptStandIn()(runMode, targetType, document, resizeCreateNewTempl, resizeSpineInTemplate);
    // A hidden template is built only for "resize" and "isbn" when no new template is requested.
    // For example, "resize" with resizeCreateNewTempl true builds none, and "pre-resize-link"
    // never builds one.
    const bool withTemplate = (runMode == "resize" || runMode == "isbn") && !resizeCreateNewTempl;
    IDFile templateFile;
    // Closes the template document if it is open and deletes its file. It does nothing when no
    // template was built or the file is already gone.
    auto cleanUp = [&] {
        if (!withTemplate || templateFile.IsEmpty()) return;
        std::error_code ec;
        if (!std::filesystem::exists(templateFile.GetPath(), ec)) return;
        if (host::Document* doc = PGXFileUtils::GetDocFromIDFile(templateFile))
            host::DocumentList::GetAppDocumentList()->CloseDoc(doc);
        std::filesystem::remove(templateFile.GetPath(), ec);
    };
    if (withTemplate) {
        PMString path;
        const PMString noTitle;
        if (targetType == "pages") {
            BuildPagesTemplateForSelectedProject(path, noTitle, true, &templateFile);
        } else if (targetType == "cover") {
            BuildCoverTemplateForSelectedProject(path, noTitle, true, &templateFile);
        } else {
            LogMessage("RunResizeScript: theTypeStr must be either \"pages\" or \"cover\", but was [\"" + targetType +
                       "\"].");
            return 1;
        }
        // An empty path means the template build failed.
        if (path.empty()) {
            LogMessage("BuildTemplate failed in RunResizeScript.");
            cleanUp();
            return 1;
        }
        std::error_code ec;
        if (!std::filesystem::exists(templateFile.GetPath(), ec)) {
            LogMessage("templateIDFile does not exist in RunResizeScript.");
            return 1;
        }
    }
    // In "save frontmost" mode, no document is passed, so the script works on the front document.
    const IDFile* handed = runMode == "save frontmost" ? nullptr : document;
    SetArg("Tolva_resize_scriptResult", "");
    SetArg("Tolva_resize_scriptArgLogList", "");
    SetArg("Tolva_resize_resizedFilePathURI", "");

    IDFile script;
    std::string verified;
    if (PGXFileUtils::GetAndVerifyScriptFile("scrres.jsx", script, &verified) != 0) {
        LogMessage("GetAndVerifyScriptFile() failed in PGXProjectDialogObserver::RunResizeScript().");
        cleanUp();
        return 1;
    }
    std::string header;
    if (CreateResizeScriptData(header, runMode, targetType, resizeCreateNewTempl, resizeSpineInTemplate, handed,
                               withTemplate ? &templateFile : nullptr) != 0) {
        LogMessage("CreateResizeScriptData failed in HandlePagesLinkROButton.");
        cleanUp();
        return 1;
    }
    // DumpName cannot be null here, because CreateResizeScriptData has already refused unknown
    // modes.
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag()) PGXFileUtils::DumpScriptHeader(DumpName(runMode), header);
    SetArg("Tolva_resize_gData", header);
    const ErrorCode err = PGXFileUtils::RunVerifiedScript(script, verified);
    PGXFileUtils::LogScriptArgLogList("Tolva_resize_scriptArgLogList");
    int32 answer = 0;
    // A failed engine run raises the linking alert and yields 1. The template clean-up below runs
    // in both cases.
    if (err != 0) {
        LogMessage("Resize script \"" + runMode + "\" mode failed.");
        LogMessage("RunScriptInEngine() failed in PGXProjectDialogObserver::RunResizeScript(). [" +
                   std::to_string(err) + "]");
        PGXDialogs::DoLinkingErrorAlert();
        answer = 1;
    }
    cleanUp();
    return answer;
}

int32 PGXProjectDialogObserver::CreateResizeScriptData(std::string& text, const std::string& runMode,
                                                       const std::string& targetType, bool resizeCreateNewTempl,
                                                       bool resizeSpineInTemplate, const IDFile* document,
                                                       const IDFile* templateFile) {
    // Unknown modes are refused before any project data is read.
    if (!DumpName(runMode)) {
        LogMessage("Unknown resize mode in CreateResizeScriptData: \"" + runMode + "\"");
        return 1;
    }
    std::string pagesURI, coverURI;
    bool pagesExists = false, coverExists = false;
    if (GetSelectedProjectURIFilePaths(pagesURI, pagesExists, coverURI, coverExists) != 0) {
        LogMessage("GetSelectedProjectURIFilePaths failed in CreatePreflightScriptData.");
        return 1;
    }
    PGXResizeValues v;
    v.runMode = runMode;
    v.targetType = targetType;
    if (templateFile) v.templateFilePath = PGXFileUtils::GetURIPathFromIDFile(*templateFile);
    // An explicit document is used first. Without one, a template run falls back to the project's
    // own document of the target type, which must exist. Otherwise the document path stays unset.
    if (document) {
        v.resizeDocFilePath = PGXFileUtils::GetURIPathFromIDFile(*document);
    } else if (templateFile) {
        // The project's own document of the type, only when it is there.
        const bool pages = targetType == "pages", cover = targetType == "cover";
        if ((pages && !pagesExists) || (cover && !coverExists)) {
            LogMessage("No " + targetType + " document is defined for the current project in CreateResizeScriptData.");
            return 1;
        }
        if (pages) v.resizeDocFilePath = pagesURI;
        if (cover) v.resizeDocFilePath = coverURI;
    }
    PMString size;
    int32 count = 0;
    // Fails when the current book settings cannot be read.
    if (!TakeCurrentBookSettings(0, size, v.projBookSizeCode, v.projPaperTypeCode, v.projCoverTypeCode, count))
        return 1;
    v.projBookSize = size.GetUTF8String();
    const std::string dataURL = PGXFileUtils::GetTolvaDataFolderURLStr();
    if (dataURL.empty()) {
        LogMessage("The \"Tolva Data\" folder is missing in CreateResizeScriptData.");
        return 1;
    }
    v.rootDataPath = PGXFileUtils::FileURLToURIPath(dataURL, true);
    v.localeName = PGXFileUtils::GetAppLocaleStr();
    v.pgxVersion = PGXFileUtils::GetVersionStr(true);
    v.resizeCreateNewTempl = resizeCreateNewTempl;
    v.resizeSpineInTemplate = resizeSpineInTemplate;
    v.isTrade = IsTrade();
    // The cover sizes are another script's answers and stay in the session; they are this
    // project's only when the cover-bounds script ran for it in this operation.
    auto& args = host::ScriptArgs::Instance();
    const std::string key = SelectedProjectKey();
    // The cover sizes are used only if the width answer is defined and the selected project's
    // non-empty title matches the recorded owner. For example, an owner recorded as Alpha with
    // Alpha selected passes, but an empty owner never does.
    if (args.IsDefinedUTF8("Tolva_coverWidthRequired") && !key.empty() && key == fCoverBoundsProject) {
        v.coverWidthPts = PMString(args.GetUTF8("Tolva_coverWidthRequired")).GetAsNumber();
        v.coverHeightPts = PMString(args.GetUTF8("Tolva_coverheightRequired")).GetAsNumber();
        v.spineWidthPts = PMString(args.GetUTF8("Tolva_spineWidthRequired")).GetAsNumber();
    }
    // Renders the collected values into the header text that RunResizeScript hands to the script.
    text = PGXResizeScriptText(v);
    return 0;
}
