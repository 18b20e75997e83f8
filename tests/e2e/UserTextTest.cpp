// What users type and keep, end to end in the headless host against the stand-in, in both
// plug-ins: a title outside the Basic Multilingual Plane, titles too long for a file name and
// titles with a line feed, a tab or another control character, each through the whole road
// (template made, linked, found at Upload, exported, on the product's page; its name in
// "Projects.xml" the same bytes as the file on disk, the title as typed with each control
// character a blank, the file well-formed XML), a long title's cover fitted to the book again
// and again, a cover fitted to a book of more pages, and a damaged projects file, which the user
// hears about once when the project dialog opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host/Document.h"
#include "support/HostRun.h"
#include "support/ReadOnlyMount.h"
#include "support/StrictXml.h"
#include "support/TempHome.h"
#include "support/UserTexts.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;

const std::string& kWave = testsupport::kWaveEmoji;

HostRun HeadlessHost(const std::vector<std::string>& args) { return testsupport::RunProgram(HEADLESS_HOST, args); }

// The names in folder, as bytes.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) names.push_back(e.path().filename().string());
    return names;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string Repeat(const std::string& part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
}

// The title as a JSON string's contents.
std::string JSONText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += std::string("\\") + c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            out += escaped;
        } else {
            out += c;
        }
    }
    return out;
}

// The demo's session of a plug-in with the title it types replaced by title, every save chooser
// taking the name it proposes (a pick of the home folder), and its photo script named by its
// full path.
std::string DemoSession(const char* file, const std::string& demoTitle, const std::string& title) {
    std::string text = testsupport::ReadFile(fs::path(EXAMPLES_DIR) / file);
    text = std::regex_replace(text, std::regex(R"("pick-file", "file": "[^"]*\.indd")"),
                              R"("pick-file", "file": "~")");
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{demoTitle, JSONText(title)},
                                      {"\"place-photo.jsx\"", "\"" EXAMPLES_DIR "/place-photo.jsx\""}})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

// The wall-art title box takes 40 characters; a longer title comes with the projects file. The
// session then selects that project where the demo makes one and types its title.
void WallArtTitleFromProjectsFile(std::string& session, const fs::path& home, const std::string& title) {
    session = std::regex_replace(
        session,
        std::regex(
            R"(\{"do": "press", "widget": "0x18465C"\},\s*\{"do": "set-text", "widget": "0x184641", "text": "[^"]*"\},)"),
        R"({"do": "select-row", "widget": "0x184638", "index": 0},)");
    testsupport::WriteFile(
        home / ".local" / "share" / "Panelcraft" / "Projects.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<ProjectItems>\r\n<ProjectItem><ProjectData>"
        "<ProjectName></ProjectName></ProjectData><WallArtData><Title>" +
            title + "</Title></WallArtData></ProjectItem>\r\n</ProjectItems>\r\n");
}

