// Versions, locales and the environment, with and without a host session.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "FoundationTestKit.h"
#include "book/data/PGXBookData.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/HostSession.h"
#include "host/ObjectModel.h"
#include "host/PlugIn.h"
#include "platform/Platform.h"

namespace {

using foundationtest::LogMessages;

// Registers the book data class under the implementation ID that kResources maps the session
// interface to, so the session can create IPGXBookData.
InterfaceFactory<PGXBookData> gBookDataFactory(0x16F110);

// Declares the plug-in and adds interface 0x16F100 to the session, implemented by 0x16F110; the
// IDs must match gBookDataFactory and the AddPlugIn call in SetUp.
constexpr const char* kResources = R"({
  "plugin": {"id": "0x16F100", "name": "Leafcraft"},
  "add-ins": [{"class": "session", "interfaces": [{"iid": "0x16F100", "impl": "0x16F110"}]}]
})";

// A host session with the book plug-in's data on it; the plug-in's file lies in folder.
class HostedTest : public ::testing::Test {
protected:
    // The resources are loaded before the plug-in is added. The plug-in's library path is set
    // under the temporary home's plugins folder, and the resources-folder tests look beside that
    // path. A failing ASSERT in SetUp stops the test before its body runs.
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(kResources, PluginID(), "t.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x16F100, "Leafcraft", home.Root() / "plugins" / "libLeafcraft.so"));
    }
    // Members are built in declaration order and destroyed in reverse, so the temporary home
    // exists before the session and outlives it.
    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
};

// Every ID from -2 to 42 is tried, so the gaps in the table (0, 12, 21, 29, 39 to 42, and the
// negatives) must each give "N/A".
TEST(LocaleTableTest, CodesByLanguageID) {
    const std::map<int32, std::string> listed = {
        {1, "enUS"},  {2, "enGB"},  {3, "deDE"},  {4, "frFR"},  {5, "jaJP"},  {6, "esES"},  {7, "ptBR"},
        {8, "svSE"},  {9, "daDK"},  {10, "nlNL"}, {11, "itIT"}, {13, "fiFI"}, {14, "elGR"}, {15, "csCZ"},
        {16, "plPL"}, {17, "hrHR"}, {18, "huHU"}, {19, "ruRU"}, {20, "skSK"}, {22, "trTR"}, {23, "roRO"},
        {24, "bgBG"}, {25, "beBY"}, {26, "etEE"}, {27, "lvLV"}, {28, "ltLT"}, {30, "ukUA"}, {31, "heIL"},
        {32, "arAE"}, {33, "zhCN"}, {34, "zhTW"}, {35, "koKR"}, {36, "taIN"}, {37, "thTH"}, {38, "viVN"},
    };
    for (int32 id = -2; id <= 42; ++id) {
        auto it = listed.find(id);
        EXPECT_EQ(PGXFileUtils::GetLocaleCodeStrFromLanguageID(id), it == listed.end() ? "N/A" : it->second) << id;
    }
}

// Only these six languages have a plug-in locale of their own; every other ID gives "enUS",
// including IDs such as 5 that have a locale code.
TEST(LocaleTableTest, PlugInLanguageByLanguageID) {
    const std::map<int32, std::string> own = {
        {3, "deDE"}, {4, "frFR"}, {6, "esES"}, {7, "ptBR"}, {10, "nlNL"}, {11, "itIT"}};
    for (int32 id = -1; id <= 42; ++id) {
        auto it = own.find(id);
        EXPECT_EQ(PGXFileUtils::GetAppLocaleStrFromLanguageID(id), it == own.end() ? "enUS" : it->second) << id;
    }
}

