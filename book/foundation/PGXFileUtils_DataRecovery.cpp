// The book plug-in's recovery of a missing data-folder file (its alerts and a download by its
// update handler, or the entries of the table tests install), and the two fixed script
// texts of the book workflow.

#include <utility>

#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXScriptServices.h"
#include "book/service/PGXUpdateHandler.h"
#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"

namespace {

// Wraps a value in double quotes for the log messages below.
std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

bool Exists(const IDFile& f) { return FileUtils::DoesFileExist(f); }

// --- the table of alerts and the download ------------------------------------------------

PGXScriptServices& Services() {
    // Built on first use, so calls made before main, such as the foundation binding, find the
    // table already constructed.
    static PGXScriptServices services;
    return services;
}

// Each entry of the table, or the plug-in's own alert and update handler when it is empty.
bool AskWantToUpdateDataFiles() {
    const auto& s = GetPGXScriptServices();
    return s.wantToUpdateDataFiles ? s.wantToUpdateDataFiles() : PGXDialogs::DoWantToUpdateDataFilesAlert();
}
bool AskDataUpdateFailed() {
    const auto& s = GetPGXScriptServices();
    return s.dataUpdateFailed ? s.dataUpdateFailed() : PGXDialogs::DoDataUpdateFailedAlert();
}
void ShowUpdaterUnexpectedError(const std::string& code) {
    const auto& s = GetPGXScriptServices();
    if (s.updaterUnexpectedError) {
        s.updaterUnexpectedError(code);
    } else {
        PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString(code.c_str()));
    }
}
void ShowFailedOperationDueToBadData() {
    const auto& s = GetPGXScriptServices();
    if (s.failedOperationDueToBadData) {
        s.failedOperationDueToBadData();
    } else {
        PGXDialogs::DoFailedOperationDueToBadDataAlert();
    }
}
// Without a table entry, a new update handler is made for each download.
int32 DownloadTolvaData(pgx::FolderFailure& unusable) {
    const auto& s = GetPGXScriptServices();
    if (s.downloadTolvaData) return s.downloadTolvaData(unusable);
    PGXUpdateHandler handler;
    return handler.DownloadTolvaData(unusable);
}
void ShowDataFolderUnusable(const pgx::FolderFailure& unusable) {
    const auto& s = GetPGXScriptServices();
    if (s.dataFolderUnusable) {
        s.dataFolderUnusable(unusable);
    } else {
        PGXDialogs::DoDataFolderUnusableAlert(unusable);
    }
}

// The answer is preset to "f", switched to "t" when the front document's keywords contain the
// number pattern, and set to the error text if the script throws.
constexpr const char* kIsTolvaDocSnippet =
    "app.scriptArgs.set(\"Tolva_IsTolvaDoc\", \"f\");try{if (app.activeDocument.metadataPreferences.keywords."
    "toString().search(/\\d+\\.\\d+\\.\\d+\\.\\d+d\\d+/) >= 0)app.scriptArgs.set(\"Tolva_IsTolvaDoc\", \"t\");}"
    "catch(e){app.scriptArgs.set(\"Tolva_IsTolvaDoc\", e.toString())}";

// Script text and argument names are used as they are, so they are marked not translatable.
PMString NotTranslated(const std::string& utf8) {
    PMString s = PGXFileUtils::UTF8StrToPMString(utf8, true);
    s.SetTranslatable(false);
    return s;
}

}  // namespace

// Returns the table that was in place, so a caller can put it back afterwards.
PGXScriptServices SetPGXScriptServices(PGXScriptServices services) { return std::exchange(Services(), std::move(services)); }

const PGXScriptServices& GetPGXScriptServices() { return Services(); }

// The plug-in's own entries, for the shared script lookup through the foundation binding.
bool PGXBookAskWantToUpdateDataFiles() { return AskWantToUpdateDataFiles(); }
void PGXBookShowUpdaterUnexpectedError(const std::string& code) { ShowUpdaterUnexpectedError(code); }
void PGXBookShowFailedOperationDueToBadData() { ShowFailedOperationDueToBadData(); }
// The folder-failure detail is dropped; only the download code is returned.
int32 PGXBookDownloadTolvaData() {
    pgx::FolderFailure unusable;
    return DownloadTolvaData(unusable);
}

