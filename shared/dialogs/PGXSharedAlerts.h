// The alert routines both plug-ins have alike, over the plug-in's own catalogue (whose rows for
// them come from PGXSharedAlertRows). Included at the end of each plug-in's PGXDialogs.h, which
// declares them among its alerts; each plug-in defines PlugInCatalogue and PlugInEdition.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/PMString.h"
#include "host/Session.h"
#include "shared/IPGXSessionData.h"
#include "shared/PGXPathUtils.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/dialogs/PGXAlertComposer.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/service/PGXUploadSuccess.h"

namespace PGXDialogs {

// --- The plug-in's catalogue, for tests and for the routines below ------------------------------

using AlertContent = pgx::AlertContent;
using ResultKind = pgx::AlertResultKind;
using AlertArg = pgx::AlertArg;

// The plug-in's own: its catalogue (the shared rows and its own) and its edition.
const pgx::AlertCatalogue& PlugInCatalogue();
const pgx::Edition& PlugInEdition();

// The catalogue's row names (the function names without "Do" and "Alert").
inline std::vector<std::string> CatalogueRowNames() { return pgx::AlertRowNames(PlugInCatalogue()); }
inline ResultKind CatalogueResultKind(const std::string& rowName) {
    return pgx::AlertRowResult(PlugInCatalogue(), rowName);
}
// Composes a row with the caller's values; false for an unknown row.
inline bool ComposeAlert(const std::string& rowName, const std::vector<AlertArg>& args, AlertContent& out) {
    return pgx::ComposeAlert(PlugInEdition(), PlugInCatalogue(), rowName, args, out);
}
// Every translation key a row uses (message parts, parameter keys, buttons, title).
inline std::vector<std::string> CatalogueRowKeys(const std::string& rowName) {
    return pgx::AlertRowKeys(PlugInEdition(), PlugInCatalogue(), rowName);
}

// Debug: every alert in turn, with sample values.
void DoShowAllAlerts();

// Shows the row of the plug-in's catalogue with the caller's values: the index of the button
// pressed (0 for the first), as the alert dialog answers.
inline int16 ShowCatalogueRow(const std::string& rowName, const std::vector<pgx::AlertArg>& args = {}) {
    return pgx::ShowCatalogueAlert(PlugInEdition(), PlugInCatalogue(), rowName, args);
}

// The alert dialog itself. Answers the index of the button pressed (0 to 3), 0 when the alert
// is suppressed (or what the user answered when suppressing it), -1 when it cannot be shown.
inline int16 DoAlert(const PMString& message, const PMString& button1, const PMString& button2,
                     const PMString& button3, const PMString& button4, const int32& dontShowID,
                     const PMString& title, int16 iconID) {
    return pgx::DoAlert(PlugInEdition(), message, button1, button2, button3, button4, dontShowID, title, iconID);
}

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
// A template could not be made because its file could not be written; file: the file.
inline void DoTemplateFileNotWrittenAlert(PMString file) {
    ShowCatalogueRow("TemplateFileNotWritten", {pgx::AlertText(std::move(file))});
}
// "Projects.xml" could not be read and a new list was started; keptAs: where the old file is.
inline void DoProjectsFileUnreadableAlert(PMString keptAs) {
    ShowCatalogueRow("ProjectsFileUnreadable", {pgx::AlertText(std::move(keptAs))});
}
// The project action could not make or read the plug-in's data folder: the folder, and the
// system's reason.
inline void DoDataFolderUnusableAlert(PMString folder, PMString reason) {
    ShowCatalogueRow("DataFolderUnusable",
                     {pgx::AlertText(std::move(folder)), pgx::AlertText(std::move(reason))});
}
// The same for a folder of ours that a data update could not make or write.
inline void DoDataFolderUnusableAlert(const pgx::FolderFailure& unusable) {
    DoDataFolderUnusableAlert(pgx::DataText(unusable.folder.string()),
                              pgx::DataText(pgx::SystemErrorText(unusable.error)));
}
// A write of the projects file failed: the user hears it once per session (the session data
// keeps that they did), with the file and the system's reason; what they were doing goes on.
inline void DoProjectsFileNotSavedAlert(const std::string& file, int error) {
    InterfacePtr<pgx::IPGXSessionData> data(GetExecutionContextSession(),
                                            PlugInEdition().prefix + pgx::IPGXSessionData::kIIDOffset);
    if (data) {
        if (data->GetProjectsFileNotSavedTold()) return;
        data->SetProjectsFileNotSavedTold(true);
    }
    ShowCatalogueRow("ProjectsFileNotSaved", {pgx::AlertText(pgx::DataText(file)),
                                              pgx::AlertText(pgx::DataText(pgx::SystemErrorText(error)))});
}
// The files to upload could not be prepared: the folder their chunks needed could not be made.
inline void DoUploadFilesNotPreparedAlert(const std::string& folder, int error) {
    ShowCatalogueRow("UploadFilesNotPrepared", {pgx::AlertText(pgx::DataText(folder)),
                                                pgx::AlertText(pgx::DataText(pgx::SystemErrorText(error)))});
}
// A downloaded installer failed its check and was not started; path: where it is kept.
inline void DoInstallerNotVerifiedAlert(PMString path) {
    ShowCatalogueRow("InstallerNotVerified", {pgx::AlertText(std::move(path))});
}
inline int16 DoDeleteProjectItemConfirmAlert() {
    return ShowCatalogueRow("DeleteProjectItemConfirm");
}
inline void DoPreflightErrorAlert() {
    ShowCatalogueRow("PreflightError");
}
// A data-folder script's answer that is a message for the user as it stands: "%LOCALIZED%"
// and the text (a file the script could not write, with the system's reason). It is shown in
// one alert and the answer is true; any other answer shows nothing and is false.
inline bool DoScriptMessageAlert(const std::string& scriptResult) {
    static constexpr char kLocalized[] = "%LOCALIZED%";
    if (scriptResult.rfind(kLocalized, 0) != 0) return false;
    DoAlert(pgx::DataText(scriptResult.substr(sizeof kLocalized - 1)), PMString(), PMString(), PMString(),
            PMString(), 0, pgx::TranslatableKey(PlugInEdition().prefix, pgx::alertrows::kStandardTitle),
            pgx::kAlertIconWarning);
    return true;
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
// how: what happened to the upload whose files the service holds; pageURL: the page's address
// the browser did not open (kPageNotOpened only).
inline void DoUploadSuccessfulAlert(PGXUploadSuccess how, PMString pageURL) {
    switch (how) {
        case PGXUploadSuccess::kPageOpens:
            ShowCatalogueRow("UploadSuccessful");
            break;
        case PGXUploadSuccess::kPageNotOpened:
            ShowCatalogueRow("UploadSuccessfulPageNotOpened", {pgx::AlertText(std::move(pageURL))});
            break;
        case PGXUploadSuccess::kNoPageAddress:
            ShowCatalogueRow("UploadSuccessfulInAccount");
            break;
        case PGXUploadSuccess::kNotFinal:
            ShowCatalogueRow("UploadSuccessfulNoPage");
            break;
    }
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
