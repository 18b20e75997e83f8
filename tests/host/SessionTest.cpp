/*
 * Tests the host session end to end. Actions run by name or ID, with custom enabling taken from
 * the component. Alerts are answered by scripted user steps and recorded in the transcript, and
 * steps are matched or refused against each alert. Further tests cover the UI language driving
 * locale IDs and translation, environment, application and interface-font answers, bad resource
 * files reported with their place, and plug-in load errors. The last test covers the sleeper that
 * a virtual clock turns into no wait.
 */
#include <gtest/gtest.h>
#include <jansson.h>

#include <cstdlib>

#include <chrono>
#include <cstdint>
#include <vector>

#include "host/Actions.h"
#include "host/CAlert.h"
#include "host/HostSession.h"
#include "host/Session.h"
#include "platform/Platform.h"

namespace {

// An action component whose second action is enabled only while `open` is false.
bool gOpen = false;
// The IDs of actions run in the execution context's session, in order.
std::vector<uint32> gDone;

class TestActions : public CActionComponent {
public:
    explicit TestActions(IPMUnknown* boss) : CActionComponent(boss) {}
    void DoAction(IActiveContext* ac, ActionID id, const void*, IPMUnknown*) override {
        // Records only when the active context belongs to the execution context's session.
        if (ac && ac->GetContextSession() == GetExecutionContextSession()) gDone.push_back(id.Get());
    }
    void UpdateActionStates(IActiveContext*, ActionStateList& list, const void*, IPMUnknown*) override {
        // Enables 0x7501 only while gOpen is false, and leaves every other entry as it is.
        for (int32 i = 0; i < list.Length(); ++i)
            if (list.GetNthAction(i).Get() == 0x7501 && !gOpen) list.SetNthActionState(i, kEnabledAction);
    }
};

InterfaceFactory<TestActions> gActionsFactory(0x7601);

// Action 0x7501 is custom-enabled, so its state comes from UpdateActionStates. kAbout has only
// English and German texts.
constexpr const char* kResources = R"({
  "plugin": {"id": "0x7500", "name": "Test"},
  "classes": [{"id": "0x7700", "name": "kTestActionBoss",
               "interfaces": [{"iid": "IActionComponent", "impl": "0x7601"}]}],
  "actions": [
    {"id": "0x7500", "name": "About", "component": "0x7700", "menu": "Test:About", "key": "kAbout"},
    {"id": "0x7501", "name": "Projects", "component": "0x7700", "menu": "Test:Projects",
     "custom-enabling": true}
  ],
  "strings": {"enUS": {"kAbout": "About Test"}, "deDE": {"kAbout": "Über Test"}}
})";

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        gOpen = false;
        gDone.clear();
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "t.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x7500, "Test", "/x"));
    }
    PlugIn plugIn;  // outlives the session, as a loaded library does
    host::Session session;
};

TEST_F(SessionTest, ActionsRunByNameOrIDAndCustomStatesComeFromTheComponent) {
    std::string err;
    EXPECT_TRUE(session.DoAction("About", err)) << err;
    // The lower-case "projects" still finds the action named "Projects".
    EXPECT_TRUE(session.DoAction("projects", err)) << err;
    gOpen = true;
    // With gOpen true the component does not enable the action. It reads as disabled, and running
    // it fails with a message that uses its name.
    EXPECT_EQ(session.GetActionState(0x7501), kDisabled_Unselected);
    EXPECT_FALSE(session.DoAction("0x7501", err));
    EXPECT_EQ(err, "action Projects is disabled");
    gOpen = false;
    EXPECT_TRUE(session.DoAction("0x7501", err));
    // An unknown name fails and records nothing, which leaves three entries in gDone.
    EXPECT_FALSE(session.DoAction("Nothing", err));
    EXPECT_EQ(gDone, (std::vector<uint32>{0x7500, 0x7501, 0x7501}));
}

