// The wall-art project dialog's Upload button: the log-in, the project's document opened and
// brought to the front, the preflight and export script "scromnivrn.jsx" (one JPEG of the
// print and an XML report), and the hand-off of both files to the uploader. Every stop tells
// the user why, and the dialog is switched off while the road runs.
#include <filesystem>

#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "shared/foundation/PGXFileHelpers.h"
#include "shared/foundation/PGXFoundation.h"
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

// True only for a non-empty IDFile whose path names a regular file; a directory counts as absent,
// and a filesystem error is caught by the error_code and also counts as absent.
bool Exists(const IDFile& file) {
    std::error_code ec;
    return !file.IsEmpty() && std::filesystem::is_regular_file(file.GetPath(), ec);
}

}  // namespace

// Returns 0 when nothing failed, which includes the user declining to log in and the preflight
// blocking the upload; returns 1 when the item could not be had or DoPreflightAndUpload failed.
int PGXProjectDialogObserver::HandleUploadButtonClicked() {
    IPGXBookData* bookData = BookData();
    int result = 0;
    // The lambda is called at once, so each return inside it leaves only the lambda and every path
    // reaches the common tail that refreshes the log-in text and turns the dialog back on.
    [&] {
        if (SessionID().empty()) {
            bool loggedIn = false;
            const auto& remembered = PGXGetWallArtRoad().rememberedLogIn;
            // DoLogIn runs when there is no remembered log-in function, when it returns nonzero,
            // or when it reports loggedIn false; a remembered log-in that works skips the log-in
            // dialog.
            if (!remembered || remembered(loggedIn) != 0 || !loggedIn) DoLogIn();
            SetLogInStatusText();
            // Still no session: result stays 0 and no alert is shown, because the user chose not
            // to log in.
            if (SessionID().empty()) return;  // the user did not log in
        }
        WallArtItem* item = nullptr;
        // Both a failure code and a null item get the same alert and set result to 1.
        if (GetSelectedWallArtItemCopy(item) != 0) {
            LogMessage("Falied to get WallArtItem in PGXProjectDialogObserver::HandleUploadButtonClicked().");
            PGXDialogs::DoErrorPreparingForUploadAlert();
            result = 1;
            return;
        }
        if (!item) {
            LogMessage("WallArtItem is NULL in PGXProjectDialogObserver::HandleUploadButtonClicked().");
            PGXDialogs::DoErrorPreparingForUploadAlert();
            result = 1;
            return;
        }
        if (bookData) bookData->SetKVRNDialogState(false);
        PGXSendWallArtEvent("uploadClicked", {{"projectID", item->GetProjectID()},
                                              {"artSize", item->GetSizeCode()},
                                              {"materialType", item->GetMaterialCode()}});
        // DoPreflightAndUpload shows its own alerts, so only a log line is added here.
        if (DoPreflightAndUpload(item) != 0) {
            LogMessage("DoPreflightAndUpload() failed in PGXProjectDialogObserver::HandleUploadButtonClicked().");
            result = 1;
        }
    }();
    SetLogInStatusText();
    if (bookData) bookData->SetKVRNDialogState(true);
    UpdateControlsEnableSettings();
    return result;
}

