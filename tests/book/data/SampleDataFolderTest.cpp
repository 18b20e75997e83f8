// The sample data folder of the repository loads, and its tables fit together.
#include <gtest/gtest.h>

#include <set>

#include "BookDataTestKit.h"
#include "book/data/PGXBookData.h"
#include "book/data/PGXProductTables.h"
#include "host/HostSession.h"
#include "host/StringTables.h"

namespace {

// The repository's sample folder. Each test copies it, so the tests never change it.
const std::filesystem::path kSample = std::filesystem::path(PGX_SOURCE_DIR) / "data" / "book";

// Reads a name table and returns its codes. It fails the test on any empty text, and on duplicate
// codes, which leave the set smaller than the row count.
std::set<std::string> Codes(const std::filesystem::path& file) {
    std::vector<PGXCodeTextPair> t;
    PGXTableText::ReadNameTable(testsupport::ReadFile(file), t);
    std::set<std::string> codes;
    for (const auto& e : t) {
        EXPECT_FALSE(e.text.empty()) << file;
        codes.insert(e.code.GetUTF8String());
    }
    EXPECT_EQ(codes.size(), t.size()) << "duplicate code in " << file;
    return codes;
}

// Before each test, three English URL strings are registered in the string tables.
class SampleDataFolder : public bookdatatest::BookDataTest {
protected:
    void SetUp() override {
        BookDataTest::SetUp();
        auto& t = host::StringTables::Instance();
        t.Add("enUS", "0x16f100kCreateAccountURL", "https://www.tolva.invalid/join");
        t.Add("enUS", "0x16f100kForgotPasswordURL", "https://www.tolva.invalid/password");
        t.Add("enUS", "0x16f100kVolumePricingURL", "https://www.tolva.invalid/pricing");
    }
};

TEST_F(SampleDataFolder, LoadsAndEveryRowHasNames) {
    std::filesystem::create_directories(Support());
    // The whole sample folder is copied into the data folder before loading.
    std::filesystem::copy(kSample, DataFolder(), std::filesystem::copy_options::recursive);
    PGXBookData d;
    d.LoadBookData();
    // A failed load reports its last log line, and a successful load must leave the log empty.
    ASSERT_TRUE(d.GetIsBookDataValid()) << (fLog.empty() ? "" : fLog.back());
    EXPECT_TRUE(fLog.empty()) << fLog.front();

    // Table kind 1 holds the sizes, the same codes that BookSizeNames.txt lists in the next test.
    for (uint64 s = 0; s < d.GetNameCount(1); ++s) {
        WideString size;
        ASSERT_EQ(d.GetCodeByIndex(s, 1, size), 0);
        const auto covers = d.GetAvailableCoverTypeIndexes(s, 0xFFFFFFFFull);
        EXPECT_FALSE(covers.empty()) << size.GetUTF8String();
        for (uint64 c : covers) {
            for (uint64 p : d.GetAvailablePaperTypeIndexes(s, c)) {
                EXPECT_GT(d.GetMinPageCount(s, p, c), 0) << size.GetUTF8String();
                uint32 user = 0, mfg = 0;
                // Each size, cover and paper combination must have its page-count values and a
                // nonzero user value.
                EXPECT_EQ(d.GetPageCountModVals(s, p, c, user, mfg), 0);
                EXPECT_GT(user, 0u);
                WideString paper;
                // Kind 2 gives the paper code whose thickness is checked.
                d.GetCodeByIndex(p, 2, paper);
                EXPECT_GT(d.GetPaperThickness(paper), 0.0) << paper.GetUTF8String();
            }
        }
        EXPECT_FALSE(d.GetBookTypeValue(size).empty()) << size.GetUTF8String();
        EXPECT_FALSE(d.GetBookMinPagesValue(size).empty()) << size.GetUTF8String();
    }
}

TEST_F(SampleDataFolder, NamesComeFromTheUILanguageOrEnglish) {
    std::filesystem::create_directories(Support());
    std::filesystem::copy(kSample, DataFolder(), std::filesystem::copy_options::recursive);
    struct Case {
        const char* language;
        const char* folder;
    } cases[] = {{"enUS", "enUS"}, {"deDE", "deDE"}, {"frFR", "frFR"}, {"esES", "esES"}, {"ptBR", "ptBR"},
                 {"nlNL", "nlNL"}, {"itIT", "itIT"}, {"enGB", "enUS"}, {"jaJP", "enUS"}};
    for (const auto& c : cases) {
        // Each case sets its UI language on a fresh session before loading.
        host::Session session;
        ASSERT_TRUE(session.SetUILanguage(c.language)) << c.language;
        PGXBookData d;
        d.LoadBookData();
        ASSERT_TRUE(d.GetIsBookDataValid()) << c.language;
        std::vector<PGXCodeTextPair> expected;
        PGXTableText::ReadNameTable(testsupport::ReadFile(kSample / "Locales" / c.folder / "UI" / "BookSizeNames.txt"),
                                    expected);
        WideString name;
        ASSERT_EQ(d.GetLocalizedNameByIndex(0, 1, name), 0);
        // The first size's name must match the first row of that language's BookSizeNames.txt.
        EXPECT_EQ(name, expected.at(0).text) << c.language;
    }
}

TEST(SampleDataFolderFiles, EveryLanguageNamesTheSameCodes) {
    const char* files[] = {"CoverNames.txt", "PaperNames.txt", "BookSizeNames.txt"};
    for (const char* file : files) {
        // English is the reference, and each other language must list exactly the same codes in
        // each of the three files.
        const auto en = Codes(kSample / "Locales" / "enUS" / "UI" / file);
        EXPECT_FALSE(en.empty()) << file;
        for (const char* lang : {"deDE", "frFR", "esES", "ptBR", "nlNL", "itIT"})
            EXPECT_EQ(Codes(kSample / "Locales" / lang / "UI" / file), en) << lang << " " << file;
    }
    // Every size has a CoverInfo file, and the codes the issue names are there.
    const auto sizes = Codes(kSample / "Locales" / "enUS" / "UI" / "BookSizeNames.txt");
    // Each size code needs a CoverInfo file named after the code.
    for (const auto& s : sizes) EXPECT_TRUE(std::filesystem::exists(kSample / "CoverInfo" / (s + ".txt"))) << s;
    // These codes, including the ones with "%", must appear exactly once.
    for (const char* s : {"large_square", "flat%large_square", "standard_portrait", "trade%trade", "magazine"})
        EXPECT_EQ(sizes.count(s), 1u) << s;
}

}  // namespace
