/*
 * Tests the shared helpers: each edition's names and version text, the UI language table,
 * white-space trimming, reading UTF-8 text, saving and loading XML files, and the chunk files'
 * names, random folders and range copy. The CopyRange cases pass fakes in place of the copy system
 * call, counting their calls in gCalls, to drive each fallback and check that the output holds
 * exactly the requested source range.
 */
#include "shared/SharedFiles.h"

#include <gtest/gtest.h>

#include "shared/Edition.h"
#include "shared/PGXTextUtils.h"
#include "shared/XmlFiles.h"
#include "support/TempHome.h"

namespace {

TEST(EditionTest, NamesOfBothPlugIns) {
    EXPECT_EQ(pgx::kLeafcraft.prefix, 0x16F100u);
    EXPECT_EQ(pgx::kPanelcraft.prefix, 0x184600u);
    // The key is the edition's prefix in lower-case hex after "0x", then "k" and the name.
    EXPECT_EQ(pgx::kLeafcraft.StringKey("UnknownLoginFailure"), "0x16f100kUnknownLoginFailure");
    EXPECT_EQ(pgx::kPanelcraft.StringKey("X"), "0x184600kX");
    // The version text ends in "d" and the data version, with an empty version written as 0.
    EXPECT_EQ(pgx::kLeafcraft.VersionText(""), "2.10.7.0d0");
    EXPECT_EQ(pgx::kPanelcraft.VersionText("3"), "1.0.5.0d3");
}

// The feed's language parameter and the updater's are one table: the six translated UI
// languages by ID, English for every other ID (English itself, its variants 39 and 40, and
// IDs the host does not know).
TEST(EditionTest, UILanguageCodes) {
    const struct {
        int32_t id;
        const char* code;
    } cases[] = {{3, "de"},  {4, "fr"},  {6, "es"}, {7, "pt"}, {10, "nl"}, {11, "it"}, {1, "en"},
                 {39, "en"}, {40, "en"}, {0, "en"}, {2, "en"}, {12, "en"}, {-1, "en"}};
    for (const auto& c : cases) EXPECT_EQ(pgx::UILanguageCode(c.id), c.code) << c.id;
}

TEST(SharedFilesTest, TrimTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {" \t\r\n\v\f", ""}, {" 37\r\n", "37"}, {"a b", "a b"}, {"\nx\n", "x"},
    };
    // All six white-space characters go from both ends, and space inside the text stays.
    for (const auto& [in, out] : cases) EXPECT_EQ(pgx::TrimWhiteSpace(in), out) << in;
}

TEST(SharedFilesTest, TextReaderSkipsByteOrderMarkAndTranslatesLineEnds) {
    testsupport::TempHome home;
    testsupport::WriteFile(home.Root() / "a.txt",
                           "\xEF\xBB\xBF"
                           "ab\r\nc");
    // Only the first two bytes of the mark: a partial mark is not dropped but returned as read.
    testsupport::WriteFile(home.Root() / "b.txt", "\xEF\xBB");
    std::string text;
    ASSERT_TRUE(pgx::ReadTextFileUTF8(home.Root() / "a.txt", text));
    EXPECT_EQ(text, "ab\nc");
    // A partial mark is not skipped: the two bytes come back as they were.
    ASSERT_TRUE(pgx::ReadTextFileUTF8(home.Root() / "b.txt", text));
    EXPECT_EQ(text, "\xEF\xBB");
    // A missing file reads as false.
    EXPECT_FALSE(pgx::ReadTextFileUTF8(home.Root() / "none.txt", text));
}

