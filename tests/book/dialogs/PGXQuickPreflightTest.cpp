// Opening the project's documents and the quick preflight: the header of "scromni.jsx", the
// script's findings on real host documents, and the road from the findings through the resize
// phases in open and upload mode.
#include <algorithm>
#include <filesystem>

#include "ScriptHeaderCheck.h"
#include "TemplatesFixture.h"
#include "book/dialog/PGXTemplateScriptData.h"
#include "host/ScriptEngine.h"

namespace dialogtest {
namespace {

using Findings = PGXProjectDialogObserver::QuickPreflightFindings;

// Wraps a filesystem path as a PMString for the panel-state setters. SetTranslatable(false) marks
// the text as literal, so the path reaches the record as written.
PMString Path(const std::filesystem::path& p) {
    PMString s(p.string().c_str());
    s.SetTranslatable(false);
    return s;
}

// --- The header ------------------------------------------------------------------------------

PGXPreflightValues QuickValues() {
    // Values for a quick run on the pages document. Each field set here appears once in the
    // expected text of QuickRunGivesTheExactText, so changing a value means changing that text
    // too. Fields left unset come out there as written: the spine range as -1, both PDF paths and
    // the cover path as "", and the glue areas as 0.0.
    PGXPreflightValues v;
    // A non-empty target makes the header a quick run: it becomes gQuickPreflightTarget, while
    // gIsEBook and gIsTradeBook are printed false.
    v.quickPreflightTarget = "pages";
    v.fileToBeLinked = "/home/ada/Books/Holiday Pages.indd";
    v.rootDataPath = "/home/ada/.local/share/Leafcraft/Tolva Data";
    v.bookSizeCode = "square";
    v.coverTypeCode = "softcover";
    v.paperTypeCode = "standard_paper";
    // Counts are printed unquoted, so the script reads them as numbers (20 here, and the 20 to 200
    // range below).
    v.projectDefinedPageCount = 20;
    v.minPageCount = 20;
    v.maxPageCount = 200;
    v.localeName = "enUS";
    v.localePageSizeName = "Small Square";
    v.localePaperTypeName = "Standard";
    v.localeCoverTypeName = "Softcover";
    v.pgxVersion = "2.10.7.0";
    // The pages document path is printed as gDataGuts.documentFullPath. coverDocumentPath is not
    // set, so gDataCover.documentFullPath stays "".
    v.pagesDocumentPath = "/home/ada/Books/Holiday Pages.indd";
    // Both modulo values are printed last in gDataGuts, with no trailing comma after the second.
    v.userPageCountModVal = 2;
    v.mfgPageCountModVal = 2;
    // Printed as addISBN:true in gDataCover; addLogo is not set here and comes out false.
    v.addISBN = true;
    return v;
}

// The comparison is byte for byte. The space after "gDataGuts = {", the space after each "};", the
// blank lines and the comma after addLogo all belong to the expected text. Key spellings such as
// maximumBleeedIntoGlueArea must stay exactly as written, or the script would read a different
// key.
TEST(PreflightHeader, QuickRunGivesTheExactText) {
    const std::string expected =
        "var gIsEBook = false;\n"
        "var gQuickPreflightTarget = \"pages\";\n"
        "var gFileToBeLinked = \"/home/ada/Books/Holiday Pages.indd\";\n"
        "var gIsTradeBook = false;\n"
        "var gDataGuts = { \n"
        " rootDataPath:\"/home/ada/.local/share/Leafcraft/Tolva Data\",\n"
        " bookSizeCode:\"square\",\n"
        " coverTypeCode:\"softcover\",\n"
        " paperTypeCode:\"standard_paper\",\n"
        " projectDefinedPageCount:20,\n"
        " minPageCount:20,\n"
        " maxPageCount:200,\n"
        " minSpinePageCount:-1,\n"
        " maxSpinePageCount:-1,\n"
        " localeName:\"enUS\",\n"
        " localePageSizeName:\"Small Square\",\n"
        " localePaperTypeName:\"Standard\",\n"
        " localeCoverTypeName:\"Softcover\",\n"
        " pgxVersion:\"2.10.7.0\",\n"
        " documentFullPath:\"/home/ada/Books/Holiday Pages.indd\",\n"
        " PDFExportFilePath:\"\",\n"
        " iccProfileName:\"U.S. Web Coated (SWOP) v2\",\n"
        " PDFExportPresetName:\"Tolva_PDF_Export\",\n"
        " minColorGrayRes:150,\n"
        " minBitmapRes:550,\n"
        " userPageCountModVal:2,\n"
        " mfgPageCountModVal:2\n"
        "}; \n\n"
        "var gDataCover = {\n"
        " documentFullPath:\"\",\n"
        " PDFExportFilePath:\"\",\n"
        " minimumGlueArea:0.0,\n"
        " maximumBleeedIntoGlueArea:0.0,\n"
        " addISBN:true,\n"
        " addLogo:false,\n"
        "}; \n\n";
    EXPECT_EQ(PGXPreflightScriptText(QuickValues()), expected);
}

// Paths and names from the user's disk and the product tables reach the script as the same
// text and never as code.
TEST(PreflightHeader, QuickRunKeepsHostileTextsAsData) {
    testsupport::TempHome home;
    // Each value tries a different way out of a quoted script string. In order: an embedded quote
    // and backslash; a raw line break; text that closes the string and adds a statement; text that
    // also closes the gDataGuts object; a U+2028 line separator, which older JavaScript does not
    // accept inside a string literal; and a trailing backslash that would escape the closing
    // quote.
    const std::string values[] = {
        "a\"b\\c",
        "line\nbreak",
        "\"; app.scriptArgs.set('owned', 'yes'); var x = \"",
        "\"}; app.scriptArgs.set('owned', 'yes'); var z = {\"",
        std::string("sep\u2028arator"),
        "trailing\\",
    };
    // The same value goes into a top-level var, a gDataGuts field and a gDataCover field, so
    // escaping is checked in all three places it can land.
    for (const std::string& value : values) {
        PGXPreflightValues v = QuickValues();
        v.fileToBeLinked = value;
        v.localePageSizeName = value;
        v.coverDocumentPath = value;
        // Each pair names an expression over the header and the text it must give. The page count
        // still reading "20" shows that the value did not break the object around it.
        ExpectHeaderHolds(PGXPreflightScriptText(v),
                          {{"gFileToBeLinked", value},
                           {"gDataGuts.localePageSizeName", value},
                           {"gDataCover.documentFullPath", value},
                           {"String(gDataGuts.projectDefinedPageCount)", "20"}},
                          value);
    }
}

// --- The dialog ------------------------------------------------------------------------------

class QuickPreflightTest : public TemplatesTest {
protected:
    // Sign marks a script as passing the check that DoQuickPreflight makes before running it. A
    // script rewritten without Sign is refused, as the end of TheScriptsFindingsOnRealDocuments
    // shows.
    void SetUp() override {
        TemplatesTest::SetUp();
        Sign("swc.jsx");  // the header carries the spine page range
    }
    // The quick-preflight and resize hooks are static on the observer class. A hook left installed
    // would stand in place of the real scripts in every later test, so both are cleared before the
    // base fixture tears down.
    void TearDown() override {
        PGXProjectDialogObserver::SetQuickPreflight(nullptr);
        PGXProjectDialogObserver::SetResizeScriptForTesting(nullptr);
        TemplatesTest::TearDown();
    }
    // A document of count pages of w x h points saved as docs/name (not left open).
    std::filesystem::path SaveDoc(const std::string& name, double w, double h, int32 count,
                                  std::vector<host::PageItem> items = {}) {
        // Pages are w x h points. Only page 0 gets the items, so count must be at least 1.
        auto doc = host::Document::MakeNew(w, h, count);
        doc->Pages()[0].items = std::move(items);
        const auto path = docs / name;
        // EXPECT rather than ASSERT, so the path is still returned and the case is still reported
        // if saving fails.
        EXPECT_TRUE(doc->SaveAs(IDFile(path)));
        return path;
    }
    // Trade projects make DoQuickPreflightCover take the ISBN phases; see the trade cases in
    // FindingsLeadToTheRightPhases.
    void AddTradeProject(const std::string& title) {
        Do({host::steps::Press(kAdd), host::steps::SetText(kTitle, title),
            host::steps::Choose(kSize, "Trade, 6 x 9 in (15 x 23 cm)"),
            host::steps::Choose(kPaper, "Black & White, White Paper"),
            host::steps::Choose(kCover, "Softcover")});
    }
    // Alerts shown (the transcript also has a line for each answer).
    size_t Alerts() {
        // rfind(prefix, 0) is a prefix test. A line such as "answer OK" records the user's reply
        // and is not counted as an alert.
        const auto lines = Transcript("alert");
        return static_cast<size_t>(std::count_if(
            lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("answer", 0) != 0; }));
    }
    std::string LastAlert() {
        const auto lines = Transcript("alert");
        // Walks from the newest line back to the first one that is not an answer. Returns "" if no
        // alert was shown.
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->rfind("answer", 0) != 0) return *it;
        return {};
    }
    // Reads from the host's single script-argument store. That store lives across runs, which is
    // why the tests below clear or check stale keys.
    std::string Arg(const char* name) { return host::ScriptArgs::Instance().GetUTF8(name); }
};

