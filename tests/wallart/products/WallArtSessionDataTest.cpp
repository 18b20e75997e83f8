// The wall-art session data: its service addresses and the Desktop override file, the log-in
// record, the size texts of the data folder and the project dialog it holds.
#include <gtest/gtest.h>

#include "host/HostSession.h"
#include "support/DataBoss.h"
#include "support/TempHome.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/PGXBookData.h"

namespace {

namespace fs = std::filesystem;

// A boss that carries the session data.
using FakeBoss = testsupport::DataBoss<IID_IPGXBOOKDATA>;

// The fixture gives each test a temporary home whose Desktop can hold the override file, a host
// session whose transcript records alerts, and the boss that PGXBookData is built on.
class WallArtSessionData : public ::testing::Test {
protected:
    // The override file has a fixed name on the Desktop. PGXBookData reads it when it is
    // constructed, so the file must be written before d is made.
    void WriteOverrides(const std::string& xml) {
        testsupport::WriteFile(home.Desktop() / "debug_KVRN_plugin_url_overrides.xml", xml);
    }
    // Only transcript entries of kind "alert" count. The transcript keeps growing over a test, so
    // callers compare counts.
    std::vector<std::string> Alerts() { return session.GetTranscript().Texts("alert"); }
    testsupport::TempHome home;
    host::Session session;
    FakeBoss boss;
};

using Getter = std::string (PGXBookData::*)() const;
// Each row pairs an override element name with the getter that returns it and the default expected
// without overrides.
struct URLCase {
    const char* key;
    Getter get;
    const char* defaultValue;  // nullptr: https on a built-in host, checked by its path
};

// The table drives both the default and the override tests. A default starting with '/' means an
// https address ending in that path; any other text must match exactly.
const URLCase kURLs[] = {
    {"login_url", &PGXBookData::GetLogInURL, "/api/v1_1/logins"},
    {"help_url", &PGXBookData::GetHelpURL, ""},
    {"generic_url", &PGXBookData::GetGenericURL, nullptr},
    {"prices_url", &PGXBookData::GetPricesURL, "/api/v2/printable_product_prices"},
    {"dimensions_url", &PGXBookData::GetDimensionsURL, "/printableProduct/sizes"},
    {"tolva_ids_url", &PGXBookData::GetTolvaIDsURL, "/api/v2/printable_products.json"},
    {"tolva_print_prods_url", &PGXBookData::GetTolvaPrintProdsURL, "/api/v2/printable_products"},
    {"updates_file_url", &PGXBookData::GetUpdatesFileURL, "/downloads/indesign/prod-updates-kvrn-1.0.0.0.xml"},
    {"download_updater_url", &PGXBookData::GetDownloadUpdaterURL, ""},
    {"join_today_url", &PGXBookData::GetJoinTodayURL, ""},
    {"forgot_password_url", &PGXBookData::GetForgotPasswordURL, ""},
    {"validate_https", &PGXBookData::GetValidateHTTPS, "true"},
    {"ctevents_url", &PGXBookData::GetCTEventsURL, "/notice"},
};

// The size guard stops size() - end.size() from wrapping around when end is longer than s.
bool EndsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// Without the override file, overrides are off and each getter gives its table default. The spare
// address is empty and no alert is shown.
TEST_F(WallArtSessionData, WithoutTheOverrideFileTheDefaultsStand) {
    PGXBookData d(&boss);
    EXPECT_FALSE(d.GetURLOverridesEnabled());
    for (const URLCase& c : kURLs) {
        // Calls the getter through the member pointer held in the table row.
        const std::string value = (d.*c.get)();
        if (!c.defaultValue) {
            // Rows with no default are only checked for the https scheme.
            EXPECT_EQ(value.rfind("https://", 0), 0u) << c.key;
        } else if (*c.defaultValue == '/') {
            EXPECT_EQ(value.rfind("https://", 0), 0u) << c.key;
            EXPECT_TRUE(EndsWith(value, c.defaultValue)) << c.key << ": " << value;
        } else {
            EXPECT_EQ(value, c.defaultValue) << c.key;
        }
    }
    EXPECT_EQ(d.GetSpareURL(), "");
    // The sizes come from a host of their own.
    EXPECT_NE(d.GetDimensionsURL().substr(0, 30), d.GetPricesURL().substr(0, 30));
    EXPECT_TRUE(Alerts().empty());
}

// With every key overridden, each getter returns its override word for word, and no alert is
// shown. validate_https comes back as the text "False", so it is kept as written rather than as a
// boolean, and an unknown element is ignored.
TEST_F(WallArtSessionData, EveryOverrideKeyReplacesItsAddress) {
    std::string xml = "<url_overrides>";
    for (const URLCase& c : kURLs) {
        // Every address ends in its own key name, so a getter that read the wrong element would
        // fail.
        const std::string value = std::string(c.key) == "validate_https" ? "False" : "https://127.0.0.1:9/" + std::string(c.key);
        xml += "<" + std::string(c.key) + ">" + value + "</" + c.key + ">";
    }
    WriteOverrides(xml + "<unknown_url>https://127.0.0.1:9/x</unknown_url></url_overrides>");
    PGXBookData d(&boss);
    EXPECT_TRUE(d.GetURLOverridesEnabled());
    for (const URLCase& c : kURLs) {
        const std::string want = std::string(c.key) == "validate_https" ? "False" : "https://127.0.0.1:9/" + std::string(c.key);
        EXPECT_EQ((d.*c.get)(), want) << c.key;
    }
    EXPECT_TRUE(Alerts().empty());
}

// None of the three broken files turns overrides on, and the log-in address keeps its default. A
// file that is not well-formed is dropped with no alert, while a wrong root or a root with no
// children shows one alert with the text checked below.
TEST_F(WallArtSessionData, OverrideFilesThatCannotBeUsed) {
    const struct {
        const char* xml;
        bool warns;
        const char* why;
    } cases[] = {
        {"<url_overrides><login_url>https://127.0.0.1:9/a", false, "not well-formed: ignored silently"},
        {"<other><login_url>https://127.0.0.1:9/a</login_url></other>", true, "another root"},
        {"<url_overrides></url_overrides>", true, "no child element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteOverrides(c.xml);
        // Counting alerts before each case isolates the one that this case adds.
        const size_t before = Alerts().size();
        PGXBookData d(&boss);
        EXPECT_FALSE(d.GetURLOverridesEnabled());
        EXPECT_TRUE(EndsWith(d.GetLogInURL(), "/api/v1_1/logins"));
        const auto alerts = Alerts();
        ASSERT_EQ(alerts.size(), before + (c.warns ? 1 : 0));
        if (c.warns) {
            EXPECT_NE(alerts.back().find("Invalid XML in debug override file. File ignored."), std::string::npos);
        }
    }
}

// login_url appears twice and the second is empty, so the empty one counts and the default stays.
// prices_url is http and is refused, while join_today_url is http and is taken. Overrides still
// count as enabled.
TEST_F(WallArtSessionData, EmptyAndNonHttpsOverridesLeaveTheDefault) {
    WriteOverrides(
        "<url_overrides><login_url>https://127.0.0.1:9/first</login_url><login_url></login_url>"
        "<prices_url>http://127.0.0.1:9/p</prices_url><join_today_url>http://127.0.0.1:9/join</join_today_url>"
        "</url_overrides>");
    PGXBookData d(&boss);
    EXPECT_TRUE(d.GetURLOverridesEnabled());
    EXPECT_TRUE(EndsWith(d.GetLogInURL(), "/api/v1_1/logins")) << "the last element of a name counts";
    EXPECT_TRUE(EndsWith(d.GetPricesURL(), "/api/v2/printable_product_prices")) << "a service address must be https";
    EXPECT_EQ(d.GetJoinTodayURL(), "http://127.0.0.1:9/join") << "a browser page may be http";
}

// The log-in record in steps: a request marks pending and keeps the password, and clearing it ends
// only pending. An error code clears the password. A completed log-in stores the session id and
// clears the password, pending and remember-me. Logging out clears the user and the session.
TEST_F(WallArtSessionData, TheLogInRecordMovesThroughItsStates) {
    PGXBookData d(&boss);
    std::string user, pass, sessionID;
    // Both start true, so a false after a call proves the getter wrote it.
    bool pending = true, remember = true;
    // Refills all five outputs from the current state.
    auto info = [&] { d.GetLogInInfo(user, pass, sessionID, pending, remember); };

    d.SetLogInRequest("ann@example.test", "secret", true);
    info();
    EXPECT_EQ(user, "ann@example.test");
    EXPECT_EQ(pass, "secret");
    EXPECT_EQ(sessionID, "");
    EXPECT_TRUE(pending);
    EXPECT_TRUE(remember);

    d.ClearLogInRequest();
    info();
    EXPECT_FALSE(pending);
    EXPECT_EQ(pass, "secret");

    d.SetLogInErrorCode("E1");
    d.SetLogInErrorMessage("refused");
    info();
    EXPECT_EQ(pass, "") << "a refused password is not kept";
    EXPECT_EQ(d.GetLogInErrorCode(), "E1");
    EXPECT_EQ(d.GetLogInErrorMessage(), "refused");

    d.SetLogInRequest("ann@example.test", "secret", true);
    d.SetLoggedIn("ann@example.test", "S-1");
    info();
    EXPECT_EQ(sessionID, "S-1");
    EXPECT_EQ(pass, "");
    EXPECT_FALSE(pending);
    EXPECT_FALSE(remember) << "remember-me goes with the completed log-in";

    d.LogOut();
    info();
    EXPECT_EQ(user, "");
    EXPECT_EQ(sessionID, "");
}

// With no dialog set, setting the dialog state has no effect and the state reads false. The server
// time offset is stored apart from the dialog and takes negative values.
TEST_F(WallArtSessionData, WithoutADialogItsStateIsOffAndCannotBeChanged) {
    PGXBookData d(&boss);
    EXPECT_EQ(d.GetKVRNDialog(), nullptr);
    d.SetKVRNDialogState(true);
    EXPECT_FALSE(d.GetKVRNDialogState());
    d.SetServerTimeOffset(-42);
    EXPECT_EQ(d.GetServerTimeOffset(), -42);
    EXPECT_FALSE(d.GetIsProjectDialogOpen());
}

// LoadBookData reads three tab-separated size files for enUS. Units 0, 1 and 2 select the inch,
// centimetre and combined text, and unit 7 also gives the combined text. A code missing from the
// chosen file gives empty text. Each result replaces the earlier value and is marked not
// translatable.
TEST_F(WallArtSessionData, LoadingReadsTheSizeTextsOfTheUILanguage) {
    const fs::path ui = home.LocalAppData() / "Panelcraft" / "Tolva Wall Art Data" / "Locales" / "enUS" / "UI";
    testsupport::WriteFile(ui / "DimensionsInches.txt", "8x8_square\t8\" x 8\"\n12x8_landscape\t12\" x 8\"\n");
    testsupport::WriteFile(ui / "DimensionsCMs.txt", "8x8_square\t20 x 20 cm\n");
    testsupport::WriteFile(ui / "DimensionsCombo.txt", "8x8_square\t8\" x 8\" (20 x 20 cm)\n");
    PGXBookData d(&boss);
    d.LoadBookData();
    ASSERT_TRUE(d.GetIsBookDataValid());
    const struct {
        const char* code;
        int units;
        const char* text;
    } cases[] = {
        {"8x8_square", 0, "8\" x 8\""},
        {"8x8_square", 1, "20 x 20 cm"},
        {"8x8_square", 2, "8\" x 8\" (20 x 20 cm)"},
        {"8x8_square", 7, "8\" x 8\" (20 x 20 cm)"},
        {"12x8_landscape", 1, ""},
        {"unknown", 0, ""},
    };
    for (const auto& c : cases) {
        // Starting from "old" proves that the empty results overwrite the string.
        PMString out("old");
        // 12x8_landscape is listed only in the inch file, so its centimetre lookup comes back
        // empty.
        d.GetLocaleSizeStringFromSizeCode(out, c.code, c.units);
        EXPECT_EQ(out.GetUTF8String(), c.text) << c.code << " " << c.units;
        EXPECT_FALSE(out.IsTranslatable());
    }
    EXPECT_TRUE(Alerts().empty());
}

// With no data folder the load is invalid, and with only the inch file it is still invalid. The
// log file holds the messages for the missing folder, the material names and the size data.
TEST_F(WallArtSessionData, LoadingFailsWithoutTheDataFolderOrASizeFile) {
    {
        PGXBookData d(&boss);
        d.LoadBookData();
        EXPECT_FALSE(d.GetIsBookDataValid());
    }
    const fs::path ui = home.LocalAppData() / "Panelcraft" / "Tolva Wall Art Data" / "Locales" / "enUS" / "UI";
    testsupport::WriteFile(ui / "DimensionsInches.txt", "8x8_square\t8\" x 8\"\n");
    PGXBookData d(&boss);
    d.LoadBookData();
    EXPECT_FALSE(d.GetIsBookDataValid());
    // The log is read once after both loads, so its messages may come from either of them.
    const std::string log = testsupport::ReadFile(home.LocalAppData() / "Panelcraft" / "Panelcraft_2024.log");
    EXPECT_NE(log.find("Tolva Data folder missing in PGXBookData::LoadBookData()."), std::string::npos) << log;
    EXPECT_NE(log.find("Failed to get map in PGXFileUtils::GetLocaleMaterialNames()."), std::string::npos) << log;
    EXPECT_NE(log.find("LoadSizeTypeCodeToLocaleStringsData instantiation failed in PGXBookData::LoadBookData()."),
              std::string::npos)
        << log;
}

// With overrides on, each successful LoadBookData shows one alert, so two loads give two alerts,
// and the first one says overrides are enabled.
TEST_F(WallArtSessionData, WithOverridesEachSuccessfulLoadSaysSo) {
    const fs::path ui = home.LocalAppData() / "Panelcraft" / "Tolva Wall Art Data" / "Locales" / "enUS" / "UI";
    for (const char* f : {"DimensionsInches.txt", "DimensionsCMs.txt", "DimensionsCombo.txt"})
        testsupport::WriteFile(ui / f, "8x8_square\tx\n");
    // One element with an unknown name is enough to enable overrides, unlike the empty root seen
    // earlier, which was refused with an alert.
    WriteOverrides("<url_overrides><other_url>https://127.0.0.1:9/</other_url></url_overrides>");
    PGXBookData d(&boss);
    d.LoadBookData();
    d.LoadBookData();
    ASSERT_TRUE(d.GetIsBookDataValid());
    const auto alerts = Alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_NE(alerts[0].find("Debug URL overrides are enabled."), std::string::npos) << alerts[0];
}

}  // namespace
