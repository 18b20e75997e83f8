// The wall-art plug-in's update handling in the headless host against the stand-in: the
// project action reads the update feed before its dialog opens, and a missing data folder is
// offered, downloaded, verified and installed, after which the dialog opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/HostRun.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

TEST(PanelcraftUpdates, TheProjectActionReadsTheFeedAndAMissingDataFolderIsOfferedAndInstalled) {
    struct Case {
        const char* name;
        const char* answer;  // button of "update data files?" ("" the data folder is there)
        bool dialogOpens;
        bool dataFolder;
    };
    const Case cases[] = {
        {"data folder installed", "", true, true},
        {"missing, the user accepts", "1", true, true},
        {"missing, the user declines", "2", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        const fs::path dir = home.Root() / "h";
        const fs::path support = dir / ".local" / "share" / "Panelcraft";
        fs::create_directories(support);
        if (!*c.answer) fs::copy(fs::path(PGX_SOURCE_DIR) / "data" / "wallart", support / "Tolva Wall Art Data",
                                 fs::copy_options::recursive);
        std::string steps = R"({"do": "action", "name": "Projects"})";
        if (*c.answer) {
            steps += std::string(R"(, {"do": "answer-alert", "alert": "0x184600kUpdateDataFilesAskToInstall", "button": ")") +
                     c.answer + "\"}";
        }
        const fs::path session = home.Root() / "s.json";
        testsupport::WriteFile(session, "{\"steps\": [" + steps + "]}");
        const auto r = testsupport::RunProgram(HEADLESS_HOST, {"--plugin", "panelcraft", "--home", dir.string(),
                                                               "--standin", session.string()});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find("dialog: open VIEW 4900 of 0x184600") != std::string::npos, c.dialogOpens) << r.out;
        EXPECT_EQ(fs::is_regular_file(support / "Tolva Wall Art Data" / "version_wa.txt"), c.dataFolder) << r.out;
        if (c.dialogOpens) {
            // The update decision ran: the feed was fetched, cached and the fetch recorded.
            EXPECT_TRUE(fs::is_regular_file(support / "Last Update Check.xml")) << r.out;
            EXPECT_NE(testsupport::ReadFile(support / "Panelcraft Updater.log").find("_w] success"), std::string::npos)
                << r.out;
        }
    }
}

}  // namespace
