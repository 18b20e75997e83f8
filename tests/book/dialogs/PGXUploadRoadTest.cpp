// The upload road from the project dialog's Upload button against the stand-in service:
// each place where it can stop, with what the user is told, the usage event that goes out
// and what reached the service; the preflight data text; the PDF export of two products.
#include <curl/curl.h>
#include <jansson.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "ScriptHeaderCheck.h"
#include "SignedDataSession.h"
#include "book/dialog/PGXPDFProofDialog.h"
#include "book/dialog/PGXTemplateScriptData.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXBookLogInDialog.h"
#include "endpoints/BookService.h"
#include "host/Document.h"
#include "host/DocumentExport.h"
#include "host/FileChooser.h"
#include "host/HostObjectModel.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "pgx_printservice_paths.h"
#include "platform/Platform.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "shared/events/PGXProjectObserverIdleTask.h"
#include "support/LogInKit.h"
#include "support/PdfInfo.h"
#include "testing/StandIn.h"

namespace dialogtest {
namespace {

using namespace pgxdlg;
using host::steps::AnswerAlert;
using host::steps::CancelDialog;
using host::steps::Choose;
using host::steps::PickFile;
using host::steps::Press;
using host::steps::SetText;

InterfaceFactory<PGXLogInDialogController> gLogInController(kPrefix + 0x14);
InterfaceFactory<PGXLogInDialogObserver> gLogInObserver(kPrefix + 0x15);
InterfaceFactory<PGXPDFProofDialogObserver> gProofObserver(kPrefix + 0x1D);
InterfaceFactory<PGXPDFProofDialogController> gProofController(kPrefix + 0x1E);
InterfaceFactory<PGXProjectObserverIdleTask> gIdleTask(kPrefix + 0x1B);

constexpr testsupport::LogInDialogWidgets kLogInWidgets(kPrefix);
constexpr uint32 kProofOK = 1538;

const char* kSquare = "Small Square, 7 x 7 in (18 x 18 cm)";

host::UserStep CancelProgress() {
    host::UserStep s;
    s.kind = "cancel-progress";
    s.args["at"] = "0";
    return s;
}

// One usage event as it reached the service: its name and its data members.
struct SentEvent {
    std::string name;
    std::map<std::string, std::string> data;
    std::vector<std::string> keys;  // in the order sent
};

class UploadRoadTest : public SignedDataSession {
public:
    static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_ALL); }
    static void TearDownTestSuite() { curl_global_cleanup(); }
    // The cases' own steps drive the dialog and rewrite and sign scripts in the data folder.
    using SignedDataSession::data;
    using SignedDataSession::Do;
    using SignedDataSession::docs;
    using SignedDataSession::Sign;
    using SignedDataSession::support;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SignedDataSession::SetUp());
        Sign({"scr.jsx", "scrres.jsx", "swc.jsx", "scribl.jsx", "scromni.jsx", "dlgscr.jsx"});

        ASSERT_TRUE(standIn.Start());
        ASSERT_TRUE(standIn.WriteUrlOverrides(home.Desktop()));
        ASSERT_TRUE(standIn.InstallCA(data / "Resources"));
        auto settings = printservice::GetBookServiceSettings(standIn.Service());
        settings.pollsBeforeFinal = 0;
        printservice::SetBookServiceSettings(standIn.Service(), settings);

        // The export preset as start-up installs it.
        const std::filesystem::path presets = host::PDFExportPresetFolder();
        std::filesystem::create_directories(presets);
        std::filesystem::copy_file(
            std::filesystem::path(PGX_SOURCE_DIR) / "resources" / "book" / "Tolva_PDF_Export.joboptions",
            presets / "Tolva_PDF_Export.joboptions", std::filesystem::copy_options::overwrite_existing);

        previousOpener = platform::SetOpener([this](const std::string& kind, const std::string& target) {
            opened.push_back(kind + " " + target);
            return onOpen ? onOpen(kind, target) : true;
        });
        // The status poll's pauses pass at once, as on the host's virtual clock: the stand-in
        // answers by the number of polls, not by the time between them.
        previousSleeper = platform::SetSleeper([](int64_t) {});
        previousQuick = PGXProjectDialogObserver::SetQuickPreflight(
            [this](const std::string& target, const IDFile&,
                   PGXProjectDialogObserver::QuickPreflightFindings& f) {
                auto& args = host::ScriptArgs::Instance();
                args.SetUTF8("Tolva_scriptResult", quickVerdict[target]);
                if (target == "pages" && !mismatch.empty())
                    args.SetUTF8("Tolva_projectAndDocPagecountMismatch", mismatch);
                f = {};
                f.hasISBNPlaceholder = target == "cover" && coverHasISBN;
                if (target == "pages") f.gutPageCount = mismatch.empty() ? 20 : 22;
                return 0;
            });

        ASSERT_NO_FATAL_FAILURE(LoadBookData());

        PGXFileUtils::InitTolvaEventMgr();
        PGXFileUtils::SetDoAnalyticsFlag(true);
        PGXFileUtils::DoStartEventMgrIdleTask();
    }

    void TearDown() override {
        PGXFileUtils::CleanUpTolvaEventMgr();
        PGXProjectDialogObserver::SetQuickPreflight(std::move(previousQuick));
        platform::SetOpener(std::move(previousOpener));
        platform::SetSleeper(std::move(previousSleeper));
        SignedDataSession::TearDown();
    }

    void Open() { ASSERT_NE(OpenProjectDialog(false), nullptr); }
    void Answer(std::vector<host::UserStep> steps) {
        for (auto& s : steps) session.User().Append(std::move(s));
    }
    // A book (by default the small square one) with both templates built, ready to upload. A
    // trade size tells that blank pages may be added, and the pages template asks about the ISBN.
    void ReadyProject(const std::string& title, const char* size = kSquare, const char* paper = "Standard",
                      const char* cover = "Softcover", bool trade = false) {
        if (trade) Answer({AnswerAlert("OK")});
        Do({Press(kAdd), SetText(kTitle, title), SetText(kAuthor, "Ada Lovelace"), Choose(kSize, size),
            Choose(kPaper, paper), Choose(kCover, cover)});
        if (trade) Answer({AnswerAlert("Continue")});
        Answer({PickFile(docs / (title + " Pages.indd"))});
        Do({Press(kCreatePages)});
        Answer({AnswerAlert("OK"), PickFile(docs / (title + " Cover.indd"))});
        Do({Press(kCreateCover)});
        ASSERT_TRUE(std::filesystem::exists(docs / (title + " Cover.indd")));
    }
    BookItem Record(int n) {
        ProjectManager pm;
        pm.LoadProjectsFromFilePath(projectsFile.string(), false);
        BookItem* item = pm.GetNthBookItem(n);
        return item ? *item : BookItem();
    }
    std::filesystem::path PDFFolder() const { return docs / "Tolva PDF Files For Upload"; }

    // The usage events of the road that reached the service.
    std::vector<SentEvent> RoadEvents() {
        PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
        mgr->BuildEventSets();
        mgr->StartUploadThread();
        mgr->WaitForSendingRun();
        static const std::vector<std::string> kRoad = {"quickPreflightPagesFailed",
                                                       "quickPreflightCoverFailed",
                                                       "userCancelledUpload",
                                                       "fullPreflightScriptError",
                                                       "fullPreflightFail",
                                                       "pdfProofRejected",
                                                       "pdfProofEdited",
                                                       "uploadFail",
                                                       "uploadSuccess"};
        std::vector<SentEvent> out;
        for (const std::string& batch : standIn.Service().Notices()) {
            json_t* doc = json_loads(batch.c_str(), 0, nullptr);
            json_t* events = json_object_get(doc, "events");
            for (size_t i = 0; i < json_array_size(events); ++i) {
                json_t* dataObj = json_object_get(json_array_get(events, i), "data");
                const char* key;
                json_t* value;
                json_object_foreach(dataObj, key, value) {
                    if (std::find(kRoad.begin(), kRoad.end(), key) == kRoad.end()) continue;
                    SentEvent e;
                    e.name = key;
                    const char* k;
                    json_t* v;
                    json_object_foreach(value, k, v) {
                        e.keys.push_back(k);
                        e.data[k] = json_is_string(v) ? json_string_value(v) : "<not a string>";
                    }
                    out.push_back(std::move(e));
                }
            }
            json_decref(doc);
        }
        return out;
    }
    std::vector<std::string> AlertTexts() {
        std::vector<std::string> out;
        for (const std::string& line : Transcript("alert"))
            if (line.rfind("answer", 0) != 0) out.push_back(line);
        return out;
    }
    // The plug-in's log, shown with a failure.
    std::string Log() {
        std::string all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(support))
            if (e.path().extension() == ".log") all += testsupport::ReadFile(e.path());
        return all;
    }
    int Sent(const std::string& endpoint) { return standIn.Service().RequestCount(endpoint); }

    printservice::testing::StandIn standIn;
    platform::Opener previousOpener;
    platform::Sleeper previousSleeper;
    PGXProjectDialogObserver::QuickPreflightFn previousQuick;
    std::vector<std::string> opened;
    std::function<bool(const std::string&, const std::string&)> onOpen;
    std::map<std::string, std::string> quickVerdict;
    std::string mismatch;
    bool coverHasISBN = true;
};