// Each title in each plug-in, every run in a home folder of its own. The runs go side by side:
// each waits for the stand-in's processing in real time, as the production set-up does.
TEST(UserTextTest, TitlesOfEveryKindTakeTheWholeRoadInBothPlugIns) {
    const struct PlugIn {
        const char* plugIn;
        const char* folder;
        const char* demo;
        const char* demoTitle;
        const char* pathElement;  // where "Projects.xml" keeps a template's path
        const char* printFolder;  // where the files for upload are exported
        const char* productPage;
        std::vector<std::string> suffixes;  // of the templates' names
        const char* printExtension;
        bool book;
        const char* titleEnd;  // what follows the title in "Projects.xml" (the book keeps a stamp there)
    } plugIns[] = {
        {"leafcraft",
         "Leafcraft",
         "demo-session.json",
         "Summer by the Sea",
         "INDDPagesFilePath",
         "Tolva PDF Files For Upload",
         "/books/",
         {" Pages", " Cover"},
         ".pdf",
         true,
         "&#x09;"},
        {"panelcraft",
         "Panelcraft",
         "demo-wallart-session.json",
         "Sunset over the bay",
         "INDDWallArtFilePath",
         "Tolva JPEGs For Upload",
         "/printable_products/",
         {""},
         ".jpg",
         false,
         "</Title>"},
    };
    const std::string longTitle = "Sea " + Repeat(kWave, 499);  // 2,000 bytes
    const struct Title {
        const char* name;
        std::string title;
        std::string bookName, wallArtName;  // what the names of the files take from the title
        std::string kept;                   // the title kept ("": as typed)
    } titles[] = {
        {"an emoji", "Sea " + kWave, "Sea " + kWave, "Sea " + kWave, ""},
        {"250 bytes ending in an emoji", std::string(246, 'a') + kWave, std::string(228, 'a'),
         std::string(234, 'a'), ""},
        {"2,000 bytes ending in emojis", longTitle, longTitle.substr(0, 228), longTitle.substr(0, 232), ""},
        {"a line feed and blanks at the end", "line1\nline2  ", "line1 line2", "line1 line2",
         "line1 line2  "},
        {"a tab", "col1\tcol2", "col1 col2", "col1 col2", "col1 col2"},
        {"U+0001", "Sea\x01side", "Sea side", "Sea side", "Sea side"},
    };
    struct Run {
        const PlugIn* p;
        const Title* t;
        fs::path home;
        HostRun result;
    };
    testsupport::TempHome temp;
    std::vector<Run> runs;
    for (const auto& p : plugIns)
        for (const auto& t : titles) runs.push_back({&p, &t, temp.Root() / std::to_string(runs.size()), {}});
    std::vector<std::thread> threads;
    for (Run& run : runs) {
        fs::create_directories(run.home / "h");
        const fs::path session = run.home / "s.json";
        std::string text = DemoSession(run.p->demo, run.p->demoTitle, run.t->title);
        if (!run.p->book && run.t->title.size() > 40)
            WallArtTitleFromProjectsFile(text, run.home / "h", run.t->title);
        testsupport::WriteFile(session, text);
        threads.emplace_back([&run, session] {
            run.result = HeadlessHost({"--home", (run.home / "h").string(), "--standin", "--virtual-clock",
                                       "--plugin", run.p->plugIn, session.string()});
        });
    }
    for (std::thread& t : threads) t.join();

    for (const Run& run : runs) {
        const PlugIn& p = *run.p;
        const Title& t = *run.t;
        const HostRun& r = run.result;
        const fs::path home = run.home / "h";
        SCOPED_TRACE(std::string(p.plugIn) + ": " + t.name);
        if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
        EXPECT_EQ(r.status, 0) << r.out;
        // Upload found the documents, exported them and reached the product's page.
        EXPECT_TRUE(Has(r.out, "url: https://127.0.0.1:")) << r.out;
        EXPECT_TRUE(Has(r.out, p.productPage)) << r.out;
        // The templates have the names the save chooser proposed, and the files for upload are
        // named after them.
        const std::string& stem = p.book ? t.bookName : t.wallArtName;
        const std::vector<std::string> names = Names(home), prints = Names(home / p.printFolder);
        for (const std::string& suffix : p.suffixes) {
            const std::string file = stem + suffix + ".indd", print = stem + suffix + p.printExtension;
            EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file << "\n" << r.out;
            EXPECT_NE(std::find(prints.begin(), prints.end(), print), prints.end()) << print << "\n" << r.out;
        }
        // "Projects.xml" is well-formed XML and holds the path of the file on disk, byte for
        // byte, and the title as it was typed, each control character a blank.
        const std::string projects =
            testsupport::ReadFile(home / ".local" / "share" / p.folder / "Projects.xml");
        std::string why;
        EXPECT_TRUE(testsupport::StrictWellFormedXml(projects, &why)) << why << "\n" << projects;
        const std::string element = std::string("<") + p.pathElement + ">" +
                                    (home / (stem + p.suffixes.front() + ".indd")).string() + "</" +
                                    p.pathElement + ">";
        EXPECT_TRUE(Has(projects, element)) << element << "\n" << projects;
        const std::string title = t.kept.empty() ? t.title : t.kept;
        EXPECT_TRUE(Has(projects, "<Title>" + title + p.titleEnd)) << projects;
        // The list shows the title kept.
        if (!t.kept.empty()) {
            EXPECT_TRUE(Has(r.out, "rows [\"" + t.kept + "\"]")) << r.out;
        }
    }
}

