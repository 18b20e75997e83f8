// Template builds from the project dialog: the data header of "scr.jsx", and the create and
// replace buttons driven by the scripted user, with the files on disk, the project record and
// the transcript checked afterwards.
#include <filesystem>
#include <map>

#include "ScriptHeaderCheck.h"
#include "DialogTestKit.h"
#include "TemplatesFixture.h"
#include "Signer.h"
#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXAuthorTextValidation.h"
#include "book/dialog/PGXBooksTreeView.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/dialog/PGXTemplateScriptData.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/CmdUtils.h"
#include "host/Document.h"
#include "host/DocumentExport.h"
#include "host/FileChooser.h"
#include "host/HostObjectModel.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "pgx_printservice_paths.h"
#include "platform/Platform.h"
#include "shared/foundation/PGXTemplateSteps.h"
#include "support/UserTexts.h"

namespace dialogtest {
namespace {

using namespace pgxdlg;

// Builds one fixed set of template values that the header tests share; each test copies it and
// changes only the fields it checks, so the exact text expected below must follow these values
// field by field.
PGXBuildTemplateValues PlainValues() {
    PGXBuildTemplateValues v;
    v.rootDataPath = "/C/Users/ada/AppData/Local/Leafcraft/Tolva Data";
    v.templateType = "pages";
    v.bookSizeCode = "square";
    v.coverTypeCode = "softcover";
    v.paperTypeCode = "standard_paper";
    // The page count goes into the header as a bare number, not a quoted string; the hostile-text
    // test relies on this when it checks that String(gData.pageCount) still gives "20".
    v.pageCount = 20;
    v.userPageCountModVal = 2;
    v.mfgPageCountModVal = 2;
    v.localeName = "enUS";
    v.localePageSizeName = "Small Square, 7 x 7 in (18 x 18 cm)";
    v.localePaperTypeName = "Standard";
    v.localeCoverTypeName = "-";
    v.pgxVersion = "2024.1.0d1";
    v.saveAsFilename = "/C/Users/ada/Documents/Holiday Pages.indd";
    v.templateID = "0f8fad5b-d9cb-469f-a165-70867728950e";
    // No isResizing field is set here, yet the expected text holds one. In both shown cases it
    // follows openHidden: it is false here and true once openHidden is set.
    v.openHidden = false;
    v.isTrade = false;
    return v;
}

// The header is a single JavaScript var statement. Each field sits on its own line after a leading
// blank. Strings are quoted, while numbers and booleans are bare, and the text ends with "}; " and
// an empty line.
TEST(BuildTemplateHeader, PlainValuesGiveTheExactText) {
    const std::string expected =
        "var gData = { rootDataPath:\"/C/Users/ada/AppData/Local/Leafcraft/Tolva Data\",\n"
        " templateType:\"pages\",\n"
        " bookSizeCode:\"square\",\n"
        " coverTypeCode:\"softcover\",\n"
        " paperTypeCode:\"standard_paper\",\n"
        " pageCount:20,\n"
        " userPageCountModVal:2,\n"
        " mfgPageCountModVal:2,\n"
        " localeName:\"enUS\",\n"
        " localePageSizeName:\"Small Square, 7 x 7 in (18 x 18 cm)\",\n"
        " localePaperTypeName:\"Standard\",\n"
        " localeCoverTypeName:\"-\",\n"
        " pgxVersion:\"2024.1.0d1\",\n"
        " saveAsFilename:\"/C/Users/ada/Documents/Holiday Pages.indd\",\n"
        " templateID:\"0f8fad5b-d9cb-469f-a165-70867728950e\",\n"
        " openHidden:false,\n"
        " isResizing:false,\n"
        " isTrade:false,\n"
        " }; \n\n";
    // The whole text is compared, so adding, reordering or respelling any field breaks this check.
    EXPECT_EQ(PGXBuildTemplateScriptText(PlainValues()), expected);

    // Sets both flags on a copy. Only the tail of the header is searched, because the fields
    // before it are the same as above.
    PGXBuildTemplateValues hidden = PlainValues();
    hidden.openHidden = true;
    hidden.isTrade = true;
    const std::string text = PGXBuildTemplateScriptText(hidden);
    // The searched text covers the last three fields and the closing together. It fails if
    // isResizing does not come right after openHidden with the same value, or if isTrade is not
    // last.
    EXPECT_NE(text.find(" openHidden:true,\n isResizing:true,\n isTrade:true,\n }; \n\n"), std::string::npos) << text;
}

// Kind numbers map to names: 1 to "cover", 2 to "pages" and 3 to "ebook". Kinds 0 and 4 lie
// outside that range and give an empty string.
TEST(BuildTemplateHeader, TemplateKinds) {
    const struct {
        uint32 kind;
        const char* name;
    } cases[] = {{0, ""}, {1, "cover"}, {2, "pages"}, {3, "ebook"}, {4, ""}};
    // The kind is streamed into the failure message, so a wrong entry shows which number it came
    // from.
    for (const auto& c : cases) EXPECT_EQ(PGXTemplateTypeName(c.kind), c.name) << c.kind;
}

// Hostile values reach the script as the very same text and never as code.
TEST(BuildTemplateHeader, HostileTextsStayData) {
    // The test support kit gives this check a temporary home for the whole test.
    testsupport::TempHome home;
    // The values include a quote and a backslash, LF and CR LF line breaks, and text built to
    // close the string and add keys. One closes the object and calls into the host. There is also
    // a tab, the U+2028 line separator, a trailing backslash that would escape the closing quote,
    // and non-ASCII text.
    const std::string values[] = {
        "a\"b\\c",
        "line\nbreak",
        "cr\r\nlf",
        "\", x:1, y:\"",
        "\"}; app.scriptArgs.set('owned', 'yes'); var z = {\"",
        "tab\there",
        std::string("sep\u2028arator"),
        "trailing\\",
        "Holiday ✓",
    };
    // Each hostile value goes into two string fields at once, a file path and a locale name, so
    // both quoting paths are covered.
    for (const std::string& value : values) {
        PGXBuildTemplateValues v = PlainValues();
        v.saveAsFilename = value;
        v.localePageSizeName = value;
        // Each pair names an expression over gData and the exact text it must yield. Checking
        // pageCount as well catches a value that breaks the structure around it without touching
        // its own field. The last argument labels any failure with the value.
        ExpectHeaderHolds(PGXBuildTemplateScriptText(v),
                          {{"gData.saveAsFilename", value},
                           {"gData.localePageSizeName", value},
                           {"String(gData.pageCount)", "20"}},
                          value);
    }
}

// --- The dialog ------------------------------------------------------------------------------


TEST_F(TemplatesTest, BothTemplatesAreBuiltSavedAndKeptInTheRecord) {
    // The project title holds a colon, quotes and a slash, so the proposed file name has to be
    // made safe before it can be saved.
    Open();
    AddProject("Holiday: \"best\" of/2024");
    // The open sequence count is taken before the build and compared after it, which shows the
    // build leaves no sequence open.
    const int32 sequences = CmdUtils::OpenSequenceCount();

    // Answers are queued before Do presses the button, in the order the dialog will ask for them.
    // Picking the folder rather than a file makes the dialog use its proposed name.
    Answer(host::steps::PickFile(docs));
    Do({host::steps::Press(kCreatePages)});
    // Each of ':', '"' and '/' became '_', and the blanks stayed. So "Holiday: \"best\" of/2024"
    // gives "Holiday_ _best_ of_2024", followed by " Pages" and ".indd".
    const std::filesystem::path pagesFile = docs / "Holiday_ _best_ of_2024 Pages.indd";
    ASSERT_TRUE(std::filesystem::exists(pagesFile)) << "the proposed name is the title made safe plus the panel";
    // The project record and the dialog's text box both hold the full path of the new file.
    EXPECT_EQ(Field(0, true), pagesFile.string());
    EXPECT_EQ(Text(kPagesDocText), pagesFile.string());
    auto pages = host::Document::Load(IDFile(pagesFile));
    ASSERT_TRUE(pages);
    // A project's default pages template has 20 pages of 504 by 504 pt, which is 7 in at 72 pt per
    // inch.
    EXPECT_EQ(pages->PageCount(), 20);
    EXPECT_DOUBLE_EQ(pages->Pages()[0].width, 504);
    EXPECT_DOUBLE_EQ(pages->Pages()[0].height, 504);
    // 36 characters is the length of an ID written as 8-4-4-4-12 hex digits with four hyphens, the
    // same shape as templateID in PlainValues.
    EXPECT_EQ(PGXFileUtils::GetDocTemplateID(pages.get(), false).size(), 36u);
    host::Document* open = host::DocumentList::GetAppDocumentList()->FindDoc(IDFile(pagesFile));
    ASSERT_NE(open, nullptr) << "the new template stays open for the user";
    // No swatch with the build's temporary marker in its name may remain in the document the user
    // keeps.
    for (const auto& s : open->Swatches()) EXPECT_EQ(s.name.find("~!Tolva"), std::string::npos) << s.name;
    EXPECT_EQ(CmdUtils::OpenSequenceCount(), sequences);
    EXPECT_TRUE(bookData->GetProjectDialogState()) << "the dialog is shown again after the build";

    // The cover build first asks a question, and "OK" lets it go on. Then the chooser is given a
    // full file name, so the proposed name is not used.
    Answer(host::steps::AnswerAlert("OK"));
    Answer(host::steps::PickFile(docs / "cover.indd"));
    Do({host::steps::Press(kCreateCover)});
    const std::filesystem::path coverFile = docs / "cover.indd";
    ASSERT_TRUE(std::filesystem::exists(coverFile));
    EXPECT_EQ(Field(0, false), coverFile.string());
    auto cover = host::Document::Load(IDFile(coverFile));
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->PageCount(), 1);
    // Two 504 pt panels add up to 1008 pt, so a cover wider than that has room for the spine.
    EXPECT_GT(cover->Pages()[0].width, 2 * 504) << "two panels and a spine";

