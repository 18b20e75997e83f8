// What the data-folder script routines need from the alert routines and the update handler,
// behind one small table so that the lookup and recovery can be driven without either. An
// empty entry means the plug-in's own: the PGXDialogs alert, a PGXUpdateHandler made for the
// download; tests install their own entries.
#pragma once

#include <functional>
#include <string>

#include "host/HostTypes.h"
#include "shared/PGXPathUtils.h"

struct PGXScriptServices {
    // PGXDialogs::DoWantToUpdateDataFilesAlert: true for "Update".
    std::function<bool()> wantToUpdateDataFiles;
    // PGXDialogs::DoDataUpdateFailedAlert: true for "Try again".
    std::function<bool()> dataUpdateFailed;
    // PGXDialogs::DoUpdaterUnexpectedErrorAlert with an error-code text.
    std::function<void(const std::string& errorCode)> updaterUnexpectedError;
    // PGXDialogs::DoFailedOperationDueToBadDataAlert.
    std::function<void()> failedOperationDueToBadData;
    // PGXDialogs::DoPreflightErrorAlert.
    std::function<void()> preflightError;
    // PGXDialogs::DoBoundsLoaderScriptErrorAlert.
    std::function<void()> boundsLoaderScriptError;
    // A PGXUpdateHandler made for one download: DownloadTolvaDataUpdateAndInstall with an
    // empty address. 0 when a fresh data folder was installed; on a failure because a folder
    // of ours could not be made or written, unusable receives it (GetFolderFailure).
    std::function<int32(pgx::FolderFailure& unusable)> downloadTolvaData;
    // PGXDialogs::DoDataFolderUnusableAlert with the folder and the system's reason.
    std::function<void(const pgx::FolderFailure& unusable)> dataFolderUnusable;
    // The cached update feed's ISBN terms and own-ISBN addresses (PGXFileUtils::GetISBNTermsURL
    // and PGXFileUtils::GetUseOwnISBNURL).
    std::function<std::string()> isbnTermsURL;
    std::function<std::string()> useOwnISBNURL;
};

// The table in use. Returns the previous one.
PGXScriptServices SetPGXScriptServices(PGXScriptServices services);
const PGXScriptServices& GetPGXScriptServices();

// The entries above (or the plug-in's own alerts and download when empty), as the foundation
// binding hands them to the shared script lookup.
bool PGXBookAskWantToUpdateDataFiles();
void PGXBookShowUpdaterUnexpectedError(const std::string& code);
void PGXBookShowFailedOperationDueToBadData();
int32 PGXBookDownloadTolvaData();
