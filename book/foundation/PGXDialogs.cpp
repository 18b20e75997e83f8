// The alert catalogue: one row per alert, one composer.
#include "book/foundation/PGXDialogs.h"

#include <map>

#include "shared/Edition.h"

namespace PGXDialogs {

namespace {

constexpr int16 kInfo = pgx::kAlertIconInformation;
constexpr int16 kWarn = pgx::kAlertIconWarning;
constexpr const char* kStandardTitle = "AlertDialogTitleKey";

// How parts are joined: a blank line, a line feed, a blank, or nothing.
enum class Sep { kNone, kPara, kLine, kBlank };

// A numbered parameter of a part: a key (translated), a caller's text (not translated, or
// translated first when the caller passes a key), or a caller's number plus a constant.
struct Param {
    enum Kind { kKey, kArg, kArgKey, kNumber } kind;
    std::string key;
    int arg = 0;
    int32 plus = 0;
};
Param Key(const char* k) { return {Param::kKey, k, 0, 0}; }
Param Arg(int i) { return {Param::kArg, "", i, 0}; }
Param ArgKey(int i) { return {Param::kArgKey, "", i, 0}; }
Param Number(int i, int32 plus = 0) { return {Param::kNumber, "", i, plus}; }

struct Part {
    enum Kind { kKey, kArgText, kLiteral } kind = kKey;
    std::string text;  // key name, or the literal text
    int arg = 0;       // kArgText
    bool codedError = false;  // kArgText: a leading "Error:" (or "[Error:") is shown translated
    std::vector<Param> params;
    Sep sep = Sep::kPara;  // before this part (not before the first one)
    bool omitWhenArgEmpty = false;
    // Only when the caller's number condArgMax >= number condArgCount + condPlus.
    int condArgMax = -1, condArgCount = -1;
    int32 condPlus = 0;
};
Part P(const char* key, std::vector<Param> params = {}, Sep sep = Sep::kPara) {
    Part p;
    p.text = key;
    p.params = std::move(params);
    p.sep = sep;
    return p;
}
Part CallerText(int arg, Sep sep = Sep::kPara) {
    Part p;
    p.kind = Part::kArgText;
    p.arg = arg;
    p.sep = sep;
    return p;
}
Part CodedError(int arg, Sep sep = Sep::kPara) {
    Part p = CallerText(arg, sep);
    p.codedError = true;
    return p;
}
Part Literal(const char* text, Sep sep = Sep::kPara) {
    Part p;
    p.kind = Part::kLiteral;
    p.text = text;
    p.sep = sep;
    return p;
}

struct Row {
    std::vector<Part> parts;
    std::vector<std::string> buttons;  // "k:Name": the key of the button's text, shown translated
    int16 icon = kInfo;
    int32 dontShowOffset = -1;  // -1: always shown
    std::string title = kStandardTitle;
    bool fixed = false;
    ResultKind result = ResultKind::kNone;
    bool passThrough = false;  // the caller's text is the message, unchanged
};

Row Q(std::vector<Part> parts, std::vector<std::string> buttons, int16 icon, ResultKind result,
      int32 dontShow = -1) {
    Row r;
    r.parts = std::move(parts);
    r.buttons = std::move(buttons);
    r.icon = icon;
    r.result = result;
    r.dontShowOffset = dontShow;
    return r;
}
Row M(std::vector<Part> parts, int16 icon, bool fixed = false) {
    Row r;
    r.parts = std::move(parts);
    r.icon = icon;
    r.fixed = fixed;
    return r;
}

const std::vector<std::string> kYesNo = {"k:YesButtonText", "k:NoButtonText"};
const std::vector<std::string> kOKCancel = {"k:OKButtonText", "k:CancelButtonText"};
const std::vector<std::string> kContinueCancel = {"k:ContinueButtonText", "k:CancelButtonText"};
constexpr ResultKind kBool = ResultKind::kBool;
constexpr ResultKind kIndex = ResultKind::kIndex;

Row ModMatched(const char* first, const char* second, int32 step) {
    Part two = P(second, {Number(1), Number(1, step)});
    two.condArgMax = 2;
    two.condArgCount = 1;
    two.condPlus = step;
    return M({P(first, {Arg(0)}), two}, kInfo);
}

const std::map<std::string, Row>& Catalogue() {
    static const std::map<std::string, Row> rows = [] {
        std::map<std::string, Row> c;
        // Questions
        c["OptionalPlugInUpdate"] =
            Q({P("OptionalUpdateMessage"), P("UpdateInfoMessage"), P("InDesignWillNeedToQuit")}, kYesNo, kInfo, kBool);
        c["MandatoryPlugInUpdate"] =
            Q({P("ManditoryUpdateMessage"), P("UpdateInfoMessage"), P("InDesignWillNeedToQuit")}, kYesNo, kInfo, kBool);
        c["MandatoryDataUpdate"] = Q({P("ManditoryTolvaDataUpdateMessage1"),
                                      P("ManditoryTolvaDataUpdateMessage2", {}, Sep::kBlank),
                                      P("TolvaDataUpdateInfoMessage"), P("InDesignWillNotNeedToQuit")},
                                     kYesNo, kInfo, kBool);
        c["OptionalDataUpdate"] = Q({P("OptionalTolvaDataUpdateMessage1"),
                                     P("ManditoryTolvaDataUpdateMessage2", {}, Sep::kBlank),
                                     P("TolvaDataUpdateInfoMessage"), P("InDesignWillNotNeedToQuit")},
                                    kYesNo, kInfo, kBool);
        c["WantToUpdateDataFiles"] =
            Q({P("UpdateDataFilesAskToInstall"), P("WantToUpdateDataFiles", {Key("Update")}, Sep::kBlank),
               P("TolvaDataUpdateInfoMessage"), P("InDesignWillNotNeedToQuit")},
              {"k:Update", "k:NoButtonText"}, kInfo, kBool);
        c["DataUpdateFailed"] = Q({P("DataUpdateFailed"), P("TryAgainConnectedToInternet", {Key("TryAgain")}),
                                   P("InDesignWillNotNeedToQuit")},
                                  {"k:TryAgain", "k:CancelButtonText"}, kInfo, kBool);
        c["ReplacePagesTemplate"] =
            Q({P("ReplacePagesTemplateMain"), P("ReplacePagesTemplateSub")}, kYesNo, kInfo, kIndex);
        c["ReplaceCoverTemplate"] =
            Q({P("ReplaceCoverTemplateMain"), P("ReplaceCoverTemplateSub")}, kYesNo, kInfo, kIndex);
        c["DeleteProjectItemConfirm"] =
            Q({P("DeleteProjectItemConfirm1"), P("DeleteProjectItemConfirm2")}, kYesNo, kWarn, kIndex, 0x00);
        c["ReallyLogOutNow"] = Q({P("ReallyLogOutNow")}, kYesNo, kInfo, kIndex);
        c["BeforeCoverCreation"] = Q({P("BeforeCoverCreationMsg")}, kOKCancel, kInfo, kIndex);
        c["ConfirmAddingISBN"] =
            Q({P("ConfirmAddingISBN1"), P("ConfirmAddingISBNPhotoBook2", {Key("CancelButtonText"), Key("NoISBN")}),
               P("ConfirmAddingISBN3")},
              kContinueCancel, kWarn, kIndex, 0x03);
        c["ConfirmAddingISBNTradeBook"] =
            Q({P("ConfirmAddingISBN4TradeBook"), P("ConfirmAddingISBN3")}, kContinueCancel, kWarn, kIndex, 0x03);
        c["VisitLargeOrderWebpage"] =
            Q({P("VisitLargeOrderWebpage", {Key("LargeOrderServices")})}, kOKCancel, kInfo, kIndex);

        // Messages
        Row message;
        message.passThrough = true;
        c["Message"] = message;
        c["CantConnectToTolvaUpdates"] = M({P("CantConnectToTolvaUpdates1"), P("CantConnectToTolvaUpdates2")}, kInfo);
        c["InstallerNotVerified"] = M({P("InstallerNotVerified1"), P("InstallerNotVerified2", {Arg(0)})}, kWarn);
        c["UpdaterUnexpectedError"] =
            M({P("UpdaterUnexpectedErrorMessage"), P("GetInstallerFromTolvaMessage"), CodedError(0)}, kInfo);
        c["OptionalUpdateNonAdmin"] = M({P("OptionalUpdateWinXPVistaNonAdminMessage"),
                                         P("WinXPVistaRunAsAdminMessage"), P("UpdateInfoWinXPVistaNonAdminMessage")},
                                        kInfo);
        c["MandatoryUpdateNonAdmin"] = M({P("ManditoryUpdateWinXPVistaNonAdminMessage"),
                                          P("WinXPVistaRunAsAdminMessage"), P("UpdateInfoWinXPVistaNonAdminMessage")},
                                         kInfo);
        c["MissingUpdatesXMLFile"] =
            M({P("MissingUpdatesXMLFile1"), P("MissingUpdatesXMLFile2"), P("MissingUpdatesXMLFile3")}, kInfo);
        c["ShowDownloadProgressTexts"] =
            M({Literal("Simulated download progress bar text below: Line 1 is the Window Title. Line 2 is the "
                       "progress bar Task Text."),
               P("DownloadProgressBarTitle"), P("DownloadProgressBarTaskText")},
              kInfo);
        c["CannotUpdatePDFPreset"] = M({P("CannotUpdatePDFPresetPara1"), P("CannotUpdatePDFPresetPara2")}, kWarn);
        c["FailedOperationDueToBadData"] = M({P("FailedOperationDueToBadData1"), P("FailedOperationDueToBadData2"),
                                              P("FailedOperationDueToBadData3")},
                                             kInfo);
        Part detail = CodedError(0);
        detail.omitWhenArgEmpty = true;
        c["NoInternetConnection"] = M({P("NoInternetConnection1"), P("NoInternetConnection2"), detail}, kInfo);
        c["ErrorGettingHelp"] = M({P("PGXAnInternalErrorOccurredGettingHelp")}, kWarn);
        c["ErrorOpeningJoinToday"] = M({P("ErrorOpeningJoinToday")}, kWarn);
        c["UnknownServerLoginError"] = M({P("UnknowServerLoginError"), P("PleaseLogInLater")}, kInfo);
        c["UnknownInternalLoginError"] = M({P("UnknowInternalLoginError"), P("PleaseLogInLater")}, kInfo);
        c["RemoveLegacyBrochureBook"] = M({P("RemoveLegacyBrochureBook1", {ArgKey(0)})}, kInfo);
        c["RemoveLegacyBrochureOrMagazineBook"] = M(
            {P("RemoveLegacyBrochureBook1", {Key("Brochure")}), P("RemoveLegacyBrochureBook2", {Key("Magazine"), Key("Brochure")})},
            kInfo);
        c["RemoveLegacyLetterBook"] = M({P("RemoveLegacyLetterBook1"), P("RemoveLegacyLetterBook2")}, kInfo);
        c["PhotoToTradeBook"] =
            M({P("PhotoToTradeBook1", {Arg(0)}), P("PhotoToTradeBook2", {Arg(1)}), P("PhotoToTradeBook3")}, kInfo);
        c["CantChangeBookSize"] = M({P("CantChangeBookSize1"), P("CantChangeBookSize2")}, kInfo);
        c["CantChangeCoverType"] = M({P("CantChangeCoverType1"), P("CantChangeCoverType2")}, kInfo);
        c["CantChangePaperType"] = M({P("CantChangePaperType1"), P("CantChangePaperType2")}, kInfo);
        c["CantChangePageCount"] = M({P("CantChangePageCount1", {Arg(0), Arg(1)}), P("CantChangePageCount2")}, kInfo);
        c["Mod4PageCountMatched"] = ModMatched("Mod4PageCountMatched1", "Mod4PageCountMatched2", 4);
        c["Mod6PageCountMatched"] = ModMatched("Mod6PageCountMatched1", "Mod6PageCountMatched2", 6);
        c["Mod4BlankPagesWillBeAdded"] =
            M({P("BlankPagesWillBeAdded", {Number(1)}), P("Mod4PageCountUnmatched1", {Arg(0)})}, kInfo);
        c["Mod6BlankPagesWillBeAdded"] =
            M({P("BlankPagesWillBeAdded", {Number(1)}), P("Mod6PageCountUnmatched1", {Arg(0)})}, kInfo);
        Row blank = M({P("PotentialBlankPages1"), P("PotentialBlankPages2"), P("PotentialBlankPages3")}, kWarn);
        blank.buttons = {"k:OKButtonText"};
        blank.title = "PotentialBlankPages1";
        blank.dontShowOffset = 0x07;
        c["PotentialBlankPages"] = blank;
        c["CantUploadWithoutTitle"] = M({P("CantUploadWithoutTitle")}, kWarn);
        c["CantUploadWithoutAuthor"] = M({P("CantUploadWithoutAuthor")}, kWarn);
        c["AuthorTextRestrictions"] =
            M({P("AuthorTextRestrictions1"), P("AuthorTextRestrictions2"), P("AuthorTextRestrictions3"),
               P("AuthorTextRestrictions4", {}, Sep::kLine), P("AuthorTextRestrictions5", {}, Sep::kLine),
               P("AuthorTextRestrictions6", {}, Sep::kLine)},
              kInfo);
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
        c["CanOnlyLinkToINDDFile"] = M({P("PGXCanOnlyLinkToINDDFile")}, kWarn);
        c["BoundsLoaderScriptError"] = M({P("PGXBoundsLoaderScriptErrorStringKey")}, kWarn);
        c["OpenMissingPagesFile"] = M({P("OpenMissingPagesFile"), P("UseLinkButtonToRelink")}, kInfo);
        c["OpenMissingCoverFile"] = M({P("OpenMissingCoverFile"), P("UseLinkButtonToRelink")}, kInfo);
        c["PreflightErrorLinkCancelled"] = M({P("PGXPreflightErrorStringKey"), P("LinkCancelled")}, kWarn);
        c["LinkingError"] = M({P("LinkingError"), P("LinkCancelled")}, kWarn);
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
        c["SaveConvertedDocAfterOpenCoverUploadStopped"] = M(
            {P("SaveConvertedDocAfterOpenCover1"), P("SaveConvertedDocAfterOpen2"), P("UploadProcessStopped")}, kInfo,
            true);
        c["SaveConvertedDocAfterOpenPagesUploadStopped"] = M(
            {P("SaveConvertedDocAfterOpenPages1"), P("SaveConvertedDocAfterOpen2"), P("UploadProcessStopped")}, kInfo,
            true);
        c["PreflightError"] = M({P("PGXPreflightErrorStringKey")}, kWarn);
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
        c["UploadFailed"] = M({P("PGXUploadFailed1"), P("PGXUploadFailed2")}, kInfo);
        Row hint = M({P("UploadPDFFromLKF1", {Key("UploadBookBtnText")}), Literal("\n ", Sep::kNone)}, kInfo);
        hint.dontShowOffset = 0x08;
        c["UploadPDFFromLKF"] = hint;
        return c;
    }();
    return rows;
}

std::string FullKey(const std::string& name) { return pgx::kLeafcraft.StringKey(name); }

PMString Translated(const std::string& keyName) {
    PMString s(FullKey(keyName));
    s.Translate();
    s.SetTranslatable(false);
    return s;
}

PMString ParamValue(const Param& p, const std::vector<AlertArg>& args) {
    const AlertArg empty;
    const AlertArg& a = p.arg >= 0 && static_cast<size_t>(p.arg) < args.size() ? args[static_cast<size_t>(p.arg)] : empty;
    PMString v;
    switch (p.kind) {
        case Param::kKey: return Translated(p.key);
        case Param::kArg: v = a.text; break;
        case Param::kArgKey:
            v = a.text;
            v.Translate();
            break;
        case Param::kNumber: v.AppendNumber(a.number + p.plus); break;
    }
    v.SetTranslatable(false);
    return v;
}

// A coded error such as "Error:[UH:001]" or "[Error:999]" with its word "Error:" in the
// user's language; the code itself stays as it is.
PMString WithTranslatedErrorPrefix(const PMString& text) {
    const std::string utf8 = text.GetUTF8String();
    const std::string word = "Error:";
    const size_t at = utf8.rfind("[" + word, 0) == 0 ? 1 : 0;
    if (utf8.compare(at, word.size(), word) != 0) return text;
    PMString out(utf8.substr(0, at));
    out.Append(Translated("ErrorPrefix"));
    out.Append(PMString(utf8.substr(at + word.size())));
    return out;
}

PMString Separator(Sep s) {
    switch (s) {
        case Sep::kPara: return PMString("\n\n");
        case Sep::kLine: return PMString("\n");
        case Sep::kBlank: return PMString(" ");
        case Sep::kNone: break;
    }
    return PMString();
}

PMString Button(const std::string& b) {
    if (b.rfind("k:", 0) == 0) {
        PMString key(FullKey(b.substr(2)));
        key.SetTranslatable(true);  // the dialog shows its translation
        return key;
    }
    PMString word(b);
    word.SetTranslatable(false);
    return word;
}

void Compose(const Row& row, const std::vector<AlertArg>& args, AlertContent& out) {
    const AlertArg empty;
    auto arg = [&](int i) -> const AlertArg& {
        return i >= 0 && static_cast<size_t>(i) < args.size() ? args[static_cast<size_t>(i)] : empty;
    };
    if (row.passThrough) {
        out.message = arg(0).text;
    } else if (row.parts.size() == 1 && row.parts[0].kind == Part::kKey && row.parts[0].params.empty()) {
        // A single key without parameters goes as the key itself; the dialog translates it.
        out.message = PMString(FullKey(row.parts[0].text));
        out.message.SetTranslatable(true);
    } else {
        PMString text;
        bool first = true;
        for (const Part& part : row.parts) {
            if (part.omitWhenArgEmpty && arg(part.arg).text.IsEmpty()) continue;
            if (part.condArgMax >= 0 && arg(part.condArgMax).number < arg(part.condArgCount).number + part.condPlus)
                continue;
            PMString piece;
            switch (part.kind) {
                case Part::kKey: {
                    piece = Translated(part.text);
                    if (!part.params.empty()) {
                        std::vector<PMString> values;
                        for (const Param& p : part.params) values.push_back(ParamValue(p, args));
                        values.resize(7);
                        piece.ReplaceStringParameters(values);
                    }
                    break;
                }
                case Part::kArgText:
                    piece = part.codedError ? WithTranslatedErrorPrefix(arg(part.arg).text) : arg(part.arg).text;
                    piece.SetTranslatable(false);
                    break;
                case Part::kLiteral: piece = PMString(part.text); break;
            }
            if (!first) text.Append(Separator(part.sep));
            text.Append(piece);
            first = false;
        }
        text.SetTranslatable(false);
        out.message = text;
    }
    for (size_t i = 0; i < 4; ++i) out.buttons[i] = i < row.buttons.size() ? Button(row.buttons[i]) : PMString();
    out.dontShowID = row.dontShowOffset < 0 ? 0 : static_cast<int32>(pgx::kLeafcraft.prefix) + row.dontShowOffset;
    out.title = PMString(FullKey(row.title));
    out.title.SetTranslatable(true);
    out.icon = row.icon;
}

int16 Show(const std::string& rowName, const std::vector<AlertArg>& args = {}) {
    AlertContent c;
    if (!ComposeAlert(rowName, args, c)) return -1;
    return DoAlert(c.message, c.buttons[0], c.buttons[1], c.buttons[2], c.buttons[3], c.dontShowID, c.title, c.icon);
}

bool Ask(const std::string& rowName) { return Show(rowName) == 0; }

AlertArg Text(PMString s) {
    AlertArg a;
    a.text = std::move(s);
    return a;
}
AlertArg Num(int32 n) {
    AlertArg a;
    a.number = n;
    return a;
}

}  // namespace

std::vector<std::string> CatalogueRowNames() {
    std::vector<std::string> names;
    for (const auto& [name, row] : Catalogue()) names.push_back(name);
    return names;
}

ResultKind CatalogueResultKind(const std::string& rowName) {
    auto it = Catalogue().find(rowName);
    return it == Catalogue().end() ? ResultKind::kNone : it->second.result;
}

bool ComposeAlert(const std::string& rowName, const std::vector<AlertArg>& args, AlertContent& out) {
    auto it = Catalogue().find(rowName);
    if (it == Catalogue().end()) return false;
    out = AlertContent();
    Compose(it->second, args, out);
    return true;
}

std::vector<std::string> CatalogueRowKeys(const std::string& rowName) {
    std::vector<std::string> keys;
    auto it = Catalogue().find(rowName);
    if (it == Catalogue().end()) return keys;
    const Row& row = it->second;
    for (const Part& part : row.parts) {
        if (part.kind == Part::kKey) keys.push_back(FullKey(part.text));
        if (part.codedError) keys.push_back(FullKey("ErrorPrefix"));
        for (const Param& p : part.params)
            if (p.kind == Param::kKey) keys.push_back(FullKey(p.key));
    }
    for (const std::string& b : row.buttons)
        if (b.rfind("k:", 0) == 0) keys.push_back(FullKey(b.substr(2)));
    keys.push_back(FullKey(row.title));
    return keys;
}

// --- The alert dialog --------------------------------------------------------------------------------

int16 DoAlert(const PMString& message, const PMString& button1, const PMString& button2, const PMString& button3,
              const PMString& button4, const int32& dontShowID, const PMString& title, int16 iconID) {
    return pgx::DoAlert(pgx::kLeafcraft, message, button1, button2, button3, button4, dontShowID, title, iconID);
}

int16 DoCustomAlert(const PMString& message, const PMString& button1, const PMString& button2,
                    const PMString& button3, const PMString& button4, const int32& dontShowID,
                    const PMString& title, int16 iconID) {
    return DoAlert(message, button1, button2, button3, button4, dontShowID, title, iconID);
}

// --- Questions -------------------------------------------------------------------------------------------

bool DoOptionalPlugInUpdateAlert() { return Ask("OptionalPlugInUpdate"); }
bool DoMandatoryPlugInUpdateAlert() { return Ask("MandatoryPlugInUpdate"); }
bool DoMandatoryDataUpdateAlert() { return Ask("MandatoryDataUpdate"); }
bool DoOptionalDataUpdateAlert() { return Ask("OptionalDataUpdate"); }
bool DoWantToUpdateDataFilesAlert() { return Ask("WantToUpdateDataFiles"); }
bool DoDataUpdateFailedAlert() { return Ask("DataUpdateFailed"); }
int16 DoReplacePagesTemplateAlert() { return Show("ReplacePagesTemplate"); }
int16 DoReplaceCoverTemplateAlert() { return Show("ReplaceCoverTemplate"); }
int16 DoDeleteProjectItemConfirmAlert() { return Show("DeleteProjectItemConfirm"); }
int16 DoReallyLogOutNowAlert() { return Show("ReallyLogOutNow"); }
int16 DoBeforeCoverCreationAlert() { return Show("BeforeCoverCreation"); }
int16 DoConfirmAddingISBNAlert() { return Show("ConfirmAddingISBN"); }
int16 DoConfirmAddingISBNTradeBookAlert() { return Show("ConfirmAddingISBNTradeBook"); }
int16 DoVisitLargeOrderWebpageAlert() { return Show("VisitLargeOrderWebpage"); }

// --- Messages ----------------------------------------------------------------------------------------------

void DoMessageAlert(PMString message) { Show("Message", {Text(std::move(message))}); }
void DoCantConnectToTolvaUpdatesAlert() { Show("CantConnectToTolvaUpdates"); }
void DoInstallerNotVerifiedAlert(PMString path) { Show("InstallerNotVerified", {Text(std::move(path))}); }
void DoUpdaterUnexpectedErrorAlert(PMString errorCode) { Show("UpdaterUnexpectedError", {Text(std::move(errorCode))}); }
void DoOptionalUpdateNonAdminAlert() { Show("OptionalUpdateNonAdmin"); }
void DoMandatoryUpdateNonAdminAlert() { Show("MandatoryUpdateNonAdmin"); }
void DoMissingUpdatesXMLFileAlert() { Show("MissingUpdatesXMLFile"); }
void DoShowDownloadProgressTextsAlert() { Show("ShowDownloadProgressTexts"); }
void DoCannotUpdatePDFPresetAlert() { Show("CannotUpdatePDFPreset"); }
void DoFailedOperationDueToBadDataAlert() { Show("FailedOperationDueToBadData"); }
void DoNoInternetConnectionAlert(PMString detail) { Show("NoInternetConnection", {Text(std::move(detail))}); }
void DoErrorGettingHelpAlert() { Show("ErrorGettingHelp"); }
void DoErrorOpeningJoinTodayAlert() { Show("ErrorOpeningJoinToday"); }
void DoUnknownServerLoginErrorAlert() { Show("UnknownServerLoginError"); }
void DoUnknownInternalLoginErrorAlert() { Show("UnknownInternalLoginError"); }
void DoRemoveLegacyBrochureBookAlert(PMString bookTypeName) {
    Show("RemoveLegacyBrochureBook", {Text(std::move(bookTypeName))});
}
void DoRemoveLegacyBrochureOrMagazineBookAlert() { Show("RemoveLegacyBrochureOrMagazineBook"); }
void DoRemoveLegacyLetterBookAlert() { Show("RemoveLegacyLetterBook"); }
void DoPhotoToTradeBookAlert(PMString oldSizeName, PMString newSizeName) {
    Show("PhotoToTradeBook", {Text(std::move(oldSizeName)), Text(std::move(newSizeName))});
}
void DoCantChangeBookSizeAlert() { Show("CantChangeBookSize"); }
void DoCantChangeCoverTypeAlert() { Show("CantChangeCoverType"); }
void DoCantChangePaperTypeAlert() { Show("CantChangePaperType"); }
void DoCantChangePageCountAlert(PMString firstCount, PMString secondCount) {
    Show("CantChangePageCount", {Text(std::move(firstCount)), Text(std::move(secondCount))});
}
void DoMod4PageCountMatchedAlert(PMString sizeName, int32 pageCount, int32 maxPageCount) {
    Show("Mod4PageCountMatched", {Text(std::move(sizeName)), Num(pageCount), Num(maxPageCount)});
}
void DoMod6PageCountMatchedAlert(PMString sizeName, int32 pageCount, int32 maxPageCount) {
    Show("Mod6PageCountMatched", {Text(std::move(sizeName)), Num(pageCount), Num(maxPageCount)});
}
void DoMod4BlankPagesWillBeAddedAlert(PMString sizeName, int32 blankPages) {
    Show("Mod4BlankPagesWillBeAdded", {Text(std::move(sizeName)), Num(blankPages)});
}
void DoMod6BlankPagesWillBeAddedAlert(PMString sizeName, int32 blankPages) {
    Show("Mod6BlankPagesWillBeAdded", {Text(std::move(sizeName)), Num(blankPages)});
}
void DoPotentialBlankPagesAlert() { Show("PotentialBlankPages"); }
void DoCantUploadWithoutTitleAlert() { Show("CantUploadWithoutTitle"); }
void DoCantUploadWithoutAuthorAlert() { Show("CantUploadWithoutAuthor"); }
void DoAuthorTextRestrictionsAlert() { Show("AuthorTextRestrictions"); }
void DoAuthorCannotContainCommasUploadAlert() { Show("AuthorCannotContainCommasUpload"); }
void DoAuthorCannotContainCommasLoseFocusAlert() { Show("AuthorCannotContainCommasLoseFocus"); }
void DoAuthorCannotContainCommasMagazineAlert() { Show("AuthorCannotContainCommasMagazine"); }
void DoTCAppLaunchFailedWarningAlert() { Show("TCAppLaunchFailedWarning"); }
void DoPlansmithAppLaunchFailedWarningAlert() { Show("PlansmithAppLaunchFailedWarning"); }
void DoCannotFindCoverINDDFileAlert() { Show("CannotFindCoverINDDFile"); }
void DoCannotFindPagesINDDFileAlert() { Show("CannotFindPagesINDDFile"); }
void DoPagesCoverFilesNotCreatedAlert() { Show("PagesCoverFilesNotCreated"); }
void DoCanOnlyLinkToINDDFileAlert() { Show("CanOnlyLinkToINDDFile"); }
void DoBoundsLoaderScriptErrorAlert() { Show("BoundsLoaderScriptError"); }
void DoOpenMissingPagesFileAlert() { Show("OpenMissingPagesFile"); }
void DoOpenMissingCoverFileAlert() { Show("OpenMissingCoverFile"); }
void DoPreflightErrorLinkCancelledAlert() { Show("PreflightErrorLinkCancelled"); }
void DoLinkingErrorAlert() { Show("LinkingError"); }
void DoResizingErrorAlert() { Show("ResizingError"); }
void DoSaveConvertedDocBeforeOpenCoverAlert(PMString documentName) {
    Show("SaveConvertedDocBeforeOpenCover", {Text(std::move(documentName))});
}
void DoSaveConvertedDocBeforeOpenPagesAlert(PMString documentName) {
    Show("SaveConvertedDocBeforeOpenPages", {Text(std::move(documentName))});
}
void DoSaveConvertedDocUploadAlert(PMString documentName) {
    Show("SaveConvertedDocUpload", {Text(std::move(documentName))});
}
void DoSaveConvertedDocAfterOpenCoverAlert() { Show("SaveConvertedDocAfterOpenCover"); }
void DoSaveConvertedDocAfterOpenPagesAlert() { Show("SaveConvertedDocAfterOpenPages"); }
void DoSaveConvertedDocAfterOpenCoverUploadStoppedAlert() { Show("SaveConvertedDocAfterOpenCoverUploadStopped"); }
void DoSaveConvertedDocAfterOpenPagesUploadStoppedAlert() { Show("SaveConvertedDocAfterOpenPagesUploadStopped"); }
void DoPreflightErrorAlert() { Show("PreflightError"); }
void DoBeforeViewingPDFFilesAlert() { Show("BeforeViewingPDFFiles"); }
void DoErrorDisplayingPDFAlert() { Show("ErrorDisplayingPDF"); }
void DoPDFWasEditedAlert() { Show("PDFWasEdited"); }
void DoCannotUploadDueToNoBookIDAlert() { Show("CannotUploadDueToNoBookID"); }
void DoCannotUploadBadBookSetupAlert(PMString firstCount, PMString secondCount) {
    Show("CannotUploadBadBookSetup", {Text(std::move(firstCount)), Text(std::move(secondCount))});
}
void DoUploadSuccessfulAlert() { Show("UploadSuccessful"); }
void DoUploadFailedAlert() { Show("UploadFailed"); }

void DoUploadPDFFromLKFAlert(int32 dontShowID) {
    AlertContent c;
    ComposeAlert("UploadPDFFromLKF", {}, c);
    DoAlert(c.message, c.buttons[0], c.buttons[1], c.buttons[2], c.buttons[3], dontShowID, c.title, c.icon);
}

}  // namespace PGXDialogs