    bool sawPages = false;
    // Only "document" lines of the transcript are searched. One of them must hold both the pages
    // path and its size and page count.
    for (const auto& line : Transcript("document"))
        if (line.find(pagesFile.string()) != std::string::npos && line.find("504 x 504 pt, 20 pages") != std::string::npos)
            sawPages = true;
    EXPECT_TRUE(sawPages) << "the transcript names the new document with its size and page count";
    // No temporary template files may be left once both builds are done.
    EXPECT_TRUE(TempTemplates().empty());
}

// The proposed name, and every name the roads later make from it (the PDFs, numbered up to
// 100000, the resized and ISBN copies and their PDFs, the wall-art JPEG), fits in a file name's
// 255 bytes of UTF-8: a long title is cut on a character boundary, and the suffix and ".indd"
// stay whole. Control characters become "_" as "/" does, and blanks at the end of the title's
// part go; a title that leaves nothing takes the fallback, as an empty one does.
TEST(ProposedTemplateName, TitlesGiveNamesThatFitWithEveryNameMadeFromThem) {
    // The length limit comes from the longest later name, " (resized) 100000.pdf", which is 21
    // bytes. That caps the stem at 255 - 21 = 234 bytes, and with a 6-byte suffix such as " Pages"
    // the title part at 228 bytes.
    const std::string& wave = testsupport::kWaveEmoji;
    // The accented title is one 1-byte "x" followed by 2-byte letters. Every odd byte count
    // therefore ends on a character boundary, and 228 bytes would split a letter.
    const std::string accented = testsupport::AccentedTitle(2000);
    const struct {
        const char* name;
        std::string title;
        std::string suffix;
        std::string expected;
        // The fallback defaults to empty, so only the case that names one uses it.
        std::string fallback = std::string();
    } cases[] = {
        {"short", "Sea " + wave, " Pages", "Sea " + wave + " Pages.indd"},
        {"exactly fits", std::string(228, 'a'), " Pages", std::string(228, 'a') + " Pages.indd"},
        {"emoji at the cut goes whole", std::string(226, 'a') + wave, " Cover",
         std::string(226, 'a') + " Cover.indd"},
        {"cut inside a two-byte letter", accented, " Pages", accented.substr(0, 227) + " Pages.indd"},
        {"resized", std::string(2000, 'b'), " Pages (resized)",
         std::string(218, 'b') + " Pages (resized).indd"},
        {"no suffix", std::string(300, 'c'), "", std::string(234, 'c') + ".indd"},
        {"a blank at the cut goes", std::string(227, 'd') + " " + std::string(50, 'e'), " Pages",
         std::string(227, 'd') + " Pages.indd"},
        {"a line feed", "line1\nline2", " Pages", "line1_line2 Pages.indd"},
        {"every control character and DEL", std::string("a\0\x01\t\r\x1b\x1f\x7f/b", 10), " Cover",
         "a________b Cover.indd"},
        {"blanks at the end", "Sea   ", " Pages", "Sea Pages.indd"},
        {"empty", "", " Pages", " Pages.indd"},
        {"only blanks, as empty", "    ", " Pages", " Pages.indd"},
        {"only blanks take the fallback", "   ", "", "Untitled.indd", "Untitled"},
        {"a control character then blanks", "Sea\n  ", "", "Sea_.indd"},
    };
    // Every name later made from the stem: the PDFs numbered up to 100000, the resized and ISBN
    // copies and their PDFs, and the JPEGs.
    const char* const later[] = {".pdf",
                                 " 100000.pdf",
                                 " (resized).indd",
                                 " (resized) 100000.pdf",
                                 " (ISBN).indd",
                                 " (ISBN) 100000.pdf",
                                 ".jpg",
                                 " 4999.jpg"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The worked cases follow from the 228-byte title limit. For example, 226 'a' plus a
        // 4-byte emoji makes 230, so the emoji goes whole. A 228th byte in the accented title
        // would split a letter, so the cut falls at 227. A blank left at the cut is trimmed.
        const std::string got = pgx::ProposedTemplateFileName(c.title, c.suffix, c.fallback).GetUTF8String();
        EXPECT_EQ(got, c.expected);
        // Drops the 5 bytes of ".indd" to get the stem that every later name is built on.
        const std::string stem = got.substr(0, got.size() - 5);
        // Each later name made from the stem must fit in 255 bytes, not only the proposed name
        // itself.
        for (const char* tail : later) EXPECT_LE((stem + tail).size(), 255u) << tail;
    }
}

// Titles of 250 and 2,000 characters make a template with a name that fits; a name the user
// makes too long fails the save: the alert names the file, and no untitled document stays.
TEST_F(TemplatesTest, LongTitlesMakeATemplateAndAFailedSaveSaysWhichFile) {
    // 249 'a' plus a 4-byte emoji is 253 bytes. Cut to the 228-byte title limit it leaves 228 'a',
    // and the emoji drops whole; the 2,000-character title is cut to the same 228 bytes.
    const std::string& wave = testsupport::kWaveEmoji;
    const struct {
        const char* name;
        std::string title;
        std::string fileName;
    } cases[] = {
        {"250 characters ending in an emoji", std::string(249, 'a') + wave,
         std::string(228, 'a') + " Pages.indd"},
        {"2,000 characters", std::string(2000, 'b'), std::string(228, 'b') + " Pages.indd"},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AddProject(c.title);
        // Only the file name is cut; the title box keeps the whole title as typed.
        EXPECT_EQ(Text(kTitle), c.title) << "the title box takes the whole title";
        Answer(host::steps::PickFile(docs));
        Do({host::steps::Press(kCreatePages)});
        const std::filesystem::path file = docs / c.fileName;
        // The byte count of the expected name is printed when it is missing, which shows at once
        // whether the cut was wrong.
        ASSERT_TRUE(std::filesystem::exists(file)) << c.fileName.size();
        EXPECT_EQ(Field(0, true), file.string());
    }

    // The user picks a name that is 300 + 5 = 305 bytes, past the 255-byte limit, so the save
    // itself fails.
    AddProject("Too long");
    const std::filesystem::path tooLong = docs / (std::string(300, 'z') + ".indd");
    Answer(host::steps::PickFile(tooLong));
    // "OK" is queued for the failure alert that follows the failed save.
    Answer(host::steps::AnswerAlert("OK"));
    // The document count is taken before the press, so the check after it shows the untitled
    // document made for the build was closed.
    const int32 open = host::DocumentList::GetAppDocumentList()->GetDocCount();
    Do({host::steps::Press(kCreatePages)});
    EXPECT_EQ(host::DocumentList::GetAppDocumentList()->GetDocCount(), open) << "the untitled document is closed";
    // A failed save links nothing: the pages field of the record stays empty.
    EXPECT_EQ(Field(0, true), "");
    std::string shown;
    for (const auto& a : Transcript("alert")) shown += a + "\n";
    // The alert must name the full path that could not be written, not just report a failure.
    EXPECT_NE(shown.find("could not be written: " + tooLong.string()), std::string::npos) << shown;
}

// A template save and an export killed at any step leave nothing aside once the plug-in has
// started again, though no save or export of that name ever follows (the user saves under
// another name); the user's own files of a file aside's shape beside them stay.
TEST_F(TemplatesTest, ATemplateSaveOrExportKilledAtEachStepLeavesNothingAsideAfterTheNextStart) {
    namespace fs = std::filesystem;
    // The export folder lives inside docs, which is why its name starts the list expected there.
    const fs::path pdfs = docs / "Tolva PDF Files For Upload";
    // Lists one folder's file names, sorted, so they can be compared with the expected names
    // regardless of directory order.
    const auto names = [](const fs::path& folder) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    };
    // Sorts a copy, leaving the running expected lists in the order they were built.
    const auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    // Installs a crash hook that answers true only at the chosen point and only for targets with
    // the chosen extension. Only that one kind of write is stopped.
    const auto stopAt = [](platform::CrashPoint point, const char* extension) {
        platform::SetCrashHook([point, extension](platform::CrashPoint p, const fs::path& target) {
            return p == point && target.extension() == extension;
        });
    };
    Open();
    // Docs starts with the export folder's name, and the export folder starts empty.
    std::vector<std::string> inDocs = {pdfs.filename().string()}, inPdfs;
    int n = 0;
    // Each round stops the writes at one of the four crash points in turn.
    for (const auto point : {platform::CrashPoint::Noted, platform::CrashPoint::AsideCreated,
                             platform::CrashPoint::AsideWritten, platform::CrashPoint::Renamed}) {
        SCOPED_TRACE(static_cast<int>(point));
        // Every round has its own title, so the files of one round never meet those of another.
        const std::string title = "Trip " + std::to_string(++n);
        const std::string pages = title + " Pages.indd";
        // A user file with the same dot-name-".backup" shape as a file aside is written first. It
        // must survive the clean-up.
        testsupport::WriteFile(docs / ("." + pages + ".backup"), "mine");
        inDocs.push_back("." + pages + ".backup");
        AddProject(title);
        Answer(host::steps::PickFile(docs / pages));
        Answer(host::steps::AnswerAlert("OK"));
        // Only .indd writes stop here, so the template save is the write that is cut short.
        stopAt(point, ".indd");
        Do({host::steps::Press(kCreatePages)});
        // The hook is removed at once, so the export set up below and any later writes are not
        // stopped by accident.
        platform::SetCrashHook(nullptr);
        // Only a stop at Renamed leaves the finished file under its own name; at the earlier
        // points nothing of that name is expected.
        if (point == platform::CrashPoint::Renamed) inDocs.push_back(pages);
        // An export of a document stopped at the same step.
        for (const char* extension : {".pdf", ".jpg"}) {
            const fs::path out = pdfs / (title + extension);
            testsupport::WriteFile(pdfs / ("." + out.filename().string() + ".backup"), "mine");
            inPdfs.push_back("." + out.filename().string() + ".backup");
            // A 72 by 72 pt one-page document is enough for the export to run.
            auto doc = host::Document::MakeNew(72, 72, 1);
            stopAt(point, extension);
            // The export must report failure at every crash point, including Renamed.
            EXPECT_FALSE(std::string(extension) == ".pdf" ? host::ExportPDF(*doc, out, {})
                                                          : host::ExportJPEG(*doc, out, {}));
            platform::SetCrashHook(nullptr);
            if (point == platform::CrashPoint::Renamed) inPdfs.push_back(out.filename().string());
        }
        // The next start of the plug-in, and nothing else.
        PGXFileUtils::RemoveInterruptedWriteLeftovers();
        // After clean-up, each folder holds only the user's backup-shaped files and the outputs
        // that got as far as the rename.
        EXPECT_EQ(names(docs), sorted(inDocs));
        EXPECT_EQ(names(pdfs), sorted(inPdfs));
        // The record of files set aside must also be emptied, not just the files themselves.
        EXPECT_TRUE(fs::is_empty(home.LocalAppData() / "pgx-platform" / "aside-notes"));
    }
    // After all rounds, only the backup-shaped files end in 'p'. Their contents must still be the
    // user's "mine".
    for (const auto& name : inDocs) {
        if (name.back() == 'p') {
            EXPECT_EQ(testsupport::ReadFile(docs / name), "mine") << name;
        }
    }
}

