// The alert routines both plug-ins have alike, over the plug-in's own catalogue (whose rows for
// them come from PGXSharedAlertRows). Included at the end of each plug-in's PGXDialogs.h, which
// declares them among its alerts; each plug-in defines ShowCatalogueRow with its catalogue and
// edition.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/PMString.h"
#include "shared/dialogs/PGXAlertComposer.h"

namespace PGXDialogs {

// Shows the row of the plug-in's catalogue with the caller's values: the index of the button
// pressed (0 for the first), as the alert dialog answers.
int16 ShowCatalogueRow(const std::string& rowName, const std::vector<pgx::AlertArg>& args = {});

inline void DoErrorGettingHelpAlert() {
    ShowCatalogueRow("ErrorGettingHelp");
}
inline void DoMessageAlert(PMString message) {
    ShowCatalogueRow("Message", {pgx::AlertText(std::move(message))});
}
inline void DoNoInternetConnectionAlert(PMString detail) {
    ShowCatalogueRow("NoInternetConnection", {pgx::AlertText(std::move(detail))});
}
inline void DoCantConnectToTolvaUpdatesAlert() {
    ShowCatalogueRow("CantConnectToTolvaUpdates");
}
inline bool DoOptionalPlugInUpdateAlert() {
    return ShowCatalogueRow("OptionalPlugInUpdate") == 0;
}
inline bool DoMandatoryPlugInUpdateAlert() {
    return ShowCatalogueRow("MandatoryPlugInUpdate") == 0;
}
inline void DoUpdaterUnexpectedErrorAlert(PMString errorCode) {
    ShowCatalogueRow("UpdaterUnexpectedError", {pgx::AlertText(std::move(errorCode))});
}
inline int16 DoDeleteProjectItemConfirmAlert() {
    return ShowCatalogueRow("DeleteProjectItemConfirm");
}
inline void DoPreflightErrorAlert() {
    ShowCatalogueRow("PreflightError");
}
inline void DoUnknownServerLoginErrorAlert() {
    ShowCatalogueRow("UnknownServerLoginError");
}
inline void DoUnknownInternalLoginErrorAlert() {
    ShowCatalogueRow("UnknownInternalLoginError");
}
inline int16 DoReallyLogOutNowAlert() {
    return ShowCatalogueRow("ReallyLogOutNow");
}
inline void DoUploadSuccessfulAlert() {
    ShowCatalogueRow("UploadSuccessful");
}
inline void DoCanOnlyLinkToINDDFileAlert() {
    ShowCatalogueRow("CanOnlyLinkToINDDFile");
}
inline void DoErrorOpeningJoinTodayAlert() {
    ShowCatalogueRow("ErrorOpeningJoinToday");
}
inline void DoUploadFailedAlert() {
    ShowCatalogueRow("UploadFailed");
}
inline void DoLinkingErrorAlert() {
    ShowCatalogueRow("LinkingError");
}
inline void DoSaveConvertedDocUploadAlert(PMString documentName) {
    ShowCatalogueRow("SaveConvertedDocUpload", {pgx::AlertText(std::move(documentName))});
}
inline bool DoMandatoryDataUpdateAlert() {
    return ShowCatalogueRow("MandatoryDataUpdate") == 0;
}
inline bool DoOptionalDataUpdateAlert() {
    return ShowCatalogueRow("OptionalDataUpdate") == 0;
}
inline bool DoWantToUpdateDataFilesAlert() {
    return ShowCatalogueRow("WantToUpdateDataFiles") == 0;
}
inline bool DoDataUpdateFailedAlert() {
    return ShowCatalogueRow("DataUpdateFailed") == 0;
}
inline void DoFailedOperationDueToBadDataAlert() {
    ShowCatalogueRow("FailedOperationDueToBadData");
}
inline void DoMissingUpdatesXMLFileAlert() {
    ShowCatalogueRow("MissingUpdatesXMLFile");
}

}  // namespace PGXDialogs
