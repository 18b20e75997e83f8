// The full preflight before an upload: "scromni.jsx" checks both documents against the
// product and exports them as PDF files into "Tolva PDF Files For Upload"; the user looks at
// them in the PDF viewer and accepts them in the proof dialog; files changed meanwhile are
// refused; then the upload step.
#include <jansson.h>
#include <openssl/evp.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "book/data/IPGXBookData.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/FileUtils.h"
#include "host/ScriptArgs.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "shared/service/PGXUploadProgress.h"

using namespace pgxdlg;

namespace {

constexpr char kPDFFolder[] = "Tolva PDF Files For Upload";

// Reads a named script argument as UTF-8 from the process-wide ScriptArgs instance. SetArg below
// writes one. The scripts and this code pass their inputs and answers to each other through these
// named values.
std::string Arg(const char* name) {
    return host::ScriptArgs::Instance().GetUTF8(name);
}
void SetArg(const char* name, const std::string& v) {
    host::ScriptArgs::Instance().SetUTF8(name, v);
}

// Wraps the text in double quotes for log lines, so Cover becomes "Cover". Quotes inside the text
// are not escaped.
std::string Quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// What a PDF was when the proof opened: its size and the SHA-256 of its bytes.
struct FileMark {
    // A default mark (exists false, size 0, empty digest) stands for a file that could not be
    // read. The defaulted operator== compares all three fields. So a failed mark taken before the
    // proof differs from a good mark taken after it, and that case counts as an edit.
    bool exists = false;
    uint64 size = 0;
    std::string digest;
    bool operator==(const FileMark& o) const = default;
};

// Streams the file through SHA-256 and counts its bytes as it goes. Any failure returns the
// default mark: a path that is not a regular file, an unopened stream, an OpenSSL error or a read
// error. exists becomes true only when the digest has been fully produced.
FileMark MarkOf(const IDFile& file) {
    FileMark m;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file.GetPath(), ec)) return m;
    std::ifstream in(file.GetPath(), std::ios::binary);
    if (!in) return m;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return m;
    // The buffer holds 65536 bytes. For example, a 150000-byte file takes three reads of 65536,
    // 65536 and 18928 bytes. The short third read sets eof, which ends the loop.
    std::array<char, 1 << 16> buffer{};
    uint64 total = 0;
    while (in) {
        in.read(buffer.data(), buffer.size());
        const std::streamsize n = in.gcount();
        // When the size is an exact multiple of the buffer, the last read gets 0 bytes and stops
        // here without updating the digest.
        if (n <= 0) break;
        if (EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<size_t>(n)) != 1) return m;
        total += static_cast<uint64>(n);
    }
    // Only bad() means a real read error. failbit is always set when the loop hits end of file, so
    // it cannot be tested here.
    if (in.bad()) return m;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_DigestFinal_ex(ctx.get(), md, &len) != 1) return m;
    // Each digest byte becomes two lowercase hex digits, high nibble first. For example, 0xA7
    // gives "a7", so the 32-byte SHA-256 value becomes 64 characters.
    static const char hex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < len; ++i) {
        m.digest += hex[md[i] >> 4];
        m.digest += hex[md[i] & 15];
    }
    m.exists = true;
    m.size = total;
    return m;
}

// The error_code overload turns a missing path or an access error into false instead of an
// exception.
bool FileExists(const IDFile& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file.GetPath(), ec);
}

}  // namespace

// --- Small readers of the dialog --------------------------------------------------------------

std::string PGXProjectDialogObserver::GetLogoPageTypeText() {
    PGXProjectDialogController* controller = Controller();
    // The fallback "none" is used when no controller is attached.
    return controller ? controller->GetLogoPageTypeSetting() : std::string("none");
}

void PGXProjectDialogObserver::SetPageCountText(const std::string& text) {
    SetText(kPageCount, text);
}

void PGXProjectDialogObserver::GetBookSettingsForUpload(std::string& size, std::string& paper,
                                                        std::string& cover, int32& pageCount) {
    size = DropDownCode(kSizeKind, kSize);
    paper = DropDownCode(kPaperKind, kPaper);
    cover = DropDownCode(kCoverKind, kCover);
    pageCount = PageCountFromText(GetText(kPageCount));
    // The sentinel for an unparsable page-count field is reported as 0, so callers always get a
    // plain count.
    if (pageCount == kNoPageCount) pageCount = 0;
}

void PGXProjectDialogObserver::SendRoadEvent(const char* name,
                                             const std::vector<std::pair<std::string, std::string>>& data) {
    // Events are sent only when analytics is switched on and an event manager exists. Otherwise
    // nothing is built.
    if (!PGXFileUtils::GetDoAnalyticsFlag()) return;
    PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
    if (!mgr) return;
    json_t* object = json_object();
    // json_object_set_new takes over the reference to each new json_string, so the values need no
    // separate release.
    for (const auto& [k, v] : data) json_object_set_new(object, k.c_str(), json_string(v.c_str()));
    mgr->AddEvent(name, object);
}

