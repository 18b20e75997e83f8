// headless-host as a user meets it: bad session files and command lines are refused before
// anything runs, refused steps fail the run, the transcript tells one story per failure, and
// the demo's transcript is what tests/tools/host-run/demo-transcript.txt says.
#include <cstdlib>
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/HostRun.h"
#include "support/TempHome.h"

namespace {

using testsupport::HostRun;

// withStderr defaults to true here, so callers that pass false keep stderr out of r.out.
HostRun HeadlessHost(const std::vector<std::string>& args, bool withStderr = true) {
    return testsupport::RunProgram(HEADLESS_HOST, args, withStderr);
}

// Checks for a substring anywhere in the output, not for a whole line.
bool Has(const std::string& out, const std::string& text) {
    return out.find(text) != std::string::npos;
}

// Keeps lines whose start is one of the kinds followed by ": ", in output order. A line is pushed
// once for each kind that prefixes it.
std::vector<std::string> Lines(const std::string& out, const std::vector<std::string>& kinds) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    // getline strips the newline, and it still yields a last line that has no newline after it.
    while (std::getline(in, line))
        for (const auto& k : kinds)
            if (line.rfind(k + ": ", 0) == 0) lines.push_back(line);
    return lines;
}

// A loopback port that nothing listens on (taken and let go again).
int ClosedPort() {
    // sin_port stays zero from the value-initialisation, so bind lets the system pick a free
    // loopback port. getsockname then reads which port that was.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // Any failure closes the socket if one was opened and falls back to the fixed port 9.
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        if (fd >= 0) close(fd);
        return 9;
    }
    close(fd);
    // The socket is closed first, so nothing listens on the returned port, though another process
    // could take it in between.
    return ntohs(a.sin_port);
}

// Each bad file must exit with status 2, name the file and carry its message. It must print no
// "load: " line and never create the home folder, which proves the check runs before the plug-in
// loads.
TEST(HostRunStrictnessTest, ABadSessionFileIsRefusedWholeBeforeThePlugInLoads) {
    testsupport::TempHome home;
    const struct {
        const char* name;
        const char* json;
        const char* message;  // after "<file>: "
    } cases[] = {
        {"misspelt steps", R"({"stepz": [{"do": "action", "name": "About"}]})",
         "unknown member \"stepz\" (a session file has \"ui-language\" and \"steps\")"},
        {"bad ui-language", R"({"ui-language": "xx", "steps": []})",
         "\"ui-language\": unknown UI language \"xx\""},
        {"four letters the host does not know", R"({"ui-language": "zzZZ", "steps": []})",
         "\"ui-language\": unknown UI language \"zzZZ\" (the host's languages: enUS, enGB, deDE, "},
        {"empty ui-language", R"({"ui-language": "", "steps": []})",
         "\"ui-language\": unknown UI language \"\""},
        {"steps not a list", R"({"steps": {"do": "wait"}})", "\"steps\" is not a list"},
        {"step not an object", R"({"steps": ["wait"]})", "step 1 is not an object: \"wait\""},
        {"do missing", R"({"steps": [{"name": "About"}]})", "step 1: \"do\" is missing"},
        {"do not a text", R"({"steps": [{"do": 3}]})", "step 1: \"do\" is not a text: 3"},
        {"unknown do", R"({"steps": [{"do": "wait", "ms": 1}, {"do": "dance"}]})",
         "step 2: unknown \"do\": \"dance\""},
        {"unknown step member", R"({"steps": [{"do": "press", "widgte": 1538}]})",
         "step 1 (press): unknown member \"widgte\" (press takes \"widget\")"},
        {"ms missing", R"({"steps": [{"do": "wait"}]})", "step 1 (wait): \"ms\" is missing"},
        {"ms negative", R"({"steps": [{"do": "wait", "ms": -5}]})",
         "step 1 (wait): \"ms\" is not a number from 0 to 2147483647: -5"},
        {"ms a text", R"({"steps": [{"do": "wait", "ms": "100"}]})",
         "step 1 (wait): \"ms\" is not a number from 0 to 2147483647: \"100\""},
        {"ms too large", R"({"steps": [{"do": "wait", "ms": 3000000000}]})",
         "step 1 (wait): \"ms\" is not a number"},
        {"answer-alert without button", R"({"steps": [{"do": "answer-alert", "dont-show": true}]})",
         "step 1 (answer-alert): \"button\" is missing"},
        {"dont-show a text", R"({"steps": [{"do": "answer-alert", "button": "OK", "dont-show": "yes"}]})",
         "step 1 (answer-alert): \"dont-show\" is not true or false: \"yes\""},
        {"widget not an ID", R"({"steps": [{"do": "press", "widget": "OK"}]})",
         "step 1 (press): \"widget\" is not an ID"},
        {"not hexadecimal", R"({"steps": [{"do": "press", "widget": "0x16G"}]})", "\"widget\" is not an ID"},
        {"tick state", R"({"steps": [{"do": "tick", "widget": 1, "state": "maybe"}]})",
         "step 1 (tick): \"state\" is not \"on\", \"off\" or \"mixed\": \"maybe\""},
        {"negative item", R"({"steps": [{"do": "choose", "widget": 1, "item": -1}]})",
         "step 1 (choose): \"item\" is not an entry"},
        {"not JSON", R"({"steps": [)", "line 1:"},
    };
    // dir is never created in the loop, so the exists check at the end of each case fails as soon
    // as any one run makes it.
    const auto dir = home.Root() / "h";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same path is rewritten for each case, and WriteFile truncates it, so no earlier JSON
        // lingers.
        const auto file = home.Root() / "bad.json";
        testsupport::WriteFile(file, c.json);
        const HostRun r = HeadlessHost({"--home", dir.string(), file.string()});
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_TRUE(Has(r.out, "headless-host: bad session file " + file.string())) << r.out;
        EXPECT_TRUE(Has(r.out, c.message)) << r.out;
        EXPECT_FALSE(Has(r.out, "load: ")) << r.out;
        EXPECT_FALSE(std::filesystem::exists(dir)) << "the home was made before the file was checked";
    }
}

