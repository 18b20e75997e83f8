// Every message the book plug-in shows: one function per alert, composed from translation
// keys and the caller's values and shown with the plug-in's alert dialog; the PDF proof and
// ISBN dialog entries; the debug routine that shows every alert.
#pragma once

#include <string>
#include <vector>

#include "host/PMString.h"
#include "shared/dialogs/PGXAlertComposer.h"
#include "shared/dialogs/PGXAlertDialog.h"
#include "shared/service/PGXUploadSuccess.h"

namespace PGXDialogs {

int16 DoCustomAlert(const PMString& message, const PMString& button1, const PMString& button2,
                    const PMString& button3, const PMString& button4, const int32& dontShowID,
                    const PMString& title, int16 iconID);

// Questions.
bool DoOptionalPlugInUpdateAlert();
bool DoMandatoryPlugInUpdateAlert();
bool DoMandatoryDataUpdateAlert();
bool DoOptionalDataUpdateAlert();
bool DoWantToUpdateDataFilesAlert();
bool DoDataUpdateFailedAlert();
int16 DoReplacePagesTemplateAlert();
int16 DoReplaceCoverTemplateAlert();
int16 DoDeleteProjectItemConfirmAlert();
int16 DoReallyLogOutNowAlert();
int16 DoBeforeCoverCreationAlert();
int16 DoConfirmAddingISBNAlert();
int16 DoConfirmAddingISBNTradeBookAlert();
int16 DoVisitLargeOrderWebpageAlert();

// Messages.
void DoMessageAlert(PMString message);
void DoCantConnectToTolvaUpdatesAlert();
// A downloaded installer failed its check and was not started; path: where it is kept.
void DoInstallerNotVerifiedAlert(PMString path);
// "Projects.xml" could not be read and a new list was started; keptAs: where the old file is.
void DoProjectsFileUnreadableAlert(PMString keptAs);
// A template could not be made because its file could not be written; file: the file.
void DoTemplateFileNotWrittenAlert(PMString file);
void DoUpdaterUnexpectedErrorAlert(PMString errorCode);
void DoOptionalUpdateNonAdminAlert();
void DoMandatoryUpdateNonAdminAlert();
void DoMissingUpdatesXMLFileAlert();
void DoShowDownloadProgressTextsAlert();
void DoCannotUpdatePDFPresetAlert();
void DoFailedOperationDueToBadDataAlert();
void DoNoInternetConnectionAlert(PMString detail);
void DoErrorGettingHelpAlert();
void DoErrorOpeningJoinTodayAlert();
void DoUnknownServerLoginErrorAlert();
void DoUnknownInternalLoginErrorAlert();
void DoRemoveLegacyBrochureBookAlert(PMString bookTypeName);
void DoRemoveLegacyBrochureOrMagazineBookAlert();
void DoRemoveLegacyLetterBookAlert();
void DoPhotoToTradeBookAlert(PMString oldSizeName, PMString newSizeName);
void DoCantChangeBookSizeAlert();
void DoCantChangeCoverTypeAlert();
void DoCantChangePaperTypeAlert();
void DoCantChangePageCountAlert(PMString firstCount, PMString secondCount);
void DoMod4PageCountMatchedAlert(PMString sizeName, int32 pageCount, int32 maxPageCount);
void DoMod6PageCountMatchedAlert(PMString sizeName, int32 pageCount, int32 maxPageCount);
void DoMod4BlankPagesWillBeAddedAlert(PMString sizeName, int32 blankPages);
void DoMod6BlankPagesWillBeAddedAlert(PMString sizeName, int32 blankPages);
void DoPotentialBlankPagesAlert();
void DoCantUploadWithoutTitleAlert();
void DoCantUploadWithoutAuthorAlert();
void DoAuthorTextRestrictionsAlert();
void DoAuthorCannotContainCommasUploadAlert();
void DoAuthorCannotContainCommasLoseFocusAlert();
void DoAuthorCannotContainCommasMagazineAlert();
void DoTCAppLaunchFailedWarningAlert();
void DoPlansmithAppLaunchFailedWarningAlert();
void DoCannotFindCoverINDDFileAlert();
void DoCannotFindPagesINDDFileAlert();
void DoPagesCoverFilesNotCreatedAlert();
void DoCanOnlyLinkToINDDFileAlert();
void DoBoundsLoaderScriptErrorAlert();
void DoOpenMissingPagesFileAlert();
void DoOpenMissingCoverFileAlert();
void DoPreflightErrorLinkCancelledAlert();
void DoLinkingErrorAlert();
void DoResizingErrorAlert();
void DoSaveConvertedDocBeforeOpenCoverAlert(PMString documentName);
void DoSaveConvertedDocBeforeOpenPagesAlert(PMString documentName);
void DoSaveConvertedDocUploadAlert(PMString documentName);
void DoSaveConvertedDocAfterOpenCoverAlert();
void DoSaveConvertedDocAfterOpenPagesAlert();
void DoSaveConvertedDocAfterOpenCoverUploadStoppedAlert();
void DoSaveConvertedDocAfterOpenPagesUploadStoppedAlert();
void DoPreflightErrorAlert();
void DoBeforeViewingPDFFilesAlert();
void DoErrorDisplayingPDFAlert();
void DoPDFWasEditedAlert();
void DoCannotUploadDueToNoBookIDAlert();
void DoCannotUploadBadBookSetupAlert(PMString firstCount, PMString secondCount);
void DoUploadSuccessfulAlert(PGXUploadSuccess how = PGXUploadSuccess::kPageOpens,
                             PMString pageURL = PMString());
void DoUploadFailedAlert();
// The application observer's hint; dontShowID 0 shows it with no don't-show box.
void DoUploadPDFFromLKFAlert(int32 dontShowID = 0x16F108);

// The PDF proof dialog (resource 5000): true when the user accepted the proof.
bool DoPDFProofDialog();
// The ISBN dialog: the index of the button chosen; -1 when it could not be shown.
int16 DoAddISBNDialog();

}  // namespace PGXDialogs

#include "shared/dialogs/PGXSharedAlerts.h"  // the routines both plug-ins have alike
