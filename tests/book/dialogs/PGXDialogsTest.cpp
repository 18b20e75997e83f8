// The alert dialog and the alert catalogue as the user meets them in the headless host.
#include <jansson.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "DialogTestKit.h"
#include "book/foundation/PGXDialogs.h"
#include "host/Dialogs.h"
#include "support/TempHome.h"

namespace dialogtest {
namespace {

using host::steps::AnswerAlert;
using host::steps::CancelDialog;
using host::steps::Press;

// Watches the application for dialogs opening and keeps what the front alert shows.
class AlertWatcher : public IObserver {
public:
    // The watcher attaches in its constructor, so it records only dialogs that open after it is
    // made. Each one appends one snapshot of whatever alert is then at the front.
    explicit AlertWatcher(host::Session& s) : fSession(s) {
        InterfacePtr<ISubject> subject(s.GetIApplication(), host::kSubjectIID);
        subject->AttachObserver(this, host::kDialogOpenedProtocol, 0x7777);
    }
    // The watcher is a stack object, so queries return nothing and reference counting does
    // nothing.
    IPMUnknown* QueryInterface(PMIID) const override { return nullptr; }
    void AddRef() const override {}
    void Release() const override {}
    void AutoAttach() override {}
    void AutoDetach() override {}
    // Runs once per dialog-opened notification. Tests assert that seen holds one entry, which
    // proves exactly one alert opened.
    void Update(const ClassID&, ISubject*, const PMIID&, void*) override {
        seen.push_back(SnapshotFront(fSession));
    }
    std::vector<AlertSnapshot> seen;

private:
    host::Session& fSession;
};

class AlertTest : public DialogSession {
protected:
    // Fixes the message, the title and the icon, so a test varies only the four button texts and
    // the don't-show ID.
    int16 Alert(const char* b1, const char* b2, const char* b3, const char* b4, int32 dontShow = 0) {
        return PGXDialogs::DoAlert(PMString("Message"), PMString(b1), PMString(b2), PMString(b3), PMString(b4),
                                   dontShow, PMString("Title"), 23015);
    }
};

// --- Buttons 2 to 4 --------------------------------------------------------------------------------

struct VisibilityCase {
    // Button texts 1..4 as passed to the alert. An empty button 1 still shows, as OK, while empty
    // buttons 2 to 4 are hidden.
    const char* b[4];
    // Expected visibility of buttons 1..4; the test expects enablement to match it exactly.
    std::vector<bool> visible;
    std::vector<std::string> shown;
    const char* press;  // the visible button the user presses (by its text)
    // The answer is the pressed button's zero-based position among all four, not among the visible
    // ones: pressing C in A, empty, C, empty answers 2.
    int16 answer;
};

TEST_F(AlertTest, ButtonsWithoutTextAreHiddenAndDisabledAndTheAnswerIsTheButtonsPosition) {
    const VisibilityCase cases[] = {
        {{"", "", "", ""}, {true, false, false, false}, {"OK"}, "OK", 0},
        {{"Yes", "No", "", ""}, {true, true, false, false}, {"Yes", "No"}, "No", 1},
        {{"A", "", "C", ""}, {true, false, true, false}, {"A", "C"}, "C", 2},
        {{"A", "", "", "D"}, {true, false, false, true}, {"A", "D"}, "D", 3},
        {{"", "B", "C", "D"}, {true, true, true, true}, {"OK", "B", "C", "D"}, "OK", 0},
    };
    for (const auto& c : cases) {
        // A new watcher for each case, so seen holds only this case's alert.
        AlertWatcher watch(session);
        // The answer is queued before the alert is made, because the alert takes its answer from
        // the scripted user's queue.
        User({AnswerAlert(c.press)});
        EXPECT_EQ(Alert(c.b[0], c.b[1], c.b[2], c.b[3]), c.answer) << c.press;
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen[0].visible, c.visible) << c.press;
        // Hidden buttons are also disabled, so the expected enablement list is the visibility
        // list.
        EXPECT_EQ(watch.seen[0].enabled, c.visible) << c.press;
        EXPECT_EQ(watch.seen[0].buttons, c.shown) << c.press;
        EXPECT_FALSE(watch.seen[0].dontShowVisible);
    }
}

// Button words and the word "Error:" of a coded error show in the user's language.
TEST_F(AlertTest, ButtonsAndErrorCodesShowInTheUsersLanguage) {
    const struct {
        const char* lang;
        std::function<void()> show;
        std::vector<std::string> buttons;
        // When set, the message must end with this text, so only the message's ending is checked.
        const char* messageEnd;  // nullptr: not looked at
    } cases[] = {
        {"deDE", [] { PGXDialogs::DoReallyLogOutNowAlert(); }, {"Ja", "Nein"}, nullptr},
        {"frFR", [] { PGXDialogs::DoDeleteProjectItemConfirmAlert(); }, {"Oui", "Non"}, nullptr},
        {"esES", [] { PGXDialogs::DoBeforeCoverCreationAlert(); }, {"Aceptar", "Cancelar"}, nullptr},
        {"esES", [] { PGXDialogs::DoCantConnectToTolvaUpdatesAlert(); }, {"Aceptar"}, nullptr},
        {"deDE", [] { PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString("Error:[UH:001]")); }, {"OK"},
         "\n\nFehler:[UH:001]"},
        {"ptBR", [] { PGXDialogs::DoNoInternetConnectionAlert(PMString("[Error:999]")); }, {"OK"}, "\n\n[Erro:999]"},
        {"enUS", [] { PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString("Error:[AC:001]")); }, {"OK"},
         "\n\nError:[AC:001]"},
        {"nlNL", [] { PGXDialogs::DoMessageAlert(PMString("Error: not a code")); }, {"OK"}, "Error: not a code"},
    };
    for (const auto& c : cases) {
        // Tags every failure with the language, since all cases share the same checks.
        SCOPED_TRACE(c.lang);
        // The language is set before the alert opens, so the button words and the error word come
        // out in that language.
        ASSERT_TRUE(session.SetUILanguage(c.lang));
        AlertWatcher watch(session);
        // A numeric text presses a button by its 1-based position, so one step fits every
        // language's button words.
        User({AnswerAlert("1")});
        c.show();
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen[0].buttons, c.buttons);
        if (c.messageEnd) {
            const std::string& m = watch.seen[0].message;
            const std::string end = c.messageEnd;
            // This is a suffix test. In German, "Error:[UH:001]" must end as
            // "\n\nFehler:[UH:001]", so only the word is translated and the code is kept. "Error:
            // not a code" has a space after the colon and stays as it is.
            EXPECT_TRUE(m.size() >= end.size() && m.compare(m.size() - end.size(), end.size(), end) == 0) << m;
        }
    }
    // Puts the session back into English after the loop.
    ASSERT_TRUE(session.SetUILanguage("enUS"));
}