// Files that must be accepted: an empty object, a known language, fractional and zero waits, and
// IDs in both forms. 0x16f100 is 1503488 and 0X602 is 1538, so the last two files name the same
// action and widget.
TEST(HostRunStrictnessTest, GoodSessionFilesPassTheCheck) {
    testsupport::TempHome home;
    const char* files[] = {
        R"({})",
        R"({"ui-language": "jaJP", "steps": []})",
        R"({"steps": [{"do": "wait", "ms": 1.5}, {"do": "wait", "ms": 0}]})",
        R"({"steps": [{"do": "action", "name": "0x16f100"}, {"do": "press", "widget": "0X602"}]})",
        R"({"steps": [{"do": "action", "name": 1503488}, {"do": "press", "widget": 1538}]})",
    };
    for (const char* json : files) {
        SCOPED_TRACE(json);
        const auto file = home.Root() / "good.json";
        testsupport::WriteFile(file, json);
        // A fresh home path is passed, but it stays the same across iterations, so later runs see
        // what earlier ones left there.
        const HostRun r =
            HeadlessHost({"--home", (home.Root() / "h").string(), "--virtual-clock", file.string()});
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

// Each case gives arguments, an exit status and a message substring. 64 is for a malformed command
// line, 2 for a session file or plug-in that cannot be used, and 1 for an action not found while
// running.
TEST(HostRunStrictnessTest, ABadCommandLineIsRefused) {
    testsupport::TempHome home;
    const std::string h = (home.Root() / "h").string();
    const auto folder = home.Root() / "a-folder";
    std::filesystem::create_directories(folder);
    // The idle-ms cases bracket the limit: 2147483647 is 2^31-1, so 2147483648 is one over it.
    // 99999999999999999999 does not fit even in 64 bits.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"--home", ""}, 64, "headless-host: --home needs a folder"},
        {{"--home"}, 64, "headless-host: --home needs a folder"},
        {{"--home", h, "--home", h}, 64, "headless-host: --home is given twice"},
        {{"--home", h, "--idle-ms", "99999999999999999999"},
         64,
         "headless-host: --idle-ms needs a number of milliseconds from 0 to 2147483647"},
        {{"--home", h, "--idle-ms", "2147483648"}, 64, "--idle-ms needs a number of milliseconds"},
        {{"--home", h, "--idle-ms", "-1"}, 64, "--idle-ms needs a number of milliseconds"},
        {{"--home", h, "--idle-ms", "1e3"}, 64, "--idle-ms needs a number of milliseconds"},
        {{"--home", h, "--ui-language", ""}, 64, "headless-host: unknown UI language \"\""},
        {{"--home", h, "--ui-language", "xx"}, 64, "headless-host: unknown UI language \"xx\""},
        // Four letters are not enough: the refusal lists the codes the host knows.
        {{"--home", h, "--ui-language", "zzZZ"},
         64,
         "headless-host: unknown UI language \"zzZZ\" (the host's languages: enUS, enGB, deDE, frFR, jaJP, esES, "
         "ptBR, svSE, daDK, nlNL, itIT, fiFI, "},
        {{"--home", h, "--action", ""}, 64, "headless-host: --action needs a name"},
        {{"--home", h, "--frobnicate"}, 64, "headless-host: unknown option --frobnicate"},
        {{"--home", h, "a.json", "b.json"}, 64, "headless-host: more than one session file"},
        {{"--home", h, (home.Root() / "missing.json").string()},
         2,
         "headless-host: bad session file " + (home.Root() / "missing.json").string() + ": no such file"},
        {{"--home", h, folder.string()},
         2,
         "bad session file " + folder.string() + ": a folder, not a session file"},
        {{"--home", h, "--plugin", folder.string()},
         2,
         "cannot load plug-in " + folder.string() + ": a folder, not a plug-in library"},
        {{"--home", h, "--plugin", "/nowhere/libX.so"},
         2,
         "cannot load plug-in /nowhere/libX.so: no such file"},
        {{"--home", h, "--plugin", "nosuch"},
         2,
         "headless-host: no plug-in named nosuch in this build (there: "},
        {{"--home", h, "--action", "Nope"}, 1, "error: --action Nope: no action \"Nope\""},
    };
    // The Has check is a substring match, so a message given as a prefix, like the language list,
    // matches longer output.
    for (const auto& c : cases) {
        // The trace shows the last argument, which for {"--home"} is "--home" itself.
        SCOPED_TRACE(c.args.back());
        const HostRun r = HeadlessHost(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(Has(r.out, c.message)) << r.out;
    }
}

TEST(HostRunStrictnessTest, ActionsAndPlugInsAreFoundByIDAndNameInAnyCase) {
    testsupport::TempHome home;
    // A leading 0 does not make a decimal ID octal.
    for (const char* id : {"0x16F100", "0x16f100", "0X16F100", "1503488", "01503488", "about", "About"}) {
        // Every spelling must resolve to the same action, whether as hex in any case, decimal with
        // a leading zero (1503488 == 0x16F100), or the name in any case. The plug-in name is also
        // matched regardless of case.
        SCOPED_TRACE(id);
        const HostRun r =
            HeadlessHost({"--home", (home.Root() / "h").string(), "--plugin", "LeafCraft", "--action", id});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(Has(r.out, "action: About 0x16F100\n")) << r.out;
    }
    // An ID that begins with the digits of 0x16F100 but is larger must not match: it ends like an
    // unknown action, with status 1.
    const HostRun junk = HeadlessHost({"--home", (home.Root() / "h").string(), "--action", "0x16F1000000"});
    EXPECT_EQ(junk.status, 1) << junk.out;
}

// Each step the user cannot follow is printed with the reason and fails the run; the steps
// around it still run.
TEST(HostRunStrictnessTest, RefusedStepsFailTheRun) {
    // Every case runs the About action with one session step and expects that step to be refused.
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    // The show-all marker makes the About action show the plug-in's alerts one after another:
    // the first is an error alert with one button "OK" and no don't-show box.
    testsupport::WriteFile(h / "Desktop" / "debug_pgx_show_all_dialogs.txt", "");
    // showAll chooses whether the marker file exists for the case, which decides whether the first
    // dialog is the error alert or the About box.
    const struct {
        const char* name;
        const char* steps;  // taken with the first alert, or with the About box
        bool showAll;
        const char* refused;
    } cases[] = {
        {"no button 99", R"({"do": "answer-alert", "button": "99"})", true,
         "user: answer-alert 99 refused: no visible button 99"},
        {"no button 0", R"({"do": "answer-alert", "button": 0})", true,
         "user: answer-alert 0 refused: no visible button 0"},
        {"no such button text", R"({"do": "answer-alert", "button": "Maybe"})", true,
         "user: answer-alert Maybe refused: no visible button Maybe"},
        {"no don't-show box", R"({"do": "answer-alert", "button": "OK", "dont-show": true})", true,
         "refused: no don't-show box"},
        {"set-text on a button", R"({"do": "set-text", "widget": 1538, "text": "x"})", true,
         "user: set-text 1538 refused: not a text box"},
        {"tick a button", R"({"do": "tick", "widget": 1538})", true,
         "user: tick 1538 refused: not a check box"},
        {"choose on a button", R"({"do": "choose", "widget": 1538, "item": 3})", true,
         "user: choose 1538 refused: not a drop-down"},
        {"press a hidden button", R"({"do": "press", "widget": "0x16F193"})", true,
         "user: press 0x16F193 refused: hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // .config is cleared before each case, because DontShowAgain.txt is kept there and a
        // choice from an earlier case could hide alerts.
        std::filesystem::remove_all(h / ".config");
        if (c.showAll) {
            testsupport::WriteFile(h / "Desktop" / "debug_pgx_show_all_dialogs.txt", "");
        } else {
            std::filesystem::remove(h / "Desktop" / "debug_pgx_show_all_dialogs.txt");
        }
        const auto session = home.Root() / "s.json";
        testsupport::WriteFile(session, std::string(R"({"steps": [)") + c.steps + "]}");
        // stderr is left out, so only the transcript lines are matched.
        const HostRun r = HeadlessHost({"--home", h.string(), "--action", "about", session.string()}, false);
        // A refused step fails the run with status 1. The refusal text must end its line, hence
        // the "\n" appended in the next check.
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Has(r.out, std::string(c.refused) + "\n")) << r.out;
        EXPECT_TRUE(Has(r.out, "error: step 1 was refused (see the user lines above)\n")) << r.out;
    }
}

// A widget step the dialog in front lacks is not for it: the host cancels the dialog and names
// the widget and the dialog, and the step, left with nothing up to take it, fails the run.
TEST(HostRunStrictnessTest, AWidgetTheDialogLacksIsNamedWithTheDialog) {
    // The same press on an unknown widget is tried with and without the show-all marker.
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    const struct {
        bool showAll;
        const char* cancel;
    } cases[] = {
        {true,
         "dialog: the host cancels VIEW 5100: the next step (step 1, press) is not for it: VIEW 5100 (alert) "
         "has no widget 0x16F1FF\n"},
        {false,
         "dialog: the host cancels VIEW 4600: the next step (step 1, press) is not for it: VIEW 4600 (About) "
         "has no widget 0x16F1FF\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel);
        // The whole home is removed each time. That way the marker written for the first case is
        // gone in the second, and the About box (VIEW 4600) is in front rather than the alert
        // (VIEW 5100).
        std::filesystem::remove_all(h);
        if (c.showAll) testsupport::WriteFile(h / "Desktop" / "debug_pgx_show_all_dialogs.txt", "");
        const auto session = home.Root() / "s.json";
        testsupport::WriteFile(session, R"({"steps": [{"do": "press", "widget": "0x16F1FF"}]})");
        const HostRun r = HeadlessHost({"--home", h.string(), "--action", "about", session.string()}, false);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_TRUE(Has(r.out, c.cancel)) << r.out;
        // The run-level error names the step and the widget no remaining dialog has.
        EXPECT_TRUE(Has(r.out, "error: step 1 (press): no dialog with widget 0x16F1FF is up\n")) << r.out;
    }
}

// A step that names its alert is left for that alert: a notice that comes first is answered by
// the host and says so, and every answer the scripted user gives is printed.
TEST(HostRunStrictnessTest, AStepNamingItsAlertWaitsForIt) {
    // The step names the retry alert by key, so the earlier alerts must be answered or cancelled
    // by the host rather than by this step.
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    testsupport::WriteFile(h / "Desktop" / "debug_pgx_show_all_dialogs.txt", "");
    const auto session = home.Root() / "s.json";
    // The first alert of the show-all sequence is the template error; the retry question comes
    // later, named here by its key.
    testsupport::WriteFile(session, R"({"steps": [
        {"do": "answer-alert", "button": "Cancel", "alert": "0x16f100kDataUpdateFailed"}]})");
    // Status 0: the host's cancellations of alerts the step was not for do not fail the run.
    const HostRun r = HeadlessHost({"--home", h.string(), "--action", "about", session.string()}, false);
    EXPECT_EQ(r.status, 0) << r.out;
    // lines[0] is expected to be the alert's open line, so the alert text is at index 1 and the
    // host's cancel at index 2.
    const auto lines = Lines(r.out, {"alert", "user", "dialog"});
    ASSERT_GT(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1], "alert: \"Leafcraft\" The template document could not be made. [OK]") << r.out;
    // Checked exactly, so the host's note must stop at "is not for it" with no reason after it.
    EXPECT_EQ(lines[2],
              "dialog: the host cancels VIEW 5100: the next step (step 1, answer-alert) is not for it");
    // The user's Cancel press must come right after the retry alert's text, showing the step
    // waited for that alert.
    const auto cancel = std::find(lines.begin(), lines.end(), "user: press 0x16F193 \"Cancel\"");
    ASSERT_NE(cancel, lines.end()) << r.out;
    EXPECT_EQ(*(cancel - 1),
              "alert: \"Leafcraft\" The Tolva data files could not be downloaded.\\n\\nMake sure that you "
              "are connected to the internet and press Try Again.\\n\\nThe application does not need "
              "to quit. [Try Again] [Cancel]");
}