// What the user does after pressing Upload until the transfer starts: the note before the
// viewer, the proof accepted, the log-in.
std::vector<host::UserStep> UpToTheService() {
    return {AnswerAlert("OK"), Press(kProofOK), SetText(kLogInWidgets.user, "reader@tolva.test"),
            SetText(kLogInWidgets.password, "open sesame"), Press(1538)};
}

std::vector<host::UserStep> Join(std::vector<host::UserStep> a, const std::vector<host::UserStep>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void FlipMiddleByte(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    const auto size = std::filesystem::file_size(path);
    f.seekg(static_cast<std::streamoff>(size / 2));
    char c = 0;
    f.read(&c, 1);
    c = static_cast<char>(c ^ 0x20);
    f.seekp(static_cast<std::streamoff>(size / 2));
    f.write(&c, 1);
}

std::string PathOfFileURL(const std::string& target) {
    return target.rfind("file://", 0) == 0 ? target.substr(7) : target;
}

struct StopCase {
    const char* name;
    std::function<void(UploadRoadTest&)> arrange;
    std::vector<host::UserStep> user;  // answers after the Upload press
    std::vector<std::string> told;     // texts the alerts hold, in order ("{support}": the support folder)
    const char* event;                 // the road's usage event ("" none)
    int newBooks, finishes;            // what reached the service
    bool pageOpened;                   // the book's page went to the browser
    int logInDialogs = -1;             // how often the log-in dialog opened (-1: any)
};

const std::string kStopped = "The upload was stopped.";

const std::vector<StopCase>& StopCases() {
    static const std::vector<StopCase> cases = {
        {"quick preflight of the pages finds another page count",
         [](UploadRoadTest& t) { t.mismatch = "The pages document has 22 pages, the project 20."; },
         {AnswerAlert("OK")},
         {"The pages document has 22 pages"},
         "quickPreflightPagesFailed",
         0,
         0,
         false},
        {"quick preflight of the cover cancelled by the user",
         [](UploadRoadTest& t) { t.quickVerdict["cover"] = "User Cancelled"; },
         {},
         {},
         "quickPreflightCoverFailed",
         0,
         0,
         false},
        {"ISBN question answered Cancel",
         [](UploadRoadTest& t) { t.Do({Choose(kISBN, "Own ISBN")}); },
         {AnswerAlert("Cancel")},
         {"ISBN"},
         "userCancelledUpload",
         0,
         0,
         false},
        {"the ISBN area cannot be added to the cover",
         [](UploadRoadTest& t) {
             t.Do({Choose(kISBN, "Own ISBN")});
             t.coverHasISBN = false;
             testsupport::WriteFile(t.data / "scrres.jsx",
                                    "var gData; eval(app.scriptArgs.get('Tolva_resize_gData'));"
                                    "app.scriptArgs.set('Tolva_resize_scriptResult',"
                                    " gData.runMode === 'isbn' ? 'The ISBN area could not be added.' : '');");
             t.Sign("scrres.jsx");
         },
         {AnswerAlert("OK")},
         {"An error occurred while resizing the document."},
         "quickPreflightCoverFailed",
         0,
         0,
         false},
        {"preflight script fails to run",
         [](UploadRoadTest& t) {
             testsupport::WriteFile(t.data / "scromni.jsx", "throw new Error('broken');");
             t.Sign("scromni.jsx");
         },
         {AnswerAlert("OK")},
         {"An error occurred during the preflight check"},
         "fullPreflightScriptError",
         0,
         0,
         false},
        {"preflight finds a page of another size",
         [](UploadRoadTest& t) {
             host::Document* d =
                 host::DocumentList::GetAppDocumentList()->FindDoc(IDFile(t.docs / "Book Pages.indd"));
             ASSERT_NE(d, nullptr);
             d->Pages()[3].width = 600;
         },
         {AnswerAlert("OK")},
         {"Page 4 of the pages document is 600 x 504 pt; the book's pages are 504 x 504 pt.\n\n" + kStopped},
         "fullPreflightFail",
         0,
         0,
         false},
        {"the PDF cannot be written",
         [](UploadRoadTest&) {
             std::filesystem::remove(host::PDFExportPresetFolder() / "Tolva_PDF_Export.joboptions");
         },
         {AnswerAlert("OK")},
         {"The PDF export preset \"Tolva_PDF_Export\" is not installed."},
         "",
         0,
         0,
         false},
        {"proof not accepted",
         nullptr,
         {AnswerAlert("OK"), CancelDialog()},
         {"Your print files have been exported"},
         "pdfProofRejected",
         0,
         0,
         false},
        {"a PDF edited in the viewer keeping its size",
         [](UploadRoadTest& t) {
             t.onOpen = [](const std::string&, const std::string& target) {
                 if (target.find("Pages.pdf") != std::string::npos) FlipMiddleByte(PathOfFileURL(target));
                 return true;
             };
         },
         {AnswerAlert("OK"), Press(kProofOK), AnswerAlert("OK")},
         {"Your print files have been exported", "A print file was changed after it was exported."},
         "pdfProofEdited",
         0,
         0,
         false},
        {"a PDF removed while the proof was shown",
         [](UploadRoadTest& t) {
             t.onOpen = [](const std::string&, const std::string& target) {
                 if (target.find("Cover.pdf") != std::string::npos)
                     std::filesystem::remove(PathOfFileURL(target));
                 return true;
             };
         },
         {AnswerAlert("OK"), Press(kProofOK), AnswerAlert("OK")},
         {"Your print files have been exported", "The upload failed."},
         "uploadFail",
         0,
         0,
         false},
        {"log-in dialog cancelled",
         nullptr,
         {AnswerAlert("OK"), Press(kProofOK), CancelDialog()},
         {"Your print files have been exported"},
         "",
         0,
         0,
         false},
        {"log-in refused, then given up",
         nullptr,
         {AnswerAlert("OK"), Press(kProofOK), SetText(kLogInWidgets.user, "reader@tolva.test"),
          SetText(kLogInWidgets.password, "wrong"), Press(1538), CancelDialog()},
         {"Your print files have been exported"},
         "",
         0,
         0,
         false},
        {"log-in refused six times",
         nullptr,
         [] {
             std::vector<host::UserStep> steps = {AnswerAlert("OK"), Press(kProofOK)};
             for (int i = 0; i < 6; ++i)
                 steps = Join(steps, {SetText(kLogInWidgets.user, "reader@tolva.test"),
                                      SetText(kLogInWidgets.password, "wrong"), Press(1538)});
             return steps;
         }(),
         {"Your print files have been exported"},
         "",
         0,
         0,
         false,
         6},
        {"new book refused",
         [](UploadRoadTest& t) { t.standIn.Service().SetMisbehaviour("new_book", {.status = 500}); },
         Join(UpToTheService(), {AnswerAlert("OK")}),
         {"Your print files have been exported", "did not create a book for this project"},
         "uploadFail",
         1,
         0,
         false},
        {"the chunk folder cannot be made",
         [](UploadRoadTest& t) {
             // A file where the folder belongs: no one can make it, not even root.
             testsupport::WriteFile(t.support / "CC19" / "Tolva_TemporaryItems" / "ChunkedUploads", "x");
         },
         Join(UpToTheService(), {AnswerAlert("OK")}),
         {"Your print files have been exported",
          "The files could not be prepared for upload because this folder could not be made: "
          "{support}/CC19/Tolva_TemporaryItems/ChunkedUploads\n\nThe system's reason: Not a directory"},
         "",
         1,
         0,
         false},
        {"chunk upload cancelled",
         nullptr,
         Join(UpToTheService(), {CancelProgress()}),
         {"Your print files have been exported"},
         "",
         1,
         0,
         false},
        {"chunk upload fails",
         [](UploadRoadTest& t) { t.standIn.Service().SetMisbehaviour("part", {.status = 500}); },
         Join(UpToTheService(), {AnswerAlert("OK")}),
         {"Your print files have been exported", "The upload failed."},
         "",
         1,
         0,
         false},
        {"processing fails",
         [](UploadRoadTest& t) {
             auto s = printservice::GetBookServiceSettings(t.standIn.Service());
             s.finalStatus = "failure";
             printservice::SetBookServiceSettings(t.standIn.Service(), s);
         },
         Join(UpToTheService(), {AnswerAlert("OK")}),
         {"Your print files have been exported", "The upload failed."},
         "",
         1,
         2,
         false},
        {"processing fails with no page address member",
         [](UploadRoadTest& t) {
             auto s = printservice::GetBookServiceSettings(t.standIn.Service());
             s.finalStatus = "failure";
             s.bookURLForm = printservice::PageAddressForm::kOmitted;
             printservice::SetBookServiceSettings(t.standIn.Service(), s);
         },
         Join(UpToTheService(), {AnswerAlert("OK")}),
         {"Your print files have been exported", "The upload failed."},
         "",
         1,
         2,
         false},
        {"uploaded and processed",
         nullptr,
         UpToTheService(),
         {"Your print files have been exported"},
         "uploadSuccess",
         1,
         2,
         true},
    };
    return cases;
}

class RoadStops : public UploadRoadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(RoadStops, TellsTheUserSendsItsEventAndAsksTheServiceNoMore) {
    const StopCase& c = StopCases()[GetParam()];
    SCOPED_TRACE(c.name);
    Open();
    ReadyProject("Book");
    if (c.arrange) c.arrange(*this);
    const size_t alertsBefore = AlertTexts().size();
    Answer(c.user);
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";

    const auto all = AlertTexts();
    std::vector<std::string> alerts(all.begin() + static_cast<long>(alertsBefore), all.end());
    ASSERT_EQ(alerts.size(), c.told.size()) << ::testing::PrintToString(alerts) << Log();
    for (size_t i = 0; i < c.told.size(); ++i) {
        std::string text = c.told[i];
        if (const size_t at = text.find("{support}"); at != std::string::npos)
            text.replace(at, 9, support.string());
        EXPECT_NE(alerts[i].find(text), std::string::npos) << alerts[i];
    }

    const auto events = RoadEvents();
    if (*c.event) {
        ASSERT_EQ(events.size(), 1u) << c.event;
        EXPECT_EQ(events[0].name, c.event);
        // The upload step's events carry the service's project id, which a new project lacks.
        if (c.newBooks == 0) {
            EXPECT_FALSE(events[0].data.at("projectID").empty());
        }
    } else {
        EXPECT_TRUE(events.empty()) << events[0].name;
    }
    EXPECT_EQ(Sent("new_book"), c.newBooks);
    EXPECT_EQ(Sent("finish"), c.finishes);
    bool page = false;
    for (const std::string& o : opened)
        if (o.rfind("url https://127.0.0.1", 0) == 0) page = true;
    EXPECT_EQ(page, c.pageOpened) << ::testing::PrintToString(opened);
    EXPECT_TRUE(bookData->GetProjectDialogState()) << "the dialog is shown again";
    if (c.logInDialogs >= 0) {
        int shown = 0;
        for (const std::string& d : Transcript("dialog"))
            if (d.rfind("open VIEW 4800", 0) == 0) ++shown;
        EXPECT_EQ(shown, c.logInDialogs);
    }
}

std::string StopName(const ::testing::TestParamInfo<size_t>& info) {
    std::string n;
    for (char ch : std::string(StopCases()[info.param].name))
        n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Table, RoadStops, ::testing::Range<size_t>(0, StopCases().size()), StopName);

// The successful road in detail: the files on the service are the exported PDFs, the record
// keeps their paths, and the success event carries the project's settings as texts.
TEST_F(UploadRoadTest, ASuccessfulUploadInDetail) {
    Open();
    ReadyProject("Holiday");
    Do({Choose(kLogo, "White logo page")});
    Answer(UpToTheService());
    Do({Press(kUpload)});

    const BookItem record = Record(0);
    const std::filesystem::path pagesPDF = PDFFolder() / "Holiday Pages.pdf";
    const std::filesystem::path coverPDF = PDFFolder() / "Holiday Cover.pdf";
    ASSERT_TRUE(std::filesystem::exists(pagesPDF));
    ASSERT_TRUE(std::filesystem::exists(coverPDF));
    EXPECT_EQ(const_cast<BookItem&>(record).GetPDFPagesFilePath(), pagesPDF.string());
    EXPECT_EQ(const_cast<BookItem&>(record).GetPDFCoverFilePath(), coverPDF.string());

    auto& state = printservice::BookService(standIn.Service());
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        ASSERT_EQ(state.books.size(), 1u);
        EXPECT_EQ(state.books.begin()->second.title, "Holiday");
        EXPECT_EQ(state.books.begin()->second.pages, 20);
        EXPECT_EQ(state.books.begin()->second.filesFit, 1);
        int files = 0;
        for (const auto& [id, f] : state.files) {
            const auto& local = f.kind == "cover" ? coverPDF : pagesPDF;
            EXPECT_EQ(testsupport::ReadFile(f.assembledPath), testsupport::ReadFile(local)) << f.kind;
            ++files;
        }
        EXPECT_EQ(files, 2);
    }
    const auto events = RoadEvents();
    ASSERT_EQ(events.size(), 1u);
    const SentEvent& e = events[0];
    EXPECT_EQ(e.name, "uploadSuccess");
    const std::vector<std::string> keys = {"projectID",         "trimSize",         "paperType",
                                           "coverType",         "pageCount",        "logoPageSetting",
                                           "pagesINDDFilepath", "pagesPDFFilepath", "pagesPDFFileSize_MB",
                                           "coverINDDFilepath", "coverPDFFilepath", "coverPDFFileSize_MB"};
    EXPECT_EQ(e.keys, keys);
    EXPECT_EQ(e.data.at("trimSize"), "square");
    EXPECT_EQ(e.data.at("pageCount"), "20");
    EXPECT_EQ(e.data.at("logoPageSetting"), "white");
    EXPECT_EQ(e.data.at("pagesPDFFileSize_MB"), std::to_string(std::filesystem::file_size(pagesPDF)));
    EXPECT_EQ(e.data.at("coverPDFFilepath"), coverPDF.string());

    // A second run writes new files beside the first ones; the user, still logged in, is not
    // asked again.
    Answer({AnswerAlert("OK"), Press(kProofOK)});
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext());
    EXPECT_EQ(Sent("new_book"), 2);
    EXPECT_TRUE(std::filesystem::exists(PDFFolder() / "Holiday Pages 2.pdf"));
    EXPECT_TRUE(std::filesystem::exists(PDFFolder() / "Holiday Cover 2.pdf"));
    EXPECT_EQ(Record(0).GetPDFPagesFilePath(), (PDFFolder() / "Holiday Pages 2.pdf").string());
}

