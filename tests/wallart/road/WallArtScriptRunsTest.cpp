// Our wall-art data-folder scripts run in the host's script engine on real documents: the
// template builder "scrvrn.jsx" and the preflight and export "scromnivrn.jsx" (the
// resolution limits, the other findings, the JPEG at the asked resolution and the report).
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Document.h"
#include "host/DocumentExport.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "support/PngFile.h"
#include "support/TempHome.h"
#include "wallart/products/PGXWallArtScriptData.h"

namespace {

namespace fs = std::filesystem;

// PGX_SOURCE_DIR comes from the build, so the scripts run straight from the source tree's
// data/wallart folder. rootDataPath points at this same folder in the tests below.
const fs::path kData = fs::path(PGX_SOURCE_DIR) / "data" / "wallart";

// This reads a script argument back as UTF-8 from the shared argument singleton.
std::string Arg(const char* name) { return host::ScriptArgs::Instance().GetUTF8(name); }

class WallArtScriptRunsTest : public ::testing::Test {
protected:
    // Arguments, limits, open documents and the question handler all live in process-wide
    // singletons, so each test starts from a known state. The handler records every question's
    // message and answers with fAnswer. The answer is read when the question is asked, so a test
    // can set fAnswer per case.
    void SetUp() override {
        host::ScriptArgs::Instance().Reset();
        host::ScriptEngine::Instance().SetLimits(host::ScriptLimits{});
        host::DocumentList::GetAppDocumentList()->CloseAll();
        host::ScriptEngine::Instance().SetQuestionHandler([this](const host::ScriptQuestion& q) {
            fQuestions.push_back(q.message);
            return fAnswer;
        });
    }
    void TearDown() override {
        // The handler captures this, so it is removed before the fixture is destroyed.
        host::ScriptEngine::Instance().SetQuestionHandler(nullptr);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        host::ScriptArgs::Instance().Reset();
    }

    // The header goes under the argument name the scripts read. The result and log arguments are
    // blanked first so that text left by an earlier run in the same loop cannot satisfy a check. A
    // return of 0 means the script ran without error.
    ErrorCode Run(const char* script, const std::string& header) {
        host::ScriptArgs::Instance().SetUTF8("Tolva_gData_Panelcraft", header);
        host::ScriptArgs::Instance().SetUTF8("Tolva_scriptResult", "");
        host::ScriptArgs::Instance().SetUTF8("Tolva_scriptArgLogList", "");
        return host::ScriptEngine::Instance().RunFileInEngine(PMString("main"), IDFile(kData / script));
    }

    // A saved one-page print document (open and in front) of 144 x 216 pt with a 36 pt bleed,
    // its "Photo" frame over page and bleed (216 x 288 pt, 3 x 4 inches) holding a picture of
    // ppi pixels per inch; ppi 0: no picture.
    host::Document* PrintDocument(int ppi, const std::string& name = "Print.indd") {
        // The page is 144 pt wide and 216 pt tall. The frame bounds below are ordered top, left,
        // bottom, right.
        auto doc = host::Document::MakeNew(144, 216, 1);
        doc->SetBleed({36, 36, 36, 36});
        host::PageItem photo;
        photo.name = "Photo";
        // Adding the bleed gives a width of 180 − (−36) = 216 pt (3 in) and a height of 252 −
        // (−36) = 288 pt (4 in).
        photo.bounds = {-36, -36, 252, 180};
        if (ppi > 0) {
            const fs::path png = fHome.Root() / ("photo-" + std::to_string(ppi) + ".png");
            testsupport::WritePng(png, 3 * ppi, 4 * ppi, 0.2, 0.5, 0.8);
            photo.image = png.string();
            photo.imageWidth = 3 * ppi;
            photo.imageHeight = 4 * ppi;
        }
        doc->Pages()[0].items = {photo};
        // The document is saved and then reopened through the document list, and the reopened
        // document is what gets returned. EXPECT is used instead of ASSERT because this function
        // returns a value, so callers still need to check for null.
        const IDFile file(fHome.Root() / name);
        doc->SetFile(file);
        EXPECT_TRUE(doc->Save());
        std::string err;
        host::Document* open = host::DocumentList::GetAppDocumentList()->OpenDoc(file, &err);
        EXPECT_NE(open, nullptr) << err;
        return open;
    }