// A first build gives a link, and every step below must leave that same path in the record.
TEST_F(TemplatesTest, CancelAndFailuresKeepTheExistingLink) {
    Open();
    AddProject("Trip");
    Answer(host::steps::PickFile(docs));
    Do({host::steps::Press(kCreatePages)});
    const std::string linked = Field(0, true);
    ASSERT_FALSE(linked.empty());

    // Replace, then cancel the chooser.
    Answer(host::steps::AnswerAlert("Yes"));
    // "Yes" answers the replace question, and then the chooser is cancelled before any file is
    // picked.
    Answer(host::steps::CancelFileChooser());
    Do({host::steps::Press(kReplacePages)});
    EXPECT_EQ(Field(0, true), linked);

    // Replace answered "No": no chooser at all.
    Answer(host::steps::AnswerAlert("No"));
    // Only "No" is queued: with that answer the dialog must not open the chooser at all.
    Do({host::steps::Press(kReplacePages)});
    EXPECT_EQ(Field(0, true), linked);

    // A script that fails: alert, the link stays.
    testsupport::WriteFile(data / "scr.jsx", "throw new Error('broken');");
    Sign("scr.jsx");
    Answer(host::steps::AnswerAlert("Yes"));
    Answer(host::steps::PickFile(docs / "other.indd"));
    // "OK" is queued for the alert that reports the script's failure.
    Answer(host::steps::AnswerAlert("OK"));
    Do({host::steps::Press(kReplacePages)});
    EXPECT_EQ(Field(0, true), linked);
    // The failed run writes no file under the picked name.
    EXPECT_FALSE(std::filesystem::exists(docs / "other.indd"));

    // Cover question answered "Cancel": nothing built.
    Answer(host::steps::AnswerAlert("Cancel"));
    // The cover build asks its question first. "Cancel" ends it with nothing built and no cover
    // link made.
    Do({host::steps::Press(kCreateCover)});
    EXPECT_EQ(Field(0, false), "");
}

