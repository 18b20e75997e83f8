// The update handler inside the book plug-in's environment: the session's book data points
// it at the stand-in through the Desktop override file, downloads run under the host's
// progress bar, and the scripted user can cancel them.
#include <gtest/gtest.h>

#include "book/data/PGXBookData.h"
#include "book/service/PGXUpdateHandler.h"
#include "host/HostSession.h"
#include "host/ObjectModel.h"
#include "host/PlugIn.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"

namespace {

InterfaceFactory<PGXBookData> gBookDataFactory(0x16F110);

constexpr const char* kResources = R"({
  "plugin": {"id": "0x16F100", "name": "Leafcraft"},
  "add-ins": [{"class": "session", "interfaces": [{"iid": "0x16F100", "impl": "0x16F110"}]}]
})";

class UpdateEnvBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standIn.Start());
        ASSERT_TRUE(standIn.WriteUrlOverrides(home.Desktop()));
        ASSERT_TRUE(standIn.InstallCA(home.Root() / "plugins" / "(Leafcraft Resources)"));
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "t.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x16F100, "Leafcraft", home.Root() / "plugins" / "libLeafcraft.so"));
    }
    std::filesystem::path DataFolder() const { return home.LocalAppData() / "Leafcraft" / "Tolva Data"; }
    std::vector<std::string> Progress() { return session.GetTranscript().Texts("progress"); }

    testsupport::TempHome home;
    printservice::testing::StandIn standIn;
    PlugIn plugIn;
    host::Session session;
};

TEST_F(UpdateEnvBookTest, ReadsTheFeedAndInstallsTheDataFolderUnderTheProgressBar) {
    PGXUpdateHandler h;
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(standIn.Service().RequestCount("feed"), 1);
    EXPECT_EQ(h.GetDataArchiveURL(), standIn.DataArchiveUrl());
    const std::string updaterLog = testsupport::ReadFile(home.LocalAppData() / "Leafcraft" / "Leafcraft Updater.log");
    EXPECT_NE(updaterLog.find("_w] success\r\r\n"), std::string::npos);

    ASSERT_EQ(h.DownloadTolvaDataUpdateAndInstall(""), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(DataFolder() / "Resources" / "cacert.pem"));
    const auto progress = Progress();
    ASSERT_FALSE(progress.empty());
    EXPECT_NE(progress.front().find("| 0% | open"), std::string::npos);
    EXPECT_NE(progress.back().find("closed"), std::string::npos);
}

TEST_F(UpdateEnvBookTest, ScriptedUserCancelsTheDownload) {
    testsupport::WriteFile(DataFolder() / "version.txt", "0");
    PGXUpdateHandler h;
    ASSERT_TRUE(h.IsValid());
    session.User().Append(host::UserStep{"cancel-progress", {{"at", "0"}}, 1});
    EXPECT_NE(h.DownloadTolvaDataUpdateAndInstall(""), 0);
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "version.txt"), "0");
    const auto progress = Progress();
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const std::string& p) {
        return p.find("cancelled by the user") != std::string::npos;
    }));
}

TEST_F(UpdateEnvBookTest, UnverifiedInstallerIsKeptAndTheUserIsTold) {
    standIn.Service().SetMisbehaviour("Leafcraft_Setup.exe_unlock", {.wrongSignature = true});
    std::vector<std::string> opened;
    auto previous = platform::SetOpener([&](const std::string&, const std::string& target) {
        opened.push_back(target);
        return true;
    });
    PGXUpdateHandler h;
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(h.DownloadPlugInUpdateAndInstall(), 1);
    platform::SetOpener(previous);
    EXPECT_TRUE(opened.empty());
    const auto alerts = session.GetTranscript().Texts("alert");
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("Updater/Leafcraft_Setup.exe"), std::string::npos);
}

}  // namespace
