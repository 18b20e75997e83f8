// Moving the preferences and projects of earlier releases into the support folder.
#include <gtest/gtest.h>

#include "FoundationTestKit.h"
#include "book/foundation/PGXFileUtils.h"

namespace {

using foundationtest::LogMessages;
using foundationtest::SupportFolder;

// The exact log lines the cleanup writes, one for each legacy file it actually moves; a row that
// moves both files expects the preferences line first.
const char kPrefsMoved[] = "Successfully moved legacy preferences file in PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().";
const char kProjectsMoved[] = "Successfully moved legacy projects file in PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded().";

// Each row gets its own temporary home and sets up some mix of legacy and current files. It runs
// the cleanup once, then checks the content of all four files, the log, and whether the legacy
// folder exists.
TEST(LegacyMoveTest, Table) {
    struct Case {
        const char* what;
        // Which files exist before the call: the legacy folder, the two legacy files inside it,
        // and the two current files in the support folder.
        bool legacyFolder, legacyPrefs, legacyProjects, currentPrefs, currentProjects;
        // Afterwards: content of the current files ("" missing) and of the legacy ones.
        const char* prefsAfter;
        const char* projectsAfter;
        const char* legacyPrefsAfter;
        const char* legacyProjectsAfter;
        std::vector<std::string> log;
    };
    // A current file blocks the move of its legacy counterpart, which stays where it was; each of
    // the two files is decided on its own, as the mixed row shows.
    const Case cases[] = {
        {"no legacy folder", false, false, false, false, false, "", "", "", "", {}},
        {"both legacy files move", true, true, true, false, false, "old prefs", "old projects", "", "",
         {kPrefsMoved, kProjectsMoved}},
        {"only preferences", true, true, false, false, false, "old prefs", "", "", "", {kPrefsMoved}},
        {"only projects", true, false, true, false, false, "", "old projects", "", "", {kProjectsMoved}},
        {"current files win", true, true, true, true, true, "new prefs", "new projects", "old prefs", "old projects",
         {}},
        {"current projects win, preferences move", true, true, true, false, true, "old prefs", "new projects", "",
         "old projects", {kPrefsMoved}},
        {"empty legacy folder", true, false, false, false, false, "", "", "", "", {}},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        // The legacy location under local app data, apart from the support folder that
        // SupportFolder returns.
        auto legacy = home.LocalAppData() / "TolvaPGX";
        auto support = SupportFolder(home);
        if (c.legacyFolder) std::filesystem::create_directories(legacy);
        if (c.legacyPrefs) testsupport::WriteFile(legacy / "Preferences.xml", "old prefs");
        if (c.legacyProjects) testsupport::WriteFile(legacy / "Projects.xml", "old projects");
        if (c.currentPrefs) testsupport::WriteFile(support / "Preferences.xml", "new prefs");
        if (c.currentProjects) testsupport::WriteFile(support / "Projects.xml", "new projects");

        // The cleanup returns 0 in every row, including those with nothing to move.
        EXPECT_EQ(0, PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded()) << c.what;
        EXPECT_EQ(testsupport::ReadFile(support / "Preferences.xml"), c.prefsAfter) << c.what;
        EXPECT_EQ(testsupport::ReadFile(support / "Projects.xml"), c.projectsAfter) << c.what;
        EXPECT_EQ(testsupport::ReadFile(legacy / "Preferences.xml"), c.legacyPrefsAfter) << c.what;
        EXPECT_EQ(testsupport::ReadFile(legacy / "Projects.xml"), c.legacyProjectsAfter) << c.what;
        EXPECT_EQ(LogMessages(home), c.log) << c.what;
        // Moving the files out leaves an empty legacy folder in place, and rows without the folder
        // must not find it created.
        EXPECT_EQ(std::filesystem::exists(legacy), c.legacyFolder) << "the legacy folder is never made or removed";
    }
}

// With no legacy folder, the preferences folder getter returns 0 and an empty path, while the
// support folder getter and both file getters return 1.
TEST(LegacyGetterTest, MissingFolderResults) {
    testsupport::TempHome home;
    IDFile f(std::filesystem::path("/untouched"));
    // Seeded with "old" so the test can see the getter clears the text rather than leaving it.
    std::string path = "old";
    EXPECT_EQ(0, PGXFileUtils::GetPGXPreferencesFolder_Legacy(&f, &path));
    EXPECT_EQ(path, "");
    // The IDFile keeps its "/untouched" path, so the folder getter did not overwrite it.
    EXPECT_EQ(f.GetPath(), "/untouched");
    path = "old";
    EXPECT_EQ(1, PGXFileUtils::GetPGXSupportFolder_Legacy(&f, &path));
    EXPECT_EQ(path, "");
    EXPECT_EQ(1, PGXFileUtils::GetPGXPreferencesFile_Legacy(&f, &path));
    EXPECT_EQ(1, PGXFileUtils::GetPGXProjectsFile_Legacy(&f, &path));
    // None of the four getters creates the missing legacy folder.
    EXPECT_FALSE(std::filesystem::exists(home.LocalAppData() / "TolvaPGX"));
}

// With the legacy folder present, the file getters return 0 and point the IDFile at the file's
// location.
TEST(LegacyGetterTest, FilesInTheLegacyFolder) {
    testsupport::TempHome home;
    auto legacy = home.LocalAppData() / "TolvaPGX";
    std::filesystem::create_directories(legacy);
    IDFile f;
    std::string path = "old";
    ASSERT_EQ(0, PGXFileUtils::GetPGXPreferencesFile_Legacy(&f, &path));
    EXPECT_EQ(f.GetPath(), legacy / "Preferences.xml");
    // The path text still held "old" from before, so a missing file clears it.
    EXPECT_EQ(path, "") << "the path text only when the file exists";
    testsupport::WriteFile(legacy / "Preferences.xml", "x");
    ASSERT_EQ(0, PGXFileUtils::GetPGXPreferencesFile_Legacy(&f, &path));
    EXPECT_EQ(path, (legacy / "Preferences.xml").string());
    ASSERT_EQ(0, PGXFileUtils::GetPGXProjectsFile_Legacy(&f, &path));
    EXPECT_EQ(path, (legacy / "Projects.xml").string());
    // The support folder getter gives the legacy folder itself, not a folder inside it.
    ASSERT_EQ(0, PGXFileUtils::GetPGXSupportFolder_Legacy(&f, &path));
    EXPECT_EQ(path, legacy.string());
}

}  // namespace