// A user script that gives the pages document (open in the host) the page count n and saves it.
std::string PagesScript(int n) {
    const std::string count = std::to_string(n);
    return "(function () {\n"
           "    var docs = app.documents;\n"
           "    for (var i = 0; i < docs.length; i++) {\n"
           "        var d = docs[i];\n"
           "        if (!/ Pages\\.indd$/.test(d.name)) continue;\n"
           "        while (d.pages.length > " +
           count +
           ") d.pages[d.pages.length - 1].remove();\n"
           "        while (d.pages.length < " +
           count +
           ") d.pages.add();\n"
           "        d.save();\n"
           "        return;\n"
           "    }\n"
           "    throw new Error(\"no pages document is open\");\n"
           "})();\n";
}

// The last steps of a book session: Upload (confirming the ISBN area when asked), the proof
// accepted, the log-in, and the dialog closed.
std::string UploadSteps(bool withISBN) {
    const std::string confirm = R"J(
        {"do": "answer-alert", "button": "Continue", "alert": "0x16f100kConfirmAddingISBN1"},)J";
    return R"J(
        {"do": "press", "widget": "0x16F165"},)J" +
           (withISBN ? confirm : std::string()) + R"J(
        {"do": "answer-alert", "button": "0x16f100kOKButtonText", "alert": "Your print files have been exported"},
        {"do": "press", "widget": "1538"},
        {"do": "set-text", "widget": "0x16F12F", "text": "reader@tolva.test"},
        {"do": "set-text", "widget": "0x16F130", "text": "open sesame"},
        {"do": "press", "widget": "1538"},
        {"do": "cancel-dialog"}]})J";
}

// One book session a case, run side by side in the headless host with the stand-in, each in a
// home folder of its own ("<root>/<i>/h"); prepare(i, folder) first writes what case i needs
// into "<root>/<i>", beside the session file.
struct BookRun {
    fs::path home;
    HostRun result;
};
std::vector<BookRun> RunBookSessions(const fs::path& root, const std::vector<std::string>& sessions,
                                     const std::function<void(size_t, const fs::path&)>& prepare) {
    std::vector<BookRun> runs(sessions.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sessions.size(); ++i) {
        const fs::path folder = root / std::to_string(i);
        runs[i].home = folder / "h";
        fs::create_directories(runs[i].home);
        prepare(i, folder);
        const fs::path session = folder / "s.json";
        testsupport::WriteFile(session, sessions[i]);
        threads.emplace_back([&run = runs[i], session] {
            run.result = HeadlessHost({"--home", run.home.string(), "--standin", "--virtual-clock",
                                       "--plugin", "leafcraft", session.string()});
        });
    }
    for (std::thread& t : threads) t.join();
    return runs;
}