// A title is one line: a tab typed into the title box is a blank wherever the title goes. The
// box and the list show it, "Projects.xml" keeps it before its own tab, the templates are named
// after it, the service gets it on the first Upload, and the dialog opened again shows it and
// sends it again on the next Upload.
TEST_F(UploadRoadTest, ATypedTabIsABlankWhereverTheTitleGoes) {
    const std::string kept = "col1 col2";
    auto shownRows = [this] {
        std::string last;
        for (const std::string& line : Transcript("view"))
            if (line.find("tree-view rows") != std::string::npos) last = line;
        return last;
    };
    auto serviceTitles = [this] {
        auto& state = printservice::BookService(standIn.Service());
        std::lock_guard<std::mutex> lock(state.mutex);
        std::vector<std::string> titles;
        for (const auto& [id, book] : state.books) titles.push_back(book.title);
        return titles;
    };
    Open();
    Do({Press(kAdd), SetText(kTitle, "col1\tcol2"), SetText(kAuthor, "Ada Lovelace"), Choose(kSize, kSquare),
        Choose(kPaper, "Standard"), Choose(kCover, "Softcover")});
    EXPECT_EQ(testsupport::WidgetText(session, kTitle), kept);
    EXPECT_NE(shownRows().find("rows [\"" + kept + "\"]"), std::string::npos) << shownRows();
    EXPECT_EQ(Record(0).GetTitle().rfind(kept + "\t", 0), 0u) << Record(0).GetTitle();
    // The save choosers take the names they propose.
    Answer({PickFile(docs)});
    Do({Press(kCreatePages)});
    Answer({AnswerAlert("OK"), PickFile(docs)});
    Do({Press(kCreateCover)});
    EXPECT_TRUE(std::filesystem::exists(docs / (kept + " Pages.indd")));
    ASSERT_TRUE(std::filesystem::exists(docs / (kept + " Cover.indd")));

    Answer(UpToTheService());
    Do({Press(kUpload)});
    ASSERT_EQ(Sent("new_book"), 1) << Log();
    EXPECT_EQ(serviceTitles(), std::vector<std::string>{kept});

    // Opened again, the dialog shows the same title, and the next Upload sends it again.
    Do({CancelDialog()});
    ASSERT_NE(OpenProjectDialog(true), nullptr);
    EXPECT_EQ(testsupport::WidgetText(session, kTitle), kept);
    EXPECT_NE(shownRows().find("rows [\"" + kept + "\"]"), std::string::npos) << shownRows();
    Answer({AnswerAlert("OK"), Press(kProofOK)});
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";
    ASSERT_EQ(Sent("new_book"), 2) << Log();
    EXPECT_EQ(serviceTitles(), (std::vector<std::string>{kept, kept}));
    EXPECT_EQ(Record(0).GetTitle().rfind(kept + "\t", 0), 0u) << Record(0).GetTitle();
}

