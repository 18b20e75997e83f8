// Reading a plug-in's resource folder: each file is parsed once, and the files of a language's
// string table only when that language is first asked for (the UI language's and English's at
// load); the dialogs section is kept as parsed then, and no dialog opening parses it again; a
// language chosen later finds its texts, a key it lacks falls back to English, and a language
// file that cannot be read then says why.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jansson.h>

#include <atomic>

#include "host/DialogHost.h"
#include "host/HostFactory.h"
#include "host/HostSession.h"
#include "support/TempHome.h"

namespace {

std::atomic<int> gTextsParsed{0};

}  // namespace

// Every JSON text this process parses, counted (files are counted by the resource parse hook).
extern "C" json_t* json_loads(const char* input, size_t flags, json_error_t* error) {
    ++gTextsParsed;
    using Loads = json_t* (*)(const char*, size_t, json_error_t*);
    static const auto loads = reinterpret_cast<Loads>(dlsym(RTLD_NEXT, "json_loads"));
    return loads(input, flags, error);
}

namespace {

namespace fs = std::filesystem;

// The resource files parsed while it lives, as paths relative to folder, each time one is.
class ParsedFiles {
public:
    explicit ParsedFiles(fs::path folder) : fFolder(std::move(folder)) {
        host::SetResourceParseHook(
            [this](const fs::path& f) { fParsed.push_back(f.lexically_relative(fFolder)); });
    }
    ~ParsedFiles() { host::SetResourceParseHook(nullptr); }
    // Those parsed since the last call.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        for (const fs::path& p : fParsed) out.push_back(p.string());
        fParsed.clear();
        return out;
    }

private:
    fs::path fFolder;
    std::vector<fs::path> fParsed;
};

class ResourcesTest : public ::testing::Test {
protected:
    void TearDown() override { host::StringTables::Instance().Clear(); }
};

TEST_F(ResourcesTest, EachFileIsParsedOnceAndALanguageWhenItIsFirstAskedFor) {
    const fs::path folder = PGX_SOURCE_DIR "/resources/book";
    host::SessionSettings settings;
    settings.uiLanguage = "deDE";
    host::Session session(settings);
    ParsedFiles parsed(folder);
    std::string err;
    ASSERT_TRUE(session.LoadResourceFolder(folder, PluginID(), err)) << err;
    EXPECT_EQ(parsed.Take(),
              (std::vector<std::string>{"actions.json", "bosses.json", "dialogs.json", "plugin.json",
                                        "strings/deDE.json", "strings/enUS.json", "strings/labels_deDE.json",
                                        "strings/labels_enUS.json", "strings/messages_deDE.json",
                                        "strings/messages_enUS.json"}));
    const struct {
        const char* language;  // the UI language the session changes to
        const char* text;      // of "0x16f100kAboutMenuKey"
        std::vector<std::string> parsed;
    } steps[] = {
        {"deDE", "Über Leafcraft...", {}},
        {"frFR",
         "À propos de Leafcraft...",
         {"strings/frFR.json", "strings/labels_frFR.json", "strings/messages_frFR.json"}},
        {"frFR", "À propos de Leafcraft...", {}},
        {"jaJP", "About Leafcraft...", {}},  // no table of its own: English
        {"deDE", "Über Leafcraft...", {}},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(session.SetUILanguage(s.language));
        EXPECT_EQ(session.Strings().Translate("0x16f100kAboutMenuKey"), s.text) << s.language;
        EXPECT_EQ(parsed.Take(), s.parsed) << s.language;
    }
}