TEST_F(SessionTest, AlertsAreRecordedAndAnsweredByTheScriptedUser) {
    // The steps give a button label, then a button number, then a press that no alert may take.
    session.User().Append({"answer-alert", {{"button", "Cancel"}}, 0});
    session.User().Append({"answer-alert", {{"button", "2"}}, 0});
    session.User().Append({"press", {{"widget", "1"}}, 0});
    const PMString yes("Yes"), cancel("Cancel"), none;
    // Buttons are numbered from 1, so "Cancel" answers 2. The second alert is given "2" directly.
    EXPECT_EQ(CAlert::ModalAlert(PMString("Go on?"), yes, cancel, none, 1, CAlert::kWarningIcon), 2);
    EXPECT_EQ(CAlert::ModalAlert(PMString("Again?"), yes, cancel, none, 1, CAlert::kWarningIcon), 2);
    // No answer step next: the default button.
    EXPECT_EQ(CAlert::ModalAlert(PMString("Third?"), yes, cancel, none, 1, CAlert::kWarningIcon), 1);
    // No step is left for it, so the host answers OK.
    CAlert::InformationAlert(PMString("Debug URL overrides are enabled."));
    const auto alerts = session.GetTranscript().Texts("alert");
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_EQ(alerts[0], "warning \"Go on?\" [Yes|Cancel] -> Cancel");
    EXPECT_EQ(alerts[2], "warning \"Third?\" [Yes|Cancel] -> Yes (no step for it: the host answers)");
    EXPECT_EQ(alerts[3], "information \"Debug URL overrides are enabled.\" [OK] -> OK (no step for it: the host answers)");
    EXPECT_EQ(session.User().PeekNext()->kind, "press");  // not taken by an alert
    // Every answer the scripted user gave is printed.
    EXPECT_EQ(session.GetTranscript().Texts("user"),
              (std::vector<std::string>{"answer-alert \"Cancel\"", "answer-alert \"Cancel\""}));
    EXPECT_TRUE(session.User().RefusedSteps().empty());
}

// A step may name the alert it answers, by a text of it or by the translation key of one
// (whose placeholders match anything); other alerts leave it for later.
TEST_F(SessionTest, AnAnswerStepNamingAnotherAlertIsLeftForIt) {
    const struct {
        const char* alert;  // the step's "alert", or nullptr
        const char* shown;
        bool taken;
    } cases[] = {
        {nullptr, "Anything at all", true},
        {"update", "Press update to go on.", true},
        {"Update", "Press update to go on.", false},  // the text is matched as shown
        {"Debug URL", "Go on?", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Built with button 1 and step number 1; "alert" is added only when the case names one.
        host::UserStep step{"answer-alert", {{"button", "1"}}, 1};
        if (c.alert) step.args["alert"] = c.alert;
        // A plain text names the alert when it appears, with the same case, inside the shown text.
        // An empty translator is passed, so no key lookup is possible.
        EXPECT_EQ(host::ScriptedUser::NamesAlert(step, c.shown, {}), c.taken);
    }
    // Only kPress translates; its ^1 and ^2 stand for any text in between.
    const auto translate = [](const std::string& key) -> std::optional<std::string> {
        if (key == "kPress") return std::string("Press ^1 to download ^2 now.");
        return std::nullopt;
    };
    const struct {
        const char* shown;
        bool taken;
    } keyed[] = {
        {"Some files are missing. Press Update to download fresh files now.", true},
        {"Press Update to download it now.", true},
        {"Press Update to upload fresh files now.", false},
        {"now. Press Update to download", false},  // the fixed parts in their order
    };
    // The first case matches with ^1 = "Update" and ^2 = "fresh files", with extra text before it.
    // The second matches with ^2 = "it". "upload" breaks the fixed part " to download ", and the
    // fourth case has the parts out of order.
    for (const auto& c : keyed) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(host::ScriptedUser::NamesAlert({"answer-alert", {{"alert", "kPress"}}, 1}, c.shown, translate), c.taken);
    }
    // A key the translator does not know, which the shown text also lacks, names nothing.
    EXPECT_FALSE(host::ScriptedUser::NamesAlert({"answer-alert", {{"alert", "kUnknown"}}, 1}, "x", translate));
}

