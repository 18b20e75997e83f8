// The host's dialogs: call order of controllers and observers, synchronous re-entrant
// notification, the scripted user's steps and the don't-show-again records.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/DialogHost.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

using host::steps::CancelDialog;
using host::steps::Choose;
using host::steps::Press;
using host::steps::SetText;
using host::steps::Tick;

// These ids match the widgets in kResources. Updates print them in decimal, so kText appears as
// 29968 and kEcho as 29969.
constexpr uint32 kText = 0x7510, kEcho = 0x7511, kList = 0x7512, kBox = 0x7513, kGroup = 0x7514, kInner = 0x7515;

// Both globals outlive a single test, so SetUp resets them.
std::vector<std::string> gCalls;
bool gRefuse = false;  // ValidateDialogFields refuses the text box

// Each hook only records its name, so the order of calls can be compared as a list.
class TestController : public CDialogController {
public:
    explicit TestController(IPMUnknown* boss) : CDialogController(boss) {}
    void InitializeDialogFields(IActiveContext*) override {
        gCalls.push_back("initialize");
        InterfacePtr<IPanelControlData> panel(this, host::kPanelControlDataIID);
        InterfacePtr<IDropDownListController> dd(panel->FindWidget(kList), host::kDropDownListControllerIID);
        // Item 1 of the drop-down is disabled before any user step runs, which is why choosing it
        // by index is refused later.
        dd->EnableItem(1, false);
    }
    WidgetID ValidateDialogFields(IActiveContext*) override {
        gCalls.push_back("validate");
        // A non-empty WidgetID refuses and names the field, keeping the dialog open; an empty one
        // lets the close go on.
        return gRefuse ? WidgetID(kText) : WidgetID();
    }
    void ApplyDialogFields(IActiveContext*, const WidgetID& id) override {
        // Receives the widget that closed the dialog, 1538 for the OK button.
        gCalls.push_back("apply " + std::to_string(id.Get()));
    }
    void ClosingDialog() override { gCalls.push_back("closing"); }
    void UserCancelled() override { gCalls.push_back("cancelled"); }
};

class TestObserver : public CDialogObserver {
public:
    explicit TestObserver(IPMUnknown* boss) : CDialogObserver(boss) {}
    void AutoAttach() override {
        CDialogObserver::AutoAttach();
        gCalls.push_back("attach");
        // Attaches to each data widget on the protocol of its data interface; AutoDetach removes
        // the same four attachments.
        for (uint32 id : {kText, kEcho}) AttachToWidget(id, host::kTextControlDataIID);
        AttachToWidget(kList, host::kStringListControlDataIID);
        AttachToWidget(kBox, host::kTriStateControlDataIID);
    }
    void AutoDetach() override {
        CDialogObserver::AutoDetach();
        gCalls.push_back("detach");
        for (uint32 id : {kText, kEcho}) DetachFromWidget(id, host::kTextControlDataIID);
        DetachFromWidget(kList, host::kStringListControlDataIID);
        DetachFromWidget(kBox, host::kTriStateControlDataIID);
    }
    void Update(const ClassID& change, ISubject* subject, const PMIID& protocol, void* changedBy) override {
        if (protocol == host::kWindowIID) {
            gCalls.push_back("window shown");
            return;
        }
        InterfacePtr<IControlView> view(subject, host::kControlViewIID);
        const uint32 id = view->GetWidgetID().Get();
        // OK and Cancel go straight to the base, which handles closing, so they never appear in
        // gCalls.
        if (id == host::kOKButtonWidgetID || id == host::kCancelButtonWidgetID)
            return CDialogObserver::Update(change, subject, protocol, changedBy);
        gCalls.push_back("update " + std::to_string(id) + " " + std::to_string(change.Get()) + " depth " +
                         std::to_string(++fDepth));
        if (id == kText) {
            // A change of the text box is echoed into the second one, whose change arrives at
            // once, before this Update returns.
            InterfacePtr<IPanelControlData> panel(this, host::kPanelControlDataIID);
            InterfacePtr<ITextControlData> echo(panel->FindWidget(kEcho), host::kTextControlDataIID);
            InterfacePtr<ITextControlData> text(subject, host::kTextControlDataIID);
            echo->SetString(text->GetString(), true, true);
        }
        // The depth is lowered before the base call so it is back at zero for the next outer
        // change.
        --fDepth;
        CDialogObserver::Update(change, subject, protocol, changedBy);
    }

private:
    int fDepth = 0;
};

