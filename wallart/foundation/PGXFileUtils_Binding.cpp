// The wall-art plug-in's binding of the shared foundation.
#include "shared/events/PGXEventsEdition.h"
#include "shared/foundation/PGXSessionDataAccess.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

// Adapters for the binding. This one forwards the detail text; the next converts the std::string
// code into a PMString for the alert.
void NoInternetAlert(const PMString& detail) { PGXDialogs::DoNoInternetConnectionAlert(detail); }
void UpdaterUnexpectedError(const std::string& code) { PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString(code.c_str())); }
// Forwards the optional out-pointers as they are, so the binding's callers may pass null for
// either flag.
int32 DataFileMissing(const IDFile& file, bool* attempted, bool* fresh) {
    return PGXFileUtils::HandleTolvaDataFileMissing(file, attempted, fresh);
}

}  // namespace

// Fills one FoundationBinding with the wall-art edition, its events texts, the session accessors
// over IPGXBookData, the alert routines and the SSL error event name, then hands it to
// BindFoundation. The header calls this during static initialisation to set
// kPGXWallArtFoundationBound.
bool PGXBindWallArtFoundation() {
    pgx::FoundationBinding binding;
    binding.edition = &pgx::kPanelcraft;
    binding.eventsTexts = &PGXPanelcraftEventsEdition;
    binding.eventsURL = &pgx::SessionDataAccess<IPGXBookData>::EventsURL;
    binding.noInternetAlert = &NoInternetAlert;
    binding.loggedInUserName = &pgx::SessionDataAccess<IPGXBookData>::LoggedInUserName;
    binding.dataFileMissing = &DataFileMissing;
    binding.wantToUpdateDataFiles = &PGXDialogs::DoWantToUpdateDataFilesAlert;
    binding.updaterUnexpectedError = &UpdaterUnexpectedError;
    binding.failedOperationDueToBadData = &PGXDialogs::DoFailedOperationDueToBadDataAlert;
    binding.downloadDataFolder = &PGXFileUtils::DownloadDataFolder;
    binding.hasSessionData = &pgx::SessionDataAccess<IPGXBookData>::Present;
    binding.helpURLOverride = &pgx::SessionDataAccess<IPGXBookData>::HelpURL;
    binding.sslErrorEventName = "KVRN_SSL_Error";
    return pgx::BindFoundation(binding);
}
