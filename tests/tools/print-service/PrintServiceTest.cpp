#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Signer.h"
#include "pgx_printservice_paths.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"

namespace {

using printservice::Misbehaviour;
using printservice::testing::StandIn;

struct Got {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::string headers;
};

size_t Append(char* data, size_t size, size_t n, void* user) {
    static_cast<std::string*>(user)->append(data, size * n);
    return size * n;
}

// Aborts the transfer once this many body bytes have arrived (no waiting on clocks).
struct AbortAt {
    // A value of -1 turns the limit off, and aborted records that the callback stopped the
    // transfer.
    curl_off_t bytes = -1;
    bool aborted = false;
};
// now is the count of body bytes downloaded so far. A nonzero return makes curl end the transfer
// with CURLE_ABORTED_BY_CALLBACK.
int Progress(void* user, curl_off_t, curl_off_t now, curl_off_t, curl_off_t) {
    auto* a = static_cast<AbortAt*>(user);
    if (a->bytes >= 0 && now >= a->bytes) {
        a->aborted = true;
        return 1;
    }
    return 0;
}

// An empty caFile leaves curl's default trust store in place, a non-empty post makes the request a
// POST, and abortAt adds the byte limit.
Got Fetch(const std::string& url, const std::string& caFile, const std::string& post = {}, AbortAt* abortAt = nullptr) {
    Got g;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> h(curl_easy_init(), &curl_easy_cleanup);
    curl_easy_setopt(h.get(), CURLOPT_URL, url.c_str());
    if (!caFile.empty()) curl_easy_setopt(h.get(), CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, &Append);
    curl_easy_setopt(h.get(), CURLOPT_WRITEDATA, &g.body);
    curl_easy_setopt(h.get(), CURLOPT_HEADERFUNCTION, &Append);
    curl_easy_setopt(h.get(), CURLOPT_HEADERDATA, &g.headers);
    // The body is copied as a C string, which fits the text forms these tests send.
    if (!post.empty()) curl_easy_setopt(h.get(), CURLOPT_COPYPOSTFIELDS, post.c_str());
    if (abortAt) {
        // curl calls the progress callback only while NOPROGRESS is off.
        curl_easy_setopt(h.get(), CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(h.get(), CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(h.get(), CURLOPT_XFERINFODATA, abortAt);
    }
    g.code = curl_easy_perform(h.get());
    // The status is read even after a failed transfer, and it stays 0 when no reply arrived.
    curl_easy_getinfo(h.get(), CURLINFO_RESPONSE_CODE, &g.status);
    return g;
}

class PrintServiceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fStandIn.Start()); }
    std::string Feed() const { return fStandIn.FeedUrl(); }
    Got Get(const std::string& url) { return Fetch(url, fStandIn.CaFile()); }

    testsupport::TempHome fHome;
    StandIn fStandIn;
};

TEST_F(PrintServiceTest, ServesTheFeedOverTlsThatVerifiesOnlyWithTheTestCA) {
    const Got g = Get(Feed());
    EXPECT_EQ(g.code, CURLE_OK);
    EXPECT_EQ(g.status, 200);
    EXPECT_NE(g.body.find("<TolvaIndesign>"), std::string::npos);
    // The archive URL must appear as the English entry directly after the opening tag, with
    // exactly this line break and indentation.
    EXPECT_NE(g.body.find("<DownloadTolvaDataUrl>\n      <en>" + fStandIn.DataArchiveUrl() + "</en>"),
              std::string::npos);
    // The plugin version carries the service's data version right after its "d".
    EXPECT_NE(g.body.find("<PluginVersion>2.10.7.0d" + fStandIn.Service().DataVersion()), std::string::npos);

    // The system's trust store does not know the test CA.
    const Got untrusted = Fetch(Feed(), "/dev/null");
    // With /dev/null as the CA file no authority is trusted, so the handshake itself fails and
    // curl returns a transfer error rather than an HTTP status.
    EXPECT_NE(untrusted.code, CURLE_OK);
    // "localhost" is in the certificate as well.
    const std::string viaName = "https://localhost:" + std::to_string(fStandIn.Port()) + "/api/v4/volume_prices";
    const Got named = Get(viaName);
    EXPECT_EQ(named.code, CURLE_OK);
    EXPECT_NE(named.body.find("<VolumePrices>"), std::string::npos);
    EXPECT_NE(named.body.find("<USD>"), std::string::npos);
}

