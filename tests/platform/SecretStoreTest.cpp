/*
 * Tests SecretWrite, SecretRead and SecretDelete against two back ends chosen through
 * SetSecretStoreForTesting. The fixture forces the encrypted-file kind for each test and resets to
 * Automatic afterwards. Under that kind, secrets are sealed into the registry store and must never
 * appear as clear text in any file of the temporary home. The choice test checks that Automatic
 * falls back to the encrypted file when there is no session bus and logs that choice once. The
 * last test runs only against a private Secret Service.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "support/TempHome.h"

namespace {

const char kKey[] = "Software\\Tolva\\Plansmith";

unsigned ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Every file under the folder, read whole.
std::string AllBytesUnder(const std::filesystem::path& folder) {
    std::string all;
    std::error_code ec;
    // With the error_code overload, a folder that cannot be opened gives an empty result instead
    // of an exception.
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder, ec)) {
        // Only regular files are read; folders and other entries are skipped.
        if (e.is_regular_file()) all += testsupport::ReadFile(e.path());
    }
    return all;
}

class FileSecretStoreTest : public ::testing::Test {
protected:
    // Forces the encrypted-file back end so the result does not depend on whether a keyring is
    // running.
    void SetUp() override { platform::SetSecretStoreForTesting(platform::SecretStoreKind::EncryptedFile); }
    // Restores automatic choice so later tests do not inherit the forced kind.
    void TearDown() override { platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic); }
    testsupport::TempHome home;
};

TEST_F(FileSecretStoreTest, RoundTripsWithoutClearTextOnDisk) {
    // Covers a single character, punctuation, non-ASCII text, an embedded NUL and a 600-byte
    // value.
    const std::vector<std::string> secrets = {"p", "s3cr&t=+ pass", "pässwörd ✓", std::string("a\0b", 3),
                                              std::string(600, 'x')};
    for (const auto& secret : secrets) {
        ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", secret)) << secret.size();
        std::string back;
        ASSERT_TRUE(platform::SecretRead(kKey, "RembData", back));
        EXPECT_EQ(back, secret);
        const std::string disk = AllBytesUnder(home.Root());
        // A secret of one or two bytes could appear among sealed bytes by chance, so the
        // clear-text search runs only above two.
        if (secret.size() > 2) {
            EXPECT_EQ(disk.find(secret), std::string::npos) << "clear text on disk";
        }
    }
    const auto store = home.RoamingAppData() / "pgx-platform";
    // Both the sealed values and the key are owner-only.
    EXPECT_EQ(0600u, ModeOf(store / "registry.dat"));
    EXPECT_EQ(0600u, ModeOf(store / "user.key"));
}

TEST_F(FileSecretStoreTest, OneEntryForBothPlugIns) {
    // Each plug-in names the same key path and value; what one writes the other reads.
    ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", "shared"));
    std::string back;
    // A differently cased key path and value name reach the same entry.
    ASSERT_TRUE(platform::SecretRead("SOFTWARE\\tolva\\plansmith", "rembdata", back));
    EXPECT_EQ(back, "shared");
}

TEST_F(FileSecretStoreTest, MissingTamperedAndOversizeEntriesAreNotRead) {
    std::string back = "untouched";
    EXPECT_FALSE(platform::SecretRead(kKey, "RembData", back));
    // A failed read leaves the output untouched.
    EXPECT_EQ(back, "untouched");

    // A sealed form above the read limit is refused (the limit of the protected bytes read back).
    ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", std::string(2000, 'y')));
    // Sealing adds to the 2000 bytes, so a limit of 1024 is too small and 4096 is enough here.
    EXPECT_FALSE(platform::SecretRead(kKey, "RembData", back, 1024));
    EXPECT_TRUE(platform::SecretRead(kKey, "RembData", back, 4096));

    // Sealed bytes that were changed do not unseal.
    std::string sealed;
    // Reading through the registry directly gives the sealed form, so it can be altered and
    // written back.
    ASSERT_TRUE(platform::RegistryGet(kKey, "RembData", sealed));
    // Flips one bit in the middle of the sealed bytes.
    sealed[sealed.size() / 2] ^= 0x01;
    ASSERT_TRUE(platform::RegistrySet(kKey, "RembData", sealed));
    EXPECT_FALSE(platform::SecretRead(kKey, "RembData", back));

    // Clear text placed there by something else is not taken as a secret.
    ASSERT_TRUE(platform::RegistrySet(kKey, "RembData", "plain"));
    EXPECT_FALSE(platform::SecretRead(kKey, "RembData", back));
}

TEST_F(FileSecretStoreTest, DeleteIsDoneAlsoWhenNothingIsThere) {
    // Deleting an absent entry still reports success, unlike RegistryDelete.
    EXPECT_TRUE(platform::SecretDelete(kKey, "RembData"));
    ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", "gone soon"));
    EXPECT_TRUE(platform::SecretDelete(kKey, "RembData"));
    std::string back;
    EXPECT_FALSE(platform::SecretRead(kKey, "RembData", back));
}

TEST(SecretStoreChoiceTest, OneLineSaysWhichStore) {
    testsupport::TempHome home;
    // Clears any forced kind so the store is chosen from the environment.
    platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic);
    // Without a session bus no Secret Service can answer: the encrypted file is used.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // With a bus present the choice could be the Secret Service, so this test runs only without
    // one.
    if (bus && *bus) GTEST_SKIP() << "a session bus is present; covered by the Secret Service test";
    std::vector<std::string> lines;
    auto log = [&](const std::string& l) { lines.push_back(l); };
    EXPECT_EQ(platform::ActiveSecretStore(log), platform::SecretStoreKind::EncryptedFile);
    // The second call must not log again, so exactly one line is expected.
    EXPECT_EQ(platform::ActiveSecretStore(log), platform::SecretStoreKind::EncryptedFile);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("encrypted file"), std::string::npos);
    // Leaves the choice automatic for later tests.
    platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic);
}

// Runs only where the test script started a private session bus with a keyring daemon
// (PGX_TEST_SECRET_SERVICE=1); elsewhere it is skipped.
TEST(SecretServiceStoreTest, RoundTripThroughTheKeyring) {
    const char* want = std::getenv("PGX_TEST_SECRET_SERVICE");
    if (!want || std::string(want) != "1") GTEST_SKIP() << "no private Secret Service for this run";
    testsupport::TempHome home;
    platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic);
    // Automatic must pick the keyring when the private service is up. The test stops here
    // otherwise.
    ASSERT_EQ(platform::ActiveSecretStore(), platform::SecretStoreKind::SecretService);
    ASSERT_TRUE(platform::SecretWrite(kKey, "RembData", "keyring secret"));
    std::string back;
    ASSERT_TRUE(platform::SecretRead(kKey, "RembData", back));
    EXPECT_EQ(back, "keyring secret");
    // No file under the home holds the secret as clear text.
    EXPECT_EQ(AllBytesUnder(home.Root()).find("keyring secret"), std::string::npos);
    EXPECT_TRUE(platform::SecretDelete(kKey, "RembData"));
    // After the delete, the entry can no longer be read.
    EXPECT_FALSE(platform::SecretRead(kKey, "RembData", back));
    platform::SetSecretStoreForTesting(platform::SecretStoreKind::Automatic);
}

}  // namespace
