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
    EXPECT_EQ(pgx::kLeafcraft.StringKey("UnknownLoginFailure"), "0x16f100kUnknownLoginFailure");
    EXPECT_EQ(pgx::kPanelcraft.StringKey("X"), "0x184600kX");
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
    } cases[] = {{3, "de"}, {4, "fr"}, {6, "es"}, {7, "pt"}, {10, "nl"}, {11, "it"}, {1, "en"},
                 {39, "en"}, {40, "en"}, {0, "en"}, {2, "en"}, {12, "en"}, {-1, "en"}};
    for (const auto& c : cases) EXPECT_EQ(pgx::UILanguageCode(c.id), c.code) << c.id;
}

TEST(SharedFilesTest, TrimTable) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {" \t\r\n\v\f", ""}, {" 37\r\n", "37"}, {"a b", "a b"}, {"\nx\n", "x"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(pgx::TrimWhiteSpace(in), out) << in;
}

TEST(SharedFilesTest, TextReaderSkipsByteOrderMarkAndTranslatesLineEnds) {
    testsupport::TempHome home;
    testsupport::WriteFile(home.Root() / "a.txt", "\xEF\xBB\xBF" "ab\r\nc");
    testsupport::WriteFile(home.Root() / "b.txt", "\xEF\xBB");
    std::string text;
    ASSERT_TRUE(pgx::ReadTextFileUTF8(home.Root() / "a.txt", text));
    EXPECT_EQ(text, "ab\nc");
    ASSERT_TRUE(pgx::ReadTextFileUTF8(home.Root() / "b.txt", text));
    EXPECT_EQ(text, "\xEF\xBB");
    EXPECT_FALSE(pgx::ReadTextFileUTF8(home.Root() / "none.txt", text));
}

TEST(XmlFilesTest, SavedLikeATextModeStreamAndKeepsTheByteOrderMark) {
    testsupport::TempHome home;
    TiXmlDocument doc;
    doc.Parse("<?xml version=\"1.0\" encoding=\"UTF-8\" ?><R><A /><B>x</B></R>");
    auto p = home.Root() / "f.xml";
    ASSERT_TRUE(pgx::SaveXmlFileAtomic(doc, p));
    EXPECT_EQ(testsupport::ReadFile(p),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<R>\r\n    <A />\r\n    <B>x</B>\r\n</R>\r\n");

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

namespace {

TEST(ChunkFilesTest, NamesPerEdition) {
    EXPECT_EQ(pgx::ChunkFileName(pgx::kLeafcraft, 3), "Chunk_3.lkfchunk");
    EXPECT_EQ(pgx::ChunkFileName(pgx::kPanelcraft, 1), "Chunk_1.kvrnchunk");
}

TEST(ChunkFilesTest, RandomFolderFindsTheLastFreeNameAndKnowsWhenAllAreTaken) {
    testsupport::TempHome home;
    auto parent = home.Root() / "ChunkedFiles";
    for (unsigned n : {10u, 11u, 13u}) std::filesystem::create_directories(parent / ("guts_" + std::to_string(n)));
    for (int i = 0; i < 20; ++i) {
        auto found = pgx::UniqueRandomFolder(parent, "guts", 10, 4);
        ASSERT_TRUE(found);
        EXPECT_EQ(*found, parent / "guts_12");
    }
    std::filesystem::create_directories(parent / "guts_12");
    EXPECT_FALSE(pgx::UniqueRandomFolder(parent, "guts", 10, 4));
    EXPECT_FALSE(pgx::UniqueRandomFolder(parent, "guts", 10, 0));
    auto fresh = pgx::UniqueRandomFolder(parent, "cover");
    ASSERT_TRUE(fresh);
    unsigned n = static_cast<unsigned>(std::stoul(fresh->filename().string().substr(6)));
    EXPECT_GE(n, 1000u);
    EXPECT_LE(n, 19999u);
}

}  // namespace