// Returns 1 on a failure and 0 on success, on a preflight block, or when no JPEG was written. Each
// failure shows an alert except a missing tree or item, a CreatePreflightScriptData failure (it
// alerts for itself) and the case where the uploader already explained.
int PGXProjectDialogObserver::DoPreflightAndUpload(WallArtItem* item) {
    TreeAccess tree;
    // The tree is needed at the end, where the project list is saved through tree.projects.
    if (!Tree(tree) || !item) return 1;
    IDFile script;
    std::string verified;
    // The string filled here is later passed to RunVerifiedScript together with the script file.
    if (PGXFileUtils::GetAndVerifyScriptFile("scromnivrn.jsx", script, &verified) != 0) {
        LogMessage("GetAndVerifyScriptFile() failed in PGXProjectDialogObserver::DoPreflightAndUpload().");
        PGXDialogs::DoErrorPreparingForUploadAlert();
        return 1;
    }
    if (item->GetINDDWallArtFilePath().empty()) {
        LogMessage("Wall art file path is empty in PGXProjectDialogObserver::DoPreflightAndUpload(). How can this "
                   "happen at this point?");
        PGXDialogs::DoCannotFindWallArtINDDFileAlert();
        return 1;
    }
    IDFile document;
    if (!item->GetINDDWallArtFileIDFile(document)) {
        LogMessage("GetIDDocFile() failed in PGXProjectDialogObserver::DoPreflightAndUpload().");
        PGXDialogs::DoCannotFindWallArtINDDFileAlert();
        return 1;
    }
    if (!Exists(document)) {
        LogMessage("Wall Art document file doesn't exist in PGXProjectDialogObserver::DoPreflightAndUpload().");
        PGXDialogs::DoCannotFindWallArtINDDFileAlert();
        return 1;
    }
    const PMString name = pgx::DataText(document.GetPath().filename().string());
    if (PGXFileUtils::IsNamedDocOpenedAsConverted(name)) {
        PGXDialogs::DoSaveConvertedDocUploadAlert(name);
        return 1;
    }
    host::Document* doc = nullptr;
    if (PGXFileUtils::OpenINDDFileIfNeeded(document, doc) != 0) {
        LogMessage("Wall Art document failed to open in PGXProjectDialogObserver::DoPreflightAndUpload().");
        PGXDialogs::DoCannotFindWallArtINDDFileAlert();
        return 1;
    }
    if (PGXFileUtils::IsNamedDocOpenedAsConverted(name)) {
        PGXDialogs::DoSaveConvertedDocAfterOpenAlert();
        return 1;
    }
    // The document must be frontmost because CreatePreflightScriptData reads the active document
    // and refuses to go on unless it is the same file as the item's.
    if (PGXFileUtils::BringDocToFront(doc) != 0) {
        LogMessage("Wall Art document failed being brought frontmost in PGXProjectDialogObserver::DoPreflightAndUpload().");
        PGXDialogs::DoCannotFindWallArtINDDFileAlert();
        return 1;
    }
    std::string header;
    IDFile jpeg, report;
    // jpeg and report are the paths where the script is to write; they are only assigned if the
    // header could be built.
    if (CreatePreflightScriptData(item, header, jpeg, report) != 0) {
        LogMessage("CreatePreflightScriptData() failed in PGXProjectDialogObserver::DoPreflightAndUpload().");
        return 1;
    }
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag())
        PGXFileUtils::DumpScriptHeader("PreflightScriptHeader_WallArt.txt", header);

    // The script's answers are emptied before the run: an answer of an earlier run never counts.
    auto& args = host::ScriptArgs::Instance();
    args.SetUTF8("Tolva_scriptResult", "");
    args.SetUTF8("Tolva_scriptArgLogList", "");
    args.Set(pgx::DataText("Tolva_gData_Panelcraft"), pgx::DataText(header));
    // The run's error code and the text the script left in Tolva_scriptResult are read separately.
    // The log list is written out whatever the code was.
    const ErrorCode err = PGXFileUtils::RunVerifiedScript(script, verified);
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    const std::string scriptResult = args.GetUTF8("Tolva_scriptResult");
    if (err != 0) {
        LogMessage("RunScriptInEngine() failed. [PGXProjectDialogObserver::DoPreflightAndUpload]");
        if (!scriptResult.empty())
            LogMessage("Tolva_scriptResult result: \"" + scriptResult + "\" [PGXProjectDialogObserver::DoPreflightAndUpload]");
        // A file the script could not write (the JPEG, the report) is told in one alert, with
        // the file and the system's reason; any other failure of the run in two.
        const bool told = PGXDialogs::DoScriptMessageAlert(scriptResult);
        if (!told) PGXDialogs::DoPreflightErrorAlert();
        // The event is sent whether or not the script's message was shown, between the two
        // fallback alerts.
        PGXSendWallArtEvent("preflightScriptError",
                            {{"projectID", item->GetProjectID()}, {"result", "Upload stopped."}, {"reason", "JavaScript error."}});
        if (!told) PGXDialogs::DoErrorPreparingForUploadAlert();
        return 1;
    }
    // A clean run that still left a result text means the preflight found problems; this is not a
    // plug-in error, so 0 is returned.
    if (!scriptResult.empty()) {
        PGXSendWallArtEvent("preflightBlockedUpload", {{"projectID", item->GetProjectID()},
                                                       {"result", "Upload stopped."},
                                                       {"reason", "Preflight prevented upload."}});
        // The user is told what the preflight found, as the script said it.
        PGXDialogs::DoPreflightBlockedUploadAlert(pgx::DataText(scriptResult));
        return 0;
    }
    // The JPEG is checked before the report, so a missing report only counts as an error when a
    // JPEG exists; no JPEG returns 0 silently.
    if (!Exists(jpeg)) {
        LogMessage("DoUploadWallArtFiles() found no JPEG file on disk. User likely cancelled JPEG creation during "
                   "preflight--not an error.");
        return 0;
    }
    if (!Exists(report)) {
        LogMessage("DoUploadWallArtFiles() found no xml file on disk. This is an error because there is a JPEG file.");
        LogMessage("   Missing File: \"" + report.GetPath().string() + "\".");
        PGXDialogs::DoUploadFailedAlert();
        return 1;
    }
    // A return of 2 means the files could not be prepared and the user was already told, so only 1
    // adds the generic upload-failed alert.
    if (const int uploaded = DoUploadWallArtFiles(jpeg, report, item); uploaded != 0) {
        LogMessage("DoUploadWallArtFiles() failed in PGXProjectDialogObserver::DoPreflightAndUpload().");
        // Files that could not be prepared were told with their reason: the network is not to blame.
        if (uploaded != 2) PGXDialogs::DoUploadFailedAlert();
        return 1;
    }
    // The projects file is saved only after a successful upload and only while no project is being
    // loaded.
    if (!fLoadingProject) tree.projects->SaveProjectsFile();
    return 0;
}

