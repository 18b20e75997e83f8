// The app object model over host documents, as data-folder scripts use it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Document.h"
#include "host/DocumentExport.h"
#include "host/FileChooser.h"
#include "host/HostSession.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "support/TempHome.h"

namespace {

using host::Document;
using host::DocumentList;
using host::ScriptArgs;
using host::ScriptEngine;

// Each test starts and ends with no open documents in the application list, and with a reset
// ScriptArgs holding only "home" for the script.
class AppModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptArgs::Instance().Reset();
        DocumentList::GetAppDocumentList()->CloseAll();
        ScriptArgs::Instance().SetUTF8("home", fHome.Root().string());
    }
    void TearDown() override { DocumentList::GetAppDocumentList()->CloseAll(); }
    // Runs a snippet; "home" is the test's HOME. Fails the test with the engine's error.
    std::string Run(const std::string& text) {
        const ErrorCode rc = ScriptEngine::Instance().RunUTF8("var home = app.scriptArgs.get('home');\n" + text, "t.jsx");
        // A return code of 0 means success. The empty string it maps to lets ASSERT_EQ(Run(...),
        // "") print the engine's error when a script fails.
        return rc == 0 ? std::string() : ScriptEngine::Instance().GetLastErrorText();
    }
    // Scripts report their results with app.scriptArgs.set, usually as values joined by "|", and
    // Arg reads them back.
    static std::string Arg(const std::string& name) { return ScriptArgs::Instance().GetUTF8(name); }
    static DocumentList& Docs() { return *DocumentList::GetAppDocumentList(); }
    testsupport::TempHome fHome;
};

// What a template script does: a document of the product's size with bleed, a marker swatch,
// a spine area and a placeholder frame, saved where the header says.
TEST_F(AppModelTest, BuildsAndSavesATemplate) {
    // The bleed is given as a top offset of 9 plus a uniform size, so the saved document has 9 on
    // all four sides. The flags read true for the spine, false for the ISBN frame, then true after
    // setting it, and the frame is set back to false before the save.
    ASSERT_EQ(Run(R"(
        var doc = app.documents.add({documentPreferences: {pageWidth: 1260, pageHeight: 810, pagesPerDocument: 1,
                                                           documentBleedTopOffset: 9}});
        doc.documentPreferences.documentBleedUniformSize = true;
        doc.marginPreferences.top = 18;
        var marker = doc.swatches.add({name: "~!Tolva spine", space: ColorSpace.CMYK, colorValue: [0, 100, 0, 0]});
        var page = doc.pages[0];
        var spine = page.rectangles.add({geometricBounds: [0, 612, 810, 648], name: "spine", fillColor: marker,
                                         nonprinting: true});
        var isbn = page.rectangles.add({geometricBounds: [700, 450, 780, 600], name: "ISBN", label: "isbn placeholder",
                                        strokeColor: "Black", strokeWeight: 0.5});
        var flags = [spine.nonprinting, isbn.nonprinting];
        isbn.nonprinting = true;
        flags.push(isbn.nonprinting);
        isbn.nonprinting = false;
        doc.metadataPreferences.keywords = ["lkfTID:1234"];
        doc.save(File(home + "/Cover.indd"));
        app.scriptArgs.set("r", [app.documents.length, doc.name, doc.saved, spine.fillColor.name,
                                 page.rectangles.itemByName("ISBN").label, doc.pages.length, flags.join(",")].join("|"));
    )"),
              "");
    EXPECT_EQ(Arg("r"), "1|Cover.indd|true|~!Tolva spine|isbn placeholder|1|true,false,true");
    auto onDisk = Document::Load(IDFile(fHome.Root() / "Cover.indd"));
    ASSERT_TRUE(onDisk);
    ASSERT_EQ(onDisk->PageCount(), 1);
    EXPECT_EQ(onDisk->Pages()[0].width, 1260);
    EXPECT_EQ(onDisk->GetBleed(), (host::Bounds{9, 9, 9, 9}));
    EXPECT_EQ(onDisk->GetMargins().top, 18);
    ASSERT_EQ(onDisk->Pages()[0].items.size(), 2u);
    EXPECT_EQ(onDisk->Pages()[0].items[0].bounds, (host::Bounds{0, 612, 810, 648}));
    EXPECT_TRUE(onDisk->Pages()[0].items[0].nonprinting) << "a guide stays a guide in its file";
    EXPECT_FALSE(onDisk->Pages()[0].items[1].nonprinting);
    EXPECT_NE(onDisk->FindSwatch("~!Tolva spine"), nullptr);
    EXPECT_EQ(onDisk->GetKeywords(), std::vector<std::string>{"lkfTID:1234"});
    // Saving renames the open document after its file, and it stays the front document.
    EXPECT_EQ(Docs().GetFrontDocument()->GetNameUTF8(), "Cover.indd");
}