// The upload-successful alert says how the upload ended, with its one OK button: the page's
// address when the browser did not open it, the account when no address came, and that the
// files are still being processed when the wait ended first.
TEST_F(AlertTest, TheUploadSuccessfulAlertSaysHowTheUploadEnded) {
    const struct {
        PGXUploadSuccess how;
        const char* pageURL;
        const char* message;
    } cases[] = {
        {PGXUploadSuccess::kPageNotOpened, "https://tolva.test/books/b-1?x=^1",
         "The upload of your book is complete.\n\n"
         "Its page could not be opened in your web browser. To see it, open this address:\n\n"
         "https://tolva.test/books/b-1?x=^1"},
        {PGXUploadSuccess::kNoPageAddress, "",
         "The upload of your book is complete.\n\n"
         "You will find your book in your account on the Tolva web site."},
        {PGXUploadSuccess::kNotFinal, "",
         "Your files were uploaded and are still being processed. When they are ready, you will find your "
         "book in your account on the Tolva web site."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        AlertWatcher watch(session);
        User({AnswerAlert("OK")});
        // The address is marked not translatable. Its "^1" therefore shows literally, as the first
        // case expects, instead of being looked up or filled as a parameter.
        PMString url(c.pageURL);
        url.SetTranslatable(false);
        PGXDialogs::DoUploadSuccessfulAlert(c.how, url);
        // Each variant opens exactly one alert, with a single OK button.
        ASSERT_EQ(watch.seen.size(), 1u);
        EXPECT_EQ(watch.seen[0].message, c.message);
        EXPECT_EQ(watch.seen[0].buttons, std::vector<std::string>{"OK"});
    }
}

TEST_F(AlertTest, AHiddenButtonCannotBePressed) {
    // Button 2 is hidden in A, empty, C, empty, so the press is refused. The next step, answering
    // C, still gives 2.
    User({Press(kButton2), AnswerAlert("C")});
    EXPECT_EQ(Alert("A", "", "C", ""), 2);
    const auto user = Transcript("user");
    ASSERT_FALSE(user.empty());
    // The refusal is the first user transcript line; 0x16F193 is kButton2, that is kPrefix + 0x93.
    EXPECT_EQ(user[0], "press 0x16F193 refused: hidden");
}

TEST_F(AlertTest, TitleMessageAndIconReachTheWidgets) {
    AlertWatcher watch(session);
    User({AnswerAlert("1")});
    // Empty button texts leave only OK. The title passed is a table key, and the alert shows its
    // translated text rather than the key.
    PGXDialogs::DoAlert(PMString("Line one\n\nLine two"), PMString(), PMString(), PMString(), PMString(), 0,
                        PMString("0x16f100kAlertDialogTitleKey"), -3);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_EQ(watch.seen[0].title, "Leafcraft");
    EXPECT_EQ(watch.seen[0].message, "Line one\n\nLine two");
    EXPECT_EQ(watch.seen[0].icon, -3);  // sign-extended
    // Each shown alert writes two alert transcript lines: one with the title, the message and the
    // buttons, and one with the answer.
    const auto alerts = Transcript("alert");
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0], "\"Leafcraft\" Line one\n\nLine two [OK]");
    EXPECT_EQ(alerts[1], "answer [OK]");
}