// Registered under 0x7601 and 0x7602, the impl ids kResources gives the dialog class's two
// interfaces.
InterfaceFactory<TestController> gController(0x7601);
InterfaceFactory<TestObserver> gObserver(0x7602);

// The group 0x7514 is invisible, so its button 0x7515 counts as hidden. The title and "kFirst" are
// keys found in "strings"; "second" and "third" are shown as written.
constexpr const char* kResources = R"({
  "plugin": {"id": "0x7500", "name": "Test"},
  "classes": [{"id": "0x7700", "name": "kTestDialogBoss", "parent": "0x00F10010",
               "interfaces": [{"iid": "0x62A", "impl": "0x7601"}, {"iid": "0x608", "impl": "0x7602"}]}],
  "dialogs": [{"plugin": "0x7500", "id": 300, "name": "test", "class": "0x7700", "title": "kTitle",
    "widgets": [
      {"id": "0x7510", "kind": "text-box"},
      {"id": "0x7511", "kind": "text-box"},
      {"id": "0x7512", "kind": "drop-down", "items": ["kFirst", "second", "third"]},
      {"id": "0x7513", "kind": "check-box", "text": "box"},
      {"id": "0x7514", "kind": "group", "visible": false, "widgets": [{"id": "0x7515", "kind": "button"}]},
      {"id": 1538, "kind": "button", "text": "OK"},
      {"id": 1539, "kind": "button", "text": "Cancel"}]}],
  "strings": {"enUS": {"kTitle": "Test dialog", "kFirst": "first", "kNo": "No"},
              "deDE": {"kTitle": "Testdialog", "kFirst": "erste", "kNo": "Nein"}}
})";

class DialogHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        gCalls.clear();
        gRefuse = false;
        host::InstallDialogs(session);
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "t.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x7500, "Test", "/x"));
    }
    void TearDown() override { host::CloseAllDialogs(session); }
    // Steps are queued before the dialog opens, and WaitForDialog consumes them. Returns null only
    // when the dialog could not be created.
    IDialog* Run(std::vector<host::UserStep> steps) {
        for (auto& s : steps) session.User().Append(std::move(s));
        InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
        const int32 type = 1;
        IDialog* d = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), 0x7500, kViewRsrcType, 300), type);
        if (!d) return nullptr;
        // The fixture keeps its own reference so that Text and GetCloseReason still work after the
        // dialog closes.
        dialog.reset(static_cast<IDialog*>(d->QueryInterface(host::kDialogIID)));  // keep it to look at
        d->Open();
        d->WaitForDialog();
        return d;
    }
    std::string Text(uint32 id) {
        // Uses the dialog kept by Run, so it is only valid after a Run that created one.
        InterfacePtr<IPanelControlData> panel(dialog.get(), host::kPanelControlDataIID);
        InterfacePtr<ITextControlData> t(panel->FindWidget(id), host::kTextControlDataIID);
        return t->GetString().GetUTF8String();
    }
    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
    InterfacePtr<IDialog> dialog;
};

TEST_F(DialogHostTest, OKValidatesAppliesAndClosesInTheHostsOrder) {
    ASSERT_NE(Run({Press(1538)}), nullptr);
    // Validation comes before apply, and closing before detach; the controller runs its initialize
    // before the observer attaches.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"initialize", "attach", "window shown", "validate", "apply 1538", "closing", "detach"}));
    EXPECT_EQ(dialog->GetCloseReason(), IDialog::kClosedByWidget);
}

TEST_F(DialogHostTest, CancelTellsTheControllerFirst) {
    // The Cancel button and the cancel step give the same order, and validate is never called.
    for (const auto& step : {Press(1539), CancelDialog()}) {
        gCalls.clear();
        ASSERT_NE(Run({step}), nullptr);
        EXPECT_EQ(gCalls, (std::vector<std::string>{"initialize", "attach", "window shown", "cancelled", "closing", "detach"}));
        EXPECT_EQ(dialog->GetCloseReason(), IDialog::kCancelled);
    }
}