// text is cleared first, so a caller sees empty text on any failure. jpegFile and xmlFile are
// assigned only once both paths are built, so earlier failures leave them as they were.
int PGXProjectDialogObserver::CreatePreflightScriptData(WallArtItem* item, std::string& text, IDFile& jpegFile,
                                                        IDFile& xmlFile) {
    text.clear();
    // Logs the line, shows the preparing-for-upload alert unless alert is false, and yields 1 so
    // that each check is a single return.
    auto fail = [](const std::string& line, bool alert = true) {
        LogMessage(line);
        if (alert) PGXDialogs::DoErrorPreparingForUploadAlert();
        return 1;
    };
    if (!item) return fail("theWallArt is NULL in PGXProjectDialogObserver::CreatePreflightScriptData().");
    IDFile front, linked;
    if (PGXFileUtils::GetIDFileFromActiveDocument(front) != 0)
        return fail("GetIDFileFromActiveDocument() failed in PGXProjectDialogObserver::CreatePreflightScriptData().");
    if (!item->GetINDDWallArtFileIDFile(linked))
        return fail("GetIDDocFile() failed in PGXProjectDialogObserver::CreatePreflightScriptData().");
    std::error_code ec;
    // With an error_code, equivalent returns false when either path is missing or cannot be
    // compared, so that case also fails here.
    if (!std::filesystem::equivalent(front.GetPath(), linked.GetPath(), ec))
        return fail("The frontmost document's IDFile is not the same as the Wall Art's IDFile! in "
                    "PGXProjectDialogObserver::CreatePreflightScriptData().");
    IDFile jpegFolder;
    if (PGXFileUtils::CreateJPEGOutputFolderForActiveDocument(jpegFolder) != 0)
        return fail("CreateJPEGOutputFolderForActiveDocument() failed in "
                    "PGXProjectDialogObserver::CreatePreflightScriptData().");
    // The UUID names the report in the temp-items folder, for example "<uuid>.xml", so each run
    // gets a new report file.
    const std::string uuid = PGXFileUtils::CreateUUIDString();
    if (uuid.empty()) return fail("CreateUUIDString() failed in PGXProjectDialogObserver::CreatePreflightScriptData().");
    IDFile xml;
    if (PGXFileUtils::GetTempItemsFolderIDFile(xml, true) != 0)
        return fail("GetTempItemsFolderIDFile() failed in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
    // The temp-items folder must exist as a directory before the report name is appended to it.
    if (!std::filesystem::is_directory(xml.GetPath(), ec))
        return fail("xmlIDFile does not exist in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
    PGXFileUtils::PGXAppendPath(xml, pgx::DataText(uuid + ".xml"), false, false);
    IDFile jpeg = jpegFolder;
    // The JPEG takes the document's stem: "Poster.indd" gives "Poster.jpg" in the JPEG output
    // folder, then GetUniqueFilename may change it. Its failure is logged without an alert.
    const std::string jpegName = front.GetPath().stem().string() + ".jpg";
    if (const int32 code = PGXFileUtils::PGXAppendPath(jpeg, pgx::DataText(jpegName), true, false); code != 0)
        return fail("PGXAppendPath error in CreatePreflightScriptData() appending \"" + jpegName + "\". [Err: " +
                    std::to_string(code) + "]");
    if (GetUniqueFilename(jpeg) != 0)
        return fail("AddVersionToIDFileName for pages file failed in PGXProjectDialogObserver::CreatePreflightScriptData()",
                    false);
    jpegFile = jpeg;
    xmlFile = xml;

    PGXWallArtPreflightValues v;
    v.jpegExportPath = PGXFileUtils::GetURIPathFromIDFile(jpeg);
    v.templateFullPath = PGXFileUtils::GetURIPathFromIDFile(linked);
    v.xmlExportPath = PGXFileUtils::GetURIPathFromIDFile(xml);
    // The script receives every path in URI form: the JPEG and report targets, the document itself
    // and the data root.
    v.rootDataPath = PGXFileUtils::FileURLToURIPath(PGXFileUtils::GetTolvaDataFolderURLStr(), true);
    std::string material, size;
    PGXProjectDialogController* controller = Controller();
    if (!controller) {
        return fail("PGXProjectDialogObserver::GetMatAndSizeDropDownSettings() invalid controller");
    }
    // Material and size come from the dialog's drop-downs, not from the item. They select the data
    // record whose width, height, bleed and safe area go into the header.
    if (controller->GetMatAndSizeDropDownSettings(&material, nullptr, &size, nullptr) != 0)
        return fail("GetMatAndSizeDropDownSettings() failed in PGXProjectDialogObserver::CreatePreflightScriptData()");
    IPGXBookData* bookData = BookData();
    if (!bookData || !bookData->GetIsBookDataValid())
        return fail("bookData is NULL in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
    KVRNWallArtItemDataMgr* mgr = bookData->GetWallArtItemDataMgr();
    if (!mgr || !mgr->IsValid()) return fail("waDataMgr is NULL in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
    KVRNWallArtItemData* record = mgr->GetItemFromMaterialAndSizeCodes(material, size);
    if (!record || !record->IsValid())
        return fail("waItem is NULL in PGXProjectDialogObserver::CreateBuildTemplateScriptData()");
    v.wallArtTitle = item->GetTitle();
    v.localeName = PGXFileUtils::GetAppLocaleStr();
    v.pageWidth = record->GetWidth();
    v.pageHeight = record->GetHeight();
    v.bleed = record->GetBleed();
    v.safeAreaMargin = record->GetSafeArea();
    // jpegID is a second, separate UUID, not the one that names the report.
    v.jpegID = PGXFileUtils::CreateUUIDString();
    v.versWallArtPlugin = PGXFileUtils::GetVersionStr(true);
    v.versOS = PGXFileUtils::GetOSVersionStr();
    v.versID = PGXFileUtils::GetHostAppVersionStr();
    text = PGXWallArtPreflightScriptText(v);
    return 0;
}

// Returns 0 on success, 1 on failure, and 2 when the uploader reports kNotPrepared. The report
// file is not checked here; the caller already did that.
int PGXProjectDialogObserver::DoUploadWallArtFiles(const IDFile& jpegFile, const IDFile& xmlFile, WallArtItem* item) {
    if (!Exists(jpegFile)) {
        LogMessage("theJPEGFile does not exist in PGXProjectDialogObserver::DoUploadWallArtFiles().");
        return 1;
    }
    if (!item) {
        LogMessage("theWallArtItem is NULL in PGXProjectDialogObserver::DoUploadWallArtFiles().");
        return 1;
    }
    const auto& upload = PGXGetWallArtRoad().upload;
    // An empty std::function means no uploader was handed in. This returns 1, and the caller then
    // shows the upload-failed alert.
    if (!upload) {
        LogMessage("No uploader is set in PGXProjectDialogObserver::DoUploadWallArtFiles().");
        return 1;
    }
    PGXWallArtUploadRequest request;
    request.sessionID = SessionID();
    request.jpegFile = jpegFile;
    request.reportFile = xmlFile;
    request.projectID = item->GetProjectID();
    request.materialCode = item->GetMaterialCode();
    request.sizeCode = item->GetSizeCode();
    request.title = item->GetTitle();
    // outcome starts as kFailed, so an uploader that never sets it counts as a failure even if it
    // returns 0.
    PGXUploadOutcome outcome = PGXUploadOutcome::kFailed;
    const int32 result = upload(request, outcome);
    // kNotPrepared is checked before the return code, so it wins: a result of 1 with outcome
    // kNotPrepared gives 2.
    if (outcome == PGXUploadOutcome::kNotPrepared) return 2;
    if (result != 0 || outcome == PGXUploadOutcome::kFailed) return 1;
    return 0;
}
