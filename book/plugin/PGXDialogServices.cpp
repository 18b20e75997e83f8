/*
 * At start-up, connects the plug-in's alert routines to the update environment and to the
 * data-folder script table, installs the recovery for missing data-folder files, and gives the
 * project action its update check and tree-node selection. PGXConnectDialogServices copies the
 * current script table, fills in only those of its handled entries that are still empty, and
 * writes the copy back. Entries installed earlier, for example by tests, therefore survive.
 */
#include "book/plugin/PGXDialogServices.h"

#include "book/data/PGXBookDataEnv.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXScriptServices.h"
#include "book/service/PGXUpdateHandler.h"
#include "shared/update/PGXUpdateAlerts.h"

namespace {

// Marks the text as not translatable, so an error-code text is shown exactly as given rather than
// looked up as a key.
PMString Plain(const std::string& text) {
    PMString s(text);
    s.SetTranslatable(false);
    return s;
}

// The update handler needs all four entries; if any one is unset, neither the check nor the
// download runs.
bool UpdateEnvReady(const PGXUpdateEnv& env) { return env.bookData && env.log && env.alert && env.ask; }

}  // namespace

// Answers false only when the environment is not ready. Otherwise it answers true, and when the
// handler did not initialise, result.valid is false and the other fields are left untouched.
bool PGXRunUpdateCheck(PGXActionComponent::UpdateCheckResult& result) {
    if (!UpdateEnvReady(PGXUpdateEnv::Default())) return false;
    PGXUpdateHandler handler;
    result.valid = handler.IsValid();
    if (!result.valid) return true;
    bool updating = false, dataUpdated = false;
    result.code = handler.GetIsUserUpdating(updating, dataUpdated);
    result.userIsUpdating = updating;
    result.dataUpdated = dataUpdated;
    return true;
}

void PGXConnectDialogServices() {
    PGXUpdateEnv& env = PGXUpdateEnv::Default();
    env.alert = &PGXShowUpdateAlert;
    env.ask = &PGXAskUpdate;

    // Works on a copy so that only empty entries are replaced; the table returned by
    // SetPGXScriptServices is discarded.
    PGXScriptServices services = GetPGXScriptServices();
    if (!services.wantToUpdateDataFiles) services.wantToUpdateDataFiles = [] { return PGXDialogs::DoWantToUpdateDataFilesAlert(); };
    if (!services.dataUpdateFailed) services.dataUpdateFailed = [] { return PGXDialogs::DoDataUpdateFailedAlert(); };
    if (!services.updaterUnexpectedError)
        services.updaterUnexpectedError = [](const std::string& code) { PGXDialogs::DoUpdaterUnexpectedErrorAlert(Plain(code)); };
    if (!services.failedOperationDueToBadData)
        services.failedOperationDueToBadData = [] { PGXDialogs::DoFailedOperationDueToBadDataAlert(); };
    if (!services.preflightError) services.preflightError = [] { PGXDialogs::DoPreflightErrorAlert(); };
    if (!services.downloadTolvaData) {
        // Answers 1 without touching unusable when the update environment is not ready; otherwise
        // the handler's own result comes back.
        services.downloadTolvaData = [](pgx::FolderFailure& unusable) -> int32 {
            if (!UpdateEnvReady(PGXUpdateEnv::Default())) return 1;
            PGXUpdateHandler handler;
            return handler.DownloadTolvaData(unusable);
        };
    }
    SetPGXScriptServices(std::move(services));

    // The product tables' recovery of a missing data-folder file downloads a fresh folder.
    PGXBookDataEnv::SetMissingHandler([](const IDFile& file, bool& downloadAttempted, bool& freshDataFolder) {
        return PGXFileUtils::HandleTolvaDataFileMissing(file, &downloadAttempted, &freshDataFolder);
    });

    PGXActionComponent::SetUpdateCheck(&PGXRunUpdateCheck);
    PGXActionComponent::SetTreeNodeSelector(&PGXProjectDialogController::AutoSelectTreeViewNode);
}
