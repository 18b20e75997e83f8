// Every message the wall-art plug-in shows: one function per alert, composed by the shared
// alert composer from the wall-art rows and shown with the plug-in's alert dialog; and the
// debug routine that shows them all.
#pragma once

#include <string>
#include <vector>

#include "host/PMString.h"
#include "shared/dialogs/PGXAlertComposer.h"
#include "shared/service/PGXUploadSuccess.h"

namespace PGXDialogs {


void DoQZAppLaunchFailedWarningAlert();
void DoErrorGettingHelpAlert();
void DoMessageAlert(PMString message);
void DoNoInternetConnectionAlert(PMString detail);
void DoCantConnectToTolvaUpdatesAlert();
void DoOptionalPlugInUpdateNonAdminAlert();
bool DoOptionalPlugInUpdateAlert();
void DoMandatoryPlugInUpdateNonAdminAlert();
bool DoMandatoryPlugInUpdateAlert();
void DoUpdaterUnexpectedErrorAlert(PMString errorCode);
// A downloaded installer failed its check and was not started; path: where it is kept.
void DoInstallerNotVerifiedAlert(PMString path);
// "Projects.xml" could not be read and a new list was started; keptAs: where the old file is.
void DoProjectsFileUnreadableAlert(PMString keptAs);
// A template could not be made because its file could not be written; file: the file.
void DoTemplateFileNotWrittenAlert(PMString file);
int16 DoReplaceWallArtTemplateAlert();
int16 DoDeleteProjectItemConfirmAlert();
void DoPreflightErrorAlert();
// What the preflight found that stops the upload (the findings are shown as they are).
void DoPreflightBlockedUploadAlert(PMString findings);
void DoCannotFindWallArtINDDFileAlert();
void DoUnknownServerLoginErrorAlert();
void DoUnknownInternalLoginErrorAlert();
int16 DoReallyLogOutNowAlert();
void DoUploadSuccessfulAlert(PGXUploadSuccess how = PGXUploadSuccess::kPageOpens,
                             PMString pageURL = PMString());
void DoCanOnlyLinkToINDDFileAlert();
void DoErrorOpeningJoinTodayAlert();
void DoUploadFailedAlert();
void DoCantChangeWallArtTemplateExistsAlert();
void DoErrorPreparingForUploadAlert();
void DoOpenMissingWallArtDocFileAlert();
void DoRelinkSuccessfulAlert();
void DoRelinkDisallowedAlert();
void DoLinkingErrorAlert();
void DoSaveConvertedDocBeforeOpenAlert(PMString documentName);
void DoSaveConvertedDocUploadAlert(PMString documentName);
void DoSaveConvertedDocAfterOpenAlert();
bool DoMandatoryDataUpdateAlert();
bool DoOptionalDataUpdateAlert();
bool DoWantToUpdateDataFilesAlert();
bool DoDataUpdateFailedAlert();
void DoFailedOperationDueToBadDataAlert();
void DoMissingUpdatesXMLFileAlert();
int16 DoMustSaveBeforeLinkAlert(bool mustSave);
void DoTitleTextRestrictionsAlert();

}  // namespace PGXDialogs

#include "shared/dialogs/PGXSharedAlerts.h"  // the routines both plug-ins have alike