// The real script in the host's engine on documents of the right and the wrong size.
TEST_F(QuickPreflightTest, TheScriptsFindingsOnRealDocuments) {
    Open();
    AddProject("Real");  // small square, 20 pages: 504 x 504 pt pages, a 1080 x 522 pt cover
    PGXProjectDialogObserver* observer = Observer();
    ASSERT_NE(observer, nullptr);
    // The frames differ only in name, label and bounds. The bounds read as top, left, bottom,
    // right.
    auto frame = [](const char* name, const char* label, host::Bounds b) {
        host::PageItem item;
        item.name = name;
        item.label = label;
        item.bounds = b;
        return item;
    };
    // Spine of a 1080 x 522 cover: two 522 pt panels and a 36 pt strip, 522 + 36 + 522 = 1080, so
    // the spine spans 522 to 558. The narrow spine is 18 pt wide on a 1062 pt cover, and (1062 -
    // 18) / 2 = 522. This is the spine the script must judge invalid.
    const host::PageItem spine = frame("Spine", "spine", {0, 522, 522, 558});
    const host::PageItem narrowSpine = frame("Spine", "spine", {0, 522, 522, 540});
    // An 80 x 180 pt box inside the back panel (left 300 to 480 of 0 to 522). Only the case that
    // carries it expects hasISBNPlaceholder.
    const host::PageItem isbn = frame("ISBN", "isbn", {400, 300, 480, 480});
    const struct {
        const char* name;
        const char* target;
        std::filesystem::path doc;
        bool resize, large, spineInvalid, isbnPlaceholder;
        int32 gutPageCount;
        bool mismatch;
    } cases[] = {
        {"pages of the product", "pages", SaveDoc("fits.indd", 504, 504, 20), false, false, false, false, 20,
         false},
        {"more pages than the project", "pages", SaveDoc("more.indd", 504, 504, 48), false, false, false,
         false, 48, true},
        {"slightly larger pages", "pages", SaveDoc("larger.indd", 540, 540, 20), true, false, false, false,
         20, false},
        {"portrait pages for a square book", "pages", SaveDoc("letter.indd", 612, 792, 20), true, true, false,
         false, 20, false},
        {"much smaller pages", "pages", SaveDoc("tiny.indd", 300, 300, 20), true, true, false, false, 20,
         false},
        {"cover of the product", "cover", SaveDoc("cover.indd", 1080, 522, 1, {spine}), false, false, false,
         false, 0, false},
        {"cover with an ISBN area", "cover", SaveDoc("isbn.indd", 1080, 522, 1, {spine, isbn}), false, false,
         false, true, 0, false},
        {"cover of fewer pages", "cover", SaveDoc("narrow.indd", 1062, 522, 1, {narrowSpine}), true, false,
         true, false, 0, false},
    };
    // The cases in order: 504 pt pages fit; 48 pages fit but differ from the project's 20; 540 pt
    // pages need a small resize; 612 x 792 and 300 x 300 pages need a large one; then covers that
    // fit, carry an ISBN area, or are too narrow.
    for (const auto& c : cases) {
        Findings f;
        // Starting every flag at true means each false expectation below passes only if
        // DoQuickPreflight clears the flag itself.
        f.resizePages = f.resizeCover = f.hasISBNPlaceholder = true;  // never taken from an earlier run
        // 0 means the script ran, whatever it found; 1 means it was refused before running.
        ASSERT_EQ(observer->DoQuickPreflight(c.target, f, IDFile(c.doc)), 0) << c.name;
        // An empty result is the script's "no problem to report", and passed follows from it.
        EXPECT_EQ(Arg("Tolva_scriptResult"), "") << c.name;
        EXPECT_TRUE(f.passed) << c.name;
        const bool pages = std::string(c.target) == "pages";
        EXPECT_EQ(pages ? f.resizePages : f.resizeCover, c.resize) << c.name;
        EXPECT_EQ(pages ? f.resizePagesLargeDiff : f.resizeCoverLargeDiff, c.large) << c.name;
        // A pages run must never set the cover's resize flag, and the reverse.
        EXPECT_EQ(pages ? f.resizeCover : f.resizePages, false) << c.name;
        EXPECT_EQ(f.spineAreaInTemplateInvalid, c.spineInvalid) << c.name;
        EXPECT_EQ(f.hasISBNPlaceholder, c.isbnPlaceholder) << c.name;
        EXPECT_EQ(f.gutPageCount, c.gutPageCount) << c.name;
        // Only the 48-page case expects the mismatch key. Later cases expect it empty, so each run
        // clears the key before the script sets it.
        EXPECT_EQ(Arg("Tolva_projectAndDocPagecountMismatch").empty(), !c.mismatch) << c.name;
    }

    // The script's header went in as the target's quick run.
    const std::string header = Arg("Tolva_gData_preflight");
    EXPECT_NE(header.find("var gQuickPreflightTarget = \"cover\";\n"), std::string::npos) << header;
    EXPECT_NE(header.find(" projectDefinedPageCount:20,\n"), std::string::npos) << header;

    // A file that is no document: the script says why, and nothing is found.
    testsupport::WriteFile(docs / "notes.indd", "just text");
    Findings f;
    ASSERT_EQ(observer->DoQuickPreflight("pages", f, IDFile(docs / "notes.indd")), 0);
    EXPECT_NE(Arg("Tolva_scriptResult"), "");
    EXPECT_FALSE(f.passed);
    EXPECT_FALSE(f.resizePages);
    EXPECT_EQ(f.gutPageCount, 0);

    // A target that is neither is refused before anything runs; so is a script that fails its check.
    EXPECT_EQ(observer->DoQuickPreflight("both", f, IDFile(cases[0].doc)), 1);
    // This script would set the pages resize flag to 't' if it ran. It is written without Sign, so
    // it fails the check and is refused. f.resizePages then stays false, carried over from the
    // "notes.indd" run, which proves nothing ran.
    testsupport::WriteFile(data / "scromni.jsx", "app.scriptArgs.set('Tolva_resizePagesBool', 't');");
    EXPECT_EQ(observer->DoQuickPreflight("pages", f, IDFile(cases[0].doc)), 1);
    EXPECT_FALSE(f.resizePages);
}