// The cover of a 2,000-byte title, made for 168 pages on a hardcover whose spine grows with the
// pages, is fitted to the book by the data folder's resize script whenever the page count moves
// its spine: fitted, then fitted again; or given its ISBN area, then fitted. Each copy is saved
// under a name that fits with its numbered PDFs (the earlier note goes: "<name> (resized 2).indd",
// never "<name> (resized) (resized).indd"; the longer note takes its room from the name), and
// the next Upload takes it to the book's page.
TEST(UserTextTest, ALongTitlesCoverFittedAgainOrAfterItsISBNAreaIsSavedAndUploaded) {
    const std::string title = "Sea " + Repeat(kWave, 499);  // 2,000 bytes
    const std::string stem = title.substr(0, 228) + " Cover";
    const std::string start = R"J({"steps": [
        {"do": "action", "name": "Projects"},
        {"do": "answer-alert", "button": "0x16f100kUpdate", "alert": "0x16f100kWantToUpdateDataFiles"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": ")J" +
                              JSONText(title) + R"J("},
        {"do": "set-text", "widget": "0x16F16F", "text": "Ada Lovelace"},
        {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "Standard"},
        {"do": "choose", "widget": "0x16F173", "item": "Hardcover, ImageWrap"},
        {"do": "set-text", "widget": "0x16F174", "text": "168"},
        {"do": "press", "widget": "0x16F159"},
        {"do": "pick-file", "file": "~"},
        {"do": "press", "widget": "0x16F15A"},
        {"do": "answer-alert", "button": "0x16f100kOKButtonText"},
        {"do": "pick-file", "file": "~"},)J";
    // Upload stops once the cover was saved anew.
    const std::string stopped = R"J(
        {"do": "answer-alert", "button": "0x16f100kOKButtonText",
         "alert": "0x16f100kCoverDocumentFittedUploadStopped"},)J";
    // The designer changes the pages document and the project's page count, then uploads: the
    // cover is fitted.
    auto fit = [&stopped](int pages) {
        const std::string n = std::to_string(pages);
        return R"J(
        {"do": "cancel-dialog"},
        {"do": "run-script", "file": "pages-)J" +
               n + R"J(.jsx"},
        {"do": "action", "name": "Projects"},
        {"do": "set-text", "widget": "0x16F174", "text": ")J" +
               n + R"J("},
        {"do": "press", "widget": "0x16F165"},
        {"do": "answer-alert", "button": "Continue", "alert": "The document does not fit the product."},)J" +
               stopped;
    };
    const std::string isbn = R"J(
        {"do": "choose", "widget": "0x16F18D", "item": "Own ISBN"},
        {"do": "press", "widget": "0x16F165"},
        {"do": "answer-alert", "button": "Continue", "alert": "The cover has no area for the ISBN."},)J" +
                             stopped;
    const struct {
        const char* name;
        std::string steps;
        std::vector<std::string> copies;  // the cover's copies, the last one linked and uploaded
    } cases[] = {
        {"fitted, fitted again",
         start + fit(140) + fit(160) + UploadSteps(false),
         {stem + " (resized).indd", stem.substr(0, 232) + " (resized 2).indd"}},
        {"ISBN area, then fitted",
         start + isbn + fit(140) + UploadSteps(true),
         {stem + " (ISBN).indd", stem + " (resized).indd"}},
    };
    testsupport::TempHome temp;
    std::vector<std::string> sessions;
    for (const auto& c : cases) sessions.push_back(c.steps);
    const std::vector<BookRun> runs =
        RunBookSessions(temp.Root(), sessions, [](size_t, const fs::path& folder) {
            for (int pages : {140, 160})
                testsupport::WriteFile(folder / ("pages-" + std::to_string(pages) + ".jsx"),
                                       PagesScript(pages));
        });

    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& c = cases[i];
        const HostRun& r = runs[i].result;
        const fs::path home = runs[i].home;
        SCOPED_TRACE(c.name);
        if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
        // Every step was taken: each fit saved its copy and the last Upload went on.
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(Has(r.out, "could not be saved")) << r.out;
        EXPECT_TRUE(Has(r.out, "url: https://127.0.0.1:")) << r.out;
        EXPECT_TRUE(Has(r.out, "/books/")) << r.out;
        const std::vector<std::string> names = Names(home);
        for (const std::string& copy : c.copies) {
            EXPECT_LE(copy.size(), 255u);
            EXPECT_LE(copy.size() - 5 + std::string(" 100000.pdf").size(), 255u) << "its numbered PDFs fit";
            EXPECT_NE(std::find(names.begin(), names.end(), copy), names.end()) << copy << "\n" << r.out;
        }
        // The project holds the last copy, and its PDF is the one exported for the upload.
        const std::string last = c.copies.back();
        const std::string projects =
            testsupport::ReadFile(home / ".local" / "share" / "Leafcraft" / "Projects.xml");
        const std::string element = "<INDDCoverFilePath>" + (home / last).string() + "</INDDCoverFilePath>";
        EXPECT_TRUE(Has(projects, element)) << element << "\n" << projects;
        const std::string pdf = last.substr(0, last.size() - 5) + ".pdf";
        const std::vector<std::string> prints = Names(home / "Tolva PDF Files For Upload");
        EXPECT_NE(std::find(prints.begin(), prints.end(), pdf), prints.end()) << pdf << "\n" << r.out;
    }
}

