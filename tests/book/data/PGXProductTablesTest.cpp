// Reading the product tables of the data folder.
#include <gtest/gtest.h>

#include "BookDataTestKit.h"
#include "book/data/PGXBookData.h"
#include "book/data/PGXProductTables.h"

namespace {
using bookdatatest::BookDataTest;
using bookdatatest::CoverLine;

std::string U8(const WideString& w) { return w.GetUTF8String(); }

// Only rows with both a code and text are kept. The third field is dropped, and the row with an
// empty code, the row without a tab and the blank line are all skipped. Codes are lowercased but
// not trimmed; text loses its trailing blanks.
TEST(PGXTableText, NameFileQuirks) {
    std::vector<PGXCodeTextPair> t;
    PGXTableText::ReadNameTable("ABC\tHardcover Name\textra\n\tno code\nno tab\n\n  Lead\tKeeps lead  \t \n", t);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(U8(t[0].code), "abc");
    EXPECT_EQ(U8(t[0].text), "Hardcover Name");
    EXPECT_EQ(U8(t[1].code), "  lead");  // leading blanks stay, only capitals are lowered
    EXPECT_EQ(U8(t[1].text), "Keeps lead");
}

// Unlike name tables, this reader keeps a row whose code is empty. It keeps codes in their written
// case and keeps duplicates in file order. The line with only a code is dropped.
TEST(PGXTableText, CodeValueTablesKeepEmptyCodesAndDuplicates) {
    std::vector<PGXCodeTextPair> t;
    PGXTableText::ReadCodeValueTable("\ttrade\nTrade\tphoto\nTrade\tsecond\nalone\n", t);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(U8(t[0].code), "");
    EXPECT_EQ(U8(t[0].text), "trade");
    EXPECT_EQ(U8(t[1].code), "Trade");  // codes as written
    EXPECT_EQ(U8(t[2].text), "second");
}

// Values are cut toward zero: 9.9 gives 9, 0.0045 gives 0 and -3.5 gives -3. Text that is not a
// number stores 0. The second line of each run has no code and is skipped, so each run yields one
// row.
TEST(PGXTableText, PaperThicknessIsCutToWholeNumbers) {
    struct Case {
        const char* value;
        double stored;
    } cases[] = {{"9.9", 9.0}, {"0.0045", 0.0}, {"12.7", 12.0}, {"40", 40.0}, {"-3.5", -3.0}, {"abc", 0.0}};
    for (const auto& c : cases) {
        std::vector<PGXPaperData> t;
        PGXTableText::ReadPaperThicknessTable(std::string("p\t") + c.value + "\n\tskipped\n", t);
        ASSERT_EQ(t.size(), 1u) << c.value;
        EXPECT_EQ(t[0].thickness, c.stored) << c.value;
    }
}

// Rows split at line feeds, and a carriage return before one is removed. Trailing white space is
// cut, including tabs, vertical tab and form feed, while leading blanks stay. The empty third line
// still counts as a row with one empty field.
TEST(PGXTableText, LineEndsAndTrailingBlanks) {
    const auto rows = PGXTableText::SplitRows("a\tb\r\nc\t\t\r\n\n d \v\f");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].size(), 2u);
    EXPECT_EQ(rows[1].size(), 1u);  // trailing tabs are trailing white space
    EXPECT_EQ(rows[2].size(), 1u);
    EXPECT_EQ(rows[3][0], " d");
}