// How the answers are read: flags in any case but the ISBN one, counts as numbers, empty or
// broken answers as not given.
TEST_F(QuickPreflightTest, AnswersAreReadAsTheyAreMeant) {
    Open();
    AddProject("Answers");
    const auto doc = SaveDoc("answers.indd", 504, 504, 20);
    // Flags are true for "t" in either case. "true", "" and "f" all read false. The ISBN flag
    // accepts only lower-case "t". Counts allow trailing spaces and a minus sign, and read 0 when
    // empty or not a number.
    const struct {
        const char* flag;
        const char* isbn;
        const char* count;
        bool resize, placeholder;
        int32 gut;
    } cases[] = {
        {"t", "t", "24", true, true, 24},   {"T", "T", "24 ", true, false, 24},
        {"true", "t", "", false, true, 0},  {"", "", "twelve", false, false, 0},
        {"f", "f", "-4", false, false, -4},
    };
    for (const auto& c : cases) {
        testsupport::WriteFile(data / "scromni.jsx",
                               std::string("app.scriptArgs.set('Tolva_resizePagesBool', '") + c.flag +
                                   "'); app.scriptArgs.set('Tolva_hasISBNPlaceholder', '" + c.isbn +
                                   "'); app.scriptArgs.set('Tolva_gutPageCount', '" + c.count + "');");
        // Each rewritten script must be signed again, or it would be refused and the case would
        // test nothing.
        Sign("scromni.jsx");
        Findings f;
        ASSERT_EQ(Observer()->DoQuickPreflight("pages", f, IDFile(doc)), 0) << c.flag;
        EXPECT_EQ(f.resizePages, c.resize) << c.flag;
        EXPECT_EQ(f.hasISBNPlaceholder, c.placeholder) << c.isbn;
        EXPECT_EQ(f.gutPageCount, c.gut) << c.count;
    }
    // Answers of an earlier run are never read as this run's.
    testsupport::WriteFile(data / "scromni.jsx", "var quiet = true;");
    Sign("scromni.jsx");
    host::ScriptArgs::Instance().SetUTF8("Tolva_projectAndDocPagecountMismatch", "old");
    Findings f;
    ASSERT_EQ(Observer()->DoQuickPreflight("pages", f, IDFile(doc)), 0);
    EXPECT_TRUE(f.passed);
    EXPECT_FALSE(f.resizePages);
    EXPECT_EQ(f.gutPageCount, 0);
    EXPECT_EQ(Arg("Tolva_projectAndDocPagecountMismatch"), "");
}