// --- Answers ----------------------------------------------------------------------------------------

struct AnswerCase {
    const char* what;
    const char* b[4];
    // Steps queued for the case; an empty list leaves the alert with nothing to consume.
    std::vector<host::UserStep> steps;
    int16 answer;
};

TEST_F(AlertTest, AnswersForButtonsEscapeAndNoStepLeft) {
    // Escape answers the last visible button's position: 1 for Yes/No, 2 for Save/Discard/Cancel,
    // and 2 for Go, empty, Stop. With a lone OK it answers -1. Running out of steps acts like
    // Escape, so Yes/No answers 1.
    const AnswerCase cases[] = {
        {"Yes", {"Yes", "No", "", ""}, {AnswerAlert("1")}, 0},
        {"No", {"Yes", "No", "", ""}, {AnswerAlert("No")}, 1},
        {"Escape on Yes/No answers No", {"Yes", "No", "", ""}, {CancelDialog()}, 1},
        {"no step left answers No", {"Yes", "No", "", ""}, {}, 1},
        {"Escape with three buttons answers the last", {"Save", "Discard", "Cancel", ""}, {CancelDialog()}, 2},
        {"Escape on a single OK answers -1", {"", "", "", ""}, {CancelDialog()}, -1},
        {"Escape on OK only with button 3", {"Go", "", "Stop", ""}, {CancelDialog()}, 2},
    };
    for (const auto& c : cases) {
        User(c.steps);
        EXPECT_EQ(Alert(c.b[0], c.b[1], c.b[2], c.b[3]), c.answer) << c.what;
        // Each case must consume exactly its own steps, so nothing carries over into the next
        // case.
        EXPECT_FALSE(session.User().HasNext()) << c.what;
    }
    // The last dialog line comes from the final case, which is a cancel.
    EXPECT_EQ(Transcript("dialog").back(), "close VIEW 5100 (cancelled)");
}

TEST_F(AlertTest, TheHostCancelsAnAlertWithNoStepForItAndSaysSo) {
    // A set-text step for a widget the alert lacks is not consumed. The host cancels the alert,
    // answering 1 as Escape does on Yes/No, and logs why.
    User({host::steps::SetText(0x16F141, "not for the alert")});
    EXPECT_EQ(Alert("Yes", "No", "", ""), 1);
    EXPECT_TRUE(session.User().HasNext());  // the step is left for what comes next
    const auto dialog = Transcript("dialog");
    EXPECT_NE(std::find(dialog.begin(), dialog.end(),
                        "the host cancels VIEW 5100: the next step (step 1, set-text) is not for it: VIEW 5100 "
                        "(alert) has no widget 0x16F141"),
              dialog.end());
}

