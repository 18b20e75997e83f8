// The product queries over loaded tables.
#include <gtest/gtest.h>

#include "BookDataTestKit.h"
#include "book/data/PGXBookData.h"

namespace {
using bookdatatest::CoverLine;
// Index meaning "none". As a paper or cover it leaves that filter off, as the last minimum-page
// case and the availability lists show. As a size or a code index, it makes the query fail.
constexpr uint64 kNone = 0xFFFFFFFFull;

std::string U8(const WideString& w) { return w.GetUTF8String(); }

class ProductQueries : public bookdatatest::BookDataTest {
protected:
    // Lays out two sizes: five large_square rows and one trade row. The rows include a cover with
    // no name, nameless, and a paper with no name, bogus_paper, so the skipping of unnamed codes
    // can be checked. Cover index order is softcover 0, hardcover 1, dustjacket 2, twin 3; paper
    // is standard 0, premium 1; size is large_square 0, trade 1. twin shares softcover's text to
    // show which of two equal names wins.
    void SetUp() override {
        BookDataTest::SetUp();
        const auto ui = DataFolder() / "Locales" / "enUS" / "UI";
        Write(ui / "CoverNames.txt", "softcover\tSoftcover\nhardcover\tHardcover\ndustjacket\tDust Jacket\ntwin\tSoftcover\n");
        Write(ui / "PaperNames.txt", "standard_paper\tStandard\npremium_paper\tPremium\n");
        Write(ui / "BookSizeNames.txt", "large_square\tLarge Square\ntrade\tTrade\n");
        Write(DataFolder() / "CoverInfo" / "large_square.txt",
              CoverLine("hardcover", "24", "240", "premium_paper", "4", "2") +
                  CoverLine("softcover", "20", "100", "standard_paper", "2", "2") +
                  CoverLine("hardcover", "20", "200", "standard_paper", "6", "3") +
                  CoverLine("nameless", "20", "50", "standard_paper", "2", "2") +
                  CoverLine("dustjacket", "30", "300", "bogus_paper", "2", "2"));
        Write(DataFolder() / "CoverInfo" / "trade.txt", CoverLine("softcover", "32", "800", "standard_paper", "2", "2"));
        Write(DataFolder() / "PaperThickness.txt", "standard_paper\t4\n");
        Write(DataFolder() / "BookTypes.txt", "trade\ttrade\n");
        Write(DataFolder() / "BookMinPgs.txt", "trade\t32\n");
        d.LoadBookData();
        ASSERT_TRUE(d.GetIsBookDataValid());
    }
    PGXBookData d;
    const WideString ls{"large_square"}, standard{"standard_paper"}, premium{"premium_paper"}, hard{"hardcover"},
        empty{};
};

TEST_F(ProductQueries, NamesAndCodes) {
    WideString code("stale");
    // Softcover names both softcover and twin, and the first row wins. Passing a code where a name
    // is expected fails with 1 and empties the output.
    EXPECT_EQ(d.GetCodeFromLocalizedName(PMString("Softcover"), 0, code), 0);
    EXPECT_EQ(U8(code), "softcover");  // the first of two equal names
    EXPECT_EQ(d.GetCodeFromLocalizedName(WideString("softcover"), 0, code), 1);
    EXPECT_EQ(U8(code), "");

    uint64 index = 99;
    // HARDCOVER fails even though the table holds hardcover in lowercase, so this lookup compares
    // case exactly.
    EXPECT_EQ(d.GetIndexOfCode(WideString("HARDCOVER"), 0, index), 1);
    EXPECT_EQ(d.GetIndexOfCode(hard, 0, index), 0);
    EXPECT_EQ(index, 1u);

    PMString name("untouched");
    // An index equal to the count is one past the end, so it returns 1 and leaves the name as it
    // was.
    EXPECT_EQ(d.GetLocalizedNameByIndex(d.GetNameCount(0), 0, name), 1);
    EXPECT_EQ(name.GetUTF8String(), "untouched");
    EXPECT_EQ(d.GetLocalizedNameByIndex(2, 0, name), 0);
    EXPECT_EQ(name.GetUTF8String(), "Dust Jacket");
    EXPECT_FALSE(name.IsTranslatable());
    // The failed lookup by code keeps the name from the previous call.
    EXPECT_EQ(d.GetLocalizedNameFromCode(WideString("nope"), 2, name), 1);
    EXPECT_EQ(name.GetUTF8String(), "Dust Jacket");

    // Index and kind checks.
    struct Case {
        int32 index;
        uint32 kind;
        int32 result;
        const char* code;
    } cases[] = {{0, 1, 0, "large_square"}, {1, 2, 0, "premium_paper"}, {-1, 0, 1, ""}, {4, 0, 1, ""}, {0, 7, 1, ""}};
    for (const auto& c : cases) {
        WideString out("stale");
        EXPECT_EQ(d.GetCodeAtIndex(c.index, c.kind, out), c.result) << c.index << "/" << c.kind;
        EXPECT_EQ(U8(out), c.code) << c.index << "/" << c.kind;
    }
    WideString out("stale");
    // Unlike GetCodeAtIndex, GetCodeByIndex leaves its output untouched when it fails.
    EXPECT_EQ(d.GetCodeByIndex(kNone, 0, out), 1);
    EXPECT_EQ(U8(out), "stale");
    // Kind 3 has no table, so its count is zero.
    EXPECT_EQ(d.GetNameCount(3), 0u);

    std::vector<PMString> names;
    // Book size names come back in table order: Large Square, then Trade.
    d.GetBookSizeNames(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].GetUTF8String(), "Trade");
}

