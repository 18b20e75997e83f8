// The quick preflight ("scromni.jsx" in its quick form on one document) and the routines that
// open the project's pages or cover document and fit it to the product as the findings ask:
// the open buttons call them in open mode, the upload button in upload mode. Also the
// preflight script's header, which the full preflight shares.
#include <jansson.h>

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
#include "shared/PGXPathUtils.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"

using namespace pgxdlg;

namespace {

// The function installed by SetQuickPreflight lives in a function-local static made on first use.
// While it is empty, DoQuickPreflight runs the script itself.
PGXProjectDialogObserver::QuickPreflightFn& QuickPreflightStandIn() {
    static PGXProjectDialogObserver::QuickPreflightFn fn;
    return fn;
}

// All answers between the scripts and this code pass through named values of the host's single
// ScriptArgs instance, read and written as UTF-8.
std::string Arg(const char* name) {
    return host::ScriptArgs::Instance().GetUTF8(name);
}
void SetArg(const char* name, const std::string& v) {
    host::ScriptArgs::Instance().SetUTF8(name, v);
}

std::string Lower(std::string s) {
    // The cast to unsigned char keeps std::tolower's argument in its defined range for bytes above
    // 127.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A flag answer: "t" in any case; the ISBN placeholder answer only as exactly "t".
bool FlagArg(const char* name) {
    // For example "T" and "t" give true, while "true", "f" and "" give false.
    return Lower(Arg(name)) == "t";
}

// The page count an answer gives: its number; 0 when it is empty or no whole number.
int32 CountArg(const char* name) {
    // PageCountFromText gives kNoPageCount when no whole number can be read. For example "" gives
    // 0 and "24" gives 24.
    const int32 n = PageCountFromText(Arg(name));
    return n == kNoPageCount ? 0 : n;
}

// The answers of the quick form: emptied (or set to their "not found" value) before each run,
// so an answer of an earlier run is never read as this run's.
void ResetQuickPreflightAnswers() {
    // The six flags are set to "f", so FlagArg reads false unless this run's script sets them.
    for (const char* name :
         {"Tolva_resizeCoverBool", "Tolva_resizePagesBool", "Tolva_resizeCoverLargeDiffBool",
          "Tolva_resizePagesLargeDiffBool", "Tolva_spineAreaInTemplateInvalid", "Tolva_hasISBNPlaceholder"})
        SetArg(name, "f");
    // An empty Tolva_scriptResult later means the run passed, so a message left over from an
    // earlier run would fail this one.
    for (const char* name : {"Tolva_scriptResult", "Tolva_scriptArgLogList", "Tolva_gutPageCount",
                             "Tolva_projectAndDocPagecountMismatch"})
        SetArg(name, "");
    // The cover sizes restart at "0" rather than empty.
    SetArg("Tolva_requiredCoverWidth", "0");
    SetArg("Tolva_requiredCoverHeight", "0");
}

// A translated message with its ^1, ^2 ... parameters filled in.
PMString Message(const char* key, const std::vector<std::string>& values) {
    PMString s = Key(key);
    // The key is translated before its parameters are filled, then marked not translatable so the
    // filled text is not translated again.
    s.Translate();
    std::vector<PMString> params;
    for (const auto& v : values) params.emplace_back(v.c_str());
    s.ReplaceStringParameters(params);
    s.SetTranslatable(false);
    return s;
}

std::string LocalizedName(IPGXBookData* bookData, const std::string& code, uint32 kind) {
    PMString name;
    // A missing code or a nonzero lookup result puts the text "ERROR!" into the header instead of
    // stopping the header build.
    if (code.empty() || bookData->GetLocalizedNameFromCode(WideString(code), kind, name) != 0)
        return "ERROR!";
    return name.GetUTF8String();
}

// The PDF a full run writes for a document: "Tolva PDF Files For Upload" beside it (made when
// missing), the document's base name with ".pdf", or the first free "<base> <n>.pdf". A name
// that cannot be made there is an error.
int32 ChoosePDFFile(const std::string& documentPath, bool pages, IDFile& pdf) {
    const char* const where =
        pages ? "PGXAppendPath error in CreatePreflightScriptData appending "
              : "PGXAppendPath error in PGXProjectDialogObserver::CreatePreflightScriptData() "
                "appending ";
    IDFile folder(std::filesystem::path(documentPath).parent_path());
    // The folder name is appended to the document's parent folder. A nonzero result is logged with
    // its error code.
    if (const int32 err =
            PGXFileUtils::PGXAppendPath(folder, PMString("Tolva PDF Files For Upload"), false, false)) {
        LogMessage(std::string(where) + "\"Tolva PDF Files For Upload\". [Err: " + std::to_string(err) + "]");
        return 1;
    }
    // Whether the folder now exists is judged by the is_directory check that follows; ec keeps
    // that check from throwing.
    FileUtils::CreateFolderIfNeeded(folder, true);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder.GetPath(), ec)) return 1;
    const std::string base = std::filesystem::path(documentPath).stem().string();
    std::filesystem::path chosen;
    // For a document "/x/Book.indd" whose upload folder already holds "Book.pdf", chosen becomes a
    // "Book <n>.pdf" that is not yet there.
    switch (pgx::FirstFreeName(folder.GetPath(), base, ".pdf", 100000, chosen, ec)) {
        case pgx::FreeName::kFree:
            break;
        // ec carries the filesystem error that kept the folder's names from being read.
        case pgx::FreeName::kCannotLookUp:
            LogMessage("The " + std::string(pages ? "pages" : "cover") + " PDF file \"" + chosen.string() +
                       "\" cannot be made: " + ec.message() + " [CreatePreflightScriptData]");
            return 1;
        // Every name in the search range is already taken.
        case pgx::FreeName::kAllTaken:
            LogMessage(std::string("AddVersionToIDFileName for ") + (pages ? "pages" : "cover") +
                       " file failed in CreatePreflightScriptData");
            return 1;
    }
    const std::string name = chosen.filename().string();
    // Only the chosen file name is appended, to a copy of the folder.
    pdf = folder;
    if (const int32 err = PGXFileUtils::PGXAppendPath(pdf, pgx::DataText(name), false, false)) {
        LogMessage(
            std::string(pages ? "PGXAppendPath error in CreatePreflightScriptData() appending " : where) +
            "\"" + name + "\". [Err: " + std::to_string(err) + "]");
        return 1;
    }
    return 0;
}

}  // namespace

