/*
 * Tests the file-backed registry and the ProtectData/UnprotectData sealing, both kept in a
 * pgx-platform folder under the roaming application data of a temporary home. The registry tests
 * cover binary values, case-insensitive key paths and names, replacement and deletion. They also
 * cover tolerance of damaged lines and, through fork, two concurrent writers whose values must all
 * survive. The protection tests check that sealed data hides the clear text and differs on each
 * call. Sealed data must open only when unchanged and with the same home's key. The key file and
 * folder must carry owner-only modes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

const char kKey[] = "Software\\Tolva\\Plansmith";

// The folder where the tests expect registry.dat and user.key for a given home.
std::filesystem::path StoreFolder(const testsupport::TempHome& home) {
    return home.RoamingAppData() / "pgx-platform";
}

unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    // Returns 0 when stat fails, so a missing file fails the mode comparison instead of crashing
    // the test.
    if (::stat(p.c_str(), &st) != 0) return 0;
    // Keeps only the permission bits, e.g. a regular file with mode 0100600 gives 0600.
    return st.st_mode & 0777;
}

TEST(RegistryTest, SetGetReplaceDelete) {
    testsupport::TempHome home;
    std::string v;
    EXPECT_FALSE(platform::RegistryGet(kKey, "RembData", v));
    // Holds a NUL, a control byte, a space, a newline and 0xff, so the stored form must not depend
    // on text or line ends.
    std::string binary("\0\x01 \n\xff", 5);
    ASSERT_TRUE(platform::RegistrySet(kKey, "RembData", binary));
    ASSERT_TRUE(platform::RegistrySet(kKey, "Other", ""));
    ASSERT_TRUE(platform::RegistryGet(kKey, "RembData", v));
    EXPECT_EQ(v, binary);
    ASSERT_TRUE(platform::RegistryGet(kKey, "Other", v));
    EXPECT_EQ(v, "");
    // Key paths and names ignore case, as in the registry.
    ASSERT_TRUE(platform::RegistryGet("SOFTWARE\\tolva\\plansmith", "rembdata", v));
    EXPECT_EQ(v, binary);
    // Writing under a name that differs only in case replaces the existing value instead of adding
    // a second one.
    ASSERT_TRUE(platform::RegistrySet(kKey, "REMBDATA", "second"));
    ASSERT_TRUE(platform::RegistryGet(kKey, "RembData", v));
    EXPECT_EQ(v, "second");
    // A parent key path does not see the values of its child key.
    EXPECT_FALSE(platform::RegistryGet("Software\\Tolva", "RembData", v));

    // The registry file is readable and writable by its owner only.
    EXPECT_EQ(0600u, ModeOf(StoreFolder(home) / "registry.dat"));
    ASSERT_TRUE(platform::RegistryDelete(kKey, "RembData"));
    EXPECT_FALSE(platform::RegistryGet(kKey, "RembData", v));
    // Deleting a value that is already gone reports false, and the other value is untouched.
    EXPECT_FALSE(platform::RegistryDelete(kKey, "RembData"));
    EXPECT_TRUE(platform::RegistryGet(kKey, "Other", v));
}

TEST(RegistryTest, DamagedLinesAreSkipped) {
    testsupport::TempHome home;
    ASSERT_TRUE(platform::RegistrySet(kKey, "A", "1"));
    std::string text = testsupport::ReadFile(StoreFolder(home) / "registry.dat");
    // Adds one unparsable line before the valid content and one after. The read must still find A,
    // so a bad line costs only itself.
    testsupport::WriteFile(StoreFolder(home) / "registry.dat", "zz not hex\n" + text + "odd\n");
    std::string v;
    ASSERT_TRUE(platform::RegistryGet(kKey, "A", v));
    EXPECT_EQ(v, "1");
}

TEST(ProtectTest, RoundTripWithoutClearText) {
    testsupport::TempHome home;
    const std::string secret = "p@ssw0rd-secret";
    std::string sealed, plain;
    ASSERT_TRUE(platform::ProtectData(secret, sealed));
    EXPECT_EQ(sealed.find(secret), std::string::npos);
    ASSERT_TRUE(platform::UnprotectData(sealed, plain));
    EXPECT_EQ(plain, secret);
    std::string again;
    ASSERT_TRUE(platform::ProtectData(secret, again));
    EXPECT_NE(again, sealed) << "each sealing needs a fresh nonce";
    EXPECT_EQ(0600u, ModeOf(StoreFolder(home) / "user.key"));
    EXPECT_EQ(0700u, ModeOf(StoreFolder(home)));
    // An empty secret still seals and unseals to empty.
    ASSERT_TRUE(platform::ProtectData("", sealed));
    ASSERT_TRUE(platform::UnprotectData(sealed, plain));
    EXPECT_EQ(plain, "");
}

TEST(ProtectTest, RefusesTamperedForeignAndShortInput) {
    testsupport::TempHome home;
    std::string sealed, plain = "unchanged";
    ASSERT_TRUE(platform::ProtectData("secret", sealed));
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string bad = sealed;
        // Flips the lowest bit of each byte in turn. Every single-bit change anywhere in the
        // sealed form must be rejected.
        bad[i] = static_cast<char>(bad[i] ^ 0x01);
        EXPECT_FALSE(platform::UnprotectData(bad, plain)) << "byte " << i;
    }
    // A sealed form one byte short, the empty string and a short clear string are all refused.
    EXPECT_FALSE(platform::UnprotectData(sealed.substr(0, sealed.size() - 1), plain));
    EXPECT_FALSE(platform::UnprotectData("", plain));
    EXPECT_FALSE(platform::UnprotectData("secret", plain));
    // No failed unseal has written to plain.
    EXPECT_EQ(plain, "unchanged");

    // Another user (another key) cannot open it.
    testsupport::TempHome other;
    EXPECT_FALSE(platform::UnprotectData(sealed, plain));
}

}  // namespace

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two processes (or the two plug-ins, each with its own copy of the store code) changing the
// store at once lose none of each other's values.
TEST(RegistryTest, ChangesFromTwoProcessesAreAllKept) {
    testsupport::TempHome home;
    constexpr int kEach = 40;
    // After fork both processes share the environment set up by home, so they write the same
    // store.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        // ok stays false once any write fails. Every write is still tried because RegistrySet is
        // evaluated before ok.
        for (int i = 0; i < kEach; ++i) ok = platform::RegistrySet(kKey, "child" + std::to_string(i), "c") && ok;
        // _exit skips the gtest teardown and static destructors in the child, so only the parent
        // reports results.
        _exit(ok ? 0 : 1);
    }
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(platform::RegistrySet(kKey, "parent" + std::to_string(i), "p"));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The child's exit code tells whether all its writes succeeded.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string v;
    // All 80 names must be present. A writer that saved from a stale read of the file would drop
    // some of the other process's names.
    for (int i = 0; i < kEach; ++i) {
        EXPECT_TRUE(platform::RegistryGet(kKey, "child" + std::to_string(i), v)) << i;
        EXPECT_TRUE(platform::RegistryGet(kKey, "parent" + std::to_string(i), v)) << i;
    }
}

}  // namespace
