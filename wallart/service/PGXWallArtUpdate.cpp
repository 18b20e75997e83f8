/*
 * Sets up the shared update handler for the wall-art plug-in and binds the update steps to its
 * foundation. PGXMakeWallArtUpdateEnv starts from the foundation environment and sets the
 * Panelcraft edition, rules and signing settings. It also sets no debug proxy, the session data's
 * URL reader and the update alerts. Default builds that environment once, and the default
 * PGXUpdateHandler constructor and the overloads without an environment use it. The update check,
 * the recovery of a missing data file and the data-folder download each make their own handler.
 * PGXConnectWallArtUpdates registers those three steps with the action component and the file
 * utilities, so they run only after it has been called.
 */
#include "wallart/service/PGXWallArtUpdate.h"

#include <memory>

#include "host/Session.h"
#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/update/PGXFoundationUpdateEnv.h"
#include "shared/update/PGXUpdateAlerts.h"
#include "wallart/foundation/PGXActionComponent.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

// Fills urls from the session's data. It returns false when the session has no IPGXBookData, and
// the caller then treats the update check as unable to run.
bool SessionURLs(PGXUpdateURLs& urls) {
    InterfacePtr<IPGXBookData> data(GetExecutionContextSession(), UseDefaultIID());
    if (!data) return false;
    urls.updatesFileURL = data->GetUpdatesFileURL();
    urls.validateHTTPS = data->GetValidateHTTPS();
    urls.downloadUpdaterURL = data->GetDownloadUpdaterURL();
    urls.overridesEnabled = data->GetURLOverridesEnabled();
    return true;
}

}  // namespace

PGXUpdateEnv PGXMakeWallArtUpdateEnv() {
    PGXUpdateEnv env = PGXMakeFoundationUpdateEnv();
    env.edition = &pgx::kPanelcraft;
    env.rules = PGXUpdateRules::Panelcraft();
    // The wall-art feed and downloads go straight to the service (no debug proxy).
    env.debugProxy = nullptr;
    env.bookData = &SessionURLs;
    env.alert = &PGXShowUpdateAlert;
    env.ask = &PGXAskUpdate;
    env.sign = PSSignSettings::Panelcraft(nullptr);
    return env;
}

// Built on first use and kept for the run; the default handler and the environment-free overloads
// share this one object.
PGXUpdateEnv& PGXUpdateEnv::Default() {
    static PGXUpdateEnv env = PGXMakeWallArtUpdateEnv();
    return env;
}

// Delegates to the environment constructor, so a default-made handler uses the wall-art settings.
PGXUpdateHandler::PGXUpdateHandler() : PGXUpdateHandler(PGXUpdateEnv::Default()) {}

// Returns false only when the environment has no URL reader or the reader fails. An invalid
// handler still returns true with result.valid false, and code, userIsUpdating and dataUpdated are
// left as they were.
bool PGXRunWallArtUpdateCheck(const PGXUpdateEnv& env, pgx::UpdateCheckResult& result) {
    PGXUpdateURLs urls;
    if (!env.bookData || !env.bookData(urls)) return false;
    PGXUpdateHandler handler(env);
    result.valid = handler.IsValid();
    if (!result.valid) return true;
    // Both flags start false, so result gets false for any flag GetIsUserUpdating leaves
    // untouched.
    bool updating = false;
    bool dataUpdated = false;
    result.code = handler.GetIsUserUpdating(updating, dataUpdated);
    result.userIsUpdating = updating;
    result.dataUpdated = dataUpdated;
    return true;
}

bool PGXRunWallArtUpdateCheck(pgx::UpdateCheckResult& result) {
    return PGXRunWallArtUpdateCheck(PGXUpdateEnv::Default(), result);
}

int32 PGXWallArtRecoverMissingDataFile(const PGXUpdateEnv& env, bool (*wantToUpdate)(), bool (*tryAgain)(),
                                       void (*folderUnusable)(const pgx::FolderFailure&), const IDFile& file,
                                       bool& downloadAttempted, bool& freshDataFolder) {
    // One handler (one reading of the feed) serves the first try and every retry; it is made
    // only once the user has accepted the download.
    std::unique_ptr<PGXUpdateHandler> handler;
    // The offer holds the three questions and the download step, and OfferFreshDataFolder decides
    // when each is asked.
    PGXSharedFileUtils::DataFolderOffer offer;
    offer.wantToUpdate = wantToUpdate;
    offer.tryAgain = tryAgain;
    offer.folderUnusable = folderUnusable;
    // The lambda captures handler and env by reference. That is sound only while
    // OfferFreshDataFolder runs, which is the whole life of offer.
    offer.download = [&](pgx::FolderFailure& unusable) -> int32 {
        // The first download builds the handler; later retries reuse it rather than reading the
        // feed again.
        if (!handler) handler = std::make_unique<PGXUpdateHandler>(env);
        return handler->DownloadTolvaData(unusable);
    };
    return PGXSharedFileUtils::OfferFreshDataFolder(file, offer, downloadAttempted, freshDataFolder);
}

int32 PGXWallArtRecoverMissingDataFile(const IDFile& file, bool& downloadAttempted, bool& freshDataFolder) {
    // Uses the default environment with the plug-in's own update, retry and unusable-folder
    // alerts.
    return PGXWallArtRecoverMissingDataFile(
        PGXUpdateEnv::Default(), &PGXDialogs::DoWantToUpdateDataFilesAlert,
        &PGXDialogs::DoDataUpdateFailedAlert, &PGXDialogs::DoDataFolderUnusableAlert, file, downloadAttempted,
        freshDataFolder);
}

int32 PGXWallArtDownloadDataFolder() {
    // A default-made handler uses PGXUpdateEnv::Default(), and the download is asked for with an
    // empty string.
    PGXUpdateHandler handler;
    return handler.DownloadTolvaDataUpdateAndInstall(std::string());
}

// Must run before the project action or the file utilities need these steps; until then they have
// nothing registered.
void PGXConnectWallArtUpdates() {
    PGXActionComponent::SetUpdateCheck(&PGXRunWallArtUpdateCheck);
    PGXFileUtils::SetMissingFileRecovery(&PGXWallArtRecoverMissingDataFile);
    PGXFileUtils::SetDataFolderDownload(&PGXWallArtDownloadDataFolder);
}