// --- Full preflight, PDF proof, upload ------------------------------------------------------------

int32 PGXProjectDialogObserver::DoPreflightAndUpload(std::string pagesDocPath, std::string coverDocPath,
                                                     uint64* pagesPDFSize, uint64* coverPDFSize,
                                                     std::string* pagesPDFPath, std::string* coverPDFPath,
                                                     const std::string& projectID,
                                                     PGXUploadOutcome* outcome) {
    static const char kWhere[] = "PGXProjectDialogObserver::DoPreflightAndUpload()";
    (void)pagesDocPath;
    (void)coverDocPath;
    // The outputs are reset first, so every early return leaves both sizes 0 and the outcome
    // kFailed. The path outputs are written only after the proof passes.
    if (pagesPDFSize) *pagesPDFSize = 0;
    if (coverPDFSize) *coverPDFSize = 0;
    if (outcome) *outcome = PGXUploadOutcome::kFailed;
    // Sends an analytics event carrying the project ID and the reason, and yields 1, so that a
    // stop can be written as return stopped(...).
    auto stopped = [&](const char* event, const char* reason) {
        SendRoadEvent(event, {{"projectID", projectID}, {"result", "Upload stopped."}, {"reason", reason}});
        return 1;
    };

    IDFile script;
    std::string verified;
    // The verified contents returned here are what RunVerifiedScript runs later.
    if (PGXFileUtils::GetAndVerifyScriptFile("scromni.jsx", script, &verified) != 0) {
        LogMessage(std::string("GetAndVerifyScriptFile() failed in ") + kWhere + ".");
        return 1;
    }
    // The cover size answers are the selected project's for the rest of this run.
    if (SetCoverSizeScriptArgs() != 0) {
        LogMessage(std::string("SetCoverSizeScriptArgs() failed in ") + kWhere + " [1].");
        return 1;
    }
    // Marks the selected project as the owner of the cover-size answers. The guard object clears
    // that mark on every return from this method, so a later operation cannot use cover sizes
    // recorded during this run.
    NoteCoverBoundsForSelectedProject();
    struct ForgetCoverBounds {
        std::string& project;
        ~ForgetCoverBounds() { project.clear(); }
    } forget{fCoverBoundsProject};

    std::string header, pagesURL, coverURL;
    // Fills the script header and the two file URLs at which the script writes the pages and cover
    // PDFs.
    if (CreatePreflightScriptData(&header, &pagesURL, &coverURL, "", nullptr) != 0) {
        LogMessage("CreatePreflightScriptData failed in DoPreflightAndUpload.");
        // The road never stops unexplained: the user learns that the check could not run.
        PGXDialogs::DoPreflightErrorAlert();
        return 1;
    }
    // Answers of an earlier run never count for this one.
    for (const char* answer : {"Tolva_scriptResult", "Tolva_scriptArgLogList", "Tolva_gutPageCount"})
        SetArg(answer, "");
    SetArg("Tolva_gData_preflight", header);
    if (PGXFileUtils::GetDoDebugDumpScriptHeadersFlag())
        PGXFileUtils::DumpScriptHeader("PreflightScriptHeader.txt", header);

    // The script's argument log list is written to the log whether or not the run failed.
    const ErrorCode err = PGXFileUtils::RunVerifiedScript(script, verified);
    PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
    if (err != 0) {
        const std::string result = Arg("Tolva_scriptResult");
        // On an engine error, any partial result from the script is logged to help diagnosis
        // before the user is alerted.
        if (!result.empty())
            LogMessage("Tolva_scriptResult result: " + Quoted(result) +
                       " [PGXProjectDialogObserver::DoPreflightAndUpload");
        LogMessage(std::string("RunScriptInEngine() failed in ") + kWhere + " [" + std::to_string(err) + "]");
        PGXDialogs::DoPreflightErrorAlert();
        return stopped("fullPreflightScriptError", "JavaScript error.");
    }
    const std::string result = Arg("Tolva_scriptResult");
    // When the alert helper accepts the result as a script message, the run ends with 1 and no
    // analytics event is sent.
    if (PGXDialogs::DoScriptMessageAlert(result)) {
        LogMessage("Preflight script error hit: PDF file creation failed");
        return 1;
    }
    const std::string gutCount = Arg("Tolva_gutPageCount");
    // The page count reported by the script updates the field before the out-of-spec check. The
    // field therefore changes even when the run then stops.
    if (!gutCount.empty()) SetPageCountText(gutCount);
    if (!result.empty()) {
        // The script names what is out of specification; the user is told why it stopped.
        LogMessage("The preflight found page items out of specification: " + Quoted(result) + " [" + kWhere +
                   "]");
        // The alert text is the script's untranslated result, then a blank line, then the
        // translated "upload stopped" text.
        PMString message(result);
        message.SetTranslatable(false);
        PMString stoppedText = Key("UploadProcessStopped");
        stoppedText.Translate();
        message.Append(PMString("\n\n"));
        message.Append(stoppedText);
        message.SetTranslatable(false);
        PGXDialogs::DoMessageAlert(message);
        return stopped("fullPreflightFail", "Preflight detected page items out-of-spec.");
    }

    IDFile pagesPDF, coverPDF;
    FileUtils::FileURLToSysFile(PMString(pagesURL), pagesPDF);
    FileUtils::FileURLToSysFile(PMString(coverURL), coverPDF);
    // Both files are there before the user is shown anything and before any request.
    if (!FileExists(pagesPDF) || !FileExists(coverPDF)) {
        // Each missing file is logged on its own line, so both can appear.
        if (!FileExists(pagesPDF))
            LogMessage("The guts PDF file does not exist: " + Quoted(pagesPDF.GetPath().string()));
        if (!FileExists(coverPDF))
            LogMessage("The cover PDF file does not exist: " + Quoted(coverPDF.GetPath().string()));
        PGXDialogs::DoUploadFailedAlert();
        SendRoadEvent("uploadFail", {{"projectID", projectID},
                                     {"result", "The preflight did not write both PDF files."},
                                     {"reason", "Print book upload failed."}});
        return 1;
    }

    PGXDialogs::DoBeforeViewingPDFFilesAlert();
    // The marks are taken after the notice and before the viewer opens, so changes saved while
    // viewing show up afterwards. If the viewer fails to open, the user only gets an alert and the
    // proof dialog still follows.
    const FileMark pagesBefore = MarkOf(pagesPDF), coverBefore = MarkOf(coverPDF);
    if (!PGXFileUtils::OpenPDFFileWin(pagesURL)) PGXDialogs::DoErrorDisplayingPDFAlert();
    if (!PGXFileUtils::OpenPDFFileWin(coverURL)) PGXDialogs::DoErrorDisplayingPDFAlert();
    // Declining the proof stops the upload with the pdfProofRejected event.
    if (!PGXDialogs::DoPDFProofDialog())
        return stopped("pdfProofRejected", "User cancelled upload after viewing PDF proof");

    // The bytes are compared, not only the sizes: an edit that keeps the size is caught.
    const FileMark pagesAfter = MarkOf(pagesPDF), coverAfter = MarkOf(coverPDF);
    if (!pagesAfter.exists || !coverAfter.exists) {
        // If both files are gone, only the cover is named.
        LogMessage(std::string("Can not upload: the ") + (!coverAfter.exists ? "cover" : "pages") +
                   " PDF file is missing after the proof. [" + kWhere + "]");
        PGXDialogs::DoUploadFailedAlert();
        SendRoadEvent("uploadFail", {{"projectID", projectID},
                                     {"result", "A PDF file was missing after the proof."},
                                     {"reason", "Print book upload failed."}});
        return 1;
    }
    const bool coverEdited = !(coverAfter == coverBefore);
    const bool pagesEdited = !(pagesAfter == pagesBefore);
    if (coverEdited || pagesEdited) {
        // With both files edited, the line reads: Can not upload due to edited PDF file(s):
        // "Cover" and "Pages".
        std::string line = "Can not upload due to edited PDF file(s): ";
        if (coverEdited) line += Quoted("Cover");
        if (coverEdited && pagesEdited) line += " and ";
        if (pagesEdited) line += Quoted("Pages");
        LogMessage(line);
        PGXDialogs::DoPDFWasEditedAlert();
        return stopped("pdfProofEdited", "User edited PDF file after viewing proof.");
    }

    // The sizes come from the post-proof marks, which equal the earlier ones at this point.
    if (pagesPDFSize) *pagesPDFSize = pagesAfter.size;
    if (coverPDFSize) *coverPDFSize = coverAfter.size;
    const std::string pagesPath = pagesPDF.GetPath().string(), coverPath = coverPDF.GetPath().string();
    if (pagesPDFPath) *pagesPDFPath = pagesPath;
    if (coverPDFPath) *coverPDFPath = coverPath;

    ProjectManager* manager = nullptr;
    BookItem* record = SelectedRecord(&manager);
    // Without a selected record and manager, the method returns 1 with no alert or event, although
    // the size and path outputs are already filled in.
    if (!record || !manager) return 1;
    // While the selection is changing, the record is not updated and the projects file is not
    // saved, but the upload still runs.
    if (!fSelectionChanging) {
        record->SetPDFPagesFilePath(pagesPath);
        record->SetPDFCoverFilePath(coverPath);
    }
    // DoUploadBookFiles sets the outcome. If it fails, the projects file is not saved.
    if (DoUploadBookFiles(pagesPath, coverPath, record, outcome) != 0) return 1;
    if (!fSelectionChanging) manager->SaveProjectsFile();
    return 0;
}