// What the preflight and resize scripts read and change of an open document.
TEST_F(AppModelTest, ReadsResizesAndSavesAsANewFile) {
    auto doc = Document::MakeNew(432, 648, 24);
    doc->SetBleed({9, 9, 9, 9});
    ASSERT_TRUE(doc->SaveAs(IDFile(fHome.Root() / "Pages.indd")));
    // Page 3's bounds come out as top, left, bottom, right, so 0,0,648,432 is a page 648 pt high
    // and 432 pt wide.
    ASSERT_EQ(Run(R"(
        var doc = app.open(File(home + "/Pages.indd"), false);
        var p = doc.documentPreferences, b = doc.pages[3].bounds;
        app.scriptArgs.set("before", [doc.pages.length, p.pageWidth, p.pageHeight, p.documentBleedTopOffset, b.join(",")].join("|"));
        p.pageWidth = 612; p.pageHeight = 792; p.pagesPerDocument = 26;
        doc.save(File(home + "/Pages resized.indd"));
        doc.close(SaveOptions.NO);
    )"),
              "");
    EXPECT_EQ(Arg("before"), "24|432|648|9|0,0,648,432");
    // Closing with SaveOptions.NO removes the document from the application list without writing
    // it.
    EXPECT_EQ(Docs().GetDocCount(), 0);
    auto resized = Document::Load(IDFile(fHome.Root() / "Pages resized.indd"));
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->PageCount(), 26);
    EXPECT_EQ(resized->Pages()[25].width, 612);
    // Saving to a new path writes a new file and leaves the original at its old size.
    EXPECT_EQ(Document::Load(IDFile(fHome.Root() / "Pages.indd"))->Pages()[0].width, 432);  // the old file stays
}

TEST_F(AppModelTest, SwatchesCreateFindDelete) {
    ASSERT_EQ(Run(R"(
        var doc = app.documents.add();
        doc.swatches.add({name: "~!Tolva a", colorValue: [1, 2, 3, 4]});
        doc.colors.add({name: "Sky", space: ColorSpace.RGB, colorValue: [0, 128, 255]});
        var found = doc.swatches.itemByName("Sky"), missing = doc.swatches.itemByName("nope");
        doc.swatches.itemByName("~!Tolva a").remove();
        var names = [];
        for (var i = 0; i < doc.swatches.length; i++) names.push(doc.swatches[i].name);
        app.scriptArgs.set("r", [found.isValid, found.colorValue.join(","), missing.isValid, names.join(",")].join("|"));
    )"),
              "");
    // The swatch list gives the four built-in swatches first, in this order, followed by the added
    // ones. colors.add adds a swatch too, and the removed swatch no longer appears.
    EXPECT_EQ(Arg("r"), "true|0,128,255|false|None,Registration,Paper,Black,Sky");
}