TEST_F(AlertTest, QuestionsMapTheirAnswers) {
    // Questions map the button position to their own result. Yes gives true, and No or Escape
    // gives false. DoReplacePagesTemplateAlert returns the zero-based position, so button 2 gives
    // 1.
    User({AnswerAlert("Yes")});
    EXPECT_TRUE(PGXDialogs::DoOptionalPlugInUpdateAlert());
    User({AnswerAlert("No")});
    EXPECT_FALSE(PGXDialogs::DoOptionalPlugInUpdateAlert());
    User({CancelDialog()});
    EXPECT_FALSE(PGXDialogs::DoMandatoryPlugInUpdateAlert());
    User({AnswerAlert("2")});
    EXPECT_EQ(PGXDialogs::DoReplacePagesTemplateAlert(), 1);
    User({CancelDialog()});
    EXPECT_EQ(PGXDialogs::DoBeforeCoverCreationAlert(), 1);
}

TEST(AlertFailureTest, AnAlertTheHostCannotMakeAnswersMinusOneAndQuestionsFalse) {
    testsupport::TempHome home;
    // Without InstallDialogs no alert can open. Calls that return a position give -1, yes/no
    // questions give false, and none of them falls back to Yes.
    host::Session bare;  // no dialog manager
    EXPECT_EQ(PGXDialogs::DoAlert(PMString("m"), PMString("Yes"), PMString("No"), PMString(), PMString(), 0,
                                  PMString("t"), 23015),
              -1);
    EXPECT_FALSE(PGXDialogs::DoOptionalDataUpdateAlert());
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), -1);
    EXPECT_EQ(PGXDialogs::DoAddISBNDialog(), -1);
    EXPECT_FALSE(PGXDialogs::DoPDFProofDialog());
}

TEST_F(AlertTest, AnAlertWithoutItsResourceCannotBeMade) {
    // A second session with dialogs but no resources. The check reads other's transcript, so the
    // alert is expected to run in this newly made session.
    host::Session other;  // the same host without the plug-in's resources
    host::InstallDialogs(other);
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), -1);
    EXPECT_EQ(other.GetTranscript().Texts("dialog").back(), "no VIEW 5100 in the resources of 0x16F100");
}

// --- Don't show again ------------------------------------------------------------------------------

TEST_F(AlertTest, ASuppressedConfirmationRepeatsTheAnswerGivenWhenTickingTheBox) {
    AlertWatcher watch(session);
    // The second argument ticks the don't-show box together with the answer No.
    User({AnswerAlert("No", true)});
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 1);
    ASSERT_EQ(watch.seen.size(), 1u);
    EXPECT_TRUE(watch.seen[0].dontShowVisible);
    // Not shown again, and still "No": the project is not deleted silently.
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 1);
    // The count is still 1, which shows the second call returned the remembered answer without
    // opening an alert.
    EXPECT_EQ(watch.seen.size(), 1u);
    // The record is the user's, kept in a file of the roaming application data.
    const std::string path = host::DontShowAgainFilePath();
    // rfind at position 0 is a prefix test: the file must lie under the temporary home's roaming
    // application data.
    EXPECT_EQ(path.rfind(home.RoamingAppData().string(), 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::exists(path));
    // A new session of the same user still finds it.
    host::Session later;
    host::InstallDialogs(later);
    std::string err;
    ASSERT_TRUE(later.LoadResourceFolder(PGX_SOURCE_DIR "/resources/book", kPrefix, err));
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 1);
    EXPECT_TRUE(later.GetTranscript().Texts("alert").empty());
}

TEST_F(AlertTest, TickingTheBoxAndPressingEscapeRemembersTheCancelAnswer) {
    // The box is ticked first and Escape follows. Escape on Yes/No answers 1, and that answer is
    // what gets remembered.
    User({host::steps::Tick(kDontShow), CancelDialog()});
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 1);
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 1);
    EXPECT_EQ(Transcript("alert").size(), 2u);  // shown once: its line and its answer
}

TEST_F(AlertTest, BothISBNConfirmationsShareOneRecordAndOtherIdsStillShow) {
    // Ticking with the first button stores answer 0 under the ISBN confirmation's ID, which the
    // trade-book variant shares.
    User({AnswerAlert("1", true)});
    EXPECT_EQ(PGXDialogs::DoConfirmAddingISBNAlert(), 0);
    EXPECT_EQ(PGXDialogs::DoConfirmAddingISBNTradeBookAlert(), 0);  // suppressed: nothing shown
    User({AnswerAlert("Yes")});
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 0);  // another id: shown
    // Four lines means two alerts were shown: the first ISBN alert and the delete confirmation.
    EXPECT_EQ(Transcript("alert").size(), 4u);
}