    PGXWallArtPreflightValues Preflight(const std::string& docName = "Print.indd") {
        PGXWallArtPreflightValues v;
        v.rootDataPath = kData.string();
        // This must name the file PrintDocument saved, so both take the same docName.
        v.templateFullPath = (fHome.Root() / docName).string();
        v.wallArtTitle = "Sea <&> \"dawn\"";
        v.localeName = "enUS";
        // These values match PrintDocument's 144 × 216 pt page and 36 pt bleed. Changing only one
        // side triggers the page-size or bleed finding.
        v.pageWidth = 144;
        v.pageHeight = 216;
        v.bleed = 36;
        v.safeAreaMargin = 18;
        v.xmlExportPath = (fHome.Root() / "items" / "r.xml").string();
        v.jpegExportPath = (fHome.Root() / "Tolva JPEGs For Upload" / "Print.jpg").string();
        v.jpegID = "jpeg-id-1";
        v.versWallArtPlugin = "1.0.5.0d3";
        v.versOS = "Linux";
        v.versID = "Host Build:1";
        // The script writes the report and the JPEG into these folders, so they must exist before
        // it runs.
        fs::create_directories(fHome.Root() / "items");
        fs::create_directories(fHome.Root() / "Tolva JPEGs For Upload");
        return v;
    }

    testsupport::TempHome fHome;
    std::vector<std::string> fQuestions;
    int32 fAnswer = 0;
};

TEST_F(WallArtScriptRunsTest, TemplateScriptMakesAndSavesThePrintDocument) {
    PGXWallArtTemplateValues v;
    v.rootDataPath = kData.string();
    v.wallArtLocaleName = "Wall art";
    v.wallArtSizeCode = "landscape_35x25";
    v.materialTypeCode = "acrylic_gloss";
    v.localeName = "enUS";
    // Quotes and a backslash in the size name and in the save path check that the header escaping
    // carries through to the saved file's real path.
    v.localeArtSizeName = "35\" x 25\" \\ (88.9 x 63.5 cm)";
    v.localePaperTypeName = "Acrylic";
    v.kvrnVersion = "1.0.5.0d3";
    v.pageWidth = 2520;
    v.pageHeight = 1800;
    v.bleed = 18;
    v.safeAreaMargin = 36;
    v.saveAsFilename = (fHome.Root() / "Art \"x\".indd").string();
    v.templateID = "tid-1";
    auto* list = host::DocumentList::GetAppDocumentList();
    // ASSERT stops the test here so that nothing below runs without a document.
    ASSERT_EQ(Run("scrvrn.jsx", PGXWallArtTemplateScriptText(v)), 0)
        << host::ScriptEngine::Instance().GetLastErrorText();
    ASSERT_EQ(list->GetDocCount(), 1);
    host::Document* doc = list->GetFrontDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetFile().GetPath(), fHome.Root() / "Art \"x\".indd");
    EXPECT_TRUE(fs::exists(fHome.Root() / "Art \"x\".indd"));
    ASSERT_EQ(doc->PageCount(), 1);
    EXPECT_EQ(doc->Pages()[0].width, 2520);
    EXPECT_EQ(doc->Pages()[0].height, 1800);
    EXPECT_EQ(doc->GetBleed(), (host::Bounds{18, 18, 18, 18}));
    EXPECT_EQ(doc->GetMargins(), (host::Bounds{36, 36, 36, 36}));
    ASSERT_FALSE(doc->Pages()[0].items.empty());
    EXPECT_EQ(doc->Pages()[0].items[0].name, "Photo");
    // The frame covers the page plus the 18 pt bleed: the bottom is 1800 + 18 = 1818 and the right
    // is 2520 + 18 = 2538.
    EXPECT_EQ(doc->Pages()[0].items[0].bounds, (host::Bounds{-18, -18, 1818, 2538}));
    int markers = 0;
    // Each swatch whose name contains the marker text adds one, since the bool converts to 0 or 1.
    for (const host::Swatch& s : doc->Swatches()) markers += s.name.find("~!Tolva") != std::string::npos;
    EXPECT_EQ(markers, 2);
    const auto words = doc->GetKeywords();
    EXPECT_NE(std::find(words.begin(), words.end(), "kvrnTID:tid-1"), words.end());
    // The label joins the material code and the size code with "/".
    EXPECT_EQ(doc->Labels()["productCodes"], "acrylic_gloss/landscape_35x25");
    EXPECT_NE(Arg("Tolva_scriptArgLogList").find("2520 x 1800 pt"), std::string::npos);
}

