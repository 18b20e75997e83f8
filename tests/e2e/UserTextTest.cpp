// What users type and keep, end to end in the headless host against the stand-in, in both
// plug-ins: a title outside the Basic Multilingual Plane through the whole road (template made,
// linked, found at Upload, its name in "Projects.xml" the same bytes as the file on disk), and
// a damaged projects file, which the user hears about once when the project dialog opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/HostRun.h"
#include "support/TempHome.h"
#include "support/UserTexts.h"

namespace {

namespace fs = std::filesystem;
using testsupport::HostRun;

const std::string kTitle = "Sea " + testsupport::kWaveEmoji;

HostRun HeadlessHost(const std::vector<std::string>& args) { return testsupport::RunProgram(HEADLESS_HOST, args); }

// The names in folder, as bytes.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The session text with @TITLE@ and @HOME@ filled in.
std::string Filled(std::string text, const fs::path& home) {
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"@TITLE@", kTitle}, {"@HOME@", home.string()}})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

// Book: new project "Sea 🌊", both templates made in the home folder under the names the
// chooser proposes, uploaded after the log-in.
std::string BookSession(const fs::path& home) {
    return Filled(R"json({"steps": [
        {"do": "action", "name": "Projects"},
        {"do": "answer-alert", "button": "1", "alert": "0x16f100kWantToUpdateDataFiles"},
        {"do": "press", "widget": "0x16F15C"},
        {"do": "set-text", "widget": "0x16F141", "text": "@TITLE@"},
        {"do": "set-text", "widget": "0x16F16F", "text": "Ada Lovelace"},
        {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
        {"do": "choose", "widget": "0x16F172", "item": "Standard"},
        {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
        {"do": "press", "widget": "0x16F159"},
        {"do": "pick-file", "file": "@HOME@"},
        {"do": "press", "widget": "0x16F15A"},
        {"do": "answer-alert", "button": "OK"},
        {"do": "pick-file", "file": "@HOME@"},
        {"do": "press", "widget": "0x16F165"},
        {"do": "answer-alert", "button": "OK"},
        {"do": "press", "widget": "1538"},
        {"do": "set-text", "widget": "0x16F12F", "text": "reader@tolva.test"},
        {"do": "set-text", "widget": "0x16F130", "text": "open sesame"},
        {"do": "press", "widget": "1538"},
        {"do": "cancel-dialog"}]})json",
                  home);
}

// Wall art: new project "Sea 🌊", its template made in the home folder under the proposed
// name, a photo placed, uploaded after the log-in.
std::string WallArtSession(const fs::path& home) {
    return Filled(R"json({"steps": [
        {"do": "action", "name": "Projects"},
        {"do": "answer-alert", "button": "1", "alert": "0x184600kWantToUpdateDataFiles"},
        {"do": "press", "widget": "0x18465C"},
        {"do": "set-text", "widget": "0x184641", "text": "@TITLE@"},
        {"do": "choose", "widget": "0x184672", "item": "Acrylic, glossy"},
        {"do": "choose", "widget": "0x184673", "item": 1},
        {"do": "press", "widget": "0x184659"},
        {"do": "pick-file", "file": "@HOME@"},
        {"do": "cancel-dialog"},
        {"do": "run-script", "file": ")json" EXAMPLES_DIR R"json(/place-photo.jsx"},
        {"do": "action", "name": "Projects"},
        {"do": "press", "widget": "0x18466B"},
        {"do": "set-text", "widget": "0x18462F", "text": "reader@tolva.test"},
        {"do": "set-text", "widget": "0x184630", "text": "open sesame"},
        {"do": "press", "widget": 1538},
        {"do": "press", "widget": "0x184665"},
        {"do": "cancel-dialog"}]})json",
                  home);
}

TEST(UserTextTest, AnEmojiTitleTakesTheWholeRoadInBothPlugIns) {
    const struct {
        const char* plugIn;
        const char* folder;
        std::string (*session)(const fs::path&);
        std::vector<std::string> files;  // the templates, as the chooser proposed them
        const char* pathElement;         // where "Projects.xml" keeps a template's path
        const char* productPage;
    } cases[] = {
        {"leafcraft", "Leafcraft", &BookSession, {kTitle + " Pages.indd", kTitle + " Cover.indd"}, "INDDPagesFilePath",
         "/books/"},
        {"panelcraft", "Panelcraft", &WallArtSession, {kTitle + ".indd"}, "INDDWallArtFilePath", "/printable_products/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugIn);
        testsupport::TempHome temp;
        const fs::path home = temp.Root() / "h";
        fs::create_directories(home);
        const fs::path session = temp.Root() / "s.json";
        testsupport::WriteFile(session, c.session(home));
        const HostRun r = HeadlessHost(
            {"--home", home.string(), "--standin", "--virtual-clock", "--plugin", c.plugIn, session.string()});
        if (testsupport::WithoutStandIn(r)) GTEST_SKIP() << "built without the stand-in";
        EXPECT_EQ(r.status, 0) << r.out;
        // Upload found the documents and reached the product's page.
        EXPECT_TRUE(Has(r.out, "url: https://127.0.0.1:")) << r.out;
        EXPECT_TRUE(Has(r.out, c.productPage)) << r.out;
        // The files on disk have the names the chooser proposed, in valid UTF-8.
        const std::vector<std::string> names = Names(home);
        for (const std::string& file : c.files)
            EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file << "\n" << r.out;
        // "Projects.xml" holds the path of the file on disk, byte for byte.
        const std::string projects = testsupport::ReadFile(home / ".local" / "share" / c.folder / "Projects.xml");
        const std::string element = std::string("<") + c.pathElement + ">" + (home / c.files.front()).string() + "</" +
                                    c.pathElement + ">";
        EXPECT_TRUE(Has(projects, element)) << element << "\n" << projects;
        EXPECT_TRUE(Has(projects, "<Title>" + kTitle)) << projects;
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

}  // namespace
