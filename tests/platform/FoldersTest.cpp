/*
 * Checks, for each of the three special folders, how platform::GetSpecialFolder picks a path. An
 * absolute environment value wins. An unset, empty or relative value falls back to a fixed folder
 * below the test home. Without HOME nothing is returned. The parameterized suite runs every TEST_P
 * once per FolderCase, and the made flag separates the data folders, which the lookup creates when
 * missing, from the Desktop, which must already exist. The other tests cover random bytes, the
 * kernel version string, and a check that the process environment points into a private test home.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

using platform::SpecialFolder;

// One row of the parameter table: the folder to ask for, the variable that overrides it, and its
// fallback path relative to the home root.
struct FolderCase {
    SpecialFolder which;
    const char* env;
    const char* underHome;
    bool made;  // a missing folder is created (the Desktop is not)
};

class SpecialFolderTest : public ::testing::TestWithParam<FolderCase> {
protected:
    // gtest builds a new fixture for every test and every parameter, so each run gets its own
    // TempHome.
    testsupport::TempHome home;
};

TEST_P(SpecialFolderTest, EnvironmentWinsAndOnlyTheDataFoldersAreCreated) {
    const FolderCase& c = GetParam();
    // The path is two levels below a folder that does not exist yet, so checking elsewhere shows
    // whether the lookup created the whole chain or nothing.
    std::filesystem::path wanted = home.Root() / "elsewhere" / "deep";
    setenv(c.env, wanted.c_str(), 1);
    auto got = platform::GetSpecialFolder(c.which);
    // For the data folders the lookup creates the path and succeeds. For the Desktop it returns
    // nothing and must leave the file system untouched.
    EXPECT_EQ(got.has_value(), c.made);
    EXPECT_EQ(std::filesystem::exists(home.Root() / "elsewhere"), c.made);
    // Once the folder exists, every kind, the Desktop included, must return the environment value
    // unchanged.
    std::filesystem::create_directories(wanted);
    got = platform::GetSpecialFolder(c.which);
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, wanted);
}

TEST_P(SpecialFolderTest, FallsBackBelowHomeWhenUnsetOrRelative) {
    const FolderCase& c = GetParam();
    // There are three ways the variable can be unusable: unset (the null entry), empty, and
    // relative. Each must give the same fallback below home.
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/path"}) {
        if (value) {
            setenv(c.env, value, 1);
        } else {
            unsetenv(c.env);
        }
        const auto wanted = home.Root() / c.underHome;
        // For the Desktop, this first proves that the fallback is not created on demand, then
        // creates it so the shared checks below can pass.
        if (!c.made) {
            std::filesystem::remove_all(wanted);
            EXPECT_FALSE(platform::GetSpecialFolder(c.which));
            EXPECT_FALSE(std::filesystem::exists(wanted));
            std::filesystem::create_directories(wanted);
        }
        auto got = platform::GetSpecialFolder(c.which);
        // The streamed text names the failing variant, with null shown as (unset).
        ASSERT_TRUE(got) << (value ? value : "(unset)");
        EXPECT_EQ(*got, wanted);
        EXPECT_TRUE(std::filesystem::is_directory(*got));
    }
}

TEST_P(SpecialFolderTest, NothingWithoutHome) {
    const FolderCase& c = GetParam();
    unsetenv(c.env);
    // With neither the override nor HOME there is no base to fall back on.
    unsetenv("HOME");
    EXPECT_FALSE(platform::GetSpecialFolder(c.which));
}

TEST_P(SpecialFolderTest, NothingWhenTheFolderCannotBeMade) {
    const FolderCase& c = GetParam();
    // A plain file where a parent folder should be stops even root.
    testsupport::WriteFile(home.Root() / "blocker", "x");
    // The override is absolute, so it is taken, and the lookup must report nothing rather than a
    // path it could not create.
    setenv(c.env, (home.Root() / "blocker" / "sub").c_str(), 1);
    EXPECT_FALSE(platform::GetSpecialFolder(c.which));
}

// Runs every TEST_P above once per row.
INSTANTIATE_TEST_SUITE_P(AllFolders, SpecialFolderTest,
                         ::testing::Values(FolderCase{SpecialFolder::LocalAppData, "XDG_DATA_HOME", ".local/share", true},
                                           FolderCase{SpecialFolder::RoamingAppData, "XDG_CONFIG_HOME", ".config", true},
                                           FolderCase{SpecialFolder::Desktop, "XDG_DESKTOP_DIR", "Desktop", false}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                             // The test name suffix is the variable with its underscores dropped,
                             // e.g. XDG_DATA_HOME gives XDGDATAHOME.
                             std::string name = info.param.env;
                             std::erase(name, '_');
                             return name;
                         });

TEST(SystemTest, RandomBytesDiffer) {
    // Both buffers start zero-filled, so a call that wrote nothing would leave them equal and fail
    // the comparison.
    unsigned char a[32] = {}, b[32] = {};
    ASSERT_TRUE(platform::RandomBytes(a, sizeof a));
    ASSERT_TRUE(platform::RandomBytes(b, sizeof b));
    // Two independent 32-byte draws matching by chance is negligible, so equality means the bytes
    // are not fresh per call.
    EXPECT_NE(0, std::memcmp(a, b, sizeof a));
    // A zero-length request with a null buffer counts as success.
    EXPECT_TRUE(platform::RandomBytes(nullptr, 0));
}

TEST(SystemTest, VersionNamesTheKernel) {
    std::string v = platform::SystemVersion();
    // rfind with position 0 is a starts-with test: it returns 0 only when v begins with Linux and
    // a space.
    EXPECT_EQ(0u, v.rfind("Linux ", 0)) << v;
    // The string must be longer than the six-character prefix, so something follows it.
    EXPECT_GT(v.size(), 6u);
}

// The test program itself runs in a home of its own, never in the user's.
TEST(ProcessHomeTest, TestsNeverRunInTheRealHome) {
    // HOME must point into a folder whose name holds the test-home marker.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_NE(std::string(home).find("pgx-test-home."), std::string::npos) << home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DESKTOP_DIR"}) {
        const char* v = std::getenv(name);
        ASSERT_NE(v, nullptr) << name;
        // Each folder override must start with the HOME value, so the overrides also stay inside
        // the test home.
        EXPECT_EQ(std::string(v).rfind(home, 0), 0u) << name << "=" << v;
    }
}

}  // namespace
