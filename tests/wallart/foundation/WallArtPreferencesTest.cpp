// "Preferences.xml" of the wall-art plug-in: its fresh text, the defaults the reader writes
// back, the repair of a file that cannot be loaded, and keys added and changed.
#include <gtest/gtest.h>

#include <regex>

#include "WallArtTestKit.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {

namespace fs = std::filesystem;
using wallarttest::LogMessages;
using wallarttest::SupportFolder;

// A file as another program left it, on one line.
const char kFresh[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?><Preferences><RememberMe /><CurrencyLocale /><SelectedProjectGUID />"
    "<InstanceID /></Preferences>";

// Matches a whole log message exactly, not a part of one, so the expected text must include the
// full punctuation.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The written file puts each empty element on its own line with four spaces of indent and CR LF
// line ends, unlike the one-line kFresh, which still loads as a good file.
TEST(WallArtPreferences, AFreshFileNamesTheSelectedProjectByItsGUID) {
    testsupport::TempHome home;
    std::string path;
    ASSERT_EQ(PGXFileUtils::CreateFreshPreferencesFile(nullptr, &path), 0);
    EXPECT_EQ(path, (SupportFolder(home) / "Preferences.xml").string());
    EXPECT_EQ(testsupport::ReadFile(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<Preferences>\r\n"
              "    <RememberMe />\r\n"
              "    <CurrencyLocale />\r\n"
              "    <SelectedProjectGUID />\r\n"
              "    <InstanceID />\r\n"
              "</Preferences>\r\n");
}

// Every situation must end the same way: each key reads as 0 with its default, and the defaults
// are then written into the file.
TEST(WallArtPreferences, ReadingGivesEachKeyItsDefaultAndWritesTheDefaultsBack) {
    // A version-4 UUID in lowercase hex: the third group starts with 4 and the fourth with 8, 9, a
    // or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const struct {
        const char* file;  // nullptr: no file yet
        const char* situation;
    } cases[] = {
        {nullptr, "no file"},
        {kFresh, "fresh file"},
        {"this is not XML <<<", "unreadable file"},
        {"", "empty file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        testsupport::TempHome home;
        const fs::path prefs = SupportFolder(home) / "Preferences.xml";
        if (c.file) testsupport::WriteFile(prefs, c.file);
        // Starting at "x" shows that the reader overwrites the output with the empty default
        // rather than leaving it untouched.
        std::string value = "x";
        EXPECT_EQ(PGXFileUtils::GetDataFromPrefsFile("RememberMe", value), 0);
        EXPECT_EQ(value, "");
        EXPECT_EQ(PGXFileUtils::GetDataFromPrefsFile("SelectedProjectGUID", value), 0);
        EXPECT_EQ(value, "");
        EXPECT_EQ(PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", value), 0);
        EXPECT_EQ(value, "USD");
        std::string id;
        EXPECT_EQ(PGXFileUtils::GetDataFromPrefsFile("InstanceID", id), 0);
        EXPECT_TRUE(std::regex_match(id, uuid)) << id;
        // Written back: the next reads give the same values.
        std::string again;
        EXPECT_EQ(PGXFileUtils::GetDataFromPrefsFile("InstanceID", again), 0);
        EXPECT_EQ(again, id);
        // The file now holds "USD" even for kFresh, where the element was empty.
        EXPECT_NE(testsupport::ReadFile(prefs).find("<CurrencyLocale>USD</CurrencyLocale>"), std::string::npos);
        const bool repaired = Contains(LogMessages(home),
                                       "Created new preference file in PGXFileUtils::GetDataFromPrefsFile() due to XML "
                                       "loading problem of old preference file.");
        // The repair message is expected only for a file that exists and is not kFresh, meaning
        // the unreadable and empty files; with no file at all, the reader creates one without this
        // message.
        EXPECT_EQ(repaired, c.file && std::string(c.file) != kFresh);
    }
}

// Starts with no file, so the first set has to create one; a new key is appended after the last
// child, and a second set changes its text instead of adding a second element.
TEST(WallArtPreferences, AKeyIsAddedAtTheEndOnceAndChangedAfterwards) {
    testsupport::TempHome home;
    ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("SelectedProjectGUID", "7c9e6679-7425-40de-944b-e07fc1f90ae7"), 0);
    ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("Extra", "1"), 0);
    ASSERT_EQ(PGXFileUtils::SetDataInPrefsFile("Extra", "2"), 0);
    const std::string text = testsupport::ReadFile(SupportFolder(home) / "Preferences.xml");
    EXPECT_NE(text.find("<SelectedProjectGUID>7c9e6679-7425-40de-944b-e07fc1f90ae7</SelectedProjectGUID>"),
              std::string::npos)
        << text;
    // InstanceID stays an empty element here, so setting a key does not write the defaults that a
    // read would.
    EXPECT_NE(text.find("    <InstanceID />\r\n    <Extra>2</Extra>\r\n</Preferences>"), std::string::npos) << text;
    std::string value;
    EXPECT_EQ(PGXFileUtils::GetDataFromPrefsFile("Extra", value), 0);
    EXPECT_EQ(value, "2");
}

// Unlike the book plug-in's, a missing "Projects.xml" counts as one that cannot be loaded.
TEST(WallArtPreferences, TheProjectCountReadsProjectsXml) {
    // Each expected log line is this prefix, then the file's path, then the case's suffix.
    const std::string cannot = "Couldn't load projects file in PGXFileUtils::GetNumProjects(): \"";
    const struct {
        const char* file;  // nullptr: no file
        int32 count;
        // Empty means the log is not checked for that case.
        std::string log;   // after the file's path
    } cases[] = {
        {"<ProjectItems><ProjectItem/><ProjectItem/><ProjectItem/></ProjectItems>", 3, ""},
        {"<ProjectItems/>", 0, ""},
        {"<Other><ProjectItem/></Other>", -1, ""},
        {nullptr, -1, "\" Error: \"Failed to open file\"."},
        {"", -1, "\" Error: \"Error document empty\"."},
        {"<ProjectItems><Pro", -1, "\" Error: \"Failed to read Element name\"."},
    };
    // The cases show that only ProjectItem children of a ProjectItems root are counted; any other
    // root gives -1, as do load failures.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        testsupport::TempHome home;
        const fs::path file = SupportFolder(home) / "Projects.xml";
        if (c.file) testsupport::WriteFile(file, c.file);
        EXPECT_EQ(PGXFileUtils::GetNumProjects(), c.count);
        if (!c.log.empty()) {
            EXPECT_TRUE(Contains(LogMessages(home), cannot + file.string() + c.log)) << testing::PrintToString(LogMessages(home));
        }
    }
}

}  // namespace
