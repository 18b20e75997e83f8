// The update handler with the wall-art edition and rules, against the stand-in's wall-art feed
// and downloads: the hourly feed cache, the usage-event switch, the update decision with its
// alerts and answers, the data folder and installer downloads, and the offer of a fresh data
// folder when a data file is missing.
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "Signer.h"
#include "UpdateHandlerFixture.h"
#include "shared/foundation/PGXMenuActionSteps.h"
#include "support/ReadOnlyMount.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/service/PGXWallArtUpdate.h"

namespace fs = std::filesystem;
using printservice::FeedSettings;
using printservice::Misbehaviour;

namespace {

class WallArtUpdateTest : public UpdateHandlerTest {
public:
    void SetUp() override {
        UpdateHandlerTest::SetUp();
        UseWallArtEdition();
        fRunningVersion = "1.0.5.0d" + fStandIn.Service().WallArtDataVersion();
        fLogVersion = fRunningVersion;
    }
    void SetFeed(const FeedSettings& f) { fStandIn.Service().SetWallArtFeed(f); }
    int FeedRequests() { return fStandIn.Service().RequestCount("wallart_feed"); }
    bool UpdaterLogHas(const std::string& part) const {
        return std::any_of(fUpdaterLog.begin(), fUpdaterLog.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Tests such as UpdateTypesByVersionNumbers overwrite fRunningVersion, and this returns
    // whatever value it holds at the time.
    std::string Running() const { return fRunningVersion; }
};

// An archive whose entries are stored as they are (no compression), so that their bytes
// appear in the archive's own bytes.
std::string MakeStoredZip(const fs::path& where, const std::vector<std::pair<std::string, std::string>>& entries) {
    // Returns the archive's bytes, or an empty string if libzip cannot open the path.
    int err = 0;
    // ZIP_TRUNCATE empties any archive already at this path, so a second call with the same path
    // does not add to the old entries.
    zip_t* za = zip_open(where.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return {};
    for (const auto& [name, content] : entries) {
        // With freep 0, libzip does not copy or free the buffer and reads it only when the archive
        // is closed, so the strings in entries must outlive zip_close.
        zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
        const zip_int64_t i = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        // An entry that fails to add (negative index) is skipped without an error. ZIP_CM_STORE
        // keeps the content byte for byte, so a "\r\n" in an entry also appears in the archive's
        // own bytes, which ArchivesAreCheckedOverTheirExactBytes relies on.
        if (i >= 0) zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    // The archive is written to disk only here, and the returned bytes are read back from that
    // file.
    zip_close(za);
    return testsupport::ReadFile(where);
}

// The running version with another data version ("1.0.5.0d" + data).
std::string WithData(const std::string& running, int delta) {
    const size_t d = running.rfind('d');
    return running.substr(0, d + 1) + std::to_string(std::stoi(running.substr(d + 1)) + delta);
}

}  // namespace

// The window includes the full hour: 3600 s later still reads the cache and 61 minutes later
// fetches again. A clock set back 60 s also fetches instead of reading a copy that looks newer
// than now. The override file and a first updater-log line that is not a success both force a
// fetch after only a minute.
TEST_F(WallArtUpdateTest, FeedIsFetchedAtMostOnceAnHourUnlessTheOverrideFileIsInForce) {
    // Reading the cached copy leaves the updater log as it was.
    CheckFeedCacheWindow(
        {
            {"a minute later", 60, false, false, false},
            {"59 minutes later", 59 * 60, false, false, false},
            {"exactly an hour later", 3600, false, false, false},
            {"61 minutes later", 61 * 60, false, false, true},
            {"clock set back", -60, false, false, true},
            {"override file in force", 60, true, false, true},
            {"first updater log line is no success", 60, false, true, true},
        },
        {"wallart_feed", nullptr, fStandIn.WallArtDataArchiveUrl()});
}

// An unreachable feed, and one that arrives but cannot be used, are failed fetches: the cached
// copy is read when there is one, and the time of the last good fetch stays as it was.
TEST_F(WallArtUpdateTest, FeedFailures) {
    // One failure scenario: whether a cache exists and is broken, what the service answers, and
    // the alerts, log text and updater-log line that must follow.
    struct Case {
        const char* name;
        bool cached;
        bool cachedBroken;
        std::string raw;  // the feed the service answers ("" = the normal one)
        // How the feed endpoint misbehaves in this case, for example a status code, an empty body
        // or a body that cannot be parsed.
        Misbehaviour feed;
        // The expected IsValid() result: true when a usable cached copy stood in for the failed
        // fetch.
        bool valid;
        std::vector<PGXUpdateAlert> alerts;
        // Text the log must contain; an empty string skips that check.
        const char* logPart;
        bool failLine;  // "fail" appended to the updater log
    };
    using A = PGXUpdateAlert;
    // For example, "unreachable, cached copy read" answers 500 with a good cache, so the handler
    // is valid with no alert and no "fail" line. The same 500 with nothing cached shows
    // kCantConnectToTolvaUpdates and appends "fail".
    const Case cases[] = {
        {"unreachable, nothing cached", false, false, "", {.status = 500}, false, {A::kCantConnectToTolvaUpdates},
         "Version check skipped: Could not contact: \"", true},
        {"unreachable, cached copy read", true, false, "", {.status = 500}, true, {},
         "Bad HTML status coode (500)", false},
        {"empty reply, cached copy read", true, false, "", {.emptyBody = true}, true, {}, "", false},
        {"unparsable reply, cached copy read", true, false, "", {.malformedBody = true}, true, {},
         "XML load error in PGXUpdateHandler::Initialize() [row-", false},
        {"reply without the root, cached copy read", true, false, "<Other/>", {}, true, {},
         "cannot be used; reading the cached copy instead.", false},
        {"unparsable reply, nothing cached", false, false, "", {.malformedBody = true}, false,
         {A::kUpdaterUnexpectedError}, "cannot be used; reading the cached copy instead.", true},
        {"broken cached copy while the service is down", true, true, "", {.status = 503}, false,
         {A::kUpdaterUnexpectedError}, "XML load error in PGXUpdateHandler::Initialize() [row-", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no cached feed and an empty updater log, so the cache and log
        // state come only from this case.
        fs::remove(CachedFeed());
        fUpdaterLog.clear();
        fStandIn.Service().ClearMisbehaviour();
        // The normal feed is served while CacheFeed builds the cache; the case's own feed and
        // misbehaviour are set only afterwards.
        SetFeed(FeedSettings::WallArt());
        fOverrides = true;  // always ask the network
        // ASSERT_NO_FATAL_FAILURE ends the case if building the cache failed, rather than testing
        // against a missing cache.
        if (c.cached) {
            ASSERT_NO_FATAL_FAILURE(CacheFeed(c.cachedBroken));
        }
        // These snapshots are taken after caching, so the later checks see only what the failed
        // fetch changed.
        const std::string cachedBefore = testsupport::ReadFile(CachedFeed());
        const std::vector<std::string> logBefore = fUpdaterLog;
        fAlerts.clear();
        fLog.clear();
        FeedSettings f = FeedSettings::WallArt();
        f.rawFeed = c.raw;
        SetFeed(f);
        fStandIn.Service().SetMisbehaviour("wallart_feed", c.feed);
        // Constructing the handler performs the fetch that the case's misbehaviour disturbs.
        PGXUpdateHandler h(Env());
        EXPECT_EQ(h.IsValid(), c.valid);
        std::vector<PGXUpdateAlert> shown;
        // Only the alert kinds are compared here; the text that goes with each alert is checked
        // just for the unexpected-error alert.
        for (const auto& a : fAlerts) shown.push_back(a.first);
        EXPECT_EQ(shown, c.alerts);
        if (!c.alerts.empty() && c.alerts[0] == A::kUpdaterUnexpectedError) {
            EXPECT_EQ(fAlerts[0].second, "Error:[UH:001]");
        }
        // A non-empty logPart is required before LoggedPart is called; the failure message prints
        // the whole log to help diagnose a mismatch.
        if (*c.logPart) {
            EXPECT_TRUE(LoggedPart(c.logPart)) << c.logPart << "\n" << ::testing::PrintToString(fLog);
        }
        // No "success" after a failed fetch, and the cache keeps its earlier content.
        std::vector<std::string> expected = logBefore;
        // The expected "fail" line is stamped with the fixture clock, the same clock the handler
        // used.
        if (c.failLine) expected.push_back(UpdaterLine(fClock, "fail"));
        EXPECT_EQ(fUpdaterLog, expected);
        // A failed fetch must never overwrite the cache, even when the reply arrived and was
        // simply unusable.
        EXPECT_EQ(testsupport::ReadFile(CachedFeed()), cachedBefore);
        if (c.valid) {
            // A valid handler takes the data archive URL from the cached copy, which was built
            // from the normal feed.
            EXPECT_EQ(h.GetDataArchiveURL(), fStandIn.WallArtDataArchiveUrl());
        }
        // Cleared again here so a misbehaviour does not carry into the next case or into the
        // fixture's tear-down.
        fStandIn.Service().ClearMisbehaviour();
    }
}

// A 202 counts as a good fetch: the feed is read, and the updater log holds exactly one "success"
// line.
TEST_F(WallArtUpdateTest, FeedAnsweredWith202IsRead) {
    fStandIn.Service().SetMisbehaviour("wallart_feed", {.status = 202});
    fOverrides = true;
    PGXUpdateHandler h(Env());
    EXPECT_TRUE(h.IsValid());
    EXPECT_EQ(h.GetDataArchiveURL(), fStandIn.WallArtDataArchiveUrl());
    EXPECT_EQ(fUpdaterLog, std::vector<std::string>{UpdaterLine(fClock, "success")});
}

// The usage events follow the feed's "DownloadUrlsAlt"; the URLs the feed's platform entry.
TEST_F(WallArtUpdateTest, PlatformEntrySwitchesUsageEventsAndGivesTheURLs) {
    // An English installer URL and an empty French one, used to test the fall-back to English.
    const std::string r1 = "<DownloadUrlsR1><en>{BASE}/downloads/en/P.exe</en><fr></fr></DownloadUrlsR1>";
    const std::string data = "<DownloadTolvaDataUrl><en> {BASE}/downloads/Tolva_Wall_Art_Data.zip </en></DownloadTolvaDataUrl>";
    struct Case {
        const char* name;
        std::string platform;  // the inside of the "Win CC19" entry; "-" for no such entry
        int analytics;         // -1 left as it was
        bool dataURL;
        int32_t uiLanguage;
        std::string updaterOverride;
        std::string installer;  // expected, "{BASE}" replaced
    };
    // The analytics column is 1 for events on, 0 for events off, and -1 for left alone. A feed
    // without DownloadUrlsR1 gives no data URL, even when the data URL entry is present.
    const Case cases[] = {
        {"no alternative URLs: events on", r1 + data, 1, true, 1, "", "{BASE}/downloads/en/P.exe"},
        {"alternative URLs: events off", "<DownloadUrlsAlt/>" + r1 + data, 0, true, 1, "", "{BASE}/downloads/en/P.exe"},
        {"no platform entry: the setting stays", "-", -1, false, 1, "", ""},
        {"no installer URLs: no data URL either", data, 1, false, 1, "", ""},
        {"French with an empty French URL: the English one", r1 + data, 1, true, 4, "", "{BASE}/downloads/en/P.exe"},
        {"the session's installer URL wins", r1 + data, 1, true, 4, "https://127.0.0.1:1/own.exe",
         "https://127.0.0.1:1/own.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedSettings f = FeedSettings::WallArt();
        // "-" serves only a Mac entry. Otherwise the Win entry's name carries spaces on both
        // sides, which the handler must still match.
        f.rawFeed = c.platform == "-" ? "<TolvaIndesign><Platform name=\"Mac CC19\"/></TolvaIndesign>"
                                      : "<TolvaIndesign><Platform name=\" Win CC19 \"><PluginVersion>1.0.5.0d1</PluginVersion>" +
                                            c.platform + "</Platform></TolvaIndesign>";
        SetFeed(f);
        fOverrides = true;
        // A sentinel of -1 shows whether the handler set the flag at all.
        fAnalyticsFlag = -1;
        fUILanguage = c.uiLanguage;
        // An empty string means no session override; a non-empty URL must win over the feed's
        // installer URL.
        fDownloadUpdaterURL = c.updaterOverride;
        PGXUpdateHandler h(Env());
        ASSERT_TRUE(h.IsValid());
        EXPECT_EQ(fAnalyticsFlag, c.analytics);
        EXPECT_EQ(h.GetDataArchiveURL(), c.dataURL ? fStandIn.WallArtDataArchiveUrl() : "");
        std::string installer = c.installer;
        if (installer.rfind("{BASE}", 0) == 0) installer = fStandIn.Url() + installer.substr(6);
        EXPECT_EQ(h.GetInstallerURL(), installer);
    }
}

// Only the version comparison is tested here, not the decision built on it.
TEST_F(WallArtUpdateTest, UpdateTypesByVersionNumbers) {
    fHasBookData = false;  // only the comparisons run
    struct Case {
        const char* available;
        const char* minimum;
        int32_t type;
    };
    fRunningVersion = "1.0.5.0d12";
    // The first row gives 0 even with a minimum far ahead, so an available text equal to the
    // running one settles the result before the minimum counts.
    const Case cases[] = {
        {"1.0.5.0d12", "9.9.9.9d99", 0},     // the running text itself
        {"1.0.5.0d12.0", "1.0.5.0d12", 0},   // five parts count as six with 0
        {"1.0.5.0d9", "1.0.5.0d9", 0},       // older data, compared as numbers
        {"1.0.6.0d12", "1.0.5.0d12", 1},
        {"1.0.6.0d12", "1.0.6.0d12", 2},
        {"1.0.6.0d12", "1.0.5.0d13", 2},     // the minimum's data is newer
        {"1.0.5.0D13", "1.0.5.0d12", 3},     // capital D
        {"1.0.4.9d13", "1.0.4.9d13", 4},     // older plug-in part, newer data for both
        {"1.0.5.0d12.1", "1.0.5.0d12", 3},   // the sixth part counts
        {"1.0.5.0d12.1.1", "1.0.5.0d12", 5}, // seven parts
        {"1.0.6.0d12", "", 5},               // minimum missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.available) + " / " + c.minimum);
        // A new handler for each row, so no earlier comparison can leave state behind.
        PGXUpdateHandler h(Env());
        EXPECT_EQ(h.GetUpdateTypeByVersionNumbers(c.available, c.minimum), c.type);
    }
}

// The update decision as the project action reads it: the questions asked, the alerts, the
// answer, and whether the dialog opens (with "Error:[AC:001]" only for a failed decision).
TEST_F(WallArtUpdateTest, UpdateDecisionsAndWhatTheProjectActionDoes) {
    using Q = PGXUpdateQuestion;
    // One decision scenario: how the available and minimum versions differ from the running one,
    // the user's answer, a download that breaks, end of life, and everything the user and the
    // project action should then see.
    struct Case {
        const char* name;
        int availableDelta;  // data version of the available text against the running one
        bool newerPlugIn;    // the available text has a newer plug-in version
        int minimumDelta;
        bool minimumNewerPlugIn;
        bool accept;
        const char* brokenDownload;  // endpoint answering 404, or ""
        int eol;                     // 0 none, 1 own text, 2 shared text only
        bool updating;
        bool failed;
        std::vector<Q> asked;
        std::vector<std::string> alerts;  // code texts of the unexpected-error alerts, or the message
        bool dialogOpens;
        bool installerOpened;
    };
    // Compare the two failed mandatory downloads. A plug-in failure sets a result code, so the
    // project action adds "Error:[AC:001]" after "Error:[UH:002]" and the dialog stays closed. A
    // data failure leaves the code at 0, so the user sees only "Error:[UH:004]".
    const Case cases[] = {
        {"no update", 0, false, 0, false, true, "", 0, false, false, {}, {}, true, false},
        {"optional plug-in, declined", 0, true, 0, false, false, "", 0, false, false, {Q::kOptionalPlugInUpdate}, {}, true, false},
        {"optional plug-in, accepted", 0, true, 0, false, true, "", 0, true, false, {Q::kOptionalPlugInUpdate}, {}, false, true},
        {"optional plug-in, download fails", 0, true, 0, false, true, "Panelcraft_Setup.exe", 0, false, true,
         {Q::kOptionalPlugInUpdate}, {"Error:[UH:003]"}, true, false},
        {"mandatory plug-in, declined", 0, true, 0, true, false, "", 0, true, false, {Q::kMandatoryPlugInUpdate}, {}, false, false},
        {"mandatory plug-in, accepted", 0, true, 0, true, true, "", 0, true, false, {Q::kMandatoryPlugInUpdate}, {}, false, true},
        {"mandatory plug-in, download fails", 0, true, 0, true, true, "Panelcraft_Setup.exe", 0, true, true,
         {Q::kMandatoryPlugInUpdate}, {"Error:[UH:002]", "Error:[AC:001]"}, false, false},
        {"optional data, declined", 1, false, 0, false, false, "", 0, false, false, {Q::kOptionalDataUpdate}, {}, true, false},
        {"optional data, accepted", 1, false, 0, false, true, "", 0, false, false, {Q::kOptionalDataUpdate}, {}, true, false},
        {"optional data, download fails", 1, false, 0, false, true, "Tolva_Wall_Art_Data.zip", 0, false, false,
         {Q::kOptionalDataUpdate}, {"Error:[UH:005]"}, true, false},
        {"mandatory data, declined", 1, false, 1, false, false, "", 0, true, false, {Q::kMandatoryDataUpdate}, {}, false, false},
        {"mandatory data, accepted", 1, false, 1, false, true, "", 0, false, false, {Q::kMandatoryDataUpdate}, {}, true, false},
        // Told once: "Error:[UH:004]", and the dialog stays closed without "Error:[AC:001]".
        {"mandatory data, download fails", 1, false, 1, false, true, "Tolva_Wall_Art_Data.zip", 0, true, false,
         {Q::kMandatoryDataUpdate}, {"Error:[UH:004]"}, false, false},
        {"end of life", 0, true, 0, true, true, "", 1, true, false, {}, {"Panelcraft has reached its end of life (en)."}, false, false},
        {"end of life, shared text", 0, true, 0, true, true, "", 2, true, false, {},
         {"Tolva plug-ins have reached their end of life (en)."}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An old data folder is rebuilt for each case, so OldDataFolderIntact reflects only this
        // case's download.
        fs::remove_all(DataFolder());
        MakeOldDataFolder();
        fAlerts.clear();
        fAsked.clear();
        fOpened.clear();
        fStandIn.Service().ClearMisbehaviour();
        FeedSettings f = FeedSettings::WallArt();
        f.pluginVersion = WithData(c.newerPlugIn ? "1.0.6.0d" + fStandIn.Service().WallArtDataVersion() : Running(),
                                   c.availableDelta);
        f.minimumVersion = WithData(c.minimumNewerPlugIn ? "1.0.6.0d" + fStandIn.Service().WallArtDataVersion() : Running(),
                                    c.minimumDelta);
        // A value of 1 sets only endOfLife; a value of 2 also sets endOfLifeSharedOnly, which
        // changes the message to the shared text.
        f.endOfLife = c.eol != 0;
        f.endOfLifeSharedOnly = c.eol == 2;
        SetFeed(f);
        // Only the named download endpoint answers 404; the feed and the other download stay
        // normal.
        if (*c.brokenDownload) fStandIn.Service().SetMisbehaviour(c.brokenDownload, {.status = 404});
        // Every question gets the same answer, so the case's single expected question decides what
        // happens.
        for (Q q : {Q::kOptionalPlugInUpdate, Q::kMandatoryPlugInUpdate, Q::kOptionalDataUpdate, Q::kMandatoryDataUpdate})
            fAnswers[q] = c.accept;
        fOverrides = true;

        pgx::UpdateCheckResult result;
        // The check itself succeeds in every case; a failed decision shows up as a non-zero
        // result.code, not as a false return.
        ASSERT_TRUE(PGXRunWallArtUpdateCheck(Env(), result));
        ASSERT_TRUE(result.valid);
        EXPECT_EQ(result.userIsUpdating, c.updating);
        EXPECT_EQ(result.code != 0, c.failed);
        // A lambda without captures can still reach a static local, so the codes are collected
        // through this pointer. It is pointed at this case's vector on every pass.
        static std::vector<std::string>* shownCodes = nullptr;
        std::vector<std::string> codes;
        shownCodes = &codes;
        // Returns whether the dialog may open, and reports any error code through the callback.
        const bool opens = pgx::ProjectActionMayProceed(
            result, [](PMString code) { shownCodes->push_back(code.GetUTF8String()); });
        EXPECT_EQ(opens, c.dialogOpens);
        std::vector<std::string> told;
        // The handler's alert texts come first and the project action's codes after them, which
        // fixes the order of "Error:[UH:002]" and "Error:[AC:001]".
        for (const auto& a : fAlerts) told.push_back(a.second);
        told.insert(told.end(), codes.begin(), codes.end());
        EXPECT_EQ(told, c.alerts);
        EXPECT_EQ(fAsked, c.asked);
        EXPECT_EQ(!fOpened.empty(), c.installerOpened);
        // A data update that was accepted and worked brings the new folder; any other leaves the old one.
        const bool installed = std::string(c.name).find("data, accepted") != std::string::npos;
        EXPECT_EQ(OldDataFolderIntact(), !installed);
    }
}

TEST_F(WallArtUpdateTest, DataFolderIsDownloadedVerifiedAndSwappedIn) {
    MakeOldDataFolder();
    PGXUpdateHandler h(Env());
    ASSERT_TRUE(h.IsValid());
    // An empty URL means the feed's own archive URL; 0 means the download, check and install all
    // worked.
    ASSERT_EQ(h.DownloadTolvaDataUpdateAndInstall(""), 0);
    const auto companion = fStandIn.Service().Requests("Tolva_Wall_Art_Data.zip_unlock");
    const auto archive = fStandIn.Service().Requests("Tolva_Wall_Art_Data.zip");
    ASSERT_EQ(companion.size(), 1u);
    ASSERT_EQ(archive.size(), 1u);
    // The seq comparison proves the companion was requested before the archive.
    EXPECT_LT(companion[0].seq, archive[0].seq);
    // The old folder's marker is gone, so the new folder replaces the old one instead of being
    // merged into it.
    EXPECT_FALSE(fs::exists(DataFolder() / "old-marker.txt"));
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "version_wa.txt").substr(0, 1), fStandIn.Service().WallArtDataVersion().substr(0, 1));
    EXPECT_NE(testsupport::ReadFile(DataFolder() / "version_wa.txt"), "0");
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "Resources" / "cacert.pem"), testsupport::ReadFile(fStandIn.CaFile()));
    EXPECT_TRUE(NoLeftovers());
    // The data progress bar title is shown twice during one install.
    EXPECT_EQ(fBars, (std::vector<std::string>{"0x184600kDownloadDataProgressBarTitle",
                                               "0x184600kDownloadDataProgressBarTitle"}));
    EXPECT_TRUE(Logged("The file \"Tolva_Wall_Art_Data.zip\", was successfully validated. "
                       "[PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall]"));
    // The companion stays in the updater folder after the install.
    EXPECT_TRUE(fs::is_regular_file(Support() / "Updater" / "Tolva_Wall_Art_Data.zip_unlock"));
}

// Archives are binary: checked over their stored bytes. One whose bytes hold CR LF installs
// under a companion made over those bytes; one with a CR slipped in before a LF is refused.
TEST_F(WallArtUpdateTest, ArchivesAreCheckedOverTheirExactBytes) {
    // Stored entries keep the CR LF in the archive's bytes, and the assertion on the next line
    // makes sure of it.
    const std::string withCRLF =
        MakeStoredZip(fHome.Root() / "crlf.zip", {{"version_wa.txt", "7"}, {"Locales/notes.txt", "line one\r\nline two\r\n"}});
    ASSERT_NE(withCRLF.find("\r\n"), std::string::npos);
    MakeOldDataFolder();
    fStandIn.PutDownload("Tolva_Wall_Art_Data.zip", withCRLF);
    {
        PGXUpdateHandler h(Env());
        ASSERT_EQ(h.DownloadTolvaDataUpdateAndInstall(""), 0);
        EXPECT_EQ(testsupport::ReadFile(DataFolder() / "Locales" / "notes.txt"), "line one\r\nline two\r\n");
    }
    fs::remove_all(DataFolder());
    MakeOldDataFolder();
    std::string slipped = withCRLF;
    // find("two\r\n") + 4 points at the '\n', so the insert turns "\r\n" into "\r\r\n".
    const size_t lf = slipped.find("two\r\n") + 4;
    slipped.insert(lf, "\r");  // "\r\r\n": the text-mode reading of both is the same
    fStandIn.PutDownload("Tolva_Wall_Art_Data.zip", slipped);
    // The companion still covers the original bytes, so only a check over the exact bytes can tell
    // the two archives apart.
    fStandIn.PutDownload("Tolva_Wall_Art_Data.zip_unlock", fStandIn.Service().GetSigner().CompanionFor(withCRLF));
    PGXUpdateHandler h(Env());
    // Refused: the old folder stays and the log reports a failed validation.
    EXPECT_NE(h.DownloadTolvaDataUpdateAndInstall(""), 0);
    EXPECT_TRUE(OldDataFolderIntact());
    EXPECT_TRUE(LoggedPart("failed validation."));
}

// Each way a data download can fail must leave the old folder, its "0" version and no leftovers,
// and each must log its own reason.
TEST_F(WallArtUpdateTest, FailedDataDownloadsLeaveTheInstalledFolderAsItWas) {
    struct Case {
        const char* name;
        std::function<void(WallArtUpdateTest&)> setUp;
        std::string url;  // "" the feed's
        const char* logPart;
    };
    // Builds a set-up step that serves a hand-made archive in place of the real one. A third field
    // of true marks a link entry.
    auto put = [](const std::vector<ZipEntry>& entries) {
        return [entries](WallArtUpdateTest& t) {
            // The entries are captured by value, so the returned step still holds them when the
            // case runs it later.
            t.fStandIn.PutDownload("Tolva_Wall_Art_Data.zip", MakeZip(t.fHome.Root() / "evil.zip", entries));
        };
    };
    // The path traversal, absolute path and link rows must all fail while unzipping, and the
    // checks at the end of the loop make sure no file landed outside the data folder.
    const Case cases[] = {
        {"archive 404", [](WallArtUpdateTest& t) { t.fStandIn.Service().SetMisbehaviour("Tolva_Wall_Art_Data.zip", {.status = 404}); },
         "", "[Error Num: 22]"},
        {"companion 404", [](WallArtUpdateTest& t) { t.fStandIn.Service().SetMisbehaviour("Tolva_Wall_Art_Data.zip_unlock", {.status = 404}); },
         "", "DownloadFile() failed when downloading the file, \"Tolva_Data.zip_unlock\"."},
        {"bad signature", [](WallArtUpdateTest& t) { t.fStandIn.Service().SetMisbehaviour("Tolva_Wall_Art_Data.zip_unlock", {.wrongSignature = true}); },
         "", "The file \"Tolva Data.zip\", failed validation."},
        {"truncated archive", [](WallArtUpdateTest& t) { t.fStandIn.Service().SetMisbehaviour("Tolva_Wall_Art_Data.zip", {.closeAfter = 40}); },
         "", "cURL error in PGXUpdateHandler::DownloadFile()."},
        {"cancelled by the user", [](WallArtUpdateTest& t) { t.fCancelAfterAsks = 0; }, "", "[Error Num: 42]"},
        {"another archive name", [](WallArtUpdateTest& t) {
             // The archive is served under another name and fetched by explicit URL, so the
             // install finds no archive with the expected name.
             t.fStandIn.PutDownload("Other.zip", MakeZip(t.fHome.Root() / "other.zip", {{"version_wa.txt", "9"}}));
         }, "/downloads/Other.zip", "The .zip file doesn't exist in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall()."},
        {"path traversal", put({{"version_wa.txt", "9"}, {"../../evil.txt", "evil"}}), "", "zip.Unzip() failed"},
        {"absolute path", put({{"version_wa.txt", "9"}, {"/tmp/pgx-wallart-evil.txt", "evil"}}), "", "zip.Unzip() failed"},
        {"link entry", put({{"version_wa.txt", "9"}, {"link", "/etc", true}}), "", "zip.Unzip() failed"},
        {"not a zip archive", [](WallArtUpdateTest& t) { t.fStandIn.PutDownload("Tolva_Wall_Art_Data.zip", "PK\x03\x04 and nothing"); },
         "", "zip.OpenZip() failed in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall()."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fStandIn.Service().ClearMisbehaviour();
        fs::remove(fStandIn.Folder() / "downloads" / "Tolva_Wall_Art_Data.zip");
        fs::remove(fStandIn.Folder() / "downloads" / "Tolva_Wall_Art_Data.zip_unlock");
        fs::remove_all(DataFolder());
        MakeOldDataFolder();
        fLog.clear();
        // -1 turns cancelling off again after the "cancelled by the user" row set it to 0.
        fCancelAfterAsks = -1;
        // The case's set-up runs after the reset, so it overrides the defaults instead of being
        // cleared by them.
        c.setUp(*this);
        PGXUpdateHandler h(Env());
        ASSERT_TRUE(h.IsValid());
        EXPECT_NE(h.DownloadTolvaDataUpdateAndInstall(c.url.empty() ? "" : fStandIn.Url() + c.url), 0);
        EXPECT_TRUE(OldDataFolderIntact());
        // The old folder's version stays "0", which shows no part of the new folder was installed.
        EXPECT_EQ(testsupport::ReadFile(DataFolder() / "version_wa.txt"), "0");
        EXPECT_TRUE(NoLeftovers());
        EXPECT_TRUE(LoggedPart(c.logPart)) << c.logPart << "\n" << ::testing::PrintToString(fLog);
        // Neither crafted escape target may exist after the case.
        EXPECT_FALSE(fs::exists(fHome.LocalAppData() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/pgx-wallart-evil.txt"));
    }
}

// The installer is opened only if its companion verifies. A bad or missing companion gives result
// 1 and one alert naming the installer path.
TEST_F(WallArtUpdateTest, InstallerStartsOnlyWhenItsCompanionVerifies) {
    struct Case {
        const char* name;
        Misbehaviour companion;
        int32_t result;
        bool opened;
    };
    const Case cases[] = {
        {"verified", {}, 0, true},
        {"bad signature", {.wrongSignature = true}, 1, false},
        {"no companion", {.status = 404}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fStandIn.Service().ClearMisbehaviour();
        // Only the installer's companion misbehaves; the installer itself is served normally.
        fStandIn.Service().SetMisbehaviour("Panelcraft_Setup.exe_unlock", c.companion);
        fAlerts.clear();
        fOpened.clear();
        fBars.clear();
        fOverrides = true;
        PGXUpdateHandler h(Env());
        ASSERT_TRUE(h.IsValid());
        EXPECT_EQ(h.DownloadPlugInUpdateAndInstall(), c.result);
        const fs::path installer = Support() / "Updater" / "Panelcraft_Setup.exe";
        // When verified, exactly the downloaded installer is opened, and nothing else.
        EXPECT_EQ(fOpened, c.opened ? std::vector<std::string>{installer.string()} : std::vector<std::string>{});
        if (c.opened) {
            EXPECT_TRUE(fAlerts.empty());
        } else {
            ASSERT_EQ(fAlerts.size(), 1u);
            EXPECT_EQ(fAlerts[0].first, PGXUpdateAlert::kInstallerNotVerified);
            EXPECT_EQ(fAlerts[0].second, installer.string());
        }
        // The host application path is written in every case, including the refused ones.
        EXPECT_EQ(testsupport::ReadFile(Support() / "Updater" / "IDAppPath.txt"), "/opt/host/headless-host");
        ASSERT_FALSE(fBars.empty());
        // The last bar shown is the installer download bar in every case.
        EXPECT_EQ(fBars.back(), "0x184600kDownloadProgressBarTitle");
    }
}

// A missing data file: the offer, the download (one reading of the feed for every try), the
// retry question, and what the caller is told. A plug-in folder that is read-only (a read-only
// mount: root may not write there either) is no matter of the connection: the updater folder
// that cannot be made is told with the system's reason, and trying again is not offered.
namespace {
// These callbacks are passed as plain function pointers, so their answers and counters live in
// globals that each case resets.
std::vector<bool> gTryAgainAnswers;
size_t gTryAgainAsked = 0;
bool gWantToUpdate = false;
int gWantAsked = 0;
bool WantToUpdate() {
    ++gWantAsked;
    return gWantToUpdate;
}
bool TryAgain() {
    // Any question beyond the scripted answers counts as Cancel, and it is still counted as asked.
    const bool answer = gTryAgainAsked < gTryAgainAnswers.size() && gTryAgainAnswers[gTryAgainAsked];
    ++gTryAgainAsked;
    return answer;
}
std::vector<std::string> gFolderUnusable;  // "folder: reason"
void FolderUnusable(const pgx::FolderFailure& unusable) {
    // Records the folder and the system's reason text, in the same "folder: reason" form the cases
    // expect.
    gFolderUnusable.push_back(unusable.folder.string() + ": " + pgx::SystemErrorText(unusable.error));
}
}  // namespace

TEST_F(WallArtUpdateTest, MissingDataFileIsOfferedAFreshDataFolder) {
    struct Case {
        const char* name;
        bool accept;
        int failingTries;              // archive requests that fail before one works (-1 all)
        std::vector<bool> tryAgain;    // answers to "Try Again / Cancel"
        const char* file;              // the missing file, relative to the data folder
        int32_t result;
        bool attempted;
        bool fresh;
        size_t tryAgainAsked;
        const char* logPart;
        bool readOnly = false;      // the plug-in's folder
        const char* unusable = "";  // the folder told unusable, below the plug-in's folder
    };
    // For example, "failed twice, then Cancel" fails every archive request, answers Try Again and
    // then Cancel, and is asked twice. It still returns 0, but no fresh folder arrives. In the
    // read-only case a Try Again answer is scripted, but the question is never asked.
    const Case cases[] = {
        {"declined", false, 0, {}, "version_wa.txt", 0, false, false, 0,
         "User did not attempt to download Tolva Data folder in PGXFileUtils::HandleTolvaDataFileMissing()."},
        {"accepted, the file arrives", true, 0, {}, "version_wa.txt", 0, true, true, 0,
         "Download of Tolva Data folder success in PGXFileUtils::HandleTolvaDataFileMissing()."},
        {"failed, Try Again works", true, 1, {true}, "version_wa.txt", 0, true, true, 1,
         "Retry successfull in PGXFileUtils::HandleTolvaDataFileMissing()."},
        {"failed twice, then Cancel", true, -1, {true, false}, "version_wa.txt", 0, true, false, 2,
         "No Tolva Data folder was downloaded in PGXFileUtils::HandleTolvaDataFileMissing(). [HTDFM:001]"},
        {"the fresh folder lacks the file too", true, 0, {}, "NoSuchFile.txt", 1, true, true, 0,
         "File missing in fresh Tolva Data folder in PGXFileUtils::HandleTolvaDataFileMissing(): \""},
        {"the plug-in's folder is read-only", true, 0, {true}, "version_wa.txt", 0, true, false, 0, "", true,
         "Updater: Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fStandIn.Service().ClearMisbehaviour();
        fs::remove_all(DataFolder());
        MakeOldDataFolder();
        // Removing this one file is the missing-file condition the recovery must handle.
        fs::remove(DataFolder() / "version_wa.txt");
        if (c.failingTries != 0) {
            // times limits how many archive requests fail; -1 makes all of them fail.
            fStandIn.Service().SetMisbehaviour("Tolva_Wall_Art_Data.zip", {.status = 404, .times = c.failingTries});
        }
        gWantToUpdate = c.accept;
        gWantAsked = 0;
        gTryAgainAnswers = c.tryAgain;
        gTryAgainAsked = 0;
        fOverrides = true;  // every handler reads the feed: one reading shows one handler
        const int feedsBefore = FeedRequests();
        // Only the text added to the log after this point is searched.
        const std::string logBefore = testsupport::ReadFile(Support() / "Panelcraft_2024.log");
        const IDFile missing((DataFolder() / c.file).string());
        // Both outputs start as the opposite of the expected value, so the checks prove the call
        // wrote them.
        bool attempted = !c.attempted, fresh = !c.fresh;
        // The updater folder must be made again on each pass, which the read-only mount then
        // prevents.
        fs::remove_all(Support() / "Updater");
        gFolderUnusable.clear();
        // If no read-only mount can be made, the case is reported as skipped and left out rather
        // than failed.
        std::optional<testsupport::ReadOnlyMount> readOnly;
        if (c.readOnly) {
            readOnly.emplace(Support());
            if (!readOnly->Made()) {
                std::cout << "[ SKIPPED  ] " << c.name << ": " << readOnly->Why() << "\n";
                continue;
            }
        }
        EXPECT_EQ(PGXWallArtRecoverMissingDataFile(Env(), &WantToUpdate, &TryAgain, &FolderUnusable, missing,
                                                   attempted, fresh),
                  c.result);
        EXPECT_EQ(attempted, c.attempted);
        EXPECT_EQ(fresh, c.fresh);
        // The question about downloading is asked exactly once in every case, however many tries
        // follow.
        EXPECT_EQ(gWantAsked, 1);
        EXPECT_EQ(gTryAgainAsked, c.tryAgainAsked);
        EXPECT_EQ(gFolderUnusable, *c.unusable ? std::vector<std::string>{(Support() / c.unusable).string()}
                                               : std::vector<std::string>{});
        // When the user accepts, the check expects the feed counter to rise by exactly 1; when the
        // user declines, the feed is not read at all.
        EXPECT_EQ(FeedRequests() - feedsBefore, c.accept ? 1 : 0);
        if (c.fresh) {
            EXPECT_TRUE(fs::is_regular_file(DataFolder() / "version_wa.txt"));
        } else {
            EXPECT_TRUE(OldDataFolderIntact());
        }
        const std::string log = testsupport::ReadFile(Support() / "Panelcraft_2024.log").substr(logBefore.size());
        // An empty logPart is always found, so the read-only case checks nothing in the log.
        EXPECT_NE(log.find(c.logPart), std::string::npos) << log;
        // Every failure is reported through the log or the folder callback, never through an
        // alert.
        EXPECT_TRUE(fAlerts.empty());
    }
}

// The environment the plug-in itself uses: the wall-art edition, its rules and its updater log.
TEST(WallArtUpdateEnv, ProductionSetUpIsTheWallArtOne) {
    // The production environment: the wall-art edition, an hour-long feed cache, a 3 s feed limit,
    // no volume discounts, and a cached copy read when the feed is unusable.
    const PGXUpdateEnv env = PGXMakeWallArtUpdateEnv();
    EXPECT_EQ(env.edition, &pgx::kPanelcraft);
    EXPECT_EQ(env.rules.feedFreshHours, 1.0);
    EXPECT_EQ(env.rules.feedSeconds, 3);
    EXPECT_FALSE(env.rules.volumeDiscounts);
    EXPECT_TRUE(env.rules.unusableFeedReadsCache);
    // Every function member must be set, or a caller would find it empty.
    for (bool set : {bool(env.log), bool(env.updaterLog), bool(env.readUpdaterLog), bool(env.updaterLogValid),
                     bool(env.nowDateTimeStr), bool(env.hoursBetween), bool(env.supportFolder), bool(env.dataFolder),
                     bool(env.runningVersion), bool(env.uiLanguageId), bool(env.caFile), bool(env.setAnalyticsFlag),
                     bool(env.logCurlError), bool(env.appPath), bool(env.bookData), bool(env.alert), bool(env.ask),
                     bool(env.progress), bool(env.openFile)}) {
        EXPECT_TRUE(set);
    }
    // No session data here: the decision cannot run, and the handler is not valid.
    PGXUpdateURLs urls;
    // Without session data the URLs cannot be read, so the whole check reports false.
    EXPECT_FALSE(env.bookData(urls));
    pgx::UpdateCheckResult result;
    EXPECT_FALSE(PGXRunWallArtUpdateCheck(env, result));

    std::string support;
    // 0 means the support folder was found, and its last path component is "Panelcraft".
    ASSERT_EQ(env.supportFolder(support), 0);
    EXPECT_EQ(fs::path(support).filename(), "Panelcraft");
    env.updaterLog("success", true);
    std::vector<std::string> lines;
    ASSERT_TRUE(env.readUpdaterLog(lines));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("[1.0.5.0d"), std::string::npos);
    EXPECT_NE(lines[0].find("_w] success"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(fs::path(support) / "Panelcraft Updater.log"));
    std::string data;
    ASSERT_EQ(env.dataFolder(data), 0);
    EXPECT_EQ(fs::path(data).filename(), "Tolva Wall Art Data");

    // The feed's usage-event switch reaches the flag the usage events read.
    PGXFileUtils::InitTolvaEventMgr();
    // Going false, then true, then false again shows the flag follows the setting both ways, not
    // only once.
    for (bool on : {false, true, false}) {
        env.setAnalyticsFlag(on);
        EXPECT_EQ(PGXFileUtils::GetDoAnalyticsFlag(), on);
    }
    PGXFileUtils::CleanUpTolvaEventMgr();
}