// Documents the user named as long as a file name can be: their PDFs are written under the
// same long names. The next upload's PDF names would be too long: that is an error naming the
// file, never a free name, and the road stops before anything reaches the service.
TEST_F(UploadRoadTest, APDFNameThatCannotBeMadeIsAnErrorNamingIt) {
    Open();
    const std::string title(244, 'a');  // "<title> Pages.indd" is 255 bytes
    ReadyProject(title);
    Answer(UpToTheService());
    Do({Press(kUpload)});
    EXPECT_TRUE(std::filesystem::exists(PDFFolder() / (title + " Pages.pdf"))) << Log();
    EXPECT_TRUE(std::filesystem::exists(PDFFolder() / (title + " Cover.pdf"))) << Log();
    ASSERT_EQ(Sent("new_book"), 1) << Log();

    const size_t alertsBefore = AlertTexts().size();
    Answer({AnswerAlert("OK")});
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";
    const auto alerts = AlertTexts();
    ASSERT_EQ(alerts.size(), alertsBefore + 1) << ::testing::PrintToString(alerts);
    EXPECT_NE(alerts.back().find("An error occurred during the preflight check"), std::string::npos)
        << alerts.back();
    const std::string named =
        "The pages PDF file \"" + (PDFFolder() / (title + " Pages 2.pdf")).string() + "\" cannot be made: ";
    EXPECT_NE(Log().find(named), std::string::npos) << Log();
    EXPECT_EQ(Sent("new_book"), 1);
}