// Rows for one size whose cover and paper match after lowercasing are merged into the first row's
// place. The merged minimum is the smaller (20 against 24) and the maximum the larger (240 against
// 100). The moduli stay those of the first row, 4 and 2, not the later 6 and 6.
TEST(PGXCoverInfoTest, MergesRowsOfOnePairAndKeepsFirstModuli) {
    PGXCoverInfo info;
    const std::string text = CoverLine("HardCover", "20", "100", "Premium", "4", "2") +
                             CoverLine("hardcover", "24", "240", "premium", "6", "6") +
                             CoverLine("softcover", "20", "60", "premium", "2", "2");
    ASSERT_EQ(info.LoadCoverInfoText("large_square", text, "test"), 0);
    PGXCoverInfoRows rows;
    ASSERT_EQ(info.GetRowsForSizeCode(WideString("large_square"), rows), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(U8(rows[0].GetCoverCode()), "hardcover");
    EXPECT_EQ(U8(rows[0].GetPaperCode()), "premium");
    EXPECT_EQ(rows[0].GetMinPages(), 20);
    EXPECT_EQ(rows[0].GetMaxPages(), 240);
    EXPECT_EQ(rows[0].GetMfgPageCountModVal(), 4u);
    EXPECT_EQ(rows[0].GetUserPageCountModVal(), 2u);
    // A failed lookup does not clear the vector it was given.
    EXPECT_EQ(info.GetRowsForSizeCode(WideString("nope"), rows), 1);
    EXPECT_EQ(rows.size(), 2u);  // untouched
}

TEST(PGXCoverInfoTest, LineShapes) {
    struct Case {
        std::string text;
        int32 result;
        size_t rows;
    } cases[] = {
        {CoverLine("a", "1", "2", "p", "1", "1"), 0, 1},
        // 24 fields: the file fails, rows read before stay
        {CoverLine("a", "1", "2", "p", "1", "1") + "a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\tq\tr\ts\tt\tu\tv\tw\tx\n",
         1, 1},
        // fields past 25 that are empty do not count, and do no harm
        {CoverLine("a", "1", "2", "p", "1", "1").substr(0, CoverLine("a", "1", "2", "p", "1", "1").size() - 1) +
             "\t\t\t\n",
         0, 1},
        {"\n   \n\r\n", 0, 0},
    };
    // Each case uses a fresh object so no rows carry over. The result and the row count are
    // checked apart because a failed file can still leave rows.
    for (const auto& c : cases) {
        PGXCoverInfo info;
        EXPECT_EQ(info.LoadCoverInfoText("s", c.text, "test"), c.result) << c.text;
        PGXCoverInfoRows rows;
        info.GetRowsForSizeCode(WideString("s"), rows);
        EXPECT_EQ(rows.size(), c.rows) << c.text;
    }
}

// A modulus of 0 or below is stored as 1, so 0 and -4 both become 1. A row whose minimum exceeds
// its maximum is skipped at load. Each of the two is logged with the source name and a line number
// that counts from 1.
TEST_F(BookDataTest, ZeroModulusAndInvertedLimitsAreMadeSafe) {
    PGXCoverInfo info;
    const std::string text = CoverLine("a", "20", "100", "p", "0", "-4") + CoverLine("b", "200", "100", "p", "2", "2");
    ASSERT_EQ(info.LoadCoverInfoText("s", text, "file.txt"), 0);
    PGXCoverInfoRows rows;
    info.GetRowsForSizeCode(WideString("s"), rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].GetUserPageCountModVal(), 1u);
    EXPECT_EQ(rows[0].GetMfgPageCountModVal(), 1u);
    // With a modulus of 1, any count in range passes. 101 fails only because it is above the
    // maximum of 100.
    EXPECT_TRUE(rows[0].IsPageCountAllowed(21));
    EXPECT_FALSE(rows[0].IsPageCountAllowed(101));
    // AddRow refuses the same inverted limits, a minimum of 10 over a maximum of 5, with 1.
    EXPECT_EQ(info.AddRow("s", "c", "p", 10, 5, 0, 0), 1);
    EXPECT_TRUE(Logged("minimum page count above its maximum skipped: \"file.txt\" line 2"));
    EXPECT_TRUE(Logged("without a page-count modulus taken as 1: \"file.txt\" line 1"));
}

// The folder form reads the upper-case .TXT file and takes its size code lowercased from the file
// name, so Large_Square.TXT becomes large_square. The .csv and .doc files are not read, so the
// short line in broken.doc does no harm.
TEST_F(BookDataTest, CoverInfoFolderReadsTxtFilesOnly) {
    Write(DataFolder() / "CoverInfo" / "Large_Square.TXT", CoverLine("hc", "20", "100", "p", "2", "2"));
    Write(DataFolder() / "CoverInfo" / "trade.csv", CoverLine("hc", "20", "100", "p", "2", "2"));
    Write(DataFolder() / "CoverInfo" / "broken.doc", "short line\n");
    PGXCoverInfo info(IDFile(DataFolder() / "CoverInfo"));
    EXPECT_TRUE(info.IsValid());
    EXPECT_TRUE(info.HasSizeCode(WideString("large_square")));
    EXPECT_FALSE(info.HasSizeCode(WideString("trade")));

    // A single malformed .txt file makes the whole folder invalid.
    Write(DataFolder() / "CoverInfo" / "zzz.txt", "short line\n");
    PGXCoverInfo bad(IDFile(DataFolder() / "CoverInfo"));
    EXPECT_FALSE(bad.IsValid());

    // A folder that does not exist gives valid info with no sizes.
    PGXCoverInfo empty(IDFile(DataFolder() / "Nothing"));
    EXPECT_TRUE(empty.IsValid());
}

// --- The whole load ---------------------------------------------------------------------

