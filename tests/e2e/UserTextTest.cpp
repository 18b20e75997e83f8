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

// The demo's session of a plug-in with the title it types replaced by "Sea 🌊" (the files it
// picks are named after the title) and its photo script named by its full path.
std::string DemoSession(const char* file, const std::string& demoTitle) {
    std::string text = testsupport::ReadFile(fs::path(EXAMPLES_DIR) / file);
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{demoTitle, kTitle}, {"\"place-photo.jsx\"", "\"" EXAMPLES_DIR "/place-photo.jsx\""}})
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    return text;
}

TEST(UserTextTest, AnEmojiTitleTakesTheWholeRoadInBothPlugIns) {
    const struct {
        const char* plugIn;
        const char* folder;
        std::string session;
        std::vector<std::string> files;  // the templates, named after the title
        const char* pathElement;         // where "Projects.xml" keeps a template's path
        const char* productPage;
    } cases[] = {
        {"leafcraft", "Leafcraft", DemoSession("demo-session.json", "Summer by the Sea"),
         {kTitle + " Pages.indd", kTitle + " Cover.indd"}, "INDDPagesFilePath", "/books/"},
        {"panelcraft", "Panelcraft", DemoSession("demo-wallart-session.json", "Sunset over the bay"),
         {kTitle + ".indd"}, "INDDWallArtFilePath", "/printable_products/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plugIn);
        testsupport::TempHome temp;
        const fs::path home = temp.Root() / "h";
        fs::create_directories(home);
        const fs::path session = temp.Root() / "s.json";
        ASSERT_NE(c.session.find(kTitle), std::string::npos) << c.session;
        testsupport::WriteFile(session, c.session);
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