TEST_F(DialogHostTest, AFieldThatFailsValidationKeepsTheDialogOpen) {
    gRefuse = true;
    // The refusal keeps the dialog open. With no step left the host cancels it, so apply never
    // happens.
    Run({Press(1538)});  // refused, then no step left: the host cancels it
    EXPECT_EQ(gCalls, (std::vector<std::string>{"initialize", "attach", "window shown", "validate", "cancelled", "closing", "detach"}));
}

TEST_F(DialogHostTest, NotificationIsSynchronousAndReentrant) {
    Run({SetText(kText, "hello"), Press(1539)});
    ASSERT_GE(gCalls.size(), 5u);
    EXPECT_EQ(gCalls[3], "update 29968 1933 depth 1");  // the text box
    EXPECT_EQ(gCalls[4], "update 29969 1933 depth 2");  // its echo, inside the first Update
    EXPECT_EQ(Text(kEcho), "hello");
}

TEST_F(DialogHostTest, StepsReachOnlyWidgetsTheUserCanUse) {
    // "1" picks by index and hits the disabled item, while "third" picks by text and lands on
    // index 2. Ticking "mixed" gives kUnknown. The hidden button and the text step sent to a
    // button are both refused.
    Run({Choose(kList, "1"), Choose(kList, "third"), Tick(kBox, "mixed"), Press(kInner), SetText(1538, "x"),
         Press(1538)});
    const auto user = session.GetTranscript().Texts("user");
    EXPECT_EQ(user, (std::vector<std::string>{"choose 0x7512 refused: item 1 unavailable", "choose 0x7512 2 \"third\"",
                                              "tick 0x7513 mixed", "press 0x7515 refused: hidden",
                                              "set-text 1538 refused: not a text box", "press 1538 \"OK\""}));
    InterfacePtr<IPanelControlData> panel(dialog.get(), host::kPanelControlDataIID);
    InterfacePtr<IDropDownListController> dd(panel->FindWidget(kList), host::kDropDownListControllerIID);
    EXPECT_EQ(dd->GetSelected(), 2);
    InterfacePtr<ITriStateControlData> box(panel->FindWidget(kBox), host::kTriStateControlDataIID);
    EXPECT_EQ(box->GetState(), ITriStateControlData::kUnknown);
}

TEST_F(DialogHostTest, TitlesAndEntriesAreShownInTheUILanguage) {
    session.SetUILanguage("deDE");
    // The title key and the entry are shown in German, and the user chooses the entry by its shown
    // text "erste".
    Run({Choose(kList, "erste"), Press(1538)});
    InterfacePtr<IWindow> window(dialog.get(), host::kWindowIID);
    EXPECT_EQ(window->GetTitle().GetUTF8String(), "Testdialog");
    EXPECT_EQ(session.GetTranscript().Texts("user")[0], "choose 0x7512 0 \"erste\"");
}

// A session names an entry or a button by the translation key of its text, whatever the UI
// language; a key whose text nothing shows names nothing.
TEST_F(DialogHostTest, StepsNameEntriesAndButtonsByTranslationKeyInAnyLanguage) {
    const struct {
        const char* language;
        const char* chosen;
        const char* no;
    } cases[] = {{"enUS", "choose 0x7512 0 \"first\"", "No"}, {"deDE", "choose 0x7512 0 \"erste\"", "Nein"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(session.SetUILanguage(c.language));
        // The transcript builds up across both languages, so lines are counted from the size
        // before this run.
        const size_t before = session.GetTranscript().Texts("user").size();
        Run({Choose(kList, "kFirst"), Choose(kList, "kTitle"), Press(1538)});
        const auto user = session.GetTranscript().Texts("user");
        ASSERT_EQ(user.size(), before + 3);
        EXPECT_EQ(user[before], c.chosen);
        // kTitle is a key, but no entry of the list shows its text, so it names nothing.
        EXPECT_EQ(user[before + 1], "choose 0x7512 refused: no item kTitle");
        // An alert of the host's own: the button is found by its key too.
        session.User().Append(host::steps::AnswerAlert("kNo"));
        // Buttons count from 1. kNo's text is the second button in either language, so the answer
        // is 2.
        EXPECT_EQ(session.ShowAlert("warning", "Go on?", {"OK", c.no}, 1), 2);
        session.User().Append(host::steps::AnswerAlert("kTitle"));
        // A key that names no button leaves the default of 1 passed to ShowAlert.
        EXPECT_EQ(session.ShowAlert("warning", "Go on?", {"OK", c.no}, 1), 1) << "refused: the default stands";
    }
}

TEST_F(DialogHostTest, AStepForNoWidgetOfTheDialogIsLeftForWhatComesNext) {
    // A press on a widget the dialog lacks stays queued. With nothing it can run, the host cancels
    // the dialog.
    Run({Press(0x9999)});
    EXPECT_TRUE(session.User().HasNext());
    EXPECT_EQ(session.GetTranscript().Texts("dialog").back(), "close VIEW 300 (cancelled)");
    std::string err;
    // With the dialog closed, the queued step finds no dialog to run in and fails with the message
    // checked next.
    EXPECT_FALSE(host::RunDialogStep(session, *session.User().PeekNext(), err));
    EXPECT_EQ(err, "no open dialog takes step press");
}

TEST_F(DialogHostTest, AnUnknownResourceOrClassMakesNoDialog) {
    InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
    const int32 type = 1;
    // Neither an id absent from the resources nor a different resource type with a known id makes
    // a dialog.
    EXPECT_EQ(mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), 0x7500, kViewRsrcType, 301), type), nullptr);
    EXPECT_EQ(mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), 0x7500, 0x4D454E55, 300), type), nullptr);
}

