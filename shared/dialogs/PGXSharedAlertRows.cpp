/*
 * Fills a catalogue with the alert rows both plug-ins share, each under the name the PGXDialogs
 * routines pass to ShowCatalogueRow. Question rows get their message parts, a button list, an icon
 * and a result kind; message rows get only their parts and an icon.
 */
#include "shared/dialogs/PGXSharedAlertRows.h"

namespace pgx {

namespace {
using namespace alertrows;
using ResultKind = AlertResultKind;

constexpr int16 kInfo = kAlertIconInformation;
constexpr int16 kWarn = kAlertIconWarning;
// kBool rows are the ones whose callers compare the pressed index with 0, so the first button
// means yes. kIndex rows hand the index itself back, as DoDeleteProjectItemConfirmAlert and
// DoReallyLogOutNowAlert do.
constexpr ResultKind kBool = ResultKind::kBool;
constexpr ResultKind kIndex = ResultKind::kIndex;
}  // namespace

void AddSharedAlertRows(AlertCatalogue& c) {
    c["OptionalPlugInUpdate"] =
        Q({P("OptionalUpdateMessage"), P("UpdateInfoMessage"), P("InDesignWillNeedToQuit")}, kYesNo, kInfo,
          kBool);
    c["MandatoryPlugInUpdate"] =
        Q({P("ManditoryUpdateMessage"), P("UpdateInfoMessage"), P("InDesignWillNeedToQuit")}, kYesNo, kInfo,
          kBool);
    // Both data-update questions share their second to fourth parts, and only the first key
    // differs. The second part is set apart with Sep::kBlank.
    c["MandatoryDataUpdate"] =
        Q({P("ManditoryTolvaDataUpdateMessage1"), P("ManditoryTolvaDataUpdateMessage2", {}, Sep::kBlank),
           P("TolvaDataUpdateInfoMessage"), P("InDesignWillNotNeedToQuit")},
          kYesNo, kInfo, kBool);
    c["OptionalDataUpdate"] =
        Q({P("OptionalTolvaDataUpdateMessage1"), P("ManditoryTolvaDataUpdateMessage2", {}, Sep::kBlank),
           P("TolvaDataUpdateInfoMessage"), P("InDesignWillNotNeedToQuit")},
          kYesNo, kInfo, kBool);
    // The buttons here are translation keys rather than kYesNo, and DoDataUpdateFailedAlert treats
    // the first, TryAgain, as true. The second part also gets the TryAgain key as its parameter.
    c["DataUpdateFailed"] = Q({P("DataUpdateFailed"), P("TryAgainConnectedToInternet", {Key("TryAgain")}),
                               P("InDesignWillNotNeedToQuit")},
                              {"k:TryAgain", "k:CancelButtonText"}, kInfo, kBool);
    c["DeleteProjectItemConfirm"] =
        Q({P("DeleteProjectItemConfirm1"), P("DeleteProjectItemConfirm2")}, kYesNo, kWarn, kIndex, 0x00);
    c["ReallyLogOutNow"] = Q({P("ReallyLogOutNow")}, kYesNo, kInfo, kIndex);
    // Message has no parts of its own and is only marked passThrough. DoMessageAlert supplies the
    // whole text as its one value.
    Row message;
    message.passThrough = true;
    c["Message"] = message;
    c["CantConnectToTolvaUpdates"] =
        M({P("CantConnectToTolvaUpdates1"), P("CantConnectToTolvaUpdates2")}, kInfo);
    c["UpdaterUnexpectedError"] =
        M({P("UpdaterUnexpectedErrorMessage"), P("GetInstallerFromTolvaMessage"), CodedError(0)}, kInfo);
    // Arg(0) and Arg(1) take the caller's values in the order the PGXDialogs routines pass them,
    // for example the file and then the system's reason for ProjectsFileNotSaved.
    c["TemplateFileNotWritten"] = M({P("TemplateFileNotWritten", {Arg(0)})}, kWarn);
    c["ProjectsFileUnreadable"] = M({P("ProjectsFileUnreadable", {Arg(0)})}, kWarn);
    // A folder or file that could not be made, read or written: which, then the system's reason.
    c["DataFolderUnusable"] = M({P("DataFolderUnusable", {Arg(0)}), P("SystemReason", {Arg(1)})}, kWarn);
    c["ProjectsFileNotSaved"] = M({P("ProjectsFileNotSaved", {Arg(0)}), P("SystemReason", {Arg(1)})}, kWarn);
    c["UploadFilesNotPrepared"] =
        M({P("UploadFilesNotPrepared", {Arg(0)}), P("SystemReason", {Arg(1)})}, kWarn);
    c["InstallerNotVerified"] = M({P("InstallerNotVerified1"), P("InstallerNotVerified2", {Arg(0)})}, kWarn);
    c["MissingUpdatesXMLFile"] =
        M({P("MissingUpdatesXMLFile1"), P("MissingUpdatesXMLFile2"), P("MissingUpdatesXMLFile3")}, kInfo);
    c["FailedOperationDueToBadData"] =
        M({P("FailedOperationDueToBadData1"), P("FailedOperationDueToBadData2"),
           P("FailedOperationDueToBadData3")},
          kInfo);
    // Unlike the coded error in UpdaterUnexpectedError, this one is flagged omitWhenArgEmpty. It
    // applies to the detail that DoNoInternetConnectionAlert passes as value 0.
    Part detail = CodedError(0);
    detail.omitWhenArgEmpty = true;
    c["NoInternetConnection"] = M({P("NoInternetConnection1"), P("NoInternetConnection2"), detail}, kInfo);
    c["ErrorGettingHelp"] = M({P("PGXAnInternalErrorOccurredGettingHelp")}, kWarn);
    c["ErrorOpeningJoinToday"] = M({P("ErrorOpeningJoinToday")}, kWarn);
    c["UnknownServerLoginError"] = M({P("UnknowServerLoginError"), P("PleaseLogInLater")}, kInfo);
    c["UnknownInternalLoginError"] = M({P("UnknowInternalLoginError"), P("PleaseLogInLater")}, kInfo);
    c["CanOnlyLinkToINDDFile"] = M({P("PGXCanOnlyLinkToINDDFile")}, kWarn);
    c["LinkingError"] = M({P("LinkingError"), P("LinkCancelled")}, kWarn);
    c["PreflightError"] = M({P("PGXPreflightErrorStringKey")}, kWarn);
}

}  // namespace pgx