// A linked document whose name takes 250 bytes and whose pages are a little too large: the
// resize script's copy leaves room for the numbered PDFs, so the project is uploaded again and
// again. Everything is the data folder's real scripts.
TEST_F(UploadRoadTest, ALongLinkedNameFittedIsUploadedTwice) {
    PGXProjectDialogObserver::SetQuickPreflight(nullptr);
    Open();
    ReadyProject("Book");
    const std::string linked = std::string(245, 'l') + ".indd";
    auto larger = host::Document::MakeNew(540, 540, 20);
    ASSERT_TRUE(larger->SaveAs(IDFile(docs / linked)));
    Answer({PickFile(docs / linked), AnswerAlert("Continue")});
    Do({Press(kLinkPages)});
    const std::string pagesPath = Record(0).GetINDDPagesFilePath();
    const std::string copy = std::filesystem::path(pagesPath).filename().string();
    ASSERT_NE(copy.find(" (resized).indd"), std::string::npos) << pagesPath << Log();
    const std::string stem = copy.substr(0, copy.size() - 5);

    Answer(UpToTheService());
    Do({Press(kUpload)});
    Answer({AnswerAlert("OK"), Press(kProofOK)});
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";
    std::error_code ec;
    EXPECT_TRUE(std::filesystem::exists(PDFFolder() / (stem + ".pdf"), ec)) << Log();
    EXPECT_TRUE(std::filesystem::exists(PDFFolder() / (stem + " 2.pdf"), ec)) << ec.message();
    EXPECT_EQ(Sent("new_book"), 2) << ::testing::PrintToString(AlertTexts()) << Log();
}

// The road's one usage event, "uploadSuccess", naming the first project's product.
void TakeSuccessNamingTheProduct(UploadRoadTest& t, SentEvent& e) {
    BookItem record = t.Record(0);
    const auto events = t.RoadEvents();
    ASSERT_EQ(events.size(), 1u) << t.Log();
    e = events[0];
    ASSERT_EQ(e.name, "uploadSuccess");
    EXPECT_EQ(e.data.at("projectID"), record.GetProjectID());
    EXPECT_EQ(e.data.at("trimSize"), record.GetSizeCode());
    EXPECT_EQ(e.data.at("paperType"), record.GetPaperCode());
    EXPECT_EQ(e.data.at("coverType"), record.GetCoverCode());
    EXPECT_EQ(e.data.at("pageCount"), record.GetPageCount());
}

// The same, for the large landscape book on Premium Lustre in ImageWrap with 20 pages.
void TakeSuccessNamingTheLargeLandscape(UploadRoadTest& t, SentEvent& e) {
    ASSERT_EQ(t.Record(0).GetSizeCode(), "large_landscape");
    ASSERT_NO_FATAL_FAILURE(TakeSuccessNamingTheProduct(t, e));
    EXPECT_EQ(e.data.at("paperType"), "premium_lustre_paper");
    EXPECT_EQ(e.data.at("coverType"), "imagewrap");
    EXPECT_EQ(e.data.at("pageCount"), "20");
}

// The road as the user takes it, with nothing in place of the data folder's scripts: a book
// made only through the dialog (both templates built, then Upload), the real quick preflights
// of both documents and the real full preflight; the first Upload reaches the book's page, and
// the success event names the project's own product. A trade book always carries an ISBN: its
// cover template comes with the area the preflights look for.
struct RealRoad {
    const char* name;
    const char *size, *paper, *cover;
    bool trade;
    const char *sizeCode, *paperCode, *coverCode;
};