TEST_F(TemplatesTest, EveryBuildHasItsOwnTemplateID) {
    Open();
    AddProject("Twice");
    // The first build goes to a.indd, and then "Yes" to the replace question sends the second
    // build to b.indd.
    Answer(host::steps::PickFile(docs / "a.indd"));
    Do({host::steps::Press(kCreatePages)});
    Answer(host::steps::AnswerAlert("Yes"));
    Answer(host::steps::PickFile(docs / "b.indd"));
    Do({host::steps::Press(kReplacePages)});
    auto a = host::Document::Load(IDFile(docs / "a.indd"));
    auto b = host::Document::Load(IDFile(docs / "b.indd"));
    ASSERT_TRUE(a && b);
    const std::string idA = PGXFileUtils::GetDocTemplateID(a.get(), false);
    EXPECT_FALSE(idA.empty());
    // Each build gets a fresh template ID rather than reusing one, and the link moves to the newer
    // file.
    EXPECT_NE(idA, PGXFileUtils::GetDocTemplateID(b.get(), false));
    EXPECT_EQ(Field(0, true), (docs / "b.indd").string());
}

// The resize header differs from the build header: its opening line ends in a blank, and isTrade
// closes the object on the same line as "};".
TEST(ResizeHeader, PlainValuesGiveTheExactText) {
    PGXResizeValues v;
    v.runMode = "resize";
    v.localeName = "deDE";
    v.rootDataPath = "/C/Data";
    v.pgxVersion = "2024.1.0d1";
    v.resizeDocFilePath = "/C/Docs/Book.indd";
    v.templateFilePath = "/C/Temp/~!TolvaTemp_Template_1.indd";
    v.targetType = "pages";
    v.projBookSize = "Small Square";
    v.projBookSizeCode = "square";
    v.projCoverTypeCode = "softcover";
    v.projPaperTypeCode = "standard_paper";
    v.resizeSpineInTemplate = true;
    // Fields left unset keep their defaults in the text: the three sizes as -1 and the two flags
    // as false. pluginName is never set here, yet a fixed value still appears.
    const std::string expected =
        "var gData = { \n"
        " runMode:\"resize\",\n"
        " localeName:\"deDE\",\n"
        " rootDataPath:\"/C/Data\",\n"
        " pluginName:\"Leafcraft\",\n"
        " pgxVersion:\"2024.1.0d1\",\n"
        " resizeDocFilePath:\"/C/Docs/Book.indd\",\n"
        " templateFilePath:\"/C/Temp/~!TolvaTemp_Template_1.indd\",\n"
        " targetType:\"pages\",\n"
        " projBookSize:\"Small Square\",\n"
        " projBookSizeCode:\"square\",\n"
        " projCoverTypeCode:\"softcover\",\n"
        " projPaperTypeCode:\"standard_paper\",\n"
        " coverWidthPts:-1,\n"
        " coverHeightPts:-1,\n"
        " spineWidthPts:-1,\n"
        " resizeCreateNewTempl:false,\n"
        " resizeSpineInTemplate:true,\n"
        " isTrade:false}; \n\n";
    EXPECT_EQ(PGXResizeScriptText(v), expected);
}