TEST_F(AlertTest, AnUntickedBoxKeepsTheAlertComing) {
    // Neither answer ticks the box, so both calls show, each returns its own answer, and no file
    // is written.
    User({AnswerAlert("Yes"), AnswerAlert("No")});
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 0);
    EXPECT_EQ(PGXDialogs::DoDeleteProjectItemConfirmAlert(), 1);
    EXPECT_FALSE(std::filesystem::exists(host::DontShowAgainFilePath()));
}

TEST_F(AlertTest, WithoutADontShowIdTheBoxCannotBeTicked) {
    // The alert here has don't-show ID 0 and so no box. The tick is refused against 0x16F197,
    // which is kDontShow, while the answer "1" still gives 0.
    User({AnswerAlert("1", true)});
    EXPECT_EQ(Alert("Yes", "No", "", ""), 0);
    EXPECT_EQ(Transcript("user")[0], "answer-alert 0x16F197 refused: no don't-show box");
    EXPECT_FALSE(std::filesystem::exists(host::DontShowAgainFilePath()));
}

// --- Composition ------------------------------------------------------------------------------------

PGXDialogs::AlertArg T(const char* s) {
    PGXDialogs::AlertArg a;
    a.text = PMString(s);
    return a;
}
// Builds an argument that carries only a number.
PGXDialogs::AlertArg N(int32 n) {
    PGXDialogs::AlertArg a;
    a.number = n;
    return a;
}

struct CompositionCase {
    const char* row;
    std::vector<PGXDialogs::AlertArg> args;
    // Buttons are table keys or empty, and a nullptr title means the default title key. A message
    // that is still a key is translated only when shown.
    const char* message;  // as handed to the dialog (English)
    std::vector<std::string> buttons;
    int32 dontShow;
    const char* title;
    int16 icon;
};