// --- The quick preflight ---------------------------------------------------------------------

PGXProjectDialogObserver::QuickPreflightFn PGXProjectDialogObserver::SetQuickPreflight(QuickPreflightFn fn) {
    // The swap installs fn and returns the function it replaced, so a caller can restore it by
    // passing the returned value back. Passing an empty function brings back the script run.
    std::swap(QuickPreflightStandIn(), fn);
    return fn;
}

// Returns 1 for a target other than "cover" or "pages", or when the run fails, and findings are
// then all default. It returns 0 with passed false when a message was left in Tolva_scriptResult,
// and 0 with passed true otherwise.
int32 PGXProjectDialogObserver::DoQuickPreflight(const std::string& target, QuickPreflightFindings& findings,
                                                 const IDFile& document) {
    // Findings are cleared first, so no value from the caller or an earlier run survives any
    // return path.
    findings = QuickPreflightFindings{};
    if (target != "cover" && target != "pages") {
        LogMessage("theTypeStr (\"" + target + "\") is not valid in DoQuickPreflight.");
        return 1;
    }
    int32 ran = 0;
    if (QuickPreflightStandIn()) {
        // With an installed function, the answers are reset here and the function fills findings
        // itself. It still has to leave Tolva_scriptResult empty through ScriptArgs for the run to
        // pass.
        ResetQuickPreflightAnswers();
        ran = QuickPreflightStandIn()(target, document, findings);
    } else {
        ran = RunQuickPreflightScript(target, document);
        // Answers are read only after a successful script run; after a failed run they are ignored
        // below.
        if (ran == 0) {
            findings.resizeCover = FlagArg("Tolva_resizeCoverBool");
            findings.resizeCoverLargeDiff = FlagArg("Tolva_resizeCoverLargeDiffBool");
            findings.resizePages = FlagArg("Tolva_resizePagesBool");
            findings.resizePagesLargeDiff = FlagArg("Tolva_resizePagesLargeDiffBool");
            findings.spineAreaInTemplateInvalid = FlagArg("Tolva_spineAreaInTemplateInvalid");
            // Unlike the other flags, this answer is compared exactly, so "T" reads false.
            findings.hasISBNPlaceholder = Arg("Tolva_hasISBNPlaceholder") == "t";
            findings.gutPageCount = CountArg("Tolva_gutPageCount");
        }
    }
    if (ran != 0) {
        findings = QuickPreflightFindings{};
        return 1;
    }
    // A message discards every finding, so callers see all flags false and passed false even
    // though 0 is returned.
    if (!Arg("Tolva_scriptResult").empty()) {
        findings = QuickPreflightFindings{};
        return 0;
    }
    findings.passed = true;
    return 0;
}