TEST_F(WallArtScriptRunsTest, TemplateScriptRefusesSizesThatMakeNoPage) {
    const struct {
        const char* name;
        int64_t w, h, bleed, safe;
    } cases[] = {{"no width", 0, 1800, 18, 36}, {"negative bleed", 2520, 1800, -1, 36}, {"safe area over half", 100, 100, 0, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PGXWallArtTemplateValues v;
        v.pageWidth = c.w;
        v.pageHeight = c.h;
        v.bleed = c.bleed;
        v.safeAreaMargin = c.safe;
        v.saveAsFilename = (fHome.Root() / "x.indd").string();
        // The values left unset in v keep their defaults. Each case must fail the run, leave no
        // document and no file behind, and log a line that starts with the script's name.
        EXPECT_NE(Run("scrvrn.jsx", PGXWallArtTemplateScriptText(v)), 0);
        EXPECT_EQ(host::DocumentList::GetAppDocumentList()->GetDocCount(), 0);
        EXPECT_FALSE(fs::exists(fHome.Root() / "x.indd"));
        EXPECT_NE(Arg("Tolva_scriptArgLogList").find("scrvrn.jsx: "), std::string::npos);
    }
}

// The limits 90 and 150 ppi: below 90 the upload stops, from 90 to below 150 the user is
// asked, from 150 on the print is exported without a question.
TEST_F(WallArtScriptRunsTest, ResolutionLimits) {
    const struct {
        int ppi;
        int32 answer;  // to the question, when one is asked
        bool blocked;
        bool asked;
        bool exported;
        const char* status;  // of the picture in the report
    } cases[] = {
        {60, 0, true, false, false, nullptr},
        {89, 0, true, false, false, nullptr},
        {90, 0, false, true, true, "low"},
        {90, 1, false, true, false, nullptr},
        {90, -1, false, true, false, nullptr},  // the question closed
        {149, 0, false, true, true, "low"},
        {150, 1, false, false, true, "ok"},
        {400, 0, false, false, true, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.ppi) + " ppi, answer " + std::to_string(c.answer));
        host::DocumentList::GetAppDocumentList()->CloseAll();
        fQuestions.clear();
        fAnswer = c.answer;
        // For example, 89 ppi gives a 267 × 356 pixel picture across the 3 × 4 in frame.
        PrintDocument(c.ppi);
        const PGXWallArtPreflightValues v = Preflight();
        // Old outputs are removed so the exists checks reflect this run alone.
        fs::remove(v.jpegExportPath);
        fs::remove(v.xmlExportPath);
        ASSERT_EQ(Run("scromnivrn.jsx", PGXWallArtPreflightScriptText(v)), 0)
            << host::ScriptEngine::Instance().GetLastErrorText();
        const std::string result = Arg("Tolva_scriptResult");
        // A blocked upload is reported through a non-empty result, while the run itself still
        // returns 0.
        EXPECT_EQ(!result.empty(), c.blocked) << result;
        if (c.blocked) {
            EXPECT_NE(result.find("prints at " + std::to_string(c.ppi) + " ppi; at least 90 ppi are needed"),
                      std::string::npos)
                << result;
        }
        EXPECT_EQ(fQuestions.size(), c.asked ? 1u : 0u);
        if (c.asked && !fQuestions.empty()) {
            EXPECT_NE(fQuestions[0].find(std::to_string(c.ppi) + " ppi; 150 ppi or more"), std::string::npos);
        }
        EXPECT_EQ(fs::exists(v.jpegExportPath), c.exported);
        EXPECT_EQ(fs::exists(v.xmlExportPath), c.exported);
        if (c.exported) {
            const std::string report = testsupport::ReadFile(v.xmlExportPath);
            EXPECT_NE(report.find("status=\"" + std::string(c.status) + "\""), std::string::npos) << report;
        }
    }
}

TEST_F(WallArtScriptRunsTest, JPEGHasThePrintAndBleedAtTheAskedResolutionAndTheReportSaysSo) {
    PrintDocument(300);
    const PGXWallArtPreflightValues v = Preflight();
    ASSERT_EQ(Run("scromnivrn.jsx", PGXWallArtPreflightScriptText(v)), 0)
        << host::ScriptEngine::Instance().GetLastErrorText();
    EXPECT_EQ(Arg("Tolva_scriptResult"), "");
    // (144 + 2 x 36) x (216 + 2 x 36) pt at the 150 ppi of Resources/Tolva_JPEG_Export.txt.
    int64 w = 0, h = 0;
    std::string type, err;
    ASSERT_TRUE(host::ReadImageInfo(v.jpegExportPath, w, h, type, &err)) << err;
    EXPECT_EQ(type, "JPEG");
    EXPECT_EQ(w, 450);
    EXPECT_EQ(h, 600);

    TiXmlDocument xml;
    ASSERT_TRUE(xml.Parse(testsupport::ReadFile(v.xmlExportPath).c_str())) << xml.ErrorDesc();
    const TiXmlElement* root = xml.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "preflightReport");
    EXPECT_STREQ(root->Attribute("jpegID"), "jpeg-id-1");
    EXPECT_STREQ(root->Attribute("result"), "ok");
    const TiXmlElement* document = root->FirstChildElement("document");
    ASSERT_NE(document, nullptr);
    EXPECT_STREQ(document->Attribute("title"), "Sea <&> \"dawn\"");  // escaped in the file, read back whole
    const TiXmlElement* jpeg = root->FirstChildElement("jpeg");
    ASSERT_NE(jpeg, nullptr);
    EXPECT_STREQ(jpeg->Attribute("resolution"), "150");
    EXPECT_STREQ(jpeg->Attribute("width"), "450");
    EXPECT_STREQ(jpeg->Attribute("height"), "600");
    const TiXmlElement* versions = root->FirstChildElement("versions");
    ASSERT_NE(versions, nullptr);
    EXPECT_STREQ(versions->Attribute("plugin"), "1.0.5.0d3");
    const TiXmlElement* picture = root->FirstChildElement("pictures")->FirstChildElement("picture");
    ASSERT_NE(picture, nullptr);
    // The ppi of 300 follows from 900 × 1200 pixels over 3 × 4 in.
    EXPECT_STREQ(picture->Attribute("ppi"), "300");
    EXPECT_STREQ(picture->Attribute("pixels"), "900 x 1200");
    EXPECT_NE(Arg("Tolva_scriptArgLogList").find("JPEG 450 x 600 px at 150 ppi"), std::string::npos);
}

