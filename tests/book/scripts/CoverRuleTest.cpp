// The cover rule of our data folder's book scripts: every script carries the same block, and
// the cover the template builder (scr.jsx) makes is the cover the bounds script (scribl.jsx)
// asks for and the full preflight (scromni.jsx) passes, for products, papers and page counts;
// a cover made for a page count whose spine differs by more than 1/16 inch is refused. The
// guides of the templates never reach the exported PDFs.
#include <array>
#include <cmath>
#include <regex>

#include "ScriptsTestKit.h"
#include "book/dialog/PGXSpineAndCoverScripts.h"
#include "book/dialog/PGXTemplateScriptData.h"
#include "host/DocumentExport.h"
#include "support/PdfPixels.h"

namespace {

using scriptstest::ScriptsTest;

const std::filesystem::path kSample = std::filesystem::path(PGX_SOURCE_DIR) / "data" / "book";
constexpr double kTolerance = 72.0 / 16;  // 1/16 inch

std::string Arg(const std::string& name) {
    return host::ScriptArgs::Instance().GetUTF8(name);
}

// The lines from the block's begin marker to its end marker; empty when a marker is missing.
std::string CoverRuleBlock(const std::string& script) {
    const size_t begin = script.find("// ==== cover rule: begin");
    const size_t end = script.find("// ==== cover rule: end ====");
    if (begin == std::string::npos || end == std::string::npos || end < begin) return {};
    return script.substr(begin, end - begin);
}

TEST(CoverRule, EveryBookScriptCarriesTheSameBlock) {
    const std::string model = CoverRuleBlock(testsupport::ReadFile(kSample / "swc.jsx"));
    ASSERT_FALSE(model.empty());
    EXPECT_NE(model.find("function coverSpineWidth("), std::string::npos);
    for (const char* name : {"scr.jsx", "scrres.jsx", "scribl.jsx", "scromni.jsx"}) {
        SCOPED_TRACE(name);
        const std::string script = testsupport::ReadFile(kSample / name);
        EXPECT_EQ(CoverRuleBlock(script), model) << "the copy has drifted from swc.jsx's";
        // No second spine calculation beside the block.
        const std::string rest = script.substr(0, script.find("// ==== cover rule: begin")) +
                                 script.substr(script.find("// ==== cover rule: end ===="));
        EXPECT_EQ(rest.find("25400"), std::string::npos);
        EXPECT_EQ(rest.find("25.4"), std::string::npos);
    }
}

class CoverRuleTest : public ScriptsTest {
protected:
    void SetUp() override {
        ScriptsTest::SetUp();
        InstallSampleCoverScripts();
        std::filesystem::create_directories(host::PDFExportPresetFolder());
        std::filesystem::copy_file(PGX_SOURCE_DIR "/resources/book/Tolva_PDF_Export.joboptions",
                                   host::PDFExportPresetFolder() / "Tolva_PDF_Export.joboptions",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    struct Product {
        const char *size, *cover, *paper;
        int32 minPages, maxPages;
        bool trade = false;  // a trade book, which always carries an ISBN
    };

    // Runs scr.jsx for the product; the saved document, open.
    host::Document* Build(const Product& p, const char* type, int32 pages, const std::string& name) {
        PGXBuildTemplateValues v;
        v.rootDataPath = fData.string();
        v.templateType = type;
        v.bookSizeCode = p.size;
        v.coverTypeCode = p.cover;
        v.paperTypeCode = p.paper;
        v.pageCount = pages;
        v.userPageCountModVal = v.mfgPageCountModVal = 2;
        v.localeName = "enUS";
        v.pgxVersion = "2.10.7.0d37";
        v.saveAsFilename = (fHome.Root() / name).string();
        v.templateID = "0f8fad5b-d9cb-469f-a165-70867728950e";
        v.openHidden = true;
        v.isTrade = p.trade;
        auto& args = host::ScriptArgs::Instance();
        args.SetUTF8("Tolva_gData_Plansmith", PGXBuildTemplateScriptText(v));
        const ErrorCode err =
            host::ScriptEngine::Instance().RunUTF8(testsupport::ReadFile(kSample / "scr.jsx"), "scr.jsx");
        EXPECT_EQ(err, 0) << host::ScriptEngine::Instance().GetLastErrorText();
        return host::DocumentList::GetAppDocumentList()->FindDoc(IDFile(fHome.Root() / name));
    }

    // The full preflight of the pages and cover files with the bounds scribl.jsx left; its result.
    std::string FullPreflight(const Product& p, int32 pages, const PGXSpineRange& range,
                              const std::string& cover) {
        host::DocumentList::GetAppDocumentList()->CloseAll();
        PGXPreflightValues v;
        v.rootDataPath = fData.string();
        v.bookSizeCode = p.size;
        v.coverTypeCode = p.cover;
        v.paperTypeCode = p.paper;
        v.projectDefinedPageCount = pages;
        v.minPageCount = static_cast<uint32>(p.minPages);
        v.maxPageCount = static_cast<uint32>(p.maxPages);
        v.minSpinePageCount = range.minPages;
        v.maxSpinePageCount = range.maxPages;
        v.userPageCountModVal = v.mfgPageCountModVal = 2;
        v.isTradeBook = v.addISBN = p.trade;
        v.pagesDocumentPath = (fHome.Root() / "Pages.indd").string();
        v.coverDocumentPath = (fHome.Root() / cover).string();
        v.pagesPDFExportFilePath = (fHome.Root() / "out" / "Pages.pdf").string();
        v.coverPDFExportFilePath = (fHome.Root() / "out" / "Cover.pdf").string();
        std::filesystem::remove_all(fHome.Root() / "out");
        std::filesystem::create_directories(fHome.Root() / "out");
        host::ScriptArgs::Instance().SetUTF8("Tolva_gData_preflight", PGXPreflightScriptText(v));
        const ErrorCode err = host::ScriptEngine::Instance().RunUTF8(
            testsupport::ReadFile(kSample / "scromni.jsx"), "scromni.jsx");
        EXPECT_EQ(err, 0) << host::ScriptEngine::Instance().GetLastErrorText();
        return Arg("Tolva_scriptResult");
    }
};

double Number(const std::string& text) {
    return text.empty() ? -1 : std::stod(text);
}

TEST_F(CoverRuleTest, TheTemplatesCoverIsTheBoundsCoverAndPassesTheFullPreflight) {
    const Product square{"square", "softcover", "standard_paper", 20, 200};
    const Product squareHard{"square", "imagewrap", "pro_medium_gloss_paper", 20, 240};
    const Product landscapeJacket{"large_landscape", "dustjacket", "premium_matte_paper", 20, 240};
    const Product layflat{"flat%large_square", "imagewrap", "premium_layflat_paper", 20, 80};
    const Product layflatPro{"flat%standard_landscape", "dustjacket", "pro_layflat_paper", 20, 80};
    const Product trade{"trade%pocket", "softcover", "standard_trade_bw_matte_paper", 24, 800, true};
    const Product tradeHard{"trade%letter", "imagewrap", "standard_trade_color_paper", 24, 480, true};
    const Product magazine{"magazine", "saddle", "velvet_paper", 20, 40};
    const struct {
        const char* name;
        Product product;
        int32 pages;
        double spine;       // points, by the cover rule
        int32 otherPages;   // a cover made for this page count...
        bool otherRefused;  // ...is refused (its spine is more than 1/16 inch off)
    } rows[] = {
        // 10 leaves of 110 um and 0.5 mm of stock are 4.5 pt: the smallest spine, 36 pt, holds.
        {"the demo's book, smallest count", square, 20, 36, 200, false},
        {"photo softcover, largest count", square, 200, 36, 20, false},
        // 120 leaves of 140 um and 6 mm of board: 22.8 mm.
        {"photo hardcover, largest count", squareHard, 240, 64.63, 20, true},
        {"photo hardcover, smallest count", squareHard, 20, 36, 240, true},
        {"photo dust jacket", landscapeJacket, 160, 45.354, 100, true},
        // 40 leaves of 390 um and 6 mm of board: 21.6 mm.
        {"layflat, largest count", layflat, 80, 61.228, 20, true},
        {"layflat, smallest count", layflat, 20, 36, 80, true},
        {"layflat, a count within the tolerance", layflat, 60, 50.173, 62, false},
        {"layflat dust jacket", layflatPro, 50, 46.772, 80, true},
        {"trade softcover, smallest count", trade, 24, 36, 800, true},
        // 400 leaves of 90 um and 0.5 mm: 36.5 mm.
        {"trade softcover, largest count", trade, 800, 103.465, 24, true},
        {"trade hardcover", tradeHard, 300, 59.528, 320, false},
        {"magazine", magazine, 40, 36, 20, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        const Product& p = r.product;

        // What the dialog asks of swc.jsx and scribl.jsx.
        const PGXSpineRange range = PGXSpineAndCoverScripts::GetSpinePageRange(
            {p.size, p.paper, p.cover, r.pages, static_cast<uint32>(p.minPages),
             static_cast<uint32>(p.maxPages)});
        ASSERT_TRUE(range.Given());
        EXPECT_NEAR(range.spineWidth, r.spine, 0.001);
        EXPECT_LE(range.minPages, r.pages);
        EXPECT_GE(range.maxPages, r.pages);
        EXPECT_EQ(range.minPages <= r.otherPages && r.otherPages <= range.maxPages, !r.otherRefused)
            << range.minPages << " to " << range.maxPages;
        ASSERT_EQ(
            PGXSpineAndCoverScripts::SetCoverSizeScriptArgs({p.size, p.cover, p.paper, r.pages, "v", "enUS"}),
            0)
            << host::ScriptEngine::Instance().GetLastErrorText();
        const double needWidth = Number(Arg("Tolva_coverWidthRequired"));
        const double needHeight = Number(Arg("Tolva_coverheightRequired"));
        EXPECT_NEAR(Number(Arg("Tolva_spineWidthRequired")), r.spine, 0.001);

        // The template scr.jsx builds: its page with its bleed is the bounds' cover.
        ASSERT_NE(Build(p, "pages", r.pages, "Pages.indd"), nullptr);
        host::Document* cover = Build(p, "cover", r.pages, "Cover.indd");
        ASSERT_NE(cover, nullptr);
        const host::Bounds bleed = cover->GetBleed();
        const host::Page& page = cover->Pages()[0];
        EXPECT_NEAR(bleed.left + page.width + bleed.right, needWidth, kTolerance);
        EXPECT_NEAR(bleed.top + page.height + bleed.bottom, needHeight, kTolerance);
        EXPECT_NEAR(bleed.left + page.width + bleed.right, needWidth, 0.001)
            << "the same rule gives the same size";
        ASSERT_FALSE(page.items.empty());
        EXPECT_NEAR(page.items[0].bounds.Width(), r.spine, 0.001) << "the spine frame";

        EXPECT_EQ(FullPreflight(p, r.pages, range, "Cover.indd"), "");
        // The guides (the spine, a trade book's ISBN area) were exported with their marker swatch
        // still in the file: not a pixel of them.
        const testsupport::Pixels pdf = testsupport::RenderPdfPage(fHome.Root() / "out" / "Cover.pdf", 1, 72);
        ASSERT_GT(pdf.width, 0);
        EXPECT_EQ(pdf.CountUnlike({255, 255, 255}, 8), 0u) << "the cover PDF shows a guide";
        const testsupport::Pixels pagesPdf =
            testsupport::RenderPdfPage(fHome.Root() / "out" / "Pages.pdf", 1, 36);
        EXPECT_EQ(pagesPdf.CountUnlike({255, 255, 255}, 8), 0u);

        // A cover made for another page count, checked against this book's bounds.
        host::DocumentList::GetAppDocumentList()->CloseAll();
        ASSERT_NE(Build(p, "cover", r.otherPages, "Other Cover.indd"), nullptr);
        const std::string other = FullPreflight(p, r.pages, range, "Other Cover.indd");
        if (r.otherRefused) {
            EXPECT_EQ(other.rfind("The cover with its bleed is ", 0), 0u) << other;
        } else {
            EXPECT_EQ(other, "");
        }
    }
    EXPECT_TRUE(fAlerts.empty());
}

// A trade book's cover template carries the ISBN area as a guide, named and labelled as the
// preflight looks for it, where the resize script's "isbn" mode puts it on a cover without one
// (given, as the dialog gives it, the spine in whole points); a photo book's has none.
TEST_F(CoverRuleTest, ATradeCoverTemplateHasTheISBNAreaWhereTheResizeScriptPutsIt) {
    const struct {
        Product product;
        int32 pages;
    } rows[] = {
        {{"trade%pocket", "softcover", "standard_trade_bw_matte_paper", 24, 800, true}, 800},
        {{"trade%letter", "imagewrap", "standard_trade_color_paper", 24, 480, true}, 24},
    };
    const auto isbnAreas = [](const host::Document& d) {
        std::vector<host::PageItem> found;
        for (const host::PageItem& item : d.Pages()[0].items)
            if (item.name == "ISBN" || item.label == "isbn") found.push_back(item);
        return found;
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.product.size);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        const host::Document* made = Build(r.product, "cover", r.pages, "Cover.indd");
        ASSERT_NE(made, nullptr);
        const auto areas = isbnAreas(*made);
        ASSERT_EQ(areas.size(), 1u);
        EXPECT_EQ(areas[0].name, "ISBN");
        EXPECT_EQ(areas[0].label, "isbn");
        EXPECT_TRUE(areas[0].nonprinting) << "a guide";
        const double spine = made->Pages()[0].items[0].bounds.Width();

        Product photo = r.product;
        photo.trade = false;
        const host::Document* bare = Build(photo, "cover", r.pages, "Bare.indd");
        ASSERT_NE(bare, nullptr);
        EXPECT_TRUE(isbnAreas(*bare).empty());
        PGXResizeValues v;
        v.runMode = "isbn";
        v.targetType = "cover";
        v.localeName = "enUS";
        v.rootDataPath = fData.string();
        v.resizeDocFilePath = (fHome.Root() / "Bare.indd").string();
        v.projBookSizeCode = photo.size;
        v.projCoverTypeCode = photo.cover;
        v.projPaperTypeCode = photo.paper;
        v.spineWidthPts = static_cast<int32>(std::lround(spine));
        host::ScriptArgs::Instance().SetUTF8("Tolva_resize_gData", PGXResizeScriptText(v));
        ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(testsupport::ReadFile(kSample / "scrres.jsx"),
                                                         "scrres.jsx"),
                  0);
        ASSERT_EQ(Arg("Tolva_resize_scriptResult"), "");
        const auto added = host::Document::Load(IDFile(Arg("Tolva_resize_resizedFilePathURI")));
        ASSERT_TRUE(added);
        const auto placed = isbnAreas(*added);
        ASSERT_EQ(placed.size(), 1u);
        // A whole-point spine moves the panel's edge by at most a quarter point.
        EXPECT_NEAR(areas[0].bounds.top, placed[0].bounds.top, 0.25);
        EXPECT_NEAR(areas[0].bounds.left, placed[0].bounds.left, 0.25);
        EXPECT_NEAR(areas[0].bounds.bottom, placed[0].bounds.bottom, 0.25);
        EXPECT_NEAR(areas[0].bounds.right, placed[0].bounds.right, 0.25);
    }
}

// What the demo shows: the template's log line and the bounds' log line name the same cover.
TEST_F(CoverRuleTest, TheTemplateAndTheBoundsLogTheSameCover) {
    const Product demo{"square", "softcover", "standard_paper", 20, 200};
    ASSERT_NE(Build(demo, "cover", 20, "Cover.indd"), nullptr);
    EXPECT_EQ(Arg("Tolva_PlansmithScript_Log"),
              "cover 1116.000 x 558.000 pt with its bleed, spine 36.000 pt, page 1080 x 522 pt");
    ASSERT_EQ(PGXSpineAndCoverScripts::SetCoverSizeScriptArgs(
                  {"square", "softcover", "standard_paper", 20, "v", "enUS"}),
              0);
    const auto log = Log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "scribl.jsx: cover 1116.000 x 558.000 pt with its bleed, spine 36.000 pt."),
              log.end());
}

}  // namespace