// The script file is verified, the header is built, the answers are reset, the header is published
// as Tolva_gData_preflight and the verified script is run. Returns 1 at the first failing step.
int32 PGXProjectDialogObserver::RunQuickPreflightScript(const std::string& target, const IDFile& document) {
    IDFile script;
    std::string verified;
    if (PGXFileUtils::GetAndVerifyScriptFile("scromni.jsx", script, &verified) != 0) {
        LogMessage("GetAndVerifyScriptFile() failed in PGXProjectDialogObserver::DoQuickPreflight().");
        return 1;
    }
    std::string text;
    // In the quick form no PDF URLs are wanted, and the document goes in as the file to be linked.
    if (CreatePreflightScriptData(&text, nullptr, nullptr, target, &document) != 0) {
        LogMessage("CreatePreflightScriptData failed in DoQuickPreflight.");
        return 1;
    }
    // The header is built first: building it may run the spine width script, whose log
    // answer shares a name with this script's.
    ResetQuickPreflightAnswers();
    SetArg("Tolva_gData_preflight", text);
    // When the debug flag is set, the header text is also written to
    // "QuickPreflightScriptHeader.txt".
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag())
        PGXFileUtils::DumpScriptHeader("QuickPreflightScriptHeader.txt", text);
    const ErrorCode err = PGXFileUtils::RunVerifiedScript(script, verified);
    // The script's log list is logged even when the run failed.
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    if (err != 0) {
        LogMessage("RunScriptInEngine() failed. [PGXProjectDialogObserver::DoQuickPreflight]. [" +
                   std::to_string(err) + "]");
        return 1;
    }
    return 0;
}

// --- The script header -------------------------------------------------------------------------

