/*
 * Loads the Leafcraft library into an in-process host session and checks what loading and start-up
 * leave behind. The checks cover the order in which the library's 24 implementation IDs are
 * registered, the plug-in list's path for the library, one start-up and one shutdown, the log
 * trim, the PDF preset install, and the temporary folder sweep. The fixture loads the library in
 * SetUp. The start-up tests instead seed a temporary home first and then build their own session,
 * because start-up acts on what is already on disk. A copy of the library with no resources folder
 * beside it must be refused.
 */
#include <gtest/gtest.h>

#include "host/HostSession.h"
#include "host/IdleTask.h"
#include "support/TempHome.h"

namespace {

// The implementation IDs in the order of the library's registration table.
constexpr uint32 kTableOrder[] = {
    0x16F101, 0x16F102, 0x16F100, 0x16F121, 0x16F123, 0x16F122, 0x16F120, 0x16F11F,
    0x16F110, 0x16F116, 0x16F117, 0x16F124, 0x16F114, 0x16F115, 0x16F11B, 0x16F11E,
    0x16F11D, 0x16F103, 0x16F118, 0x16F11A, 0x16F119, 0x16F10C, 0x16F106, 0x16F11C,
};

class PlugInLoadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(session.LoadPlugIn(LEAFCRAFT_LIBRARY, err)) << err; }
    // Declared before session, so the temporary home is constructed before the session and
    // destroyed after it.
    testsupport::TempHome home;
    host::Session session;
    std::string err;
};

TEST_F(PlugInLoadTest, RegistersTheTableInReverseOrder) {
    std::vector<uint32> handed;
    // The mask keeps only IDs from 0x16F100 to 0x16F1FF, which drops anything else the host
    // registers. For example, 0x16F11C & 0xFFFF00 gives 0x16F100.
    for (auto id : session.Objects().RegisteredOrder())
        if ((id.Get() & 0xFFFF00) == 0x16F100) handed.push_back(id.Get());
    const std::vector<uint32> table(std::begin(kTableOrder), std::end(kTableOrder));
    ASSERT_EQ(handed.size(), 24u);
    // The handed order reversed must equal the table, so 0x16F11C, the table's last entry, is
    // registered first. The transcript's first and last entries below agree with this.
    EXPECT_EQ(std::vector<uint32>(handed.rbegin(), handed.rend()), table);
    const auto registered = session.GetTranscript().Texts("register");
    ASSERT_EQ(registered.size(), 24u);
    EXPECT_EQ(registered.front(), "PGXColorButtonWidgetControlView 0x16F11C");
    EXPECT_EQ(registered.back(), "PGXAboutBoxDialogController 0x16F101");
}

TEST_F(PlugInLoadTest, PlugInListAnswersTheLibraryAndItsResourcesSitBesideIt) {
    InterfacePtr<IPlugInList> list(GetExecutionContextSession(), UseDefaultIID());
    ASSERT_TRUE(list);
    IDFile file;
    ASSERT_TRUE(list->GetPathName(0x16F100, file));
    EXPECT_EQ(file.GetPath().filename(), "libLeafcraft.so");
    // The resources folder is looked for as a sibling of the library file, not inside it.
    EXPECT_TRUE(std::filesystem::is_directory(file.GetPath().parent_path() / "(Leafcraft Resources)"));
    ASSERT_NE(session.FindAction("About"), nullptr);
    ASSERT_NE(session.FindAction("Projects"), nullptr);
}

TEST_F(PlugInLoadTest, StartupAndShutdownRunOnceInOrderAndShutdownStopsTheIdleTask) {
    session.StartUp();
    session.StartUp();  // a second call starts nothing more
    InterfacePtr<IIdleTask> task(static_cast<IIdleTask*>(GetExecutionContextSession()->QueryInterface(0x16F101)));
    ASSERT_TRUE(task);
    // The task is installed by hand so that the check after ShutDown shows shutdown itself
    // uninstalls it.
    task->InstallTask(2000);
    EXPECT_TRUE(task->IsInstalled());
    session.ShutDown();
    EXPECT_FALSE(task->IsInstalled());
    task.reset();
    const auto events = session.GetTranscript().Events();
    std::vector<std::string> kinds;
    for (const auto& e : events)
        if (e.kind == "startup" || e.kind == "shutdown") kinds.push_back(e.kind + " " + e.text);
    EXPECT_EQ(kinds, (std::vector<std::string>{"startup kPGXStartupShutdownBoss", "shutdown kPGXStartupShutdownBoss"}));
}

std::string LogLines(int from, int count) {
    std::string s;
    for (int i = from; i < from + count; ++i) s += "line " + std::to_string(i) + "\r\r\n";
    return s;
}

