// The menu actions, the About box, the project dialog's open state, the PDF proof dialog and
// the application observer, driven by the scripted user.
#include <algorithm>

#include "DialogTestKit.h"
#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/data/PGXBookData.h"
#include "book/dialog/PGXPDFProofDialog.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/foundation/PGXActionComponent.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"

namespace dialogtest {
namespace {

// These are the factories for the action component, the About box, the book data, the project
// dialog and the PDF proof dialog, each at its own offset from kPrefix.
InterfaceFactory<PGXActionComponent> gActions(kPrefix + 0x00);
InterfaceFactory<PGXAboutBoxDialogController> gAboutController(kPrefix + 0x01);
InterfaceFactory<PGXAboutBoxDialogObserver> gAboutObserver(kPrefix + 0x02);
InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<PGXProjectDialogController> gProjectController(kPrefix + 0x18);
InterfaceFactory<PGXProjectDialogObserver> gProjectObserver(kPrefix + 0x19);
InterfaceFactory<PGXPDFProofDialogObserver> gProofObserver(kPrefix + 0x1D);
InterfaceFactory<PGXPDFProofDialogController> gProofController(kPrefix + 0x1E);

// The application observer of a test edition whose front document is ours when gOwnFront says so.
bool gOwnFront = true;
// Counts calls of the edition's reminder. SetUp sets it back to zero and gOwnFront back to true,
// because both globals outlive a single test.
int gReminders = 0;
// The edition pairs an edition tag with two callbacks. The first answers whether the front
// document is ours by reading gOwnFront, and the second counts one reminder.
const pgx::AppObserverEdition kTestAppObserver{
    pgx::kLeafcraft, [] { return gOwnFront; }, [] { ++gReminders; }};
// The application observer for the test edition is made through this factory.
InterfaceFactory<pgx::Editioned<pgx::PGXAppObserver, kTestAppObserver>> gAppObserver(kPrefix + 0x20);

// This resource text defines the class that SetUp creates at 0x16F1F0, whose IActionComponent is
// implementation 0x16F100. It also adds to the session an add-in that implements interface
// 0x16F100 with 0x16F110.
constexpr const char* kTestResources = R"({
  "classes": [{"id": "0x16F1F0", "name": "kTestActionBoss",
               "interfaces": [{"iid": "IActionComponent", "impl": "0x16F100"}]}],
  "add-ins": [{"class": "session", "interfaces": [{"iid": "0x16F100", "impl": "0x16F110"}]}]
})";

// This context answers with the session the code runs in, and it is the context that
// UpdateActionStates and DoAction receive.
class HostContext : public IActiveContext {
public:
    ISession* GetContextSession() const override { return GetExecutionContextSession(); }
};

class MenuActionsTest : public DialogSession {
protected:
    void SetUp() override {
        DialogSession::SetUp();
        std::string err;
        // LoadResourceText fills err on failure. The assertion prints err and stops the test
        // before any object of the test class is made.
        ASSERT_TRUE(session.LoadResourceText(kTestResources, kPrefix, "test.json", err)) << err;
        // The object is held as the concrete PGXActionComponent so tests can call its members
        // directly. actions owns the reference, and TearDown drops it.
        actions.reset(static_cast<PGXActionComponent*>(CreateObject<IActionComponent>(0x16F1F0)));
        ASSERT_TRUE(actions);
        // Fonts are registered once per process, as the font test shows. Resetting the flag lets
        // each test meet the first action again.
        PGXActionComponent::ResetFontsRegisteredForTesting();
        gOwnFront = true;
        gReminders = 0;
    }
    void TearDown() override {
        actions.reset();
        DialogSession::TearDown();
    }
    // Both entries start disabled, and the component may change only the project entry. The About
    // entry is checked to be untouched, and the project state is returned. With no context the
    // list comes back as given.
    int16 ProjectActionState(bool withContext = true) {
        ActionStateList list;
        list.Add(kPGXAboutActionID, kDisabled_Unselected);
        list.Add(kPGXProjectDialogActionID, kDisabled_Unselected);
        actions->UpdateActionStates(withContext ? &context : nullptr, list);
        EXPECT_EQ(list.GetNthActionState(0), kDisabled_Unselected);  // not this component's to change
        return list.GetNthActionState(1);
    }
    IDialog* OpenProjectDialog() {
        InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
        const int32 type = 2;
        // Creates the dialog from view resource 4900 through the application's dialog manager. A
        // null result is returned unopened, and callers assert on it.
        IDialog* d = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), kPrefix, kViewRsrcType, 4900), type);
        if (d) d->Open();
        return d;
    }
    // Returns the four-character view ID of each opened dialog, in order. rfind at position 0
    // matches only a prefix, so a line such as "open VIEW 4900 ..." yields "4900", read after the
    // ten characters of the prefix.
    std::vector<std::string> Opened() {
        std::vector<std::string> out;
        for (const auto& l : Transcript("dialog"))
            if (l.rfind("open VIEW ", 0) == 0) out.push_back(l.substr(10, 4));
        return out;
    }
    HostContext context;
    InterfacePtr<PGXActionComponent> actions;
};

