// Chunk files of uploads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <regex>

#include "FoundationTestKit.h"
#include "book/foundation/PGXFileUtils.h"

namespace {

using foundationtest::LogMessages;
using foundationtest::SupportFolder;

// Chunk sizes below are multiples of this; 10485760 is exactly two chunks and 12000000 is two
// chunks plus a 1514240-byte tail.
constexpr std::uint64_t kChunk = 5242880;  // the uploader's 5 MiB

// Bytes that differ from chunk to chunk and never run to zeros for long.
std::string PatternBytes(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    return s;
}

// Chunk numbers start at 1, so chunk i of a split lives under CreateChunkFileName(i) in the output
// folder.
std::filesystem::path ChunkPath(const std::filesystem::path& folder, uint64 i) {
    return folder / PGXFileUtils::CreateChunkFileName(i).GetUTF8String();
}

TEST(ChunkNameTest, Names) {
    EXPECT_EQ(PGXFileUtils::CreateChunkFileName(1).GetUTF8String(), "Chunk_1.lkfchunk");
    EXPECT_EQ(PGXFileUtils::CreateChunkFileName(12).GetUTF8String(), "Chunk_12.lkfchunk");
    // The largest uint64 must print in full, with no sign or truncation.
    EXPECT_EQ(PGXFileUtils::CreateChunkFileName(18446744073709551615ULL).GetUTF8String(),
              "Chunk_18446744073709551615.lkfchunk");
}

TEST(SplitFileTest, ChunkBoundaries) {
    struct Case {
        std::uint64_t size, chunk;
        std::vector<std::uint64_t> chunkSizes;
    };
    // Each case gives the source size, the chunk size and the sizes the chunks must have in order;
    // an empty source must make no chunk at all. For example, 10 bytes in chunks of 3 gives 3, 3,
    // 3 and 1.
    const Case cases[] = {
        {0, kChunk, {}},
        {1, kChunk, {1}},
        {kChunk - 1, kChunk, {kChunk - 1}},
        {kChunk, kChunk, {kChunk}},
        {kChunk + 1, kChunk, {kChunk, 1}},
        {10485760, kChunk, {kChunk, kChunk}},
        {12000000, kChunk, {kChunk, kChunk, 1514240}},
        {10, 3, {3, 3, 3, 1}},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        const std::string source = PatternBytes(c.size);
        testsupport::WriteFile(home.Root() / "in.pdf", source);
        auto out = home.Root() / "chunks";
        std::filesystem::create_directories(out);
        // Starts at 99 so a split that writes nothing still has to set the count to 0.
        uint64 count = 99;
        ASSERT_EQ(0, PGXFileUtils::SplitFile(IDFile(home.Root() / "in.pdf"), IDFile(out), c.chunk, count)) << c.size;
        EXPECT_EQ(count, c.chunkSizes.size()) << c.size;
        std::string joined;
        for (uint64 i = 1; i <= c.chunkSizes.size(); ++i) {
            EXPECT_EQ(std::filesystem::file_size(ChunkPath(out, i)), c.chunkSizes[i - 1]) << c.size << " chunk " << i;
            joined += testsupport::ReadFile(ChunkPath(out, i));
        }
        // One chunk past the expected count must not exist, which catches an empty trailing chunk.
        EXPECT_FALSE(std::filesystem::exists(ChunkPath(out, c.chunkSizes.size() + 1))) << c.size;
        EXPECT_TRUE(joined == source) << c.size;
    }
}

// A sparse file of 5 GiB: positions past 4 GiB are reached and the count is right. The
// chunks of zero bytes are holes as well, so the test uses next to no disk.
TEST(SplitFileTest, FileOfFiveGiB) {
    testsupport::TempHome home;
    const std::uint64_t size = 5ULL << 30;
    // Just past 4 GiB, where a 32-bit offset would wrap. 4294967297 / 5242880 is 819 with
    // remainder 1048577, so the mark lands in chunk 820 at offset 1048577.
    const std::uint64_t markAt = (4ULL << 30) + 1;
    auto src = home.Root() / "big.pdf";
    {
        int fd = ::open(src.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        // ftruncate extends the file as a hole, so only the two marked bytes take disk space.
        ASSERT_EQ(0, ::ftruncate(fd, static_cast<off_t>(size)));
        ASSERT_EQ(1, ::pwrite(fd, "M", 1, static_cast<off_t>(markAt)));
        ASSERT_EQ(1, ::pwrite(fd, "E", 1, static_cast<off_t>(size - 1)));
        ::close(fd);
    }
    auto out = home.Root() / "chunks";
    std::filesystem::create_directories(out);
    uint64 count = 0;
    ASSERT_EQ(0, PGXFileUtils::SplitFile(IDFile(src), IDFile(out), kChunk, count));
    // 5 GiB / 5 MiB is exactly 1024 full chunks, with no short tail.
    EXPECT_EQ(count, 1024u);
    for (uint64 i = 1; i <= 1024; ++i) ASSERT_EQ(std::filesystem::file_size(ChunkPath(out, i)), kChunk) << i;
    EXPECT_FALSE(std::filesystem::exists(ChunkPath(out, 1025)));

    auto byteAt = [&](uint64 chunk, std::uint64_t offset) {
        std::string bytes = testsupport::ReadFile(ChunkPath(out, chunk));
        return bytes.at(offset);
    };
    EXPECT_EQ(byteAt(markAt / kChunk + 1, markAt % kChunk), 'M');
    // The byte before the mark must still be zero, so the mark is at its exact offset and not
    // shifted by one.
    EXPECT_EQ(byteAt(markAt / kChunk + 1, markAt % kChunk - 1), '\0');
    EXPECT_EQ(byteAt(1024, kChunk - 1), 'E');
    struct stat st {};
    ASSERT_EQ(0, ::stat(ChunkPath(out, 1).c_str(), &st));
    // st_blocks counts 512-byte units; chunk 1 is all zeros, so it must be stored with holes to
    // stay below one chunk of real blocks.
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, kChunk) << "a chunk of zeros takes no disk";
}

TEST(SplitFileTest, Failures) {
    testsupport::TempHome home;
    testsupport::WriteFile(home.Root() / "in.pdf", "data");
    std::filesystem::create_directories(home.Root() / "out");
    // Set to 7 before each call so the test can see that a failed split clears the count.
    uint64 count = 7;
    EXPECT_EQ(1, PGXFileUtils::SplitFile(IDFile(home.Root() / "none.pdf"), IDFile(home.Root() / "out"), kChunk, count));
    EXPECT_EQ(count, 0u);
    count = 7;
    EXPECT_EQ(1, PGXFileUtils::SplitFile(IDFile(home.Root() / "in.pdf"), IDFile(home.Root() / "nowhere"), kChunk, count));
    EXPECT_EQ(count, 0u);
    // The chunk's name is taken by a folder: it cannot be opened for writing, even by root.
    std::filesystem::create_directories(home.Root() / "out" / "Chunk_1.lkfchunk");
    EXPECT_EQ(1, PGXFileUtils::SplitFile(IDFile(home.Root() / "in.pdf"), IDFile(home.Root() / "out"), kChunk, count));
    EXPECT_EQ(count, 0u);
    std::vector<std::string> expected = {
        "The source file doesn't exist in SplitFile().",
        "The destination folder doesn't exist in SplitFile().",
        "Couldn't open new chunkFile in SplitFile().",
    };
    // Each failure logs exactly one message, in the same order as the calls above.
    EXPECT_EQ(LogMessages(home), expected);
}

// A chunk folder that cannot be made names the folder and the system's reason (a file where a
// folder belongs: root may write anywhere else).
TEST(ChunkFolderTest, AFolderThatCannotBeMadeIsNamedWithTheSystemsReason) {
    const auto chunks = [](const testsupport::TempHome& home) {
        // Both cases must report this innermost folder as the one that failed, even when the file
        // sits at a higher level.
        return SupportFolder(home) / "CC19" / "Tolva_TemporaryItems" / "ChunkedUploads";
    };
    const struct {
        const char* what;
        std::function<std::filesystem::path(const testsupport::TempHome&)> file;  // made a file
    } cases[] = {
        {"caches folder is a file",
         [](const testsupport::TempHome& home) { return SupportFolder(home) / "CC19"; }},
        {"chunk folders' parent is a file", chunks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        // Putting a file where a folder belongs fails with ENOTDIR for any user, root included.
        testsupport::WriteFile(c.file(home), "x");
        IDFile folder;
        pgx::FolderFailure failure;
        EXPECT_NE(0, PGXFileUtils::CreateUniqueChunkedFileFolder("guts", folder, &failure));
        EXPECT_EQ(failure.folder, chunks(home));
        EXPECT_EQ(pgx::SystemErrorText(failure.error), "Not a directory");
    }
}

TEST(ChunkFolderTest, FreshMachineGetsEveryLevel) {
    testsupport::TempHome home;
    IDFile first, second;
    ASSERT_EQ(0, PGXFileUtils::CreateUniqueChunkedFileFolder("guts", first));
    // A second call with the same prefix must give a different folder, not reuse the first.
    ASSERT_EQ(0, PGXFileUtils::CreateUniqueChunkedFileFolder("guts", second));
    auto parent = SupportFolder(home) / "CC19" / "Tolva_TemporaryItems" / "ChunkedUploads";
    for (const IDFile* f : {&first, &second}) {
        EXPECT_EQ(f->GetPath().parent_path(), parent);
        EXPECT_TRUE(std::filesystem::is_directory(f->GetPath()));
        std::smatch m;
        std::string name = f->GetPath().filename().string();
        // Names are the prefix, an underscore and a number, which must fall in 1000..19999.
        ASSERT_TRUE(std::regex_match(name, m, std::regex(R"(guts_(\d+))"))) << name;
        int n = std::stoi(m[1]);
        EXPECT_GE(n, 1000);
        EXPECT_LE(n, 19999);
    }
    EXPECT_NE(first, second);
}

}  // namespace

namespace {

// The last free number is found; with every name taken no chunk folder can be made, and that
// is told as making any of them would say it.
TEST(ChunkFolderTest, TheLastFreeNumberIsFound) {
    testsupport::TempHome home;
    auto parent = SupportFolder(home) / "CC19" / "Tolva_TemporaryItems" / "ChunkedUploads";
    std::filesystem::create_directories(parent);
    // Every name in 1000..19999 except 12345 is taken, so a search that gives up before trying all
    // numbers would fail here.
    for (int n = 1000; n <= 19999; ++n) {
        if (n == 12345) continue;
        ASSERT_EQ(0, ::mkdir((parent / ("cover_" + std::to_string(n))).c_str(), 0755));
    }
    IDFile out;
    ASSERT_EQ(0, PGXFileUtils::GetUniqueRandomFolder(IDFile(parent), "cover", out));
    EXPECT_EQ(out.GetPath(), parent / "cover_12345");
    ASSERT_EQ(0, ::mkdir((parent / "cover_12345").c_str(), 0755));
    // With all 19000 names taken the search returns 1 rather than reusing an existing folder.
    EXPECT_EQ(1, PGXFileUtils::GetUniqueRandomFolder(IDFile(parent), "cover", out)) << "every name taken";
    pgx::FolderFailure failure;
    // Creating a chunk folder reports the parent and EEXIST, the same reason that making any one
    // of the taken names would give.
    EXPECT_NE(0, PGXFileUtils::CreateUniqueChunkedFileFolder("cover", out, &failure));
    EXPECT_EQ(failure.folder, parent);
    EXPECT_EQ(pgx::SystemErrorText(failure.error), "File exists");
}

}  // namespace
