#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <filesystem>

#include "host/Document.h"
#include "support/HostRun.h"
#include "support/TempHome.h"

namespace {

using testsupport::HostRun;

// Runs headless-host with the given arguments; stderr joins stdout.
HostRun HeadlessHost(const std::vector<std::string>& args) { return testsupport::RunProgram(HEADLESS_HOST, args); }

using testsupport::HasLine;
// The plug-in's short name, display name and ID prefix as text; the widget IDs in the sessions
// below all share this prefix.
constexpr testsupport::HostedPlugIn kLeafcraft{"leafcraft", "Leafcraft", "0x16F100"};

// A verbose run in a fresh home must print each registration, create the home's standard folders,
// write the plug-in log and install the PDF export preset.
TEST(HeadlessHostTest, RunsThePlugInInAFreshHome) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "fresh";
    std::string log;
    const HostRun r = testsupport::RunAboutInAFreshHome(HEADLESS_HOST, kLeafcraft, dir, log, {"--verbose"});
    EXPECT_TRUE(HasLine(r.out, "register: PGXColorButtonWidgetControlView 0x16F11C")) << r.out;
    for (const char* sub : {".local/share", ".config", "Desktop"})
        EXPECT_TRUE(std::filesystem::is_directory(dir / sub)) << sub;
    // The plug-in's support folder and log are on disk, and the log's new lines are printed.
    EXPECT_NE(r.out.find("\nlog: "), std::string::npos) << r.out;
    // The log's line end is "\r\r\n", the same one the log readers split on.
    EXPECT_NE(log.find("\r\r\n"), std::string::npos);
    // The host's PDF settings folder is there as in an installed host, so start-up installs the
    // plug-in's PDF export preset into it.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / ".config" / "Adobe" / "Adobe PDF" / "Settings" /
                                                 "Tolva_PDF_Export.joboptions"))
        << r.out;
}

// Steps run in order, and a step whose target is not up is reported without stopping the later
// steps. The run then exits 1. The About dialog is cancelled by the host because the next step is
// not meant for it.
TEST(HeadlessHostTest, SessionFileStepsRunAndStepsWithNothingUpForThemAreReported) {
    testsupport::TempHome home;
    const auto session = home.Root() / "s.json";
    testsupport::WriteFile(session, R"({"ui-language": "frFR", "steps": [
        {"do": "action", "name": "About"},
        {"do": "answer-alert", "button": "OK"},
        {"do": "press", "widget": "0x16F103"},
        {"do": "cancel-progress"},
        {"do": "pick-file", "file": "a.pdf"}]})");
    const HostRun r = HeadlessHost({"--home", (home.Root() / "h").string(), session.string()});
    EXPECT_EQ(r.status, 1) << r.out;
    // The menu title is checked in the UI language the session file sets, not the default one.
    EXPECT_TRUE(HasLine(r.out, "menu: Tolva:\xC3\x80 propos de Leafcraft... -> About 0x16F100")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "action: About 0x16F100")) << r.out;
    EXPECT_TRUE(HasLine(
        r.out, "dialog: the host cancels VIEW 4600: the next step (step 2, answer-alert) is not for it"))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "error: step 2 (answer-alert): no alert is up")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "error: step 3 (press): no dialog with widget 0x16F103 is up")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "error: step 4 (cancel-progress): no progress bar is up")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "error: step 5 (pick-file): no file chooser is up")) << r.out;
}

// --standin prints the service address and writes the URL override file to the Desktop. Without
// --home it exits 64, the same status an unknown option gets.
TEST(HeadlessHostTest, StandInIsStartedAndThePlugInPointedAtIt) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "h";
    const HostRun r = HeadlessHost({"--home", dir.string(), "--standin"});
    EXPECT_EQ(r.status, 0) << r.out;
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    EXPECT_NE(r.out.find("note: stand-in service at https://127.0.0.1:"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "Desktop" / "debug_pgx_plugin_url_overrides.xml"));
    const HostRun noHome = HeadlessHost({"--standin"});
    EXPECT_EQ(noHome.status, 64) << noHome.out;
}

