/*
 * Exercises the document exporters end to end by writing real files into a temporary home and
 * reading them back with independent readers. ExportPDF is checked for page count, page size and
 * bleed. ExportJPEG is checked for pixel size, drawn frames and placed images, and both exporters
 * are checked for leaving out non-printing guides. Both are also checked for writing aside through
 * the atomic writer and for the error text they give. Several tests switch on process-wide
 * platform hooks (a crash hook and an injected folder-flush error), and each turns them off again
 * right after the export it targets so later cases and tests run with real behaviour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/Document.h"
#include "host/DocumentExport.h"
#include "host/HostSession.h"
#include "platform/Platform.h"
#include "support/JpegPixels.h"
#include "support/PdfInfo.h"
#include "support/PdfPixels.h"
#include "support/PngFile.h"
#include "support/TempHome.h"

namespace {

using host::Bounds;
using host::Document;
using host::ExportJPEG;
using host::ExportPDF;
using host::JPEGExportSettings;
using host::PDFExportSettings;

using testsupport::PdfInfo;
using testsupport::ReadPdf;
using testsupport::Shell;
using testsupport::ShellQuote;

// Pixel size and the colour at a point of a JPEG file, decoded independently of the exporter.
using Decoded = testsupport::Pixels;
using testsupport::DecodeJpeg;

// The names in a folder.
std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    // Names come in directory order, which is unspecified; callers sort them or compare a one-name
    // list.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

// Inclusive window of plus or minus tolerance around b: Near(243, 255) holds since 243 >= 255 -
// 12, while Near(242, 255) does not; it absorbs JPEG colour loss.
bool Near(int a, int b, int tolerance = 12) { return a >= b - tolerance && a <= b + tolerance; }

TEST(PDFExportTest, OnePdfPagePerDocumentPageAtThePageSizePlusTheBleed) {
    testsupport::TempHome home;
    // Bounds are top, left, bottom, right. In "square book, uneven bleed", {9, 0, 9, 9} gives a
    // width of 576 + 0 + 9 = 585 and a height of 576 + 9 + 9 = 594. A preset with false keeps only
    // its own bleed, which is 0 in the second case and 18 per side in the last case, so 576 + 36 =
    // 612.
    const struct {
        const char* name;
        double width, height;
        int pages;
        Bounds docBleed;
        PDFExportSettings settings;
        double expectW, expectH;
    } cases[] = {
        {"letter, no bleed", 612, 792, 3, {}, {}, 612, 792},
        {"letter, document bleed ignored by the preset", 612, 792, 2, {9, 9, 9, 9}, {"p", false, {}}, 612, 792},
        {"letter, document bleed", 612, 792, 2, {9, 9, 9, 9}, {"p", true, {}}, 630, 810},
        {"square book, uneven bleed", 576, 576, 24, {9, 0, 9, 9}, {"p", true, {}}, 585, 594},
        {"square book, the preset's own bleed", 576, 576, 4, {9, 9, 9, 9}, {"p", false, {18, 18, 18, 18}}, 612, 612},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document::MakeNew(c.width, c.height, c.pages);
        doc->SetBleed(c.docBleed);
        // Every case writes to the same out.pdf, so each export replaces the previous case's file.
        const auto pdf = home.Root() / "out.pdf";
        std::string err;
        ASSERT_TRUE(ExportPDF(*doc, pdf, c.settings, &err)) << err;
        const PdfInfo info = ReadPdf(pdf);
        EXPECT_EQ(info.pages, c.pages);
        ASSERT_EQ(info.sizes.size(), static_cast<size_t>(c.pages));
        // Every page is checked, since all pages of a case share one size.
        for (const auto& [w, h] : info.sizes) {
            EXPECT_NEAR(w, c.expectW, 0.01);
            EXPECT_NEAR(h, c.expectH, 0.01);
        }
    }
}

// Both exports write aside through the atomic writer: a file whose name is as long as a file
// system allows (255 bytes) is written too, and an export stopped where a kill would end it
// leaves the old file and a file aside that the next export of that file takes.
TEST(ExportTest, TheLongestNameIsWrittenAsideAndTheNextExportTakesWhatAStoppedOneLeft) {
    testsupport::TempHome home;
    auto doc = Document::MakeNew(72, 72, 1);
    const struct {
        const char* name;
        std::string extension;
        std::function<bool(const std::filesystem::path&)> run;
    } cases[] = {
        {"PDF", ".pdf", [&](const std::filesystem::path& out) { return ExportPDF(*doc, out, {}); }},
        {"JPEG", ".jpg", [&](const std::filesystem::path& out) { return ExportJPEG(*doc, out, {}); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto dir = home.Root() / c.name;
        std::filesystem::create_directories(dir);
        // 255 minus the extension's length in 'a's plus the extension makes exactly 255 bytes: 251
        // + ".pdf".
        const std::string name = std::string(255 - c.extension.size(), 'a') + c.extension;
        const auto out = dir / name;
        ASSERT_TRUE(c.run(out));
        std::string whole = testsupport::ReadFile(out);
        EXPECT_FALSE(whole.empty());
        // A successful export leaves only the target; no file is left aside.
        EXPECT_EQ(FileNames(dir), std::vector<std::string>{name});
        for (const auto point : {platform::CrashPoint::AsideCreated, platform::CrashPoint::AsideWritten}) {
            // The hook returns true only at the chosen crash point, which stops the export there
            // as a kill would.
            platform::SetCrashHook(
                [&](platform::CrashPoint p, const std::filesystem::path&) { return p == point; });
            EXPECT_FALSE(c.run(out));
            // The hook is cleared before the next ASSERT so a failing check cannot leave it on for
            // later exports.
            platform::SetCrashHook(nullptr);
            // The old target plus the file the stopped export left aside.
            EXPECT_EQ(FileNames(dir).size(), 2u);
            EXPECT_EQ(testsupport::ReadFile(out), whole);
            // The export folder lies beside the user's document, where no start-up sweep goes:
            // the next export of the same file takes what the stopped one left.
            ASSERT_TRUE(c.run(out));
            EXPECT_EQ(FileNames(dir), std::vector<std::string>{name});
            // The next round compares against the file this export just wrote.
            whole = testsupport::ReadFile(out);
        }
    }
}

// An export stopped where a kill would end it leaves nothing aside once the next start has
// run, though no export of that name follows; the user's own file of a file aside's shape
// beside the export stays through every export.
TEST(ExportTest, AStoppedExportLeavesNothingAfterTheNextStartAndTheUsersFilesStay) {
    namespace fs = std::filesystem;
    testsupport::TempHome home;
    auto doc = Document::MakeNew(72, 72, 1);
    // A folder and file names with spaces, as a user would have them beside their document.
    const fs::path dir = home.Root() / "My Books" / "Tolva PDF Files For Upload";
    const struct {
        const char* name;
        std::string file;
        std::function<bool(const fs::path&)> run;
    } cases[] = {
        {"PDF", "Holiday Pages.pdf", [&](const fs::path& out) { return ExportPDF(*doc, out, {}); }},
        {"JPEG", "Holiday Pages.jpg", [&](const fs::path& out) { return ExportJPEG(*doc, out, {}); }},
    };
    for (const auto& c : cases) {
        // A user's own file shaped like a file aside, for example ".Holiday Pages.pdf.backup",
        // which neither the start-up sweep nor a later export may remove.
        const std::string users = "." + c.file + ".backup";
        std::vector<std::string> expected = {users, c.file};
        std::sort(expected.begin(), expected.end());
        for (const auto point : {platform::CrashPoint::Noted, platform::CrashPoint::AsideCreated,
                                 platform::CrashPoint::AsideWritten, platform::CrashPoint::Renamed}) {
            SCOPED_TRACE(testing::Message() << c.name << ", stop " << static_cast<int>(point));
            // Each stop point starts from an empty folder holding only the user's file and then a
            // good export.
            fs::remove_all(dir);
            testsupport::WriteFile(dir / users, "mine");
            ASSERT_TRUE(c.run(dir / c.file));
            platform::SetCrashHook([&](platform::CrashPoint p, const fs::path&) { return p == point; });
            EXPECT_FALSE(c.run(dir / c.file));
            platform::SetCrashHook(nullptr);
            platform::RemoveNotedInterruptedWrites();  // what the next start runs
            auto names = FileNames(dir);
            std::sort(names.begin(), names.end());
            // After the sweep, only the user's file and the intact target remain, whichever point
            // the export stopped at.
            EXPECT_EQ(names, expected);
            ASSERT_TRUE(c.run(dir / c.file));
            names = FileNames(dir);
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, expected);
            // The user's file keeps its own content through the stopped export, the sweep and the
            // next export.
            EXPECT_EQ(testsupport::ReadFile(dir / users), "mine");
        }
    }
}

TEST(PDFExportTest, PagesOfDifferentSizesKeepTheirOwnSize) {
    testsupport::TempHome home;
    auto doc = Document::MakeNew(612, 792, 2);
    doc->Pages()[1].width = 1224;  // a cover spread after a page
    doc->Pages()[1].height = 792;
    ASSERT_TRUE(ExportPDF(*doc, home.Root() / "mixed.pdf", {}));
    const PdfInfo info = ReadPdf(home.Root() / "mixed.pdf");
    ASSERT_EQ(info.sizes.size(), 2u);
    EXPECT_NEAR(info.sizes[0].first, 612, 0.01);
    // Only widths are checked: page 0 stays 612 wide, while the spread after it keeps 1224.
    EXPECT_NEAR(info.sizes[1].first, 1224, 0.01);
}

// The transcript's export line counts pages as a person would write them.
TEST(PDFExportTest, TheExportLineSaysOnePageOrSeveralPages) {
    testsupport::TempHome home;
    const struct {
        int pages;
        const char* count;
    } cases[] = {{1, "(1 page, preset \"p\")"}, {2, "(2 pages, preset \"p\")"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages);
        // A fresh session per case, so the export transcript holds exactly this case's single
        // line.
        host::Session session;
        auto doc = Document::MakeNew(612, 792, c.pages);
        PDFExportSettings settings;
        settings.presetName = "p";
        ASSERT_TRUE(ExportPDF(*doc, home.Root() / "count.pdf", settings));
        const auto lines = session.GetTranscript().Texts("export");
        ASSERT_EQ(lines.size(), 1u);
        const std::string line = lines[0], end = c.count;
        // The line must end with the count text and have something before it, so "(1 page" and "(2
        // pages" are told apart.
        EXPECT_TRUE(line.size() > end.size() && line.compare(line.size() - end.size(), end.size(), end) == 0) << line;
    }
}

TEST(PDFExportTest, RefusesWhatCannotBeAPdfAndKeepsTheOldFile) {
    testsupport::TempHome home;
    const auto pdf = home.Root() / "keep.pdf";
    testsupport::WriteFile(pdf, "old");
    Document empty;  // no pages
    std::string err;
    // A document with no pages is refused with a message.
    EXPECT_FALSE(ExportPDF(empty, pdf, {}, &err));
    EXPECT_FALSE(err.empty());
    auto huge = Document::MakeNew(612, 792, 1);
    // A page 100000 points wide is refused as well.
    huge->Pages()[0].width = 100000;
    EXPECT_FALSE(ExportPDF(*huge, pdf, {}, &err));
    auto fine = Document::MakeNew(612, 792, 1);
    // A target whose folder does not exist fails; only the first two exports aimed at keep.pdf,
    // and neither touched it.
    EXPECT_FALSE(ExportPDF(*fine, home.Root() / "no such folder" / "x.pdf", {}, &err));
    EXPECT_EQ(testsupport::ReadFile(pdf), "old");
}

// An export that cannot be written says which file and why, as the system said it: a folder
// that is a file, a file name taken by a folder (both refuse root too), a folder whose flush
// fails after the file was put in place (a failing disk).
TEST(ExportTest, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason) {
    testsupport::TempHome home;
    testsupport::WriteFile(home.Root() / "plain", "a file where a folder belongs");
    auto doc = Document::MakeNew(612, 792, 1);
    const struct {
        const char* kind;
        std::function<bool(const std::filesystem::path&, std::string*)> exportTo;
    } kinds[] = {
        {"PDF",
         [&](const std::filesystem::path& out, std::string* err) { return ExportPDF(*doc, out, {}, err); }},
        {"JPEG",
         [&](const std::filesystem::path& out, std::string* err) { return ExportJPEG(*doc, out, {}, err); }},
    };
    const struct {
        const char* what;
        std::filesystem::path out;
        int flushError;  // the folder flush's, 0 none
        const char* reason;
    } cases[] = {
        {"its folder is a file", home.Root() / "plain" / "x.out", 0, "Not a directory"},
        {"its name is a folder's", home.Root() / "taken", 0, "Is a directory"},
        {"its folder's flush fails", home.Root() / "flushed.out", EIO, "Input/output error"},
    };
    // "taken" is made a non-empty folder, so the case naming it as the output file finds a folder
    // in its place.
    std::filesystem::create_directories(home.Root() / "taken" / "inside");
    for (const auto& k : kinds) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(k.kind) + ": " + c.what);
            std::string err;
            // The injected flush error applies only to this export and is reset right after, so
            // later cases flush for real.
            platform::SetFolderSyncErrorForTesting(c.flushError);
            // Cleared so the reason in the message cannot come from an errno left by an earlier
            // call.
            errno = 0;
            EXPECT_FALSE(k.exportTo(c.out, &err));
            platform::SetFolderSyncErrorForTesting(0);
            // The message is "cannot write", the full path, then the system's own text for the
            // error, for example "Is a directory".
            EXPECT_EQ(err, "cannot write " + c.out.string() + ": " + c.reason);
        }
    }
    // No file starting ".taken." may remain in the root, so nothing was left aside for the refused
    // target.
    for (const std::string& name : FileNames(home.Root()))
        EXPECT_NE(name.rfind(".taken.", 0), 0u) << "nothing is left aside: " << name;
}

TEST(PDFExportPresetTest, ReadsTheBleedSettings) {
    const struct {
        const char* name;
        const char* text;
        bool useDocumentBleed;
        Bounds bleed;
        const char* presetName;
    } cases[] = {
        {"our preset", "<<\n /Name (Tolva_PDF_Export)\n /UseDocumentBleed true\n>>", true, {}, "Tolva_PDF_Export"},
        {"document bleed off", "<< /UseDocumentBleed false >>", false, {}, "file"},
        {"own bleed", "<< /UseDocumentBleed false /BleedOffset [9 4.5 9 0] >>", false, {9, 4.5, 9, 0}, "file"},
        {"commented out", "% /UseDocumentBleed true\n<< >>", false, {}, "file"},
        {"bleed out of range ignored", "<< /BleedOffset [9 9 9 9999] >>", false, {}, "file"},
        {"name with escaped parenthesis", "<< /Name (a\\)b) >>", false, {}, "a)b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PDFExportSettings s = host::ParsePDFExportPreset(c.text, "file");
        EXPECT_EQ(s.useDocumentBleed, c.useDocumentBleed);
        EXPECT_EQ(s.bleed, c.bleed);
        EXPECT_EQ(s.presetName, c.presetName);
    }
}

TEST(PDFExportPresetTest, FindsInstalledPresetsByNameOnly) {
    testsupport::TempHome home;
    // Presets are looked up only in this folder under the roaming app data, by bare name plus
    // ".joboptions".
    const auto folder = home.RoamingAppData() / "Adobe" / "Adobe PDF" / "Settings";
    testsupport::WriteFile(folder / "Tolva_PDF_Export.joboptions", "<< /Name (Tolva_PDF_Export) /UseDocumentBleed true >>");
    testsupport::WriteFile(home.Root() / "outside.joboptions", "<< /UseDocumentBleed true >>");
    PDFExportSettings s;
    EXPECT_TRUE(host::FindPDFExportPreset("Tolva_PDF_Export", s));
    EXPECT_TRUE(s.useDocumentBleed);
    // Missing, empty and path-like names are all refused, so outside.joboptions at the home root
    // cannot be reached through "..".
    for (const char* name : {"missing", "", "../../../outside", "..", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(host::FindPDFExportPreset(name, s));
    }
}

TEST(JPEGExportTest, PixelSizeFollowsTheResolutionAndTheBleed) {
    testsupport::TempHome home;
    const struct {
        const char* name;
        double width, height;
        Bounds bleed;
        JPEGExportSettings s;
        int expectW, expectH;
    } cases[] = {
        {"72 ppi", 720, 504, {}, {72, 80, 0, false}, 720, 504},
        {"150 ppi", 720, 504, {}, {150, 80, 0, false}, 1500, 1050},
        {"rounded", 100.3, 50.2, {}, {300, 80, 0, false}, 418, 209},
        {"with bleed", 720, 504, {18, 18, 18, 18}, {150, 80, 0, true}, 1575, 1125},
        {"bleed not asked", 720, 504, {18, 18, 18, 18}, {150, 80, 0, false}, 1500, 1050},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document::MakeNew(c.width, c.height, 1);
        doc->SetBleed(c.bleed);
        const auto jpg = home.Root() / "out.jpg";
        std::string err;
        ASSERT_TRUE(ExportJPEG(*doc, jpg, c.s, &err)) << err;
        const Decoded d = DecodeJpeg(jpg);
        EXPECT_EQ(d.width, c.expectW);
        EXPECT_EQ(d.height, c.expectH);
        // `file` reads the same size from the header.
        const std::string pixels = std::to_string(c.expectW) + "x" + std::to_string(c.expectH);
        // The `file` command's report must contain the same width x height, read from the JPEG
        // header.
        EXPECT_NE(Shell("file " + ShellQuote(jpg)).find(pixels), std::string::npos);
    }
}

TEST(JPEGExportTest, DrawsTheFramesAndThePlacedImageScaledIntoItsFrame) {
    testsupport::TempHome home;
    const auto png = home.Root() / "red.png";
    // A 40 x 20 PNG in the red the probes below expect.
    testsupport::WritePng(png, 40, 20, 1, 0, 0);
    auto doc = Document::MakeNew(200, 100, 1);
    doc->AddSwatch({"Blue", "RGB", {0, 0, 255}});
    host::PageItem backdrop;
    backdrop.bounds = {0, 0, 100, 100};
    backdrop.fill = "Blue";
    host::PageItem art;
    art.bounds = {0, 100, 100, 200};  // a square frame: the 2:1 image fills it, cropped left and right
    art.image = png.string();
    art.imageWidth = 40;
    art.imageHeight = 20;
    doc->Pages()[0].items = {backdrop, art};
    const auto jpg = home.Root() / "art.jpg";
    // At 144 ppi, the 200 x 100 point page becomes 400 x 200 pixels. The blue backdrop covers x 0
    // to 200 pixels, and the image frame covers x 200 to 400 pixels.
    ASSERT_TRUE(ExportJPEG(*doc, jpg, {144, 95, 0, false}));
    const Decoded d = DecodeJpeg(jpg);
    ASSERT_EQ(d.width, 400);
    ASSERT_EQ(d.height, 200);
    const struct {
        int x, y;
        int r, g, b;
    } probes[] = {{50, 100, 0, 0, 255}, {300, 100, 255, 0, 0}, {210, 5, 255, 0, 0}, {390, 195, 255, 0, 0}};
    for (const auto& p : probes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const auto c = d.At(p.x, p.y);
        EXPECT_TRUE(Near(c[0], p.r) && Near(c[1], p.g) && Near(c[2], p.b)) << c[0] << " " << c[1] << " " << c[2];
    }

    // The exported JPEG placed into a frame of its own: decoded and drawn again.
    auto again = Document::MakeNew(100, 100, 1);
    host::PageItem frame;
    frame.bounds = {0, 0, 100, 100};
    frame.image = jpg.string();
    frame.imageWidth = 400;
    frame.imageHeight = 200;
    // Stretch squeezes the 400 x 200 picture into the 100 x 100 frame, so at 72 ppi the left half
    // stays blue and the right half red.
    frame.fit = host::ImageFit::Stretch;
    again->Pages()[0].items = {frame};
    ASSERT_TRUE(ExportJPEG(*again, home.Root() / "again.jpg", {72, 95, 0, false}));
    const Decoded e = DecodeJpeg(home.Root() / "again.jpg");
    const auto left = e.At(10, 50), right = e.At(90, 50);
    EXPECT_TRUE(Near(left[2], 255) && Near(left[0], 0));
    EXPECT_TRUE(Near(right[0], 255) && Near(right[2], 0));
}

// A guide (a non-printing frame) is left out of both exports, whatever its colour.
TEST(ExportTest, GuidesNeverPrint) {
    testsupport::TempHome home;
    auto doc = Document::MakeNew(200, 100, 1);
    doc->SetBleed({9, 9, 9, 9});
    doc->AddSwatch({"Blue", "RGB", {0, 0, 255}});
    doc->AddSwatch({"~!Tolva Safe area", "CMYK", {0, 0, 100, 0}});
    host::PageItem backdrop;
    // The backdrop reaches 9 points past every page edge, so the page and its bleed are blue
    // everywhere the guides are not.
    backdrop.bounds = {-9, -9, 109, 209};
    backdrop.fill = "Blue";
    host::PageItem safe;
    safe.bounds = {18, 18, 82, 182};
    safe.stroke = "~!Tolva Safe area";
    safe.strokeWeight = 2;
    safe.nonprinting = true;
    host::PageItem mark = safe;
    mark.bounds = {40, 40, 60, 60};
    mark.stroke.clear();
    mark.fill = "~!Tolva Safe area";
    doc->Pages()[0].items = {backdrop, safe, mark};
    const std::array<int, 3> blue{0, 0, 255};

    const auto jpg = home.Root() / "print.jpg";
    ASSERT_TRUE(ExportJPEG(*doc, jpg, {144, 95, 0, true}));
    const Decoded j = DecodeJpeg(jpg);
    ASSERT_GT(j.width, 0);
    // CountUnlike counts pixels farther than the tolerance from blue; zero means neither the
    // yellow stroke nor the yellow fill was drawn.
    EXPECT_EQ(j.CountUnlike(blue, 24), 0u);

    const auto pdf = home.Root() / "print.pdf";
    PDFExportSettings settings;
    // The PDF's own bleed of 9 per side matches the backdrop's overhang, so the rendered page is
    // all blue too.
    settings.bleed = {9, 9, 9, 9};
    ASSERT_TRUE(ExportPDF(*doc, pdf, settings));
    const testsupport::Pixels p = testsupport::RenderPdfPage(pdf, 1, 72);
    ASSERT_GT(p.width, 0);
    EXPECT_EQ(p.CountUnlike(blue, 8), 0u);

    // The same frames printing: the yellow shows (the check above can see it).
    for (auto& item : doc->Pages()[0].items) item.nonprinting = false;
    ASSERT_TRUE(ExportJPEG(*doc, jpg, {144, 95, 0, true}));
    EXPECT_GT(DecodeJpeg(jpg).CountUnlike(blue, 24), 0u);
}

TEST(JPEGExportTest, RefusesPagesAndSizesItCannotWrite) {
    testsupport::TempHome home;
    auto doc = Document::MakeNew(612, 792, 2);
    // Page 1 becomes 5000 points square: at 1000 ppi that is 5000 x 1000 / 72, about 69444 pixels,
    // past the 65535 a JPEG dimension holds.
    doc->Pages()[1].width = doc->Pages()[1].height = 5000;
    const struct {
        const char* name;
        JPEGExportSettings s;
    } cases[] = {
        {"no such page", {72, 80, 2, false}},
        {"negative page", {72, 80, -1, false}},
        {"zero resolution", {0, 80, 0, false}},
        {"resolution above 2400", {2401, 80, 0, false}},
        {"beyond what a JPEG holds", {1000, 80, 1, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string err;
        EXPECT_FALSE(ExportJPEG(*doc, home.Root() / "x.jpg", c.s, &err));
        EXPECT_FALSE(err.empty());
        // No refused export leaves a file behind.
        EXPECT_FALSE(std::filesystem::exists(home.Root() / "x.jpg"));
    }
}

TEST(ImageInfoTest, ReadsPixelSizesAndRefusesOtherFiles) {
    testsupport::TempHome home;
    testsupport::WritePng(home.Root() / "a.png", 33, 17, 0, 1, 0);
    auto doc = Document::MakeNew(72, 36, 1);
    // 72 x 36 points at 100 ppi gives a 100 x 50 pixel JPEG, the size read back below.
    ASSERT_TRUE(ExportJPEG(*doc, home.Root() / "b.jpg", {100, 80, 0, false}));
    testsupport::WriteFile(home.Root() / "c.txt", "not an image");
    int64 w = 0, h = 0;
    std::string type;
    EXPECT_TRUE(host::ReadImageInfo(home.Root() / "a.png", w, h, type));
    EXPECT_EQ(type, "PNG");
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 17);
    EXPECT_TRUE(host::ReadImageInfo(home.Root() / "b.jpg", w, h, type));
    EXPECT_EQ(type, "JPEG");
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    // A text file and a missing file both return false rather than a type.
    EXPECT_FALSE(host::ReadImageInfo(home.Root() / "c.txt", w, h, type));
    EXPECT_FALSE(host::ReadImageInfo(home.Root() / "missing.png", w, h, type));
}

}  // namespace