// A step whose button the alert lacks, or that asks for a don't-show box of an alert without
// one, is refused: the default answer stands and the run knows the step failed.
TEST_F(SessionTest, AnswersTheAlertCannotTakeAreRefused) {
    const struct {
        std::map<std::string, std::string> args;
        int answer;
        std::vector<std::string> user;
    } cases[] = {
        {{{"button", "99"}}, 2, {"answer-alert 99 refused: no visible button 99"}},
        {{{"button", "0"}}, 2, {"answer-alert 0 refused: no visible button 0"}},
        {{{"button", "Maybe"}}, 2, {"answer-alert Maybe refused: no visible button Maybe"}},
        {{{"button", "Yes"}, {"dont-show", "true"}},
         1,
         {"answer-alert Yes refused: this alert has no don't-show box", "answer-alert \"Yes\""}},
    };
    // Each step gets a new number, so RefusedSteps().back() can be matched to the current case.
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.begin()->second);
        session.GetTranscript().Clear();
        session.User().Append({"answer-alert", c.args, ++number});
        // Here the default button is 2. Steps with no such button leave 2 as the answer. A
        // don't-show request on Yes is listed as refused, yet the answer is still 1, and the user
        // line for "Yes" is printed.
        EXPECT_EQ(CAlert::ModalAlert(PMString("Go on?"), PMString("Yes"), PMString("Cancel"), PMString(), 2,
                                     CAlert::kWarningIcon),
                  c.answer);
        EXPECT_EQ(session.GetTranscript().Texts("user"), c.user);
        // RefusedSteps keeps every refusal across the cases, so only its last entry belongs to
        // this one.
        ASSERT_FALSE(session.User().RefusedSteps().empty());
        EXPECT_EQ(session.User().RefusedSteps().back(), number);
    }
}

TEST_F(SessionTest, UILanguageDrivesLocaleAndTranslation) {
    const struct {
        const char* code;
        int32 id;
        const char* about;
    } cases[] = {{"enUS", 1, "About Test"}, {"deDE", 3, "Über Test"}, {"frFR", 4, "About Test"},
                 {"itIT", 11, "About Test"}, {"viVN", 38, "About Test"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(session.SetUILanguage(c.code));
        EXPECT_EQ(WLocaleSetting::GetLocale().GetUserInterfaceId(), c.id) << c.code;
        // kTranslateDuringCall translates when the string is built, using the language just set.
        EXPECT_EQ(PMString("kAbout", PMString::kTranslateDuringCall).GetUTF8String(), c.about);
    }
    // An unknown code is refused. ID 12 maps to no code, and ptBR maps to 7.
    EXPECT_FALSE(session.SetUILanguage("xxXX"));
    EXPECT_EQ(host::LanguageCodeFromId(12), "");
    EXPECT_EQ(host::LanguageIdFromCode("ptBR"), 7);
    // Changing the UI language leaves the system locale's UI ID at 1.
    EXPECT_EQ(WLocaleSetting::GetSystemLocale().GetUserInterfaceId(), 1);
    // Sets English back after the last case left viVN in place.
    session.SetUILanguage("enUS");
}

TEST_F(SessionTest, EnvironmentAndApplicationAnswerTheSettings) {
    InterfacePtr<IEnvironment> env(GetExecutionContextSession(), UseDefaultIID());
    ASSERT_TRUE(env);
    // Before SetOSVersion the environment answers 10.0.
    EXPECT_EQ(env->GetOSMajorVersion(), 10);
    EXPECT_EQ(env->GetOSMinorVersion(), 0);
    session.SetOSVersion(6, 1);
    EXPECT_EQ(env->GetOSMajorVersion(), 6);
    EXPECT_EQ(env->GetOSMinorVersion(), 1);
    InterfacePtr<IApplication> app(GetExecutionContextSession()->QueryApplication());
    ASSERT_TRUE(app);
    EXPECT_FALSE(app->GetApplicationName().IsEmpty());
    EXPECT_GT(app->GetBuildNumber(), 0);
}

TEST_F(SessionTest, InterfaceFontsRegisterAndAnswer) {
    InterfacePtr<IInterfaceFontMgr> fonts(GetExecutionContextSession(), UseDefaultIID());
    ASSERT_TRUE(fonts);
    IInterfaceFontMgr::FontInfo info;
    // Takes the info of font 265, which already exists, and registers the same font name under
    // 0x16F102 with size 22 and style 1.
    ASSERT_TRUE(fonts->GetFontInfo(WLocaleSetting::GetLocale(), 265, info));
    EXPECT_TRUE(fonts->RegisterFont(WLocaleSetting::GetLocale(), 0x16F102, info.name, 22, 1));
    IInterfaceFontMgr::FontInfo mine;
    ASSERT_TRUE(fonts->GetFontInfo(WLocaleSetting::GetLocale(), 0x16F102, mine));
    EXPECT_EQ(mine.name, info.name);
    EXPECT_EQ(mine.size, 22);
    EXPECT_EQ(mine.style, 1);
    // An unregistered ID gives no info.
    EXPECT_FALSE(fonts->GetFontInfo(WLocaleSetting::GetLocale(), 12345, mine));
}

TEST(SessionResourcesTest, BadResourcesAreRefusedWithTheirPlace) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"[1]", "r.json: not a JSON object"},
        {"{\"plugin\": {\"id\": \"zz\"}}", "r.json: plugin.id is not an ID"},
        {"{\"classes\": [{\"id\": \"0x10\", \"interfaces\": [{\"iid\": \"INope\", \"impl\": 1}]}]}",
         "r.json: classes[0].interfaces[0] needs \"iid\" and \"impl\""},
        {"{\"add-ins\": [{\"class\": \"0x999\", \"interfaces\": []}]}", "r.json: add-ins[0].class is not defined"},
        {"{\"actions\": [{\"id\": \"-1\", \"component\": 1}]}", "r.json: actions[0].id is not an ID"},
        {"{\"strings\": {\"enUS\": {\"k\": 3}}}", "r.json: strings.enUS.k is not a text"},
    };
    // A fresh session for each case. Every message gives the file name and the JSON path of the
    // bad value.
    for (const auto& c : cases) {
        host::Session s;
        std::string err;
        EXPECT_FALSE(s.LoadResourceText(c.json, PluginID(), "r.json", err)) << c.json;
        EXPECT_EQ(err, c.message);
    }
    host::Session s;
    std::string err;
    // A dialogs section is accepted as it is and kept as parsed. ResourceSections returns its
    // array, which is dumped compactly to check it.
    ASSERT_TRUE(s.LoadResourceText(R"({"dialogs": [{"id": 4600}]})", 1, "d.json", err));
    const std::vector<const json_t*> dialogs = s.ResourceSections("dialogs");
    ASSERT_EQ(dialogs.size(), 1u);
    // json_dumps allocates the text, so it is freed after the check.
    char* text = json_dumps(dialogs[0], JSON_COMPACT);
    EXPECT_STREQ(text, R"([{"id":4600}])");
    free(text);
}