TEST_F(DialogSession, TheCatalogueComposesItsMessages) {
    const std::string kTitle = "0x16f100kAlertDialogTitleKey";
    // For Mod4PageCountMatched, the numbers 24 and 28 add the second paragraph and 24 and 27 do
    // not. NoInternetConnection adds a non-empty text after a blank line and adds nothing for an
    // empty one.
    const CompositionCase cases[] = {
        {"CantChangeBookSize", {},
         "The book size cannot be changed because this project already has a pages document.\n\n"
         "Create a new project to use another size.",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"NoInternetConnection", {T("")},
         "Leafcraft could not reach the Tolva service.\n\nCheck your internet connection and try again.",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"NoInternetConnection", {T("[Error:999]")},
         "Leafcraft could not reach the Tolva service.\n\nCheck your internet connection and try again.\n\n"
         "[Error:999]",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"Mod4PageCountMatched", {T("Square"), N(24), N(27)}, "Square books are printed in sets of 4 pages.",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"Mod4PageCountMatched", {T("Square"), N(24), N(28)},
         "Square books are printed in sets of 4 pages.\n\n"
         "Your book has 24 pages; the next page count you can choose is 28.",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"Mod6BlankPagesWillBeAdded", {T("Layflat"), N(2)},
         "2 blank pages will be added at the end of your book.\n\n"
         "The page count of Layflat books must be a multiple of 6.",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"MandatoryDataUpdate", {},
         "A required update of the Tolva data files is available. Do you want to download and install it now?\n\n"
         "The Tolva data files hold the product tables and scripts that Leafcraft needs.\n\n"
         "The application does not need to quit.",
         {"0x16f100kYesButtonText", "0x16f100kNoButtonText", "", ""}, 0, nullptr, 23015},
        {"WantToUpdateDataFiles", {},
         "Some Tolva data files are missing or damaged. Press Update to download and install fresh data files "
         "now.\n\nThe Tolva data files hold the product tables and scripts that Leafcraft needs.\n\n"
         "The application does not need to quit.",
         {"0x16f100kUpdate", "0x16f100kNoButtonText", "", ""}, 0, nullptr, 23015},
        {"ConfirmAddingISBN", {},
         "You have chosen to add an ISBN to this book.\n\n"
         "If you do not want an ISBN, press Cancel and set the ISBN option to \"No ISBN\".\n\n"
         "An ISBN cannot be removed once the book has been uploaded. Do you want to continue?",
         {"0x16f100kContinueButtonText", "0x16f100kCancelButtonText", "", ""}, 0x16F103, nullptr, 23016},
        {"DeleteProjectItemConfirm", {},
         "Do you really want to remove the selected project?\n\n"
         "The project is removed from the list; its documents stay on your disk.",
         {"0x16f100kYesButtonText", "0x16f100kNoButtonText", "", ""}, 0x16F100, nullptr, 23016},
        {"PotentialBlankPages", {},
         "Blank pages may be added\n\nTrade books are printed in sets of pages; blank pages may be added at the end "
         "of your book.\n\nCheck the page count before you upload.",
         {"0x16f100kOKButtonText", "", "", ""}, 0x16F107, "0x16f100kPotentialBlankPages1", 23016},
        {"UploadPDFFromLKF", {},
         "To order this book, upload its print files with the Upload Book button of the Leafcraft project dialog "
         "instead of exporting a PDF.\n ",
         {"", "", "", ""}, 0x16F108, nullptr, 23015},
        {"ReallyLogOutNow", {}, "0x16f100kReallyLogOutNow", {"0x16f100kYesButtonText", "0x16f100kNoButtonText", "", ""}, 0, nullptr, 23015},
        {"Message", {T("0x16f100kWarningInvalidPageCount")}, "0x16f100kWarningInvalidPageCount", {"", "", "", ""}, 0,
         nullptr, 23015},
        {"PhotoToTradeBook", {T("Trade ^1"), T("New")},
         "The book size \"Trade ^1\" is no longer offered.\n\nIt has been replaced by \"New\".\n\n"
         "This project is removed from the list. Please make a new project with the new size.",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"RemoveLegacyBrochureBook", {T("0x16f100kPGXBookTypeEbook")},
         "E-book projects are no longer offered; this project is removed from the list.", {"", "", "", ""}, 0,
         nullptr, 23015},
        {"AuthorTextRestrictions", {},
         "This author text cannot be used.\n\nPlease follow these rules for the author:\n\n"
         "- Enter between 1 and 60 characters.\n- Do not begin with the word \"by\".\n"
         "- Do not enter web or e-mail addresses.\n- Do not use commas; separate several authors with \"and\".",
         {"", "", "", ""}, 0, nullptr, 23015},
        // The same alert with and without the book's page.
        {"UploadSuccessful", {}, "Your book was uploaded.\n\nIts page will now open in your web browser.",
         {"", "", "", ""}, 0, nullptr, 23015},
        {"UploadSuccessfulNoPage", {}, "0x16f100kUploadSuccessfulNoPage", {"", "", "", ""}, 0, nullptr, 23015},
        {"UpdaterUnexpectedError", {T("Error:[AC:001]")},
         "An unexpected error occurred while checking for updates.\n\n"
         "Please download the latest Leafcraft installer from the Tolva web site.\n\nError:[AC:001]",
         {"", "", "", ""}, 0, nullptr, 23015},
    };
    for (const auto& c : cases) {
        PGXDialogs::AlertContent out;
        // Every listed row must compose; a false return stops the test with the row's name.
        ASSERT_TRUE(PGXDialogs::ComposeAlert(c.row, c.args, out)) << c.row;
        EXPECT_EQ(out.message.GetUTF8String(), c.message) << c.row;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out.buttons[i].GetUTF8String(), c.buttons[i]) << c.row << " button " << i;
        EXPECT_EQ(out.dontShowID, c.dontShow) << c.row;
        // A case without a title expects the default title key.
        EXPECT_EQ(out.title.GetUTF8String(), c.title ? c.title : kTitle) << c.row;
        EXPECT_EQ(out.icon, c.icon) << c.row;
    }
}

TEST_F(DialogSession, OnlyFourAlertsCarryADontShowIdAndOnlyOneHasItsOwnTitle) {
    std::map<std::string, int32> ids;
    std::set<std::string> ownTitle;
    for (const auto& row : PGXDialogs::CatalogueRowNames()) {
        PGXDialogs::AlertContent out;
        // Every row gets two text arguments, so rows that need parameters can still compose.
        ASSERT_TRUE(PGXDialogs::ComposeAlert(row, {T("x"), T("y")}, out));
        if (out.dontShowID) ids[row] = out.dontShowID;
        if (out.title.GetUTF8String() != "0x16f100kAlertDialogTitleKey") ownTitle.insert(row);
    }
    // Five rows but four distinct IDs, because both ISBN confirmations share 0x16F103.
    const std::map<std::string, int32> expected = {{"DeleteProjectItemConfirm", 0x16F100},
                                                   {"ConfirmAddingISBN", 0x16F103},
                                                   {"ConfirmAddingISBNTradeBook", 0x16F103},
                                                   {"PotentialBlankPages", 0x16F107},
                                                   {"UploadPDFFromLKF", 0x16F108}};
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(ownTitle, std::set<std::string>{"PotentialBlankPages"});
}

