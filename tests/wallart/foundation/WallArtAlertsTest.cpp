// Every alert of the wall-art plug-in: its message parts (shown here untranslated, as their
// keys), buttons, icon, don't-show-again id and answer kind; every key it uses has a text in
// each of the seven UI languages of the plug-in's string tables; and the upload-successful
// alert's forms as they read in English.
#include <gtest/gtest.h>
#include <jansson.h>

#include <set>

#include "host/HostSession.h"
#include "support/TempHome.h"
#include "wallart/foundation/PGXDialogs.h"

namespace {

using PGXDialogs::AlertArg;
using PGXDialogs::AlertContent;
using Kind = PGXDialogs::ResultKind;

// T wraps a literal text as an alert argument and marks it untranslatable, so ComposeAlert gets
// plain text rather than a key; the cases then expect such text verbatim where it shows up, as
// "Any text." does for the Message row.
AlertArg T(const char* s) {
    AlertArg a;
    a.text = PMString(s);
    a.text.SetTranslatable(false);
    return a;
}

// "k:Name" is the wall-art key of that name; any other text stands as it is.
std::string K(const std::string& s) { return s.rfind("k:", 0) == 0 ? "0x184600k" + s.substr(2) : s; }

// One alert row and what composing it must give: parts are expanded through K and joined by
// Message, buttons fill up to four slots with the rest expected empty, icon and dontShow are
// compared as they stand, and result is checked against CatalogueResultKind rather than the
// composed alert.
struct Case {
    const char* row;
    std::vector<AlertArg> args;
    std::vector<std::string> parts;  // joined by an empty line unless a part begins with " "
    std::vector<std::string> buttons;
    int16 icon;
    // Zero in every case except DeleteProjectItemConfirm.
    int32 dontShow;
    Kind result;
    bool messageIsKey = false;  // a single key handed to the dialog as its key
    // Appended after all parts; only TitleTextRestrictions sets it, to one extra "\n".
    const char* trailing = "";
};

// Each part goes through K; a part starting with a space is joined to the text before it by a
// single space, and any other part after the first opens a new paragraph after "\n\n". For
// example, parts {"A", " B", "C"} give "A B\n\nC", and then trailing is added.
std::string Message(const Case& c) {
    std::string m;
    for (size_t i = 0; i < c.parts.size(); ++i) {
        const std::string& p = c.parts[i];
        // An empty part is read as '\0' here, so it would count as a new, empty paragraph.
        if (p[0] == ' ') {
            m += " " + K(p.substr(1));
        } else {
            // The separator only goes between parts, so the message never starts with a blank
            // line.
            if (i) m += "\n\n";
            m += K(p);
        }
    }
    return m + c.trailing;
}

// The two icon values the rows expect; the test only compares them and gives them no other
// meaning.
constexpr int16 I = 23015, W = 23016;

// Composes every catalogued row that has a case, then checks that the only catalogue rows without
// a case are exactly the six listed at the end.
TEST(WallArtAlerts, EveryAlertShowsItsKeysButtonsAndIcon) {
    // none leaves all four button slots expected empty; yesNo stays in "k:" form until K expands
    // it at check time.
    const std::vector<std::string> none, yesNo{"k:YesButtonText", "k:NoButtonText"};
    // Arguments reach the message text only in some rows. "[Error:999]" gives a third paragraph
    // with the ErrorPrefix key in place of "Error:", and an empty argument drops that paragraph.
    // The preflight text and the page address become paragraphs of their own. File paths, system
    // reasons and document names leave only the keys in the expected text. Single-key rows that
    // take arguments are not flagged messageIsKey.
    const Case cases[] = {
        {"QZAppLaunchFailedWarning", {}, {"k:PGX_QZAppLaunchFailedWarning_StringKey"}, none, W, 0, Kind::kNone, true},
        {"ErrorGettingHelp", {}, {"k:PGXAnInternalErrorOccurredGettingHelp"}, none, W, 0, Kind::kNone, true},
        {"Message", {T("Any text.")}, {"Any text."}, none, I, 0, Kind::kNone},
        {"NoInternetConnection", {T("[Error:999]")}, {"k:NoInternetConnection1", "k:NoInternetConnection2", "[0x184600kErrorPrefix999]"}, none, I, 0, Kind::kNone},
        {"NoInternetConnection", {T("")}, {"k:NoInternetConnection1", "k:NoInternetConnection2"}, none, I, 0, Kind::kNone},
        {"CantConnectToTolvaUpdates", {}, {"k:CantConnectToTolvaUpdates1", "k:CantConnectToTolvaUpdates2"}, none, I, 0, Kind::kNone},
        {"OptionalPlugInUpdateNonAdmin", {}, {"k:OptionalUpdateWinXPVistaNonAdminMessage", "k:WinXPVistaRunAsAdminMessage", "k:UpdateInfoWinXPVistaNonAdminMessage"}, none, I, 0, Kind::kNone},
        {"OptionalPlugInUpdate", {}, {"k:OptionalUpdateMessage", "k:UpdateInfoMessage", "k:InDesignWillNeedToQuit"}, yesNo, I, 0, Kind::kBool},
        {"MandatoryPlugInUpdateNonAdmin", {}, {"k:ManditoryUpdateWinXPVistaNonAdminMessage", "k:WinXPVistaRunAsAdminMessage", "k:UpdateInfoWinXPVistaNonAdminMessage"}, none, I, 0, Kind::kNone},
        {"MandatoryPlugInUpdate", {}, {"k:ManditoryUpdateMessage", "k:UpdateInfoMessage", "k:InDesignWillNeedToQuit"}, yesNo, I, 0, Kind::kBool},
        {"UpdaterUnexpectedError", {T("Error:[AC:001]")}, {"k:UpdaterUnexpectedErrorMessage", "k:GetInstallerFromTolvaMessage", "0x184600kErrorPrefix[AC:001]"}, none, I, 0, Kind::kNone},
        {"InstallerNotVerified", {T("/home/u/Updater/Panelcraft_Setup.exe")}, {"k:InstallerNotVerified1", "k:InstallerNotVerified2"}, none, W, 0, Kind::kNone},
        {"ProjectsFileUnreadable", {T("/home/u/Panelcraft/Projects.xml.unreadable")}, {"k:ProjectsFileUnreadable"}, none, W, 0, Kind::kNone},
        {"TemplateFileNotWritten", {T("/home/u/Sea.indd")}, {"k:TemplateFileNotWritten"}, none, W, 0, Kind::kNone},
        {"DataFolderUnusable", {T("/home/u/.local/share/Panelcraft"), T("Read-only file system")}, {"k:DataFolderUnusable", "k:SystemReason"}, none, W, 0, Kind::kNone},
        {"ProjectsFileNotSaved", {T("/home/u/Panelcraft/Projects.xml"), T("No space left on device")}, {"k:ProjectsFileNotSaved", "k:SystemReason"}, none, W, 0, Kind::kNone},
        {"UploadFilesNotPrepared", {T("/home/u/Panelcraft/CC19/Tolva_TemporaryItems/ChunkedFiles"), T("Permission denied")}, {"k:UploadFilesNotPrepared", "k:SystemReason"}, none, W, 0, Kind::kNone},
        {"ReplaceWallArtTemplate", {}, {"k:ReplaceWallArtTemplateMain", "k:ReplaceWallArtTemplateSub"}, yesNo, I, 0, Kind::kIndex},
        {"DeleteProjectItemConfirm", {}, {"k:DeleteProjectItemConfirm1", "k:DeleteProjectItemConfirm2"}, yesNo, W, 0x184600, Kind::kIndex},
        {"PreflightError", {}, {"k:PGXPreflightErrorStringKey"}, none, W, 0, Kind::kNone, true},
        {"PreflightBlockedUpload", {T("The page is 1 x 1 pt.\nThere is no picture on the page.")}, {"k:PreflightBlockedUpload1", "The page is 1 x 1 pt.\nThere is no picture on the page.", "k:PreflightBlockedUpload2"}, none, W, 0, Kind::kNone},
        {"CannotFindWallArtINDDFile", {}, {"k:CannotFindWallArtINDDFile1", "k:CannotFindWallartINDDFile2"}, none, W, 0, Kind::kNone},
        {"UnknownServerLoginError", {}, {"k:UnknowServerLoginError", "k:PleaseLogInLater"}, none, I, 0, Kind::kNone},
        {"UnknownInternalLoginError", {}, {"k:UnknowInternalLoginError", "k:PleaseLogInLater"}, none, I, 0, Kind::kNone},
        {"ReallyLogOutNow", {}, {"k:ReallyLogOutNow"}, yesNo, I, 0, Kind::kIndex, true},
        {"UploadSuccessful", {}, {"k:UploadWallArtSuccessful1", "k:UploadWallArtSuccessful2"}, none, I, 0, Kind::kNone},
        {"UploadSuccessfulNoPage", {}, {"k:UploadWallArtSuccessfulNoPage"}, none, I, 0, Kind::kNone, true},
        {"UploadSuccessfulPageNotOpened", {T("https://tolva.test/printable_products/qb-1")}, {"k:UploadWallArtSuccessfulComplete", "k:UploadWallArtSuccessfulPageNotOpened", "https://tolva.test/printable_products/qb-1"}, none, I, 0, Kind::kNone},
        {"UploadSuccessfulInAccount", {}, {"k:UploadWallArtSuccessfulComplete", "k:UploadWallArtSuccessfulInAccount"}, none, I, 0, Kind::kNone},
        {"CanOnlyLinkToINDDFile", {}, {"k:PGXCanOnlyLinkToINDDFile"}, none, W, 0, Kind::kNone, true},
        {"ErrorOpeningJoinToday", {}, {"k:ErrorOpeningJoinToday"}, none, W, 0, Kind::kNone, true},
        {"UploadFailed", {}, {"k:KVRNUploadFailed1", "k:KVRNUploadFailed2"}, none, I, 0, Kind::kNone},
        {"CantChangeWallArtTemplateExists", {}, {"k:CantChangeWallArtTemplateExists1", "k:CantChangeWallArtTemplateExists2"}, none, I, 0, Kind::kNone},
        {"ErrorPreparingForUpload", {}, {"k:KVRNErrorPreparingForUploadStringKey"}, none, W, 0, Kind::kNone, true},
        {"OpenMissingWallArtDocFile", {}, {"k:OpenMissingWallArtDocFile", "k:UseLinkButtonToRelinkProject"}, none, I, 0, Kind::kNone},
        {"RelinkSuccessful", {}, {"k:RelinkSuccessfulKey"}, none, I, 0, Kind::kNone, true},
        {"RelinkDisallowed", {}, {"k:RelinkDisallowedKey"}, none, W, 0, Kind::kNone, true},
        {"LinkingError", {}, {"k:LinkingError", "k:LinkCancelled"}, none, W, 0, Kind::kNone},
        {"SaveConvertedDocBeforeOpen", {T("My Doc Name")}, {"k:SaveConvertedDocBeforeOpenKVRN1", "k:SaveConvertedDocBeforeOpen2"}, none, W, 0, Kind::kNone},
        {"SaveConvertedDocUpload", {T("A Doc Name")}, {"k:SaveConvertedDocUploadKVRN1", "k:SaveConvertedDocUploadKVRN2"}, none, W, 0, Kind::kNone},
        {"SaveConvertedDocAfterOpen", {}, {"k:SaveConvertedDocAfterOpenKVRN1", "k:SaveConvertedDocAfterOpen2"}, none, W, 0, Kind::kNone},
        {"MandatoryDataUpdate", {}, {"k:ManditoryTolvaDataUpdateMessage1", " k:ManditoryTolvaDataUpdateMessage2", "k:TolvaDataUpdateInfoMessage", "k:InDesignWillNotNeedToQuit"}, yesNo, I, 0, Kind::kBool},
        {"OptionalDataUpdate", {}, {"k:OptionalTolvaDataUpdateMessage1", " k:ManditoryTolvaDataUpdateMessage2", "k:TolvaDataUpdateInfoMessage", "k:InDesignWillNotNeedToQuit"}, yesNo, I, 0, Kind::kBool},
        {"WantToUpdateDataFiles", {}, {"k:UpdateDataFilesAskToInstall", " k:WantToUpdateDataFiles", "k:TolvaDataUpdateInfoMessage", "k:InDesignWillNotNeedToQuit"}, {"k:UpdateKey", "k:NoButtonText"}, I, 0, Kind::kBool},
        {"DataUpdateFailed", {}, {"k:DataUpdateFailed", "k:TryAgainConnectedToInternet", "k:InDesignWillNotNeedToQuit"}, {"k:TryAgain", "k:CancelButtonText"}, I, 0, Kind::kBool},
        {"FailedOperationDueToBadData", {}, {"k:FailedOperationDueToBadData1", "k:FailedOperationDueToBadData2", "k:FailedOperationDueToBadData3"}, none, I, 0, Kind::kNone},
        {"MissingUpdatesXMLFile", {}, {"k:MissingUpdatesXMLFile1", "k:MissingUpdatesXMLFile2", "k:MissingUpdatesXMLFile3"}, none, I, 0, Kind::kNone},
        {"MustSaveBeforeLink", {}, {"k:RelinkClickLinkToLinkKey"}, {"k:LinkKey", "k:CancelButtonText"}, I, 0, Kind::kIndex, true},
        {"MustSaveBeforeLinkAndSave", {}, {"k:RelinkClickLinkToLinkKey", "k:MustSaveBeforeLinkKey1"}, {"k:SaveAndLinkKey", "k:CancelButtonText"}, I, 0, Kind::kIndex},
        {"TitleTextRestrictions", {}, {"k:TitleTextRestrictions1", "k:TitleTextRestrictions2"}, none, I, 0, Kind::kNone, false, "\n"},
    };
    // Collects every row name exercised, so the check at the end can find catalogue rows that have
    // no case.
    std::set<std::string> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        covered.insert(c.row);
        AlertContent out;
        // An ASSERT inside the loop returns from the whole test, so one row that fails to compose
        // also skips all later rows and the leftover check.
        ASSERT_TRUE(PGXDialogs::ComposeAlert(c.row, c.args, out));
        EXPECT_EQ(out.message.GetUTF8String(), Message(c));
        // Only flagged rows, each with a single key part, must come back translatable; multi-part
        // messages and literal text must not.
        EXPECT_EQ(out.message.IsTranslatable(), c.messageIsKey);
        // All four slots are checked, so an alert with fewer buttons must leave the remaining
        // labels empty.
        for (size_t i = 0; i < 4; ++i) {
            const std::string want = i < c.buttons.size() ? K(c.buttons[i]) : "";
            EXPECT_EQ(out.buttons[i].GetUTF8String(), want) << "button " << i + 1;
            if (!want.empty()) {
                // A label must be translatable exactly when it begins with the key prefix; every
                // button in these cases is a key, so each non-empty one is expected translatable.
                EXPECT_EQ(out.buttons[i].IsTranslatable(), want.rfind("0x184600k", 0) == 0);
            }
        }
        // Every alert is expected to share this one title key, whatever its row.
        EXPECT_EQ(out.title.GetUTF8String(), "0x184600kAlertDialogTitleKey");
        EXPECT_EQ(out.icon, c.icon);
        EXPECT_EQ(out.dontShowID, c.dontShow);
        // The result kind is looked up by row name, apart from ComposeAlert, so both must agree
        // for each row.
        EXPECT_EQ(PGXDialogs::CatalogueResultKind(c.row), c.result);
    }
    // The debug routine's own rows are the only ones left.
    std::set<std::string> extra;
    for (const auto& row : PGXDialogs::CatalogueRowNames())
        if (!covered.count(row)) extra.insert(row);
    // Compared as sets, so catalogue order does not matter; adding a row without a case, or
    // dropping one of these six, changes the set and fails.
    EXPECT_EQ(extra, (std::set<std::string>{"CannotUploadDueToNoWallArtID", "CannotUploadWallArtDueToStatus",
                                            "DataUpdateFailedTryLater", "NoInternetForHelp",
                                            "RelinkTemplateInstructions", "WarningMsgDataFailedToLoad"}));
}

