// The wall-art project dialog's document buttons and its Upload button, driven by the
// scripted user: templates, links and opening with a cancel at each chooser, and the road to
// the printable product as a table of where it stops, with the alert, the usage events and
// what the stand-in received.
#include <algorithm>
#include <iostream>

#include "RoadTestKit.h"
#include "host/CmdUtils.h"
#include "host/ScriptEngine.h"
#include "support/DataBoss.h"
#include "support/JpegPixels.h"
#include "support/PngFile.h"
#include "support/StrictXml.h"
#include "support/UserTexts.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/WallArtItem.h"

namespace roadtest {
namespace {

using namespace kvrndlg;
namespace st = host::steps;

bool Has(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

std::vector<std::string> Names(const std::vector<std::string>& events) {
    std::vector<std::string> names;
    for (const auto& e : events) names.push_back(e.substr(0, e.find(' ')));
    return names;
}

// --- Templates ---------------------------------------------------------------------------------

TEST_F(RoadTest, TemplateIsBuiltForTheChosenPrintAndLinked) {
    Open();
    AddProject("Sea: \"dawn\"/2026");
    const int32 sequences = CmdUtils::OpenSequenceCount();
    Answer(st::PickFile(docs));
    Do({st::Press(kCreateTemplate)});
    const fs::path file = docs / "Sea_ _dawn__2026.indd";
    ASSERT_TRUE(fs::exists(file)) << "the proposed name is the title made safe";
    EXPECT_EQ(StoredPath(0), file.string());
    EXPECT_EQ(Text(kDocPathText), file.string());
    const printservice::WallArtSize& size = FirstSize();
    host::Document* doc = host::DocumentList::GetAppDocumentList()->FindDoc(IDFile(file));
    ASSERT_NE(doc, nullptr) << "the new template stays open";
    EXPECT_EQ(doc->Pages()[0].width, size.trimWidth);
    EXPECT_EQ(doc->Pages()[0].height, size.trimHeight);
    EXPECT_EQ(doc->GetBleed().top, size.bleed);
    for (const auto& s : doc->Swatches()) EXPECT_EQ(s.name.find("~!Tolva"), std::string::npos) << s.name;
    EXPECT_EQ(CmdUtils::OpenSequenceCount(), sequences);
    EXPECT_TRUE(bookData->GetKVRNDialogState()) << "the dialog is on again after the build";
    ASSERT_EQ(Names(events), std::vector<std::string>{"newTemplate"});
    EXPECT_NE(events[0].find("result=success"), std::string::npos) << events[0];
    EXPECT_NE(events[0].find("saveFilePath=" + file.string()), std::string::npos) << events[0];
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
}

// A cancel at the save chooser or a failed build keeps the link the project had.
TEST_F(RoadTest, CancelOrFailedBuildKeepsTheExistingLink) {
    Open();
    AddProject("Kept");
    Answer(st::PickFile(docs));
    Do({st::Press(kCreateTemplate)});
    const std::string linked = (docs / "Kept.indd").string();
    ASSERT_EQ(StoredPath(0), linked);
    const struct {
        const char* name;
        std::function<void()> before;
        std::vector<host::UserStep> answers;
        bool failureAlert;
    } cases[] = {
        {"save chooser cancelled", nullptr, {st::AnswerAlert("Yes"), st::CancelFileChooser()}, false},
        {"script fails its check",
         [this] { testsupport::WriteFile(data / "scrvrn.jsx", "throw new Error('changed');"); },
         {st::AnswerAlert("Yes"), st::PickFile(docs / "other.indd"), st::AnswerAlert("No")},
         false},
        {"script throws",
         [this] {
             const std::string bytes = "throw new Error('no template today');";
             testsupport::WriteFile(data / "scrvrn.jsx", bytes);
             testsupport::WriteFile(data / "scrvrn.jsx_unlock", signer.CompanionFor(bytes));
         },
         {st::AnswerAlert("Yes"), st::PickFile(docs / "other.indd"), st::AnswerAlert("OK")},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) c.before();
        for (const auto& a : c.answers) Answer(a);
        const size_t alerts = Alerts().size();
        Do({st::Press(kReplaceTemplate)});
        EXPECT_EQ(StoredPath(0), linked);
        EXPECT_EQ(Text(kDocPathText), linked);
        EXPECT_FALSE(fs::exists(docs / "other.indd"));
        const auto now = Alerts();
        EXPECT_EQ(Has(std::vector<std::string>(now.begin() + static_cast<long>(alerts), now.end()), "template document could not be made"),
                  c.failureAlert);
    }
}

// Titles longer than a file name may be (from a projects file): the proposed name is cut on a
// character boundary, leaving room for the names made from it later, and keeps ".indd"; the
// template is made and linked. A name the user makes too long fails the save: the alert names
// the file and no untitled document stays.
TEST_F(RoadTest, LongTitlesGiveANameThatFitsAndAFailedSaveSaysWhichFile) {
    const std::string& wave = testsupport::kWaveEmoji;
    const std::string accented = testsupport::AccentedTitle(2000);
    const struct {
        const char* name;
        std::string title;
        std::string fileName;
    } cases[] = {
        // 253 bytes: the emoji would end past the 234 bytes the title may take, so it goes whole.
        {"250 characters ending in an emoji", std::string(249, 'a') + wave, std::string(234, 'a') + ".indd"},
        {"2,000 characters ending in an emoji, cut inside a letter", accented,
         accented.substr(0, 233) + ".indd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        {
            // The title box takes 40 characters; longer titles come with the projects file.
            ProjectManager pm;
            ASSERT_EQ(pm.LoadProjectsFromFilePath(projectsFile.string(), true), 0);
            pm.AddNewWallArtItem(c.title);
            ASSERT_EQ(pm.SaveProjectsFile(), 0);
        }
        Open();
        Do({st::SelectRowAt(kTree, 0), st::Choose(kMaterialDD, "Acrylic, glossy"), st::Choose(kSizeDD, "1")});
        Answer(st::PickFile(docs));
        Do({st::Press(kCreateTemplate)});
        EXPECT_LE(c.fileName.size(), 255u);
        const fs::path file = docs / c.fileName;
        ASSERT_TRUE(fs::exists(file)) << ::testing::PrintToString(Alerts());
        EXPECT_EQ(StoredPath(0), file.string());
    }

    Reset();
    Open();
    AddProject("Too long");
    const fs::path tooLong = docs / (std::string(300, 'z') + ".indd");
    Answer(st::PickFile(tooLong));
    Answer(st::AnswerAlert("OK"));
    const int32 open = host::DocumentList::GetAppDocumentList()->GetDocCount();
    Do({st::Press(kCreateTemplate)});
    EXPECT_EQ(host::DocumentList::GetAppDocumentList()->GetDocCount(), open) << "the untitled document is closed";
    EXPECT_EQ(StoredPath(0), "");
    EXPECT_TRUE(Has(Alerts(), "could not be written: " + tooLong.string())) << ::testing::PrintToString(Alerts());
}

// --- Linking -----------------------------------------------------------------------------------

TEST_F(RoadTest, LinkStopsOrLinksAsTheChosenFileAllows) {
    Open();
    AddProject("Linked");
    const printservice::WallArtSize& size = FirstSize();
    const double w = static_cast<double>(size.trimWidth), h = static_cast<double>(size.trimHeight);
    const fs::path fits = PrintFile("Fits.indd", w - 0.4, h + 0.4, 9, 150);
    const fs::path wide = PrintFile("Wide.indd", w + 0.5, h, 9, 150);
    const fs::path notADoc = docs / "Broken.indd";
    testsupport::WriteFile(notADoc, "not a document");
    const fs::path template_ = docs / "Print.indt";
    testsupport::WriteFile(template_, "{}");
    const struct {
        const char* name;
        std::vector<host::UserStep> answers;
        const char* alert;  // a part of the alert shown last; "" none
        bool linked;
    } cases[] = {
        {"open chooser cancelled", {st::CancelFileChooser()}, "", false},
        {"not an .indd file", {st::PickFile(template_)}, "Only layout documents can be linked", false},
        {"an .indd file that is no document", {st::PickFile(notADoc)}, "Only layout documents can be linked", false},
        {"another size", {st::PickFile(wide)}, "", false},
        {"the question declined", {st::PickFile(fits), st::AnswerAlert("Cancel")}, "", false},
        {"fits within rounding", {st::PickFile(fits), st::AnswerAlert("Link"), st::AnswerAlert("OK")}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        for (const auto& a : c.answers) Answer(a);
        if (std::string(c.name) == "another size") Answer(st::AnswerAlert("OK"));
        const size_t before = Alerts().size();
        Do({st::Press(kLinkDocument)});
        EXPECT_EQ(StoredPath(0), c.linked ? fits.string() : std::string());
        const auto all = Alerts();
        const std::vector<std::string> shown(all.begin() + static_cast<long>(before), all.end());
        if (*c.alert) {
            EXPECT_TRUE(Has(shown, c.alert)) << c.name;
        }
        EXPECT_TRUE(bookData->GetKVRNDialogState());
    }
}

TEST_F(RoadTest, OpenButtonOpensTheLinkedDocumentOrSaysItIsMissing) {
    Open();
    AddProject("Open me");
    const printservice::WallArtSize& size = FirstSize();
    const fs::path file =
        PrintFile("Open me.indd", static_cast<double>(size.trimWidth), static_cast<double>(size.trimHeight), 9, 150);
    Link(file);
    ASSERT_EQ(StoredPath(0), file.string());
    host::DocumentList::GetAppDocumentList()->CloseAll();
    Do({st::Press(kOpenDocument)});
    EXPECT_NE(host::DocumentList::GetAppDocumentList()->FindDoc(IDFile(file)), nullptr);

    host::DocumentList::GetAppDocumentList()->CloseAll();
    fs::remove(file);
    Answer(st::AnswerAlert("OK"));
    const size_t before = Alerts().size();
    Do({st::Press(kOpenDocument)});
    EXPECT_EQ(host::DocumentList::GetAppDocumentList()->GetDocCount(), 0);
    EXPECT_GT(Alerts().size(), before);
}

// --- The road to the printable product ---------------------------------------------------------

// Where the road stops: the alert the user sees, the usage events and what the stand-in
// received.
TEST_F(RoadTest, UploadRoadStopsWhereItMustAndSaysWhy) {
    // A folder made read-only as a read-only mount makes it (root too may not write there).
    std::string notMounted;
    const auto ReadOnly = [&](const fs::path& folder) {
        fs::create_directories(folder);
        std::string why;
        if (!MakeReadOnly(folder, why)) notMounted = why;
    };
    struct Case {
        const char* name;
        int ppi;                                       // of the picture in the print
        std::function<void()> setUp;          // before the press
        std::vector<host::UserStep> answers;           // alerts and questions, in order
        std::vector<std::string> events;               // names, in order
        const char* alert;                             // a part of an alert shown; "" none
        std::vector<std::string> wirePrefixes;         // first words of what the stand-in received
        bool pageOpened;
        const char* absent = "";                       // a part of an alert not shown; "" any
        const char* reason = "";                       // a further part of the alert shown; "" none
    };
    const std::vector<Case> cases = {
        {"success", 300, nullptr, {}, {"uploadClicked", "uploadSuccess"}, "", {"ids", "start", "chunk image", "finish image", "chunk metadata_file", "finish metadata_file", "status"}, true},
        {"preflight finding: picture below 90 ppi", 60, nullptr, {st::AnswerAlert("OK")},
         {"uploadClicked", "preflightBlockedUpload"}, "prints at 60 ppi", {}, false},
        {"low resolution declined: no JPEG", 120, nullptr, {st::AnswerAlert("Cancel")}, {"uploadClicked"}, "Export the print anyway", {}, false},
        {"script error", 300,
         [this] {
             const std::string bytes = "app.scriptArgs.set('Tolva_scriptResult', 'half way'); throw new Error('x');";
             testsupport::WriteFile(data / "scromnivrn.jsx", bytes);
             testsupport::WriteFile(data / "scromnivrn.jsx_unlock", signer.CompanionFor(bytes));
         },
         {st::AnswerAlert("OK"), st::AnswerAlert("OK")}, {"uploadClicked", "preflightScriptError"},
         "error occurred during the preflight", {}, false},
        {"JPEG but no report", 300,
         [this] {
             // A script that writes the JPEG alone.
             const std::string only =
                 "var gData; eval(app.scriptArgs.get('Tolva_gData_Panelcraft'));"
                 "app.jpegExportPreferences.exportResolution = 150; app.jpegExportPreferences.useDocumentBleeds = true;"
                 "app.activeDocument.exportFile(ExportFormat.JPG, new File(gData.jpegExportPath));";
             testsupport::WriteFile(data / "scromnivrn.jsx", only);
             testsupport::WriteFile(data / "scromnivrn.jsx_unlock", signer.CompanionFor(only));
         },
         {st::AnswerAlert("OK")}, {"uploadClicked"}, "upload failed", {}, false},
        {"IDs refused", 300,
         [this] { standIn.Service().SetMisbehaviour("wallart_ids", {.status = 500}); },
         {st::AnswerAlert("OK")}, {"uploadClicked"}, "upload failed", {"ids"}, false},
        {"JPEG upload cancelled", 300, [this] { cancelBar = 0; }, {},
         {"uploadClicked", "userCancelledUpload"}, "", {"ids", "start"}, false},
        {"report upload cancelled", 300, [this] { cancelBar = 1; }, {st::AnswerAlert("OK")},
         {"uploadClicked", "userCancelledUpload"}, "upload failed", {"ids", "start", "chunk image", "finish image"}, false},
        {"chunk folder cannot be made", 300,
         [this] {
             // A file where the folder belongs: no one can make it, not even root.
             testsupport::WriteFile(support / "CC19" / "Tolva_TemporaryItems" / "ChunkedFiles", "x");
         },
         {st::AnswerAlert("OK")}, {"uploadClicked", "uploadFailed"},
         "The files could not be prepared for upload because this folder could not be made: "
         "{support}/CC19/Tolva_TemporaryItems/ChunkedFiles\n\nThe system's reason: Not a directory",
         {"ids", "start"}, false, "upload failed"},
        {"JPEG folder read-only", 300,
         [&] {
             // A JPEG of the print's name is there already: the new one is "Dawn 2.jpg".
             testsupport::WriteFile(docs / "Tolva JPEGs For Upload" / "Dawn.jpg", "old");
             ReadOnly(docs / "Tolva JPEGs For Upload");
         },
         {st::AnswerAlert("OK")}, {"uploadClicked", "preflightScriptError"},
         "The JPEG could not be written: Cannot export: cannot write {docs}/Tolva JPEGs For Upload/Dawn 2.jpg", {},
         false, "error occurred", "Dawn 2.jpg: Read-only file system"},
        {"temporary folder read-only", 300,
         [&] { ReadOnly(support / "CC19" / "Tolva_TemporaryItems"); },
         {st::AnswerAlert("OK")}, {"uploadClicked", "preflightScriptError"},
         "The preflight report could not be written: cannot write {support}/CC19/Tolva_TemporaryItems/", {}, false,
         "error occurred", ".xml: Read-only file system"},
        {"chunk upload failed", 300,
         [this] { standIn.Service().SetMisbehaviour("wallart_chunk", {.status = 400}); },
         {st::AnswerAlert("OK")}, {"uploadClicked", "uploadFailed"}, "upload failed", {"ids", "start", "chunk image"}, false},
        {"final status failure", 300,
         [this] {
             auto s = printservice::GetWallArtServiceSettings(standIn.Service());
             s.finalStatus = "failure";
             s.pollsBeforeFinal = 0;
             printservice::SetWallArtServiceSettings(standIn.Service(), s);
         },
         {st::AnswerAlert("OK")}, {"uploadClicked"}, "upload failed", {"ids", "start", "chunk image", "finish image", "chunk metadata_file", "finish metadata_file", "status"}, false},
        {"still processing after every poll", 300,
         [this] {
             auto s = printservice::GetWallArtServiceSettings(standIn.Service());
             s.pollsBeforeFinal = 100;
             printservice::SetWallArtServiceSettings(standIn.Service(), s);
         },
         {}, {"uploadClicked", "uploadSuccess"}, "", {"ids", "start", "chunk image", "finish image", "chunk metadata_file", "finish metadata_file", "status"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Open();
        AddProject("Dawn");
        const printservice::WallArtSize& size = FirstSize();
        const fs::path file = PrintFile("Dawn.indd", static_cast<double>(size.trimWidth),
                                        static_cast<double>(size.trimHeight), static_cast<double>(size.bleed), c.ppi);
        Link(file);
        ASSERT_EQ(StoredPath(0), file.string());
        LogIn();
        events.clear();
        notMounted.clear();
        if (c.setUp) c.setUp();
        if (!notMounted.empty()) {
            std::cout << "[ SKIPPED  ] " << c.name << ": " << notMounted << "\n";
            continue;
        }
        for (const auto& a : c.answers) Answer(a);
        const size_t before = Alerts().size();
        Do({st::Press(kUpload)});
        EXPECT_EQ(Names(events), c.events);
        const auto all = Alerts();
        const std::vector<std::string> shown(all.begin() + static_cast<long>(before), all.end());
        if (*c.alert) {
            std::string alert = c.alert;
            if (const size_t at = alert.find("{support}"); at != std::string::npos) alert.replace(at, 9, support.string());
            if (const size_t at = alert.find("{docs}"); at != std::string::npos) alert.replace(at, 6, docs.string());
            EXPECT_TRUE(Has(shown, alert)) << (shown.empty() ? "no alert" : shown.back());
            if (*c.absent) {
                EXPECT_FALSE(Has(shown, c.absent)) << c.absent;
            }
            if (*c.reason) {
                EXPECT_TRUE(Has(shown, c.reason)) << c.reason;
                const auto alerts = std::count_if(shown.begin(), shown.end(),
                                                  [](const std::string& a) { return a.rfind("answer ", 0) != 0; });
                EXPECT_EQ(alerts, 1) << "the file and the reason in one alert: " << ::testing::PrintToString(shown);
            }
        } else {
            EXPECT_TRUE(shown.empty()) << shown.front();
        }
        const auto wire = Wire();
        std::vector<std::string> firsts;
        for (const auto& w : wire) {
            const std::string head = w.rfind("chunk ", 0) == 0 ? w.substr(0, w.rfind(' ')) : w;
            if (firsts.empty() || firsts.back() != head) firsts.push_back(head);
        }
        // A cancelled upload may have sent part of the file it was cancelled in.
        const bool cancelled = std::string(c.name).find("cancelled") != std::string::npos;
        if (cancelled && firsts.size() > c.wirePrefixes.size()) firsts.resize(c.wirePrefixes.size());
        EXPECT_EQ(firsts, c.wirePrefixes);
        EXPECT_EQ(!opened.empty(), c.pageOpened);
        EXPECT_TRUE(bookData->GetKVRNDialogState()) << "the dialog is on again";
        EXPECT_EQ(StoredPath(0), file.string()) << "the upload changes no field of the project";
    }
}

// What the preflight script shows or hands back reaches the user in the UI language, in one
// language with the plug-in's own words around it.
TEST_F(RoadTest, ThePreflightScriptSpeaksTheUsersLanguage) {
    const struct {
        const char* name;
        const char* language;
        int ppi;
        const char* answer;
        std::string alert;  // the alert or question as shown ("{picture}": the picture's name)
    } cases[] = {
        {"the low-resolution question, in Dutch", "nlNL", 120, "Annuleren",
         "script-dialog \"Panelcraft-preflight: De afbeelding {picture} wordt met 120 ppi afgedrukt; met "
         "150 ppi of meer wordt de afdruk het mooist.\n\nDe afdruk toch exporteren?\" "
         "[Exporteren|Annuleren] -> Annuleren"},
        {"a picture below the limit, in Portuguese", "ptBR", 60, "OK",
         "\"Panelcraft\" A verificação prévia interrompeu o envio desta impressão:\n\nA imagem {picture} é "
         "impressa a 60 ppi; são necessários pelo menos 90 ppi.\n\nAltere o documento e clique em Enviar "
         "novamente. [OK]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Open();
        AddProject("Dawn");
        const printservice::WallArtSize& size = FirstSize();
        const fs::path file =
            PrintFile("Dawn.indd", static_cast<double>(size.trimWidth), static_cast<double>(size.trimHeight),
                      static_cast<double>(size.bleed), c.ppi);
        Link(file);
        LogIn();
        ASSERT_TRUE(session.SetUILanguage(c.language));
        Answer(st::AnswerAlert(c.answer));
        const size_t before = Alerts().size();
        Do({st::Press(kUpload)});
        const auto all = Alerts();
        std::vector<std::string> shown;
        for (auto it = all.begin() + static_cast<long>(before); it != all.end(); ++it)
            if (it->rfind("answer [", 0) != 0) shown.push_back(*it);
        std::string alert = c.alert;
        alert.replace(alert.find("{picture}"), 9, "Dawn.indd.png");
        EXPECT_EQ(shown, std::vector<std::string>{alert});
        EXPECT_TRUE(Wire().empty()) << "nothing reached the service";
        ASSERT_TRUE(session.SetUILanguage("enUS"));
    }
}

TEST_F(RoadTest, UploadSendsTheJPEGOfThePrintThatTheStandInAccepts) {
    Open();
    AddProject("Checked");
    const printservice::WallArtSize& size = FirstSize();
    const fs::path file = PrintFile("Checked.indd", static_cast<double>(size.trimWidth),
                                    static_cast<double>(size.trimHeight), static_cast<double>(size.bleed), 200);
    // A JPEG of that name is there already: the new one gets a free name.
    testsupport::WriteFile(docs / "Tolva JPEGs For Upload" / "Checked.jpg", "old");
    Link(file);
    LogIn();
    Do({st::Press(kUpload)});
    ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(Log());
    EXPECT_EQ(testsupport::ReadFile(docs / "Tolva JPEGs For Upload" / "Checked.jpg"), "old");
    EXPECT_TRUE(fs::exists(docs / "Tolva JPEGs For Upload" / "Checked 2.jpg"));
    auto& state = printservice::WallArtService(standIn.Service());
    std::lock_guard<std::mutex> lock(state.mutex);
    ASSERT_EQ(state.pieces.size(), 1u);
    const printservice::WallArtPiece& piece = state.pieces.begin()->second;
    uint32_t w = 0, h = 0;
    printservice::wallart::PrintPixelSize(size, 150, w, h);
    EXPECT_EQ(piece.imageWidth, w);
    EXPECT_EQ(piece.imageHeight, h);
    EXPECT_EQ(piece.imageRefusal, "");
    EXPECT_EQ(piece.title, "Checked");
}

// A title is one line: a control character typed into the title box is a blank wherever the
// title goes, so "Projects.xml" and the preflight report that reaches the service are XML that
// a strict reader takes, and the service gets the title the box shows.
TEST_F(RoadTest, AControlCharacterInTheTitleLeavesEveryXMLFileWellFormed) {
    // The check refuses what such a title used to leave in those files.
    for (const char* bad : {"<a>&#x01;</a>", "<a>&#1;</a>", "<a>\x01</a>", "<a t=\"\x01\"/>"})
        EXPECT_FALSE(testsupport::StrictWellFormedXml(bad)) << bad;
    EXPECT_TRUE(
        testsupport::StrictWellFormedXml("<?xml version=\"1.0\"?>\r\n<a t=\"&amp;\">&#x09;<b/></a>\r\n"));

    Open();
    AddProject("Sea\x01side");
    EXPECT_EQ(Text(kTitle), "Sea side");
    const printservice::WallArtSize& size = FirstSize();
    const fs::path file =
        PrintFile("Seaside.indd", static_cast<double>(size.trimWidth), static_cast<double>(size.trimHeight),
                  static_cast<double>(size.bleed), 200);
    Link(file);
    std::string why;
    const std::string projects = testsupport::ReadFile(projectsFile);
    EXPECT_TRUE(testsupport::StrictWellFormedXml(projects, &why)) << why << "\n" << projects;
    EXPECT_NE(projects.find("<Title>Sea side</Title>"), std::string::npos) << projects;

    LogIn();
    Do({st::Press(kUpload)});
    ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(Log());
    auto& state = printservice::WallArtService(standIn.Service());
    std::lock_guard<std::mutex> lock(state.mutex);
    ASSERT_EQ(state.pieces.size(), 1u);
    EXPECT_EQ(state.pieces.begin()->second.title, "Sea side");
    int reports = 0;
    for (const auto& [id, f] : state.files) {
        if (f.kind != "metadata_file") continue;
        ++reports;
        const std::string report = testsupport::ReadFile(f.path);
        EXPECT_TRUE(testsupport::StrictWellFormedXml(report, &why)) << why << "\n" << report;
        EXPECT_NE(report.find("title=\"Sea side\""), std::string::npos) << report;
    }
    EXPECT_EQ(reports, 1);
}

// A document named as long as a file name may be: its JPEG is written under the same long
// name. The next upload's JPEG name would be too long: that is an error naming the file, never
// a free name, and nothing more reaches the service.
TEST_F(RoadTest, AJPEGNameThatCannotBeMadeIsAnErrorNamingIt) {
    Open();
    AddProject("Long");
    const std::string name(250, 'l');  // "<name>.indd" is 255 bytes
    const printservice::WallArtSize& size = FirstSize();
    // Made under a short name: the picture's file is named after it.
    const fs::path file = docs / (name + ".indd");
    fs::rename(PrintFile("Long.indd", static_cast<double>(size.trimWidth),
                         static_cast<double>(size.trimHeight), static_cast<double>(size.bleed), 200),
               file);
    Link(file);
    LogIn();
    Do({st::Press(kUpload)});
    ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(Log());
    const fs::path jpegs = docs / "Tolva JPEGs For Upload";
    EXPECT_TRUE(fs::exists(jpegs / (name + ".jpg")));

    const size_t wire = Wire().size();
    Do({st::Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";
    EXPECT_TRUE(Has(Log(), "The file \"" + (jpegs / (name + " 2.jpg")).string() + "\" cannot be made: "))
        << testing::PrintToString(Log());
    EXPECT_EQ(Wire().size(), wire) << "nothing more reached the service";
    EXPECT_EQ(opened.size(), 1u);
}

// The template's safe-area guide keeps its marker colour in the file when the document is
// closed without saving after the build (the plug-in removed the marker swatches from the open
// document only), but it is a guide: the uploaded JPEG shows the photo alone.
TEST_F(RoadTest, TheTemplatesGuidesNeverReachTheUploadedJPEG) {
    Open();
    AddProject("Guides");
    Answer(st::PickFile(docs));
    Do({st::Press(kCreateTemplate)});
    const fs::path file = docs / "Guides.indd";
    auto* list = host::DocumentList::GetAppDocumentList();
    ASSERT_NE(list->FindDoc(IDFile(file)), nullptr);
    ASSERT_TRUE(list->CloseDoc(list->FindDoc(IDFile(file))));

    host::Document* doc = list->OpenDoc(IDFile(file));
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(doc->FindSwatch("~!Tolva Safe area"), nullptr) << "the saved template still has its marker";
    host::PageItem* photo = nullptr;
    bool guide = false;
    for (auto& item : doc->Pages()[0].items) {
        if (item.name == "Photo") photo = &item;
        if (item.stroke == "~!Tolva Safe area") guide = item.nonprinting;
    }
    EXPECT_TRUE(guide) << "the safe area is drawn as a guide";
    ASSERT_NE(photo, nullptr);
    const int w = static_cast<int>(photo->bounds.Width() * 300 / 72 + 0.5);
    const int h = static_cast<int>(photo->bounds.Height() * 300 / 72 + 0.5);
    const fs::path png = docs / "photo.png";
    testsupport::WritePng(png, w, h, 0.2, 0.4, 0.8);
    photo->image = png.string();
    photo->imageWidth = w;
    photo->imageHeight = h;
    ASSERT_TRUE(list->SaveDoc(doc));

    LogIn();
    Do({st::Press(kUpload)});
    ASSERT_EQ(opened.size(), 1u) << testing::PrintToString(Log());
    const testsupport::Pixels jpeg = testsupport::DecodeJpeg(docs / "Tolva JPEGs For Upload" / "Guides.jpg");
    ASSERT_GT(jpeg.width, 0);
    // (The last column and row may lie partly outside the print, and the compression blurs
    // next to them; the yellow guide is far further off.)
    EXPECT_EQ(jpeg.CountUnlike({51, 102, 204}, 40, 1), 0u) << "a pixel that is not the photo's";
}

TEST_F(RoadTest, NotLoggedInAndNoLogInMeansNothingIsSent) {
    Open();
    AddProject("Nobody");
    Answer(st::CancelDialog());  // the log-in dialog
    Do({st::Press(kUpload)});
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(Wire().empty());
    EXPECT_TRUE(bookData->GetKVRNDialogState());
}

}  // namespace
}  // namespace roadtest

namespace roadtest {
namespace {

using testsupport::NoBoss;

// The fit test of a document to link: one page of the record's size after rounding (halves
// away from zero), no orientation swap; the document already linked always fits.
TEST_F(RoadTest, FrontDocumentFitsWhenItsOnePageRoundsToThePrint) {
    NoBoss boss;
    PGXProjectDialogObserver observer(&boss);
    const printservice::WallArtSize* size = printservice::wallart::FindSize("acrylic_gloss", "portrait_8x10");
    ASSERT_NE(size, nullptr);
    const double w = static_cast<double>(size->trimWidth), h = static_cast<double>(size->trimHeight);
    WallArtItem item;
    item.SetMaterialCode("acrylic_gloss");
    item.SetSizeCode("portrait_8x10");
    const fs::path linked = PrintFile("Linked.indd", w + 40, h, 9, 0);  // linked, though no longer fitting
    const struct {
        const char* name;
        double width, height;
        int pages;
        bool linkedFile;
        int result;
        bool canLink;
    } cases[] = {
        {"exact", w, h, 1, false, 0, true},
        {"within rounding", w - 0.4, h + 0.4, 1, false, 0, true},
        {"a half rounds away", w + 0.5, h, 1, false, 0, false},
        {"turned", h, w, 1, false, 0, false},
        {"two pages", w, h, 2, false, 0, false},
        {"the linked document itself", w + 40, h, 1, true, 0, true},
        {"no front document", 0, 0, 0, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* docs = host::DocumentList::GetAppDocumentList();
        docs->CloseAll();
        item.SetINDDWallArtFilePath(linked.string());
        if (c.linkedFile) {
            ASSERT_NE(docs->OpenDoc(IDFile(linked)), nullptr);
        } else if (c.pages > 0) {
            auto doc = host::Document::MakeNew(c.width, c.height, c.pages);
            docs->AddDoc(std::move(doc));
        }
        bool canLink = !c.canLink;
        EXPECT_EQ(observer.CanLinkToFrontmostDoc(&item, canLink), c.result) << testing::PrintToString(Log());
        EXPECT_EQ(canLink, c.canLink);
    }
    EXPECT_TRUE(Has(Log(), "Can't relink--page count is not 1."));
    EXPECT_TRUE(Has(Log(), "   Relink: \"" + linked.string() + "\""));
    bool ignored = true;
    EXPECT_EQ(observer.CanLinkToFrontmostDoc(nullptr, ignored), 1);
    EXPECT_FALSE(ignored);
}

}  // namespace
}  // namespace roadtest

namespace roadtest {
namespace {

// Every size the catalogue read from the service is valid: the template, the link test and the
// preflight look the print up and refuse an invalid record.
TEST_F(RoadTest, EveryCatalogueRecordReadFromTheServiceIsValid) {
    KVRNWallArtItemDataMgr* mgr = bookData->GetWallArtItemDataMgr();
    ASSERT_NE(mgr, nullptr);
    ASSERT_GT(mgr->GetItemCount(), 0u);
    for (size_t i = 0; i < mgr->GetItemCount(); ++i) {
        const KVRNWallArtItemData* item = mgr->GetNthItem(i);
        SCOPED_TRACE(item->GetMaterialCode() + " " + item->GetSizeCode());
        EXPECT_TRUE(item->IsValid());
        EXPECT_EQ(mgr->GetItemFromMaterialAndSizeCodes(item->GetMaterialCode(), item->GetSizeCode()), item);
    }
}

}  // namespace
}  // namespace roadtest