TEST(PlugInStartupTest, TrimsALogOfMoreThan20000LinesToItsLast10000) {
    const struct {
        int lines;
        int firstKept;
        int kept;
    } cases[] = {{20000, 1, 20000}, {20001, 10002, 10000}};
    for (const auto& c : cases) {
        testsupport::TempHome home;
        const auto log = home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log";
        testsupport::WriteFile(log, LogLines(1, c.lines));
        host::Session session;
        std::string err;
        ASSERT_TRUE(session.LoadPlugIn(LEAFCRAFT_LIBRARY, err)) << err;
        session.StartUp();
        // The kept lines come first, then only what the later start-up steps log.
        const std::string after = testsupport::ReadFile(log), kept = LogLines(c.firstKept, c.kept);
        EXPECT_EQ(after.substr(0, kept.size()), kept) << c.lines << " lines";
        // The search starts at the kept block's final '\n'. A hit means an original "line N" still
        // follows the kept block.
        EXPECT_EQ(after.find("\nline ", kept.size() - 1), std::string::npos) << c.lines << " lines";
    }
}

// A fresh home with the resources beside the library: start-up installs the PDF export preset
// into the host's PDF settings folder when that exists; otherwise the failure is only logged,
// and no alert is shown while start-up runs.
TEST(PlugInStartupTest, InstallsThePDFPresetAndOnlyLogsItsFailures) {
    for (const bool hostHasSettingsFolder : {true, false}) {
        SCOPED_TRACE(hostHasSettingsFolder ? "settings folder" : "no settings folder");
        testsupport::TempHome home;
        // This folder is created only in the first case, so in the second case start-up finds it
        // missing.
        const auto settings = home.RoamingAppData() / "Adobe" / "Adobe PDF" / "Settings";
        if (hostHasSettingsFolder) std::filesystem::create_directories(settings);
        host::Session session;
        std::string err;
        ASSERT_TRUE(session.LoadPlugIn(LEAFCRAFT_LIBRARY, err)) << err;
        session.StartUp();
        const auto preset = settings / "Tolva_PDF_Export.joboptions";
        const auto shipped = std::filesystem::path(LEAFCRAFT_LIBRARY).parent_path() / "(Leafcraft Resources)" /
                             "Tolva_PDF_Export.joboptions";
        const std::string log = testsupport::ReadFile(home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log");
        if (hostHasSettingsFolder) {
            ASSERT_TRUE(std::filesystem::exists(preset));
            EXPECT_EQ(testsupport::ReadFile(preset), testsupport::ReadFile(shipped));
            EXPECT_NE(log.find("The PDF preset file was successfully installed from the plugin's Resources folder at "
                               "plug-in startup.\r\r\n"),
                      std::string::npos)
                << log;
        } else {
            // This path is the "Adobe" folder, so the failed install must not have created even
            // part of the path.
            EXPECT_FALSE(std::filesystem::exists(settings.parent_path().parent_path())) << "never created";
            EXPECT_NE(log.find("Cannot install Tolva_PDF_Export PDF Prese becasue the Adobe presets folder does not "
                               "exist.\r\r\n"),
                      std::string::npos)
                << log;
        }
        // Start-up must stay silent; each dialog it opens is reported as its own failure.
        EXPECT_TRUE(session.GetTranscript().Texts("alert").empty());
        for (const std::string& d : session.GetTranscript().Texts("dialog")) ADD_FAILURE() << "dialog at start-up: " << d;
    }
}

TEST(PlugInStartupTest, DeletesTheTemporaryItemsFolderAndLeavesTheBookDataReady) {
    testsupport::TempHome home;
    const auto temp = home.LocalAppData() / "Leafcraft" / "CC19" / "Tolva_TemporaryItems";
    testsupport::WriteFile(temp / "chunk_1", "x");
    host::Session session;
    std::string err;
    ASSERT_TRUE(session.LoadPlugIn(LEAFCRAFT_LIBRARY, err)) << err;
    session.StartUp();
    EXPECT_FALSE(std::filesystem::exists(temp));
    // Only the temporary items folder goes; its parent folder stays in place.
    EXPECT_TRUE(std::filesystem::exists(temp.parent_path()));
}

TEST(PlugInLoadFailureTest, ALibraryWithoutItsResourcesIsRefused) {
    testsupport::TempHome home;
    // A loaded library may stay mapped after it is closed, so its copy lives in the build
    // folder rather than in the temporary home that goes at the end of the test.
    const auto dir = std::filesystem::path(PGX_BINARY_DIR) / "tests" / "e2e" / "without-resources";
    // The folder persists between runs, so the copy overwrites any earlier one.
    std::filesystem::create_directories(dir);
    const auto copy = dir / "libLeafcraft.so";
    std::filesystem::copy_file(LEAFCRAFT_LIBRARY, copy, std::filesystem::copy_options::overwrite_existing);
    host::Session session;
    std::string err;
    EXPECT_FALSE(session.LoadPlugIn(copy, err));
    EXPECT_NE(err.find("(Leafcraft Resources)"), std::string::npos) << err;
    // A refused library leaves no plug-in in the session.
    EXPECT_TRUE(session.PlugIns().empty());
}

}  // namespace