// The width of the spine frame (the item labelled "spine") of the document file at path; -1
// when it has none.
double SpineFrameWidth(const fs::path& path) {
    const auto doc = host::Document::Load(IDFile(path));
    if (!doc) return -1;
    for (const host::Page& page : doc->Pages())
        for (const host::PageItem& item : page.items)
            if (item.label == "spine") return item.bounds.Width();
    return -1;
}

// A cover made for fewer pages than the book has at Upload: the page count is taken by the
// dialog (typed, or from the pages document through its open button), the Upload offers the
// fit, and after the fit the cover has the book's spine and the next Upload reaches the book's
// page. A photo hardcover grown from 20 to 240 pages, a trade softcover typed from 300 to 320
// (a count its cover's spine range takes, though the spine is 2.5 pt narrower). A fit to fewer
// pages is the test above.
TEST(UserTextTest, ACoverFittedToMorePagesTakesTheBooksSpineAndIsUploaded) {
    const std::string header = R"J({"steps": [
        {"do": "action", "name": "Projects"},
        {"do": "answer-alert", "button": "0x16f100kUpdate", "alert": "0x16f100kWantToUpdateDataFiles"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "Grown"},
        {"do": "set-text", "widget": "0x16F16F", "text": "Ada Lovelace"},)J";
    // Both templates built, the dialog closed, the designer's pages document given n pages.
    // A trade book's pages template first asks about the ISBN the book always carries.
    auto templates = [](bool trade) {
        return R"J(
        {"do": "press", "widget": "0x16F159"},)J" +
               std::string(trade ? R"J(
        {"do": "answer-alert", "button": "Continue"},)J"
                                 : "") +
               R"J(
        {"do": "pick-file", "file": "~"},
        {"do": "press", "widget": "0x16F15A"},
        {"do": "answer-alert", "button": "0x16f100kOKButtonText"},
        {"do": "pick-file", "file": "~"},
        {"do": "cancel-dialog"},
        {"do": "run-script", "file": "pages.jsx"},
        {"do": "action", "name": "Projects"},)J";
    };
    const std::string fitted = R"J(
        {"do": "press", "widget": "0x16F165"},
        {"do": "answer-alert", "button": "Continue", "alert": "The document does not fit the product."},
        {"do": "answer-alert", "button": "0x16f100kOKButtonText",
         "alert": "0x16f100kCoverDocumentFittedUploadStopped"},)J";
    const struct {
        const char* name;
        int pages;  // the book's page count at Upload
        std::string steps;
        double spine;  // the book's spine, in points
    } cases[] = {
        {"photo hardcover, 20 to 240 pages", 240,
         header + R"J(
        {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "ProLine Pearl Photo"},
        {"do": "choose", "widget": "0x16F173", "item": "Hardcover, ImageWrap"},)J" +
             templates(false) + R"J(
        {"do": "press", "widget": "0x16F16D"},)J" +
             fitted + UploadSteps(false),
         64.63},
        {"trade softcover, 300 to 320 pages", 320,
         header + R"J(
        {"do": "choose", "widget": "0x16F171", "item": "Trade, 6 x 9 in (15 x 23 cm)"},
        {"do": "answer-alert", "button": "0x16f100kOKButtonText"},
        {"do": "choose", "widget": "0x16F172", "item": "Black & White, White Paper"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "set-text", "widget": "0x16F174", "text": "300"},)J" +
             templates(true) + R"J(
        {"do": "set-text", "widget": "0x16F174", "text": "320"},)J" +
             fitted + UploadSteps(true),
         42.24},
    };
    testsupport::TempHome temp;
    std::vector<std::string> sessions;
    for (const auto& c : cases) sessions.push_back(c.steps);
    const std::vector<BookRun> runs =
        RunBookSessions(temp.Root(), sessions, [&cases](size_t i, const fs::path& folder) {
            testsupport::WriteFile(folder / "pages.jsx", PagesScript(cases[i].pages));
        });

    for (size_t i = 0; i < runs.size(); ++i) {
        const auto& c = cases[i];
        const HostRun& r = runs[i].result;
        const fs::path home = runs[i].home;
        SCOPED_TRACE(c.name);
        if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
        // Every step was taken: the fit was offered once, and the next Upload reached the page.
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_FALSE(Has(r.out, "The cover's spine is")) << r.out;
        EXPECT_TRUE(Has(r.out, "url: https://127.0.0.1:")) << r.out;
        EXPECT_TRUE(Has(r.out, "/books/")) << r.out;
        // The project holds the fitted copy, whose spine frame is the book's.
        const fs::path copy = home / "Grown Cover (resized).indd";
        const std::string projects =
            testsupport::ReadFile(home / ".local" / "share" / "Leafcraft" / "Projects.xml");
        const std::string element = "<INDDCoverFilePath>" + copy.string() + "</INDDCoverFilePath>";
        EXPECT_TRUE(Has(projects, element)) << element << "\n" << projects;
        EXPECT_TRUE(Has(projects, "<PageCount>" + std::to_string(c.pages) + "</PageCount>")) << projects;
        EXPECT_NEAR(SpineFrameWidth(copy), c.spine, 0.01);
        EXPECT_NEAR(SpineFrameWidth(home / "Grown Cover.indd"), c.pages == 240 ? 36 : 39.69, 0.01)
            << "the cover made first is left as it was";
    }
}