// What the findings lead to: which resize phases run, in which mode, and whether the upload
// may go on. The scripts are stood in for; the template build of the large difference is real.
TEST_F(QuickPreflightTest, FindingsLeadToTheRightPhases) {
    // Each case fixes what the two hooks answer, runs one pages or cover preflight, then checks
    // the phases that ran, keepGoing, the new alerts, the page-count box and the document the
    // record links.
    struct Case {
        const char* name;
        bool cover, upload, trade;
        Findings found;
        const char* verdict;
        const char* mismatch;
        int32 ran;           // what the quick preflight returned
        const char* first;   // the answer of the first resize phase
        const char* second;  // of the second ("" done, with a resized file unless noFile)
        bool noFile;
        std::vector<host::UserStep> user;
        std::vector<std::string> phases;
        bool keepGoing;
        int32 alerts;
        const char* pageCount;  // the box afterwards (pages)
        const char* linked;     // the document the record holds afterwards: "old", "resized", "template"
    };
    // Findings for a pages run; the cover fields keep their defaults.
    auto pages = [](bool resize, bool large, int32 gut) {
        Findings f;
        f.resizePages = resize;
        f.resizePagesLargeDiff = large;
        f.gutPageCount = gut;
        return f;
    };
    auto cover = [](bool resize, bool placeholder) {
        Findings f;
        f.resizeCover = resize;
        f.hasISBNPlaceholder = placeholder;
        return f;
    };
    const std::vector<std::string> none;
    // Patterns across the table: a count mismatch stops only an upload; "User Cancelled" lets
    // pages go on but stops a cover upload; ran = 1 skips all phases; a large difference runs one
    // "large" phase and asks for a template file; a trade cover missing its ISBN area takes
    // "pre-add-isbn" then "isbn"; and a trade cover that needs a resize runs "isbn" as its second
    // phase in place of "resize".
    const std::vector<Case> cases = {
        {"pages fit",
         false,
         false,
         false,
         pages(false, false, 20),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "20",
         "old"},
        {"pages fit, the document's count taken",
         false,
         false,
         false,
         pages(false, false, 48),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "48",
         "old"},
        {"no count given leaves the project's",
         false,
         true,
         false,
         pages(false, false, 0),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "20",
         "old"},
        {"count mismatch stops the upload and says so",
         false,
         true,
         false,
         pages(false, false, 48),
         "",
         "48 pages, not 20",
         0,
         "",
         "",
         false,
         {},
         none,
         false,
         1,
         "20",
         "old"},
        {"count mismatch means nothing when opening",
         false,
         false,
         false,
         pages(false, false, 48),
         "",
         "48 pages, not 20",
         0,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "48",
         "old"},
        {"user cancelled in the script: the upload goes on",
         false,
         true,
         false,
         pages(true, false, 20),
         "User Cancelled",
         "",
         0,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "20",
         "old"},
        {"preflight did not run: the upload goes on",
         false,
         true,
         false,
         pages(true, false, 20),
         "",
         "",
         1,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "20",
         "old"},
        {"resize when opening",
         false,
         false,
         false,
         pages(true, false, 24),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         {"pre-resize-open pages", "resize pages"},
         false,
         0,
         "24",
         "resized"},
        {"resize stops the upload and says so",
         false,
         true,
         false,
         pages(true, false, 24),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         {"pre-resize-upload pages", "resize pages"},
         false,
         1,
         "24",
         "resized"},
        {"resize declined",
         false,
         true,
         false,
         pages(true, false, 24),
         "",
         "",
         0,
         "cancelled",
         "",
         false,
         {},
         {"pre-resize-upload pages"},
         false,
         0,
         "20",
         "old"},
        {"first phase failed",
         false,
         false,
         false,
         pages(true, false, 24),
         "",
         "",
         0,
         "no template",
         "",
         false,
         {},
         {"pre-resize-open pages"},
         false,
         1,
         "20",
         "old"},
        {"resize failed: the count is put back",
         false,
         false,
         false,
         pages(true, false, 24),
         "",
         "",
         0,
         "",
         "disk full",
         false,
         {},
         {"pre-resize-open pages", "resize pages"},
         false,
         1,
         "20",
         "old"},
        {"resize cancelled: the count is put back",
         false,
         false,
         false,
         pages(true, false, 24),
         "",
         "",
         0,
         "",
         "cancelled",
         false,
         {},
         {"pre-resize-open pages", "resize pages"},
         false,
         0,
         "20",
         "old"},
        {"resize gave no file",
         false,
         false,
         false,
         pages(true, false, 24),
         "",
         "",
         0,
         "",
         "",
         true,
         {},
         {"pre-resize-open pages", "resize pages"},
         false,
         1,
         "20",
         "old"},
        {"large difference builds a new template",
         false,
         false,
         false,
         pages(true, true, 22),
         "",
         "",
         0,
         "",
         "",
         false,
         {host::steps::PickFile(docs)},
         {"pre-resize-open pages large"},
         false,
         0,
         "22",
         "template"},
        {"large difference, template chooser cancelled",
         false,
         true,
         false,
         pages(true, true, 22),
         "",
         "",
         0,
         "",
         "",
         false,
         {host::steps::CancelFileChooser()},
         {"pre-resize-upload pages large"},
         false,
         0,
         "22",
         "old"},
        {"cover fits, no ISBN wanted",
         true,
         true,
         false,
         cover(false, false),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "",
         "old"},
        {"cover: user cancelled in the script stops the upload",
         true,
         true,
         false,
         cover(true, false),
         "User Cancelled",
         "",
         0,
         "",
         "",
         false,
         {},
         none,
         false,
         0,
         "",
         "old"},
        {"cover resized when opening",
         true,
         false,
         false,
         cover(true, false),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         {"pre-resize-open cover", "resize cover"},
         false,
         0,
         "",
         "resized"},
        {"cover resize stops the upload",
         true,
         true,
         false,
         cover(true, false),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         {"pre-resize-upload cover", "resize cover"},
         false,
         1,
         "",
         "resized"},
        {"trade cover with its ISBN area fits",
         true,
         true,
         true,
         cover(false, true),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         none,
         true,
         0,
         "",
         "old"},
        {"trade cover gets an ISBN area",
         true,
         false,
         true,
         cover(false, false),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         {"pre-add-isbn-open cover", "isbn cover"},
         false,
         0,
         "",
         "resized"},
        {"resize and ISBN: the ISBN phase does both, never resize",
         true,
         true,
         true,
         cover(true, false),
         "",
         "",
         0,
         "",
         "",
         false,
         {},
         {"pre-resize-upload cover", "isbn cover"},
         false,
         1,
         "",
         "resized"},
        {"ISBN phase failed: told, the upload stops",
         true,
         true,
         true,
         cover(false, false),
         "",
         "",
         0,
         "",
         "no room",
         false,
         {},
         {"pre-add-isbn-open cover", "isbn cover"},
         false,
         1,
         "",
         "old"},
        {"ISBN phase cancelled: the upload goes on",
         true,
         true,
         true,
         cover(false, false),
         "",
         "",
         0,
         "",
         "cancelled",
         false,
         {},
         {"pre-add-isbn-open cover", "isbn cover"},
         true,
         0,
         "",
         "old"},
        {"resize phase failed: the upload stops",
         true,
         true,
         false,
         cover(true, false),
         "",
         "",
         0,
         "",
         "no room",
         false,
         {},
         {"pre-resize-upload cover", "resize cover"},
         false,
         1,
         "",
         "old"},
    };

    // Shared by reference with both hooks and reset for each case before the preflight runs.
    Findings found;
    std::string verdict, mismatch, first, second;
    int32 ran = 0;
    bool noFile = false;
    std::vector<std::string> phases;
    // The hook writes the verdict, writes the mismatch only when one is given (the loop empties
    // the key beforehand), copies the case's findings, and returns the case's "ran" value.
    PGXProjectDialogObserver::SetQuickPreflight([&](const std::string&, const IDFile&, Findings& f) {
        host::ScriptArgs::Instance().SetUTF8("Tolva_scriptResult", verdict);
        if (!mismatch.empty())
            host::ScriptArgs::Instance().SetUTF8("Tolva_projectAndDocPagecountMismatch", mismatch);
        f = found;
        return ran;
    });
    // Records each phase as "mode target", plus " large" when asked. Phases whose mode starts with
    // "pre-" answer first; the rest answer second.
    PGXProjectDialogObserver::SetResizeScriptForTesting(
        [&](const std::string& mode, const std::string& target, const IDFile* doc, bool large, bool) {
            phases.push_back(mode + " " + target + (large ? " large" : ""));
            auto& args = host::ScriptArgs::Instance();
            const bool pre = mode.rfind("pre-", 0) == 0;
            args.SetUTF8("Tolva_resize_scriptResult", pre ? first : second);
            // The resized path is emptied first, so a file made for an earlier case is never
            // reported again.
            args.SetUTF8("Tolva_resize_resizedFilePathURI", "");
            // A file is made only for a successful second phase given a document. For example,
            // "Case 8 pages.indd" is copied to "Case 8 pages (resized).indd" beside it.
            if (!pre && second.empty() && !noFile && doc) {
                const auto made =
                    doc->GetPath().parent_path() / (doc->GetPath().stem().string() + " (resized).indd");
                std::filesystem::copy_file(doc->GetPath(), made,
                                           std::filesystem::copy_options::overwrite_existing);
                args.SetUTF8("Tolva_resize_resizedFilePathURI",
                             PGXFileUtils::GetURIPathFromIDFile(IDFile(made)));
            }
            // Always 0; failure and cancelling are reported through the result text.
            return 0;
        });

    // One dialog serves every case. Each case adds a project, which becomes row 0 of the list.
    Open();
    int n = 0;
    for (const Case& c : cases) {
        const std::string title = "Case " + std::to_string(++n);
        if (c.trade)
            AddTradeProject(title);
        else
            AddProject(title);
        // The page count before the run. Cover cases must leave the box at exactly this value.
        const std::string project = Text(kPageCount);
        const auto old = SaveDoc(title + (c.cover ? " cover.indd" : " pages.indd"), 504, 504, 20);
        if (c.cover)
            Observer()->SetCoverPanelState(Path(old));
        else
            Observer()->SetPagesPanelState(Path(old));
        found = c.found;
        verdict = c.verdict;
        mismatch = c.mismatch;
        ran = c.ran;
        first = c.first;
        second = c.second;
        noFile = c.noFile;
        phases.clear();
        host::ScriptArgs::Instance().SetUTF8("Tolva_projectAndDocPagecountMismatch", "");
        // The user's steps (picking or cancelling a file) are queued before the run that will ask
        // for them.
        for (const auto& step : c.user) Answer(step);
        // Alerts are counted before the OK answers are queued, one per alert expected, so the run
        // never waits for an answer that is not queued.
        const size_t alerts = Alerts();
        for (int32 i = 0; i < c.alerts; ++i) Answer(host::steps::AnswerAlert("OK"));
        // Starting from the opposite of the expected value means the check passes only if the call
        // writes keepGoing.
        bool keepGoing = !c.keepGoing;
        if (c.cover)
            Observer()->DoQuickPreflightCover(c.upload, &keepGoing);
        else
            Observer()->DoQuickPreflightPages(c.upload, &keepGoing);

        EXPECT_EQ(phases, c.phases) << c.name;
        EXPECT_EQ(keepGoing, c.keepGoing) << c.name;
        EXPECT_EQ(Alerts() - alerts, static_cast<size_t>(c.alerts)) << c.name;
        // In "resize failed" the box first takes the document's 24, then is put back to the
        // project's 20.
        EXPECT_EQ(Text(kPageCount), c.cover ? project : std::string(c.pageCount)) << c.name;
        // The second argument picks the pages document when true and the cover when false.
        const std::string held = Field(0, !c.cover);  // the newest project comes first
        const std::string linked = c.linked;
        if (linked == "old") {
            EXPECT_EQ(held, old.string()) << c.name;
        } else if (linked == "resized") {
            EXPECT_EQ(held, (docs / (old.stem().string() + " (resized).indd")).string()) << c.name;
        } else {
            // The template built for a large difference is named after the project, in the folder
            // the file chooser picked.
            EXPECT_EQ(held, (docs / (title + " Pages (resized).indd")).string()) << c.name;
        }
        // Every case leaves the mode argument at "open", upload mode included.
        EXPECT_EQ(Arg("Tolva_link_or_open"), "open") << c.name;
        // In open mode the dialog stays shown after the run.
        if (!c.upload) {
            EXPECT_TRUE(bookData->GetProjectDialogState()) << c.name;
        }
    }
}