// The records live in the host application's own folder, among files that are not ours: what
// a killed save of them noted and left goes when they are first used, a file of the same
// shape that no note names stays.
TEST_F(DialogHostTest, DontShowAgainRecordsTakeOnlyWhatAKilledSaveOfThemNoted) {
    const std::filesystem::path records = host::DontShowAgainFilePath();
    // A dot-prefixed name with a suffix, shaped like a file a save might leave, that no note
    // names.
    const std::filesystem::path notOurs = records.parent_path() / ("." + records.filename().string() + ".a1B2c3");
    testsupport::WriteFile(notOurs, "mine");
    // The hook stops the save once the aside file is written, so WriteFileAtomic fails and leaves
    // that file behind.
    platform::SetCrashHook([](platform::CrashPoint p, const std::filesystem::path&) {
        return p == platform::CrashPoint::AsideWritten;
    });
    EXPECT_FALSE(platform::WriteFileAtomic(records, "7 0 1\n"));
    platform::SetCrashHook(nullptr);
    // Counts every entry in the records' folder, whatever its kind.
    const auto count = [&records] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(records.parent_path())) ++n;
        return n;
    };
    // Two entries: the file that is not ours and what the stopped save left. First use of the
    // utils removes only the latter.
    ASSERT_EQ(count(), 2);
    InterfacePtr<IDontShowAgainUtils> utils(UtilsBoss::QueryUtils<IDontShowAgainUtils>());
    ASSERT_TRUE(utils);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(testsupport::ReadFile(notOurs), "mine");
}

TEST_F(DialogHostTest, DontShowAgainRecordsAreTheUsersAndSurviveAGarbledFile) {
    InterfacePtr<IDontShowAgainUtils> utils(UtilsBoss::QueryUtils<IDontShowAgainUtils>());
    ASSERT_TRUE(utils);
    // A dialog with no record counts as shown, and an id with no remembered answer gives back the
    // default passed in, here 5.
    EXPECT_EQ(utils->IsDialogShown(7), 1);
    EXPECT_EQ(utils->SetDialogShown(7, 0), 0);
    EXPECT_EQ(utils->SetRememberedAnswer(7, -1), 0);
    EXPECT_EQ(utils->IsDialogShown(7), 0);
    EXPECT_EQ(utils->GetRememberedAnswer(7, 5), -1);
    EXPECT_EQ(utils->GetRememberedAnswer(8, 5), 5);
    const std::string path = host::DontShowAgainFilePath();
    // The records file must not be readable by other users.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    // Appended junk must not lose the earlier record for 7. The bare "9" line still leaves 9
    // counted as shown, and writing still works afterwards.
    testsupport::WriteFile(path, testsupport::ReadFile(path) + "garbage\n9\n");
    EXPECT_EQ(utils->IsDialogShown(7), 0);
    EXPECT_EQ(utils->IsDialogShown(9), 1);
    EXPECT_EQ(utils->SetDialogShown(7, 1), 0);
    EXPECT_EQ(utils->IsDialogShown(7), 1);
}

}  // namespace