TEST_F(MenuActionsTest, TheProjectActionIsEnabledOnlyWhileItsDialogIsClosed) {
    EXPECT_EQ(ProjectActionState(), kEnabledAction);
    EXPECT_EQ(ProjectActionState(false), kDisabled_Unselected);  // no context: left as given
    ASSERT_NE(OpenProjectDialog(), nullptr);
    EXPECT_EQ(ProjectActionState(), kDisabled_Unselected);
    // The cancel step waits in the queue until RunOpenDialogs runs the open dialog. The dialog
    // takes the step and closes.
    User({host::steps::CancelDialog()});
    host::RunOpenDialogs(session);
    EXPECT_EQ(host::OpenDialogCount(session), 0);
    EXPECT_EQ(ProjectActionState(), kEnabledAction);
}

// Once the project dialog is registered in the book data, it clears that entry and the open flag
// itself when the host closes it.
TEST_F(MenuActionsTest, TheProjectDialogLetsGoOfItselfWhenItCloses) {
    IDialog* d = OpenProjectDialog();
    ASSERT_NE(d, nullptr);
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    bookData->SetProjectDialog(d);
    host::RunOpenDialogs(session);  // no step for it: the host cancels it
    EXPECT_EQ(bookData->GetProjectDialog(), nullptr);
    EXPECT_FALSE(bookData->GetIsProjectDialogOpen());
    EXPECT_EQ(Transcript("dialog").back(), "close VIEW 4900 (cancelled)");
}

TEST_F(MenuActionsTest, InvalidBookDataOpensNoProjectDialog) {
    actions->DoAction(&context, kPGXProjectDialogActionID);  // no data folder in this home
    EXPECT_EQ(host::OpenDialogCount(session), 0);
    EXPECT_TRUE(Opened().empty());
}

// Only the first action registers fonts. The second action adds no font lines, because the flag is
// already set.
TEST_F(MenuActionsTest, FontsAreRegisteredAtTheFirstActionOnly) {
    actions->DoAction(&context, kPGXProjectDialogActionID);
    EXPECT_TRUE(PGXActionComponent::GetFontsRegistered());
    // The third and fourth lines are checked for their ID, name, size, style and locale.
    EXPECT_EQ(Transcript("font").size(), 4u);
    EXPECT_EQ(Transcript("font")[2], "0x16F102 \"Sans\" 22 style 1 (locale 1)");
    EXPECT_EQ(Transcript("font")[3], "0x16F103 \"Sans Bold\" 14 style 1 (locale 1)");
    actions->DoAction(&context, kPGXAboutActionID);
    EXPECT_EQ(Transcript("font").size(), 4u);
}

TEST_F(MenuActionsTest, AboutShowsTheVersionInTheTranslatedText) {
    // The same action runs once per UI language. The text widget at kPrefix + 0x03 holds the
    // version string and a rights line in that language.
    for (const char* lang : {"enUS", "deDE"}) {
        session.SetUILanguage(lang);
        actions->DoAction(&context, kPGXAboutActionID);
        IControlView* text = host::FindOpenWidget(session, kPrefix + 0x03);
        ASSERT_NE(text, nullptr);
        InterfacePtr<ITextControlData> data(text, host::kTextControlDataIID);
        const std::string version = PGXFileUtils::GetVersionStr(false);
        const std::string expected = std::string(lang) == "enUS" ? "Leafcraft\nVersion " : "Leafcraft\nVersion ";
        EXPECT_EQ(data->GetString().GetUTF8String(),
                  expected + version + "\n\nCopyright 2024 Tolva. " +
                      (std::string(lang) == "enUS" ? "All rights reserved." : "Alle Rechte vorbehalten."));
        // Pressing 1538 closes the About box, and the transcript records that ID as the reason.
        // The next pass of the loop therefore opens a fresh box.
        User({host::steps::Press(1538)});
        host::RunOpenDialogs(session);
        EXPECT_EQ(Transcript("dialog").back(), "close VIEW 4600 (1538)");
    }
    // One About view opened per language, and nothing else was opened.
    EXPECT_EQ(Opened(), (std::vector<std::string>{"4600", "4600"}));
}

