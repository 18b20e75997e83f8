// Start-up's sweep of what killed saves left: in each plug-in's own folders, files aside of the
// old form (no note names them) go; in every folder of the host application or the user, a
// file of that shape is not ours and stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "host/HostSession.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

struct PlugInCase {
    const char* library;
    const char* supportFolder;
};
void PrintTo(const PlugInCase& c, std::ostream* os) {
    *os << c.supportFolder;
}

class StartupSweepTest : public ::testing::TestWithParam<PlugInCase> {};

TEST_P(StartupSweepTest, TakesOldLeftoversOnlyFromThePlugInsOwnFolders) {
    testsupport::TempHome home;
    const fs::path support = home.LocalAppData() / GetParam().supportFolder;
    const std::vector<fs::path> ours = {support / ".Projects.xml.a1B2c3",
                                        support / "Updater" / ".Tolva_Data.zip.Q9w8E7"};
    const std::vector<fs::path> notOurs = {
        home.RoamingAppData() / "Headless Host" / ".DontShowAgain.txt.a1B2c3",
        home.RoamingAppData() / "Adobe" / "Adobe PDF" / "Settings" / ".Tolva.joboptions.a1B2c3",
        home.RoamingAppData() / ".settings.a1B2c3",
        home.LocalAppData() / ".recent.a1B2c3",
        home.Desktop() / ".Holiday Pages.indd.a1B2c3",
        home.Root() / ".profile.a1B2c3",
    };
    for (const auto& p : ours) testsupport::WriteFile(p, "left by a killed save");
    for (const auto& p : notOurs) testsupport::WriteFile(p, "the user's or the host's own");

    host::Session session;
    std::string err;
    ASSERT_TRUE(session.LoadPlugIn(GetParam().library, err)) << err;
    session.StartUp();
    session.ShutDown();

    for (const auto& p : ours) EXPECT_FALSE(fs::exists(p)) << p << " was left by one of our own saves";
    for (const auto& p : notOurs) EXPECT_TRUE(fs::exists(p)) << p << " is in a folder that is not ours";
}

INSTANTIATE_TEST_SUITE_P(PlugIns, StartupSweepTest,
                         ::testing::Values(PlugInCase{LEAFCRAFT_LIBRARY, "Leafcraft"},
                                           PlugInCase{PANELCRAFT_LIBRARY, "Panelcraft"}),
                         [](const auto& info) { return std::string(info.param.supportFolder); });

}  // namespace