// Every row, in every UI language, composes to translated text: no key and no unfilled
// parameter is left for the user to see.
TEST_F(DialogSession, EveryAlertReadsTranslatedInEveryLanguage) {
    // Matches any table key left untranslated in the text the user would see.
    const std::regex rawKey("0x16f100k[A-Za-z0-9_]+");
    for (const char* lang : {"enUS", "deDE", "frFR", "esES", "ptBR", "nlNL", "itIT"}) {
        ASSERT_TRUE(session.SetUILanguage(lang));
        for (const auto& row : PGXDialogs::CatalogueRowNames()) {
            PGXDialogs::AlertContent out;
            // Two texts and a number, so rows that mix text and number parameters are filled.
            ASSERT_TRUE(PGXDialogs::ComposeAlert(row, {T("Name"), T("Other"), N(40)}, out));
            PMString shown = out.message;
            // Only strings still marked translatable are looked up; the same is done for each
            // button below.
            if (shown.IsTranslatable()) shown.Translate();
            const std::string text = shown.GetUTF8String();
            if (row != "Message") {
                EXPECT_FALSE(std::regex_search(text, rawKey)) << lang << " " << row << ": " << text;
            }
            // The debug-only magazine variant fills only its second part's parameter.
            if (row != "AuthorCannotContainCommasMagazine") {
                // A '^' left in the text means a parameter was not filled.
                EXPECT_EQ(text.find('^'), std::string::npos) << lang << " " << row << ": " << text;
            }
            for (const auto& b : out.buttons) {
                PMString button = b;
                if (button.IsTranslatable()) button.Translate();
                EXPECT_FALSE(std::regex_search(button.GetUTF8String(), rawKey)) << lang << " " << row;
            }
        }
    }
}

// --- String tables -----------------------------------------------------------------------------------

std::map<std::string, std::map<std::string, std::string>> ReadTables() {
    std::map<std::string, std::map<std::string, std::string>> tables;
    // Reads every .json file under the book resources. Tables merge by language, so a key found in
    // two files keeps the text read last.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(PGX_SOURCE_DIR "/resources/book")) {
        if (entry.path().extension() != ".json") continue;
        json_error_t err;
        json_t* root = json_load_file(entry.path().c_str(), 0, &err);
        // A file that does not parse is reported with jansson's error text and the test goes on.
        EXPECT_NE(root, nullptr) << entry.path() << ": " << err.text;
        const char* lang;
        json_t* table;
        json_object_foreach(json_object_get(root, "strings"), lang, table) {
            const char* key;
            json_t* v;
            json_object_foreach(table, key, v) tables[lang][key] = json_string_value(v);
        }
        json_decref(root);
    }
    return tables;
}

std::set<std::string> Placeholders(const std::string& text) {
    std::set<std::string> out;
    // Collects the markers ^1..^9 as two-character strings. The text "^1 of ^1" gives {"^1"}, so
    // tables are compared on which parameters appear, not how often. The bound i + 1 < size keeps
    // text[i + 1] in range, so a trailing '^' is ignored.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '^' && text[i + 1] >= '1' && text[i + 1] <= '9') out.insert(text.substr(i, 2));
    return out;
}

// English is the reference. Every other language must have each English key, with a non-empty text
// and the same parameters, and no key that English lacks.
TEST(StringTablesTest, EveryLanguageHasEveryKeyWithTheSameParameters) {
    const auto tables = ReadTables();
    ASSERT_TRUE(tables.count("enUS"));
    const auto& english = tables.at("enUS");
    for (const char* lang : {"deDE", "frFR", "esES", "ptBR", "nlNL", "itIT"}) {
        ASSERT_TRUE(tables.count(lang)) << lang;
        const auto& table = tables.at(lang);
        for (const auto& [key, text] : english) {
            auto it = table.find(key);
            if (it == table.end()) {
                ADD_FAILURE() << lang << " has no text for " << key;
                continue;
            }
            EXPECT_FALSE(it->second.empty()) << lang << " " << key;
            EXPECT_EQ(Placeholders(it->second), Placeholders(text)) << lang << " " << key;
        }
        for (const auto& [key, text] : table) EXPECT_TRUE(english.count(key)) << lang << " has an extra key " << key;
    }
}

