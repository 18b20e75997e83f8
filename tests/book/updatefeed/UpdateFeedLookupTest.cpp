// Lookups in the cached update feed, per language.
#include <functional>

#include "HostedBook.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/data/IPGXBookData.h"

namespace {

using Getter = std::string (*)();
// Pairs a label for traces with one lookup; the order of kLookups matches the sections list below,
// where index 2 is the ISBN help.
struct Named {
    const char* name;
    Getter get;
};
const Named kLookups[] = {
    {"info", &PGXFileUtils::GetInfoMessageText},      {"help", &PGXFileUtils::GetHelpURL},
    {"isbn help", &PGXFileUtils::GetISBNHelpURL},     {"isbn terms", &PGXFileUtils::GetISBNTermsURL},
    {"own isbn", &PGXFileUtils::GetUseOwnISBNURL},    {"large orders", &PGXFileUtils::GetLargeOrderServicesURL},
};

// Per language, the feed holds "<section>-<lang>" (the ISBN help only in English and German).
std::string Feed(const std::string& platformName) {
    // Builds one section with a child per language, each value padded with a newline and blanks;
    // for example, langs("Terms", {"en"}) gives "<Terms><en>\n  Terms-en \n</en></Terms>", and a
    // lookup must trim it to "Terms-en".
    auto langs = [](const std::string& section, std::initializer_list<const char*> which) {
        std::string x = "<" + section + ">";
        for (const char* l : which) x += std::string("<") + l + ">\n  " + section + "-" + l + " \n</" + l + ">";
        return x + "</" + section + ">";
    };
    const auto all = {"en", "de", "fr", "es", "pt", "nl", "it"};
    // The first platform entry, "Mac CC19", holds only English info text, so a lookup that took
    // the first entry instead of the named one would fail. The ISBN addition and the large-order
    // section sit outside any platform.
    return "<?xml version=\"1.0\"?>\n<TolvaIndesign>"
           "<Platform name=\"Mac CC19\">" + langs("InfoText", {"en"}) + "</Platform>"
           "<Platform name=\"" + platformName + "\">" + langs("InfoText", all) + langs("HelpUrls", all) +
           langs("HelpUrlsISBN", {"en", "de"}) + "</Platform>"
           "<ISBNAddition>" + langs("Terms", all) + langs("UseOwn", all) + "</ISBNAddition>" +
           langs("LargeOrderServicesUrls", all) + "</TolvaIndesign>";
}

class UpdateFeedLookupTest : public updatefeedtest::HostedBook {
protected:
    // The lookups read the feed from this file in the support folder, so each test writes it
    // before looking anything up.
    void WriteFeed(const std::string& text) { testsupport::WriteFile(Support() / "Last Update Check.xml", text); }
};

TEST_F(UpdateFeedLookupTest, ValuesInTheUsersLanguage) {
    // The platform name is written with blanks around it, which the lookup must ignore.
    WriteFeed(Feed(" Win CC19 "));
    struct Case {
        const char* ui;
        const char* lang;
        bool isbnHelp;  // the ISBN help exists only in en and de
    };
    // UI languages with no section of their own, such as jaJP and svSE, fall back to English, and
    // enGB also maps to en.
    const Case cases[] = {
        {"enUS", "en", true}, {"deDE", "de", true}, {"frFR", "fr", false}, {"esES", "es", false},
        {"ptBR", "pt", false}, {"nlNL", "nl", false}, {"itIT", "it", false},
        {"jaJP", "en", true},  {"svSE", "en", true},  {"enGB", "en", true},
    };
    const char* sections[] = {"InfoText", "HelpUrls", "HelpUrlsISBN", "Terms", "UseOwn", "LargeOrderServicesUrls"};
    for (const Case& c : cases) {
        ASSERT_TRUE(session.SetUILanguage(c.ui)) << c.ui;
        for (size_t i = 0; i < std::size(kLookups); ++i) {
            SCOPED_TRACE(std::string(c.ui) + " " + kLookups[i].name);
            // Only the ISBN help can be missing, and a missing value comes back as an empty
            // string.
            const bool present = i != 2 || c.isbnHelp;
            EXPECT_EQ(kLookups[i].get(), present ? std::string(sections[i]) + "-" + c.lang : std::string());
        }
    }
}

// Blanks around the platform name are ignored but letter case is not. Root sections are found
// without any platform entry, and copies nested inside the platform are not taken for root
// sections.
TEST_F(UpdateFeedLookupTest, PlatformEntryRules) {
    struct Case {
        const char* name;
        std::string feed;
        bool platformFound;   // the first three lookups find their values
        bool rootSections;    // the other three do
    };
    const Case cases[] = {
        {"blanks around the name", Feed("  Win CC19  "), true, true},
        {"other letter case", Feed("win cc19"), false, true},
        {"no platform entry at all", "<TolvaIndesign><ISBNAddition><Terms><en>t</en></Terms><UseOwn><en>o</en></UseOwn>"
                                     "</ISBNAddition><LargeOrderServicesUrls><en>l</en></LargeOrderServicesUrls></TolvaIndesign>",
         false, true},
        {"sections inside the platform only",
         "<TolvaIndesign><Platform name=\"Win CC19\"><ISBNAddition><Terms><en>t</en></Terms></ISBNAddition>"
         "<LargeOrderServicesUrls><en>l</en></LargeOrderServicesUrls><HelpUrls><en>h</en></HelpUrls></Platform></TolvaIndesign>",
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFeed(c.feed);
        EXPECT_EQ(!PGXFileUtils::GetHelpURL().empty(), c.platformFound);
        EXPECT_EQ(!PGXFileUtils::GetISBNTermsURL().empty(), c.rootSections);
        EXPECT_EQ(!PGXFileUtils::GetLargeOrderServicesURL().empty(), c.rootSections);
    }
}

// A value present only in English gives nothing under German, and a value counts only when the
// language element's first child is text.
TEST_F(UpdateFeedLookupTest, NoFallbackToEnglishAndOnlyTextCounts) {
    ASSERT_TRUE(session.SetUILanguage("deDE"));
    WriteFeed("<TolvaIndesign><Platform name=\"Win CC19\"><HelpUrls><en>only-en</en></HelpUrls>"
              "<InfoText><de><!-- c -->text</de></InfoText><HelpUrlsISBN><de><b>x</b></de></HelpUrlsISBN>"
              "</Platform></TolvaIndesign>");
    EXPECT_EQ(PGXFileUtils::GetHelpURL(), "");
    EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), "");  // first child is a comment
    EXPECT_EQ(PGXFileUtils::GetISBNHelpURL(), "");      // first child is an element
}