// Ctrl-C or SIGTERM while the stand-in runs: its temporary folder goes with the run, which ends
// as the signal says.
TEST(HeadlessHostTest, ASignalDuringAStandInRunRemovesItsTemporaryFolder) {
    for (const int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(sig));
        testsupport::TempHome home;
        const auto tmp = home.Root() / "tmp";
        std::filesystem::create_directories(tmp);
        const auto session = home.Root() / "s.json";
        // A ten-minute wait keeps the host alive until the signal arrives.
        testsupport::WriteFile(session, R"({"steps": [{"do": "wait", "ms": 600000}]})");
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const std::string homeArg = (home.Root() / "h").string(), sessionArg = session.string();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            setenv("TMPDIR", tmp.c_str(), 1);
            // Restores the default handlers, because an ignored signal would stay ignored across
            // exec and the host would never get it.
            signal(SIGINT, SIG_DFL);
            signal(SIGTERM, SIG_DFL);
            execl(HEADLESS_HOST, HEADLESS_HOST, "--home", homeArg.c_str(), "--standin", sessionArg.c_str(),
                  static_cast<char*>(nullptr));
            // _exit on a failed exec, so the child does not run the test runner's exit handlers.
            _exit(127);
        }
        // The parent closes its write end so that read returns 0 once the child exits.
        close(out[1]);
        // Read until the session's wait has begun (the start-up is done), then send the signal.
        std::string got;
        char buf[4096];
        ssize_t n;
        // Stops reading at the start-up line, or at end of file if the host ends early.
        while (got.find("startup: ") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
            got.append(buf, static_cast<size_t>(n));
        const bool standIn = got.find("note: stand-in service at") != std::string::npos;
        auto standInFolders = [&tmp] {
            std::string found;
            for (const auto& e : std::filesystem::directory_iterator(tmp))
                if (e.path().filename().string().rfind("pgx-standin.", 0) == 0) found += e.path().string() + " ";
            return found;
        };
        // Checked before the signal, so a missing folder afterwards means it was removed, not that
        // it was never made.
        const bool folderMade = !standInFolders().empty();
        kill(pid, sig);
        while ((n = read(out[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
        close(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        if (testsupport::WithoutStandIn(HostRun{0, got})) GTEST_SKIP() << "built without the stand-in";
        ASSERT_TRUE(standIn) << got;
        EXPECT_TRUE(folderMade) << "the stand-in keeps its state in the temporary folder";
        // The child must have been ended by the same signal, not by an exit code.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << got;
        EXPECT_EQ(standInFolders(), "") << "left behind";
    }
}

// A file to open that is not there, or a folder to save in that is not there, cannot be picked:
// the step is refused, the chooser cancelled, and the run fails.
TEST(HeadlessHostTest, PickingAFileOrFolderThatIsNotThereFailsTheRun) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "h";
    const auto session = home.Root() / "missing.json";
    testsupport::WriteFile(session, R"js({"steps": [
        {"do": "answer-alert", "button": "1"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "Holiday"},
        {"do": "choose", "widget": "0x16F171", "item": 3},
        {"do": "choose", "widget": "0x16F172", "item": 1},
        {"do": "choose", "widget": "0x16F173", "item": 1},
        {"do": "press", "widget": "0x16F159"},
        {"do": "pick-file", "file": "Nowhere/Holiday Pages.indd"},
        {"do": "press", "widget": "0x16F156"},
        {"do": "pick-file", "file": "Books/Missing.indd"},
        {"do": "cancel-dialog"}]})js");
    // --action project opens the project dialog at start-up, and the session then drives it.
    const HostRun r = HeadlessHost({"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project",
                                    session.string()});
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(HasLine(r.out, "user: pick-file Nowhere/Holiday Pages.indd refused: no folder " +
                                   (dir / "Nowhere").string()))
        << r.out;
    EXPECT_TRUE(HasLine(r.out, "user: pick-file Books/Missing.indd refused: no file " +
                                   (dir / "Books" / "Missing.indd").string()))
        << r.out;
    // Steps are numbered from 1 and both refused picks are listed, so refusals do not stop the
    // later steps.
    EXPECT_TRUE(HasLine(r.out, "error: steps 8, 10 were refused (see the user lines above)")) << r.out;
    // The refused save leaves no folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "Nowhere"));
}

// A first run in a fresh home against the stand-in: the user lets the project dialog install the
// data folder and closes it; the usage events the update feed enabled are gathered by the idle
// task, which gives the installation its instance ID. The support folder, the log and the
// preferences are then on disk.
TEST(HeadlessHostTest, AFirstProjectsRunLeavesTheSupportFolderLogAndPreferences) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "fresh";
    const auto session = home.Root() / "s.json";
    // The idle task first runs 2 s after it is installed and gathers the events on its second run.
    testsupport::WriteFile(session, R"({"steps": [
        {"do": "answer-alert", "button": "1"},
        {"do": "cancel-dialog"},
        {"do": "wait", "ms": 10000}]})");
    const HostRun r = HeadlessHost({"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project",
                                    session.string()});
    EXPECT_EQ(r.status, 0) << r.out;
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    EXPECT_TRUE(HasLine(r.out, "dialog: open VIEW 4900 of 0x16F100 (Projects)")) << r.out;
    const auto support = dir / ".local" / "share" / "Leafcraft";
    EXPECT_TRUE(std::filesystem::is_directory(support));
    EXPECT_TRUE(std::filesystem::is_directory(support / "Tolva Data"));
    EXPECT_FALSE(testsupport::ReadFile(support / "Leafcraft_2024.log").empty());
    const std::string prefs = testsupport::ReadFile(support / "Preferences.xml");
    ASSERT_FALSE(prefs.empty()) << r.out;
    const auto id = prefs.find("<InstanceID>");
    ASSERT_NE(id, std::string::npos) << prefs;
    // 25 is the length of "<InstanceID></InstanceID>", so this passes only when the element holds
    // some ID.
    EXPECT_NE(prefs.compare(id, 25, "<InstanceID></InstanceID>"), 0) << prefs;
}

