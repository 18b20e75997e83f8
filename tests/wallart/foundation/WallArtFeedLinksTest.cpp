// The cached update feed's information text and help links in the wall-art plug-in, and the
// session data's help-link override that replaces both help links.
#include <gtest/gtest.h>

#include "WallArtTestKit.h"
#include "host/HostSession.h"
#include "host/ObjectModel.h"
#include "host/PlugIn.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/PGXBookData.h"

namespace {

namespace fs = std::filesystem;
using wallarttest::LogMessages;
using wallarttest::SupportFolder;

// Used both as the resource key prefix and as the plug-in's id in the session.
constexpr uint32 kPrefix = 0x184600;
// Makes PGXBookData available at an offset from the prefix; the last test, with no session, gets
// "bookData is nil" instead.
InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);

// Each section holds "<section>-<lang>" in every language, padded with white space.
std::string Feed(const std::string& platformName) {
    // Each value is the section name, "-" and the language, wrapped in a newline and spaces; the
    // getters are expected to return it trimmed, e.g. "InfoText-de".
    std::string platform;
    for (const char* section : {"InfoText", "HelpUrls", "HelpUrlsWallArt"}) {
        platform += std::string("<") + section + ">";
        for (const char* l : {"en", "de", "fr", "es", "pt", "nl", "it"})
            platform += std::string("<") + l + ">\n  " + section + "-" + l + " \n</" + l + ">";
        platform += std::string("</") + section + ">";
    }
    // A decoy "Mac CC19" platform comes first with only an English help link "mac"; no expectation
    // ever returns it.
    return "<?xml version=\"1.0\"?>\n<TolvaIndesign><Platform name=\"Mac CC19\"><HelpUrls><en>mac</en></HelpUrls>"
           "</Platform><Platform name=\"" + platformName + "\">" + platform + "</Platform></TolvaIndesign>";
}

class WallArtFeedLinks : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(session.LoadResourceFolder(PGX_SOURCE_DIR "/resources/wallart", kPrefix, err)) << err;
        // The plug-in is registered under the prefix with a library path inside the temporary
        // home.
        ASSERT_TRUE(session.AddPlugIn(&plugIn, kPrefix, "Panelcraft", home.Root() / "plugins" / "libPanelcraft.so"));
    }
    // Writes the cached feed file into the support folder, where the getters look for it.
    void WriteFeed(const std::string& text) { testsupport::WriteFile(SupportFolder(home) / "Last Update Check.xml", text); }
    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
};

TEST_F(WallArtFeedLinks, ValuesInTheUsersLanguage) {
    // The platform name is padded with spaces and must still match.
    WriteFeed(Feed(" Win CC19 "));
    const struct {
        const char* ui;
        const char* lang;
    } cases[] = {{"enUS", "en"}, {"deDE", "de"}, {"frFR", "fr"}, {"esES", "es"}, {"ptBR", "pt"},
                 {"nlNL", "nl"}, {"itIT", "it"}, {"jaJP", "en"}, {"enGB", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ui);
        ASSERT_TRUE(session.SetUILanguage(c.ui));
        EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), std::string("InfoText-") + c.lang);
        EXPECT_EQ(PGXFileUtils::GetHelpURL(), std::string("HelpUrls-") + c.lang);
        EXPECT_EQ(PGXFileUtils::GetWallArtHelpURL(), std::string("HelpUrlsWallArt-") + c.lang);
    }
}

TEST_F(WallArtFeedLinks, TheOverrideHelpLinkReplacesBothHelpLinks) {
    // The override file on the desktop supplies one help link for both help getters; the
    // information text still comes from the feed.
    testsupport::WriteFile(home.Desktop() / "debug_KVRN_plugin_url_overrides.xml",
                           "<url_overrides><help_url>https://127.0.0.1:9/help</help_url></url_overrides>");
    WriteFeed(Feed("Win CC19"));
    EXPECT_EQ(PGXFileUtils::GetHelpURL(), "https://127.0.0.1:9/help");
    EXPECT_EQ(PGXFileUtils::GetWallArtHelpURL(), "https://127.0.0.1:9/help");
    EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), "InfoText-en");
    fs::remove(SupportFolder(home) / "Last Update Check.xml");
    // Even with the feed removed, the wall-art help link still comes from the override.
    EXPECT_EQ(PGXFileUtils::GetWallArtHelpURL(), "https://127.0.0.1:9/help");
}

TEST_F(WallArtFeedLinks, MissingOrBrokenFeedGivesEmptyTexts) {
    EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), "");
    EXPECT_EQ(PGXFileUtils::GetHelpURL(), "");
    EXPECT_EQ(PGXFileUtils::GetWallArtHelpURL(), "");  // silent
    // Only two lines are logged for the three calls; the wall-art help getter adds none.
    EXPECT_EQ(LogMessages(home), (std::vector<std::string>{
                                     "Could not find the updates xml file in PGXFileUtils::GetInfoMessageText().",
                                     "Could not find the updates xml file."}));

    // A truncated feed makes the information text log an XML load error.
    WriteFeed("<TolvaIndesign><Platform");
    EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), "");
    EXPECT_EQ(PGXFileUtils::GetWallArtHelpURL(), "");
    EXPECT_EQ(LogMessages(home).back(), "XML load error in PGXFileUtils::GetInfoMessageText().");

    WriteFeed("<TolvaIndesign><Platform name=\"Win CC19\"><HelpUrlsWallArt><en><b>x</b></en></HelpUrlsWallArt>"
              "</Platform></TolvaIndesign>");
    EXPECT_EQ(PGXFileUtils::GetWallArtHelpURL(), "");  // the language element holds no text
}

// Without a session, the information text getter is the only one that logs; both help getters
// return empty without a log line.
TEST(WallArtFeedLinksNoSessionData, OnlyTheInformationTextSaysSo) {
    testsupport::TempHome home;
    EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), "");
    EXPECT_EQ(PGXFileUtils::GetHelpURL(), "");
    EXPECT_EQ(PGXFileUtils::GetWallArtHelpURL(), "");
    EXPECT_EQ(LogMessages(home), std::vector<std::string>{"bookData is nil in PGXFileUtils::GetInfoMessageText()"});
}

}  // namespace