// A failed data download is one story: the alerts of the failure, the retry question, and
// after the user's Cancel nothing more.
TEST(HostRunStrictnessTest, AfterCancellingAFailedDataUpdateNothingMoreIsAsked) {
    // The plug-in's URLs are redirected to a loopback port nothing listens on, so the download
    // fails.
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    const std::string base = "https://127.0.0.1:" + std::to_string(ClosedPort());
    // The override file goes under Desktop in the home, the same folder the show-all marker uses.
    testsupport::WriteFile(h / "Desktop" / "debug_pgx_plugin_url_overrides.xml",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<url_overrides>\n  <generic_url>" +
                               base + "</generic_url>\n  <updates_file_url>" + base +
                               "/downloads/updates.xml</updates_file_url>\n  <ctevents_url>" + base +
                               "/notice</ctevents_url>\n</url_overrides>\n");
    const auto session = home.Root() / "s.json";
    testsupport::WriteFile(session, R"({"steps": [
        {"do": "action", "name": "Projects"},
        {"do": "answer-alert", "button": "Update", "alert": "0x16f100kWantToUpdateDataFiles"},
        {"do": "answer-alert", "button": "Cancel", "alert": "0x16f100kDataUpdateFailed"}]})");
    // No --action is given: the session's first step starts the Projects action itself.
    const HostRun r = HeadlessHost({"--home", h.string(), session.string()}, false);
    EXPECT_EQ(r.status, 0) << r.out;
    const auto alerts = Lines(r.out, {"alert", "user"});
    ASSERT_FALSE(alerts.empty()) << r.out;
    // The last alert or user line is the answer Cancel, so nothing is asked after it.
    EXPECT_EQ(alerts.back(), "alert: answer [Cancel]") << r.out;
    // Neither a further error alert nor the dialog VIEW 4900 may appear after the cancel.
    EXPECT_FALSE(Has(r.out, "Error:[HTDFM:001]")) << r.out;
    EXPECT_FALSE(Has(r.out, "dialog: open VIEW 4900")) << r.out;
}