TEST(StringTablesTest, EveryKeyTheCodeUsesHasAnEnglishText) {
    const auto tables = ReadTables();
    const auto& english = tables.at("enUS");
    std::set<std::string> used;
    // Gathers every key the catalogue rows use.
    for (const auto& row : PGXDialogs::CatalogueRowNames())
        for (const auto& k : PGXDialogs::CatalogueRowKeys(row)) used.insert(k);
    // Keys the menu actions, the About box, the book data, the service and the project dialog use.
    for (const char* k :
         {"PGX_AboutBox_VerAndCopyright_StringKey", "CreateAccountURL", "ForgotPasswordURL", "VolumePricingURL",
          "Books", "BasePrice", "TolvaURLNoWWWLowercase", "LoggedInKey", "NotLoggedInKey", "LoginFieldsCannotBeEmpty",
          "LoginUserPassInvalid", "UnknownLoginFailure", "DownloadDataProgressBarTitle", "DownloadingData",
          "UploadProgressBarTitle", "UploadProgressBarTaskPagesText", "UploadProgressBarTaskCoverText", "LeafcraftKey",
          "UploadedAndProcessingKey", "NewBookTemplateName", "BookSettingsIncomplete", "AddOrRemoveLater",
          "AddOrRemoveLaterPlusNumPages", "GenericPageSizeDropdownDefaultText", "GenericPaperDropdownDefaultText",
          "GenericCoverTypeDefaultText", "ChooseATradeBookSize", "ChooseAMagazineBookSize", "ChooseAPhotoBookSize",
          "ChooseALayflatBookSize", "PriceEachSuffix", "PriceExcludingVAT", "ProjectDialogAUDollarKey",
          "ProjectDialogCanDollarKey", "ProjectDialogEuroKey", "ProjectDialogBritPoundKey", "ProjectDialogUSDollarKey",
          "PagesPanelTitleKey", "CoverKey", "Resize", "SaveYourInDesignDoc", "PGXChooseExistingPagesFileLinkTitle",
          "PGXChooseExistingCoverFileLinkTitle", "OldBookSizeNameTrade", "OldBookSizeNamePocket", "PGXBookTypeEbook",
          "WarningPageCountTEMultOf6PagesOnly", "AuthorTextRestrictions", "DontShowAgainCheckBox"})
        used.insert(std::string("0x16f100k") + k);
    // The dialog resources' titles and widget texts: keys of the tables, apart from the host's
    // own button word "OK"; a plain text would show in English in every language.
    json_error_t err;
    json_t* root = json_load_file(PGX_SOURCE_DIR "/resources/book/dialogs.json", 0, &err);
    ASSERT_NE(root, nullptr) << err.text;
    size_t i, j;
    json_t *dialog, *widget;
    // A dialog's title and each widget text count toward the check; a missing field yields no
    // string and is skipped.
    json_array_foreach(json_object_get(root, "dialogs"), i, dialog) {
        std::vector<std::string> texts;
        if (const char* title = json_string_value(json_object_get(dialog, "title"))) texts.push_back(title);
        json_array_foreach(json_object_get(dialog, "widgets"), j, widget) {
            if (const char* text = json_string_value(json_object_get(widget, "text"))) texts.push_back(text);
        }
        const json_int_t id = json_integer_value(json_object_get(dialog, "id"));
        for (const std::string& text : texts) {
            // Texts that begin with the key prefix are keys and join the set; any other text must
            // be "OK".
            if (text.rfind("0x16f100k", 0) == 0) {
                used.insert(text);
            } else {
                EXPECT_EQ(text, "OK") << "dialog " << id << " shows untranslated text";
            }
        }
    }
    json_decref(root);
    // Every key gathered from code, the fixed list and the resources needs an English entry.
    for (const auto& k : used) EXPECT_TRUE(english.count(k)) << "no English text for " << k;
}

TEST(StringTablesTest, AddressesInTheTablesPointNowhereReal) {
    const auto tables = ReadTables();
    for (const auto& [lang, table] : tables)
        for (const char* k : {"CreateAccountURL", "ForgotPasswordURL", "VolumePricingURL"}) {
            const std::string url = table.at(std::string("0x16f100k") + k);
            EXPECT_EQ(url.rfind("https://", 0), 0u) << lang << " " << url;
            EXPECT_NE(url.find(".invalid/"), std::string::npos) << lang << " " << url;
        }
}

}  // namespace
}  // namespace dialogtest
