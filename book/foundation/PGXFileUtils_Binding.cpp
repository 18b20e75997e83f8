// The book plug-in's binding of the shared foundation, and its cached product file.
#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXScriptServices.h"
#include "shared/events/PGXEventsEdition.h"
#include "shared/foundation/PGXSessionDataAccess.h"

namespace {

// Wraps the dialog call in a plain function so its address can be stored in the foundation
// binding.
void NoInternetAlert(const PMString& detail) { PGXDialogs::DoNoInternetConnectionAlert(detail); }

}  // namespace

// Fills the binding with the book plug-in's edition, texts and callbacks, then hands it to
// BindFoundation, whose result is returned.
bool PGXBindBookFoundation() {
    pgx::FoundationBinding binding;
    binding.edition = &pgx::kLeafcraft;
    binding.eventsTexts = &PGXLeafcraftEventsEdition;
    binding.eventsURL = &pgx::SessionDataAccess<IPGXBookData>::EventsURL;
    binding.noInternetAlert = &NoInternetAlert;
    binding.loggedInUserName = &pgx::SessionDataAccess<IPGXBookData>::LoggedInUserName;
    // Shared code that finds a data file missing is sent to the book plug-in's recovery, with its
    // alerts and download.
    binding.dataFileMissing = &PGXFileUtils::HandleTolvaDataFileMissing;
    binding.wantToUpdateDataFiles = &PGXBookAskWantToUpdateDataFiles;
    binding.updaterUnexpectedError = &PGXBookShowUpdaterUnexpectedError;
    binding.failedOperationDueToBadData = &PGXBookShowFailedOperationDueToBadData;
    // The entry bound here drops the folder-failure detail that DownloadTolvaData fills in and
    // returns only the code.
    binding.downloadDataFolder = &PGXBookDownloadTolvaData;
    binding.hasSessionData = &pgx::SessionDataAccess<IPGXBookData>::Present;
    binding.sslErrorEventName = "LKF_SSL_Error";
    return pgx::BindFoundation(binding);
}

// The code and the file come straight from GetCachedProductFile.
int32 PGXFileUtils::GetCachedVolumePricesXMLFile(IDFile& fileOut) {
    return GetCachedProductFile("GetCachedVolumePricesXMLFile", fileOut);
}
