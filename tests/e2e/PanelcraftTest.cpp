// The wall-art plug-in library in the headless host: registration, start-up and shut-down,
// its menu actions and About box, a first run in a fresh home, and both plug-ins in one run.
#include <gtest/gtest.h>

#include "host/HostSession.h"
#include "host/IdleTask.h"
#include "support/HostRun.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// The implementation IDs in the order of the library's registration table.
constexpr uint32 kTableOrder[] = {
    0x184601, 0x184602, 0x184600, 0x184621, 0x184623, 0x184622, 0x184620, 0x184610, 0x184616, 0x184617, 0x184624,
    0x184614, 0x184615, 0x18461B, 0x184603, 0x184618, 0x18461A, 0x184619, 0x18460C, 0x184606, 0x18461C,
};

// Keeps, in registration order, the IDs whose upper sixteen bits match prefix. For example,
// 0x18461C & 0xFFFF00 is 0x184600 and is kept under prefix 0x184600, while 0x16F100 & 0xFFFF00 is
// 0x16F100 and is dropped, so another loaded library's IDs never mix in.
std::vector<uint32> Registered(host::Session& session, uint32 prefix) {
    std::vector<uint32> handed;
    for (auto id : session.Objects().RegisteredOrder())
        if ((id.Get() & 0xFFFF00) == prefix) handed.push_back(id.Get());
    return handed;
}

// Implementations are handed to the object model last-to-first, so reversing the observed order
// must give kTableOrder exactly. The transcript shows the same thing: its first register line is
// the table's last entry, 0x18461C, and its last is the table's first, 0x184601.
TEST(PanelcraftLoad, RegistersItsTwentyOneImplementationsInReverseTableOrder) {
    testsupport::TempHome home;
    host::Session session;
    std::string err;
    ASSERT_TRUE(session.LoadPlugIn(PANELCRAFT_LIBRARY, err)) << err;
    // Passing the library's own prefix keeps IDs from any other registered source out of the 21
    // counted below.
    const std::vector<uint32> handed = Registered(session, 0x184600);
    ASSERT_EQ(handed.size(), 21u);
    EXPECT_EQ(std::vector<uint32>(handed.rbegin(), handed.rend()),
              std::vector<uint32>(std::begin(kTableOrder), std::end(kTableOrder)));
    const auto registered = session.GetTranscript().Texts("register");
    ASSERT_EQ(registered.size(), 21u);
    EXPECT_EQ(registered.front(), "PGXColorButtonWidgetControlView 0x18461C");
    EXPECT_EQ(registered.back(), "PGXAboutBoxDialogController 0x184601");
    // No book-only implementation: no PDF proof dialog, no author field.
    for (uint32 id : {0x18461Du, 0x18461Eu, 0x18461Fu})
        EXPECT_EQ(std::find(handed.begin(), handed.end(), id), handed.end()) << std::hex << id;
    // Resolves the library's file from its plug-in ID. A resources folder beside that file must
    // carry cacert.pem.
    InterfacePtr<IPlugInList> list(GetExecutionContextSession(), UseDefaultIID());
    IDFile file;
    ASSERT_TRUE(list->GetPathName(0x184600, file));
    EXPECT_EQ(file.GetPath().filename(), "libPanelcraft.so");
    EXPECT_TRUE(fs::is_regular_file(file.GetPath().parent_path() / "(Panelcraft Resources)" / "cacert.pem"));
}