TEST_F(ResourcesTest, DialogsOpenFromTheDialogsSectionParsedAtLoad) {
    testsupport::TempHome home;
    const fs::path folder = home.Root() / "res";
    testsupport::WriteFile(folder / "plugin.json", R"({"plugin": {"id": "0x7800", "name": "T"}})");
    testsupport::WriteFile(folder / "dialogs.json", R"({"dialogs": [
        {"plugin": "0x7800", "id": 300, "class": "0x00F10010", "title": "First",
         "widgets": [{"id": 1538, "kind": "button", "text": "OK"}]},
        {"plugin": "0x7800", "id": 301, "class": "0x00F10010", "title": "Second",
         "widgets": [{"id": 1538, "kind": "button", "text": "OK"}]}]})");
    host::Session session;
    host::InstallDialogs(session);
    ParsedFiles parsed(folder);
    const int textsBefore = gTextsParsed;
    std::string err;
    ASSERT_TRUE(session.LoadResourceFolder(folder, PluginID(), err)) << err;
    EXPECT_EQ(parsed.Take(), (std::vector<std::string>{"dialogs.json", "plugin.json"}));
    InterfacePtr<IDialogMgr> mgr(session.GetIApplication(), host::kDialogMgrIID);
    for (int32 id : {300, 301, 300}) {
        IDialog* dialog = mgr->CreateNewDialog(RsrcSpec(PMLocaleId(), 0x7800, kViewRsrcType, id), 1);
        ASSERT_NE(dialog, nullptr) << id;
        dialog->Open();
        dialog->WaitForDialog();  // no step: the host cancels it
    }
    std::vector<std::string> opened;
    for (const std::string& line : session.GetTranscript().Texts("dialog"))
        if (line.rfind("open ", 0) == 0) opened.push_back(line);
    EXPECT_EQ(opened, (std::vector<std::string>{"open VIEW 300 of 0x7800", "open VIEW 301 of 0x7800",
                                                "open VIEW 300 of 0x7800"}));
    EXPECT_EQ(parsed.Take(), std::vector<std::string>{});
    EXPECT_EQ(gTextsParsed - textsBefore, 0) << "JSON texts parsed while the dialogs opened";
    host::CloseAllDialogs(session);
}

TEST_F(ResourcesTest, ALaterLanguageFallsBackToEnglishAndABadFileOfItSaysWhy) {
    testsupport::TempHome home;
    const fs::path folder = home.Root() / "res";
    testsupport::WriteFile(folder / "plugin.json", R"({"plugin": {"id": "0x7800", "name": "T"}})");
    testsupport::WriteFile(folder / "strings" / "enUS.json",
                           R"({"strings": {"enUS": {"kHello": "Hello", "kOnlyEnglish": "Only English"}}})");
    testsupport::WriteFile(folder / "strings" / "texts_deDE.json",
                           R"({"strings": {"deDE": {"kHello": "Hallo"}}})");
    testsupport::WriteFile(folder / "strings" / "frFR.json", R"({"strings": {"frFR": {"kHello": 1}}})");
    testsupport::WriteFile(folder / "strings" / "itIT.json",
                           R"({"strings": {"itIT": {"kHello": "Ciao"}}, "x": 1})");
    testsupport::WriteFile(folder / "strings" / "nlNL.json", R"({"strings": {"nlNL": {)");
    host::Session session;
    std::string err;
    ASSERT_TRUE(session.LoadResourceFolder(folder, PluginID(), err)) << err;
    session.Strings().Add("deDE", "kOnlyEnglish", "Nur hier");  // added after the file: it wins
    const struct {
        const char* language;
        const char* key;
        const char* text;
        const char* error;  // the transcript's error line, if any
    } steps[] = {
        {"deDE", "kHello", "Hallo", nullptr},
        {"deDE", "kOnlyEnglish", "Nur hier", nullptr},
        {"frFR", "kHello", "Hello", "frFR.json: strings.frFR.kHello is not a text"},
        {"itIT", "kHello", "Hello",
         "itIT.json: a file named for itIT holds the strings of itIT and nothing else"},
        {"nlNL", "kHello", "Hello", "nlNL.json line 1: string or '}' expected near end of file"},
        {"nlNL", "kOnlyEnglish", "Only English", nullptr},  // tried once
    };
    for (const auto& s : steps) {
        session.GetTranscript().Clear();
        EXPECT_EQ(session.Strings().Translate(s.key, s.language), s.text) << s.language << " " << s.key;
        EXPECT_EQ(session.GetTranscript().Texts("error"),
                  s.error ? std::vector<std::string>{s.error} : std::vector<std::string>{})
            << s.language << " " << s.key;
    }

    // Read at load, a bad file of the UI language fails the load as any bad resource file does.
    host::SessionSettings dutch;
    dutch.uiLanguage = "nlNL";
    host::Session later(dutch);
    EXPECT_FALSE(later.LoadResourceFolder(folder, PluginID(), err));
    EXPECT_EQ(err, "nlNL.json line 1: string or '}' expected near end of file");
}

}  // namespace
