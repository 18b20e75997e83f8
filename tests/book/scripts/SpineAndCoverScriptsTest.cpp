// The spine width and cover bounds scripts: their data texts, our data folder's scripts on a
// few products, and runs that fail without leaving an earlier run's answers behind.
#include <algorithm>

#include "ScriptsTestKit.h"
#include "book/dialog/PGXSpineAndCoverScripts.h"

namespace {

using scriptstest::ScriptsTest;

// The same source folder that InstallSampleCoverScripts copies from, used to compare against the
// installed scripts.
const std::filesystem::path kSample = std::filesystem::path(PGX_SOURCE_DIR) / "data" / "book";

std::string Arg(const std::string& name) { return host::ScriptArgs::Instance().GetUTF8(name); }
// Separate from Arg, because an unset name and a name set to "" must be told apart.
bool Defined(const std::string& name) { return host::ScriptArgs::Instance().IsDefinedUTF8(name); }

// Headers are JavaScript literals: text values become quoted, escaped strings, and numbers are
// written as they are.
TEST(SpineAndCoverHeadersTest, PlainValuesKeepTheirBytesAndOthersAreLiterals) {
    PGXSpineRequest r{"square", "standard_paper", "softcover", 40, 20, 200};
    EXPECT_EQ(PGXSpineAndCoverScripts::BuildSpineWidthCalcHeader("/home/ann/Tolva Data", r),
              "var gData =\n{ \n"
              " rootDataPath:\"/home/ann/Tolva Data\",\n"
              " templateType:\"cover\",\n"
              " bookSizeCode:\"square\",\n"
              " paperTypeCode:\"standard_paper\",\n"
              " coverTypeCode:\"softcover\",\n"
              " pageCount:40,\n"
              " minPageCount:20,\n"
              " maxPageCount:200,\n"
              "}; \n\n");
    r.pageCount = -2;
    r.sizeCode = "a\"b\\c\nd";
    const std::string odd = PGXSpineAndCoverScripts::BuildSpineWidthCalcHeader("/x/Da\"ta", r);
    EXPECT_NE(odd.find(" rootDataPath:\"/x/Da\\\"ta\",\n"), std::string::npos) << odd;
    EXPECT_NE(odd.find(" bookSizeCode:\"a\\\"b\\\\c\\nd\",\n"), std::string::npos) << odd;
    EXPECT_NE(odd.find(" pageCount:-2,\n"), std::string::npos) << odd;

    // The % in the size code needs no escape and passes through unchanged.
    PGXCoverRequest c{"trade%pocket", "softcover", "standard_trade_bw_cream_paper", 0, "2.10.7.0d3", "deDE"};
    EXPECT_EQ(PGXSpineAndCoverScripts::BuildCoverBoundsHeader("/home/ann/Tolva Data", c),
              "var gDataForCoverBoundsCalc = { \n"
              " rootDataPath:\"/home/ann/Tolva Data\",\n"
              " bookSizeCode:\"trade%pocket\",\n"
              " coverTypeCode:\"softcover\",\n"
              " paperTypeCode:\"standard_trade_bw_cream_paper\",\n"
              " pageCount:0,\n"
              " pgxVersion:\"2.10.7.0d3\",\n"
              " localeName:\"deDE\",\n"
              "}; \n\n");
    EXPECT_EQ(PGXSpineAndCoverScripts::CoverBoundsScriptCall("/home/ann/Tolva Data/scribl.jsx"),
              "app.doScript(File(\"/home/ann/Tolva Data/scribl.jsx\"), ScriptLanguage.JAVASCRIPT); \n\n");
    // The quotes in the path are escaped, so the whole path stays one string literal for File()
    // and the text after it stays part of that string.
    EXPECT_EQ(PGXSpineAndCoverScripts::CoverBoundsScriptCall("/a\"); evil(); (\"/scribl.jsx"),
              "app.doScript(File(\"/a\\\"); evil(); (\\\"/scribl.jsx\"), ScriptLanguage.JAVASCRIPT); \n\n");
}

// The sample scripts are installed after the base SetUp, which creates the data folder they go
// into.
class SpineAndCoverScriptsTest : public ScriptsTest {
protected:
    void SetUp() override {
        ScriptsTest::SetUp();
        InstallSampleCoverScripts();
    }
    // Matches whole log messages exactly, not prefixes.
    bool Logged(const std::string& line) const {
        for (const auto& l : Log())
            if (l == line) return true;
        return false;
    }
};

// Each product is run through the installed swc.jsx for its page range and spine, then through
// scribl.jsx for the cover size that it writes into ScriptArgs.
TEST_F(SpineAndCoverScriptsTest, OurScriptsSizeSpineAndCoverAsAPrinterWould) {
    const struct {
        const char* name;
        PGXSpineRequest spine;
        const char* spineWidth;  // points, as the scripts answer
        int32 minPages, maxPages;
        const char* coverWidth;  // cover bleed + panel + spine + panel + cover bleed
        const char* coverHeight; // cover bleed + panel + cover bleed
    } cases[] = {
        // 20 leaves of 110 um and 0.5 mm of cover stock are 7.7 pt: the smallest spine, 36 pt,
        // holds up to 125 leaves (1/16 inch more), beyond the product's 200 pages.
        {"photo softcover", {"square", "standard_paper", "softcover", 40, 20, 200}, "36.000", 20, 200, "1116.000", "558.000"},
        {"range cut at the product's maximum", {"square", "standard_paper", "softcover", 190, 20, 200}, "36.000", 20, 200,
         "1116.000", "558.000"},
        // 15 leaves of 390 um and 6 mm of board are 33.6 pt; 21 leaves stay within 1/16 inch of 36.
        {"layflat hardcover", {"flat%large_square", "premium_layflat_paper", "imagewrap", 30, 20, 80}, "36.000", 20, 42,
         "1836.000", "918.000"},
        {"trade softcover", {"trade%pocket", "standard_trade_bw_cream_paper", "softcover", 200, 24, 800}, "36.000", 24,
         290, "828.000", "630.000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PGXSpineRange range = PGXSpineAndCoverScripts::GetSpinePageRange(c.spine);
        EXPECT_EQ(range.minPages, c.minPages);
        EXPECT_EQ(range.maxPages, c.maxPages);
        // The range holds the spine as a number, while the cover answers below hold it as text
        // with three decimals.
        EXPECT_NEAR(range.spineWidth, std::stod(c.spineWidth), 1e-9);

        // A cover request lists size, cover and paper, in a different order from a spine request.
        PGXCoverRequest cover{c.spine.sizeCode, c.spine.coverCode, c.spine.paperCode, c.spine.pageCount, "2.10.7.0d1", "enUS"};
        ASSERT_EQ(PGXSpineAndCoverScripts::SetCoverSizeScriptArgs(cover), 0) << host::ScriptEngine::Instance().GetLastErrorText();
        EXPECT_EQ(Arg("Tolva_spineWidthRequired"), c.spineWidth);
        EXPECT_EQ(Arg("Tolva_coverWidthRequired"), c.coverWidth);
        EXPECT_EQ(Arg("Tolva_coverheightRequired"), c.coverHeight);
    }
    // None of the callbacks ran, so no alert or question came up for these products.
    EXPECT_TRUE(fAlerts.empty());
}

// Each case leaves valid-looking answers from an earlier run in ScriptArgs, then runs a spine
// script that fails or answers badly, and expects all three results to be -1.
TEST_F(SpineAndCoverScriptsTest, SpineAnswersMissingEmptyOrStaleCountAsNotGiven) {
    const std::string failing = "throw new Error('broken');";
    const struct {
        const char* name;
        std::string script;
        const char* logged;
    } cases[] = {
        {"the script fails", failing, nullptr},
        {"only two answers", "app.scriptArgs.set('Tolva_MinPagesForSpine','20');app.scriptArgs.set('Tolva_MaxPagesForSpine','40');",
         "\"swc.jsx\", failed to create ScriptArgs. [PGXProjectDialogObserver::GetSpinePageRange]"},
        {"an empty answer", "app.scriptArgs.set('Tolva_MinPagesForSpine','');app.scriptArgs.set('Tolva_MaxPagesForSpine','40');"
                            "app.scriptArgs.set('Tolva_SpineWidth','3.5');",
         "\"swc.jsx\", failed to create ScriptArgs. [PGXProjectDialogObserver::GetSpinePageRange]"},
        {"an answer that is no number", "app.scriptArgs.set('Tolva_MinPagesForSpine','x');app.scriptArgs.set('Tolva_MaxPagesForSpine','40');"
                                        "app.scriptArgs.set('Tolva_SpineWidth','3.5');",
         "\"swc.jsx\", failed to create ScriptArgs. [PGXProjectDialogObserver::GetSpinePageRange]"},
        {"a paper our script does not know", testsupport::ReadFile(kSample / "swc.jsx"),
         "\"swc.jsx\", failed to create ScriptArgs. [PGXProjectDialogObserver::GetSpinePageRange]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier run's answers are still there.
        auto& args = host::ScriptArgs::Instance();
        // Stale answers that the failed run must not hand back as its own.
        args.SetUTF8("Tolva_MinPagesForSpine", "20");
        args.SetUTF8("Tolva_MaxPagesForSpine", "60");
        args.SetUTF8("Tolva_SpineWidth", "7.5");
        // Signed each time so the signature check passes and the cases differ only in what the
        // script does.
        WriteSigned("swc.jsx", c.script);
        const size_t before = Log().size();
        // The unknown paper code makes the real swc.jsx fail; the hand-written scripts ignore the
        // request.
        const PGXSpineRange r = PGXSpineAndCoverScripts::GetSpinePageRange({"square", "no_such_paper", "softcover", 40, 20, 200});
        EXPECT_EQ(r.minPages, -1);
        EXPECT_EQ(r.maxPages, -1);
        EXPECT_EQ(r.spineWidth, -1.0);
        // Given() is false when the results are left at -1.
        EXPECT_FALSE(r.Given());
        const auto lines = LogSince(before);
        // Bad answers log one fixed line. A thrown error instead makes the last line start with
        // the RunFileInEngine text, and the text after its "[" varies with the error.
        if (c.logged) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.logged), lines.end());
        } else {
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind("RunFileInEngine() failed when running, \"swc.jsx\" in "
                                         "PGXProjectDialogObserver::GetSpinePageRange(). [",
                                         0),
                      0u)
                << lines.back();
        }
    }
}

