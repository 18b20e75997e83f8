// The wall-art plug-in's alert catalogue: one row per alert (the shared composer builds them).
#include "wallart/foundation/PGXDialogs.h"

#include "shared/Edition.h"
#include "shared/dialogs/PGXSharedAlertRows.h"

namespace PGXDialogs {

namespace {

using namespace pgx::alertrows;

// Short names for the icon and result kinds, so that each catalogue row below fits on a line or
// two.
constexpr int16 kInfo = pgx::kAlertIconInformation;
constexpr int16 kWarn = pgx::kAlertIconWarning;
constexpr ResultKind kBool = ResultKind::kBool;
constexpr ResultKind kIndex = ResultKind::kIndex;

}  // namespace

// Built once, on the first call, by a function-local static initialised from a lambda. The shared
// rows go in first, so any wall-art row assigned with the same name replaces the shared one.
const pgx::AlertCatalogue& PlugInCatalogue() {
    static const pgx::AlertCatalogue rows = [] {
        pgx::AlertCatalogue c;
        pgx::AddSharedAlertRows(c);
        c["QZAppLaunchFailedWarning"] = M({P("PGX_QZAppLaunchFailedWarning_StringKey")}, kWarn);
        // The two non-admin update rows differ only in their first key; the last two texts are the
        // same for both.
        c["OptionalPlugInUpdateNonAdmin"] = M({P("OptionalUpdateWinXPVistaNonAdminMessage"),
                                               P("WinXPVistaRunAsAdminMessage"), P("UpdateInfoWinXPVistaNonAdminMessage")},
                                              kInfo);
        c["MandatoryPlugInUpdateNonAdmin"] = M({P("ManditoryUpdateWinXPVistaNonAdminMessage"),
                                                P("WinXPVistaRunAsAdminMessage"), P("UpdateInfoWinXPVistaNonAdminMessage")},
                                               kInfo);
        // kYesNo comes from the shared row helpers; with kIndex, DoReplaceWallArtTemplateAlert
        // returns the pressed button's index.
        c["ReplaceWallArtTemplate"] =
            Q({P("ReplaceWallArtTemplateMain"), P("ReplaceWallArtTemplateSub")}, kYesNo, kInfo, kIndex);
        // CallerText(0) stands as a part of its own, placing the caller's first argument between
        // the two fixed texts; DoPreflightBlockedUploadAlert supplies the findings there.
        c["PreflightBlockedUpload"] =
            M({P("PreflightBlockedUpload1"), CallerText(0), P("PreflightBlockedUpload2")}, kWarn);
        c["CannotFindWallArtINDDFile"] =
            M({P("CannotFindWallArtINDDFile1"), P("CannotFindWallartINDDFile2")}, kWarn);
        c["UploadSuccessful"] = M({P("UploadWallArtSuccessful1"), P("UploadWallArtSuccessful2")}, kInfo);
        c["UploadSuccessfulNoPage"] = M({P("UploadWallArtSuccessfulNoPage")}, kInfo);
        // Here the caller's first argument comes last, after both fixed texts.
        c["UploadSuccessfulPageNotOpened"] = M(
            {P("UploadWallArtSuccessfulComplete"), P("UploadWallArtSuccessfulPageNotOpened"), CallerText(0)},
            kInfo);
        c["UploadSuccessfulInAccount"] =
            M({P("UploadWallArtSuccessfulComplete"), P("UploadWallArtSuccessfulInAccount")}, kInfo);
        c["UploadFailed"] = M({P("KVRNUploadFailed1"), P("KVRNUploadFailed2")}, kInfo);
        c["CantChangeWallArtTemplateExists"] =
            M({P("CantChangeWallArtTemplateExists1"), P("CantChangeWallArtTemplateExists2")}, kInfo);
        c["ErrorPreparingForUpload"] = M({P("KVRNErrorPreparingForUploadStringKey")}, kWarn);
        c["OpenMissingWallArtDocFile"] = M({P("OpenMissingWallArtDocFile"), P("UseLinkButtonToRelinkProject")}, kInfo);
        c["RelinkSuccessful"] = M({P("RelinkSuccessfulKey")}, kInfo);
        c["RelinkDisallowed"] = M({P("RelinkDisallowedKey")}, kWarn);
        // Here Arg(0) is an argument of the second key's text rather than a separate part;
        // DoSaveConvertedDocBeforeOpenAlert supplies the document name as that argument.
        c["SaveConvertedDocBeforeOpen"] =
            M({P("SaveConvertedDocBeforeOpenKVRN1"), P("SaveConvertedDocBeforeOpen2", {Arg(0)})}, kWarn);
        c["SaveConvertedDocUpload"] =
            M({P("SaveConvertedDocUploadKVRN1"), P("SaveConvertedDocUploadKVRN2", {Arg(0)})}, kWarn);
        c["SaveConvertedDocAfterOpen"] =
            M({P("SaveConvertedDocAfterOpenKVRN1"), P("SaveConvertedDocAfterOpen2")}, kWarn);
        // Key("UpdateKey") puts the same UpdateKey text into the sentence that labels the first
        // button, so the question and its button match. Sep::kBlank sets how that part is joined
        // to the one before it.
        c["WantToUpdateDataFiles"] =
            Q({P("UpdateDataFilesAskToInstall"), P("WantToUpdateDataFiles", {Key("UpdateKey")}, Sep::kBlank),
               P("TolvaDataUpdateInfoMessage"), P("InDesignWillNotNeedToQuit")},
              {"k:UpdateKey", "k:NoButtonText"}, kInfo, kBool);
        c["MustSaveBeforeLink"] = Q({P("RelinkClickLinkToLinkKey")}, {"k:LinkKey", "k:CancelButtonText"}, kInfo, kIndex);
        // Built as a local Row so that its fixed flag can be set before it is stored; only this
        // variant of the save-before-link question has it.
        Row mustSave = Q({P("RelinkClickLinkToLinkKey"), P("MustSaveBeforeLinkKey1")}, {"k:SaveAndLinkKey", "k:CancelButtonText"},
                         kInfo, kIndex);
        mustSave.fixed = true;
        c["MustSaveBeforeLinkAndSave"] = mustSave;
        // The same pattern as above: the flag is set on the local copy, then the row is stored.
        Row title = M({P("TitleTextRestrictions1"), P("TitleTextRestrictions2")}, kInfo);
        title.trailingLineFeed = true;
        c["TitleTextRestrictions"] = title;
        // Shown only by the debug routine: alerts without a function of their own.
        c["WarningMsgDataFailedToLoad"] = M({P("WarningMsgDataFailedToLoad")}, kWarn);
        c["CannotUploadWallArtDueToStatus"] =
            M({P("CannotUploadWallArtDueToStatus1"), P("TryAgainLaterMakeWallArtNewProject")}, kInfo);
        c["CannotUploadDueToNoWallArtID"] =
            M({P("CannotUploadDueToNoWallArtID"), P("TryAgainLaterMakeWallArtNewProject")}, kInfo);
        c["RelinkTemplateInstructions"] =
            M({P("RelinkTemplateInstructionsKey1"), P("RelinkTemplateInstructionsKey2")}, kInfo);
        c["NoInternetForHelp"] = M({P("NoInternetForHelp")}, kInfo);
        c["DataUpdateFailedTryLater"] = M({P("DataUpdateFailed"), P("TryAgainLaterKey")}, kWarn);
        return c;
    }();
    return rows;
}

// Returns the same kPanelcraft object that the binding and the action editions also name.
const pgx::Edition& PlugInEdition() { return pgx::kPanelcraft; }

namespace {

// Wraps caller text as an alert argument; the routines below move their PMString parameter into
// it.
AlertArg Text(PMString s) { return pgx::AlertText(std::move(s)); }

}  // namespace

// Each routine shows its row by name. Those returning int16 pass on ShowCatalogueRow's result; the
// void ones drop it.
void DoQZAppLaunchFailedWarningAlert() { ShowCatalogueRow("QZAppLaunchFailedWarning"); }
void DoOptionalPlugInUpdateNonAdminAlert() { ShowCatalogueRow("OptionalPlugInUpdateNonAdmin"); }
void DoMandatoryPlugInUpdateNonAdminAlert() { ShowCatalogueRow("MandatoryPlugInUpdateNonAdmin"); }
int16 DoReplaceWallArtTemplateAlert() { return ShowCatalogueRow("ReplaceWallArtTemplate"); }
void DoPreflightBlockedUploadAlert(PMString findings) { ShowCatalogueRow("PreflightBlockedUpload", {Text(std::move(findings))}); }
void DoCannotFindWallArtINDDFileAlert() { ShowCatalogueRow("CannotFindWallArtINDDFile"); }
void DoCantChangeWallArtTemplateExistsAlert() { ShowCatalogueRow("CantChangeWallArtTemplateExists"); }
void DoErrorPreparingForUploadAlert() { ShowCatalogueRow("ErrorPreparingForUpload"); }
void DoOpenMissingWallArtDocFileAlert() { ShowCatalogueRow("OpenMissingWallArtDocFile"); }
void DoRelinkSuccessfulAlert() { ShowCatalogueRow("RelinkSuccessful"); }
void DoRelinkDisallowedAlert() { ShowCatalogueRow("RelinkDisallowed"); }
void DoSaveConvertedDocBeforeOpenAlert(PMString documentName) {
    ShowCatalogueRow("SaveConvertedDocBeforeOpen", {Text(std::move(documentName))});
}
void DoSaveConvertedDocAfterOpenAlert() { ShowCatalogueRow("SaveConvertedDocAfterOpen"); }
// A true mustSave picks the variant that also carries MustSaveBeforeLinkKey1 and offers Save and
// Link instead of Link as its first button.
int16 DoMustSaveBeforeLinkAlert(bool mustSave) { return ShowCatalogueRow(mustSave ? "MustSaveBeforeLinkAndSave" : "MustSaveBeforeLink"); }
void DoTitleTextRestrictionsAlert() { ShowCatalogueRow("TitleTextRestrictions"); }

// Shows alerts one after another with sample arguments. Rows that have no routine of their own are
// shown by name, and the answers to questions are dropped. This is the routine that
// kPanelcraftActions names next to its debug file name.
void DoShowAllAlerts() {
    DoQZAppLaunchFailedWarningAlert();
    DoErrorGettingHelpAlert();
    ShowCatalogueRow("WarningMsgDataFailedToLoad");
    DoMessageAlert(PMString("Pass in any error message you want."));
    DoOptionalPlugInUpdateNonAdminAlert();
    DoOptionalPlugInUpdateAlert();
    DoMandatoryPlugInUpdateNonAdminAlert();
    DoMandatoryPlugInUpdateAlert();
    DoUpdaterUnexpectedErrorAlert(PMString("Error:[Test]"));
    DoReplaceWallArtTemplateAlert();
    DoDeleteProjectItemConfirmAlert();
    DoPreflightErrorAlert();
    DoPreflightBlockedUploadAlert(PMString("The page is 612 x 792 pt; this print needs 576 x 720 pt."));
    DoCannotFindWallArtINDDFileAlert();
    DoUnknownServerLoginErrorAlert();
    DoUnknownInternalLoginErrorAlert();
    DoReallyLogOutNowAlert();
    DoUploadSuccessfulAlert();
    // Called a second time so that the kNotFinal wording is shown as well as the default
    // page-opening one.
    DoUploadSuccessfulAlert(PGXUploadSuccess::kNotFinal);
    ShowCatalogueRow("CannotUploadWallArtDueToStatus");
    ShowCatalogueRow("CannotUploadDueToNoWallArtID");
    DoCanOnlyLinkToINDDFileAlert();
    DoErrorGettingHelpAlert();
    DoErrorOpeningJoinTodayAlert();
    DoUploadFailedAlert();
    DoCantChangeWallArtTemplateExistsAlert();
    DoErrorPreparingForUploadAlert();
    DoOpenMissingWallArtDocFileAlert();
    ShowCatalogueRow("RelinkTemplateInstructions");
    DoRelinkSuccessfulAlert();
    ShowCatalogueRow("NoInternetForHelp");
    DoRelinkDisallowedAlert();
    DoLinkingErrorAlert();
    DoSaveConvertedDocBeforeOpenAlert(PMString("My Doc Name"));
    DoSaveConvertedDocUploadAlert(PMString("A Doc Name"));
    DoSaveConvertedDocAfterOpenAlert();
    DoMandatoryDataUpdateAlert();
    DoOptionalDataUpdateAlert();
    DoWantToUpdateDataFilesAlert();
    DoDataUpdateFailedAlert();
    DoFailedOperationDueToBadDataAlert();
    DoMissingUpdatesXMLFileAlert();
    // Both variants are shown: false first, then the one that also saves.
    DoMustSaveBeforeLinkAlert(false);
    DoMustSaveBeforeLinkAlert(true);
    DoTitleTextRestrictionsAlert();
    ShowCatalogueRow("DataUpdateFailedTryLater");
    DoNoInternetConnectionAlert(PMString("[Error:999]"));
    DoCantConnectToTolvaUpdatesAlert();
}

}  // namespace PGXDialogs