// Every key an alert uses, and every key the resources name, has a text in every UI language.
TEST(WallArtAlerts, EveryKeyHasATextInEachUILanguage) {
    // Takes keys from every catalogue row, including the six rows the first test leaves
    // uncomposed.
    std::set<std::string> keys;
    for (const auto& row : PGXDialogs::CatalogueRowNames())
        for (const auto& k : PGXDialogs::CatalogueRowKeys(row)) keys.insert(k);
    // Keys used outside the alerts are added by hand, already in prefixed form because they do not
    // pass through K.
    for (const char* k : {"0x184600kCreateAccountURL", "0x184600kForgotPasswordURL", "0x184600kDownloadProgressBarTitle",
                          "0x184600kDownloadProgressBarTaskText", "0x184600kNewBookTemplateName",
                          "0x184600kBookSettingsIncomplete", "0x184600kPGX_AboutBox_VerAndCopyright_StringKey",
                          "0x184600kAboutMenuKey", "0x184600kProjectsMenuKey", "0x184600kAboutDialogTitle",
                          "0x184600kProjectDialogTitle", "0x184600kDontShowAgainCheckBox"})
        keys.insert(k);
    // directory_iterator is not recursive and visits every entry, so each entry here must load as
    // JSON or the ASSERT below stops the test.
    const std::filesystem::path strings = std::filesystem::path(PGX_SOURCE_DIR) / "resources" / "wallart" / "strings";
    // One pass per UI language, each collecting that language's texts from all files.
    for (const char* lang : {"enUS", "deDE", "frFR", "esES", "ptBR", "nlNL", "itIT"}) {
        std::set<std::string> have;
        // A key counts as present if any one file gives it a text, so a language's texts may be
        // split across files.
        for (const auto& entry : std::filesystem::directory_iterator(strings)) {
            json_error_t err;
            // json_load_file returns a new reference that is released at the end of the loop body;
            // on failure it returns NULL and fills err.text.
            json_t* root = json_load_file(entry.path().c_str(), 0, &err);
            ASSERT_TRUE(root) << entry.path() << ": " << err.text;
            // json_object_get yields NULL when "strings" or the language is missing, and iterating
            // NULL visits nothing, so such a file contributes no keys.
            json_t* table = json_object_get(json_object_get(root, "strings"), lang);
            const char* key;
            json_t* value;
            json_object_foreach(table, key, value) {
                // An empty string or a non-string value leaves the key counted as missing.
                if (json_is_string(value) && json_string_length(value) > 0) have.insert(key);
            }
            json_decref(root);
        }
        // EXPECT rather than ASSERT, so every missing key in every language is reported, not just
        // the first.
        for (const auto& k : keys) EXPECT_TRUE(have.count(k)) << lang << " has no text for " << k;
    }
}