const std::vector<RealRoad>& RealRoads() {
    static const std::vector<RealRoad> roads = {
        {"photo_hardcover", "Large Landscape, 13 x 11 in (33 x 28 cm)", "Premium Lustre",
         "Hardcover, ImageWrap", false, "large_landscape", "premium_lustre_paper", "imagewrap"},
        {"trade_softcover", "Trade, 6 x 9 in (15 x 23 cm)", "Black & White, Cream Paper", "Softcover", true,
         "trade%trade", "standard_trade_bw_cream_paper", "softcover"},
        {"trade_hardcover", "Trade US Letter, 8.5 x 11 in (22 x 28 cm)", "Standard Color",
         "Hardcover, ImageWrap", true, "trade%letter", "standard_trade_color_paper", "imagewrap"},
    };
    return roads;
}

class RealPreflights : public UploadRoadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(RealPreflights, TheFirstUploadReachesTheBooksPage) {
    const RealRoad& r = RealRoads()[GetParam()];
    PGXProjectDialogObserver::SetQuickPreflight(nullptr);
    Open();
    ReadyProject("Summer", r.size, r.paper, r.cover, r.trade);
    // The designer fills every page and saves the pages document.
    host::DocumentList& open = *host::DocumentList::GetAppDocumentList();
    host::Document* pages = open.FindDoc(IDFile(docs / "Summer Pages.indd"));
    ASSERT_NE(pages, nullptr);
    for (host::Page& p : pages->Pages()) {
        host::PageItem art;
        art.bounds = {0, 0, p.height, p.width};
        art.fill = "Black";
        p.items.push_back(art);
    }
    ASSERT_TRUE(open.SaveDoc(pages));

    // A book with an ISBN asks to confirm it, then as any upload.
    const size_t alertsBefore = AlertTexts().size();
    Answer(r.trade ? Join({AnswerAlert("Continue")}, UpToTheService()) : UpToTheService());
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";
    const auto all = AlertTexts();
    const std::vector<std::string> told(all.begin() + static_cast<long>(alertsBefore), all.end());

    bool page = false;
    for (const std::string& o : opened)
        if (o.rfind("url https://127.0.0.1", 0) == 0) page = true;
    EXPECT_TRUE(page) << ::testing::PrintToString(told) << Log();
    EXPECT_EQ(Sent("new_book"), 1);

    SentEvent e;
    ASSERT_NO_FATAL_FAILURE(TakeSuccessNamingTheProduct(*this, e));
    EXPECT_EQ(e.data.at("trimSize"), r.sizeCode);
    EXPECT_EQ(e.data.at("paperType"), r.paperCode);
    EXPECT_EQ(e.data.at("coverType"), r.coverCode);
    EXPECT_EQ(e.data.at("coverINDDFilepath"), (docs / "Summer Cover.indd").string());
}

INSTANTIATE_TEST_SUITE_P(Table, RealPreflights, ::testing::Range<size_t>(0, RealRoads().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return RealRoads()[info.param].name;
                         });

// A data folder may let the user go on without the cover's ISBN area (its "isbn" phase answers
// "cancelled") and leave that area to the service, so its full preflight does not ask for it.
// The resize script has then run during the quick preflight of the cover, with settings of its
// own; the success event still names the project's product. Everything else is the data
// folder's real scripts.
TEST_F(UploadRoadTest, GoingOnWithoutTheISBNAreaKeepsTheProductInTheEvent) {
    PGXProjectDialogObserver::SetQuickPreflight(nullptr);
    Open();
    ReadyProject("Winter", "Large Landscape, 13 x 11 in (33 x 28 cm)", "Premium Lustre",
                 "Hardcover, ImageWrap");
    // Chosen after the cover was made: the cover has no area for the ISBN.
    Do({Choose(kISBN, "Own ISBN")});
    testsupport::WriteFile(data / "scrres.jsx",
                           "var gData; eval(app.scriptArgs.get('Tolva_resize_gData'));"
                           "app.scriptArgs.set('Test_resizeModes',"
                           " (app.scriptArgs.get('Test_resizeModes') || '') + gData.runMode + ';');"
                           "app.scriptArgs.set('Tolva_resize_scriptResult',"
                           " gData.runMode === 'isbn' ? 'cancelled' : '');");
    std::string omni = testsupport::ReadFile(data / "scromni.jsx");
    const std::string isbnCheck = "if (cover.addISBN === true) {";
    const size_t at = omni.find(isbnCheck);
    ASSERT_NE(at, std::string::npos) << "the full preflight's ISBN area check";
    omni.replace(at, isbnCheck.size(), "if (false) {");
    testsupport::WriteFile(data / "scromni.jsx", omni);
    Sign({"scrres.jsx", "scromni.jsx"});
    host::ScriptArgs::Instance().SetUTF8("Test_resizeModes", "");

    // The ISBN question, then as any upload.
    Answer(Join({AnswerAlert("1")}, UpToTheService()));
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";
    EXPECT_EQ(host::ScriptArgs::Instance().GetUTF8("Test_resizeModes"), "pre-add-isbn-open;isbn;") << Log();
    EXPECT_EQ(Sent("new_book"), 1);

    SentEvent e;
    ASSERT_NO_FATAL_FAILURE(TakeSuccessNamingTheLargeLandscape(*this, e));
    EXPECT_EQ(e.data.at("coverINDDFilepath"), (docs / "Winter Cover.indd").string());
}

// A page count refused at the Upload press ends the upload with the refusal: nothing of the
// road runs after it.
TEST_F(UploadRoadTest, APageCountRefusedAtTheUploadPressStopsTheUpload) {
    Open();
    ReadyProject("Book");
    // Typed, not yet taken (the box has not told anyone), then Upload.
    InterfacePtr<ITextControlData> box(host::FindOpenWidget(session, WidgetID(kPageCount)),
                                       host::kTextControlDataIID);
    ASSERT_TRUE(box);
    box->SetString(PMString("21"), true, false);
    const size_t before = AlertTexts().size();
    Answer({AnswerAlert("OK")});
    Do({Press(kUpload)});
    const auto alerts = AlertTexts();
    ASSERT_EQ(alerts.size(), before + 1) << ::testing::PrintToString(alerts);
    PMString even("0x16f100kWarningPageCountTEEvenPagesOnly");
    even.Translate();
    EXPECT_NE(alerts.back().find(even.GetUTF8String()), std::string::npos) << alerts.back();
    EXPECT_EQ(Record(0).GetPageCount(), "20");
    EXPECT_FALSE(std::filesystem::exists(PDFFolder()));
    EXPECT_EQ(Sent("new_book"), 0);
    EXPECT_TRUE(RoadEvents().empty());
}