TEST(XmlFilesTest, SavedLikeATextModeStreamAndKeepsTheByteOrderMark) {
    testsupport::TempHome home;
    TiXmlDocument doc;
    doc.Parse("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><R><A /><B>x</B></R>");
    auto p = home.Root() / "f.xml";
    ASSERT_TRUE(pgx::SaveXmlFileAtomic(doc, p));
    // Saving writes the declaration, each element on its own line indented four spaces, and CR LF
    // line ends.
    EXPECT_EQ(testsupport::ReadFile(p),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<R>\r\n    <A />\r\n    <B>x</B>\r\n</R>\r\n");

    // The first save wrote no byte order mark; a file loaded with one keeps it when saved again.
    testsupport::WriteFile(p, "\xEF\xBB\xBF<R>\r\n<A>y</A></R>");
    TiXmlDocument withMark;
    ASSERT_TRUE(pgx::LoadXmlFile(withMark, p));
    ASSERT_TRUE(pgx::SaveXmlFileAtomic(withMark, p));
    EXPECT_EQ(testsupport::ReadFile(p), "\xEF\xBB\xBF<R>\r\n    <A>y</A>\r\n</R>\r\n");
}

TEST(XmlFilesTest, LoadRefusesWhatIsNoWholeFile) {
    testsupport::TempHome home;
    std::filesystem::create_directories(home.Root() / "folder.xml");
    testsupport::WriteFile(home.Root() / "empty.xml", "");
    testsupport::WriteFile(home.Root() / "cut.xml", "<R><A>");
    testsupport::WriteFile(home.Root() / "crlf.xml", "<R>\r\n<A>x\ry</A></R>");
    // A folder, an empty file, XML cut short and a missing path each fail to load.
    for (const char* name : {"folder.xml", "empty.xml", "cut.xml", "missing.xml"}) {
        TiXmlDocument doc;
        EXPECT_FALSE(pgx::LoadXmlFile(doc, home.Root() / name)) << name;
    }
    TiXmlDocument doc;
    ASSERT_TRUE(pgx::LoadXmlFile(doc, home.Root() / "crlf.xml"));
    // The library condenses white space in text, so the CR arrives as a blank.
    EXPECT_STREQ(doc.FirstChildElement("R")->FirstChildElement("A")->GetText(), "x y");
}

}  // namespace

#include "shared/PGXChunkFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace {

TEST(ChunkFilesTest, NamesPerEdition) {
    // Only the extension depends on the edition; the number follows "Chunk_".
    EXPECT_EQ(pgx::ChunkFileName(pgx::kLeafcraft, 3), "Chunk_3.lkfchunk");
    EXPECT_EQ(pgx::ChunkFileName(pgx::kPanelcraft, 1), "Chunk_1.kvrnchunk");
}

TEST(ChunkFilesTest, RandomFolderFindsTheLastFreeNameAndKnowsWhenAllAreTaken) {
    testsupport::TempHome home;
    auto parent = home.Root() / "ChunkedFiles";
    // With first number 10 and count 4 the candidates are guts_10 to guts_13; three exist, so each
    // of the 20 tries must land on guts_12.
    for (unsigned n : {10u, 11u, 13u})
        std::filesystem::create_directories(parent / ("guts_" + std::to_string(n)));
    for (int i = 0; i < 20; ++i) {
        auto found = pgx::UniqueRandomFolder(parent, "guts", 10, 4);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, parent / "guts_12");
    }
    std::filesystem::create_directories(parent / "guts_12");
    // Once all four exist, and also when the count is 0, no folder is returned.
    EXPECT_FALSE(pgx::UniqueRandomFolder(parent, "guts", 10, 4));
    EXPECT_FALSE(pgx::UniqueRandomFolder(parent, "guts", 10, 0));
    auto fresh = pgx::UniqueRandomFolder(parent, "cover");
    ASSERT_TRUE(fresh);
    // substr(6) skips "cover_"; with the default range the number lies between 1000 and 19999.
    unsigned n = static_cast<unsigned>(std::stoul(fresh->filename().string().substr(6)));
    EXPECT_GE(n, 1000u);
    EXPECT_LE(n, 19999u);
}

// The split's copy of one chunk: the kernel's copy where it works, the plain copy for what it
// cannot do (another file system, no support, an error midway), the same bytes either way.
namespace copyrange {

// Counts calls to the fakes below; each case resets it.
int gCalls = 0;

// EXDEV is the refusal to copy across file systems; the copy must go on with the plain copy after
// this one call.
ssize_t Unsupported(int, off64_t*, int, off64_t*, size_t, unsigned int) {
    ++gCalls;
    errno = EXDEV;
    return -1;
}
// ENOSYS is the kernel lacking the call; again one try, then the plain copy.
ssize_t NotBuiltIn(int, off64_t*, int, off64_t*, size_t, unsigned int) {
    ++gCalls;
    errno = ENOSYS;
    return -1;
}
// Copies at most 1000 bytes per call; the third call fails.
ssize_t FailsMidway(int in, off64_t* inOff, int out, off64_t* outOff, size_t n, unsigned int flags) {
    if (++gCalls == 3) {
        errno = EINVAL;
        return -1;
    }
    // Capping each call at 1000 bytes forces several calls, so the third fails after 2000 bytes
    // and the plain copy must go on from there.
    return ::copy_file_range(in, inOff, out, outOff, std::min<size_t>(n, 1000), flags);
}
ssize_t InterruptedOnce(int in, off64_t* inOff, int out, off64_t* outOff, size_t n, unsigned int flags) {
    // EINTR on the first call must be retried, giving exactly 2 calls.
    if (++gCalls == 1) {
        errno = EINTR;
        return -1;
    }
    return ::copy_file_range(in, inOff, out, outOff, n, flags);
}

}  // namespace copyrange

