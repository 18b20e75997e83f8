// Service addresses: defaults and the desktop override file.
#include <gtest/gtest.h>

#include "BookDataTestKit.h"
#include "book/data/PGXBookData.h"
#include "host/StringTables.h"

namespace {

class ServiceURLs : public bookdatatest::BookDataTest {
protected:
    // Writes the override file to the desktop, where it is read when a PGXBookData is built; Root
    // wraps a body in the url_overrides root element.
    void Overrides(const std::string& xml) { Write(Desktop() / "debug_pgx_plugin_url_overrides.xml", xml); }
    static std::string Root(const std::string& body) { return "<?xml version=\"1.0\"?>\n<url_overrides>" + body + "</url_overrides>\n"; }
};

using Getter = std::string (PGXBookData::*)() const;
// Expected path suffix for each default endpoint. The generic URL's suffix is empty because the
// test below builds the volume discounts address from it.
const std::pair<Getter, const char*> kEndpoints[] = {
    {&PGXBookData::GetLoginURL, "/api/v1_1/logins"},
    {&PGXBookData::GetGenericURL, ""},
    {&PGXBookData::GetPricingURL, "/api/v2/book_prices"},
    {&PGXBookData::GetUpdatesFileURL, "/downloads/indesign/prod-updates-lkf-2.9.0.14.xml"},
    {&PGXBookData::GetVolumeDiscountsURL, "/api/v4/volume_prices"},
    {&PGXBookData::GetStartBookUploadURL, "/api/v2/pdf_books/start_upload"},
    {&PGXBookData::GetCreateBookIDURL, "/api/v2/pdf_books.json"},
    {&PGXBookData::GetBookStatusURL, "/api/v2/pdf_books/pdf_processing_status"},
    {&PGXBookData::GetCTEventsURL, "/notice"},
};

// Each default is https, uses a reserved host name and ends in its path. validate_https defaults
// to the text "true", and the updater and spare addresses default to empty.
TEST_F(ServiceURLs, DefaultsAreHttpsUnderAReservedName) {
    PGXBookData d;
    for (const auto& [get, path] : kEndpoints) {
        const std::string url = (d.*get)();
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        EXPECT_NE(url.find(".invalid"), std::string::npos) << url;
        EXPECT_EQ(url.substr(url.size() - std::string(path).size()), path) << url;
    }
    EXPECT_EQ(d.GetGenericURL() + "/api/v4/volume_prices", d.GetVolumeDiscountsURL());
    EXPECT_EQ(d.GetValidateHTTPS(), "true");
    EXPECT_EQ(d.GetDownloadUpdaterURL(), "");
    EXPECT_EQ(d.GetSpareURL(), "");
    EXPECT_FALSE(d.GetAreDebugURLOverridesEnabled());
    EXPECT_TRUE(fAlerts.empty());
}

// Elements directly under the right root override their settings. The later of two wins, empty
// text keeps the default, values are kept as written, and unknown or nested elements are ignored.
// An http endpoint is dropped. A wrong or empty root turns overrides off with a warning; text that
// is not XML turns them off without one. spare_url is never taken from the file.
TEST_F(ServiceURLs, OverrideFileCases) {
    PGXBookData defaults;
    const std::string login = defaults.GetLoginURL();
    const std::string local = "https://127.0.0.1:8443/api/v1_1/logins";
    struct Case {
        const char* name;
        std::string file;
        bool enabled;
        std::string login;
        std::string validate;
        bool warning;
    } cases[] = {
        {"only validate_https", Root("<validate_https>false</validate_https>"), true, login, "false", false},
        {"False is kept as written", Root("<validate_https>False</validate_https>"), true, login, "False", false},
        {"element without text", Root("<login_url/><validate_https>x</validate_https>"), true, login, "x", false},
        {"last of two wins", Root("<login_url>https://a.invalid/x</login_url><login_url>" + local + "</login_url>"),
         true, local, "true", false},
        {"empty last leaves the default", Root("<login_url>" + local + "</login_url><login_url></login_url>"), true,
         login, "true", false},
        {"unknown names and deeper elements", Root("<nope>https://x.invalid</nope><spare_url>https://s.invalid</spare_url>"
                                                   "<a><login_url>" + local + "</login_url></a>"),
         true, login, "true", false},
        {"http endpoint ignored", Root("<login_url>http://127.0.0.1/api</login_url>"), true, login, "true", false},
        {"wrong root", "<overrides><login_url>" + local + "</login_url></overrides>", false, login, "true", true},
        {"empty root", Root(""), false, login, "true", true},
        {"not XML", "this is <not xml", false, login, "true", false},
    };
    for (const auto& c : cases) {
        Overrides(c.file);
        // Alerts are cleared before construction, so only this object's warning is counted.
        fAlerts.clear();
        PGXBookData d;
        EXPECT_EQ(d.GetAreDebugURLOverridesEnabled(), c.enabled) << c.name;
        EXPECT_EQ(d.GetLoginURL(), c.login) << c.name;
        EXPECT_EQ(d.GetValidateHTTPS(), c.validate) << c.name;
        EXPECT_EQ(d.GetSpareURL(), "") << c.name;
        if (c.warning) {
            ASSERT_EQ(fAlerts.size(), 1u) << c.name;
            EXPECT_EQ(fAlerts[0], "warning: Invalid XML in debug override file. File ignored.");
        } else {
            EXPECT_TRUE(fAlerts.empty()) << c.name;
        }
    }
    // The http case logs why its value was ignored.
    EXPECT_TRUE(Logged("Debug URL override \"login_url\" ignored: not an https address."));
}

TEST_F(ServiceURLs, EveryKeyReachesItsSetting) {
    std::string body;
    const char* keys[] = {"login_url", "generic_url", "pricing_url", "volume_pricing_url", "updates_file_url",
                          "volume_discounts_url", "start_book_upload_url", "create_book_id_url",
                          "get_book_status_url", "download_updater_url", "join_today_url", "forgot_password_url",
                          "ctevents_url"};
    // Each key gets an https address ending in its own name, so a mix-up between settings shows as
    // a wrong suffix.
    for (const char* k : keys) body += std::string("<") + k + ">https://127.0.0.1:1/" + k + "</" + k + ">";
    // The http join_today_url comes after the https one and, as the later of two, wins.
    Overrides(Root(body + "<join_today_url>http://127.0.0.1:1/join</join_today_url>"));
    PGXBookData d;
    const std::pair<Getter, const char*> got[] = {
        {&PGXBookData::GetLoginURL, "login_url"},
        {&PGXBookData::GetGenericURL, "generic_url"},
        {&PGXBookData::GetPricingURL, "pricing_url"},
        {&PGXBookData::GetVolumePricingURL, "volume_pricing_url"},
        {&PGXBookData::GetUpdatesFileURL, "updates_file_url"},
        {&PGXBookData::GetVolumeDiscountsURL, "volume_discounts_url"},
        {&PGXBookData::GetStartBookUploadURL, "start_book_upload_url"},
        {&PGXBookData::GetCreateBookIDURL, "create_book_id_url"},
        {&PGXBookData::GetBookStatusURL, "get_book_status_url"},
        {&PGXBookData::GetDownloadUpdaterURL, "download_updater_url"},
        {&PGXBookData::GetForgotPasswordURL, "forgot_password_url"},
        {&PGXBookData::GetCTEventsURL, "ctevents_url"},
    };
    for (const auto& [get, key] : got) EXPECT_EQ((d.*get)(), std::string("https://127.0.0.1:1/") + key);
    EXPECT_EQ(d.GetJoinTodayURL(), "http://127.0.0.1:1/join");  // a browser link may be http
}

// Without an override, these three addresses come from the enUS string table. A translated
// endpoint that is not https is dropped and logged. Once the table is cleared, the join address is
// empty and nothing is logged.
TEST_F(ServiceURLs, TranslatedAddresses) {
    auto& t = host::StringTables::Instance();
    t.Add("enUS", "0x16f100kCreateAccountURL", "http://www.tolva.invalid/join");
    t.Add("enUS", "0x16f100kForgotPasswordURL", "https://www.tolva.invalid/password");
    t.Add("enUS", "0x16f100kVolumePricingURL", "http://www.tolva.invalid/pricing");
    PGXBookData d;
    EXPECT_EQ(d.GetJoinTodayURL(), "http://www.tolva.invalid/join");
    EXPECT_EQ(d.GetForgotPasswordURL(), "https://www.tolva.invalid/password");
    EXPECT_EQ(d.GetVolumePricingURL(), "");  // an endpoint must be https
    EXPECT_TRUE(Logged("Translated address for \"volume_pricing_url\" is not an https address"));
    t.Clear();
    fLog.clear();
    PGXBookData untranslated;
    EXPECT_EQ(untranslated.GetJoinTodayURL(), "");
    EXPECT_TRUE(fLog.empty());
}

TEST(ServiceURLRule, WhichAddressesASettingMayHold) {
    struct Case {
        const char* key;
        const char* value;
        bool allowed;
    } cases[] = {
        {"login_url", "https://127.0.0.1/x", true},  {"login_url", "HTTPS://127.0.0.1/x", true},
        {"login_url", "http://127.0.0.1/x", false},  {"login_url", "https://", false},
        {"login_url", "ftp://127.0.0.1", false},     {"ctevents_url", "file:///etc/passwd", false},
        {"join_today_url", "http://a/b", true},      {"forgot_password_url", "https://a/b", true},
        {"forgot_password_url", "javascript:x", false}, {"validate_https", "anything", true},
    };
    // Endpoint keys need https, in any letter case, with something after the scheme.
    // join_today_url also takes http. Other schemes fail, and validate_https accepts any text.
    for (const auto& c : cases) EXPECT_EQ(PGXIsAllowedServiceURL(c.key, c.value), c.allowed) << c.key << " " << c.value;
}

}  // namespace
