// The full form of our data folder's preflight script ("scromni.jsx"): what it finds in the
// pages and cover documents of a small square softcover book, and the two PDFs it exports
// when nothing is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "book/dialog/PGXTemplateScriptData.h"
#include "host/Document.h"
#include "host/DocumentExport.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "support/TempHome.h"

namespace {

// The product's pages are 504 x 504 pt (20 to 200 pages, in steps of 2); the cover bounds
// script answers these for 20 pages: two 522-pt panels, the smallest spine (36 pt) and the
// 18-pt cover bleed on every side.
constexpr double kCoverWidth = 1116, kCoverHeight = 558, kSpine = 36;

// A book that passes every check: 20 pages of 504 x 504 pt and a one-page cover whose size with
// bleed, and whose spine width, equal the cover bounds answers. Each case changes one thing in it.
struct Books {
    std::unique_ptr<host::Document> pages = host::Document::MakeNew(504, 504, 20);
    // The cover is 1080 x 522 pt without bleed; 1080 is 1116 less the two 18-pt bleeds.
    std::unique_ptr<host::Document> cover = host::Document::MakeNew(1080, 522, 1);
    PGXPreflightValues values;
    bool coverAnswers = true;
    bool preset = true;

    Books() {
        // The first and third values add to the height and the other two to the width: 1080 + 18 +
        // 18 = 1116 and 522 + 18 + 18 = 558. The case with 24 above and below gives 522 + 48 =
        // 570.
        cover->SetBleed({18, 18, 18, 18});
        host::PageItem spine;
        spine.name = "Spine";
        spine.label = "spine";
        // The second and fourth bounds are the spine's left and right edges: 558 - 522 = 36 pt. In
        // the narrow-spine case, 524 - 522 = 2.
        spine.bounds = {0, 522, 522, 558};
        cover->Pages()[0].items.push_back(spine);
        values.rootDataPath = PGX_SOURCE_DIR "/data/book";
        values.bookSizeCode = "square";
        values.coverTypeCode = "softcover";
        values.paperTypeCode = "standard_paper";
        // The script compares against these limits: 18 pages is under 20, 21 is not a multiple of
        // 2, and 50 is more than the spine's 48.
        values.projectDefinedPageCount = 20;
        values.minPageCount = 20;
        values.maxPageCount = 200;
        values.minSpinePageCount = 20;
        values.maxSpinePageCount = 48;
        values.userPageCountModVal = 2;
        values.mfgPageCountModVal = 2;
    }
};

struct Case {
    const char* name;
    std::function<void(Books&)> change;
    const char* result;  // the answer begins with this ("" : passed and exported)
    // Whether the script engine returns an error for this case.
    bool runFails = false;
};

TEST(PreflightFullForm, FindingsAndExport) {
    const Case cases[] = {
        {"a book that fits", nullptr, ""},
        {"a page of another size", [](Books& b) { b.pages->Pages()[6].width = 500; },
         "Page 7 of the pages document is 500 x 504 pt; the book's pages are 504 x 504 pt."},
        {"too few pages", [](Books& b) { b.pages->SetPageCount(18); },
         "The pages document has 18 pages; the book takes 20 to 200."},
        {"an odd page count", [](Books& b) { b.pages->SetPageCount(21); },
         "The pages document has 21 pages; the page count must be a multiple of 2."},
        {"more pages than the cover's spine takes", [](Books& b) { b.pages->SetPageCount(50); },
         "The pages document has 50 pages; the cover's spine fits 20 to 48 pages."},
        {"no spine range known",
         [](Books& b) {
             b.pages->SetPageCount(50);
             // With -1 for both limits the spine range is not checked, so 50 pages, which lie
             // within 20 to 200 and are even, pass.
             b.values.minSpinePageCount = b.values.maxSpinePageCount = -1;
         },
         ""},
        {"a cover smaller than the book needs",
         [](Books& b) {
             b.cover->SetBleed({0, 0, 0, 0});
             // The cover is then 1000 wide with no bleed and 522 high, under the 1116 x 558 that
             // the book needs.
             b.cover->Pages()[0].width = 1000;
         },
         "The cover with its bleed is 1000 x 522 pt; the book needs 1116 x 558 pt."},
        // Within 1/16 inch (4.5 pt) either way a cover still fits; beyond it, also a larger one
        // is refused (a cover made for more pages).
        {"a cover 4.5 pt wider", [](Books& b) { b.cover->Pages()[0].width = 1084.5; }, ""},
        {"a cover 4.5 pt narrower and lower",
         [](Books& b) {
             // With bleed this is 1075.5 + 36 = 1111.5 wide and 517.5 + 36 = 553.5 high, each 4.5
             // pt under, so it still fits. In the wider cases, 1084.5 + 36 = 1120.5 fits and 1085
             // + 36 = 1121 does not.
             b.cover->Pages()[0].width = 1075.5;
             b.cover->Pages()[0].height = 517.5;
         },
         ""},
        {"a cover wider than the book needs", [](Books& b) { b.cover->Pages()[0].width = 1085; },
         "The cover with its bleed is 1121 x 558 pt; the book needs 1116 x 558 pt."},
        {"a cover higher than the book needs", [](Books& b) { b.cover->SetBleed({24, 18, 24, 18}); },
         "The cover with its bleed is 1116 x 570 pt; the book needs 1116 x 558 pt."},
        {"a spine narrower than the book's",
         [](Books& b) {
             // A spine from 522 to 524 is 2 pt wide.
             b.cover->Pages()[0].items[0].bounds = {0, 522, 522, 524};
         },
         "The cover's spine is 2 pt wide; the book needs 36"},
        {"no ISBN area on a book with an ISBN", [](Books& b) { b.values.addISBN = true; },
         "The cover has no area for the ISBN."},
        {"an ISBN area present",
         [](Books& b) {
             // When an ISBN is asked for, the cover needs an item labelled "isbn"; this one lies
             // inside the cover.
             b.values.addISBN = true;
             host::PageItem isbn;
             isbn.label = "isbn";
             isbn.bounds = {400, 100, 480, 250};
             b.cover->Pages()[0].items.push_back(isbn);
         },
         ""},
        {"a cover of two pages", [](Books& b) { b.cover->SetPageCount(2); },
         "The cover document has 2 pages; a cover has one."},
        {"two problems at once",
         [](Books& b) {
             // Both findings come in one answer, with the pages finding first.
             b.pages->SetPageCount(21);
             b.values.addISBN = true;
         },
         "The pages document has 21 pages; the page count must be a multiple of 2. The cover has no area for "
         "the ISBN."},
        {"the PDF preset is missing", [](Books& b) { b.preset = false; },
         "%LOCALIZED%The PDF export preset \"Tolva_PDF_Export\" is not installed."},
        {"no answer of the cover bounds script", [](Books& b) { b.coverAnswers = false; },
         "no cover size answer \"Tolva_coverWidthRequired\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempHome home;
        // Documents left open by an earlier case are closed and the args table is cleared, so each
        // case starts from nothing.
        host::DocumentList::GetAppDocumentList()->CloseAll();
        auto& args = host::ScriptArgs::Instance();
        args.Reset();
        Books b;
        if (c.change) c.change(b);
        const std::filesystem::path pagesFile = home.Root() / "Book Pages.indd",
                                    coverFile = home.Root() / "Book Cover.indd";
        const std::filesystem::path pagesPDF = home.Root() / "out" / "Book Pages.pdf",
                                    coverPDF = home.Root() / "out" / "Book Cover.pdf";
        std::filesystem::create_directories(home.Root() / "out");
        ASSERT_TRUE(b.pages->SaveAs(IDFile(pagesFile)));
        ASSERT_TRUE(b.cover->SaveAs(IDFile(coverFile)));
        // The preset file is copied from the source tree; without it, the script answers with the
        // missing-preset text.
        if (b.preset) {
            std::filesystem::create_directories(host::PDFExportPresetFolder());
            std::filesystem::copy_file(PGX_SOURCE_DIR "/resources/book/Tolva_PDF_Export.joboptions",
                                       host::PDFExportPresetFolder() / "Tolva_PDF_Export.joboptions");
        }
        b.values.pagesDocumentPath = pagesFile.string();
        b.values.coverDocumentPath = coverFile.string();
        b.values.pagesPDFExportFilePath = pagesPDF.string();
        b.values.coverPDFExportFilePath = coverPDF.string();
        // The header built from the values is the script's input, under this name.
        args.SetUTF8("Tolva_gData_preflight", PGXPreflightScriptText(b.values));
        if (b.coverAnswers) {
            // The three answers the cover bounds script would give for 20 pages; without them the
            // run fails.
            args.SetUTF8("Tolva_coverWidthRequired", std::to_string(kCoverWidth));
            args.SetUTF8("Tolva_coverheightRequired", std::to_string(kCoverHeight));
            args.SetUTF8("Tolva_spineWidthRequired", std::to_string(kSpine));
        }
        // The script is read from the source tree and run straight in the engine, with no
        // companion check.
        const std::string script = testsupport::ReadFile(PGX_SOURCE_DIR "/data/book/scromni.jsx");
        const ErrorCode err = host::ScriptEngine::Instance().RunUTF8(script, "scromni.jsx");
        EXPECT_EQ(err != 0, c.runFails) << host::ScriptEngine::Instance().GetLastErrorText();
        const std::string result = args.GetUTF8("Tolva_scriptResult");
        // rfind at position 0 tests that result starts with c.result. Since every text starts with
        // "", the passing cases are checked again below.
        EXPECT_EQ(result.rfind(c.result, 0), 0u) << result;
        if (!*c.result) {
            EXPECT_EQ(result, "");
            // The script reports the page count it found: 20 here, or 50 in the case with no spine
            // range.
            EXPECT_EQ(args.GetUTF8("Tolva_gutPageCount"), std::to_string(b.pages->PageCount()));
            EXPECT_TRUE(std::filesystem::exists(pagesPDF));
            EXPECT_TRUE(std::filesystem::exists(coverPDF));
        } else {
            // A book with any finding, or a failed run, leaves no cover PDF.
            EXPECT_FALSE(std::filesystem::exists(coverPDF))
                << "nothing is exported for a book that does not fit";
        }
        host::DocumentList::GetAppDocumentList()->CloseAll();
    }
    // Clears the shared args table for the tests that run after this one.
    host::ScriptArgs::Instance().Reset();
}

}  // namespace