TEST(OSVersionTest, Table) {
    struct Case {
        int32 major, minor;
        const char* text;
    };
    // For majors 5 and 6 each minor has its own name, and an unknown minor gives "Windows Version
    // N/A". Major 10 gives Windows 10 whatever the minor, and any other major gives "Windows N/A".
    // Every text ends in "(64 Bit)".
    const Case cases[] = {
        {5, 0, "Windows 2000 (64 Bit)"},      {5, 1, "Windows XP (64 Bit)"},
        {5, 2, "Windows XP Pro x64 (64 Bit)"}, {5, 3, "Windows Version N/A (64 Bit)"},
        {6, 0, "Windows Vista (64 Bit)"},     {6, 1, "Windows 7 (64 Bit)"},
        {6, 2, "Windows 8 (64 Bit)"},         {6, 3, "Windows 8.1 (64 Bit)"},
        {6, 4, "Windows Version N/A (64 Bit)"}, {10, 0, "Windows 10 (64 Bit)"},
        {10, 7, "Windows 10 (64 Bit)"},       {4, 0, "Windows N/A (64 Bit)"},
        {11, 0, "Windows N/A (64 Bit)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PGXFileUtils::GetOSVersionStrFromVersion(c.major, c.minor), c.text) << c.major << "." << c.minor;
    }
}

TEST_F(HostedTest, LocalesFollowTheSession) {
    struct Case {
        const char* ui;
        const char* system;
        const char* locale;
        const char* app;
        const char* systemLocale;
    };
    // The locale code follows the UI language. The app locale is the UI language only when it is
    // one of the plug-in's own, so jaJP and enGB give enUS. The system locale follows the system
    // language on its own.
    const Case cases[] = {
        {"deDE", "enUS", "deDE", "deDE", "enUS"},
        {"jaJP", "frFR", "jaJP", "enUS", "frFR"},
        {"enGB", "enGB", "enGB", "enUS", "enGB"},
        {"itIT", "ruRU", "itIT", "itIT", "ruRU"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(session.SetUILanguage(c.ui)) << c.ui;
        session.SetSystemLanguage(c.system);
        EXPECT_EQ(PGXFileUtils::GetLocaleCodeStr(), c.locale) << c.ui;
        EXPECT_EQ(PGXFileUtils::GetAppLocaleStr(), c.app) << c.ui;
        EXPECT_EQ(PGXFileUtils::GetSystemLocaleCodeStr(), c.systemLocale) << c.system;
    }
}

TEST_F(HostedTest, HostAndSystemVersionTexts) {
    // With no version set, the headless host reports OS 10.0; SetOSVersion changes what
    // GetOSVersionStr reads.
    EXPECT_EQ(PGXFileUtils::GetHostAppVersionStr(), "Headless Host Linux Edition v1.0 Build:1");
    EXPECT_EQ(PGXFileUtils::GetOSVersionStr(), "Windows 10 (64 Bit)");
    session.SetOSVersion(6, 1);
    EXPECT_EQ(PGXFileUtils::GetOSVersionStr(), "Windows 7 (64 Bit)");
}

// No session exists in this test, so the texts fall back to N/A or empty. The resources-folder
// lookup returns 1 and writes exactly one log line naming the missing plug-in list.
TEST(NoSessionTest, TextsFallBack) {
    testsupport::TempHome home;
    EXPECT_EQ(PGXFileUtils::GetHostAppVersionStr(), "N/A");
    EXPECT_EQ(PGXFileUtils::GetOSVersionStr(), "Windows N/A (64 Bit)");
    EXPECT_EQ(PGXFileUtils::GetLoggedInUserName(), "");
    EXPECT_EQ(PGXFileUtils::GetNAStr(), "N/A");
    IDFile f;
    EXPECT_EQ(1, PGXFileUtils::GetPlugInLKFResourcesFolder(f));
    EXPECT_EQ(LogMessages(home), std::vector<std::string>{"pluginList is nil in PGXFileUtils::GetPlugInLKFResourcesFolder()."});
}

TEST_F(HostedTest, LoggedInUserComesFromTheBookData) {
    // The name is empty until the session's book data holds a login session; the first argument of
    // SetLogInSession is the one returned.
    EXPECT_EQ(PGXFileUtils::GetLoggedInUserName(), "");
    InterfacePtr<IPGXBookData> data(GetExecutionContextSession(), IPGXBookData::kDefaultIID);
    ASSERT_TRUE(data);
    data->SetLogInSession("ann@example.test", "sid-1");
    EXPECT_EQ(PGXFileUtils::GetLoggedInUserName(), "ann@example.test");
}

TEST_F(HostedTest, ResourcesFolderAndCertificateFallback) {
    IDFile f;
    std::string cert;
    std::filesystem::create_directories(home.Root() / "plugins");
    // With no "(Leafcraft Resources)" folder beside the plug-in, both lookups return 1, and the
    // certificate path stays empty.
    EXPECT_EQ(1, PGXFileUtils::GetPlugInLKFResourcesFolder(f));
    EXPECT_EQ(1, PGXFileUtils::GetSSLCertsFilePath(cert));
    EXPECT_EQ(cert, "");
    auto resources = home.Root() / "plugins" / "(Leafcraft Resources)";
    std::filesystem::create_directories(resources);
    ASSERT_EQ(0, PGXFileUtils::GetPlugInLKFResourcesFolder(f));
    EXPECT_EQ(f.GetPath(), resources);
    // The resources folder is found but holds no cacert.pem, so the lookup still fails.
    EXPECT_EQ(1, PGXFileUtils::GetSSLCertsFilePath(cert));

    testsupport::WriteFile(resources / "cacert.pem", "fallback");
    ASSERT_EQ(0, PGXFileUtils::GetSSLCertsFilePath(cert));
    EXPECT_EQ(cert, (resources / "cacert.pem").string());

    // Once a cacert.pem exists under the data folder's Resources, it is chosen over the copy in
    // the plug-in's resources folder.
    auto dataCert = foundationtest::SupportFolder(home) / "Tolva Data" / "Resources" / "cacert.pem";
    testsupport::WriteFile(dataCert, "data folder");
    ASSERT_EQ(0, PGXFileUtils::GetSSLCertsFilePath(cert));
    EXPECT_EQ(cert, dataCert.string());

    // The folder lookup logs once on its own and once inside the first certificate lookup, which
    // adds its own line. The second failed certificate lookup logs only the missing file, and the
    // successful lookups log nothing.
    std::vector<std::string> expected = {
        "theIDFileOut file doesn't exist in PGXFileUtils::GetPlugInLKFResourcesFolder().",
        "theIDFileOut file doesn't exist in PGXFileUtils::GetPlugInLKFResourcesFolder().",
        "PGXFileUtils::GetPlugInLKFResourcesFolder() failed in PGXFileUtils::GetSSLCertsFilePath().",
        "The \"cacert.pem\" file doesn't exist in PGXFileUtils::GetSSLCertsFilePath().",
    };
    EXPECT_EQ(LogMessages(home), expected);
}

TEST(UUIDTest, VersionFourLowerCase) {
    std::set<std::string> seen;
    // Version 4 form: lowercase hex, a '4' opening the third group, and 8, 9, a or b opening the
    // fourth.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    for (int i = 0; i < 200; ++i) {
        std::string id = PGXFileUtils::CreateUUIDString();
        ASSERT_EQ(id.size(), 36u);
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    // All 200 IDs must differ.
    EXPECT_EQ(seen.size(), 200u);
}

TEST(OpenURLTest, OnlyWebPagesReachTheOpener) {
    testsupport::TempHome home;
    std::vector<std::string> opened;
    // SetOpener returns the opener it replaces, which is put back before the checks. The
    // replacement records the kind and target of each request and reports success.
    auto previous = platform::SetOpener([&](const std::string& kind, const std::string& target) {
        opened.push_back(kind + " " + target);
        return true;
    });
    EXPECT_TRUE(PGXFileUtils::OpenURLInBrowser("https://books.example.test/b/1"));
    EXPECT_FALSE(PGXFileUtils::OpenURLInBrowser("file:///etc/passwd"));
    EXPECT_FALSE(PGXFileUtils::OpenURLInBrowser("\" & calc.exe"));
    platform::SetOpener(previous);
    // Only the https address reaches the opener, with the kind "url"; the file URL and the quoted
    // command text are refused before it.
    EXPECT_EQ(opened, std::vector<std::string>{"url https://books.example.test/b/1"});
    // Two log lines are expected across the three calls.
    EXPECT_EQ(LogMessages(home).size(), 2u);
}

}  // namespace