class LoadBookDataTest : public BookDataTest {
protected:
    // Writes a complete data folder: one cover-info file and six tables. bom goes before the first
    // line and eol after every line of the line-based tables. The cover-info file always uses
    // CoverLine's own form.
    void LayOut(const std::string& bom = "", const std::string& eol = "\n") {
        auto lines = [&](std::initializer_list<std::string> ls) {
            std::string s = bom;
            for (const auto& l : ls) s += l + eol;
            return s;
        };
        Write(DataFolder() / "CoverInfo" / "large_square.txt",
              CoverLine("hardcover", "20", "100", "premium_paper", "2", "2"));
        const auto ui = DataFolder() / "Locales" / "enUS" / "UI";
        // HardCover is written in capitals; the byte order mark test below finds it as hardcover.
        Write(ui / "CoverNames.txt", lines({"HardCover\tHardcover", "softcover\tSoftcover"}));
        Write(ui / "PaperNames.txt", lines({"premium_paper\tPremium"}));
        Write(ui / "BookSizeNames.txt", lines({"large_square\tLarge Square"}));
        Write(DataFolder() / "PaperThickness.txt", lines({"premium_paper\t4.8"}));
        Write(DataFolder() / "BookTypes.txt", lines({"large_square\tphoto"}));
        Write(DataFolder() / "BookMinPgs.txt", lines({"large_square\t20"}));
    }
};

// 4.8 comes back as 4 under the truncation rule. A successful load without an override file raises
// no alert.
TEST_F(LoadBookDataTest, LoadsEveryTable) {
    LayOut();
    PGXBookData d;
    EXPECT_FALSE(d.GetIsBookDataValid());
    d.LoadBookData();
    // On failure, the last log line is printed to show why.
    ASSERT_TRUE(d.GetIsBookDataValid()) << (fLog.empty() ? "" : fLog.back());
    EXPECT_EQ(d.GetNameCount(0), 2u);
    EXPECT_EQ(d.GetNameCount(1), 1u);
    EXPECT_EQ(d.GetNameCount(2), 1u);
    EXPECT_EQ(d.GetPaperThickness(WideString("premium_paper")), 4.0);
    EXPECT_EQ(U8(d.GetBookTypeValue(WideString("large_square"))), "photo");
    EXPECT_EQ(U8(d.GetBookMinPagesValue(WideString("large_square"))), "20");
    EXPECT_TRUE(fAlerts.empty());

    d.LoadBookData();  // a second load gives the same tables, nothing doubled
    EXPECT_EQ(d.GetNameCount(0), 2u);
    // ClearBookData empties the tables and marks the data invalid again.
    d.ClearBookData();
    EXPECT_FALSE(d.GetIsBookDataValid());
    EXPECT_EQ(d.GetNameCount(0), 0u);
}

// With a byte order mark before the first code, the first cover is still found as hardcover at
// index 0, so the mark is not read as part of the code.
TEST_F(LoadBookDataTest, ByteOrderMarkAndCRLFReadAlike) {
    LayOut("\xEF\xBB\xBF", "\r\n");
    PGXBookData d;
    d.LoadBookData();
    ASSERT_TRUE(d.GetIsBookDataValid());
    WideString name;
    ASSERT_EQ(d.GetLocalizedNameFromCode(WideString("hardcover"), 0, name), 0);
    EXPECT_EQ(U8(name), "Hardcover");
    WideString code;
    EXPECT_EQ(d.GetCodeByIndex(0, 0, code), 0);
    EXPECT_EQ(U8(code), "hardcover");
}

// Each case rebuilds a full folder, removes one piece and expects the load to fail with no tables
// and that piece's own log line. An empty entry removes the whole data folder. Removing the locale
// folder yields the path-joining line rather than a missing-file line.
TEST_F(LoadBookDataTest, MissingFilesFailTheLoadWithTheirLine) {
    struct Case {
        const char* remove;
        const char* line;
    } cases[] = {
        {"CoverInfo", "Could not find the CoverInfo file at: "},
        {"Locales/enUS/UI/CoverNames.txt", "Could not find the cover names file at: "},
        {"Locales/enUS/UI/PaperNames.txt", "Could not find paper names file at: "},
        {"Locales/enUS/UI/BookSizeNames.txt", "Could not book size names file at: "},
        {"PaperThickness.txt", "Could not paper thickness file at: "},
        {"BookTypes.txt", "Could not book type file at: "},
        {"BookMinPgs.txt", "Could not find BookMinPgs file at: "},
        {"Locales/enUS", "PGXAppendPath error in PGXBookData::LoadBookData() appending \"CoverNames.txt\" and more!"},
        {"", "Tolva Data folder missing in PGXBookData::LoadBookData()."},
    };
    for (const auto& c : cases) {
        // Starting each case from nothing keeps an earlier removal from carrying over.
        std::filesystem::remove_all(DataFolder());
        LayOut();
        std::filesystem::remove_all(std::string(c.remove).empty() ? DataFolder() : DataFolder() / c.remove);
        // Clearing the log keeps an earlier case's line from satisfying Logged.
        fLog.clear();
        PGXBookData d;
        d.LoadBookData();
        EXPECT_FALSE(d.GetIsBookDataValid()) << c.remove;
        EXPECT_EQ(d.GetNameCount(0), 0u) << c.remove;
        EXPECT_TRUE(Logged(c.line)) << c.remove;
    }
}