TEST_F(PrintServiceTest, MisbehaviourSwitchesChangeTheReply) {
    const std::string normal = Get(Feed()).body;
    ASSERT_FALSE(normal.empty());
    struct Case {
        const char* name;
        Misbehaviour m;
        long status;
        bool sameBody;
        bool emptyBody;
        bool hasDate;
    };
    // Each case sets one switch. sameBody, emptyBody and hasDate say how the reply must differ
    // from the normal one.
    const Case cases[] = {
        {"status", {.status = 503}, 503, true, false, true},
        {"empty", {.emptyBody = true}, 200, false, true, true},
        {"malformed", {.malformedBody = true}, 200, false, false, true},
        {"no date", {.noDate = true}, 200, true, false, false},
        {"delay", {.delayMs = 1}, 200, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fStandIn.Service().SetMisbehaviour("feed", c.m);
        const Got g = Get(Feed());
        EXPECT_EQ(g.code, CURLE_OK);
        EXPECT_EQ(g.status, c.status);
        EXPECT_EQ(g.body == normal, c.sameBody);
        EXPECT_EQ(g.body.empty(), c.emptyBody);
        // The leading CRLF makes the match a header line of its own, after the status line.
        EXPECT_EQ(g.headers.find("\r\nDate: ") != std::string::npos, c.hasDate);
        // The switch is cleared after each case, so every case starts from the normal feed.
        fStandIn.Service().ClearMisbehaviour("feed");
    }
    // Other endpoints are not touched by the feed's switch.
    fStandIn.Service().SetMisbehaviour("feed", {.status = 500});
    EXPECT_EQ(Get(fStandIn.Url() + "/api/v4/volume_prices").status, 200);
}

TEST_F(PrintServiceTest, DateSkewMovesTheDateHeader) {
    // 86400 * 365 seconds is one year, applied here backwards.
    fStandIn.Service().SetMisbehaviour("feed", {.dateSkewSeconds = -86400 * 365});
    const Got g = Get(Feed());
    const size_t at = g.headers.find("\r\nDate: ");
    ASSERT_NE(at, std::string::npos);
    // 8 is the length of the CRLF plus "Date: ", and the value runs to the next CRLF.
    const std::string date = g.headers.substr(at + 8, g.headers.find("\r\n", at + 2) - at - 8);
    // curl_getdate turns the HTTP date into seconds and gives -1 when it cannot parse it, hence
    // the check for a positive value.
    const time_t served = curl_getdate(date.c_str(), nullptr);
    ASSERT_GT(served, 0);
    // Comparing against 364 days rather than 365 leaves a day of slack around the skew.
    EXPECT_LT(served, time(nullptr) - 86400 * 364);
}

TEST_F(PrintServiceTest, SwitchWithTimesClearsItselfAndRequestsAreCounted) {
    // times = 2 limits the switch to two requests, after which it clears itself. The count below
    // includes the switched requests, so three requests give 3.
    fStandIn.Service().SetMisbehaviour("volume_prices", {.status = 404, .times = 2});
    const std::string url = fStandIn.Url() + "/api/v4/volume_prices";
    EXPECT_EQ(Get(url).status, 404);
    EXPECT_EQ(Get(url).status, 404);
    EXPECT_EQ(Get(url).status, 200);
    EXPECT_EQ(fStandIn.Service().RequestCount("volume_prices"), 3);
    EXPECT_EQ(fStandIn.Service().RequestCount("feed"), 0);
}

TEST_F(PrintServiceTest, CloseAfterBytesCutsTheBody) {
    // closeAfter 10 ends the connection after ten body bytes, which curl reports as a partial
    // file.
    fStandIn.Service().SetMisbehaviour("feed", {.closeAfter = 10});
    const Got g = Get(Feed());
    EXPECT_EQ(g.code, CURLE_PARTIAL_FILE);
    EXPECT_EQ(g.body.size(), 10u);
}

TEST_F(PrintServiceTest, StallAfterBytesHoldsTheReplyUntilReleasedOrStopped) {
    fStandIn.Service().SetMisbehaviour("Tolva_Data.zip", {.stallAfter = 100});
    // The client stops itself at 100 bytes instead of waiting for a timeout on the held reply.
    AbortAt abortAt{100};
    const Got g = Fetch(fStandIn.DataArchiveUrl(), fStandIn.CaFile(), {}, &abortAt);
    EXPECT_TRUE(abortAt.aborted);
    EXPECT_EQ(g.code, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_EQ(g.body.size(), 100u);
    fStandIn.Stop();  // must not hang on the stalled reply
}

TEST_F(PrintServiceTest, CompanionsAreSignedOnTheFlyAndCanBeWrong) {
    const std::string archive = Get(fStandIn.DataArchiveUrl()).body;
    ASSERT_FALSE(archive.empty());
    // The companion made when the downloads were built must equal both the one served and the one
    // the signer computes now from the served archive.
    const std::string built = testsupport::ReadFile(std::string(PGX_STANDIN_DOWNLOADS_DIR) + "/Tolva_Data.zip_unlock");
    const Got companion = Get(fStandIn.DataArchiveUrl() + "_unlock");
    EXPECT_EQ(companion.body, built);
    EXPECT_EQ(companion.body, fStandIn.Service().GetSigner().CompanionFor(archive));
    EXPECT_EQ(companion.body.size() % 2, 0u);

    fStandIn.Service().SetMisbehaviour("Tolva_Data.zip_unlock", {.wrongSignature = true});
    const Got wrong = Get(fStandIn.DataArchiveUrl() + "_unlock");
    EXPECT_EQ(wrong.status, 200);
    // A wrong signature keeps the size of the right one but not its bytes.
    EXPECT_EQ(wrong.body.size(), built.size());
    EXPECT_NE(wrong.body, built);

    // Files a test puts down are served and signed too; unknown names are 404.
    ASSERT_TRUE(fStandIn.PutDownload("probe.bin", std::string("ab\0cd", 5)));
    EXPECT_EQ(Get(fStandIn.Url() + "/downloads/probe.bin").body, std::string("ab\0cd", 5));
    // A put-down file's companion is the hex signature of DigestText over its bytes.
    EXPECT_EQ(Get(fStandIn.Url() + "/downloads/probe.bin_unlock").body,
              fStandIn.Service().GetSigner().SignMessageHex(printservice::DigestText(std::string("ab\0cd", 5))));
    EXPECT_EQ(Get(fStandIn.Url() + "/downloads/missing.zip").status, 404);
    EXPECT_EQ(Get(fStandIn.Url() + "/downloads/missing.zip_unlock").status, 404);
    // The installer named by the feed exists even when nobody put one down.
    EXPECT_EQ(Get(fStandIn.Url() + "/downloads/en/Leafcraft_Setup.exe").status, 200);
}

TEST_F(PrintServiceTest, NoticeStoresEachBatchAndAnswersAsSwitched) {
    const std::string url = fStandIn.Url() + "/notice";
    EXPECT_EQ(Fetch(url, fStandIn.CaFile(), R"(data={"n":1})").status, 200);
    fStandIn.Service().SetMisbehaviour("notice", {.status = 500});
    EXPECT_EQ(Fetch(url, fStandIn.CaFile(), R"(data={"n":2})").status, 500);
    // closeAfter 0 closes before any reply byte, so curl fails. The size check below shows the
    // batch was still stored.
    fStandIn.Service().SetMisbehaviour("notice", {.closeAfter = 0});
    EXPECT_NE(Fetch(url, fStandIn.CaFile(), R"(data={"n":3})").code, CURLE_OK);
    const auto notices = fStandIn.Service().Notices();
    ASSERT_EQ(notices.size(), 3u);
    // The stored notice is the value after "data=", without the field name.
    EXPECT_EQ(notices[0], R"({"n":1})");
    EXPECT_EQ(notices[2], R"({"n":3})");
}

TEST_F(PrintServiceTest, FeedSettingsShapeTheFeed) {
    printservice::FeedSettings f;
    f.pluginVersion = "2.10.8.0d1";
    f.endOfLife = true;
    f.withAlt = true;
    fStandIn.Service().SetFeed(f);
    const std::string body = Get(Feed()).body;
    EXPECT_NE(body.find("<PluginVersion>2.10.8.0d1</PluginVersion>"), std::string::npos);
    EXPECT_NE(body.find("<EOLText>"), std::string::npos);
    EXPECT_NE(body.find("<DownloadUrlsAlt>"), std::string::npos);

    // A raw feed is served as written, with {BASE} replaced by the service's URL.
    ASSERT_TRUE(fStandIn.Service().ApplyConfigJSON(R"({"feed": {"raw": "<x>{BASE}</x>"}})"));
    EXPECT_EQ(Get(Feed()).body, "<x>" + fStandIn.Url() + "</x>");
    // Text that is not JSON is refused, and ApplyConfigJSON returns false.
    EXPECT_FALSE(fStandIn.Service().ApplyConfigJSON("not json"));
}

TEST(PrintServiceArchive, HoldsTheDataFolderWithTheCAAndSignedScripts) {
    int err = 0;
    const std::string dir = PGX_STANDIN_DOWNLOADS_DIR;
    zip_t* za = zip_open((dir + "/Tolva_Data.zip").c_str(), ZIP_RDONLY, &err);
    ASSERT_NE(za, nullptr);
    // Reads a whole entry by the size that zip_stat reports. A name that is not in the archive
    // gives an empty string.
    auto entry = [&](const std::string& name) {
        std::string out;
        zip_stat_t st;
        if (zip_stat(za, name.c_str(), 0, &st) != 0) return out;
        zip_file_t* f = zip_fopen(za, name.c_str(), 0);
        out.resize(st.size);
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        return out;
    };
    // The CA inside the archive must match the test CA file byte for byte.
    EXPECT_EQ(entry("Tolva Data/Resources/cacert.pem"), testsupport::ReadFile(PGX_STANDIN_CA_FILE));
    EXPECT_FALSE(entry("Tolva Data/version.txt").empty());
    printservice::Signer signer;
    ASSERT_TRUE(signer.Load(PGX_STANDIN_SIGNING_KEY_FILE));
    // Every entry must sit under the Tolva Data folder, and each .jsx script must have a _unlock
    // companion equal to the signer's.
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        const std::string name = zip_get_name(za, i, 0);
        EXPECT_EQ(name.rfind("Tolva Data/", 0), 0u) << name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".jsx") == 0) {
            EXPECT_EQ(entry(name + "_unlock"), signer.CompanionFor(entry(name))) << name;
        }
    }
    zip_close(za);
}