TEST(ChunkFilesTest, CopyRangeFallsBackToAPlainCopyWithTheSameBytes) {
    testsupport::TempHome home;
    // A 3 MiB source of varying bytes, so a chunk copied to the wrong place shows up in the
    // comparison.
    std::string source(3u << 20, '\0');
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>((i * 2654435761u) >> 13);
    testsupport::WriteFile(home.Root() / "in", source);
    const struct {
        const char* name;
        pgx::CopyFileRangeCall call;
        int calls;  // -1: any number
    } cases[] = {
        {"the kernel's copy", &::copy_file_range, -1},
        {"no copy across these file systems", &copyrange::Unsupported, 1},
        {"no copy_file_range at all", &copyrange::NotBuiltIn, 1},
        {"no system call (nullptr)", nullptr, 0},
        {"an error after two copies", &copyrange::FailsMidway, 3},
        {"interrupted once", &copyrange::InterruptedOnce, 2},
    };
    // The range starts inside the file and ends before its end: 12345 + 2 MiB + 777 is below 3
    // MiB.
    const std::uint64_t offset = 12345, n = (2u << 20) + 777;
    for (const auto& c : cases) {
        copyrange::gCalls = 0;
        const int in = ::open((home.Root() / "in").c_str(), O_RDONLY);
        const int out = ::open((home.Root() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(in, 0);
        ASSERT_GE(out, 0);
        // A leftover EINTR of an earlier call means nothing to the copy; should it make the copy
        // loop for ever, the alarm ends the test.
        errno = EINTR;
        ::alarm(20);
        EXPECT_EQ(pgx::CopyRange(in, offset, out, n, c.call), pgx::CopyRangeResult::kCopied) << c.name;
        ::alarm(0);
        // The source's position stays 0, so CopyRange reads at the given offset without moving it.
        EXPECT_EQ(::lseek(in, 0, SEEK_CUR), 0) << c.name << ": the source's position stays";
        ::close(in);
        ::close(out);
        if (c.calls >= 0) {
            EXPECT_EQ(copyrange::gCalls, c.calls) << c.name;
        }
        EXPECT_TRUE(testsupport::ReadFile(home.Root() / "out") == source.substr(offset, n)) << c.name;
    }
}

TEST(ChunkFilesTest, CopyRangeTellsAShortSourceFromAFailedWrite) {
    testsupport::TempHome home;
    testsupport::WriteFile(home.Root() / "in", std::string(5000, 'x'));
    for (pgx::CopyFileRangeCall call :
         {pgx::CopyFileRangeCall(&::copy_file_range), pgx::CopyFileRangeCall(&copyrange::Unsupported)}) {
        const int in = ::open((home.Root() / "in").c_str(), O_RDONLY);
        const int out = ::open((home.Root() / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int readOnly = ::open((home.Root() / "in").c_str(), O_RDONLY);
        // 1000 + 4001 bytes asks one byte past the 5000 in the file, so it reports a short source,
        // with the kernel's copy and the plain one alike.
        EXPECT_EQ(pgx::CopyRange(in, 1000, out, 4001, call), pgx::CopyRangeResult::kShortSource);
        // Writing into a descriptor opened read-only fails, which is reported apart from a short
        // source.
        EXPECT_EQ(pgx::CopyRange(in, 0, readOnly, 100, call), pgx::CopyRangeResult::kWriteFailed);
        ::close(in);
        ::close(out);
        ::close(readOnly);
    }
}

}  // namespace
