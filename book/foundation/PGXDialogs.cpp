// The book plug-in's alert catalogue: one row per alert (the shared composer builds them).
#include "book/foundation/PGXDialogs.h"

#include <map>

#include "shared/Edition.h"
#include "shared/dialogs/PGXSharedAlertRows.h"

namespace PGXDialogs {

namespace {

// Short names for the icon IDs and result kinds keep each catalogue row to a few lines.
constexpr int16 kInfo = pgx::kAlertIconInformation;
constexpr int16 kWarn = pgx::kAlertIconWarning;
using namespace pgx::alertrows;

// The button list shared by the two ISBN confirmations, in the same "k:" form as the other button
// lists passed to Q.
const std::vector<std::string> kContinueCancel = {"k:ContinueButtonText", "k:CancelButtonText"};
constexpr ResultKind kBool = ResultKind::kBool;
constexpr ResultKind kIndex = ResultKind::kIndex;

// Builds the common shape of the Mod4 and Mod6 "page count matched" rows, which differ only in
// their keys and step. Callers pass {sizeName, pageCount, maxPageCount}, so Arg(0) puts the size
// name into the first paragraph and Number(1) reads pageCount into the second. The second part
// also carries step in its second Number and in condPlus, with condArgMax 2 and condArgCount 1 for
// the composer to evaluate.
Row ModMatched(const char* first, const char* second, int32 step) {
    Part two = P(second, {Number(1), Number(1, step)});
    two.condArgMax = 2;
    two.condArgCount = 1;
    two.condPlus = step;
    return M({P(first, {Arg(0)}), two}, kInfo);
}

}  // namespace

// The catalogue is a function-local static, built once by the lambda on the first call and
// returned by reference afterwards. The language makes that first initialisation run once even
// with concurrent callers.
const pgx::AlertCatalogue& PlugInCatalogue() {
    static const pgx::AlertCatalogue rows = [] {
        pgx::AlertCatalogue c;
        // Shared rows go in first, and each plug-in row below is then assigned by key, so a key
        // used here takes the row given here.
        pgx::AddSharedAlertRows(c);
        // Questions
        c["WantToUpdateDataFiles"] =
            Q({P("UpdateDataFilesAskToInstall"), P("WantToUpdateDataFiles", {Key("Update")}, Sep::kBlank),
               P("TolvaDataUpdateInfoMessage"), P("InDesignWillNotNeedToQuit")},
              {"k:Update", "k:NoButtonText"}, kInfo, kBool);
        // The two replace-template questions return the chosen button index (kIndex) with Yes/No
        // buttons, unlike the data update question above, which yields a bool.
        c["ReplacePagesTemplate"] =
            Q({P("ReplacePagesTemplateMain"), P("ReplacePagesTemplateSub")}, kYesNo, kInfo, kIndex);
        c["ReplaceCoverTemplate"] =
            Q({P("ReplaceCoverTemplateMain"), P("ReplaceCoverTemplateSub")}, kYesNo, kInfo, kIndex);
        c["BeforeCoverCreation"] = Q({P("BeforeCoverCreationMsg")}, kOKCancel, kInfo, kIndex);
        // The second paragraph takes two key texts, the Cancel button's and NoISBN's, rather than
        // caller values. This row and the trade-book one below also pass 0x03 as a fifth argument.
        c["ConfirmAddingISBN"] =
            Q({P("ConfirmAddingISBN1"), P("ConfirmAddingISBNPhotoBook2", {Key("CancelButtonText"), Key("NoISBN")}),
               P("ConfirmAddingISBN3")},
              kContinueCancel, kWarn, kIndex, 0x03);
        c["ConfirmAddingISBNTradeBook"] =
            Q({P("ConfirmAddingISBN4TradeBook"), P("ConfirmAddingISBN3")}, kContinueCancel, kWarn, kIndex, 0x03);
        c["VisitLargeOrderWebpage"] =
            Q({P("VisitLargeOrderWebpage", {Key("LargeOrderServices")})}, kOKCancel, kInfo, kIndex);

        // Messages
        c["OptionalUpdateNonAdmin"] = M({P("OptionalUpdateWinXPVistaNonAdminMessage"),
                                         P("WinXPVistaRunAsAdminMessage"), P("UpdateInfoWinXPVistaNonAdminMessage")},
                                        kInfo);
        c["MandatoryUpdateNonAdmin"] = M({P("ManditoryUpdateWinXPVistaNonAdminMessage"),
                                          P("WinXPVistaRunAsAdminMessage"), P("UpdateInfoWinXPVistaNonAdminMessage")},
                                         kInfo);
        // The first paragraph is a fixed untranslated literal; the two keys after it give the
        // title and task texts that the literal describes.
        c["ShowDownloadProgressTexts"] =
            M({Literal("Simulated download progress bar text below: Line 1 is the Window Title. Line 2 is the "
                       "progress bar Task Text."),
               P("DownloadProgressBarTitle"), P("DownloadProgressBarTaskText")},
              kInfo);
        c["CannotUpdatePDFPreset"] = M({P("CannotUpdatePDFPresetPara1"), P("CannotUpdatePDFPresetPara2")}, kWarn);
        // Takes the caller's first value through ArgKey, not Arg as the other rows with caller
        // text do.
        c["RemoveLegacyBrochureBook"] = M({P("RemoveLegacyBrochureBook1", {ArgKey(0)})}, kInfo);
        // Reuses the first paragraph of the row above but fills it from the fixed key Brochure
        // instead of a caller value.
        c["RemoveLegacyBrochureOrMagazineBook"] = M(
            {P("RemoveLegacyBrochureBook1", {Key("Brochure")}), P("RemoveLegacyBrochureBook2", {Key("Magazine"), Key("Brochure")})},
            kInfo);
        c["RemoveLegacyLetterBook"] = M({P("RemoveLegacyLetterBook1"), P("RemoveLegacyLetterBook2")}, kInfo);
        c["PhotoToTradeBook"] =
            M({P("PhotoToTradeBook1", {Arg(0)}), P("PhotoToTradeBook2", {Arg(1)}), P("PhotoToTradeBook3")}, kInfo);
        c["CantChangeBookSize"] = M({P("CantChangeBookSize1"), P("CantChangeBookSize2")}, kInfo);
        c["CantChangeCoverType"] = M({P("CantChangeCoverType1"), P("CantChangeCoverType2")}, kInfo);
        c["CantChangePaperType"] = M({P("CantChangePaperType1"), P("CantChangePaperType2")}, kInfo);
        // The two caller counts fill one paragraph; CannotUploadBadBookSetup reuses this paragraph
        // with the same two arguments.
        c["CantChangePageCount"] = M({P("CantChangePageCount1", {Arg(0), Arg(1)}), P("CantChangePageCount2")}, kInfo);
        // The Mod4 and Mod6 rows differ only in their keys and the step, 4 or 6, given to
        // ModMatched.
        c["Mod4PageCountMatched"] = ModMatched("Mod4PageCountMatched1", "Mod4PageCountMatched2", 4);
        c["Mod6PageCountMatched"] = ModMatched("Mod6PageCountMatched1", "Mod6PageCountMatched2", 6);
        // Paragraph order differs from argument order. Callers pass {sizeName, blankPages}, so the
        // first paragraph reads blankPages as Number(1) and the second takes sizeName as Arg(0).
        // With size "8x8" and 2 blank pages, the count appears before the size.
        c["Mod4BlankPagesWillBeAdded"] =
            M({P("BlankPagesWillBeAdded", {Number(1)}), P("Mod4PageCountUnmatched1", {Arg(0)})}, kInfo);
        c["Mod6BlankPagesWillBeAdded"] =
            M({P("BlankPagesWillBeAdded", {Number(1)}), P("Mod6PageCountUnmatched1", {Arg(0)})}, kInfo);
        // Built as a named row because its button list, title and dontShowOffset are set after M
        // and before the row is stored. The title is the key of its first paragraph.
        Row blank = M({P("PotentialBlankPages1"), P("PotentialBlankPages2"), P("PotentialBlankPages3")}, kWarn);
        blank.buttons = {"k:OKButtonText"};
        blank.title = "PotentialBlankPages1";
        blank.dontShowOffset = 0x07;
        c["PotentialBlankPages"] = blank;
        c["CantUploadWithoutTitle"] = M({P("CantUploadWithoutTitle")}, kWarn);
        c["CantUploadWithoutAuthor"] = M({P("CantUploadWithoutAuthor")}, kWarn);
        // The last three paragraphs are joined with Sep::kLine, the first three with the default
        // separator.
        c["AuthorTextRestrictions"] =
            M({P("AuthorTextRestrictions1"), P("AuthorTextRestrictions2"), P("AuthorTextRestrictions3"),
               P("AuthorTextRestrictions4", {}, Sep::kLine), P("AuthorTextRestrictions5", {}, Sep::kLine),
               P("AuthorTextRestrictions6", {}, Sep::kLine)},
              kInfo);
        // The upload and lose-focus variants fill the shared first paragraph with the
        // PGXAuthorNoColonKey text. The magazine variant leaves that paragraph unfilled and puts
        // the Magazine text into the lose-focus paragraph instead.
        c["AuthorCannotContainCommasUpload"] = M(
            {P("AuthorCannotContainCommas", {Key("PGXAuthorNoColonKey")}), P("AuthorCannotContainCommasUpload")}, kWarn);
        c["AuthorCannotContainCommasLoseFocus"] =
            M({P("AuthorCannotContainCommas", {Key("PGXAuthorNoColonKey")}), P("AuthorCannotContainCommasLoseFocus")},
              kWarn);
        c["AuthorCannotContainCommasMagazine"] =
            M({P("AuthorCannotContainCommas"), P("AuthorCannotContainCommasLoseFocus", {Key("Magazine")})}, kWarn);
        c["TCAppLaunchFailedWarning"] = M({P("PGX_TCAppLaunchFailedWarning_StringKey")}, kWarn);
        c["PlansmithAppLaunchFailedWarning"] = M({P("PGX_PlansmithAppLaunchFailedWarning_StringKey")}, kWarn);
        c["CannotFindCoverINDDFile"] = M({P("CannotFindCoverINDDFile1"), P("CannotFindCoverINDDFile2")}, kWarn);
        c["CannotFindPagesINDDFile"] = M({P("CannotFindPagesINDDFile1"), P("CannotFindPagesINDDFile2")}, kWarn);
        c["PagesCoverFilesNotCreated"] = M({P("PagesCoverFilesNotCreated")}, kInfo);
        c["BoundsLoaderScriptError"] = M({P("PGXBoundsLoaderScriptErrorStringKey")}, kWarn);
        c["OpenMissingPagesFile"] = M({P("OpenMissingPagesFile"), P("UseLinkButtonToRelink")}, kInfo);
        c["OpenMissingCoverFile"] = M({P("OpenMissingCoverFile"), P("UseLinkButtonToRelink")}, kInfo);
        c["PreflightErrorLinkCancelled"] = M({P("PGXPreflightErrorStringKey"), P("LinkCancelled")}, kWarn);
        c["ResizingError"] = M({P("ResizingError")}, kWarn);
        c["SaveConvertedDocBeforeOpenCover"] =
            M({P("SaveConvertedDocBeforeOpenCover1"), P("SaveConvertedDocBeforeOpen2", {Arg(0)})}, kWarn);
        c["SaveConvertedDocBeforeOpenPages"] =
            M({P("SaveConvertedDocBeforeOpenPages1"), P("SaveConvertedDocBeforeOpen2", {Arg(0)})}, kWarn);
        c["SaveConvertedDocUpload"] =
            M({P("SaveConvertedDocUpload1"), P("SaveConvertedDocUpload2", {Arg(0)})}, kWarn);
        c["SaveConvertedDocAfterOpenCover"] =
            M({P("SaveConvertedDocAfterOpenCover1"), P("SaveConvertedDocAfterOpen2")}, kWarn);
        c["SaveConvertedDocAfterOpenPages"] =
            M({P("SaveConvertedDocAfterOpenPages1"), P("SaveConvertedDocAfterOpen2")}, kWarn);
        // The upload-stopped variants add UploadProcessStopped to the after-open paragraphs, use
        // the information icon rather than the warning one and pass true as the third argument of
        // M.
        c["SaveConvertedDocAfterOpenCoverUploadStopped"] = M(
            {P("SaveConvertedDocAfterOpenCover1"), P("SaveConvertedDocAfterOpen2"), P("UploadProcessStopped")}, kInfo,
            true);
        c["SaveConvertedDocAfterOpenPagesUploadStopped"] = M(
            {P("SaveConvertedDocAfterOpenPages1"), P("SaveConvertedDocAfterOpen2"), P("UploadProcessStopped")}, kInfo,
            true);
        c["BeforeViewingPDFFiles"] = M({P("BeforeViewingPDFFiles1"), P("BeforeViewingPDFFiles2")}, kInfo);
        c["ErrorDisplayingPDF"] = M({P("PGXAnInternalErrorOccurredDisplayingPDF1"), P("InstallPDFViewerApp"),
                                     P("PGXAnInternalErrorOccurredDisplayingPDF2")},
                                    kInfo, true);
        c["PDFWasEdited"] = M({P("PDFWasEditedMsg1"), P("PDFWasEditedMsg2")}, kWarn);
        c["CannotUploadDueToNoBookID"] = M({P("CannotUploadDueToNoBookID"), P("TryAgainLaterMakeNewProject")}, kInfo);
        c["CannotUploadBadBookSetup"] = M({P("CannotUploadBadBookSetup1"), P("CantChangePageCount1", {Arg(0), Arg(1)}),
                                           P("CantChangePageCount2")},
                                          kInfo, true);
        c["UploadSuccessful"] = M({P("UploadSuccessful1"), P("UploadSuccessful2")}, kInfo);
        c["UploadSuccessfulNoPage"] = M({P("UploadSuccessfulNoPage")}, kInfo);
        // The last paragraph is the caller's first text argument, CallerText(0), rather than a
        // translation key.
        c["UploadSuccessfulPageNotOpened"] =
            M({P("UploadSuccessfulComplete"), P("UploadSuccessfulPageNotOpened"), CallerText(0)}, kInfo);
        c["UploadSuccessfulInAccount"] =
            M({P("UploadSuccessfulComplete"), P("UploadSuccessfulInAccount")}, kInfo);
        c["UploadFailed"] = M({P("PGXUploadFailed1"), P("PGXUploadFailed2")}, kInfo);
        // A literal line break and space is appended with Sep::kNone, so it joins the previous
        // paragraph with no separator. The row's dontShowOffset is set before the row is stored.
        Row hint = M({P("UploadPDFFromLKF1", {Key("UploadBookBtnText")}), Literal("\n ", Sep::kNone)}, kInfo);
        hint.dontShowOffset = 0x08;
        c["UploadPDFFromLKF"] = hint;
        return c;
    }();
    return rows;
}

const pgx::Edition& PlugInEdition() { return pgx::kLeafcraft; }

namespace {

// These wrap caller values as alert arguments: Text for strings read by Arg or CallerText, Num for
// numbers read by Number.
AlertArg Text(PMString s) { return pgx::AlertText(std::move(s)); }
AlertArg Num(int32 n) { return pgx::AlertNumber(n); }

}  // namespace

// --- The alert dialog --------------------------------------------------------------------------------

int16 DoCustomAlert(const PMString& message, const PMString& button1, const PMString& button2,
                    const PMString& button3, const PMString& button4, const int32& dontShowID,
                    const PMString& title, int16 iconID) {
    // Forwards all arguments unchanged to the shared DoAlert and returns its result.
    return DoAlert(message, button1, button2, button3, button4, dontShowID, title, iconID);
}

// --- Questions -------------------------------------------------------------------------------------------

int16 DoReplacePagesTemplateAlert() { return ShowCatalogueRow("ReplacePagesTemplate"); }
// Like the function above, each question returns ShowCatalogueRow's result unchanged; all six rows
// are kIndex rows.
int16 DoReplaceCoverTemplateAlert() { return ShowCatalogueRow("ReplaceCoverTemplate"); }
int16 DoBeforeCoverCreationAlert() { return ShowCatalogueRow("BeforeCoverCreation"); }
int16 DoConfirmAddingISBNAlert() { return ShowCatalogueRow("ConfirmAddingISBN"); }
int16 DoConfirmAddingISBNTradeBookAlert() { return ShowCatalogueRow("ConfirmAddingISBNTradeBook"); }
int16 DoVisitLargeOrderWebpageAlert() { return ShowCatalogueRow("VisitLargeOrderWebpage"); }

// --- Messages ----------------------------------------------------------------------------------------------

void DoOptionalUpdateNonAdminAlert() { ShowCatalogueRow("OptionalUpdateNonAdmin"); }
// Message functions discard ShowCatalogueRow's result.
void DoMandatoryUpdateNonAdminAlert() { ShowCatalogueRow("MandatoryUpdateNonAdmin"); }
void DoShowDownloadProgressTextsAlert() { ShowCatalogueRow("ShowDownloadProgressTexts"); }
void DoCannotUpdatePDFPresetAlert() { ShowCatalogueRow("CannotUpdatePDFPreset"); }
// The argument list is positional: index 0 here is what Arg(0) or ArgKey(0) in the row reads, so
// the order of values must follow the row's indices.
void DoRemoveLegacyBrochureBookAlert(PMString bookTypeName) {
    ShowCatalogueRow("RemoveLegacyBrochureBook", {Text(std::move(bookTypeName))});
}
void DoRemoveLegacyBrochureOrMagazineBookAlert() { ShowCatalogueRow("RemoveLegacyBrochureOrMagazineBook"); }
void DoRemoveLegacyLetterBookAlert() { ShowCatalogueRow("RemoveLegacyLetterBook"); }
// oldSizeName becomes Arg(0) in the first paragraph and newSizeName becomes Arg(1) in the second.
void DoPhotoToTradeBookAlert(PMString oldSizeName, PMString newSizeName) {
    ShowCatalogueRow("PhotoToTradeBook", {Text(std::move(oldSizeName)), Text(std::move(newSizeName))});
}
void DoCantChangeBookSizeAlert() { ShowCatalogueRow("CantChangeBookSize"); }
void DoCantChangeCoverTypeAlert() { ShowCatalogueRow("CantChangeCoverType"); }
void DoCantChangePaperTypeAlert() { ShowCatalogueRow("CantChangePaperType"); }
// firstCount fills Arg(0) and secondCount fills Arg(1) of the same paragraph, in that order.
void DoCantChangePageCountAlert(PMString firstCount, PMString secondCount) {
    ShowCatalogueRow("CantChangePageCount", {Text(std::move(firstCount)), Text(std::move(secondCount))});
}
// Index 0 is the size name for Arg(0), and pageCount at index 1 is what Number(1) reads.
// maxPageCount sits at index 2, the value given to condArgMax.
void DoMod4PageCountMatchedAlert(PMString sizeName, int32 pageCount, int32 maxPageCount) {
    ShowCatalogueRow("Mod4PageCountMatched", {Text(std::move(sizeName)), Num(pageCount), Num(maxPageCount)});
}
void DoMod6PageCountMatchedAlert(PMString sizeName, int32 pageCount, int32 maxPageCount) {
    ShowCatalogueRow("Mod6PageCountMatched", {Text(std::move(sizeName)), Num(pageCount), Num(maxPageCount)});
}
// blankPages must be at index 1, where Number(1) in the row reads it.
void DoMod4BlankPagesWillBeAddedAlert(PMString sizeName, int32 blankPages) {
    ShowCatalogueRow("Mod4BlankPagesWillBeAdded", {Text(std::move(sizeName)), Num(blankPages)});
}
void DoMod6BlankPagesWillBeAddedAlert(PMString sizeName, int32 blankPages) {
    ShowCatalogueRow("Mod6BlankPagesWillBeAdded", {Text(std::move(sizeName)), Num(blankPages)});
}
// The PotentialBlankPages row carries its own button, title and dontShowOffset and takes no caller
// values.
void DoPotentialBlankPagesAlert() { ShowCatalogueRow("PotentialBlankPages"); }
void DoCantUploadWithoutTitleAlert() { ShowCatalogueRow("CantUploadWithoutTitle"); }
void DoCantUploadWithoutAuthorAlert() { ShowCatalogueRow("CantUploadWithoutAuthor"); }
void DoAuthorTextRestrictionsAlert() { ShowCatalogueRow("AuthorTextRestrictions"); }
void DoAuthorCannotContainCommasUploadAlert() { ShowCatalogueRow("AuthorCannotContainCommasUpload"); }
void DoAuthorCannotContainCommasLoseFocusAlert() { ShowCatalogueRow("AuthorCannotContainCommasLoseFocus"); }
void DoAuthorCannotContainCommasMagazineAlert() { ShowCatalogueRow("AuthorCannotContainCommasMagazine"); }
void DoTCAppLaunchFailedWarningAlert() { ShowCatalogueRow("TCAppLaunchFailedWarning"); }
void DoPlansmithAppLaunchFailedWarningAlert() { ShowCatalogueRow("PlansmithAppLaunchFailedWarning"); }
void DoCannotFindCoverINDDFileAlert() { ShowCatalogueRow("CannotFindCoverINDDFile"); }
void DoCannotFindPagesINDDFileAlert() { ShowCatalogueRow("CannotFindPagesINDDFile"); }
void DoPagesCoverFilesNotCreatedAlert() { ShowCatalogueRow("PagesCoverFilesNotCreated"); }
void DoBoundsLoaderScriptErrorAlert() { ShowCatalogueRow("BoundsLoaderScriptError"); }
void DoOpenMissingPagesFileAlert() { ShowCatalogueRow("OpenMissingPagesFile"); }
void DoOpenMissingCoverFileAlert() { ShowCatalogueRow("OpenMissingCoverFile"); }
void DoPreflightErrorLinkCancelledAlert() { ShowCatalogueRow("PreflightErrorLinkCancelled"); }
void DoResizingErrorAlert() { ShowCatalogueRow("ResizingError"); }
// documentName fills Arg(0) in the SaveConvertedDocBeforeOpen2 paragraph, which the cover and
// pages variants share.
void DoSaveConvertedDocBeforeOpenCoverAlert(PMString documentName) {
    ShowCatalogueRow("SaveConvertedDocBeforeOpenCover", {Text(std::move(documentName))});
}
void DoSaveConvertedDocBeforeOpenPagesAlert(PMString documentName) {
    ShowCatalogueRow("SaveConvertedDocBeforeOpenPages", {Text(std::move(documentName))});
}
// The after-open rows take no caller values; their upload-stopped variants add one more paragraph.
void DoSaveConvertedDocAfterOpenCoverAlert() { ShowCatalogueRow("SaveConvertedDocAfterOpenCover"); }
void DoSaveConvertedDocAfterOpenPagesAlert() { ShowCatalogueRow("SaveConvertedDocAfterOpenPages"); }
void DoSaveConvertedDocAfterOpenCoverUploadStoppedAlert() { ShowCatalogueRow("SaveConvertedDocAfterOpenCoverUploadStopped"); }
void DoSaveConvertedDocAfterOpenPagesUploadStoppedAlert() { ShowCatalogueRow("SaveConvertedDocAfterOpenPagesUploadStopped"); }
void DoBeforeViewingPDFFilesAlert() { ShowCatalogueRow("BeforeViewingPDFFiles"); }
void DoErrorDisplayingPDFAlert() { ShowCatalogueRow("ErrorDisplayingPDF"); }
void DoPDFWasEditedAlert() { ShowCatalogueRow("PDFWasEdited"); }
void DoCannotUploadDueToNoBookIDAlert() { ShowCatalogueRow("CannotUploadDueToNoBookID"); }
// The counts fill CantChangePageCount1 within this row, so they follow the same order as in
// DoCantChangePageCountAlert.
void DoCannotUploadBadBookSetupAlert(PMString firstCount, PMString secondCount) {
    ShowCatalogueRow("CannotUploadBadBookSetup", {Text(std::move(firstCount)), Text(std::move(secondCount))});
}

// Composes the row itself instead of calling ShowCatalogueRow, so the caller's dontShowID reaches
// DoAlert; 0 shows the hint with no don't-show box. It reads c.buttons[0] to [3], so it relies on
// ComposeAlert leaving four button slots.
void DoUploadPDFFromLKFAlert(int32 dontShowID) {
    AlertContent c;
    ComposeAlert("UploadPDFFromLKF", {}, c);
    DoAlert(c.message, c.buttons[0], c.buttons[1], c.buttons[2], c.buttons[3], dontShowID, c.title, c.icon);
}

}  // namespace PGXDialogs