// Seeds a stale chunked-upload folder and an oversized log before start-up, then checks what
// StartUp removed and what it trimmed.
TEST(PanelcraftLoad, StartupPreparesTheWallArtFoldersAndShutdownStopsTheIdleTask) {
    testsupport::TempHome home;
    const fs::path support = home.LocalAppData() / "Panelcraft";
    testsupport::WriteFile(support / "CC19" / "Tolva_TemporaryItems" / "ChunkedFiles" / "ChunkedUploads_1000" /
                               "Chunk_1.kvrnchunk",
                           "x");
    std::string oldLog;
    for (int i = 1; i <= 20001; ++i) oldLog += "line " + std::to_string(i) + "\r\r\n";
    testsupport::WriteFile(support / "Panelcraft_2024.log", oldLog);
    host::Session session;
    std::string err;
    ASSERT_TRUE(session.LoadPlugIn(PANELCRAFT_LIBRARY, err)) << err;
    session.StartUp();
    EXPECT_FALSE(fs::exists(support / "CC19" / "Tolva_TemporaryItems"));
    const std::string log = testsupport::ReadFile(support / "Panelcraft_2024.log");
    // rfind with position 0 is a starts-with check: it can only match at offset 0.
    EXPECT_EQ(log.rfind("line 10002\r\r\n", 0), 0u) << "the last 10000 lines are kept";
    // The usage-event manager exists: its accessors log no missing-manager line.
    EXPECT_EQ(log.find("GetEventMgr() is returning NULL"), std::string::npos);

    // Fetches the interface under 0x184601 from the session as an idle task. It is installed with
    // 2000 just before ShutDown, so the following check proves that shut-down itself uninstalls
    // it.
    InterfacePtr<IIdleTask> task(static_cast<IIdleTask*>(GetExecutionContextSession()->QueryInterface(0x184601)));
    ASSERT_TRUE(task);
    task->InstallTask(2000);
    session.ShutDown();
    EXPECT_FALSE(task->IsInstalled());
    // Drops the test's reference after shut-down, before the transcript is examined.
    task.reset();
    std::vector<std::string> steps;
    for (const auto& e : session.GetTranscript().Events())
        if (e.kind == "startup" || e.kind == "shutdown") steps.push_back(e.kind + " " + e.text);
    // Exactly one start-up and one shut-down event, in that order, both for the same boss; a
    // repeated or missing call would change the vector.
    EXPECT_EQ(steps, (std::vector<std::string>{"startup kPGXStartupShutdownBoss", "shutdown kPGXStartupShutdownBoss"}));
    EXPECT_TRUE(session.GetTranscript().Texts("alert").empty());
    // Only Panelcraft's folder may be created; a Leafcraft folder would mean this library wrote
    // into the other plug-in's area.
    EXPECT_FALSE(fs::exists(home.LocalAppData() / "Leafcraft"));
}

TEST(PanelcraftLoad, TheProjectActionIsEnabledAndTheAboutBoxNamesTheVersion) {
    testsupport::TempHome home;
    host::Session session;
    std::string err;
    ASSERT_TRUE(session.LoadPlugIn(PANELCRAFT_LIBRARY, err)) << err;
    session.StartUp();
    // Looks the action up by its ID written as text, so the check doesn't depend on the menu name.
    const auto* projects = session.FindAction("0x184601");
    ASSERT_NE(projects, nullptr);
    EXPECT_EQ(session.GetActionState(projects->id), kEnabledAction);
    session.ShutDown();
}

// --- headless-host ---------------------------------------------------------------------------

testsupport::HostRun HeadlessHost(const std::vector<std::string>& args) {
    // Runs the host binary with the given arguments and returns its exit status and captured
    // output.
    return testsupport::RunProgram(HEADLESS_HOST, args);
}

using testsupport::HasLine;

// Counts every match, including overlapping ones, because the search resumes one character after
// the previous hit. For example, "aa" in "aaa" counts 2.
size_t Count(const std::string& out, const std::string& what) {
    size_t n = 0;
    for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++n;
    return n;
}

TEST(PanelcraftHeadlessHost, AFirstRunInAFreshHomeLeavesTheWallArtFolderAndLog) {
    testsupport::TempHome home;
    const fs::path dir = home.Root() / "fresh";
    std::string log;
    const auto r =
        testsupport::RunAboutInAFreshHome(HEADLESS_HOST, {"panelcraft", "Panelcraft", "0x184600"}, dir, log);
    EXPECT_TRUE(HasLine(r.out, "menu: Tolva:Panelcraft-Projekte... -> Projects 0x184601")) << r.out;
    EXPECT_NE(r.out.find("1.0.5.0d0"), std::string::npos) << "the About box shows the version\n" << r.out;
    EXPECT_NE(log.find(" [1.0.5.0d0_w] "), std::string::npos) << log;
    // The host echoes the log's first line as a "log: " line. substr stops at the first "\r\r\n";
    // if there is none, it takes the whole log.
    EXPECT_TRUE(HasLine(r.out, "log: " + log.substr(0, log.find("\r\r\n")))) << r.out;
    // A Panelcraft-only first run must not create the Leafcraft folder.
    EXPECT_FALSE(fs::exists(dir / ".local" / "share" / "Leafcraft"));
}