TEST_F(MenuActionsTest, TheShowAllMarkerShowsEveryAlertBeforeTheAboutBox) {
    // Only the presence of the marker file matters, so it is written empty.
    testsupport::WriteFile(home.Desktop() / "debug_pgx_show_all_dialogs.txt", "");
    actions->DoAction(&context, kPGXAboutActionID);
    const auto opened = Opened();
    // 89 alerts, the PDF proof dialog among them, then About. The ISBN dialog is drawn by the
    // data folder's dlgscr.jsx; there is no data folder here, so its lookup offers a fresh one
    // (one more alert, declined) and the dialog is not shown.
    ASSERT_EQ(opened.size(), 92u);
    EXPECT_EQ(opened.back(), "4600");
    EXPECT_EQ(std::count(opened.begin(), opened.end(), "5000"), 1);  // the PDF proof, among them
    // Apart from the one PDF proof view and the About view at the end, every opened view is 5100.
    // With 92 opened, that makes 90 of them.
    EXPECT_EQ(static_cast<size_t>(std::count(opened.begin(), opened.end(), "5100")), opened.size() - 2);
    // With no step for them every alert was cancelled by the host; the About box is still open.
    EXPECT_EQ(host::OpenDialogCount(session), 1);
    const auto alerts = Transcript("alert");
    // The first alert must begin with this text, because rfind at 0 returns 0 only for a prefix.
    EXPECT_EQ(alerts.front().rfind("\"Leafcraft\" The template document could not be made.", 0), 0u) << alerts.front();
}

TEST_F(MenuActionsTest, TheUnlockMarkerChecksEveryScriptAfterTheAboutBoxOpens) {
    testsupport::WriteFile(home.Desktop() / "debug_validate_script_unlocks.txt", "");
    actions->DoAction(&context, kPGXAboutActionID);
    // No data folder here: every script fails (each lookup offers fresh data files, which the
    // scripted user does not take), one log entry names all six, one alert says so.
    std::string log = testsupport::ReadFile(home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log");
    // Carriage returns are dropped so that the expected block, written with bare newlines, also
    // matches a log written with CRLF line ends.
    std::erase(log, '\r');
    // The six scripts must appear in this order, in one block after the heading line.
    EXPECT_NE(log.find("\n-- SCRIPT UNLOCK CHECK --\ndlgscr.jsx: FAIL\nscr.jsx: FAIL\nscromni.jsx: FAIL\n"
                       "scribl.jsx: FAIL\nscrres.jsx: FAIL\nswc.jsx: FAIL"),
              std::string::npos)
        << log;
    const auto opened = Opened();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened[0], "4600");  // the About box first
    const auto alerts = Transcript("alert");
    // At least two alerts are needed before the next-to-last one can be indexed, and that alert
    // must be the failure notice.
    ASSERT_GE(alerts.size(), 2u);
    EXPECT_EQ(alerts[alerts.size() - 2],
              "\"Leafcraft\" At least one script failed unlock verification. See log for details. [OK]");
}

TEST_F(MenuActionsTest, ThePDFProofAnswersWhetherTheUserAccepted) {
    // Each call takes one queued step. 1538 makes it answer true and 1539 makes it answer false.
    // The last call has nothing queued, so the host cancels it and it answers false.
    User({host::steps::Press(1538)});
    EXPECT_TRUE(PGXDialogs::DoPDFProofDialog());
    User({host::steps::Press(1539)});
    EXPECT_FALSE(PGXDialogs::DoPDFProofDialog());
    User({host::steps::Press(1538)});
    EXPECT_TRUE(PGXDialogs::DoPDFProofDialog());
    EXPECT_FALSE(PGXDialogs::DoPDFProofDialog());  // no step: cancelled by the host
}

// --- The project action with book data and the update check --------------------------------------

struct FakeUpdate {
    // available is the check's return value. result is copied into the caller's record whether or
    // not the check is available.
    bool available = true;
    PGXActionComponent::UpdateCheckResult result;
};
FakeUpdate gUpdate;
// Counts calls of the fake check. SetUp resets it together with gUpdate.
int gUpdateChecks = 0;
bool FakeUpdateCheck(PGXActionComponent::UpdateCheckResult& r) {
    ++gUpdateChecks;
    r = gUpdate.result;
    return gUpdate.available;
}