// With both scripts gone, each call logs which lookup failed, and the cover call also clears a
// cover answer left from an earlier run.
TEST_F(SpineAndCoverScriptsTest, MissingScriptsLeaveNothingAndSayWhy) {
    auto& args = host::ScriptArgs::Instance();
    // A stale answer that must be removed even though no script runs.
    args.SetUTF8("Tolva_coverWidthRequired", "1000");
    std::filesystem::remove(fData / "swc.jsx");
    std::filesystem::remove(fData / "scribl.jsx");
    // Every question is answered false, and Ask keeps answering false once these two are used.
    fAnswers = {false, false};  // no fresh data folder
    const PGXSpineRange r = PGXSpineAndCoverScripts::GetSpinePageRange({"square", "standard_paper", "softcover", 0, 20, 200});
    EXPECT_FALSE(r.Given());
    EXPECT_TRUE(Logged("GetAndVerifyScriptFile() failed in PGXProjectDialogObserver::GetSpinePageRange()."));
    // 1 reports that the cover size was not set.
    EXPECT_EQ(PGXSpineAndCoverScripts::SetCoverSizeScriptArgs({"square", "softcover", "standard_paper", 40, "v", "enUS"}), 1);
    EXPECT_TRUE(Logged("GetAndVerifyScriptFile() failed in PGXProjectDialogObserver::SetCoverSizeScriptArgs()."));
    EXPECT_FALSE(Defined("Tolva_coverWidthRequired"));
}