// The resize script on its own, in each run mode, with the answers it leaves.
TEST_F(TemplatesTest, ResizeScriptRunModes) {
    // Three files for the script to work on: a 612 by 792 pt book of 24 pages, a 504 pt square
    // template of 20 pages, and a one-page cover.
    auto pagesDoc = host::Document::MakeNew(612, 792, 24);
    ASSERT_TRUE(pagesDoc->SaveAs(IDFile(docs / "Book.indd")));
    auto tmpl = host::Document::MakeNew(504, 504, 20);
    ASSERT_TRUE(tmpl->SaveAs(IDFile(docs / "template.indd")));
    auto coverDoc = host::Document::MakeNew(1050, 522, 1);
    ASSERT_TRUE(coverDoc->SaveAs(IDFile(docs / "Cover.indd")));
    // The resize script is read from the data folder and run directly, not through the dialog.
    const std::string script = testsupport::ReadFile(data / "scrres.jsx");

    const struct {
        const char* mode;
        const char* target;
        std::vector<host::UserStep> user;
        const char* result;
        const char* newFile;  // "": no new path
    } cases[] = {
        {"pre-resize-link", "pages", {host::steps::AnswerAlert("Continue")}, "", ""},
        {"pre-resize-open", "pages", {host::steps::AnswerAlert("Cancel")}, "cancelled", ""},
        {"pre-resize-upload", "cover", {host::steps::AnswerAlert("Continue")}, "", ""},
        {"pre-add-isbn-open", "cover", {host::steps::AnswerAlert("Cancel")}, "cancelled", ""},
        {"resize", "pages", {}, "", "Book (resized).indd"},
        {"isbn", "cover", {}, "", "Cover (ISBN).indd"},
        {"save frontmost", "pages", {host::steps::CancelFileChooser()}, "cancelled", ""},
        {"no such mode", "pages", {}, "unknown run mode no such mode", ""},
    };
    auto& args = host::ScriptArgs::Instance();
    for (const auto& c : cases) {
        // Each case starts with no open documents. The "save frontmost" case opens Book on
        // purpose, so nothing may be left over from an earlier case.
        host::DocumentList::GetAppDocumentList()->CloseAll();
        PGXResizeValues v;
        v.runMode = c.mode;
        v.targetType = c.target;
        v.rootDataPath = data.string();
        // The target picks the file to work on: Book for pages, Cover for the cover.
        v.resizeDocFilePath = (docs / (std::string(c.target) == "pages" ? "Book.indd" : "Cover.indd")).string();
        v.templateFilePath = (docs / "template.indd").string();
        // The script takes its input from this argument, which holds the whole header text.
        args.SetUTF8("Tolva_resize_gData", PGXResizeScriptText(v));
        // The result is set to "stale" first, so a run that never writes it fails even where "" is
        // expected.
        args.SetUTF8("Tolva_resize_scriptResult", "stale");
        // The path is cleared first, so the empty-path check sees only what this run wrote.
        args.SetUTF8("Tolva_resize_resizedFilePathURI", "");
        if (std::string(c.mode) == "save frontmost") {
            ASSERT_TRUE(host::DocumentList::GetAppDocumentList()->OpenDoc(IDFile(docs / "Book.indd")));
        }
        for (const auto& step : c.user) Answer(step);
        // The run returns 0 even when it cancels or meets an unknown mode; those outcomes show
        // only through the arguments checked next.
        ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(script, "scrres.jsx"), 0) << c.mode;
        EXPECT_EQ(args.GetUTF8("Tolva_resize_scriptResult"), c.result) << c.mode;
        const std::string made = args.GetUTF8("Tolva_resize_resizedFilePathURI");
        // An empty newFile means the case expects no copy; its first character tells the two kinds
        // apart.
        if (*c.newFile) {
            EXPECT_EQ(made, (docs / c.newFile).string()) << c.mode;
            auto d = host::Document::Load(IDFile(made));
            ASSERT_TRUE(d) << c.mode;
            if (std::string(c.mode) == "resize") {
                EXPECT_DOUBLE_EQ(d->Pages()[0].width, 504);
                // A resize takes the template's 504 pt width but keeps the document's own 24
                // pages, not the template's 20.
                EXPECT_EQ(d->PageCount(), 24) << "a resize keeps the document's pages";
            }
        } else {
            EXPECT_EQ(made, "") << c.mode;
        }
    }
}