// Maximum over the rows that match the given filters, with null meaning no filter. With no filter
// it is 300, from the dustjacket row, whose paper has no name. With standard paper it is 200: the
// hardcover row beats softcover's 100 and nameless's 50. With premium and hardcover it is 240. A
// null or empty size gives 0.
TEST_F(ProductQueries, PageCounts) {
    EXPECT_EQ(d.GetMaxPageCount(&ls, nullptr, nullptr), 300);
    EXPECT_EQ(d.GetMaxPageCount(&ls, &standard, nullptr), 200);
    EXPECT_EQ(d.GetMaxPageCount(&ls, &premium, &hard), 240);
    EXPECT_EQ(d.GetMaxPageCount(&empty, &premium, &hard), 0);
    EXPECT_EQ(d.GetMaxPageCount(nullptr, &premium, &hard), 0);

    EXPECT_EQ(d.GetMinPageCount(&ls, &standard, &hard), 20);
    EXPECT_EQ(d.GetMinPageCount(&ls, &premium, &hard), 24);
    // The same queries take localized names, which are mapped back to codes. An unknown paper name
    // gives 0 rather than acting as no filter.
    const PMString lsName("Large Square"), stdName("Standard"), hardName("Hardcover"), unknown("Nope");
    EXPECT_EQ(d.GetMinPageCount(&lsName, &stdName, &hardName), 20);
    EXPECT_EQ(d.GetMinPageCount(&lsName, &unknown, &hardName), 0);
    EXPECT_EQ(d.GetMaxPageCount(&lsName, &stdName, nullptr), 200);

    struct Case {
        uint64 size, paper, cover;
        int32 min;
    } cases[] = {{0, 0, 1, 20}, {0, 1, 1, 24}, {kNone, 0, 1, 0}, {0, 9, 1, 0}, {5, 0, 1, 0}, {1, kNone, kNone, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(d.GetMinPageCount(c.size, c.paper, c.cover), c.min) << c.size << c.paper << c.cover;
}

TEST_F(ProductQueries, Moduli) {
    uint32 user = 77, mfg = 77;
    // On failure the outputs keep their earlier values, so user stays 77.
    EXPECT_EQ(d.GetPageCountModVals(&empty, &premium, &hard, user, mfg), 1);
    EXPECT_EQ(user, 77u);
    // The premium hardcover row was written with 4 then 2. It comes back as user 2 and
    // manufacturing 4, so CoverLine's fifth value is the manufacturing modulus and its sixth the
    // user one.
    EXPECT_EQ(d.GetPageCountModVals(&ls, &premium, &hard, user, mfg), 0);
    EXPECT_EQ(user, 2u);
    EXPECT_EQ(mfg, 4u);
    // By index this is large_square, standard, hardcover: that row's 6 and 3 give manufacturing 6
    // and user 3.
    EXPECT_EQ(d.GetPageCountModVals(uint64(0), uint64(0), uint64(1), user, mfg), 0);
    EXPECT_EQ(user, 3u);
    EXPECT_EQ(mfg, 6u);
    EXPECT_EQ(d.GetPageCountModVals(kNone, uint64(0), uint64(1), user, mfg), 1);
    const PMString unknown("Nope");
    // An unknown size name fails even with paper and cover left open.
    EXPECT_EQ(d.GetPageCountModVals(&unknown, nullptr, nullptr, user, mfg), 1);
}

TEST_F(ProductQueries, AvailabilityLists) {
    using V = std::vector<uint64>;
    // Row order, each cover once, a cover without a name left out.
    EXPECT_EQ(d.GetAvailableCoverTypeIndexes(&ls, nullptr), (V{1, 0, 2}));
    // With standard paper, softcover's row comes first, so index 0 precedes 1. The nameless row is
    // dropped.
    EXPECT_EQ(d.GetAvailableCoverTypeIndexes(&ls, &standard), (V{0, 1}));
    EXPECT_EQ(d.GetAvailableCoverTypeIndexes(uint64(0), kNone), (V{1, 0, 2}));
    // kNone as the size gives nothing, unlike kNone as the paper in the line above. Paper index 5
    // is out of range and also gives nothing.
    EXPECT_EQ(d.GetAvailableCoverTypeIndexes(kNone, uint64(0)), V{});
    EXPECT_EQ(d.GetAvailableCoverTypeIndexes(uint64(0), uint64(5)), V{});
    const PMString lsName("Large Square"), unknown("Nope"), hardName("Hardcover");
    EXPECT_EQ(d.GetAvailableCoverTypeIndexes(&lsName, &unknown), V{});
    EXPECT_EQ(d.GetAvailableCoverTypeIndexes(&empty, nullptr), V{});

    // Papers for large_square hardcover, in row order: premium from the first row, then standard.
    EXPECT_EQ(d.GetAvailablePaperTypeIndexes(&ls, &hard), (V{1, 0}));
    EXPECT_EQ(d.GetAvailablePaperTypeIndexes(&lsName, &hardName), (V{1, 0}));
    EXPECT_EQ(d.GetAvailablePaperTypeIndexes(uint64(0), uint64(2)), V{});  // its paper has no name

    // Every table index not in the given set, in index order. Members past the table, such as 99,
    // are ignored.
    EXPECT_EQ(d.GetCoverTypeIndexesExcept({}), (V{0, 1, 2, 3}));
    EXPECT_EQ(d.GetCoverTypeIndexesExcept({1, 3, 99}), (V{0, 2}));
    // Excluding 1 and 3 leaves Softcover and Dust Jacket, in that order.
    const auto names = d.GetCoverTypeNamesExcept({1, 3});
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].GetUTF8String(), "Dust Jacket");
    EXPECT_EQ(d.GetPaperTypeIndexesExcept({0}), (V{1}));
    EXPECT_EQ(d.GetPaperTypeNamesExcept({0})[0].GetUTF8String(), "Premium");
}