TEST(SessionLoadTest, AMissingOrBrokenLibraryIsAClearError) {
    host::Session s;
    std::string err;
    EXPECT_FALSE(s.LoadPlugIn("/nonexistent/libNope.so", err));
    // A missing file gets a fixed message. For a file that is not a library, the test checks only
    // the message's prefix.
    EXPECT_EQ(err, "cannot load plug-in /nonexistent/libNope.so: no such file");
    EXPECT_FALSE(s.LoadPlugIn(PGX_SOURCE_DIR "/CMakeLists.txt", err));
    EXPECT_NE(err.find("cannot load plug-in"), std::string::npos);
}

}  // namespace

namespace {

// The pauses a plug-in makes (platform::SleepMs) with and without the session's own clock:
// the session and a library attached to it let them pass at once, and the session's end gives
// the real-time pauses back. The sleeper in use before the session stands in for the real one.
TEST(SessionClockTest, TheVirtualClockLetsThePlugInsPausesPassAtOnce) {
    std::vector<int64_t> slept;
    // Pauses are captured in slept. SetSleeper returns the sleeper it replaces, and that sleeper
    // is restored at the end.
    const platform::Sleeper before = platform::SetSleeper([&slept](int64_t ms) { slept.push_back(ms); });
    for (const bool virtualClock : {false, true}) {
        SCOPED_TRACE(virtualClock ? "virtual clock" : "real time");
        slept.clear();
        {
            host::SessionSettings settings;
            settings.virtualClock = virtualClock;
            host::Session session(settings);
            // The link tells attached libraries whether the clock is virtual.
            EXPECT_EQ(session.Link().virtualClock, virtualClock);
            // One pause comes before attaching and two after. Under the virtual clock none of them
            // reach the sleeper. In real time 3600000 and 2000 arrive, but the zero pause does
            // not.
            platform::SleepMs(3600000);
            // What a library's copy of the code is told when it is attached.
            PlugIn plugIn;
            plugIn.AttachHost(session.Link());
            platform::SleepMs(2000);
            platform::SleepMs(0);
            EXPECT_EQ(slept, virtualClock ? std::vector<int64_t>{} : (std::vector<int64_t>{3600000, 2000}));
        }
        // The session has gone: pauses take real time again.
        slept.clear();
        // After the session is destroyed, pauses reach the sleeper in both modes.
        platform::SleepMs(5);
        EXPECT_EQ(slept, std::vector<int64_t>{5});
    }
    // An empty sleeper gives the real-time sleep back.
    platform::SetSleeper({});
    const auto start = std::chrono::steady_clock::now();
    platform::SleepMs(20);
    // The real sleep is measured with the steady clock and must take at least the 20 ms asked for.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    platform::SetSleeper(before);
}

}  // namespace