// What the upload button checks before anything runs: each incomplete project is named.
struct IncompleteCase {
    const char* name;
    std::function<void(UploadRoadTest&)> arrange;
    const char* told;  // a word of the alert, lower case
};

const std::vector<IncompleteCase>& IncompleteCases() {
    static const std::vector<IncompleteCase> cases = {
        {"blank title", [](UploadRoadTest& t) { t.Do({SetText(kTitle, "   ")}); }, "title"},
        {"blank author", [](UploadRoadTest& t) { t.Do({SetText(kAuthor, " \t ")}); }, "author"},
        {"cover document moved",
         [](UploadRoadTest& t) {
             std::filesystem::rename(t.docs / "Book Cover.indd", t.docs / "elsewhere.indd");
         },
         "cover"},
        {"pages document moved",
         [](UploadRoadTest& t) {
             std::filesystem::rename(t.docs / "Book Pages.indd", t.docs / "elsewhere.indd");
         },
         "pages"},
    };
    return cases;
}

class IncompleteProjects : public UploadRoadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(IncompleteProjects, AreNamedAndNothingRuns) {
    const IncompleteCase& c = IncompleteCases()[GetParam()];
    SCOPED_TRACE(c.name);
    Open();
    ReadyProject("Book");
    c.arrange(*this);
    const size_t before = AlertTexts().size();
    Answer({AnswerAlert("OK")});
    Do({Press(kUpload)});
    const auto alerts = AlertTexts();
    ASSERT_EQ(alerts.size(), before + 1);
    std::string lower = alerts.back();
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char ch) { return std::tolower(ch); });
    EXPECT_NE(lower.find(c.told), std::string::npos) << alerts.back();
    EXPECT_FALSE(std::filesystem::exists(PDFFolder()));
    EXPECT_EQ(Sent("new_book"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, IncompleteProjects, ::testing::Range<size_t>(0, IncompleteCases().size()));

// --- The data folder's scripts in the user's language ----------------------------------------------

// What the resize and preflight scripts show or hand back reaches the user in the UI language,
// in one language with the plug-in's own words around it: the script is given the plug-in's
// language code and answers in it (English for a language without texts of its own). Nothing
// stands in for the data folder's scripts.
struct SpokenCase {
    const char* name;
    const char* language;
    std::function<void(UploadRoadTest&)> arrange;  // after the project is ready
    std::vector<host::UserStep> user;              // answers after the Upload press
    std::string alert;                             // the alert or question as shown
};

host::Document* OpenBookDocument(UploadRoadTest& t, const char* name) {
    return host::DocumentList::GetAppDocumentList()->FindDoc(IDFile(t.docs / name));
}

const std::vector<SpokenCase>& SpokenCases() {
    static const std::vector<SpokenCase> cases = {
        {"the cover-fit question of scrres.jsx, in Portuguese",
         "ptBR",
         [](UploadRoadTest& t) {
             // The quick preflight finds a cover 10 pt wider than the product's.
             host::Document* cover = OpenBookDocument(t, "Book Cover.indd");
             ASSERT_NE(cover, nullptr);
             cover->Pages()[0].width += 10;
             ASSERT_TRUE(host::DocumentList::GetAppDocumentList()->SaveDoc(cover));
         },
         {AnswerAlert("Cancelar")},
         "script-dialog \"Leafcraft: O documento não corresponde ao produto. Ajustá-lo ao tamanho do "
         "produto?\" [Continuar|Cancelar] -> Cancelar"},
        {"the spine finding of scromni.jsx, in Dutch",
         "nlNL",
         [](UploadRoadTest& t) {
             // The spine frame narrowed by hand to 30.5 pt; the book's 20 pages need 36 pt.
             host::Document* cover = OpenBookDocument(t, "Book Cover.indd");
             ASSERT_NE(cover, nullptr);
             bool found = false;
             for (host::PageItem& item : cover->Pages()[0].items)
                 if (item.label == "spine") {
                     item.bounds.right = item.bounds.left + 30.5;
                     found = true;
                 }
             ASSERT_TRUE(found) << "the template's spine frame";
         },
         {AnswerAlert("OK")},
         "\"Leafcraft\" De rug van de omslag is 30,5 pt breed; het boek heeft 36 pt nodig.\n\n"
         "Het uploaden is gestopt. [OK]"},
        {"the failed export of scromni.jsx, in Portuguese",
         "ptBR",
         [](UploadRoadTest&) {
             std::filesystem::remove(host::PDFExportPresetFolder() / "Tolva_PDF_Export.joboptions");
         },
         {AnswerAlert("OK")},
         "\"Leafcraft\" A predefinição de exportação PDF \"Tolva_PDF_Export\" não está instalada. [OK]"},
        {"a language without texts of its own gets English",
         "jaJP",
         [](UploadRoadTest&) {
             std::filesystem::remove(host::PDFExportPresetFolder() / "Tolva_PDF_Export.joboptions");
         },
         {AnswerAlert("OK")},
         "\"Leafcraft\" The PDF export preset \"Tolva_PDF_Export\" is not installed. [OK]"},
    };
    return cases;
}

class SpokenLanguage : public UploadRoadTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SpokenLanguage, TheScriptsWordsAreTheUsersLanguage) {
    const SpokenCase& c = SpokenCases()[GetParam()];
    SCOPED_TRACE(c.name);
    PGXProjectDialogObserver::SetQuickPreflight(nullptr);  // the data folder's scripts only
    Open();
    ReadyProject("Book");
    ASSERT_NO_FATAL_FAILURE(c.arrange(*this));
    ASSERT_TRUE(session.SetUILanguage(c.language));
    const size_t alertsBefore = AlertTexts().size();
    Answer(c.user);
    Do({Press(kUpload)});
    EXPECT_FALSE(session.User().HasNext()) << "every answer was taken";
    const auto all = AlertTexts();
    const std::vector<std::string> alerts(all.begin() + static_cast<long>(alertsBefore), all.end());
    EXPECT_EQ(alerts, std::vector<std::string>{c.alert}) << Log();
    EXPECT_EQ(Sent("new_book"), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SpokenLanguage, ::testing::Range<size_t>(0, SpokenCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return std::string(SpokenCases()[info.param].language) + "_" +
                                    std::to_string(info.param);
                         });

// --- The PDF export -------------------------------------------------------------------------------

using testsupport::ReadPdf;

// The two PDFs of the full preflight, for two products: one PDF page per document page, each
// the page with the document's bleed.
TEST_F(UploadRoadTest, ExportedPDFsOfTwoProducts) {
    const struct {
        const char* title;
        const char* size;
        const char* paper;
        const char* cover;
        int pages;
        double pageW, pageH;    // trim plus bleed
        double coverW, coverH;  // cover spread plus bleed
    } cases[] = {
        {"Square", kSquare, "Standard", "Softcover", 20, 522, 522, 1116, 558},
        {"Landscape", "Large Landscape, 13 x 11 in (33 x 28 cm)", "Premium Lustre", "Hardcover, ImageWrap",
         20, 954, 810, 0, 0},
    };
    Open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ReadyProject(c.title, c.size, c.paper, c.cover);
        Answer({AnswerAlert("OK"), CancelDialog()});  // looked at, not accepted
        Do({Press(kUpload)});
        const auto pages = ReadPdf(PDFFolder() / (std::string(c.title) + " Pages.pdf"));
        const auto cover = ReadPdf(PDFFolder() / (std::string(c.title) + " Cover.pdf"));
        ASSERT_EQ(pages.pages, c.pages);
        ASSERT_EQ(pages.sizes.size(), static_cast<size_t>(c.pages));
        for (const auto& [w, h] : pages.sizes) {
            EXPECT_NEAR(w, c.pageW, 0.5);
            EXPECT_NEAR(h, c.pageH, 0.5);
        }
        ASSERT_EQ(cover.pages, 1);
        auto doc = host::Document::Load(IDFile(docs / (std::string(c.title) + " Cover.indd")));
        ASSERT_TRUE(doc);
        const auto& b = doc->GetBleed();
        EXPECT_NEAR(cover.sizes[0].first, doc->Pages()[0].width + b.left + b.right, 0.5);
        EXPECT_NEAR(cover.sizes[0].second, doc->Pages()[0].height + b.top + b.bottom, 0.5);
        if (c.coverW > 0) {
            EXPECT_NEAR(cover.sizes[0].first, c.coverW, 0.5);
            EXPECT_NEAR(cover.sizes[0].second, c.coverH, 0.5);
        }
        EXPECT_EQ(Sent("new_book"), 0);
    }
}