TEST_F(ProductQueries, OtherTables) {
    // A paper without a thickness row, and the empty code, both give 0.0. The other two tables
    // return their value text as written in the file.
    EXPECT_EQ(d.GetPaperThickness(standard), 4.0);
    EXPECT_EQ(d.GetPaperThickness(premium), 0.0);
    EXPECT_EQ(d.GetPaperThickness(empty), 0.0);
    EXPECT_EQ(U8(d.GetBookTypeValue(WideString("trade"))), "trade");
    EXPECT_EQ(U8(d.GetBookTypeValue(empty)), "");
    EXPECT_EQ(U8(d.GetBookMinPagesValue(WideString("trade"))), "32");
}

TEST_F(ProductQueries, CurrentBookSettings) {
    uint32 kind = 0;
    std::string size, paper, cover;
    int32 pages = 0;
    // This code-form call sets the paper to standard_paper, which the name-form call below keeps.
    d.SetCurrentBookSettings(2u, std::string("trade"), std::string("standard_paper"), std::string("softcover"),
                             int64(40));
    d.SetCurrentBookSettings(1u, PMString("Large Square"), PMString(""), PMString("Nope"), int64(60));
    d.GetCurrentBookSettings(kind, size, paper, cover, pages);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(size, "large_square");
    EXPECT_EQ(paper, "standard_paper");  // empty name: kept
    EXPECT_EQ(cover, "");                // unknown name: emptied
    EXPECT_EQ(pages, 60);

    // Index form: size 1 is trade. The kNone paper and the out-of-range cover 9 each empty their
    // code rather than keeping the earlier value.
    d.SetCurrentBookSettings(3u, uint64(1), kNone, uint64(9), int64(24));
    d.GetCurrentBookSettings(kind, size, paper, cover, pages);
    EXPECT_EQ(size, "trade");
    EXPECT_EQ(paper, "");
    EXPECT_EQ(cover, "");
    EXPECT_EQ(pages, 24);

    // ClearBookData resets the current settings along with the tables, so the large_square maximum
    // falls to 0.
    d.ClearBookData();
    d.GetCurrentBookSettings(kind, size, paper, cover, pages);
    EXPECT_EQ(kind, 0u);
    EXPECT_EQ(size, "");
    EXPECT_EQ(pages, 0);
    EXPECT_EQ(d.GetMaxPageCount(&ls, nullptr, nullptr), 0);
}