// A cover fitted by the resize script takes the spine of the hidden template, the book's: its
// spine frame and guides take the template's width, centred on the new page; the back stays
// with the left edge, the front moves with the right edge, what lies on the spine stays
// centred on it and what lies across it stretches with it. The ISBN phase's copy is fitted the
// same way and gets its area next to the new spine. Covers of 522 pt panels, as the small
// square book's.
TEST_F(TemplatesTest, AFittedCoverTakesTheTemplatesSpine) {
    // Both panels are 522 pt, and each cover page is 2 * 522 pt plus its spine. For example, a 36
    // pt spine gives a 1080 pt page.
    constexpr double kPanel = 522, kHeight = 522, kBleed = 9;
    // Bounds run top, left, bottom, right, as the checks further down read them. The guide flag
    // marks an item as nonprinting.
    auto item = [](const char* name, const char* label, host::Bounds b, bool guide = false) {
        host::PageItem i;
        i.name = name;
        i.label = label;
        i.bounds = b;
        i.nonprinting = guide;
        return i;
    };
    // A cover of the given page width whose spine frame is spineFrame wide, centred.
    auto cover = [&](double width, double spineFrame) {
        // For a width of 1080 and a 36 pt frame, the spine frame runs from 522 to 558, with its
        // middle at 540.
        const double left = (width - spineFrame) / 2, right = (width + spineFrame) / 2, mid = width / 2;
        auto doc = host::Document::MakeNew(width, kHeight, 1);
        doc->SetBleed({kBleed, kBleed, kBleed, kBleed});
        // The seven items cover every rule being checked: two spine-labelled guides, the back
        // panel, a photo on each panel, a wrap that reaches into the bleed, and a 20 pt wide title
        // centred on the spine.
        doc->Pages()[0].items = {
            item("Spine", "spine", {0, left, kHeight, right}, true),
            item("Back cover", "back", {0, 0, kHeight, left}),
            item("Back photo", "", {50, 50, 400, 400}),
            item("Front photo", "", {50, right + 50, 400, right + 400}),
            item("Wrap", "", {-kBleed, -kBleed, kHeight + kBleed, width + kBleed}),
            item("Spine title", "", {100, mid - 10, 400, mid + 10}),
            item("Spine fold", "spine", {0, left, kHeight, right}, true),
        };
        // The spine width is kept as a document label in text form. The fitted copy must carry the
        // template's value there.
        doc->Labels()["spineWidth"] = std::to_string(spineFrame);
        return doc;
    };
    const struct {
        const char* name;
        const char* mode;
        double oldSpine;   // the cover's page holds panels and this spine
        double oldFrame;   // its spine frame's width
        double bookSpine;  // the template's
        bool spineOnly;    // the plug-in's resizeSpineInTemplate
    } cases[] = {
        {"grown from 20 to 240 pages", "resize", 36, 36, 64.63, false},
        {"grown from 168 to 180 pages", "resize", 43.2, 43.2, 45.07, false},
        {"trade grown from 300 to 320 pages", "resize", 39.69, 39.69, 42.24, false},
        {"shrunk from 168 to 140 pages", "resize", 43.2, 43.2, 38.83, false},
        {"only the spine frame out of place", "resize", 36, 18, 36, true},
        {"grown, with the ISBN area", "isbn", 36, 36, 64.63, false},
    };
    const std::string script = testsupport::ReadFile(data / "scrres.jsx");
    auto& args = host::ScriptArgs::Instance();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        const std::filesystem::path folder = docs / ("spine" + std::to_string(++n));
        std::filesystem::create_directories(folder);
        // For the first case, the old width is 1044 + 36 = 1080 and the new width is 1044 + 64.63
        // = 1108.63. The front items move by the 28.63 pt difference.
        const double oldWidth = 2 * kPanel + c.oldSpine, newWidth = 2 * kPanel + c.bookSpine;
        const auto old = cover(oldWidth, c.oldFrame);
        ASSERT_TRUE(old->SaveAs(IDFile(folder / "Cover.indd")));
        const auto tmpl = cover(newWidth, c.bookSpine);
        // The template keeps only the first item, its spine frame, and so adds nothing else to the
        // fitted copy.
        tmpl->Pages()[0].items.resize(1);  // the template builder's spine frame
        ASSERT_TRUE(tmpl->SaveAs(IDFile(folder / "template.indd")));

        PGXResizeValues v;
        v.runMode = c.mode;
        v.targetType = "cover";
        v.rootDataPath = data.string();
        v.resizeDocFilePath = (folder / "Cover.indd").string();
        v.templateFilePath = (folder / "template.indd").string();
        v.resizeSpineInTemplate = c.spineOnly;
        args.SetUTF8("Tolva_resize_gData", PGXResizeScriptText(v));
        args.SetUTF8("Tolva_resize_resizedFilePathURI", "");
        ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(script, "scrres.jsx"), 0);
        ASSERT_EQ(args.GetUTF8("Tolva_resize_scriptResult"), "");
        const auto fitted = host::Document::Load(IDFile(args.GetUTF8("Tolva_resize_resizedFilePathURI")));
        ASSERT_TRUE(fitted);
        const host::Page& page = fitted->Pages()[0];
        EXPECT_NEAR(page.width, newWidth, 1e-6);
        EXPECT_NEAR(page.height, kHeight, 1e-6);

        // The change is how far the right edge, and everything tied to it, moves. oldRight is
        // where the old spine frame ended.
        const double change = newWidth - oldWidth, oldRight = (oldWidth + c.oldFrame) / 2;
        // Each item has its own rule. The spine guides span 522 to 522 plus the book's spine. The
        // back panel keeps its right edge, the front photo moves by the change, and the wrap
        // stretches. The spine title is recentred, and the ISBN area sits on the back panel at 342
        // to 486 by 414 to 486.
        const std::map<std::string, host::Bounds> expected = {
            {"Spine", {0, kPanel, kHeight, kPanel + c.bookSpine}},
            {"Spine fold", {0, kPanel, kHeight, kPanel + c.bookSpine}},
            {"Back cover", {0, 0, kHeight, (oldWidth - c.oldFrame) / 2}},
            {"Back photo", {50, 50, 400, 400}},
            {"Front photo", {50, oldRight + 50 + change, 400, oldRight + 400 + change}},
            {"Wrap", {-kBleed, -kBleed, kHeight + kBleed, newWidth + kBleed}},
            {"Spine title", {100, newWidth / 2 - 10, 400, newWidth / 2 + 10}},
            {"ISBN", {kHeight - 108, kPanel - 180, kHeight - 36, kPanel - 36}},
        };
        // Every item on the fitted page must be one of the expected names. Counting them shows
        // that nothing beyond the ISBN area was added and nothing was lost.
        size_t seen = 0;
        for (const host::PageItem& i : page.items) {
            SCOPED_TRACE(i.name);
            const auto want = expected.find(i.name);
            ASSERT_NE(want, expected.end());
            ++seen;
            EXPECT_NEAR(i.bounds.top, want->second.top, 1e-6);
            EXPECT_NEAR(i.bounds.left, want->second.left, 1e-6);
            EXPECT_NEAR(i.bounds.bottom, want->second.bottom, 1e-6);
            EXPECT_NEAR(i.bounds.right, want->second.right, 1e-6);
        }
        // Only the "isbn" run adds its area, which makes 8 items instead of 7.
        EXPECT_EQ(seen, std::string(c.mode) == "isbn" ? 8u : 7u);
        // The copy's label now holds the template's spine width rather than the old one.
        EXPECT_NEAR(std::stod(fitted->Labels().at("spineWidth")), c.bookSpine, 1e-6);
    }

    // Asked to put the spine in place by a template that does not tell it: a message, no copy.
    host::DocumentList::GetAppDocumentList()->CloseAll();
    // Here the template is a bare page with no spine frame and no label, while the run asks only
    // for the spine to be put in place.
    const std::filesystem::path folder = docs / "unknown spine";
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(cover(2 * kPanel + 36, 18)->SaveAs(IDFile(folder / "Cover.indd")));
    ASSERT_TRUE(
        host::Document::MakeNew(2 * kPanel + 36, kHeight, 1)->SaveAs(IDFile(folder / "template.indd")));
    PGXResizeValues v;
    v.runMode = "resize";
    v.targetType = "cover";
    v.rootDataPath = data.string();
    v.resizeDocFilePath = (folder / "Cover.indd").string();
    v.templateFilePath = (folder / "template.indd").string();
    v.resizeSpineInTemplate = true;
    args.SetUTF8("Tolva_resize_gData", PGXResizeScriptText(v));
    args.SetUTF8("Tolva_resize_resizedFilePathURI", "");
    ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(script, "scrres.jsx"), 0);
    // The script reports through its result text, which must mention the spine; the run itself
    // still returns 0.
    EXPECT_NE(args.GetUTF8("Tolva_resize_scriptResult").find("spine"), std::string::npos)
        << args.GetUTF8("Tolva_resize_scriptResult");
    EXPECT_EQ(args.GetUTF8("Tolva_resize_resizedFilePathURI"), "");
    EXPECT_FALSE(std::filesystem::exists(folder / "Cover (resized).indd"));
}