// Start-up trims a long log: only the lines this run wrote are printed, not the kept ones.
TEST(HostRunStrictnessTest, OnlyThisRunsLogLinesArePrintedAfterATrim) {
    // A log of 20001 old lines is written under .local/share before start-up.
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    std::string old;
    // Each line ends in "\r\r\n", as the plug-in's log lines do.
    for (int i = 1; i <= 20001; ++i)
        old += "2024-01-01 10:00:00 [2.10.7.0d0_w] old line " + std::to_string(i) + "\r\r\n";
    testsupport::WriteFile(h / ".local" / "share" / "Leafcraft" / "Leafcraft_2024.log", old);
    const HostRun r = HeadlessHost({"--home", h.string()}, false);
    // Failure output is cut to its first 2000 characters so a long transcript does not flood the
    // report.
    EXPECT_EQ(r.status, 0) << r.out.substr(0, 2000);
    const auto logs = Lines(r.out, {"log"});
    EXPECT_FALSE(logs.empty()) << r.out.substr(0, 2000);
    // Fewer than 50 log lines means the kept old lines were not echoed.
    EXPECT_LT(logs.size(), 50u) << r.out.substr(0, 2000);
    EXPECT_FALSE(Has(r.out, "old line")) << r.out.substr(0, 2000);
}

