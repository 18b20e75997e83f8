// The PDF proof and ISBN dialog entries and the debug routine that shows every alert.
#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXScriptDialog.h"

namespace PGXDialogs {

namespace {

// Resource id of the PDF proof view; together with the plug-in id and the current locale in the
// RsrcSpec below, it selects which view resource the dialog manager loads.
constexpr int32 kPDFProofDialogRsrcID = 5000;

// Builds the key string for a Leafcraft string name and leaves it translatable, so the text is
// looked up in the host's string tables when it is shown rather than here.
PMString KeyText(const char* name) {
    PMString s(pgx::kLeafcraft.StringKey(name));
    s.SetTranslatable(true);
    return s;
}

// An alert of translated keys joined by blank lines, with the standard title and no buttons.
void KeysAlert(std::initializer_list<const char*> names, int16 icon) {
    // A single key is passed on untranslated and marked translatable, so the host translates it
    // when the alert is shown.
    PMString message;
    if (names.size() == 1) {
        message = KeyText(*names.begin());
    } else {
        // With several keys, each one is translated at once and the texts are joined; for {"A",
        // "B"} the message becomes the text of A, a blank line, then the text of B.
        bool first = true;
        for (const char* n : names) {
            // The separator goes before every part except the first, so the message never starts
            // or ends with blank lines.
            if (!first) message.Append("\n\n");
            PMString part(pgx::kLeafcraft.StringKey(n));
            part.Translate();
            message.Append(part);
            first = false;
        }
        // The joined text is already translated and is not itself a key, so it is marked not
        // translatable to keep the host from looking it up again.
        message.SetTranslatable(false);
    }
    // The four empty button texts and the 0 are passed through to DoAlert unchanged; only the
    // message, the title key and the icon differ between calls.
    DoAlert(message, PMString(), PMString(), PMString(), PMString(), 0, KeyText("AlertDialogTitleKey"), icon);
}

}  // namespace

// Returns false when the session has no book data, there is no dialog manager or the dialog can't
// be created; otherwise the answer comes from the book data, not from the dialog.
bool DoPDFProofDialog() {
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IPGXBookData> bookData(session, UseDefaultIID());
    if (!bookData) return false;
    InterfacePtr<IApplication> app(session->QueryApplication());
    InterfacePtr<IDialogMgr> mgr(app, host::kDialogMgrIID);
    if (!mgr) return false;
    // The trailing true is passed through to RsrcSpec unchanged.
    const RsrcSpec spec(WLocaleSetting::GetLocale(), PluginID(pgx::kLeafcraft.prefix), kViewRsrcType,
                        kPDFProofDialogRsrcID, true);
    const int32 type = 1;
    IDialog* dialog = mgr->CreateNewDialog(spec, type, true, true, false);
    if (!dialog) return false;
    // The flag is read only after WaitForDialog returns, so it reflects whatever the dialog stored
    // in the book data while it was open.
    dialog->Open(nullptr, true);
    dialog->WaitForDialog(false);
    return bookData->GetPDFProofAccepted();
}

int16 DoAddISBNDialog() {
    // The dialog type is an identifier that selects the script dialog, not shown text, so it is
    // kept untranslated.
    PMString type("addISBN");
    type.SetTranslatable(false);
    // The script dialog's result is returned unchanged; every text argument is empty and the
    // default button is 0.
    return DoScriptBasedDialog(type, PMString(), PMString(), PMString(), PMString(), PMString(), 0);
}

// Calls every alert and dialog entry in turn, each with the icon or arguments shown; return
// values, including the PDF proof answer and the ISBN dialog result, are ignored.
void DoShowAllAlerts() {
    // Alerts built here with KeysAlert pick one of these two icons; the other entries choose their
    // own.
    const int16 kInfo = pgx::kAlertIconInformation;
    const int16 kWarn = pgx::kAlertIconWarning;
    // 1
    DoTCAppLaunchFailedWarningAlert();
    DoErrorGettingHelpAlert();
    KeysAlert({"WarningMsgDataFailedToLoad"}, kWarn);
    KeysAlert({"WarningPaperTypeDDInvalidPaperType"}, kWarn);
    // 2
    DoMessageAlert(KeyText("WarningPageCountTEMultOf4PagesOnly"));
    DoMessageAlert(KeyText("WarningPageCountTEInvalidNumber"));
    DoMessageAlert(KeyText("WarningInvalidPageCount"));
    DoMessageAlert(KeyText("WarningPageCountTEEvenPagesOnly"));
    // 3
    KeysAlert({"NoBookSizeSelectedMessage"}, kWarn);
    KeysAlert({"NoPaperTypeSelectedMessage"}, kWarn);
    KeysAlert({"NoCoverTypeSelectedMessage"}, kWarn);
    // 4
    DoShowDownloadProgressTextsAlert();
    DoOptionalUpdateNonAdminAlert();
    DoOptionalPlugInUpdateAlert();
    DoMandatoryUpdateNonAdminAlert();
    DoMandatoryPlugInUpdateAlert();
    DoUpdaterUnexpectedErrorAlert(PMString("Error:[Test]"));
    // 5
    KeysAlert({"CannotInstallPDFPresetPara1", "CannotInstallPDFPresetPara2"}, kWarn);
    DoCannotUpdatePDFPresetAlert();
    // 6
    DoReplacePagesTemplateAlert();
    DoReplaceCoverTemplateAlert();
    DoDeleteProjectItemConfirmAlert();
    DoPreflightErrorAlert();
    DoCannotFindCoverINDDFileAlert();
    DoCannotFindPagesINDDFileAlert();
    DoPagesCoverFilesNotCreatedAlert();
    DoBeforeViewingPDFFilesAlert();
    DoPDFProofDialog();
    DoUnknownServerLoginErrorAlert();
    DoUnknownInternalLoginErrorAlert();
    DoReallyLogOutNowAlert();
    DoUploadSuccessfulAlert();
    // Called a second time with kNotFinal, so both forms of the upload-success alert are shown.
    DoUploadSuccessfulAlert(PGXUploadSuccess::kNotFinal);
    // 7
    KeysAlert({"CannotUploadDueToStatus1", "TryAgainLaterMakeNewProject"}, kInfo);
    DoCannotUploadDueToNoBookIDAlert();
    KeysAlert({"CannotUploadBadBookSetup1", "CannotUploadBadBookSetup2"}, kInfo);
    DoErrorDisplayingPDFAlert();
    DoCanOnlyLinkToINDDFileAlert();
    DoErrorGettingHelpAlert();
    DoErrorOpeningJoinTodayAlert();
    KeysAlert({"PGXErrorGettingVolumePricing"}, kWarn);
    DoUploadFailedAlert();
    DoCantChangeBookSizeAlert();
    DoCantChangeCoverTypeAlert();
    KeysAlert({"WarningCoverTypeDDInvalidCoverType"}, kWarn);
    DoCantUploadWithoutTitleAlert();
    DoCantUploadWithoutAuthorAlert();
    KeysAlert({"UploadSuccessful1", "UploadSuccessful3"}, kInfo);
    DoBoundsLoaderScriptErrorAlert();
    KeysAlert({"PGXIDtoZKWScriptErrorStringKey"}, kWarn);
    // 8
    DoOpenMissingPagesFileAlert();
    DoOpenMissingCoverFileAlert();
    DoCantChangePageCountAlert(PMString("44"), PMString("52"));
    DoRemoveLegacyLetterBookAlert();
    DoPDFWasEditedAlert();
    DoBeforeCoverCreationAlert();
    KeysAlert({"NoInternetForHelp"}, kInfo);
    DoPreflightErrorLinkCancelledAlert();
    DoLinkingErrorAlert();
    DoCannotUploadBadBookSetupAlert(PMString("44"), PMString("52"));
    DoResizingErrorAlert();
    // 9
    DoSaveConvertedDocBeforeOpenCoverAlert(PMString("My Cover Doc Name"));
    DoSaveConvertedDocBeforeOpenPagesAlert(PMString("My Pages Doc Name"));
    DoSaveConvertedDocUploadAlert(PMString("A Pages/Cover Doc Name"));
    DoSaveConvertedDocAfterOpenCoverAlert();
    DoSaveConvertedDocAfterOpenPagesAlert();
    // 10
    DoConfirmAddingISBNAlert();
    DoConfirmAddingISBNTradeBookAlert();
    DoSaveConvertedDocAfterOpenCoverUploadStoppedAlert();
    DoSaveConvertedDocAfterOpenPagesUploadStoppedAlert();
    DoRemoveLegacyBrochureOrMagazineBookAlert();
    DoAuthorCannotContainCommasUploadAlert();
    DoAuthorCannotContainCommasLoseFocusAlert();
    DoAuthorCannotContainCommasMagazineAlert();
    DoAddISBNDialog();
    DoMod4PageCountMatchedAlert(PMString("BookSizeName"), 24, 200);
    DoMod6PageCountMatchedAlert(PMString("BookSizeName"), 24, 200);
    DoMod4BlankPagesWillBeAddedAlert(PMString("BookSizeName"), 1);
    DoMod6BlankPagesWillBeAddedAlert(PMString("BookSizeName"), 1);
    DoAuthorTextRestrictionsAlert();
    DoPhotoToTradeBookAlert(PMString("OldBookSizeName"), PMString("NewBookSizeName"));
    DoMandatoryDataUpdateAlert();
    DoOptionalDataUpdateAlert();
    DoWantToUpdateDataFilesAlert();
    DoDataUpdateFailedAlert();
    DoFailedOperationDueToBadDataAlert();
    DoUploadPDFFromLKFAlert(0);
    DoMissingUpdatesXMLFileAlert();
    DoVisitLargeOrderWebpageAlert();
    DoNoInternetConnectionAlert(PMString("[Error:999]"));
    // 11
    DoCantConnectToTolvaUpdatesAlert();
}

}  // namespace PGXDialogs