// What else stops the upload: each finding alone, said in the result.
TEST_F(WallArtScriptRunsTest, FindingsThatStopTheUpload) {
    const struct {
        const char* name;
        std::function<void(host::Document&)> change;
        const char* finding;
    } cases[] = {
        {"two pages", [](host::Document& d) { d.SetPageCount(2); }, "The document has 2 pages"},
        {"another page size", [](host::Document& d) { d.SetPageSize(145, 216); }, "this print needs 144 x 216 pt"},
        {"rounding keeps a near size", nullptr, nullptr},
        {"no bleed", [](host::Document& d) { d.SetBleed({}); }, "this print needs 36 pt on every side"},
        {"no picture", [](host::Document& d) { d.Pages()[0].items[0].image.clear(); }, "There is no picture on the page."},
        {"missing picture file",
         [](host::Document& d) { fs::remove(d.Pages()[0].items[0].image); },
         "The picture photo-300.png is missing."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        host::Document* doc = PrintDocument(300);
        ASSERT_NE(doc, nullptr);
        // These changes are made only to the open document and are never saved to its file.
        if (c.change) {
            c.change(*doc);
        } else {
            doc->SetPageSize(143.6, 216.4);
        }
        const PGXWallArtPreflightValues v = Preflight();
        fs::remove(v.jpegExportPath);
        fs::remove(v.xmlExportPath);
        ASSERT_EQ(Run("scromnivrn.jsx", PGXWallArtPreflightScriptText(v)), 0)
            << host::ScriptEngine::Instance().GetLastErrorText();
        const std::string result = Arg("Tolva_scriptResult");
        if (!c.finding) {
            EXPECT_EQ(result, "");
            EXPECT_TRUE(fs::exists(v.jpegExportPath));
            continue;
        }
        EXPECT_NE(result.find(c.finding), std::string::npos) << result;
        EXPECT_NE(Arg("Tolva_scriptArgLogList").find(c.finding), std::string::npos);
        // Any finding leaves neither the JPEG nor the report behind.
        EXPECT_FALSE(fs::exists(v.jpegExportPath));
        EXPECT_FALSE(fs::exists(v.xmlExportPath));
    }
}

TEST_F(WallArtScriptRunsTest, TheLinkedDocumentIsOpenedWhenAnotherIsInFront) {
    // Other.indd opens last, so it is in front, and at 60 ppi it would be blocked. The run passes
    // only if the script uses the document named by templateFullPath.
    PrintDocument(300, "Linked.indd");
    PrintDocument(60, "Other.indd");  // in front, and would be refused
    const PGXWallArtPreflightValues v = Preflight("Linked.indd");
    ASSERT_EQ(Run("scromnivrn.jsx", PGXWallArtPreflightScriptText(v)), 0)
        << host::ScriptEngine::Instance().GetLastErrorText();
    EXPECT_EQ(Arg("Tolva_scriptResult"), "");
    EXPECT_TRUE(fs::exists(v.jpegExportPath));
}

TEST_F(WallArtScriptRunsTest, ABrokenHeaderIsAnErrorOfTheRunWithALogLine) {
    // The three headers are empty, an unclosed object, and one that defines no gData. Each must
    // fail the run and log a line starting with the script's name.
    for (const char* header : {"", "var gData = {", "var x = 1;"}) {
        SCOPED_TRACE(header);
        EXPECT_NE(Run("scromnivrn.jsx", header), 0);
        EXPECT_NE(Arg("Tolva_scriptArgLogList").find("scromnivrn.jsx: "), std::string::npos);
    }
}

}  // namespace