// Both runs share one home, so the verbose run starts from what the quiet run left.
TEST(HostRunStrictnessTest, RegistrationIsOneLineUnlessVerbose) {
    testsupport::TempHome home;
    const auto h = (home.Root() / "h").string();
    const HostRun quiet = HeadlessHost({"--home", h}, false);
    const auto lines = Lines(quiet.out, {"register"});
    // Exactly one register line, which carries the count and the hint.
    ASSERT_EQ(lines.size(), 1u) << quiet.out;
    EXPECT_TRUE(
        std::regex_match(lines[0], std::regex(R"(register: \d+ implementations \(--verbose lists them\))")))
        << lines[0];
    const HostRun verbose = HeadlessHost({"--home", h, "--verbose"}, false);
    // The verbose run lists implementations one per line, including one known ID.
    EXPECT_GT(Lines(verbose.out, {"register"}).size(), 10u);
    EXPECT_TRUE(Has(verbose.out, "register: PGXColorButtonWidgetControlView 0x16F11C\n")) << verbose.out;
}

// A script of the user's own, named from the session file's folder: what it makes is the
// host's; an error in it fails the step and the run, with the script's message.
TEST(HostRunStrictnessTest, RunScriptStepsRunTheUsersScriptFromTheSessionFolder) {
    // The script is named relative to the session file's folder, not the current directory.
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    const auto folder = home.Root() / "session";
    const struct {
        const char* name;
        const char* script;
        int status;
        const char* line;
    } cases[] = {
        {"makes a document", "app.documents.add();", 0, "script: ran user.jsx"},
        {"throws", "throw new Error('no paper');", 1, "error: step 1 (run-script): user.jsx: Error: no paper"},
        {"is missing", nullptr, 1, "error: step 1 (run-script): user.jsx: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is removed each case, so the missing-script case does not find user.jsx from
        // an earlier case.
        std::filesystem::remove_all(folder);
        testsupport::WriteFile(folder / "s.json", R"({"steps": [{"do": "run-script", "file": "user.jsx"}]})");
        // A null script means no file is written, which gives the missing-script case.
        if (c.script) testsupport::WriteFile(folder / "user.jsx", c.script);
        const HostRun r = HeadlessHost({"--home", h.string(), (folder / "s.json").string()}, false);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_TRUE(Has(r.out, c.line)) << r.out;
    }
    // A run-script step without "file" is a bad session file: status 2, with the default
    // withStderr.
    testsupport::WriteFile(folder / "s.json", R"({"steps": [{"do": "run-script"}]})");
    EXPECT_EQ(HeadlessHost({"--home", h.string(), (folder / "s.json").string()}).status, 2);
}

// What a user of scripts/demo sees, with times, ports and the home folder masked, and the
// progress bar's intermediate positions (they depend on the transfer's pace) left out.
std::string Masked(const std::string& out, const std::string& home) {
    // Masking happens in order: the home path first, then times, then ports, then the progress
    // lines are dropped.
    std::string s = out;
    // Every occurrence of the home path is replaced literally.
    for (size_t at; (at = s.find(home)) != std::string::npos;) s.replace(at, home.size(), "<home>");
    // For example, "2024-01-01 10:00:00" becomes "<time>".
    s = std::regex_replace(s, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"), "<time>");
    s = std::regex_replace(s, std::regex(R"(127\.0\.0\.1:\d+)"), "127.0.0.1:<port>");
    std::istringstream in(s);
    std::string line, kept;
    while (std::getline(in, line)) {
        // A line is dropped only if it starts with "progress: ", ends with "| position" and is not
        // the 100% position. For example, "... | 40% | position" is dropped while "... | 100% |
        // position" is kept.
        const std::string end = "| position";
        const bool position = line.rfind("progress: ", 0) == 0 && line.size() > end.size() &&
                              line.compare(line.size() - end.size(), end.size(), end) == 0 &&
                              line.find("| 100% |") == std::string::npos;
        // getline strips each newline, so one is added back to every kept line and a non-empty
        // result always ends in "\n".
        if (!position) kept += line + "\n";
    }
    return kept;
}

// The demo's transcript has one part per act; scripts/demo prints this line between them.
constexpr char kActTwo[] = "=== act 2: Panelcraft ===\n";

// Compares one act's masked transcript with its part of the expected file (act 0: the part
// before the act line, 1: the part after it); PGX_UPDATE_TRANSCRIPTS=1 takes in a meant change
// of that part alone.
void CheckDemoAct(int act, const std::string& got, const std::filesystem::path& scratch) {
    // The expected file is read afresh each call, so an update by the first act is seen by the
    // second.
    const std::string whole = testsupport::ReadFile(EXPECTED_DEMO_TRANSCRIPT);
    // Without the act line, the whole file counts as act 1 and act 2 expects an empty transcript.
    const size_t at = whole.find(kActTwo);
    const std::string first = at == std::string::npos ? whole : whole.substr(0, at);
    const std::string second = at == std::string::npos ? std::string() : whole.substr(at + std::strlen(kActTwo));
    const std::string& expected = act == 0 ? first : second;
    // Any value of the variable, even "0", enables the update, since only its presence is tested.
    if (got != expected && std::getenv("PGX_UPDATE_TRANSCRIPTS")) {
        // A meant change: the new transcript becomes the expected one (review it in the diff).
        testsupport::WriteFile(EXPECTED_DEMO_TRANSCRIPT, act == 0 ? got + kActTwo + second : first + kActTwo + got);
        return;
    }
    // On a mismatch, both texts go into the scratch folder and diff -u's output is attached to the
    // failure.
    if (got != expected) {
        testsupport::WriteFile(scratch / "expected.txt", expected);
        testsupport::WriteFile(scratch / "got.txt", got);
        const HostRun diff = testsupport::RunProgram(
            "diff", {"-u", (scratch / "expected.txt").string(), (scratch / "got.txt").string()});
        // act is 0-based, so it is printed plus one.
        ADD_FAILURE() << "act " << act + 1
                      << " of the demo's transcript changed; if the change is meant, run this test with "
                         "PGX_UPDATE_TRANSCRIPTS=1 or copy the new one into "
                      << EXPECTED_DEMO_TRANSCRIPT << "\n"
                      << diff.out;
    }
}

TEST(HostRunStrictnessTest, TheDemoTranscriptIsTheExpectedOne) {
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    const HostRun r = HeadlessHost(
        {"--home", h.string(), "--standin", "--plugin", "leafcraft", EXAMPLES_DIR "/demo-session.json"},
        false);
    ASSERT_EQ(r.status, 0) << r.out;
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    // The temp home serves as the scratch folder, so expected.txt and got.txt vanish with it.
    CheckDemoAct(0, Masked(r.out, h.string()), home.Root());
}

// Act 2: one wall-art print with Panelcraft, from an empty project list to the product's page.
TEST(HostRunStrictnessTest, TheWallArtDemoTranscriptIsTheExpectedOne) {
    // Act 2 uses panelcraft and its own session file.
    testsupport::TempHome home;
    const auto h = home.Root() / "h";
    const HostRun r = HeadlessHost(
        {"--home", h.string(), "--standin", "--plugin", "panelcraft", EXAMPLES_DIR "/demo-wallart-session.json"},
        false);
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "/printable_products/")) << "the product's page is opened";
    // The second part of the expected file, after the act line, is compared.
    CheckDemoAct(1, Masked(r.out, h.string()), home.Root());
}

}  // namespace