// The names the resize script gives its copies: a note an earlier run left (" (resized)",
// " (ISBN 2)", ...) goes before the new one is added, a name taken gets the next number, and a
// long name is cut between characters so that the copy's name fits in 255 bytes with every PDF
// name the upload makes from it, "<copy>.pdf" to "<copy> 100000.pdf", as names made from titles do.
TEST_F(TemplatesTest, ResizeScriptNamesDropEarlierNotesAndFit) {
    // A copy's name must leave room for " 100000.pdf", which is 11 bytes, so its stem is at most
    // 244 bytes. After " (resized)" (10 bytes) that leaves 234 bytes for the base, 232 after "
    // (resized 2)" and 237 after " (ISBN)".
    const std::string& wave = testsupport::kWaveEmoji;
    // The accented title keeps 249 bytes: one 1-byte "x" and 124 letters of 2 bytes each. A cut at
    // an odd byte count lands between letters, so 233 and 237 fit while 234 and 238 would split
    // one.
    const std::string accented = testsupport::AccentedTitle(126).substr(0, 249);  // "x" and 124 letters
    auto a = [](size_t n) { return std::string(n, 'a'); };
    const struct {
        const char* name;
        std::string document;             // the document handed to the script
        std::vector<std::string> others;  // further files in its folder
        const char* mode;
        std::string expected;
    } cases[] = {
        {"a plain name", "Book.indd", {}, "resize", "Book (resized).indd"},
        {"fitted again: the document has the name",
         "Book (resized).indd",
         {},
         "resize",
         "Book (resized 2).indd"},
        {"fitted a third time",
         "Book (resized 2).indd",
         {"Book (resized).indd"},
         "resize",
         "Book (resized 3).indd"},
        {"fitted after the ISBN area", "Book (ISBN).indd", {}, "resize", "Book (resized).indd"},
        {"the ISBN area after a fit", "Book (resized 2).indd", {}, "isbn", "Book (ISBN).indd"},
        {"notes piled up by earlier versions",
         "Book (ISBN) (resized) (resized).indd",
         {},
         "resize",
         "Book (resized).indd"},
        {"a note not at the end is the user's",
         "Book (resized) draft.indd",
         {},
         "resize",
         "Book (resized) draft (resized).indd"},
        {"255 bytes", a(250) + ".indd", {}, "resize", a(234) + " (resized).indd"},
        {"a 241-byte name", a(241) + ".indd", {}, "resize", a(234) + " (resized).indd"},
        {"a name that fits whole", a(234) + ".indd", {}, "resize", a(234) + " (resized).indd"},
        {"255 bytes, the cut name taken",
         a(250) + ".indd",
         {a(234) + " (resized).indd"},
         "resize",
         a(232) + " (resized 2).indd"},
        {"an emoji at the cut goes whole",
         a(231) + wave + "b.indd",
         {},
         "resize",
         a(231) + " (resized).indd"},
        {"an emoji before the cut stays",
         a(230) + wave + "b.indd",
         {},
         "resize",
         a(230) + wave + " (resized).indd"},
        {"cut inside a two-byte letter",
         accented + ".indd",
         {},
         "resize",
         accented.substr(0, 233) + " (resized).indd"},
        {"the ISBN copy is cut as well",
         accented + ".indd",
         {},
         "isbn",
         accented.substr(0, 237) + " (ISBN).indd"},
    };
    auto tmpl = host::Document::MakeNew(504, 504, 20);
    ASSERT_TRUE(tmpl->SaveAs(IDFile(docs / "template.indd")));
    const std::string script = testsupport::ReadFile(data / "scrres.jsx");
    auto& args = host::ScriptArgs::Instance();
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        const std::filesystem::path folder = docs / std::to_string(++n);
        std::filesystem::create_directories(folder);
        // Every case uses the same one-page document, whatever the target. Only the file name
        // under test changes.
        auto doc = host::Document::MakeNew(1050, 522, 1);
        ASSERT_TRUE(doc->SaveAs(IDFile(folder / c.document)));
        // The extra files only take up names; their content must still read "other" when the run
        // is over.
        for (const std::string& other : c.others) testsupport::WriteFile(folder / other, "other");
        PGXResizeValues v;
        v.runMode = c.mode;
        // The ISBN mode works on covers, and every other case here works on pages.
        v.targetType = std::string(c.mode) == "isbn" ? "cover" : "pages";
        v.rootDataPath = data.string();
        v.resizeDocFilePath = (folder / c.document).string();
        v.templateFilePath = (docs / "template.indd").string();
        args.SetUTF8("Tolva_resize_gData", PGXResizeScriptText(v));
        args.SetUTF8("Tolva_resize_resizedFilePathURI", "");
        ASSERT_EQ(host::ScriptEngine::Instance().RunUTF8(script, "scrres.jsx"), 0);
        EXPECT_EQ(args.GetUTF8("Tolva_resize_scriptResult"), "");
        // Drops ".indd" to get the stem that the upload's PDF names are built on.
        const std::string stem = c.expected.substr(0, c.expected.size() - 5);
        for (const char* tail : {".indd", ".pdf", " 2.pdf", " 100000.pdf"})
            EXPECT_LE((stem + tail).size(), 255u) << tail;
        EXPECT_EQ(args.GetUTF8("Tolva_resize_resizedFilePathURI"), (folder / c.expected).string());
        EXPECT_TRUE(host::Document::Load(IDFile(folder / c.expected))) << "the copy was saved";
        for (const std::string& other : c.others) EXPECT_EQ(testsupport::ReadFile(folder / other), "other");
    }
}

// --- Linking -------------------------------------------------------------------------------

class LinkTest : public TemplatesTest {
protected:
    // The base fixture is set up first. The quick preflight is then swapped for a hook that
    // records the target and file name, writes the script result, hands out the chosen findings
    // and returns the chosen code.
    void SetUp() override {
        TemplatesTest::SetUp();
        previous = PGXProjectDialogObserver::SetQuickPreflight(
            [this](const std::string& target, const IDFile& doc, PGXProjectDialogObserver::QuickPreflightFindings& f) {
                checked.push_back(target + " " + doc.GetPath().filename().string());
                host::ScriptArgs::Instance().SetUTF8("Tolva_scriptResult", verdict);
                f = findings;
                return preflightResult;
            });
    }
    // The saved preflight goes back before the base fixture is torn down, so later tests get the
    // one they had before.
    void TearDown() override {
        PGXProjectDialogObserver::SetQuickPreflight(std::move(previous));
        TemplatesTest::TearDown();
    }
    // A pages template of the selected project, built into docs/name.
    std::filesystem::path BuildPages(const std::string& name) {
        Answer(host::steps::PickFile(docs / name));
        Do({host::steps::Press(kCreatePages)});
        return docs / name;
    }
    size_t Alerts() { return Transcript("alert").size(); }

    // The preflight that was in place before SetUp, restored in TearDown.
    PGXProjectDialogObserver::QuickPreflightFn previous;
    // Findings handed to the dialog on each preflight; tests set them to ask for a resize.
    PGXProjectDialogObserver::QuickPreflightFindings findings;
    // Written to the script result on each preflight. "User Cancelled" is one of the values the
    // tests use.
    std::string verdict;
    // Returned by each preflight; the verdict test uses 1 to make the check fail.
    int32 preflightResult = 0;
    // One "target file" entry for each time the preflight is called.
    std::vector<std::string> checked;
};

TEST_F(LinkTest, ATemplateOfOneProjectIsLinkedToAnother) {
    Open();
    AddProject("First");
    const auto built = BuildPages("first.indd");
    ASSERT_TRUE(std::filesystem::exists(built));
    AddProject("Second");
    Answer(host::steps::PickFile(built));
    Do({host::steps::Press(kLinkPages)});
    // The preflight runs exactly once, for the pages target and the chosen file.
    EXPECT_EQ(checked, std::vector<std::string>{"pages first.indd"});
    EXPECT_EQ(Field(1, true), built.string());
    EXPECT_EQ(Field(0, true), built.string());
    // The shared script argument records the dialog's choice as "link", not "open".
    EXPECT_EQ(host::ScriptArgs::Instance().GetUTF8("Tolva_link_or_open"), "link");
    EXPECT_TRUE(bookData->GetProjectDialogState());
}

// Each choice here must fail before the preflight: a cancelled chooser, a file that is not a
// document, and a document-named file that holds only text.
TEST_F(LinkTest, ChoicesThatCannotBeLinked) {
    Open();
    AddProject("Links");
    testsupport::WriteFile(docs / "notes.indd", "just text");
    testsupport::WriteFile(docs / "photo.pdf", "%PDF-1.4");
    const struct {
        const char* name;
        host::UserStep pick;
        bool alert;
    } cases[] = {
        {"chooser cancelled", host::steps::CancelFileChooser(), false},
        {"not a document file name", host::steps::PickFile(docs / "photo.pdf"), true},
        {"a document name holding no document", host::steps::PickFile(docs / "notes.indd"), true},
    };
    for (const auto& c : cases) {
        const size_t alerts = Alerts();
        Answer(c.pick);
        // An alert answer is queued only where an alert is expected, so an alert that was not
        // expected would find no answer waiting.
        if (c.alert) Answer(host::steps::AnswerAlert("OK"));
        Do({host::steps::Press(kLinkPages)});
        EXPECT_EQ(Field(0, true), "") << c.name;
        // The alert count grows only for the two bad files; a cancel is silent.
        EXPECT_EQ(Alerts() > alerts, c.alert) << c.name;
        EXPECT_TRUE(bookData->GetProjectDialogState()) << c.name;
    }
    EXPECT_TRUE(checked.empty());
}