int32 PGXFileUtils::HandleTolvaDataFileMissing(const IDFile& file, bool* downloadAttemptedOut,
                                               bool* freshDataFolderOut) {
    bool attempted = false;
    bool fresh = false;
    int32 result = 0;
    // A file that exists returns 0 with both flags false and shows nothing.
    if (!Exists(file)) {
        LogMessage("PGXFileUtils::HandleTolvaDataFileMissing() missing file: " + Quoted(file.GetString()) + ".");
        DataFolderOffer offer;
        offer.wantToUpdate = &AskWantToUpdateDataFiles;
        offer.tryAgain = &AskDataUpdateFailed;
        offer.download = &DownloadTolvaData;
        offer.folderUnusable = &ShowDataFolderUnusable;
        // The four callbacks route each step of the offer through the table entries or the
        // plug-in's own alerts and download handler.
        result = OfferFreshDataFolder(file, offer, attempted, fresh);
    }
    // Either out pointer may be null; any that is given is written on every path.
    if (downloadAttemptedOut) *downloadAttemptedOut = attempted;
    if (freshDataFolderOut) *freshDataFolderOut = fresh;
    return result;
}

bool PGXFileUtils::GetIsTolvaDocumentFrontmost() {
    auto& args = host::ScriptArgs::Instance();
    // The script arguments are saved before the snippet writes its answer and restored on the
    // single exit below, so the snippet's value does not outlive the call.
    args.Save();
    bool result = false;
    // The question the host answers before the snippet runs: is there a front document?
    host::DocumentList* docs = host::DocumentList::GetAppDocumentList();
    // Without an active document the snippet is not run and the result is false.
    if (docs && docs->GetActiveDocument()) {
        PMString engine("main");
        const ErrorCode e = host::ScriptEngine::Instance().RunScriptInEngine(engine, NotTranslated(kIsTolvaDocSnippet));
        if (e != 0) {
            LogMessage("RunScriptInEngine() failed in PGXFileUtils::GetIsTolvaDocumentFrontmost(). [" + std::to_string(e) + "]");
        } else {
            const PMString name = NotTranslated("Tolva_IsTolvaDoc");
            // An undefined argument is treated as an empty answer and logged.
            const std::string answer = args.IsDefined(name) ? PMStringToUTF8Str(args.Get(name)) : std::string();
            if (answer.empty()) {
                LogMessage("RunScriptInEngine() returned empty string in PGXFileUtils::GetIsTolvaDocumentFrontmost().");
            } else if (answer == "t") {
                result = true;
            } else if (answer != "f") {
                LogMessage("RunScriptInEngine() in PGXFileUtils::GetIsTolvaDocumentFrontmost() returned: " + Quoted(answer) + ".");
            }
        }
    }
    args.Restore();
    return result;
}

bool PGXFileUtils::OpenPDFFileWin(const std::string& fileURL) {
    auto& args = host::ScriptArgs::Instance();
    const PMString name = NotTranslated("Tolva_PDFOpened");
    // The flag is preset to "f", so it stays "f" unless execute() reports success.
    args.Set(name, PMString("f"));
    const std::string path = FileURLToURIPath(fileURL, true);
    // The path goes into the script through ToScriptStringLiteral, so quotes in it can't end the
    // literal early.
    const std::string script = "var r = File(" + ToScriptStringLiteral(path) + ").execute();\n" +
                               "if (r) app.scriptArgs.set(\"Tolva_PDFOpened\", \"t\");\n";
    const ErrorCode e = host::ScriptEngine::Instance().RunScriptInEngine(PMString("main"), NotTranslated(script));
    if (e != 0) {
        LogMessage("RunScriptInEngine() failed to run the script in PGXFileUtils::OpenPDFFileWin(). [" + std::to_string(e) + "]");
        return false;
    }
    // Returns true only when the script ran and left the flag set to "t".
    if (!args.IsDefined(name)) return false;
    if (PMStringToUTF8Str(args.Get(name)) == "t") return true;
    LogMessage("RunScriptInEngine() in PGXFileUtils::OpenPDFFileWin() failed to open PDF file.");
    return false;
}