int32 PGXProjectDialogObserver::CreatePreflightScriptData(std::string* text, std::string* pagesPDFURL,
                                                          std::string* coverPDFURL, const std::string& target,
                                                          const IDFile* fileToBeLinked) {
    // Without a text target nothing is built. Any target other than "pages" or "cover" builds the
    // full header, with PDF export paths.
    if (!text) return 1;
    const bool quick = target == "pages" || target == "cover";
    PGXPreflightValues v;
    bool pagesExists = false, coverExists = false;
    // URI paths go into the header, while the IDFiles below locate the documents whose folders
    // receive the PDFs.
    if (GetSelectedProjectURIFilePaths(v.pagesDocumentPath, pagesExists, v.coverDocumentPath, coverExists) != 0) {
        LogMessage("GetSelectedProjectURIFilePaths failed in CreatePreflightScriptData.");
        return 1;
    }
    IDFile pagesDoc, coverDoc;
    if (GetSelectedProjectIDFiles(pagesDoc, pagesExists, coverDoc, coverExists) != 0) {
        LogMessage("GetSelectedProjectIDFiles failed in CreatePreflightScriptData.");
        return 1;
    }
    v.quickPreflightTarget = quick ? target : std::string();
    // Only the quick form names a file to be linked, and an empty file leaves that value unset.
    if (quick && fileToBeLinked && !fileToBeLinked->IsEmpty())
        v.fileToBeLinked = PGXFileUtils::GetURIPathFromIDFile(*fileToBeLinked);

    if (!quick) {
        // The PDFs go beside the documents: both must be there.
        if (!pagesExists || !coverExists) {
            LogMessage(std::string("The ") + (!pagesExists ? "pages" : "cover") +
                       " document of the project does not exist in CreatePreflightScriptData.");
            return 1;
        }
        IDFile pagesPDF, coverPDF;
        // The pages PDF is chosen first; if that fails, the cover is not tried.
        if (ChoosePDFFile(pagesDoc.GetPath().string(), true, pagesPDF) != 0 ||
            ChoosePDFFile(coverDoc.GetPath().string(), false, coverPDF) != 0)
            return 1;
        // Callers get file URLs, while the header gets URI paths made from the same URLs.
        const std::string pagesURL = FileUtils::SysFileToFileURL(pagesPDF).GetUTF8String();
        const std::string coverURL = FileUtils::SysFileToFileURL(coverPDF).GetUTF8String();
        v.pagesPDFExportFilePath = PGXFileUtils::FileURLToURIPath(pagesURL, true);
        v.coverPDFExportFilePath = PGXFileUtils::FileURLToURIPath(coverURL, true);
        if (pagesPDFURL) *pagesPDFURL = pagesURL;
        if (coverPDFURL) *coverPDFURL = coverURL;
    }

    PMString size;
    int32 count = 0;
    // A false result from TakeCurrentBookSettings ends the build with 1.
    if (!TakeCurrentBookSettings(1, size, v.bookSizeCode, v.paperTypeCode, v.coverTypeCode, count)) return 1;
    IPGXBookData* bookData = BookData();
    PGXProjectDialogController* controller = Controller();
    // A project without a readable page count is sent to the script as 0.
    v.projectDefinedPageCount = count == kNoPageCount ? 0 : count;
    const WideString s(v.bookSizeCode), p(v.paperTypeCode), c(v.coverTypeCode);
    // Negative limits are clamped before the unsigned cast, so a -1 becomes 0 rather than
    // 4294967295.
    v.minPageCount = static_cast<uint32>(std::max(0, bookData->GetMinPageCount(&s, &p, &c)));
    v.maxPageCount = static_cast<uint32>(std::max(0, bookData->GetMaxPageCount(&s, &p, &c)));
    // If the mod values cannot be looked up, both are sent as 0.
    if (bookData->GetPageCountModVals(&s, &p, &c, v.userPageCountModVal, v.mfgPageCountModVal) != 0) {
        v.userPageCountModVal = 0;
        v.mfgPageCountModVal = 0;
    }
    double spine = -1.0;
    // The spine page range is taken from the dialog's current size, paper and cover drop-downs,
    // for the project's page count.
    GetSpinePageRange(v.projectDefinedPageCount, v.minSpinePageCount, v.maxSpinePageCount, spine);
    const std::string dataURL = PGXFileUtils::GetTolvaDataFolderURLStr();
    // Without the data folder the script has no root path, so the header is not built.
    if (dataURL.empty()) {
        LogMessage("The \"Tolva Data\" folder is missing in CreatePreflightScriptData.");
        return 1;
    }
    v.rootDataPath = PGXFileUtils::FileURLToURIPath(dataURL, true);
    v.localeName = PGXFileUtils::GetAppLocaleStr();
    v.localePageSizeName = LocalizedName(bookData, v.bookSizeCode, kSizeKind);
    v.localePaperTypeName = LocalizedName(bookData, v.paperTypeCode, kPaperKind);
    v.localeCoverTypeName = LocalizedName(bookData, v.coverTypeCode, kCoverKind);
    v.pgxVersion = PGXFileUtils::GetVersionStr(true);
    v.isTradeBook = IsTrade();
    v.addISBN = IsISBNChosen();
    // The logo is added only with an ISBN chosen and a logo page type other than "none".
    v.addLogo = v.addISBN && controller->GetLogoPageTypeSetting() != "none";
    *text = PGXPreflightScriptText(v);
    return 0;
}