TEST_F(LinkTest, APreflightVerdictKeepsTheOldLink) {
    Open();
    AddProject("Kept");
    const auto built = BuildPages("kept.indd");
    auto other = host::Document::MakeNew(504, 504, 20);
    ASSERT_TRUE(other->SaveAs(IDFile(docs / "other.indd")));
    const struct {
        const char* verdict;
        int32 result;
        bool alert;
    } cases[] = {{"User Cancelled", 0, false}, {"Fonts are missing", 0, true}, {"", 1, true}};
    for (const auto& c : cases) {
        verdict = c.verdict;
        preflightResult = c.result;
        const size_t alerts = Alerts();
        Answer(host::steps::PickFile(docs / "other.indd"));
        if (c.alert) Answer(host::steps::AnswerAlert("OK"));
        Do({host::steps::Press(kLinkPages)});
        EXPECT_EQ(Field(0, true), built.string()) << c.verdict;
        EXPECT_EQ(Alerts() > alerts, c.alert) << c.verdict;
    }
}

TEST_F(LinkTest, ADocumentThatDoesNotFitIsResizedWithAHiddenTemplate) {
    Open();
    AddProject("Resize");
    auto wrong = host::Document::MakeNew(612, 792, 24);
    ASSERT_TRUE(wrong->SaveAs(IDFile(docs / "Letter.indd")));
    // The findings ask for the pages to be resized to the document's own 24 pages rather than the
    // project's 20.
    findings.resizePages = true;
    findings.gutPageCount = 24;
    Answer(host::steps::PickFile(docs / "Letter.indd"));
    // "Continue" answers the resize question. The copy is then made with a hidden template and
    // named "<name> (resized).indd".
    Answer(host::steps::AnswerAlert("Continue"));
    Do({host::steps::Press(kLinkPages)});
    const auto resized = docs / "Letter (resized).indd";
    ASSERT_TRUE(std::filesystem::exists(resized));
    EXPECT_EQ(Field(0, true), resized.string());
    auto d = host::Document::Load(IDFile(resized));
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->Pages()[0].width, 504);
    EXPECT_EQ(d->PageCount(), 24);
    // The project takes the document's page count, so the box shows 24 rather than the 20 it
    // started with.
    EXPECT_EQ(Text(kPageCount), "24") << "the document's page count is adopted";
    EXPECT_TRUE(TempTemplates().empty()) << "the hidden template is removed after the run";
    // No open document may still carry the hidden template's marker in its name.
    for (int32 i = 0; i < host::DocumentList::GetAppDocumentList()->GetDocCount(); ++i)
        EXPECT_EQ(host::DocumentList::GetAppDocumentList()->GetNthDoc(i)->GetNameUTF8().find("~!TolvaTemp"),
                  std::string::npos);
}

TEST_F(LinkTest, ACancelledResizeLinksNothing) {
    Open();
    AddProject("NoResize");
    auto wrong = host::Document::MakeNew(612, 792, 24);
    ASSERT_TRUE(wrong->SaveAs(IDFile(docs / "Letter.indd")));
    findings.resizePages = true;
    findings.gutPageCount = 24;
    const size_t alerts = Alerts();
    Answer(host::steps::PickFile(docs / "Letter.indd"));
    Answer(host::steps::AnswerAlert("Cancel"));
    Do({host::steps::Press(kLinkPages)});
    EXPECT_EQ(Field(0, true), "");
    // Only one alert is seen, the script's own question; cancelling it raises no further alert.
    EXPECT_EQ(Alerts(), alerts + 1) << "only the script's own question";
    // The page count is taken only on a resize that goes ahead, so after a cancel it stays at 20.
    EXPECT_EQ(Text(kPageCount), "20");
}

// Cover sizes left in the session by another project's cover-bounds run are not used.
TEST_F(LinkTest, StaleCoverSizesAreNotUsed) {
    Open();
    AddProject("Cover");
    const auto pagesFile = BuildPages("pages.indd");
    auto& args = host::ScriptArgs::Instance();
    // Sizes left in the session by an earlier run. The resize must use the template's sizes
    // instead.
    args.SetUTF8("Tolva_coverWidthRequired", "2000");
    args.SetUTF8("Tolva_coverheightRequired", "900");
    args.SetUTF8("Tolva_spineWidthRequired", "40");
    auto wrong = host::Document::MakeNew(1200, 600, 1);
    ASSERT_TRUE(wrong->SaveAs(IDFile(docs / "OldCover.indd")));
    findings.resizeCover = true;
    Answer(host::steps::PickFile(docs / "OldCover.indd"));
    Answer(host::steps::AnswerAlert("Continue"));
    Do({host::steps::Press(kLinkCover)});
    const auto resized = docs / "OldCover (resized).indd";
    ASSERT_TRUE(std::filesystem::exists(resized));
    auto d = host::Document::Load(IDFile(resized));
    ASSERT_TRUE(d);
    // The copy is narrower than the stale 2000 pt and takes the template's 522 pt height.
    EXPECT_LT(d->Pages()[0].width, 2000) << "the stale width was used";
    EXPECT_DOUBLE_EQ(d->Pages()[0].height, 522) << "the template's height";
    EXPECT_EQ(Field(0, false), resized.string());
}

TEST_F(LinkTest, ALargeDifferenceBuildsANewTemplateInstead) {
    Open();
    AddProject("Large");
    auto wrong = host::Document::MakeNew(300, 300, 10);
    ASSERT_TRUE(wrong->SaveAs(IDFile(docs / "Tiny.indd")));
    findings.resizePages = true;
    // The large-difference finding sends the run to build a whole new template. After "Continue",
    // the chooser is given the folder so the proposed name is used.
    findings.resizePagesLargeDiff = true;
    findings.gutPageCount = 22;
    Answer(host::steps::PickFile(docs / "Tiny.indd"));
    Answer(host::steps::AnswerAlert("Continue"));
    Answer(host::steps::PickFile(docs));
    Do({host::steps::Press(kLinkPages)});
    // A new template named from the project title, " Pages" and " (resized)", not from the chosen
    // file's name.
    const auto made = docs / "Large Pages (resized).indd";
    ASSERT_TRUE(std::filesystem::exists(made));
    EXPECT_EQ(Field(0, true), made.string());
    auto d = host::Document::Load(IDFile(made));
    ASSERT_TRUE(d);
    // The new template has the document's 22 pages, since that count was taken before the build.
    EXPECT_EQ(d->PageCount(), 22) << "the document's page count was adopted first";
}

}  // namespace
}  // namespace dialogtest