// The open buttons: the document opens and comes to the front; a project without a document,
// a missing file and a converted document end as the user expects.
TEST_F(QuickPreflightTest, TheOpenButtons) {
    Open();
    AddProject("Buttons");
    // The quick run reports nothing to do, so the buttons go straight to opening the document.
    PGXProjectDialogObserver::SetQuickPreflight(
        [](const std::string&, const IDFile&, Findings&) { return 0; });
    auto* open = host::DocumentList::GetAppDocumentList();

    // Nothing linked: nothing opens, no alert, the controls are refreshed.
    size_t alerts = Alerts();
    // With no document linked, neither button opens anything or shows an alert.
    Do({host::steps::Press(kOpenPages), host::steps::Press(kOpenCover)});
    EXPECT_EQ(Alerts(), alerts);
    EXPECT_EQ(open->GetDocCount(), 0);
    EXPECT_TRUE(bookData->GetProjectDialogState());

    // A linked document opens in front.
    const auto pagesDoc = SaveDoc("pages.indd", 504, 504, 20);
    Observer()->SetPagesPanelState(Path(pagesDoc));
    Do({host::steps::Press(kOpenPages)});
    ASSERT_NE(open->GetFrontDocument(), nullptr);
    EXPECT_EQ(open->GetFrontDocument()->GetFile().GetPath(), pagesDoc);
    EXPECT_EQ(Alerts(), alerts);

    // A missing file: told in open mode; the upload goes on without a word.
    const auto gone = docs / "gone cover.indd";
    Observer()->SetCoverPanelState(Path(gone));
    Observer()->UpdateControlsEnableSettings();
    Answer(host::steps::AnswerAlert("OK"));
    Do({host::steps::Press(kOpenCover)});
    ASSERT_EQ(Alerts(), alerts + 1);
    EXPECT_NE(LastAlert().find("cover document of this project cannot be found"), std::string::npos)
        << LastAlert();
    // In upload mode the missing file neither stops the upload nor shows an alert.
    bool keepGoing = false;
    Observer()->DoQuickPreflightCover(true, &keepGoing);
    EXPECT_TRUE(keepGoing);
    EXPECT_EQ(Alerts(), alerts + 1);
    EXPECT_EQ(Field(0, false), gone.string()) << "the link stays for the user to mend";

    // A converted document: the user is asked to save it first; the upload stops.
    open->CloseAll();
    auto converted = host::Document::MakeNew(504, 504, 20);
    converted->SetConverted(true);
    ASSERT_TRUE(converted->SaveAs(IDFile(pagesDoc)));
    Answer(host::steps::AnswerAlert("OK"));
    // The first run asks the user to save the converted document and stops the upload. The second
    // finds it already open as a converted copy, shows a different alert and stops again.
    keepGoing = true;
    Observer()->DoQuickPreflightPages(true, &keepGoing);
    EXPECT_FALSE(keepGoing);
    ASSERT_EQ(Alerts(), alerts + 2);
    EXPECT_NE(LastAlert().find("was converted from an older version"), std::string::npos) << LastAlert();
    Answer(host::steps::AnswerAlert("OK"));
    keepGoing = true;
    Observer()->DoQuickPreflightPages(true, &keepGoing);
    EXPECT_FALSE(keepGoing) << "now open as converted";
    ASSERT_EQ(Alerts(), alerts + 3);
    EXPECT_NE(LastAlert().find("open as a converted copy"), std::string::npos) << LastAlert();
}