class ProjectActionTest : public MenuActionsTest {
protected:
    void SetUp() override {
        MenuActionsTest::SetUp();
        // A small data folder: one size with one cover and paper.
        const auto data = home.LocalAppData() / "Leafcraft" / "Tolva Data";
        // The cover line has 25 tab-separated fields: five here, eighteen "x" fillers for columns
        // 5 to 22 from the loop, then two more.
        std::string cover = "hardcover\tx\t20\t100\tpremium_paper";
        for (int i = 5; i < 23; ++i) cover += "\tx";
        cover += "\t2\t2\n";
        testsupport::WriteFile(data / "CoverInfo" / "large_square.txt", cover);
        const auto ui = data / "Locales" / "enUS" / "UI";
        testsupport::WriteFile(ui / "CoverNames.txt", "hardcover\tHardcover\n");
        testsupport::WriteFile(ui / "PaperNames.txt", "premium_paper\tPremium\n");
        testsupport::WriteFile(ui / "BookSizeNames.txt", "large_square\tLarge Square\n");
        testsupport::WriteFile(data / "PaperThickness.txt", "premium_paper\t4.8\n");
        testsupport::WriteFile(data / "BookTypes.txt", "large_square\tphoto\n");
        testsupport::WriteFile(data / "BookMinPgs.txt", "large_square\t20\n");
        // Both globals last across tests, so each test starts with an available check, a default
        // result and no calls counted.
        gUpdate = FakeUpdate();
        gUpdateChecks = 0;
        // The product-data load also installs the PDF preset; this home has no presets folder.
        PGXBookDataEnv::SetPresetInstaller([] { return 0; });
    }
    void TearDown() override {
        // Both hooks go back to nullptr, because the update test installs FakeUpdateCheck and
        // SetUp replaced the preset installer.
        PGXBookDataEnv::SetPresetInstaller(nullptr);
        PGXActionComponent::SetUpdateCheck(nullptr);
        MenuActionsTest::TearDown();
    }
    // Returns the whole log as text. The update test records its size before each case so it can
    // look only at what was appended.
    std::string Log() { return testsupport::ReadFile(home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log"); }
};

TEST_F(ProjectActionTest, TheActionLoadsTheDataOpensTheDialogAndIsDisabledWhileItIsOpen) {
    actions->DoAction(&context, kPGXProjectDialogActionID);
    ASSERT_EQ(host::OpenDialogCount(session), 1);
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    EXPECT_TRUE(bookData->GetIsBookDataValid());
    // The dialog recorded in the book data is the one the host has in front.
    EXPECT_EQ(bookData->GetProjectDialog(), host::FrontDialog(session));
    EXPECT_EQ(ProjectActionState(), kDisabled_Unselected);
    host::RunOpenDialogs(session);  // the scripted user has nothing for it: cancelled
    EXPECT_EQ(ProjectActionState(), kEnabledAction);
    EXPECT_EQ(Opened(), std::vector<std::string>{"4900"});
}

TEST_F(ProjectActionTest, TheUpdateCheckDecidesWhetherTheDialogOpens) {
    PGXActionComponent::SetUpdateCheck(&FakeUpdateCheck);
    // Each row is one case. Its update field feeds FakeUpdateCheck, and the inner braces fill
    // UpdateCheckResult in member order.
    const struct {
        const char* what;
        FakeUpdate update;
        bool opens;
        const char* logged;  // nullptr: nothing
        bool alert;          // "Error:[AC:001]"
    } cases[] = {
        {"no check available", {false, {}}, true, nullptr, false},
        {"nothing to update", {true, {true, 0, false, false}}, true, nullptr, false},
        {"handler not valid", {true, {false, 0, false, false}}, false, "pgxUH is NOT valid", false},
        {"failed while updating", {true, {true, 1, true, false}}, false, "pgxUH.GetIsUserUpdating failed", true},
        {"failed, not updating", {true, {true, 1, false, false}}, true, "pgxUH.GetIsUserUpdating failed", false},
        {"installer started or update declined", {true, {true, 0, true, false}}, false, nullptr, false},
        {"new data installed", {true, {true, 0, false, true}}, true, nullptr, false},
    };
    for (const auto& c : cases) {
        gUpdate = c.update;
        // The sizes are taken before the action so only this case's output is checked. With a
        // 500-byte log beforehand, substr(500) gives just the new text.
        const size_t logBefore = Log().size();
        const size_t alertsBefore = Transcript("alert").size();
        actions->DoAction(&context, kPGXProjectDialogActionID);
        EXPECT_EQ(host::OpenDialogCount(session), c.opens ? 1 : 0) << c.what;
        const std::string logged = Log().substr(logBefore);
        if (c.logged) {
            EXPECT_NE(logged.find(c.logged), std::string::npos) << c.what << ": " << logged;
        } else {
            // When no line is expected, the new log text must not contain pgxUH at all.
            EXPECT_EQ(logged.find("pgxUH"), std::string::npos) << c.what << ": " << logged;
        }
        const auto alerts = Transcript("alert");
        // An alert is expected exactly in the marked cases, and then the first new alert must
        // carry the error code.
        EXPECT_EQ(alerts.size() > alertsBefore, c.alert) << c.what;
        if (c.alert) {
            EXPECT_NE(alerts[alertsBefore].find("Error:[AC:001]"), std::string::npos) << alerts[alertsBefore];
        }
        // The host cancels any dialog the case opened, so the next case starts with no open dialog
        // and its count of 1 or 0 holds.
        host::RunOpenDialogs(session);
    }
}

// The observer is fetched from the application object and attached for each test. TearDown
// detaches it only if SetUp got that far.
class AppObserverTest : public MenuActionsTest {
protected:
    void SetUp() override {
        MenuActionsTest::SetUp();
        observer.reset(static_cast<IObserver*>(session.GetIApplication()->QueryInterface(kPrefix + 0x04)));
        ASSERT_TRUE(observer);
        observer->AutoAttach();
    }
    void TearDown() override {
        if (observer) observer->AutoDetach();
        observer.reset();
        MenuActionsTest::TearDown();
    }
    InterfacePtr<IObserver> observer;
};

TEST_F(AppObserverTest, TheReminderComesOnlyForTheExportDialogWithTheOwnDocumentInFront) {
    std::string err;
    // A host dialog step with ID 1585, with our document in front and interaction allowed, gives
    // one reminder.
    ASSERT_TRUE(host::RunDialogStep(session, host::steps::HostDialog(1585), err)) << err;
    EXPECT_EQ(gReminders, 1);

    // The same dialog with another document in front gives no reminder.
    gOwnFront = false;
    ASSERT_TRUE(host::RunDialogStep(session, host::steps::HostDialog(1585), err));
    EXPECT_EQ(gReminders, 1);

    gOwnFront = true;
    // Nor does it give one while user interaction is suppressed. The flag is set back before the
    // test goes on.
    host::SetUserInteractionSuppressed(session, true);
    ASSERT_TRUE(host::RunDialogStep(session, host::steps::HostDialog(1585), err));
    EXPECT_EQ(gReminders, 1);
    host::SetUserInteractionSuppressed(session, false);

    // Other dialogs opening, and other notifications of the application, are not its business.
    User({host::steps::CancelDialog()});
    // The log-out alert is cancelled by the queued step, answers 1, and brings no reminder.
    EXPECT_EQ(PGXDialogs::DoReallyLogOutNowAlert(), 1);
    OpenProjectDialog();
    host::RunOpenDialogs(session);
    InterfacePtr<ISubject> subject(session.GetIApplication(), host::kSubjectIID);
    IDialog* proofLike = OpenProjectDialog();
    // Each of these three changes differs from a dialog-opened notice in one part: another class
    // ID, protocol 273, or a null panel. None of them brings a reminder.
    subject->Change(ClassID(0x16421), host::kDialogOpenedProtocol, proofLike->GetDialogPanel());
    subject->Change(ClassID(host::kDialogOpenedMessage), 273, proofLike->GetDialogPanel());
    subject->Change(ClassID(host::kDialogOpenedMessage), host::kDialogOpenedProtocol, nullptr);
    host::RunOpenDialogs(session);
    EXPECT_EQ(gReminders, 1);

    // Detached, it hears nothing.
    observer->AutoDetach();
    ASSERT_TRUE(host::RunDialogStep(session, host::steps::HostDialog(1585), err));
    EXPECT_EQ(gReminders, 1);
    observer->AutoAttach();
    observer->AutoAttach();  // attached once only
    ASSERT_TRUE(host::RunDialogStep(session, host::steps::HostDialog(1585), err));
    EXPECT_EQ(gReminders, 2);
}

TEST_F(AppObserverTest, TheBookReminderIsTheUploadHintWithItsOwnDontShowId) {
    // Only one answer is queued for the two calls, and the test expects two alert lines, the first
    // naming Upload Book.
    User({host::steps::AnswerAlert("1", true)});
    PGXDialogs::DoUploadPDFFromLKFAlert();
    PGXDialogs::DoUploadPDFFromLKFAlert();  // turned off now
    EXPECT_EQ(Transcript("alert").size(), 2u);
    EXPECT_NE(Transcript("alert")[0].find("Upload Book"), std::string::npos);
}

}  // namespace
}  // namespace dialogtest