// A person's projects session: two projects made and every product field set, the dialog
// closed, and a second run that finds both projects and the last selection. The transcript
// shows the dialog's widgets after each step.
TEST(HeadlessHostTest, ProjectsMadeInOneRunAreThereInTheNext) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "h";
    const auto first = home.Root() / "first.json";
    testsupport::WriteFile(first, R"js({"steps": [
        {"do": "answer-alert", "button": "1"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "Holiday"},
        {"do": "set-text", "widget": "0x16F16F", "text": "Ada Lovelace"},
        {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "Premium Lustre"},
        {"do": "choose", "widget": "0x16F173", "item": "Hardcover, ImageWrap"},
        {"do": "set-text", "widget": "0x16F174", "text": "40"},
        {"do": "choose", "widget": "0x16F18D", "item": "2"},
        {"do": "choose", "widget": "0x16F17F", "item": "1"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "Novel"},
        {"do": "choose", "widget": "0x16F171", "item": "Trade, 6 x 9 in (15 x 23 cm)"},
        {"do": "answer-alert", "button": "1"},
        {"do": "choose", "widget": "0x16F172", "item": "Black & White, Cream Paper"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "select-row", "widget": "0x16F138", "row": "Holiday"},
        {"do": "show-dialog"},
        {"do": "cancel-dialog"}]})js");
    const HostRun r1 = HeadlessHost({"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project",
                                     first.string()});
    EXPECT_EQ(r1.status, 0) << r1.out;
    if (testsupport::WithoutStandIn(r1)) GTEST_SKIP() << "built without the stand-in";
    // Any "refused" in the output would mean a step could not be carried out.
    EXPECT_EQ(r1.out.find("refused"), std::string::npos) << r1.out;
    // What the person saw: the new row, then the renamed one; the stored minimum page count.
    EXPECT_NE(r1.out.find("view: 0x16F138 tree-view rows [\"Untitled"), std::string::npos) << r1.out;
    EXPECT_TRUE(HasLine(r1.out, "view: 0x16F141 text-box \"Holiday\"")) << r1.out;
    // Row indices start at 0, so "selected 1" is the selected Holiday row, listed after the newer
    // Novel.
    EXPECT_TRUE(HasLine(r1.out, "view: 0x16F138 tree-view rows [\"Novel\", \"Holiday\"] selected 1"))
        << r1.out;
    EXPECT_TRUE(HasLine(r1.out, "view: 0x16F174 text-box \"40\"")) << r1.out;

    const auto second = home.Root() / "second.json";
    testsupport::WriteFile(second, R"({"steps": [{"do": "show-dialog"}, {"do": "cancel-dialog"}]})");
    // The second run reuses the same home, so the projects come from the file the first run wrote.
    const HostRun r2 = HeadlessHost({"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project",
                                     second.string()});
    EXPECT_EQ(r2.status, 0) << r2.out;
    EXPECT_TRUE(HasLine(r2.out, "view: 0x16F138 tree-view rows [\"Novel\", \"Holiday\"] selected 1"))
        << r2.out;
    EXPECT_TRUE(HasLine(r2.out, "view: 0x16F16F text-box \"Ada Lovelace\"")) << r2.out;
    EXPECT_TRUE(HasLine(r2.out, "view: 0x16F174 text-box \"40\"")) << r2.out;
    const std::string projects = testsupport::ReadFile(dir / ".local" / "share" / "Leafcraft" / "Projects.xml");
    // Each chosen menu item is stored as its code; the second project's page count was never typed
    // in the session and is stored as 24.
    for (const char* part : {"<SizeCode>square</SizeCode>", "<PaperCode>premium_lustre_paper</PaperCode>",
                             "<CoverCode>imagewrap</CoverCode>", "<PageCount>40</PageCount>", "<AddISBN>tolva</AddISBN>",
                             "<LogoPageType>white</LogoPageType>", "<Author>Ada Lovelace</Author>",
                             "<SizeCode>trade%trade</SizeCode>", "<PageCount>24</PageCount>"})
        EXPECT_NE(projects.find(part), std::string::npos) << part << "\n" << projects;
}