// A projects file that cannot be read: garbage bytes, a file cut short, an empty file. It is
// kept aside, and the next time the project dialog opens the user is told, once, where.
TEST(UserTextTest, ADamagedProjectsFileIsToldOnceWhereItIsKept) {
    const struct {
        const char* plugIn;
        const char* folder;
        const char* key;
        const char* dataKey;
    } plugIns[] = {
        {"leafcraft", "Leafcraft", "0x16f100kProjectsFileUnreadable", "0x16f100kWantToUpdateDataFiles"},
        {"panelcraft", "Panelcraft", "0x184600kProjectsFileUnreadable", "0x184600kWantToUpdateDataFiles"},
    };
    const struct {
        const char* name;
        std::string bytes;
    } files[] = {
        {"garbage bytes", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {"cut short", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<ProjectItems>\r\n    <ProjectItem>\r\n        <Pro"},
        {"empty", ""},
    };
    for (const auto& p : plugIns) {
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(p.plugIn) + ": " + f.name);
            testsupport::TempHome temp;
            const fs::path home = temp.Root() / "h";
            const fs::path support = home / ".local" / "share" / p.folder;
            testsupport::WriteFile(support / "Projects.xml", f.bytes);
            const fs::path first = temp.Root() / "first.json";
            testsupport::WriteFile(first, std::string(R"({"steps": [
                {"do": "action", "name": "Projects"},
                {"do": "answer-alert", "button": "1", "alert": ")") + p.dataKey + R"("},
                {"do": "answer-alert", "button": "OK", "alert": ")" + p.key + R"("},
                {"do": "cancel-dialog"}]})");
            const HostRun r = HeadlessHost(
                {"--home", home.string(), "--standin", "--virtual-clock", "--plugin", p.plugIn, first.string()});
            if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
            EXPECT_EQ(r.status, 0) << r.out;
            const fs::path kept = support / "Projects.xml.unreadable";
            EXPECT_EQ(testsupport::ReadFile(kept), f.bytes);
            EXPECT_TRUE(Has(r.out, "could not be read, so a new list of projects was started. The old file is kept "
                                   "here: " + kept.string()))
                << r.out;

            // The next time the dialog opens, nothing more is said.
            const fs::path second = temp.Root() / "second.json";
            testsupport::WriteFile(second, R"({"steps": [{"do": "action", "name": "Projects"}, {"do": "cancel-dialog"}]})");
            const HostRun again = HeadlessHost(
                {"--home", home.string(), "--standin", "--virtual-clock", "--plugin", p.plugIn, second.string()});
            EXPECT_EQ(again.status, 0) << again.out;
            EXPECT_FALSE(Has(again.out, "could not be read")) << again.out;
        }
    }
}