// The full run's header names a PDF beside each document, in "Tolva PDF Files For Upload",
// never over a PDF already there; a project without both documents gets none.
TEST_F(QuickPreflightTest, TheFullRunChoosesFreePDFFiles) {
    Open();
    AddProject("Full");
    std::string text, pagesURL, coverURL;
    // With no documents linked the full run is refused and the URLs are left empty.
    EXPECT_EQ(Observer()->CreatePreflightScriptData(&text, &pagesURL, &coverURL, "", nullptr), 1);
    EXPECT_EQ(pagesURL, "");

    const auto pagesDoc = SaveDoc("Book pages.indd", 504, 504, 20);
    std::filesystem::create_directories(docs / "covers");
    auto cover = host::Document::MakeNew(1080, 522, 1);
    ASSERT_TRUE(cover->SaveAs(IDFile(docs / "covers" / "Book cover.indd")));
    Observer()->SetPagesPanelState(Path(pagesDoc));
    Observer()->SetCoverPanelState(Path(docs / "covers" / "Book cover.indd"));
    const auto pdfs = docs / "Tolva PDF Files For Upload";
    std::filesystem::create_directories(pdfs);
    // "Book pages.pdf" and "Book pages 2.pdf" already exist, so the pages PDF must become "Book
    // pages 3.pdf". The cover folder has no PDFs, so the cover keeps its plain name.
    testsupport::WriteFile(pdfs / "Book pages.pdf", "%PDF-1.4 earlier");
    testsupport::WriteFile(pdfs / "Book pages 2.pdf", "%PDF-1.4 earlier");

    ASSERT_EQ(Observer()->CreatePreflightScriptData(&text, &pagesURL, &coverURL, "", nullptr), 0);
    IDFile pagesPDF, coverPDF;
    ASSERT_TRUE(FileUtils::FileURLToSysFile(PMString(pagesURL.c_str()), pagesPDF)) << pagesURL;
    ASSERT_TRUE(FileUtils::FileURLToSysFile(PMString(coverURL.c_str()), coverPDF)) << coverURL;
    EXPECT_EQ(pagesPDF.GetPath(), pdfs / "Book pages 3.pdf");
    // Each PDF folder sits beside its own document, so the cover gets one inside "covers".
    EXPECT_EQ(coverPDF.GetPath(), docs / "covers" / "Tolva PDF Files For Upload" / "Book cover.pdf");
    EXPECT_TRUE(std::filesystem::is_directory(coverPDF.GetPath().parent_path())) << "the folder is made";
    EXPECT_EQ(testsupport::ReadFile(pdfs / "Book pages.pdf"), "%PDF-1.4 earlier");
    // The full run has an empty quick target, and the pages PDF URI goes into gDataGuts.
    EXPECT_NE(text.find("var gQuickPreflightTarget = \"\";\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" PDFExportFilePath:\"" + PGXFileUtils::GetURIPathFromIDFile(pagesPDF) + "\",\n"),
              std::string::npos)
        << text;
}