// The project dialog's drawn widgets in the transcript, and a user who quits with the dialog
// open: the dialog closes, what was done is kept, and nothing after the quit runs.
TEST(HeadlessHostTest, TheProjectDialogShowsWhatItDrawsAndClosesWhenTheUserQuits) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "h";
    const auto session = home.Root() / "quit.json";
    testsupport::WriteFile(session, R"({"steps": [
        {"do": "answer-alert", "button": "1"},
        {"do": "show-dialog"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "quit"},
        {"do": "press", "widget": "0x16F15C"}]})");
    const HostRun r = HeadlessHost({"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project",
                                    session.string()});
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    // Status 1 comes from the step after the quit, which fails because the user has quit.
    EXPECT_EQ(r.status, 1) << r.out;
    // Each drawn widget line lists what it draws, such as an image with its resource number and
    // size, or a fill followed by styled text.
    for (const char* line : {
             "view: 0x16F13A icon draws [image 4920 160x40]",
             "view: 0x16F11B rollover-button \"Help\" draws [image 4910 16x16]",
             "view: 0x16F16C static-text \"Not logged in\" draws [fill #EDEDED 0,0,200,16; text \"Not logged in\" "
             "#333333 Sans 11 at 0,-1 align 0/0]",
             "user: quit",
             "dialog: close VIEW 4900 (cancelled)",
             "error: step 5 (press): the user has quit",
         })
        EXPECT_TRUE(HasLine(r.out, line)) << line << "\n" << r.out;
    const std::string projects = testsupport::ReadFile(dir / ".local" / "share" / "Leafcraft" / "Projects.xml");
    EXPECT_NE(projects.find("<ProjectItem>"), std::string::npos) << "the project added before the quit is kept";
}

// Both templates built for one project and saved where the person chose, then the pages
// template linked to a second project.
TEST(HeadlessHostTest, TemplatesAreBuiltAndLinkedToAnotherProject) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "h";
    // The Books folder is made beforehand, because a pick into a folder that does not exist is
    // refused.
    std::filesystem::create_directories(dir / "Books");
    const auto session = home.Root() / "templates.json";
    testsupport::WriteFile(session, R"js({"steps": [
        {"do": "answer-alert", "button": "1"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "Holiday"},
        {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "Standard"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "press", "widget": "0x16F159"},
        {"do": "pick-file", "file": "Books"},
        {"do": "press", "widget": "0x16F15A"},
        {"do": "answer-alert", "button": "OK"},
        {"do": "pick-file", "file": "Books/Holiday cover.indd"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "Reprint"},
        {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "Standard"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "press", "widget": "0x16F156"},
        {"do": "pick-file", "file": "Books/Holiday Pages.indd"},
        {"do": "cancel-dialog"}]})js");
    const HostRun r = HeadlessHost({"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project",
                                    session.string()});
    EXPECT_EQ(r.status, 0) << r.out;
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    EXPECT_EQ(r.out.find("refused"), std::string::npos) << r.out;
    const auto pages = dir / "Books" / "Holiday Pages.indd";
    const auto cover = dir / "Books" / "Holiday cover.indd";
    auto p = host::Document::Load(IDFile(pages));
    ASSERT_TRUE(p) << r.out;
    EXPECT_EQ(p->PageCount(), 20);
    // 504 pt is 7 in at 72 pt per inch, the Small Square size chosen for the project.
    EXPECT_DOUBLE_EQ(p->Pages()[0].width, 504);
    EXPECT_DOUBLE_EQ(p->Pages()[0].height, 504);
    auto c = host::Document::Load(IDFile(cover));
    ASSERT_TRUE(c) << r.out;
    EXPECT_EQ(c->PageCount(), 1);
    EXPECT_DOUBLE_EQ(c->Pages()[0].height, 522);
    EXPECT_NE(r.out.find(pages.string() + " (504 x 504 pt, 20 pages)"), std::string::npos) << r.out;
    const std::string projects = testsupport::ReadFile(dir / ".local" / "share" / "Leafcraft" / "Projects.xml");
    const std::string linked = "<INDDPagesFilePath>" + pages.string() + "</INDDPagesFilePath>";
    // The same pages path must occur twice, once for each project it was linked to.
    const size_t first = projects.find(linked);
    ASSERT_NE(first, std::string::npos) << projects;
    EXPECT_NE(projects.find(linked, first + 1), std::string::npos) << "linked to the second project\n" << projects;
    EXPECT_NE(projects.find("<INDDCoverFilePath>" + cover.string() + "</INDDCoverFilePath>"), std::string::npos)
        << projects;
}

