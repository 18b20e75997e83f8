// Text that leaves the host's UTF-16 strings: every exit gives the same UTF-8, with surrogate
// pairs joined into one character and a lone surrogate as U+FFFD. The script engine keeps its
// text in a form of its own, so the exits that pass through a script are here too.
#include <curl/curl.h>
#include <jansson.h>

#include "ScriptsTestKit.h"
#include "book/data/ProjectManager.h"
#include "book/foundation/LogMessage.h"
#include "host/FileUtils.h"
#include "host/PMString.h"
#include "shared/PGXPathUtils.h"
#include "shared/foundation/PGXScriptData.h"

namespace {

namespace fs = std::filesystem;
using scriptstest::ScriptsTest;

struct TextCase {
    const char* name;
    std::u16string text;   // as the host holds it
    std::string utf8;      // what every exit must give
};

const TextCase kTexts[] = {
    {"ASCII", u"Sea", "Sea"},
    {"accented letters", u"Mer \u00e9t\u00e9 \u00fc", "Mer \xC3\xA9t\xC3\xA9 \xC3\xBC"},
    {"CJK", u"\u6d77\u8fba", "\xE6\xB5\xB7\xE8\xBE\xBA"},
    {"emoji", u"Sea \U0001F30A", "Sea \xF0\x9F\x8C\x8A"},
    {"lone surrogate", std::u16string(u"x") + char16_t(0xD83C) + u"y", "x\xEF\xBF\xBDy"},
};

std::string Arg(const std::string& name) { return host::ScriptArgs::Instance().GetUTF8(name); }

// The folder's only entry, as the bytes of its name.
std::string OnlyName(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names.size() == 1 ? names.front() : "<" + std::to_string(names.size()) + " entries>";
}

TEST(TextConversionTest, PairsAreJoinedAndLoneHalvesReplacedBothWays) {
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.name);
        const PMString s{WideString(c.text)};
        EXPECT_EQ(s.GetUTF8String(), c.utf8);
        EXPECT_EQ(PGXFileUtils::PMStringToUTF8Str(s), c.utf8);
        EXPECT_EQ(StringUtils::ConvertWideStringToUTF8(WideString(c.text)), c.utf8);
        // And back: what went out comes in as the same text (a lone half as U+FFFD).
        EXPECT_EQ(PGXFileUtils::UTF8StrToPMString(c.utf8, true).GetUTF8String(), c.utf8);
    }
}

// Each exit with each text: the script header and a script's own strings, file names, the
// projects file's XML, the document file's JSON, file URLs and encoded URL parts, log lines.
TEST_F(ScriptsTest, EveryExitGivesTheSameUTF8) {
    auto& engine = host::ScriptEngine::Instance();
    auto& args = host::ScriptArgs::Instance();
    int n = 0;
    for (const auto& c : kTexts) {
        SCOPED_TRACE(c.name);
        const PMString title{WideString(c.text)};
        const std::string utf8 = PGXFileUtils::PMStringToUTF8Str(title);
        const fs::path folder = fHome.Root() / ("case" + std::to_string(++n));
        fs::create_directories(folder);
        const std::string saveAs = (folder / (utf8 + " Pages.indd")).string();

        // A script header names the file; the script saves a document there, labels it with
        // the title, reads the title back and hands it out again.
        const std::string header = PGXScriptData()
                                       .Text("title", utf8)
                                       .Text("saveAsFilename", saveAs)
                                       .Build(PGXScriptData::Layout::kEntryPerLine);
        const std::string script = header +
                                   "var d = app.documents.add();\n"
                                   "d.insertLabel('title', gData.title);\n"
                                   "d.save(new File(gData.saveAsFilename));\n"
                                   "app.scriptArgs.set('out', gData.title);\n"
                                   "app.scriptArgs.set('length', String(gData.title.length));\n"
                                   "app.scriptArgs.set('name', d.name);\n"
                                   "app.scriptArgs.set('again', app.scriptArgs.get('out'));\n"
                                   "app.scriptArgs.set('Tolva_scriptArgLogList', 'script ' + gData.title);\n";
        ASSERT_EQ(engine.RunUTF8(script, "t"), 0) << engine.GetLastErrorText();
        EXPECT_EQ(Arg("out"), c.utf8) << "script header";
        EXPECT_EQ(Arg("again"), c.utf8) << "script argument out and in";
        EXPECT_EQ(Arg("length"), std::to_string(c.text.size())) << "the script counts UTF-16 code units";
        EXPECT_EQ(Arg("name"), c.utf8 + " Pages.indd");
        EXPECT_EQ(OnlyName(folder), c.utf8 + " Pages.indd") << "file name";

        // JSON: the document file holds the label as written.
        const std::string docBytes = testsupport::ReadFile(folder / (c.utf8 + " Pages.indd"));
        json_t* doc = json_loads(docBytes.c_str(), 0, nullptr);
        ASSERT_NE(doc, nullptr) << docBytes;
        EXPECT_NE(docBytes.find(c.utf8), std::string::npos) << docBytes;
        json_decref(doc);
        host::DocumentList::GetAppDocumentList()->CloseAll();

        // Log lines, from the plug-in and from a script's log list.
        const size_t before = Log().size();
        LogMessage("title " + utf8);
        PGXFileUtils::LogScriptArgLogList("Tolva_scriptArgLogList");
        EXPECT_EQ(LogSince(before), (std::vector<std::string>{"title " + c.utf8, "script " + c.utf8}));

        // XML: the projects file.
        ProjectManager projects;
        const fs::path xml = folder / "Projects.xml";
        ASSERT_EQ(projects.LoadProjectsFromFilePath(xml.string(), true), 0);
        projects.AddNewBookItem(utf8 + "\t1");
        ASSERT_EQ(projects.SaveProjectsFile(), 0);
        EXPECT_NE(testsupport::ReadFile(xml).find("<Title>" + c.utf8 + "&#x09;1</Title>"), std::string::npos)
            << testsupport::ReadFile(xml);
        ProjectManager again;
        ASSERT_EQ(again.LoadProjectsFromFilePath(xml.string(), false), 0);
        EXPECT_EQ(again.GetNthBookItemTitle(0), c.utf8 + "\t1");

        // URLs: a file URL and an encoded query part decode to the same bytes.
        std::string encoded;
        ASSERT_TRUE(PGXFileUtils::EncodeURIComponent(utf8, encoded));
        char* decoded = curl_easy_unescape(nullptr, encoded.c_str(), 0, nullptr);
        EXPECT_EQ(std::string(decoded), c.utf8);
        curl_free(decoded);
        const std::string url = FileUtils::SysFileToFileURL(IDFile(fs::path(saveAs))).GetUTF8String();
        EXPECT_EQ(pgx::FileURLToURIPath(url), (folder / (c.utf8 + " Pages.indd")).string());
        args.Reset();
    }
}

}  // namespace
