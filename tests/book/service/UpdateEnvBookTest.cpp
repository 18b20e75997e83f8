// The update handler inside the book plug-in's environment: the session's book data points
// it at the stand-in through the Desktop override file, downloads run under the host's
// progress bar, and the scripted user can cancel them.
#include <gtest/gtest.h>

#include <algorithm>

#include "HostedBook.h"
#include "book/service/PGXUpdateHandler.h"
#include "testing/StandIn.h"

namespace {

// Adds the test service to the hosted book session. Tests build PGXUpdateHandler directly and then
// read what the session's transcript recorded.
class UpdateEnvBookTest : public updatefeedtest::HostedBook {
protected:
    // The three service steps run before HostedBook::SetUp, so the URL overrides on the fake
    // Desktop and the CA certificate in the plug-in's resources are in place when the hosted
    // session starts. A failing ASSERT here leaves SetUp before the base class runs.
    void SetUp() override {
        ASSERT_TRUE(standIn.Start());
        ASSERT_TRUE(standIn.WriteUrlOverrides(home.Desktop()));
        ASSERT_TRUE(standIn.InstallCA(PlugInFolder() / "(Leafcraft Resources)"));
        HostedBook::SetUp();
    }
    std::filesystem::path DataFolder() const { return Support() / "Tolva Data"; }
    // Gives the text of each "progress" entry in the session transcript, in recorded order. The
    // download test checks the first entry for an open bar at 0% and the last for a closed one.
    std::vector<std::string> Progress() { return session.GetTranscript().Texts("progress"); }

    printservice::testing::StandIn standIn;
};

// Building the handler fetches the feed exactly once and writes a success line ending in CR CR LF
// to the updater log. The data download then has to install cacert.pem under the data folder.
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
    // The "0" version file is a known old state. After the cancel it must still read "0", which
    // shows that the cancelled download left the installed data as it was.
    testsupport::WriteFile(DataFolder() / "version.txt", "0");
    PGXUpdateHandler h;
    ASSERT_TRUE(h.IsValid());
    // Queues a user step that cancels the progress bar, with its "at" setting at "0".
    session.User().Append(host::UserStep{"cancel-progress", {{"at", "0"}}, 1});
    EXPECT_NE(h.DownloadTolvaDataUpdateAndInstall(""), 0);
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "version.txt"), "0");
    const auto progress = Progress();
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](const std::string& p) {
        return p.find("cancelled by the user") != std::string::npos;
    }));
}

TEST_F(UpdateEnvBookTest, UnverifiedInstallerIsKeptAndTheUserIsTold) {
    // A wrong signature on the installer's companion makes DownloadPlugInUpdateAndInstall return
    // 1. The opener hook records targets instead of opening them and is put back before the
    // checks. The empty list shows the installer was never started.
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
    ASSERT_EQ(Alerts(), 1u) << ::testing::PrintToString(alerts);
    EXPECT_NE(alerts[0].find("Updater/Leafcraft_Setup.exe"), std::string::npos);
}

}  // namespace