TEST_F(AppModelTest, MistakesAreErrorsTheScriptCanCatch) {
    const struct {
        const char* name;
        const char* script;
        const char* message;
    } cases[] = {
        {"a swatch name in use", "var d = app.documents.add(); d.swatches.add({name: 'Black'});",
         "The name \"Black\" is already in use by another swatch."},
        {"deleting a built-in swatch", "app.documents.add().swatches.itemByName('Paper').remove();",
         "The swatch \"Paper\" cannot be deleted."},
        {"a colour out of range", "app.documents.add().swatches.add({name: 'x', colorValue: [0, 0, 0, 101]});",
         "A colour value is out of range."},
        {"painting with a missing swatch",
         "app.documents.add().pages[0].rectangles.add({geometricBounds: [0, 0, 1, 1], fillColor: 'Nope'});",
         "No swatch named \"Nope\"."},
        {"bounds upside down", "app.documents.add().pages[0].rectangles.add({geometricBounds: [10, 0, 0, 10]});",
         "Bounds are [top, left, bottom, right] with bottom below top."},
        {"a page too small", "app.documents.add().documentPreferences.pageWidth = 0;",
         "The page size must be from 1 to 15552 points."},
        {"saving an untitled document", "app.documents.add().save();",
         "The document has not been saved yet: save it to a file."},
        {"opening a file that is not a document", "app.open(File(home + '/nothing.indd'));", "Cannot open "},
        {"placing a file that is not an image",
         "var f = File(home + '/t.txt'); f.open('w'); f.write('x'); f.close();"
         "app.documents.add().pages[0].rectangles.add().place(f);",
         "Cannot place the file: not a JPEG or PNG file"},
        {"a preset that is not installed",
         "app.documents.add().exportFile(ExportFormat.PDF_TYPE, File(home + '/x.pdf'), false,"
         " app.pdfExportPresets.itemByName('Nope'));",
         "No PDF export preset named \"Nope\"."},
        {"a JPEG page that does not exist",
         "app.jpegExportPreferences.jpegExportRange = ExportRangeOrAllPages.EXPORT_RANGE;"
         "app.jpegExportPreferences.pageString = '2';"
         "app.documents.add().exportFile(ExportFormat.JPG, File(home + '/x.jpg'));",
         "No page 2 to export."},
        {"a closed document", "var d = app.documents.add(); d.close(); d.name;", "The document is no longer open."},
        {"removing the last page", "app.documents.add().pages[0].remove();", "A document keeps at least one page."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each script catches its own error, so Run returns an empty string and the message is
        // read from "e".
        ASSERT_EQ(Run(std::string("try {") + c.script + "} catch (e) { app.scriptArgs.set('e', e.message); }"), "");
        // A prefix match is used because some messages go on after the fixed part, as "Cannot open
        // " does with the file.
        EXPECT_EQ(Arg("e").rfind(c.message, 0), 0u) << Arg("e");
        // Clearing "e" means a case that throws nothing fails, instead of matching the previous
        // case's message.
        ScriptArgs::Instance().SetUTF8("e", "");
    }
    // Both failed exports must leave no file behind.
    EXPECT_FALSE(std::filesystem::exists(fHome.Root() / "x.pdf"));
    EXPECT_FALSE(std::filesystem::exists(fHome.Root() / "x.jpg"));
}

TEST_F(AppModelTest, PlacesAnImageAndExportsAPdfAndAJpeg) {
    // A JPEG to place: a page exported by the host itself.
    auto art = Document::MakeNew(300, 200, 1);
    // The 300 x 200 pt page exports as the 300 x 200 px image that the script places.
    ASSERT_TRUE(host::ExportJPEG(*art, fHome.Root() / "art.jpg", {72, 90, 0, false}));
    // The preset file goes into the roaming settings folder, where app.pdfExportPresets looks it
    // up by name.
    testsupport::WriteFile(fHome.RoamingAppData() / "Adobe" / "Adobe PDF" / "Settings" / "Tolva_PDF_Export.joboptions",
                           "<< /Name (Tolva_PDF_Export) /UseDocumentBleed true >>");
    ASSERT_EQ(Run(R"(
        var doc = app.documents.add(false, undefined, {documentPreferences: {pageWidth: 720, pageHeight: 504}});
        doc.documentPreferences.documentBleedTopOffset = 18;
        doc.documentPreferences.documentBleedUniformSize = true;
        var frame = doc.pages[0].rectangles.add({geometricBounds: [0, 0, 504, 720]});
        var g = frame.place(File(home + "/art.jpg"))[0];
        frame.fit(FitOptions.FILL_PROPORTIONALLY);
        app.scriptArgs.set("ppi", g.effectivePpi.join(",") + "|" + g.pixelSize.join("x") + "|" + g.itemLink.name);
        doc.exportFile(ExportFormat.PDF_TYPE, File(home + "/out.pdf"), false, app.pdfExportPresets.itemByName("Tolva_PDF_Export"));
        app.jpegExportPreferences.exportResolution = 150;
        app.jpegExportPreferences.jpegQuality = JPEGOptionsQuality.MAXIMUM;
        doc.exportFile(ExportFormat.JPG, File(home + "/out.jpg"));
        app.jpegExportPreferences.useDocumentBleeds = true;
        doc.exportFile(ExportFormat.JPG, File(home + "/bleed.jpg"));
    )"),
              "");
    // 300 x 200 px filling 720 x 504 pt: scaled by 2.52 pt per pixel.
    EXPECT_EQ(Arg("ppi"), "28.571428571428573,28.571428571428573|300x200|art.jpg");
    int64 w = 0, h = 0;
    std::string type;
    ASSERT_TRUE(host::ReadImageInfo(fHome.Root() / "out.jpg", w, h, type));
    // At 150 ppi, 720 pt becomes 720 * 150 / 72 = 1500 px, and 504 pt becomes 1050 px.
    EXPECT_EQ(w, 1500);
    EXPECT_EQ(h, 1050);
    ASSERT_TRUE(host::ReadImageInfo(fHome.Root() / "bleed.jpg", w, h, type));
    // With 18 pt of bleed on every side, the export is 756 x 540 pt, which gives 1575 x 1125 px.
    EXPECT_EQ(w, 1575);
    EXPECT_EQ(h, 1125);
    EXPECT_EQ(testsupport::ReadFile(fHome.Root() / "out.pdf").rfind("%PDF-", 0), 0u);
}

// Text files both ways; a file that cannot be written is no error of the script: its close
// answers false, and its error names the file and the system's reason.
TEST_F(AppModelTest, ScriptsReadAndWriteTextFiles) {
    // The file starts with a UTF-8 byte order mark and mixes CRLF and LF endings. readln must drop
    // the mark and both kinds of ending, leaving two rows.
    testsupport::WriteFile(fHome.Root() / "table.txt", "\xEF\xBB\xBFsize\twidth\r\nsq8\t576\n");
    ASSERT_EQ(Run(R"(
        var f = File(home + "/table.txt"), rows = [];
        f.open("r");
        while (!f.eof) rows.push(f.readln());
        f.close();
        var out = File(home + "/report.xml");
        out.open("w"); out.writeln("<report rows=\"" + rows.length + "\"/>"); out.close();
        var bad = File(home + "/table.txt/report.xml");  // its folder is a file
        bad.open("w"); bad.write("x");
        app.scriptArgs.set("r", rows.join("|") + "|" + File(home + "/missing.txt").open("r") + "|" + Folder(home).exists +
                                "|" + bad.close() + "|" + bad.error);
    )"),
              "");
    // In order: the two rows, false from opening a missing file, true for the existing folder,
    // false from closing the unwritable file, and that file's error.
    EXPECT_EQ(Arg("r"), "size\twidth|sq8\t576|false|true|false|cannot write " +
                            (fHome.Root() / "table.txt" / "report.xml").string() + ": Not a directory");
    // writeln adds a single "\n" after the text.
    EXPECT_EQ(testsupport::ReadFile(fHome.Root() / "report.xml"), "<report rows=\"2\"/>\n");
}

TEST_F(AppModelTest, ScriptChoosersAskTheScriptedUser) {
    host::Session session;
    // The steps are used in order: the save dialog takes the pick, which resolves against HOME,
    // and the open dialog takes the cancel and returns null.
    session.User().Append(host::steps::PickFile("Saved.indd"));
    session.User().Append(host::steps::CancelFileChooser());
    ASSERT_EQ(Run(R"(
        var a = File.saveDialog("Save the document"), b = File.openDialog("Open a document");
        app.scriptArgs.set("r", (a ? a.name : "none") + "|" + (b ? b.name : "none"));
    )"),
              "");
    EXPECT_EQ(Arg("r"), "Saved.indd|none");
}

TEST_F(AppModelTest, TheActiveDocumentIsTheFrontOne) {
    ASSERT_EQ(Run(R"(
        var a = app.documents.add(), b = app.documents.add(), hidden = app.documents.add(false);
        var first = app.activeDocument.name === b.name;
        app.activeDocument = a;
        app.scriptArgs.set("r", [first, app.activeDocument.name === a.name, app.documents.length, hidden.visible,
                                 a.name !== b.name, /^Untitled-\d+$/.test(a.name)].join("|"));
    )"),
              "");
    // The last visible document added is active, a document added with false stays hidden, and
    // setting activeDocument brings a to the front.
    EXPECT_EQ(Arg("r"), "true|true|3|false|true|true");
}

}  // namespace