bool PGXProjectDialogObserver::IsISBNChosen() {
    PGXProjectDialogController* controller = Controller();
    // Reads false when there is no controller.
    return controller && controller->GetISBNSetting() != "none";
}

// --- Opening the project's documents --------------------------------------------------------

void PGXProjectDialogObserver::OnOpenPages() {
    // The open-mode flow has no caller waiting on keepGoing. An analytics event is sent only when
    // analytics are on and a project is selected.
    DoQuickPreflightPages(false, nullptr);
    if (!PGXFileUtils::GetDoAnalyticsFlag() || GetSelectedProjectIndex() < 0) return;
    if (PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr()) {
        json_t* data = json_object();
        json_object_set_new(data, "details", json_string("Pages"));
        mgr->AddEvent("userOpenedLegacy", data);
    }
}

void PGXProjectDialogObserver::OnOpenCover() {
    // This is the cover counterpart of OnOpenPages: the open-mode flow, then the same event with
    // "Cover" as its details.
    DoQuickPreflightCover(false, nullptr);
    if (!PGXFileUtils::GetDoAnalyticsFlag() || GetSelectedProjectIndex() < 0) return;
    if (PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr()) {
        json_t* data = json_object();
        json_object_set_new(data, "details", json_string("Cover"));
        mgr->AddEvent("userOpenedLegacy", data);
    }
}

// Returns true only when the document is opened and was not converted on opening. keepGoing is set
// to false only for converted documents; other failures leave the caller's value as it was.
bool PGXProjectDialogObserver::OpenProjectDocument(bool pages, bool uploadMode, IDFile& file,
                                                   bool& keepGoing) {
    CommitEdits();
    BookItem* item = SelectedRecord();
    if (!item) return false;
    const std::string path = pages ? item->GetINDDPagesFilePath() : item->GetINDDCoverFilePath();
    // A record without a path stops here without any alert.
    if (path.empty()) return false;
    file = IDFile(path);
    std::error_code ec;
    // A missing file is always logged, but alerted only in open mode.
    if (!std::filesystem::is_regular_file(file.GetPath(), ec)) {
        LogMessage(std::string("The project's ") + (pages ? "pages" : "cover") + " document is missing: \"" +
                   path + "\".");
        if (!uploadMode) {
            if (pages)
                PGXDialogs::DoOpenMissingPagesFileAlert();
            else
                PGXDialogs::DoOpenMissingCoverFileAlert();
        }
        return false;
    }
    const PMString name = pgx::DataText(file.GetPath().filename().string());
    // A converted copy of this name that is already open stops the flow before opening, with an
    // alert that depends on mode and target.
    if (PGXFileUtils::IsNamedDocOpenedAsConverted(name)) {
        if (uploadMode)
            PGXDialogs::DoSaveConvertedDocUploadAlert(name);
        else if (pages)
            PGXDialogs::DoSaveConvertedDocBeforeOpenPagesAlert(name);
        else
            PGXDialogs::DoSaveConvertedDocBeforeOpenCoverAlert(name);
        keepGoing = false;
        return false;
    }
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    std::string err;
    // A missing document list counts as a failed open, and err stays empty.
    host::Document* doc = docs ? docs->OpenDoc(file, &err) : nullptr;
    if (!doc) {
        LogMessage("The host could not open \"" + path + "\": " + err + " [PGXProjectDialogObserver::" +
                   (pages ? "DoQuickPreflightPages]" : "DoQuickPreflightCover]"));
        return false;
    }
    // Only open mode makes the document the active one.
    if (!uploadMode) docs->SetActiveDocument(doc);
    // A document converted on opening stops both modes, and the user is asked to save it first.
    if (doc->IsConverted()) {
        if (uploadMode) {
            if (pages)
                PGXDialogs::DoSaveConvertedDocAfterOpenPagesUploadStoppedAlert();
            else
                PGXDialogs::DoSaveConvertedDocAfterOpenCoverUploadStoppedAlert();
        } else if (pages) {
            PGXDialogs::DoSaveConvertedDocAfterOpenPagesAlert();
        } else {
            PGXDialogs::DoSaveConvertedDocAfterOpenCoverAlert();
        }
        keepGoing = false;
        return false;
    }
    return true;
}