// The selected project's documents reach the scripts only when their files are there: a record
// that names a file deleted since is not handed on as if it were a document.
TEST_F(QuickPreflightTest, OnlyDocumentsThatExistAreHandedToTheScripts) {
    Open();
    IDFile pages, cover;
    bool pagesThere = true, coverThere = true;
    // With nothing selected the call returns 1 and clears both flags, even though they were set to
    // true beforehand.
    EXPECT_EQ(Observer()->GetSelectedProjectIDFiles(pages, pagesThere, cover, coverThere), 1) << "nothing selected";
    EXPECT_FALSE(pagesThere || coverThere);

    AddProject("Files");
    const auto pagesDoc = SaveDoc("Files pages.indd", 504, 504, 20);
    const auto coverDoc = SaveDoc("Files cover.indd", 1080, 522, 1);
    Observer()->SetPagesPanelState(Path(pagesDoc));
    Observer()->SetCoverPanelState(Path(coverDoc));
    ASSERT_EQ(Observer()->GetSelectedProjectIDFiles(pages, pagesThere, cover, coverThere), 0);
    EXPECT_TRUE(pagesThere && coverThere);
    EXPECT_EQ(pages.GetPath(), pagesDoc);
    EXPECT_EQ(cover.GetPath(), coverDoc);

    // The record still names the cover after its file is deleted. The URI call must report it as
    // absent and overwrite the "stale" text with "".
    std::filesystem::remove(coverDoc);
    std::string pagesURI, coverURI = "stale";
    ASSERT_EQ(Observer()->GetSelectedProjectURIFilePaths(pagesURI, pagesThere, coverURI, coverThere), 0);
    EXPECT_TRUE(pagesThere);
    EXPECT_FALSE(coverThere);
    EXPECT_EQ(pagesURI, PGXFileUtils::GetURIPathFromIDFile(IDFile(pagesDoc)));
    EXPECT_EQ(coverURI, "");

    // The quick run names no cover; the full run and the cover's resize do not start.
    std::string text, pagesURL, coverURL;
    // The quick run accepts null URL outputs. The missing cover gives an empty gDataCover path.
    ASSERT_EQ(Observer()->CreatePreflightScriptData(&text, nullptr, nullptr, "pages", nullptr), 0);
    ExpectHeaderHolds(text, {{"gDataGuts.documentFullPath", pagesURI}, {"gDataCover.documentFullPath", ""}},
                      "quick run");
    // The full run is refused before it makes the PDF folder, so a failed run leaves nothing on
    // disk.
    EXPECT_EQ(Observer()->CreatePreflightScriptData(&text, &pagesURL, &coverURL, "", nullptr), 1);
    EXPECT_FALSE(std::filesystem::exists(docs / "Tolva PDF Files For Upload"));
    const IDFile templateFile(docs / "template.indd");
    // The cover resize is refused as well, and the reason is written to the log.
    EXPECT_EQ(Observer()->CreateResizeScriptData(text, "resize", "cover", false, false, nullptr, &templateFile), 1);
    EXPECT_NE(testsupport::ReadFile(support / "Leafcraft_2024.log")
                  .find("No cover document is defined for the current project in CreateResizeScriptData."),
              std::string::npos);
}