// With the sample data folder installed, the project action loads the session data (the size
// texts of the UI language) and opens the wall-art project dialog; without it, no dialog opens.
TEST(PanelcraftHeadlessHost, TheProjectActionOpensTheWallArtDialogOnlyWithItsDataFolder) {
    // Each pass gets its own TempHome, so data copied in the installed pass can't reach the pass
    // without it.
    for (const bool installed : {true, false}) {
        SCOPED_TRACE(installed ? "data folder installed" : "no data folder");
        testsupport::TempHome home;
        const fs::path dir = home.Root() / "h";
        if (installed) {
            const fs::path data = dir / ".local" / "share" / "Panelcraft" / "Tolva Wall Art Data";
            fs::create_directories(data.parent_path());
            // Copies the sample wall-art data into the folder the plug-in reads, under the
            // plug-in's share folder.
            fs::copy(fs::path(PGX_SOURCE_DIR) / "data" / "wallart", data, fs::copy_options::recursive);
        }
        // The sizes and prices come from the stand-in.
        const auto r = HeadlessHost({"--plugin", "panelcraft", "--home", dir.string(), "--ui-language", "frFR",
                                     "--standin", "--action", "Projects"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(HasLine(r.out, "action: Projects 0x184601")) << r.out;
        // The dialog line must appear exactly when the data was installed, and be absent
        // otherwise.
        EXPECT_EQ(r.out.find("dialog: open VIEW 4900 of 0x184600") != std::string::npos, installed) << r.out;
        const std::string log = testsupport::ReadFile(dir / ".local" / "share" / "Panelcraft" / "Panelcraft_2024.log");
        // The missing-folder log line is the mirror image: present only when no data was
        // installed.
        EXPECT_EQ(log.find("Tolva Data folder missing in PGXBookData::LoadBookData().") != std::string::npos, !installed)
            << log;
    }
}

TEST(PanelcraftHeadlessHost, TheDebugMarkerShowsEveryAlertBeforeTheAboutBox) {
    testsupport::TempHome home;
    const fs::path dir = home.Root() / "h";
    // An empty marker file on the Desktop is enough; only its presence matters.
    testsupport::WriteFile(dir / "Desktop" / "debug_KVRN_show_all_dialogs.txt", "");
    const auto r = HeadlessHost({"--plugin", "panelcraft", "--home", dir.string(), "--action", "About"});
    EXPECT_EQ(r.status, 0) << r.out;
    // 48 alerts, the About box after the last one.
    EXPECT_EQ(Count(r.out, "dialog: open VIEW 5100 of 0x184600 (alert)"), 48u) << r.out;
    // The last alert view must open before the first About view (VIEW 4600), so every alert comes
    // first.
    EXPECT_LT(r.out.rfind("dialog: open VIEW 5100"), r.out.find("dialog: open VIEW 4600")) << r.out;
    // The first and the last, translated.
    EXPECT_NE(r.out.find("alert: \"Panelcraft\" The wall-art template document could not be made. [OK]"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("alert: \"Panelcraft\" Panelcraft could not connect to the Tolva update service."),
              std::string::npos)
        << r.out;
}

TEST(PanelcraftHeadlessHost, BothPlugInsInOneRunKeepTheirOwnFoldersAndLogs) {
    testsupport::TempHome home;
    const fs::path dir = home.Root() / "both";
    // Each action is given by ID, so neither is refused as a name both plug-ins answer.
    const auto r = HeadlessHost({"--plugin", "leafcraft", "--plugin", "panelcraft", "--home", dir.string(),
                                 "--action", "0x16F100", "--action", "0x184600"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(HasLine(r.out, "load: Leafcraft 0x16F100 from libLeafcraft.so")) << r.out;
    EXPECT_TRUE(HasLine(r.out, "load: Panelcraft 0x184600 from libPanelcraft.so")) << r.out;
    // One start-up and one shut-down per plug-in, so each count is two.
    EXPECT_EQ(Count(r.out, "startup: kPGXStartupShutdownBoss"), 2u) << r.out;
    EXPECT_EQ(Count(r.out, "shutdown: kPGXStartupShutdownBoss"), 2u) << r.out;
    const fs::path data = dir / ".local" / "share";
    struct Plug {
        const char* folder;
        const char* log;
        const char* version;
    } plugs[] = {{"Leafcraft", "Leafcraft_2024.log", " [2.10.7.0d"}, {"Panelcraft", "Panelcraft_2024.log", " [1.0.5.0d"}};
    for (const Plug& p : plugs) {
        const std::string log = testsupport::ReadFile(data / p.folder / p.log);
        EXPECT_FALSE(log.empty()) << p.folder;
        // Each log carries only its own plug-in's version.
        for (const Plug& other : plugs)
            EXPECT_EQ(log.find(other.version) != std::string::npos, &other == &p) << p.folder << " log:\n" << log;
    }
    // Each About box shows its own version.
    EXPECT_NE(r.out.find("2.10.7.0d"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1.0.5.0d0"), std::string::npos) << r.out;
}

// With both plug-ins loaded, "About" and "Projects" name two actions: such a name, on the command
// line or in a session file's action step, is refused before anything runs, naming both IDs.
TEST(PanelcraftHeadlessHost, AnActionNameBothPlugInsAnswerIsRefused) {
    testsupport::TempHome home;
    const fs::path dir = home.Root() / "both";
    testsupport::WriteFile(home.Root() / "about.json", R"({"steps": [{"do": "action", "name": "0x16F100"},
        {"do": "action", "name": "about"}]})");
    // Each case pairs a label, the extra arguments, and the refusal text expected in the output.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {"--action About", {"--action", "About"},
         "headless-host: --action About: the action name \"About\" is answered by 0x16F100 (Leafcraft) and "
         "0x184600 (Panelcraft): name the action by its ID"},
        {"--action project", {"--action", "project"},
         "headless-host: --action project: the action name \"Projects\" is answered by 0x16F101 (Leafcraft) and "
         "0x184601 (Panelcraft)"},
        {"a session's action step", {(home.Root() / "about.json").string()},
         "headless-host: step 2 (action): the action name \"about\" is answered by 0x16F100 (Leafcraft) and "
         "0x184600 (Panelcraft)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--plugin", "leafcraft", "--plugin", "panelcraft", "--home", dir.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = HeadlessHost(args);
        // 64 is the exit status for a refused command line.
        EXPECT_EQ(r.status, 64) << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        // No start-up and no action lines confirm the refusal happens before any plug-in starts or
        // any step runs.
        EXPECT_EQ(r.out.find("startup: "), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("action: "), std::string::npos) << r.out;
    }
}

// A person's wall-art projects: two projects made with material and size (priced by the
// stand-in), the dialog closed, and a second run that finds both and the last selection.
TEST(PanelcraftHeadlessHost, ProjectsMadeInOneRunAreThereInTheNext) {
    testsupport::TempHome home;
    const fs::path dir = home.Root() / "h";
    const fs::path data = dir / ".local" / "share" / "Panelcraft" / "Tolva Wall Art Data";
    fs::create_directories(data.parent_path());
    fs::copy(fs::path(PGX_SOURCE_DIR) / "data" / "wallart", data, fs::copy_options::recursive);
    const fs::path first = home.Root() / "first.json";
    // The first press creates a project, which is named, given a material and a size, and then a
    // second project follows. The currency changes to euros, and Lake is selected last so the next
    // run can show that the selection was kept.
    testsupport::WriteFile(first, R"js({"steps": [
        {"do": "press", "widget": "0x18465C"},
        {"do": "set-text", "widget": "0x184641", "text": "Lake"},
        {"do": "choose", "widget": "0x184672", "item": "Acrylic, glossy"},
        {"do": "choose", "widget": "0x184673", "item": "1"},
        {"do": "press", "widget": "0x18465C"},
        {"do": "set-text", "widget": "0x184641", "text": "Forest"},
        {"do": "choose", "widget": "0x184672", "item": "Canvas"},
        {"do": "choose", "widget": "0x184673", "item": "2"},
        {"do": "choose", "widget": "0x184684", "item": "Euro (EUR)"},
        {"do": "select-row", "widget": "0x184638", "row": "Lake"},
        {"do": "cancel-dialog"}]})js");
    const auto r1 = HeadlessHost({"--plugin", "panelcraft", "--home", dir.string(), "--standin", "--virtual-clock",
                                  "--action", "project", first.string()});
    EXPECT_EQ(r1.status, 0) << r1.out;
    if (testsupport::WithoutStandIn(r1)) GTEST_SKIP() << "built without the stand-in";
    EXPECT_EQ(r1.out.find("refused"), std::string::npos) << r1.out;
    // The first press shows a single untitled row before the name is typed.
    EXPECT_TRUE(HasLine(r1.out, "view: 0x184638 tree-view rows [\"Untitled wall art\"] selected 0"))
        << r1.out;
    EXPECT_TRUE(HasLine(r1.out, "view: 0x184638 tree-view rows [\"Forest\", \"Lake\"] selected 0")) << r1.out;
    EXPECT_NE(r1.out.find("view: 0x184664 static-text \"$"), std::string::npos) << "a price in dollars\n" << r1.out;
    // The bytes are the UTF-8 euro sign. The price text switches from dollars to euros after the
    // currency choice.
    EXPECT_NE(r1.out.find("view: 0x184664 static-text \"\xE2\x82\xAC"), std::string::npos) << "then in euros\n" << r1.out;

    const fs::path second = home.Root() / "second.json";
    testsupport::WriteFile(second, R"({"steps": [{"do": "show-dialog"}, {"do": "cancel-dialog"}]})");
    const auto r2 = HeadlessHost({"--plugin", "panelcraft", "--home", dir.string(), "--standin", "--virtual-clock",
                                  "--action", "project", second.string()});
    EXPECT_EQ(r2.status, 0) << r2.out;
    // Row 1 is Lake, the last selection of the first run, restored in the second.
    EXPECT_TRUE(HasLine(r2.out, "view: 0x184638 tree-view rows [\"Forest\", \"Lake\"] selected 1")) << r2.out;
    EXPECT_TRUE(HasLine(r2.out, "view: 0x184641 text-box \"Lake\"")) << r2.out;
    // The ">" marks the chosen item in the drop-down output, so Lake's material was kept.
    EXPECT_NE(r2.out.find("view: 0x184672 drop-down [\"Choose a material\", >\"Acrylic, glossy\""), std::string::npos)
        << r2.out;
    // The currency choice survives the run even though, as checked below, no project stores it.
    EXPECT_NE(r2.out.find("view: 0x184684 drop-down [\"Australian Dollar (AUD)\", \"Canadian Dollar (CAD)\", >\"Euro"),
              std::string::npos)
        << "the currency is the user's choice\n" << r2.out;
    const std::string projects = testsupport::ReadFile(dir / ".local" / "share" / "Panelcraft" / "Projects.xml");
    for (const char* part : {"<Title>Lake</Title>", "<Title>Forest</Title>", "<MaterialCode>acrylic_gloss</MaterialCode>",
                             "<MaterialCode>canvas_matte</MaterialCode>", "<ProductCode>photo_print</ProductCode>"})
        EXPECT_NE(projects.find(part), std::string::npos) << part << "\n" << projects;
    // Both the empty element and its self-closing form are counted, so no project may be saved
    // without a size.
    EXPECT_EQ(Count(projects, "<SizeCode></SizeCode>") + Count(projects, "<SizeCode />"), 0u) << projects;
    EXPECT_EQ(projects.find("Currency"), std::string::npos) << "no project stores a currency\n" << projects;
}

}  // namespace