// Known legacy codes map to current ones. Unknown ones, HardCover and STDX among them, come back
// exactly as given, and a trailing blank is enough to miss a match. PassLegacyCode3 returns its
// input unchanged.
TEST(PGXLegacyCodesTest, Tables) {
    PGXBookData d;
    struct Case {
        std::string (PGXBookData::*convert)(const std::string&) const;
        const char* in;
        const char* out;
    } cases[] = {
        {&PGXBookData::ConvertLegacyCoverCode, "DJ", "dustjacket"},
        {&PGXBookData::ConvertLegacyCoverCode, "scns", "saddle"},
        {&PGXBookData::ConvertLegacyCoverCode, "HardCover", "HardCover"},
        {&PGXBookData::ConvertLegacyPaperCode, "premmatte", "premium_matte_paper"},
        {&PGXBookData::ConvertLegacyPaperCode, "ColorText", "color_text_paper"},
        {&PGXBookData::ConvertLegacyPaperCode, "STDX", "STDX"},
        {&PGXBookData::ConvertLegacySizeCode, "8.5X11", "letter"},
        {&PGXBookData::ConvertLegacySizeCode, "12x12", "large_square"},
        {&PGXBookData::ConvertLegacySizeCode, "12x12 ", "12x12 "},
        {&PGXBookData::PassLegacyCode3, "MiXed", "MiXed"},
    };
    // Each case calls its converter through a member pointer. The streamed input names any case
    // that fails.
    for (const auto& c : cases) EXPECT_EQ((d.*c.convert)(c.in), c.out) << c.in;
}

}  // namespace