// The signed scribl.jsx is run only as the bytes that passed the check; an unknown product makes
// it fail with a single alert and no cover answers left.
TEST_F(SpineAndCoverScriptsTest, CoverBoundsRunTheCheckedBytesAndAFailureAlertsOnce) {
    PGXCoverRequest cover{"square", "softcover", "standard_paper", 40, "2.10.7.0d1", "enUS"};
    ASSERT_EQ(PGXSpineAndCoverScripts::SetCoverSizeScriptArgs(cover), 0);
    // What the text's script call runs is what passed the check.
    std::string approved;
    // The engine keeps the checked bytes under the script's path, and they equal the sample file
    // byte for byte.
    ASSERT_TRUE(host::ScriptEngine::Instance().GetApprovedScript((fData / "scribl.jsx").string(), approved));
    EXPECT_EQ(approved, testsupport::ReadFile(kSample / "scribl.jsx"));

    // A product the tables lack: the script fails, the alert shows once, no size is left.
    cover.paperCode = "no_such_paper";
    EXPECT_EQ(PGXSpineAndCoverScripts::SetCoverSizeScriptArgs(cover), 1);
    // Exactly one entry: the bounds alert came up once and no other callback ran.
    EXPECT_EQ(fAlerts, (std::vector<std::string>{"bounds"}));
    // Each answer name must be unset, not merely empty.
    for (const char* name : PGXSpineAndCoverScripts::kCoverAnswers) EXPECT_FALSE(Defined(name)) << name;
    const auto log = Log();
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) {
                               return l.rfind("RunScriptInEngine() failed in "
                                              "PGXProjectDialogObserver::SetCoverSizeScriptArgs(). [",
                                              0) == 0;
                           }),
              log.end());
    // The script's own reason reached the log.
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [](const std::string& l) { return l.find("scribl.jsx: failed:") == 0; }),
              log.end());
}

// A marker file on the desktop turns on header dumps; the dumped cover header holds the header
// values but not the doScript call.
TEST_F(SpineAndCoverScriptsTest, HeaderDumpsLeaveTheScriptCallOut) {
    testsupport::WriteFile(fHome.Desktop() / "debug_set_debug_script_headers.txt", "");
    ASSERT_EQ(PGXSpineAndCoverScripts::SetCoverSizeScriptArgs({"square", "softcover", "standard_paper", 40, "v", "deDE"}), 0);
    // Its result is not checked; only the header it dumps is.
    PGXSpineAndCoverScripts::GetSpinePageRange({"square", "standard_paper", "softcover", 40, 20, 200});
    const auto folder = fHome.Desktop() / "_TOLVA_SCRIPT_HEADERS_";
    const std::string cover = testsupport::ReadFile(folder / "CoverBoundsScriptHeader.txt");
    EXPECT_NE(cover.find("localeName:\"deDE\""), std::string::npos) << cover;
    // The dump stops at the header, so the call that runs scribl.jsx is absent.
    EXPECT_EQ(cover.find("app.doScript"), std::string::npos);
    EXPECT_NE(testsupport::ReadFile(folder / "SpineWidthCalcScriptHeader.txt").find("templateType:\"cover\""),
              std::string::npos);
}

}  // namespace