// go tracks whether an upload may continue. The immediately invoked lambda lets each step return
// early, while the lines after it always run.
void PGXProjectDialogObserver::DoQuickPreflightPages(bool uploadMode, bool* keepGoing) {
    bool go = true;
    IDFile file;
    std::string projectPages;
    int32 projectCount = 0;
    // Writing the page count field also runs HandlePageCountChanged(false), so dependent settings
    // follow the new count.
    auto setCount = [&](const std::string& text) {
        SetText(kPageCount, text);
        HandlePageCountChanged(false);
    };
    auto adoptCount = [&](int32 docCount) {
        // With a project count of 24, a document count of 28 sets the field to "28". A document
        // count of 0 or 24 leaves the field untouched.
        if (docCount > 0 && docCount != projectCount) setCount(std::to_string(docCount));
    };
    auto scriptMessage = [](const std::string& phase, const std::string& msg) {
        LogMessage("Resize script \"" + phase +
                   "\" phase ran in DoQuickPreflightPages, but a scriptResult message "
                   "was returned: \"" +
                   msg + "\".");
    };

    [&] {
        if (!OpenProjectDocument(true, uploadMode, file, go)) return;
        BookItem record;
        if (GetSelectedBookItemCopy(record) != 0) return;
        projectPages = record.GetPageCount();
        // Unreadable project text gives kNoPageCount, so any positive document count differs from
        // it and is adopted.
        projectCount = PageCountFromText(projectPages);
        // The resize answers are cleared before any resize runs, so an earlier run's result is not
        // read as this run's.
        SetArg("Tolva_resize_scriptResult", "");
        SetArg("Tolva_resize_scriptArgLogList", "");
        SetArg("Tolva_link_or_open", "open");
        QuickPreflightFindings f;
        if (DoQuickPreflight("pages", f, file) != 0) {
            LogMessage("DoQuickPreflight failed with an error in DoQuickPreflightPages: \"" +
                       file.GetPath().string() + "\".");
            return;
        }
        const std::string mismatch = Arg("Tolva_projectAndDocPagecountMismatch");
        // A page count mismatch stops only uploads; open mode goes on.
        if (uploadMode && !mismatch.empty()) {
            // The upload stops here; the user is told why and what to do.
            LogMessage("The quick preflight stopped the upload: \"" + mismatch +
                       "\" [PGXProjectDialogObserver::"
                       "DoQuickPreflightPages]");
            const std::string docCount =
                f.gutPageCount > 0 ? std::to_string(f.gutPageCount) : std::string("?");
            PGXDialogs::DoMessageAlert(Message("PageCountMismatchUploadStopped", {docCount, projectPages}));
            go = false;
            return;
        }
        const std::string verdict = Arg("Tolva_scriptResult");
        // A user cancel ends the flow with go still true.
        if (verdict == "User Cancelled") return;
        if (!verdict.empty())
            LogMessage("DoQuickPreflight Tolva_scriptResult is non-empty in DoQuickPreflightPages: \"" +
                       verdict + "\".");
        // No resize is needed, so the document's count is adopted and the upload may go on.
        if (!f.resizePages) {
            adoptCount(f.gutPageCount);
            return;
        }
        // From here on the upload stops, whatever the resize gives.
        go = false;
        const std::string phase = uploadMode ? "pre-resize-upload" : "pre-resize-open";
        if (RunResizeScript(phase, "pages", &file, f.resizePagesLargeDiff, f.spineAreaInTemplateInvalid) !=
            0) {
            LogMessage("RunResizeScript failed in DoQuickPreflightPages for mode: \"" + phase + "\". [1]");
            return;
        }
        // "cancelled" ends the flow quietly; any other message brings up the linking error alert.
        const std::string pre = Arg("Tolva_resize_scriptResult");
        if (!pre.empty()) {
            if (pre != "cancelled") {
                scriptMessage(phase, pre);
                PGXDialogs::DoLinkingErrorAlert();
            }
            return;
        }
        // The document's count is adopted before the resize, and every failing step below writes
        // projectPages back into the field.
        adoptCount(f.gutPageCount);
        // When the difference is large, no resize is run and the pages template button's handler
        // runs instead.
        if (f.resizePagesLargeDiff) {
            // A new pages template takes the place of resizing.
            HandleCreatePagesTemplateButton(true);
            return;
        }
        auto failed = [&] {
            PGXDialogs::DoResizingErrorAlert();
            setCount(projectPages);
        };
        if (RunResizeScript("resize", "pages", &file, false, f.spineAreaInTemplateInvalid) != 0) {
            setCount(projectPages);
            return;
        }
        const std::string result = Arg("Tolva_resize_scriptResult");
        // A cancel only restores the count, while any other message also raises the resizing error
        // alert.
        if (!result.empty()) {
            if (result != "cancelled") {
                scriptMessage("resize", result);
                failed();
            } else {
                setCount(projectPages);
            }
            return;
        }
        // The resized file's URI path gets its drive colon back before it becomes a system file.
        // The result must be an existing regular file.
        const std::string uri = Arg("Tolva_resize_resizedFilePathURI");
        if (uri.empty()) {
            LogMessage(
                "Resize script \"resize\" phase did not return the new filepath after resizing pages.");
            failed();
            return;
        }
        IDFile resized;
        std::error_code ec;
        if (!FileUtils::FileURLToSysFile(PMString(PGXFileUtils::AddDriveColonToURIPath(uri)), resized) ||
            !std::filesystem::is_regular_file(resized.GetPath(), ec)) {
            LogMessage(
                "Resize script \"resize\" \"Tolva_resize_resizedFilePathURI\" ScriptArg does not point to an "
                "existing file. Path: \"" +
                uri + "\"");
            failed();
            return;
        }
        // The panel switches to the resized document; in upload mode the user is told the upload
        // stopped.
        SetPagesPanelState(pgx::DataText(resized.GetPath().string()));
        if (uploadMode) PGXDialogs::DoMessageAlert(Message("PagesDocumentFittedUploadStopped", {}));
    }();
    // The flag is written only when the caller passed one.
    if (keepGoing) *keepGoing = go;
    UpdateControlsEnableSettings();
    // Only open mode shows the project dialog again afterwards.
    if (!uploadMode) SetProjectDialogShown(true);
}