// A person prices a book: a size, a paper, another paper, another size, then the euro. The
// price of one book follows each change, from the stand-in's prices for that product.
TEST(HeadlessHostTest, ThePriceFollowsSizePaperAndCurrency) {
    testsupport::TempHome home;
    const auto dir = home.Root() / "h";
    const auto session = home.Root() / "prices.json";
    testsupport::WriteFile(session, R"js({"steps": [
        {"do": "answer-alert", "button": "1"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "Prices"},
        {"do": "set-text", "widget": "0x16F16F", "text": "Ada Lovelace"},
        {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "Standard"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "show-dialog"},
        {"do": "choose", "widget": "0x16F172", "item": "Premium Matte"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "show-dialog"},
        {"do": "choose", "widget": "0x16F171", "item": "Large Square, 12 x 12 in (30 x 30 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "Standard"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "show-dialog"},
        {"do": "choose", "widget": "0x16F184", "item": "Euro (EUR)"},
        {"do": "show-dialog"},
        {"do": "cancel-dialog"}]})js");
    const HostRun r = HeadlessHost({"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project",
                                    session.string()});
    EXPECT_EQ(r.status, 0) << r.out;
    if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
    // 20 pages each, without a logo page: the service's price of the logo-free book.
    const char* prices[] = {"$23.99 each excl. VAT", "$25.59 each excl. VAT", "$37.99 each excl. VAT",
                            "\xE2\x82\xAC" "34.95 each excl. VAT"};
    // The search resumes after each match, so the prices must appear in this order.
    size_t at = 0;
    for (const char* price : prices) {
        const std::string line = std::string("view: 0x16F164 static-text \"") + price + "\"";
        const size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.out;
        at = found + line.size();
    }
    const std::string prefs = testsupport::ReadFile(dir / ".local" / "share" / "Leafcraft" / "Preferences.xml");
    // The currency choice is kept in the preferences.
    EXPECT_NE(prefs.find("<CurrencyLocale>EUR</CurrencyLocale>"), std::string::npos) << prefs;
}

// Bad plug-ins and bad session files exit 2, bad options exit 64 and a failing action exits 1, and
// each case prints its own message.
TEST(HeadlessHostTest, FailuresAreClearAndNonZero) {
    testsupport::TempHome home;
    const auto bad = home.Root() / "bad.json";
    testsupport::WriteFile(bad, R"({"steps": [{"name": "About"}]})");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"--plugin", "/nowhere/libX.so"}, 2, "headless-host: cannot load plug-in /nowhere/libX.so: no such file"},
        {{"--ui-language", "xxXX"}, 64, "headless-host: unknown UI language \"xxXX\""},
        {{"--frobnicate"}, 64, "headless-host: unknown option --frobnicate"},
        {{bad.string()}, 2, "step 1: \"do\" is missing"},
        {{"--action", "Nope"}, 1, "error: --action Nope: no action \"Nope\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Every case gets its own --home in front, so no case touches the real home.
        args.insert(args.begin(), {"--home", (home.Root() / "h").string()});
        const HostRun r = HeadlessHost(args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // --help needs no home and exits 0.
    const HostRun help = HeadlessHost({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: headless-host"), std::string::npos);
}

}  // namespace
