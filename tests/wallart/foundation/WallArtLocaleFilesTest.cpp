// The data folder's tab-delimited locale files and where the current UI language finds them.
#include <gtest/gtest.h>

#include "WallArtTestKit.h"
#include "host/HostSession.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {

namespace fs = std::filesystem;
using wallarttest::LogMessages;
using wallarttest::SupportFolder;

std::string UTF8(const WideString& w) { return PMString(w).GetUTF8String(); }

TEST(WallArtLocaleFiles, LinesAreKeyTabTextAndBadLinesAreSkipped) {
    testsupport::TempHome home;
    const fs::path file = home.Root() / "DimensionsCMs.txt";
    testsupport::WriteFile(file,
                           "\xEF\xBB\xBF" "8x8_square\t20 x 20 cm\r\n"  // byte-order mark and CR LF
                           "ab\n"                                       // two characters: skipped silently
                           "no tab on this line\n"                      // line 3: logged and skipped
                           "12x8_landscape\t30 x 20 cm  \t extra\n"     // a third item is ignored
                           "\n"
                           "8x8_square\t21 x 21 cm\n");                 // a later line replaces the text
    std::map<std::string, WideString> texts;
    std::vector<std::string> keys;
    ASSERT_EQ(PGXFileUtils::LoadTabDelLocalizationsFromUTF8File(IDFile(file), texts, &keys), 0);
    EXPECT_EQ(keys, (std::vector<std::string>{"8x8_square", "12x8_landscape", "8x8_square"}));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(UTF8(texts["8x8_square"]), "21 x 21 cm");
    EXPECT_EQ(UTF8(texts["12x8_landscape"]), "30 x 20 cm  ");
    const auto log = LogMessages(home);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "There were not exactly 2 items separated by a tab on line 3 in the file: \"" + file.string() +
                          "\". Line will be ignored. [PGXFileUtils::LoadTabDelLocalizationsFromUTF8File()].");

    EXPECT_EQ(PGXFileUtils::LoadTabDelLocalizationsFromUTF8File(IDFile(home.Root() / "missing.txt"), texts, &keys), 1);
    EXPECT_TRUE(texts.empty());
    EXPECT_TRUE(keys.empty());
}

TEST(WallArtLocaleFiles, TheUIFolderFollowsTheHostsLanguage) {
    const struct {
        const char* ui;
        const char* folder;
    } cases[] = {{"enUS", "enUS"}, {"deDE", "deDE"}, {"itIT", "itIT"}, {"jaJP", "enUS"}, {"enGB", "enUS"}};
    for (const auto& c : cases) {
        testsupport::TempHome home;
        host::SessionSettings settings;
        settings.uiLanguage = c.ui;
        host::Session session(settings);
        const fs::path data = SupportFolder(home) / "Tolva Wall Art Data";
        testsupport::WriteFile(data / "Locales" / c.folder / "UI" / "DimensionsInches.txt", "8x8_square\t8\" x 8\"\n");
        IDFile file;
        EXPECT_EQ(PGXFileUtils::GetFileFromCurrentLocaleUIFolder("DimensionsInches.txt", file), 0) << c.ui;
        EXPECT_EQ(file.GetPath(), data / "Locales" / c.folder / "UI" / "DimensionsInches.txt") << c.ui;
    }
}

// Each missing piece is offered to the recovery (a fresh data folder); here the user declines.
TEST(WallArtLocaleFiles, MissingPiecesAreOfferedToTheRecovery) {
    static std::vector<std::string> offered;
    PGXFileUtils::SetMissingFileRecovery([](const IDFile& missing, bool& attempted, bool& fresh) -> int32 {
        offered.push_back(missing.GetPath().filename().string());
        attempted = false;
        fresh = false;
        return 0;
    });
    const struct {
        bool dataFolder;
        int32 result;
        std::vector<std::string> offered;
    } cases[] = {
        // Without the data folder its locale path cannot be made.
        {false, 1, {"Tolva Wall Art Data"}},
        // A missing file: 0, and the path names the missing file for the reader that follows.
        {true, 0, {"DimensionsCombo.txt"}},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        host::Session session;
        if (c.dataFolder) fs::create_directories(SupportFolder(home) / "Tolva Wall Art Data" / "Locales" / "enUS" / "UI");
        offered.clear();
        IDFile file;
        EXPECT_EQ(PGXFileUtils::GetFileFromCurrentLocaleUIFolder("DimensionsCombo.txt", file), c.result);
        EXPECT_EQ(offered, c.offered);
        if (c.result == 0) {
            EXPECT_FALSE(fs::exists(file.GetPath()));
        }
    }
    PGXFileUtils::SetMissingFileRecovery(nullptr);
}

}  // namespace