// This differs from the pages flow in that a user cancel stops the upload and a missing ISBN area
// also calls for the scripts. There is no page count to adopt.
void PGXProjectDialogObserver::DoQuickPreflightCover(bool uploadMode, bool* keepGoing) {
    bool go = true;
    IDFile file;
    auto scriptMessage = [](const std::string& phase, const std::string& msg) {
        LogMessage("Resize script \"" + phase +
                   "\" phase ran in DoQuickPreflightCover, but a scriptResult message "
                   "was returned: \"" +
                   msg + "\".");
    };

    [&] {
        if (!OpenProjectDocument(false, uploadMode, file, go)) return;
        SetArg("Tolva_resize_scriptResult", "");
        SetArg("Tolva_resize_scriptArgLogList", "");
        SetArg("Tolva_link_or_open", "open");
        QuickPreflightFindings f;
        if (DoQuickPreflight("cover", f, file) != 0) {
            LogMessage("DoQuickPreflight failed with an error in DoQuickPreflightCover: \"" +
                       file.GetPath().string() + "\".");
            return;
        }
        const std::string verdict = Arg("Tolva_scriptResult");
        if (verdict == "User Cancelled") {
            go = false;
            return;
        }
        if (!verdict.empty())
            LogMessage("DoQuickPreflight Tolva_scriptResult is non-empty in DoQuickPreflightCover: \"" +
                       verdict + "\".");
        // An ISBN area is needed when an ISBN is chosen and the cover has no placeholder for it.
        const bool needISBN = !f.hasISBNPlaceholder && IsISBNChosen();
        // With nothing to fit, go stays true.
        if (!f.resizeCover && !needISBN) return;
        go = false;
        // The first phase is a resize phase chosen by mode, or "pre-add-isbn-open" when only the
        // ISBN is needed, even in upload mode.
        const std::string first =
            f.resizeCover ? (uploadMode ? "pre-resize-upload" : "pre-resize-open") : "pre-add-isbn-open";
        if (RunResizeScript(first, "cover", &file, f.resizeCoverLargeDiff, f.spineAreaInTemplateInvalid) !=
            0) {
            LogMessage("RunResizeScript failed in DoQuickPreflightCover for mode: \"" + first + "\". [1]");
            return;
        }
        const std::string pre = Arg("Tolva_resize_scriptResult");
        // "cancelled" ends quietly; any other message raises the linking error alert.
        if (!pre.empty()) {
            if (pre != "cancelled") {
                scriptMessage(first, pre);
                PGXDialogs::DoLinkingErrorAlert();
            }
            return;
        }
        // The ISBN phase wins when both are needed. With resizeCover and needISBN both true in
        // open mode, the runs are "pre-resize-open" and then "isbn".
        const std::string second = needISBN ? "isbn" : "resize";
        if (RunResizeScript(second, "cover", &file, f.resizeCoverLargeDiff, f.spineAreaInTemplateInvalid) !=
            0) {
            LogMessage("RunResizeScript failed in DoQuickPreflightCover for resizeOrISBN: \"" + second +
                       "\".");
            return;
        }
        const std::string result = Arg("Tolva_resize_scriptResult");
        if (!result.empty()) {
            if (result != "cancelled") {
                scriptMessage(second, result);
                PGXDialogs::DoResizingErrorAlert();
            }
            // A cover whose ISBN area could not be added is not uploaded; one the user chose
            // to leave without it goes on.
            go = second == "isbn" && result == "cancelled";
            return;
        }
        const std::string uri = Arg("Tolva_resize_resizedFilePathURI");
        if (uri.empty()) {
            LogMessage("Resize script \"" + second +
                       "\" phase did not return the new filepath after resizing cover.");
            PGXDialogs::DoResizingErrorAlert();
            return;
        }
        IDFile resized;
        std::error_code ec;
        // As in the pages flow, the drive colon is restored and the result must be an existing
        // regular file.
        if (!FileUtils::FileURLToSysFile(PMString(PGXFileUtils::AddDriveColonToURIPath(uri)), resized) ||
            !std::filesystem::is_regular_file(resized.GetPath(), ec)) {
            LogMessage("Resize script \"" + second +
                       "\" \"Tolva_resize_resizedFilePathURI\" ScriptArg does not point "
                       "to an existing file. Path: \"" +
                       uri + "\"");
            PGXDialogs::DoResizingErrorAlert();
            return;
        }
        // The panel switches to the fitted cover, and in upload mode the user is told the upload
        // stopped.
        SetCoverPanelState(pgx::DataText(resized.GetPath().string()));
        if (uploadMode) PGXDialogs::DoMessageAlert(Message("CoverDocumentFittedUploadStopped", {}));
    }();
    if (keepGoing) *keepGoing = go;
    UpdateControlsEnableSettings();
    if (!uploadMode) SetProjectDialogShown(true);
}