namespace {

// The system PDF viewer is the platform's opener: in the headless host's session it is
// recorded in the transcript and never started.
TEST_F(AppModelTest, OpeningAnExportedPdfGoesToTheSessionsOpener) {
    // With a session present, the file that execute opens is logged under "open" in the transcript
    // and no viewer is started.
    host::Session session;  // records opened files, as headless-host does
    testsupport::WriteFile(fHome.RoamingAppData() / "Adobe" / "Adobe PDF" / "Settings" / "Tolva_PDF_Export.joboptions",
                           "<< /UseDocumentBleed true >>");
    ASSERT_EQ(Run(R"(
        var doc = app.documents.add();
        var pdf = File(home + "/proof.pdf");
        doc.exportFile(ExportFormat.PDF_TYPE, pdf, false, app.pdfExportPresets.itemByName("Tolva_PDF_Export"));
        app.scriptArgs.set("r", String(pdf.execute()));
    )"),
              "");
    EXPECT_EQ(Arg("r"), "true");
    EXPECT_EQ(session.GetTranscript().Texts("open"), std::vector<std::string>{(fHome.Root() / "proof.pdf").string()});
    // The export is logged under "export" exactly once.
    ASSERT_EQ(session.GetTranscript().Texts("export").size(), 1u);
}

}  // namespace