// The upload-successful alert as the user reads it: that the upload is complete with the page's
// address as it came when the browser did not open it, or with where in the account the wall art
// is when no address came; that the files are still being processed when the wait ended first.
TEST(WallArtAlerts, TheUploadSuccessfulAlertSaysHowTheUploadEnded) {
    // Unlike the first test, a session with the plug-in's string tables is loaded, so keys can
    // resolve to English texts.
    host::Session session;
    std::string err;
    // Loaded with the same prefix number that begins each key, so the keys the alerts use can
    // resolve against these tables.
    ASSERT_TRUE(session.LoadResourceFolder(PGX_SOURCE_DIR "/resources/wallart", 0x184600, err)) << err;
    // The address case expects its "^1" to stay literal in the shown text.
    const struct {
        const char* row;
        std::vector<AlertArg> args;
        const char* message;
    } cases[] = {
        {"UploadSuccessfulPageNotOpened",
         {T("https://tolva.test/printable_products/qb-1?x=^1")},
         "The upload of your wall art is complete.\n\n"
         "Its page could not be opened in your web browser. To see it, open this address:\n\n"
         "https://tolva.test/printable_products/qb-1?x=^1"},
        {"UploadSuccessfulInAccount",
         {},
         "The upload of your wall art is complete.\n\n"
         "You will find your wall art in your account on the Tolva web site."},
        {"UploadSuccessfulNoPage",
         {},
         "Your files were uploaded and are still being processed. When they are ready, you will find your "
         "wall art in your account on the Tolva web site."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        AlertContent out;
        ASSERT_TRUE(PGXDialogs::ComposeAlert(c.row, c.args, out));
        PMString shown = out.message;
        // Only a message that comes back translatable, such as the single-key
        // UploadSuccessfulNoPage, is translated here; the composed ones are compared as they come
        // and must already read as English.
        if (shown.IsTranslatable()) shown.Translate();  // as the alert dialog shows a key
        EXPECT_EQ(shown.GetUTF8String(), c.message);
    }
}

}  // namespace