// The whole open road with the real scripts: a document a little too large is checked, the
// user agrees to the resize, and the resized copy becomes the project's pages document.
TEST_F(QuickPreflightTest, OpeningADocumentThatDoesNotFitResizesIt) {
    Open();
    AddProject("Real road");
    // 540 pt pages on a 504 pt product are a small difference, so the real script asks once.
    // "Continue" agrees to the resize.
    const auto larger = SaveDoc("Larger.indd", 540, 540, 24);
    Observer()->SetPagesPanelState(Path(larger));
    Answer(host::steps::AnswerAlert("Continue"));
    Do({host::steps::Press(kOpenPages)});
    const auto resized = docs / "Larger (resized).indd";
    ASSERT_TRUE(std::filesystem::exists(resized));
    // The record now links the resized copy in place of the file the user picked.
    EXPECT_EQ(Field(0, true), resized.string());
    auto d = host::Document::Load(IDFile(resized));
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->Pages()[0].width, 504);
    EXPECT_EQ(d->PageCount(), 24);
    // The document's 24 pages replace the project's 20.
    EXPECT_EQ(Text(kPageCount), "24") << "the document's page count is the project's now";
    EXPECT_TRUE(bookData->GetProjectDialogState());

    // Open again: the resized document fits and nothing more is asked.
    const size_t alerts = Alerts();
    Do({host::steps::Press(kOpenPages)});
    EXPECT_EQ(Alerts(), alerts);
    EXPECT_EQ(Field(0, true), resized.string());
}

}  // namespace
}  // namespace dialogtest