TEST(PrintServiceProgram, PrintsItsPortAndServesUntilStopped) {
    testsupport::TempHome home;
    // The program runs as its own process, with its state kept in the temporary home.
    printservice::testing::StandInProcess proc(home.Root() / "state");
    ASSERT_TRUE(proc.Start());
    const Got g = Fetch(proc.Url() + "/downloads/indesign/prod-updates-lkf-2.9.0.14.xml", PGX_STANDIN_CA_FILE);
    EXPECT_EQ(g.status, 200);
    // A JSON body posted to /_control/misbehave/feed sets the feed switch in the running program,
    // as SetMisbehaviour does in-process.
    EXPECT_EQ(Fetch(proc.Url() + "/_control/misbehave/feed", PGX_STANDIN_CA_FILE, R"({"status": 418})").status, 200);
    EXPECT_EQ(Fetch(proc.Url() + "/downloads/indesign/prod-updates-lkf-2.9.0.14.xml", PGX_STANDIN_CA_FILE).status, 418);
    const Got count = Fetch(proc.Url() + "/_control/requests/feed", PGX_STANDIN_CA_FILE);
    // Both feed requests are counted, and the control requests are not among them.
    EXPECT_EQ(count.body, R"({"count":2})");
    proc.Stop();
}

}  // namespace