// "Projects..." when the plug-in's data folder cannot be made or read: an alert names the folder
// with the system's reason, and no dialog opens. Root may write anywhere, so a file stands
// where the folder belongs.
TEST(UserTextTest, ADataFolderThatCannotBeMadeOrReadIsNamedWithTheSystemsReason) {
    const struct {
        const char* plugIn;
        const char* folder;
        const char* dataFolder;
        const char* key;
    } plugIns[] = {
        {"leafcraft", "Leafcraft", "Tolva Data", "0x16f100kDataFolderUnusable"},
        {"panelcraft", "Panelcraft", "Tolva Wall Art Data", "0x184600kDataFolderUnusable"},
    };
    for (const auto& p : plugIns) {
        for (const bool dataFolder : {false, true}) {
            SCOPED_TRACE(std::string(p.plugIn) + (dataFolder ? ": its data folder" : ": its own folder"));
            testsupport::TempHome temp;
            const fs::path home = temp.Root() / "h";
            const fs::path support = home / ".local" / "share" / p.folder;
            const fs::path named = dataFolder ? support / p.dataFolder : support;
            testsupport::WriteFile(named, "a file where the folder belongs");
            const fs::path session = temp.Root() / "s.json";
            testsupport::WriteFile(session, std::string(R"({"steps": [
                {"do": "action", "name": "Projects"},
                {"do": "answer-alert", "button": "OK", "alert": ")") +
                                                p.key + R"("}]})");
            const HostRun r = HeadlessHost(
                {"--home", home.string(), "--virtual-clock", "--plugin", p.plugIn, session.string()});
            EXPECT_EQ(r.status, 0) << r.out;
            EXPECT_TRUE(Has(r.out,
                            "The projects cannot be opened because this data folder could not be made or "
                            "read: " +
                                named.string() + "\\n\\nThe system's reason: Not a directory [OK]"))
                << r.out;
            EXPECT_FALSE(Has(r.out, "dialog: open VIEW 4900")) << r.out;
            EXPECT_EQ(testsupport::ReadFile(named), "a file where the folder belongs");
        }
    }
}

// The plug-in's own folder read-only (a read-only mount: root may not write there either) and
// no data folder yet: the user takes the offer of a fresh data folder, and is told which
// folder of ours could not be made and why, not to check the connection and try again.
TEST(UserTextTest, AnUpdaterFolderThatCannotBeMadeIsNamedWithTheSystemsReason) {
    const struct {
        const char* plugIn;
        const char* folder;
        const char* prefix;
    } plugIns[] = {
        {"leafcraft", "Leafcraft", "0x16f100k"},
        {"panelcraft", "Panelcraft", "0x184600k"},
    };
    for (const auto& p : plugIns) {
        SCOPED_TRACE(p.plugIn);
        testsupport::TempHome temp;
        const fs::path home = temp.Root() / "h";
        const fs::path support = home / ".local" / "share" / p.folder;
        fs::create_directories(support);
        const testsupport::ReadOnlyMount readOnly(support);
        if (!readOnly.Made()) GTEST_SKIP() << readOnly.Why();
        const fs::path session = temp.Root() / "s.json";
        const std::string want = std::string(p.prefix) + "WantToUpdateDataFiles";
        const std::string unusable = std::string(p.prefix) + "DataFolderUnusable";
        testsupport::WriteFile(session, R"({"steps": [{"do": "action", "name": "Projects"},
            {"do": "answer-alert", "button": "1", "alert": ")" + want + R"("},
            {"do": "answer-alert", "button": "OK", "alert": ")" + unusable + R"("}]})");
        const HostRun r = HeadlessHost({"--home", home.string(), "--standin", "--virtual-clock", "--plugin",
                                        p.plugIn, session.string()});
        if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(
            Has(r.out, "The projects cannot be opened because this data folder could not be made or read: " +
                           (support / "Updater").string() +
                           "\\n\\nThe system's reason: Read-only file system [OK]"))
            << r.out;
        EXPECT_FALSE(Has(r.out, "Try Again")) << r.out;
        EXPECT_FALSE(Has(r.out, "dialog: open VIEW 4900")) << r.out;
    }
}

}  // namespace
