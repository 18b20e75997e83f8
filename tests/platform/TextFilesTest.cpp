/*
 * Tests conversion between text as the program holds it and bytes as a text-mode stream writes
 * them, plus whole-file reads and atomic writes. ToTextMode and FromTextMode are checked against
 * tables. WriteTextModeFile and ReadTextModeFile are checked against a real file, and
 * ReadFileBytes against binary content and folders. WriteFileAtomic is checked for replacement,
 * file mode, leftover files and the step at which it failed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

// One write row: the text in memory and the exact bytes ToTextMode must produce.
struct TextModeCase {
    const char* name;
    std::string text;   // as the program holds it
    std::string bytes;  // as a text-mode stream puts it on disk
};

// Each LF gains a CR before it and nothing else changes. For example, line\r\n becomes line\r\r\n
// because the existing CR is not seen as part of the line end.
const TextModeCase kWriteCases[] = {
    {"empty", "", ""},
    {"no line end", "abc", "abc"},
    {"lf", "a\nb\n", "a\r\nb\r\n"},
    {"crlf becomes cr cr lf", "line\r\n", "line\r\r\n"},
    {"lone cr kept", "a\rb", "a\rb"},
    {"blank lines", "\n\n", "\r\n\r\n"},
};

TEST(TextModeTest, WriteTable) {
    for (const auto& c : kWriteCases) {
        EXPECT_EQ(platform::ToTextMode(c.text), c.bytes) << c.name;
    }
}

struct ReadCase {
    const char* name;
    std::string bytes;
    std::string text;
};

// Only a CR directly before an LF is dropped, and a Ctrl-Z byte ends the text: ab, Ctrl-Z, cd
// reads as ab. In that row the literal is split and given length 5 so the c after \x1A is not read
// as more hex digits.
const ReadCase kReadCases[] = {
    {"crlf", "a\r\nb\r\n", "a\nb\n"},
    {"cr cr lf keeps one cr", "x\r\r\n", "x\r\n"},
    {"lone lf", "a\nb", "a\nb"},
    {"cr at the very end", "a\r", "a\r"},
    {"ctrl-z ends the text", std::string("ab\x1A" "cd", 5), "ab"},
};

TEST(TextModeTest, ReadTable) {
    for (const auto& c : kReadCases) {
        EXPECT_EQ(platform::FromTextMode(c.bytes), c.text) << c.name;
    }
}

TEST(TextModeTest, FileAppendsAndTruncates) {
    testsupport::TempHome home;
    auto p = home.Root() / "t.txt";
    // false appends, so the second write adds to the first.
    ASSERT_TRUE(platform::WriteTextModeFile(p, "one\n", false));
    ASSERT_TRUE(platform::WriteTextModeFile(p, "two\r\n", false));
    // Each LF gains a CR on the way out, including the LF already preceded by a CR.
    EXPECT_EQ(testsupport::ReadFile(p), "one\r\ntwo\r\r\n");
    std::string text;
    ASSERT_TRUE(platform::ReadTextModeFile(p, text));
    // Reading back drops one CR before each LF, so the round trip returns the text that was
    // written.
    EXPECT_EQ(text, "one\ntwo\r\n");
    // true truncates the file first.
    ASSERT_TRUE(platform::WriteTextModeFile(p, "new\n", true));
    EXPECT_EQ(testsupport::ReadFile(p), "new\r\n");
    // A file in a missing folder is not created, and the write fails.
    EXPECT_FALSE(platform::WriteTextModeFile(home.Root() / "missing" / "x.txt", "a", false));
    EXPECT_FALSE(platform::ReadTextModeFile(home.Root() / "missing.txt", text));
}

TEST(WholeFileTest, ReadBinaryAndRefuseFolders) {
    testsupport::TempHome home;
    // NUL, CR LF and Ctrl-Z must come back unchanged, unlike in text mode.
    std::string bytes("a\0b\r\n\x1A", 6);
    testsupport::WriteFile(home.Root() / "bin", bytes);
    std::string out = "old";
    ASSERT_TRUE(platform::ReadFileBytes(home.Root() / "bin", out));
    EXPECT_EQ(out, bytes);
    out = "kept";
    // A folder and a missing path are both refused, and neither changes out.
    EXPECT_FALSE(platform::ReadFileBytes(home.Root(), out));
    EXPECT_FALSE(platform::ReadFileBytes(home.Root() / "none", out));
    EXPECT_EQ(out, "kept");
}

TEST(WholeFileTest, AtomicWriteReplacesWithModeAndLeavesNoTemporary) {
    testsupport::TempHome home;
    auto dir = home.Root() / "d";
    std::filesystem::create_directories(dir);
    auto p = dir / "Preferences.xml";
    testsupport::WriteFile(p, "old content");
    // 0600 is applied to the replaced file rather than taken from the old one.
    ASSERT_TRUE(platform::WriteFileAtomic(p, "new", 0600));
    EXPECT_EQ(testsupport::ReadFile(p), "new");
    struct stat st {};
    ASSERT_EQ(0, ::stat(p.c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 0777);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
    // Only the target remains, so no temporary file was left in the folder.
    EXPECT_EQ(1, entries);
}

TEST(WholeFileTest, FailedAtomicWriteKeepsTheOldFile) {
    testsupport::TempHome home;
    // The target is a non-empty folder: the rename fails, even for root, and nothing is lost.
    auto p = home.Root() / "target";
    testsupport::WriteFile(p / "inside", "keep");
    platform::AtomicWriteFailure step{};
    EXPECT_FALSE(platform::WriteFileAtomic(p, "new", 0644, &step));
    // The failure step reports where the write stopped. It is Rename here, and CreateAside below,
    // when the folder does not exist.
    EXPECT_EQ(step, platform::AtomicWriteFailure::Rename);
    EXPECT_EQ(testsupport::ReadFile(p / "inside"), "keep");
    // Beside the target nothing but the local application data, where the platform keeps the
    // notes of files aside (none left either).
    int entries = 0;
    // Counts every entry except .local; only target should remain.
    for (const auto& e : std::filesystem::directory_iterator(home.Root()))
        entries += e.path() != home.Root() / ".local";
    EXPECT_EQ(1, entries) << "temporary file left behind";
    // is_empty throws on a missing path, so this also requires that the notes folder exists.
    EXPECT_TRUE(std::filesystem::is_empty(home.LocalAppData() / "pgx-platform" / "aside-notes"));
    // Three missing folder levels stop the write before any rename.
    EXPECT_FALSE(platform::WriteFileAtomic(home.Root() / "no" / "such" / "f", "x", 0644, &step));
    EXPECT_EQ(step, platform::AtomicWriteFailure::CreateAside);
}

}  // namespace