// With no feed file every lookup answers empty, and the log holds exactly these two lines, so the
// six lookups do not each log.
TEST_F(UpdateFeedLookupTest, MissingOrBrokenFeed) {
    for (const Named& l : kLookups) EXPECT_EQ(l.get(), "") << l.name;
    const std::vector<std::string> missing = {
        "Could not find the updates xml file in PGXFileUtils::GetInfoMessageText().",
        "Could not find the updates xml file."};
    EXPECT_EQ(LogMessages(), missing);

    // A truncated feed fails to load, and the info-text lookup logs that.
    WriteFeed("<TolvaIndesign><Platform");
    EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), "");
    EXPECT_EQ(LogMessages().back(), "XML load error in PGXFileUtils::GetInfoMessageText().");
}

// Without a hosted session both lookups answer empty, and the info-text lookup logs that the book
// data is missing.
TEST(UpdateFeedLookupNoSession, InfoTextSaysTheBookDataIsMissing) {
    testsupport::TempHome home;
    EXPECT_EQ(PGXFileUtils::GetInfoMessageText(), "");
    EXPECT_EQ(PGXFileUtils::GetHelpURL(), "");
    const std::string log = testsupport::ReadFile(home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log");
    EXPECT_NE(log.find("bookData is nil in PGXFileUtils::GetInfoMessageText()"), std::string::npos);
}

}  // namespace