// --- The preflight data text --------------------------------------------------------------------

PGXPreflightValues FullValues() {
    PGXPreflightValues v;
    v.rootDataPath = "/C/Data";
    v.bookSizeCode = "square";
    v.coverTypeCode = "softcover";
    v.paperTypeCode = "standard_paper";
    v.projectDefinedPageCount = 20;
    v.minPageCount = 20;
    v.maxPageCount = 200;
    v.minSpinePageCount = 18;
    v.maxSpinePageCount = 60;
    v.localeName = "enUS";
    v.localePageSizeName = "Small Square";
    v.localePaperTypeName = "Standard";
    v.localeCoverTypeName = "Softcover";
    v.pgxVersion = "2.10.7.0d37";
    v.pagesDocumentPath = "/C/Docs/Book Pages.indd";
    v.pagesPDFExportFilePath = "/C/Docs/Tolva PDF Files For Upload/Book Pages.pdf";
    v.userPageCountModVal = 2;
    v.mfgPageCountModVal = 4;
    v.coverDocumentPath = "/C/Docs/Book Cover.indd";
    v.coverPDFExportFilePath = "/C/Docs/Tolva PDF Files For Upload/Book Cover.pdf";
    v.addISBN = true;
    v.addLogo = true;
    return v;
}

TEST(PreflightHeader, FullRunGivesTheExactText) {
    const std::string expected =
        "var gIsEBook = false;\n"
        "var gQuickPreflightTarget = \"\";\n"
        "var gFileToBeLinked = \"\";\n"
        "var gIsTradeBook = false;\n"
        "var gDataGuts = { \n"
        " rootDataPath:\"/C/Data\",\n"
        " bookSizeCode:\"square\",\n"
        " coverTypeCode:\"softcover\",\n"
        " paperTypeCode:\"standard_paper\",\n"
        " projectDefinedPageCount:20,\n"
        " minPageCount:20,\n"
        " maxPageCount:200,\n"
        " minSpinePageCount:18,\n"
        " maxSpinePageCount:60,\n"
        " localeName:\"enUS\",\n"
        " localePageSizeName:\"Small Square\",\n"
        " localePaperTypeName:\"Standard\",\n"
        " localeCoverTypeName:\"Softcover\",\n"
        " pgxVersion:\"2.10.7.0d37\",\n"
        " documentFullPath:\"/C/Docs/Book Pages.indd\",\n"
        " PDFExportFilePath:\"/C/Docs/Tolva PDF Files For Upload/Book Pages.pdf\",\n"
        " iccProfileName:\"U.S. Web Coated (SWOP) v2\",\n"
        " PDFExportPresetName:\"Tolva_PDF_Export\",\n"
        " minColorGrayRes:150,\n"
        " minBitmapRes:550,\n"
        " userPageCountModVal:2,\n"
        " mfgPageCountModVal:4\n"
        "}; \n\n"
        "var gDataCover = {\n"
        " documentFullPath:\"/C/Docs/Book Cover.indd\",\n"
        " PDFExportFilePath:\"/C/Docs/Tolva PDF Files For Upload/Book Cover.pdf\",\n"
        " minimumGlueArea:0.0,\n"
        " maximumBleeedIntoGlueArea:0.0,\n"
        " addISBN:true,\n"
        " addLogo:true,\n"
        "}; \n\n";
    EXPECT_EQ(PGXPreflightScriptText(FullValues()), expected);
}

// Paths and names from the user's disk reach the script as the very same text, never as code.
TEST(PreflightHeader, FullRunKeepsHostileTextsAsData) {
    testsupport::TempHome home;
    const std::string values[] = {
        "a\"b\\c",
        "line\nbreak",
        "\"; app.scriptArgs.set('owned', 'yes'); var z = \"",
        std::string("sep\u2028arator"),
        "trailing\\",
        "Ferien ✓",
    };
    for (const std::string& value : values) {
        PGXPreflightValues v = FullValues();
        v.pagesDocumentPath = value;
        v.fileToBeLinked = value;
        v.localePageSizeName = value;
        ExpectHeaderHolds(PGXPreflightScriptText(v),
                          {{"gDataGuts.documentFullPath", value},
                           {"gFileToBeLinked", value},
                           {"gDataGuts.localePageSizeName", value},
                           {"String(gDataCover.addISBN)", "true"}},
                          value);
    }
}

}  // namespace
}  // namespace dialogtest