// The handler declines by returning 0 with fresh false. Only calls for files that truly do not
// exist are counted, and each case expects exactly one. For the missing BookTypes.txt, the logged
// line names the table loader rather than the file.
TEST_F(LoadBookDataTest, DeclinedRecoveryStillFailsTheLoad) {
    struct Case {
        const char* remove;
        const char* line;
    } cases[] = {
        {"CoverInfo", "Could not find the CoverInfo file at: "},
        {"BookTypes.txt", "LoadBookTypeData() failed to load fBookTypesArr in PGXBookData::LoadBookData()."},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(DataFolder());
        LayOut();
        std::filesystem::remove_all(DataFolder() / c.remove);
        int asked = 0;
        PGXBookDataEnv::SetMissingHandler([&](const IDFile& f, bool&, bool& fresh) -> int32 {
            fresh = false;
            if (!std::filesystem::exists(f.GetPath())) ++asked;
            return 0;  // the user declined the download
        });
        fLog.clear();
        PGXBookData d;
        d.LoadBookData();
        EXPECT_EQ(asked, 1) << c.remove;
        EXPECT_FALSE(d.GetIsBookDataValid()) << c.remove;
        EXPECT_TRUE(Logged(c.line)) << c.remove;
    }
}

// An installer returning nonzero fails the load even though every file is present.
TEST_F(LoadBookDataTest, PresetFailureFailsTheLoad) {
    LayOut();
    PGXBookDataEnv::SetPresetInstaller([] { return 1; });
    PGXBookData d;
    d.LoadBookData();
    EXPECT_FALSE(d.GetIsBookDataValid());
    EXPECT_TRUE(Logged("PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary() failed in PGXBookData::LoadBookData()."));
}

// A malformed second cover-info file invalidates the cover data, and the load fails with it.
TEST_F(LoadBookDataTest, BrokenCoverInfoFailsTheLoad) {
    LayOut();
    Write(DataFolder() / "CoverInfo" / "trade.txt", "a\tb\n");
    PGXBookData d;
    d.LoadBookData();
    EXPECT_FALSE(d.GetIsBookDataValid());
    EXPECT_TRUE(Logged("fCoverData is not valid in PGXBookData::LoadBookData()."));
}

// When the handler reports a fresh download, the load starts over once. The first pass's tables
// are dropped, so the cover names are not doubled.
TEST_F(LoadBookDataTest, FreshDataFolderStartsTheLoadOverOnce) {
    LayOut();
    std::filesystem::remove(DataFolder() / "BookTypes.txt");
    int downloads = 0;
    PGXBookDataEnv::SetMissingHandler([&](const IDFile& f, bool& attempted, bool& fresh) -> int32 {
        fresh = false;
        // Files that are present pass through with fresh false and no download counted.
        if (std::filesystem::exists(f.GetPath())) return 0;
        attempted = true;
        ++downloads;
        // Writes the missing file so the restarted pass can read it.
        Write(DataFolder() / "BookTypes.txt", "large_square\tphoto\n");
        fresh = true;
        return 0;
    });
    PGXBookData d;
    d.LoadBookData();
    EXPECT_EQ(downloads, 1);
    ASSERT_TRUE(d.GetIsBookDataValid());
    EXPECT_EQ(d.GetNameCount(0), 2u);  // not doubled by the first pass

    // A download in the second pass too ends the load without data.
    std::filesystem::remove(DataFolder() / "BookMinPgs.txt");
    // Reports every missing file as fresh without writing it. BookMinPgs.txt is still missing on
    // the restarted pass, so that pass reports a download too and the load ends empty.
    PGXBookDataEnv::SetMissingHandler([&](const IDFile& f, bool&, bool& fresh) -> int32 {
        fresh = !std::filesystem::exists(f.GetPath());
        return 0;
    });
    d.LoadBookData();
    EXPECT_FALSE(d.GetIsBookDataValid());
    EXPECT_EQ(d.GetNameCount(0), 0u);
}

// With an override file present, every complete load raises the information alert again: two
// loads, two alerts.
TEST_F(LoadBookDataTest, OverrideNoteAfterEveryCompleteLoad) {
    LayOut();
    Write(Desktop() / "debug_pgx_plugin_url_overrides.xml",
          "<url_overrides><validate_https>false</validate_https></url_overrides>");
    PGXBookData d;
    d.LoadBookData();
    d.LoadBookData();
    ASSERT_EQ(fAlerts.size(), 2u);
    EXPECT_EQ(fAlerts[0], "information: Debug URL overrides are enabled.");
}

}  // namespace
