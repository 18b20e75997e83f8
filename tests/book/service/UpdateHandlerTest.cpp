/*
 * Tests PGXUpdateHandler against a local HTTP service through the UpdateHandlerTest fixture. Each
 * test first sets fixture fields: feed settings, an endpoint's misbehaviour, overrides, user
 * answers and clock steps. It then builds a handler from Env(), and the constructor fetches and
 * parses the feed. The alerts, questions, opened files, log lines and service request counts
 * recorded along the way are compared with each row's expected outcome. Table tests reset the
 * shared fixture state at the top of each pass, because one handler's alerts, log and service
 * settings would otherwise carry over into the next row.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "Signer.h"
#include "UpdateHandlerFixture.h"

namespace fs = std::filesystem;
using printservice::FeedSettings;
using printservice::Misbehaviour;


// Only GetUpdateTypeByVersionNumbers is exercised. With fHasBookData false the handler is built
// but never becomes valid, and each row sets the running version before construction so the
// comparison uses it.
TEST_F(UpdateHandlerTest, VersionComparisonTable) {
    fHasBookData = false;  // no network: only the comparisons run
    struct Case {
        const char* running;
        const char* available;
        const char* minimum;
        int32_t type;
    };
    const Case cases[] = {
        {"2.10.7.0d5", "2.10.7.0d5", "9.9.9.9d9", 0},      // identical text, whatever the minimum
        {"2.10.7.0d5", "2.10.7.0d5.0", "2.10.7.0d5", 0},   // all six parts equal
        {"2.10.7.0d5", "2.10.8.0d5", "2.10.7.0d5", 1},
        {"2.10.7.0d5", "2.10.8.0d5", "2.10.8.0d5", 2},
        {"2.10.7.0d5", "2.10.8.0d5", "2.10.7.0d6", 2},     // the minimum's data is newer
        {"2.10.7.0d5", "2.10.7.0d6", "2.10.7.0d5", 3},
        {"2.10.7.0d5", "2.10.7.0d6", "2.10.7.0d6", 4},
        {"2.10.7.0d5", "2.10.6.9d6", "2.10.6.9d5", 3},     // older plug-in part, newer data
        {"2.10.7.0d5", "2.10.6.9d6", "2.10.6.9d6", 4},
        {"2.10.7.0d5", "2.10.7.0D6", "2.10.7.0d5", 3},     // capital D separates too
        {"2.10.7.0d5", "2.10.7.0d5.1", "2.10.7.0d5", 3},   // the sixth part counts
        {"2.10.7.0d5", "2.10.7.0d4", "2.10.7.0d4", 0},     // older data
        {"2.10.7.0d12", "2.10.7.0d9", "2.10.7.0d9", 0},    // numbers, not texts
        {"2.10.7.0d5", "1.2.3.4d5.6.7", "2.10.7.0d5", 5},  // seven parts
        {"2.10.7.0d5", "1.2.3.4", "2.10.7.0d5", 5},        // four parts
        {"2.10.7.0d5", "2.10.8.0d5", "", 5},               // minimum missing
        {"2.10.7.0", "2.10.8.0d5", "2.10.8.0d5", 5},       // running text of the wrong form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.running) + " / " + c.available + " / " + c.minimum);
        fRunningVersion = c.running;
        PGXUpdateHandler h(Env());
        // The handler is invalid in every row because no book data means no feed is read.
        EXPECT_FALSE(h.IsValid());
        EXPECT_EQ(h.GetUpdateTypeByVersionNumbers(c.available, c.minimum), c.type);
    }
}

// Each row gives a clock step in seconds after a first check, whether URL overrides are on, and
// whether the updater log's first line says fail. The last flag is true exactly for the rows where
// the cached feed must not be used: 901 seconds, a clock moved back 60, overrides on, or a failed
// previous check. 900 seconds is still inside the window.
TEST_F(UpdateHandlerTest, FeedIsCachedForFifteenMinutes) {
    // Reading the cached copy appends "fail" to the updater log.
    CheckFeedCacheWindow(
        {
            {"a minute later", 60, false, false, false},
            {"exactly 15 minutes later", 900, false, false, false},
            {"15 minutes and a second later", 901, false, false, true},
            {"clock set back", -60, false, false, true},
            {"URL overrides on", 60, true, false, true},
            {"first updater log line says fail", 60, false, true, true},
        },
        {"feed", "fail", ""});
}

TEST_F(UpdateHandlerTest, ReadsThePlatformEntryOfTheFeed) {
    // With fUILanguage at 3, the installer URL expected is the one under the de downloads path.
    fUILanguage = 3;
    PGXUpdateHandler h(Env());
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(h.GetDataArchiveURL(), fStandIn.DataArchiveUrl());
    EXPECT_EQ(h.GetInstallerURL(), fStandIn.Url() + "/downloads/de/Leafcraft_Setup.exe");
    EXPECT_EQ(h.GetAvailableVersion(), "2.10.7.0d" + fStandIn.Service().DataVersion());
    EXPECT_EQ(fAnalyticsFlag, 1);
    // A successful construction also leaves the volume price reply cached on disk.
    EXPECT_TRUE(fs::is_regular_file(CachedVolume()));
    EXPECT_TRUE(fAlerts.empty());

    // With the alternative feed entry and overrides on, the installer URL comes from
    // fDownloadUpdaterURL instead of the feed. The analytics flag then reads 0 where the first
    // handler set 1.
    FeedSettings f;
    f.withAlt = true;
    fStandIn.Service().SetFeed(f);
    fDownloadUpdaterURL = fStandIn.Url() + "/downloads/override.exe";
    fOverrides = true;
    PGXUpdateHandler alt(Env());
    EXPECT_EQ(fAnalyticsFlag, 0);
    EXPECT_EQ(alt.GetInstallerURL(), fDownloadUpdaterURL);
}

TEST_F(UpdateHandlerTest, FeedFailures) {
    struct Case {
        const char* name;
        bool cached;             // a cached feed exists (from an earlier successful check)
        bool cachedBroken;       // ... but cannot be parsed
        std::string raw;         // the feed the service answers ("" = the normal one)
        Misbehaviour feed;
        bool valid;
        int alerts;              // number of alerts
        PGXUpdateAlert alert;
        const char* logPart;
    };
    // With a cached copy, an unreachable service or an empty reply still gives a valid handler and
    // no alert, because the cache is read. Without a cache, the same failure gives one connect
    // alert. A malformed feed, a wrong root element, or a broken cache while the service is down
    // each give one unexpected-error alert and an invalid handler.
    const Case cases[] = {
        {"unreachable, nothing cached", false, false, "", {.status = 500}, false, 1,
         PGXUpdateAlert::kCantConnectToTolvaUpdates, "Version check skipped: Could not contact: \""},
        {"unreachable, cached copy used", true, false, "", {.status = 500}, true, 0, PGXUpdateAlert::kMessage,
         "Bad HTML status coode (500)"},
        {"empty reply counts as unreachable", true, false, "", {.emptyBody = true}, true, 0, PGXUpdateAlert::kMessage,
         ""},
        {"malformed feed from the network", false, false, "", {.malformedBody = true}, false, 1,
         PGXUpdateAlert::kUpdaterUnexpectedError, "Updates XML load error in PGXUpdateHandler::Initialize() [row-"},
        {"no root element", false, false, "<Other/>", {}, false, 1, PGXUpdateAlert::kUpdaterUnexpectedError,
         "Didn't find the first child node named <TolvaIndesign> in XML updater file."},
        {"broken cached copy while the service is down", true, true, "", {.status = 503}, false, 1,
         PGXUpdateAlert::kUpdaterUnexpectedError, "Updates XML load error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from no cached feed, empty logs and alerts, and a service with its
        // normal feed and no misbehaviour. This way CacheFeed below caches the normal feed.
        fs::remove(CachedFeed());
        fUpdaterLog.clear();
        fAlerts.clear();
        fLog.clear();
        fStandIn.Service().ClearMisbehaviour();
        fStandIn.Service().SetFeed({});
        // CacheFeed runs a successful check first, optionally leaving an unparsable copy behind.
        // ASSERT_NO_FATAL_FAILURE stops the row if that setup itself failed.
        if (c.cached) {
            ASSERT_NO_FATAL_FAILURE(CacheFeed(c.cachedBroken));
        }
        // The row's raw feed and misbehaviour are set only after caching, so they affect just the
        // handler under test.
        FeedSettings f;
        f.rawFeed = c.raw;
        fStandIn.Service().SetFeed(f);
        fStandIn.Service().SetMisbehaviour("feed", c.feed);
        fOverrides = true;  // always ask the network
        // Cleared again so the success line written while caching is not counted against this
        // handler.
        fUpdaterLog.clear();
        PGXUpdateHandler h(Env());
        EXPECT_EQ(h.IsValid(), c.valid);
        ASSERT_EQ(static_cast<int>(fAlerts.size()), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(fAlerts[0].first, c.alert);
        }
        // In this table every unexpected-error alert carries the text Error:[UH:001].
        if (c.alerts && c.alert == PGXUpdateAlert::kUpdaterUnexpectedError) {
            EXPECT_EQ(fAlerts[0].second, "Error:[UH:001]");
        }
        // An empty logPart skips the log check, as in the empty-reply row.
        if (*c.logPart) {
            EXPECT_TRUE(LoggedPart(c.logPart)) << c.logPart;
        }
        // "success" only after a fetched feed was parsed and cached.
        EXPECT_TRUE(std::none_of(fUpdaterLog.begin(), fUpdaterLog.end(),
                                 [](const std::string& l) { return l.find("success") != std::string::npos; }));
        // Reset so overrides do not leak into the next row's CacheFeed run.
        fOverrides = false;
    }
}

// The first handler fetches and caches the feed. Overwriting the cache right away keeps it inside
// the fresh window, so the second handler reads the broken cache instead of the network (the
// request count is unchanged). It ends invalid and raises no alert.
TEST_F(UpdateHandlerTest, FreshButBrokenCacheMakesTheHandlerInvalidWithoutAlert) {
    { PGXUpdateHandler first(Env()); }
    testsupport::WriteFile(CachedFeed(), "not xml <");
    const int before = fStandIn.Service().RequestCount("feed");
    PGXUpdateHandler h(Env());
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(fStandIn.Service().RequestCount("feed"), before);
    EXPECT_TRUE(fAlerts.empty());
}

TEST_F(UpdateHandlerTest, SuccessIsLoggedOnlyWhenTheFeedWasCached) {
    // The fetched feed itself is fine; only saving it fails. The updater log must then still not
    // say success.
    fs::create_directories(CachedFeed());  // a folder in the way: the copy cannot be saved
    PGXUpdateHandler h(Env());
    EXPECT_TRUE(LoggedPart("PGXUpdateHandler::Initialize() [1] failed to save XML file: \""));
    EXPECT_TRUE(std::none_of(fUpdaterLog.begin(), fUpdaterLog.end(),
                             [](const std::string& l) { return l.find("success") != std::string::npos; }));
}

TEST_F(UpdateHandlerTest, PlatformEntryIsChosenByItsTrimmedName) {
    struct Case {
        const char* name;
        const char* feed;
        bool found;
    };
    // Platform entries match by name after trimming blanks, including the tab in the second row,
    // but letter case must agree. A missing name attribute never matches. The version text comes
    // back trimmed and with a lower-case d, whatever the feed wrote.
    const Case cases[] = {
        {"other platform first", R"(<TolvaIndesign><Platform name="Mac CC19"><PluginVersion>1.1.1.1d1</PluginVersion></Platform>
            <Platform name="Win CC19"><PluginVersion> 2.10.8.0D3 </PluginVersion></Platform></TolvaIndesign>)", true},
        {"blanks around the name", R"(<TolvaIndesign><Platform name="  Win CC19	"><PluginVersion>2.10.8.0d3</PluginVersion></Platform></TolvaIndesign>)", true},
        {"name in other letter case", R"(<TolvaIndesign><Platform name="win cc19"><PluginVersion>2.10.8.0d3</PluginVersion></Platform></TolvaIndesign>)", false},
        {"no name attribute", R"(<TolvaIndesign><Platform><PluginVersion>2.10.8.0d3</PluginVersion></Platform></TolvaIndesign>)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeedSettings f;
        f.rawFeed = c.feed;
        fStandIn.Service().SetFeed(f);
        fOverrides = true;
        // -1 marks the analytics flag as untouched; only a matching entry sets it to 1.
        fAnalyticsFlag = -1;
        PGXUpdateHandler h(Env());
        // The handler stays valid even when no platform entry matches; only the version is empty.
        EXPECT_TRUE(h.IsValid());
        EXPECT_EQ(h.GetAvailableVersion(), c.found ? "2.10.8.0d3" : "");
        EXPECT_EQ(fAnalyticsFlag, c.found ? 1 : -1);
        // With no matching entry, GetIsUserUpdating returns 1 and sets isUpdating true and
        // dataUpdated false, overwriting the true passed in.
        if (!c.found) {
            bool isUpdating = false, dataUpdated = true;
            EXPECT_EQ(h.GetIsUserUpdating(isUpdating, dataUpdated), 1);
            EXPECT_TRUE(isUpdating);
            EXPECT_FALSE(dataUpdated);
        }
    }
}

TEST_F(UpdateHandlerTest, VolumeDiscountReplies) {
    struct Case {
        const char* name;
        std::string raw;
        Misbehaviour m;
        bool cacheWritten;
        const char* logPart;
    };
    // The volume price reply is fetched next to the feed. Every failure here shows only as a log
    // line and a missing cache file, with the handler valid and no alert raised.
    const Case cases[] = {
        {"normal reply", "", {}, true, ""},
        {"empty reply, nothing cached", "", {.emptyBody = true}, false, "Volume Updates download skipped: Could not contact: \""},
        {"not XML", "", {.malformedBody = true}, false, "Volume Discount XML load error in PGXUpdateHandler::Initialize(): Error  "},
        {"no USD", "<VolumePrices><EUR/></VolumePrices>", {}, false, "Didn't find the first child node named <USD>"},
        {"other root", "<Prices/>", {}, false, "Didn't find the first child node named <VolumePrices>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the cached reply first lets cacheWritten tell whether this row's handler wrote
        // it.
        fs::remove(CachedVolume());
        fLog.clear();
        FeedSettings f;
        f.rawVolumePrices = c.raw;
        fStandIn.Service().SetFeed(f);
        fStandIn.Service().SetMisbehaviour("volume_prices", c.m);
        fOverrides = true;
        PGXUpdateHandler h(Env());
        // A failing volume reply never keeps the project dialog closed.
        EXPECT_TRUE(h.IsValid());
        EXPECT_EQ(fs::is_regular_file(CachedVolume()), c.cacheWritten);
        if (*c.logPart) {
            EXPECT_TRUE(LoggedPart(c.logPart)) << c.logPart;
        }
        EXPECT_TRUE(fAlerts.empty());
    }
}

TEST_F(UpdateHandlerTest, UpdateDecisions) {
    struct Case {
        const char* name;
        const char* available;
        const char* minimum;
        bool accept;
        const char* brokenDownload;  // endpoint answering 404, or ""
        int eol;                     // 0 none, 1 own text, 2 shared text only
        bool isUpdating;
        bool dataUpdated;
        bool failed;                 // non-zero result
        std::vector<PGXUpdateQuestion> asked;
        const char* alertCode;       // "" none
        bool installerOpened;
    };
    using Q = PGXUpdateQuestion;
    // A minimum equal to the available version makes the update mandatory. A declined mandatory
    // update, or a failed mandatory download, still leaves isUpdating true, while an optional one
    // leaves it false. Accepted data installs the data folder without opening the installer, and
    // each failed download gives its own alert code. Incomparable versions fail without asking
    // anything. End of life also asks nothing and shows one message instead.
    const Case cases[] = {
        {"no update", "2.10.7.0d1", "2.10.7.0d1", true, "", 0, false, false, false, {}, "", false},
        {"optional plug-in, declined", "2.10.8.0d1", "2.10.7.0d1", false, "", 0, false, false, false,
         {Q::kOptionalPlugInUpdate}, "", false},
        {"optional plug-in, accepted", "2.10.8.0d1", "2.10.7.0d1", true, "", 0, true, false, false,
         {Q::kOptionalPlugInUpdate}, "", true},
        {"optional plug-in, download fails", "2.10.8.0d1", "2.10.7.0d1", true, "Leafcraft_Setup.exe", 0, false, false,
         true, {Q::kOptionalPlugInUpdate}, "Error:[UH:003]", false},
        {"mandatory plug-in, declined", "2.10.8.0d1", "2.10.8.0d1", false, "", 0, true, false, false,
         {Q::kMandatoryPlugInUpdate}, "", false},
        {"mandatory plug-in, accepted", "2.10.8.0d1", "2.10.8.0d1", true, "", 0, true, false, false,
         {Q::kMandatoryPlugInUpdate}, "", true},
        {"mandatory plug-in, download fails", "2.10.8.0d1", "2.10.8.0d1", true, "Leafcraft_Setup.exe", 0, true, false,
         true, {Q::kMandatoryPlugInUpdate}, "Error:[UH:002]", false},
        {"optional data, declined", "2.10.7.0d2", "2.10.7.0d1", false, "", 0, false, false, false,
         {Q::kOptionalDataUpdate}, "", false},
        {"optional data, accepted", "2.10.7.0d2", "2.10.7.0d1", true, "", 0, false, true, false,
         {Q::kOptionalDataUpdate}, "", false},
        {"optional data, download fails", "2.10.7.0d2", "2.10.7.0d1", true, "Tolva_Data.zip", 0, false, false, true,
         {Q::kOptionalDataUpdate}, "Error:[UH:005]", false},
        {"mandatory data, declined", "2.10.7.0d2", "2.10.7.0d2", false, "", 0, true, false, false,
         {Q::kMandatoryDataUpdate}, "", false},
        {"mandatory data, accepted", "2.10.7.0d2", "2.10.7.0d2", true, "", 0, false, true, false,
         {Q::kMandatoryDataUpdate}, "", false},
        {"mandatory data, download fails", "2.10.7.0d2", "2.10.7.0d2", true, "Tolva_Data.zip", 0, true, false, true,
         {Q::kMandatoryDataUpdate}, "Error:[UH:004]", false},
        {"versions cannot be compared", "garbage", "2.10.7.0d1", true, "", 0, true, false, true, {}, "", false},
        {"end of life", "2.10.8.0d1", "2.10.8.0d1", true, "", 1, true, false, false, {}, "", false},
        {"end of life, shared text", "2.10.8.0d1", "2.10.8.0d1", true, "", 2, true, false, false, {}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the data folder lets the final check equate its existence with dataUpdated.
        fs::remove_all(DataFolder());
        fAlerts.clear();
        fAsked.clear();
        fOpened.clear();
        fLog.clear();
        fStandIn.Service().ClearMisbehaviour();
        FeedSettings f;
        f.pluginVersion = c.available;
        f.minimumVersion = c.minimum;
        // eol 1 turns on end of life with the feed's own text. eol 2 also sets shared-only, which
        // switches the alert to the shared text.
        f.endOfLife = c.eol != 0;
        f.endOfLifeSharedOnly = c.eol == 2;
        fStandIn.Service().SetFeed(f);
        // Only the named download answers 404; the feed still loads, so the handler is valid in
        // every row.
        if (*c.brokenDownload) fStandIn.Service().SetMisbehaviour(c.brokenDownload, {.status = 404});
        // Every question kind gets the row's answer, so fAsked alone shows which question the
        // handler chose.
        for (Q q : {Q::kOptionalPlugInUpdate, Q::kMandatoryPlugInUpdate, Q::kOptionalDataUpdate, Q::kMandatoryDataUpdate})
            fAnswers[q] = c.accept;
        fOverrides = true;
        PGXUpdateHandler h(Env());
        ASSERT_TRUE(h.IsValid());
        bool isUpdating = false, dataUpdated = false;
        const int32_t rc = h.GetIsUserUpdating(isUpdating, dataUpdated);
        // Only the nonzero-ness of the result is compared, not its exact value.
        EXPECT_EQ(rc != 0, c.failed);
        EXPECT_EQ(isUpdating, c.isUpdating);
        EXPECT_EQ(dataUpdated, c.dataUpdated);
        EXPECT_EQ(fAsked, c.asked);
        EXPECT_EQ(!fOpened.empty(), c.installerOpened);
        EXPECT_EQ(fs::is_directory(DataFolder()), c.dataUpdated);
        if (*c.alertCode) {
            ASSERT_EQ(fAlerts.size(), 1u);
            EXPECT_EQ(fAlerts[0].first, PGXUpdateAlert::kUpdaterUnexpectedError);
            EXPECT_EQ(fAlerts[0].second, c.alertCode);
        } else if (c.eol) {
            ASSERT_EQ(fAlerts.size(), 1u);
            EXPECT_EQ(fAlerts[0].first, PGXUpdateAlert::kMessage);
            EXPECT_EQ(fAlerts[0].second, c.eol == 1 ? "Leafcraft has reached its end of life (en)."
                                                    : "Tolva plug-ins have reached their end of life (en).");
        } else {
            EXPECT_TRUE(fAlerts.empty());
        }
    }
}

// The companion (_unlock) must be requested before the archive, as the request sequence numbers
// show. The old folder's marker is gone, and cacert.pem and version.txt match the service's files,
// so the whole folder was replaced rather than merged. Two progress bars with the same title are
// recorded.
TEST_F(UpdateHandlerTest, DataFolderIsDownloadedCompanionFirstVerifiedAndSwappedIn) {
    MakeOldDataFolder();
    PGXUpdateHandler h(Env());
    ASSERT_TRUE(h.IsValid());
    ASSERT_EQ(h.DownloadTolvaDataUpdateAndInstall(""), 0);
    const auto companion = fStandIn.Service().Requests("Tolva_Data.zip_unlock");
    const auto archive = fStandIn.Service().Requests("Tolva_Data.zip");
    ASSERT_EQ(companion.size(), 1u);
    ASSERT_EQ(archive.size(), 1u);
    EXPECT_LT(companion[0].seq, archive[0].seq);
    EXPECT_FALSE(fs::exists(DataFolder() / "old-marker.txt"));
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "Resources" / "cacert.pem"), testsupport::ReadFile(fStandIn.CaFile()));
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "version.txt"), fStandIn.Service().DataVersion());
    EXPECT_TRUE(NoLeftovers());
    EXPECT_EQ(fBars, (std::vector<std::string>{"0x16f100kDownloadDataProgressBarTitle",
                                               "0x16f100kDownloadDataProgressBarTitle"}));
    EXPECT_TRUE(Logged("The file \"Tolva Data.zip_unlock\", was successfully downloaded "
                       "PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall()."));
    EXPECT_TRUE(Logged("The file \"Tolva_Data.zip\", was successfully validated. "
                       "[PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall]"));
    // The archive and its companion stay in the updater folder.
    EXPECT_TRUE(fs::is_regular_file(Support() / "Updater" / "Tolva_Data.zip_unlock"));
}

TEST_F(UpdateHandlerTest, ArchiveWithTheDataFilesAtItsTopLevelIsInstalledToo) {
    MakeOldDataFolder();
    // Here version.txt and a/b.txt sit at the zip's top level rather than inside a named folder,
    // and they still land at the data folder's root.
    fStandIn.PutDownload("Tolva_Data.zip", MakeZip(fHome.Root() / "top.zip", {{"version.txt", "7"}, {"a/b.txt", "b"}}));
    PGXUpdateHandler h(Env());
    ASSERT_EQ(h.DownloadTolvaDataUpdateAndInstall(""), 0);
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "version.txt"), "7");
    EXPECT_EQ(testsupport::ReadFile(DataFolder() / "a" / "b.txt"), "b");
    EXPECT_TRUE(NoLeftovers());
}

TEST_F(UpdateHandlerTest, FailedDataDownloadsLeaveTheOldFolderAsItWas) {
    struct Case {
        const char* name;
        std::function<void(UpdateHandlerTest&, PGXUpdateEnv&)> setUp;
        const char* logPart;
    };
    // Returns a setUp hook that replaces the served archive with a zip built from the given
    // entries.
    auto put = [](const std::vector<ZipEntry>& entries) {
        return [entries](UpdateHandlerTest& t, PGXUpdateEnv&) {
            t.fStandIn.PutDownload("Tolva_Data.zip", MakeZip(t.fHome.Root() / "evil.zip", entries));
        };
    };
    // Each row breaks one step through a hook that gets the fixture and this row's Env copy before
    // the handler is built. Every row must fail, keep version.txt at "0" with the old folder
    // intact, leave no temporary files, and log its own text. The user cancel and the stall share
    // error number 42, as do the unzip refusals their "zip.Unzip() failed" line.
    const Case cases[] = {
        {"archive 404", [](UpdateHandlerTest& t, PGXUpdateEnv&) { t.fStandIn.Service().SetMisbehaviour("Tolva_Data.zip", {.status = 404}); },
         "[Error Num: 22]"},
        {"companion 404", [](UpdateHandlerTest& t, PGXUpdateEnv&) { t.fStandIn.Service().SetMisbehaviour("Tolva_Data.zip_unlock", {.status = 404}); },
         "DownloadFile() failed when downloading the file, \"Tolva_Data.zip_unlock\"."},
        {"wrong signature", [](UpdateHandlerTest& t, PGXUpdateEnv&) { t.fStandIn.Service().SetMisbehaviour("Tolva_Data.zip_unlock", {.wrongSignature = true}); },
         "The file \"Tolva Data.zip\", failed validation."},
        {"cut-off archive", [](UpdateHandlerTest& t, PGXUpdateEnv&) { t.fStandIn.Service().SetMisbehaviour("Tolva_Data.zip", {.closeAfter = 40}); },
         "cURL error in PGXUpdateHandler::DownloadFile()."},
        {"cancelled by the user", [](UpdateHandlerTest& t, PGXUpdateEnv&) { t.fCancelAfterAsks = 0; }, "[Error Num: 42]"},
        {"stalled for more than 60 seconds", [](UpdateHandlerTest& t, PGXUpdateEnv&) {
             // The service stops sending after 30 bytes, while fMonoStep at 61 moves the fixture
             // clock past the 60-second limit, so the download is abandoned.
             t.fStandIn.Service().SetMisbehaviour("Tolva_Data.zip", {.stallAfter = 30});
             t.fMonoStep = 61;
         }, "[Error Num: 42]"},
        {"larger than the cap", [](UpdateHandlerTest&, PGXUpdateEnv& env) { env.maxDownloadBytes = 600; },
         "bytes refused in PGXUpdateHandler::DownloadFile()."},
        // A forged archive that agrees with the real one up to its first zero byte, under a
        // companion made over just those bytes: the check covers the whole file and refuses it,
        // so its trust anchors never replace ours.
        {"forged archive after the first zero byte", [](UpdateHandlerTest& t, PGXUpdateEnv&) {
             const std::string forged = MakeZip(t.fHome.Root() / "forged.zip",
                                                {{"Tolva Data/version.txt", "9"},
                                                 {"Tolva Data/Resources/cacert.pem", "forged trust anchors"}});
             // Ensures the zip really contains a zero byte; without one the prefix would be the
             // whole file and the row would prove nothing.
             ASSERT_NE(forged.find('\0'), std::string::npos);
             t.fStandIn.PutDownload("Tolva_Data.zip", forged);
             // The companion is a correct signature, from the service's own signer, over only the
             // bytes before the first zero.
             t.fStandIn.PutDownload("Tolva_Data.zip_unlock", t.fStandIn.Service().GetSigner().SignMessageHex(
                                                                   printservice::DigestText(forged.substr(0, forged.find('\0')))));
         }, "The file \"Tolva Data.zip\", failed validation."},
        {"not a zip archive", [](UpdateHandlerTest& t, PGXUpdateEnv&) { t.fStandIn.PutDownload("Tolva_Data.zip", "PK\x03\x04 but nothing else"); },
         "zip.OpenZip() failed in PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall()."},
        {"zip-slip entry", put({{"Tolva Data/version.txt", "9"}, {"Tolva Data/../../evil.txt", "evil"}}), "zip.Unzip() failed"},
        {"absolute entry", put({{"Tolva Data/version.txt", "9"}, {"/tmp/pgx-evil-absolute.txt", "evil"}}), "zip.Unzip() failed"},
        {"link entry", put({{"Tolva Data/version.txt", "9"}, {"Tolva Data/link", "/etc", true}}), "zip.Unzip() failed"},
        {"too many entries", [](UpdateHandlerTest& t, PGXUpdateEnv& env) {
             // Five entries against a cap of three.
             env.unzipLimits.maxEntries = 3;
             std::vector<ZipEntry> many;
             for (int i = 0; i < 5; ++i) many.push_back({"Tolva Data/f" + std::to_string(i), "x"});
             t.fStandIn.PutDownload("Tolva_Data.zip", MakeZip(t.fHome.Root() / "many.zip", many));
         }, "zip.Unzip() failed"},
        {"unpacks to more than the cap", [](UpdateHandlerTest& t, PGXUpdateEnv& env) {
             // One entry of 4 MiB of zeros against a 1 MiB cap on the total unpacked size.
             env.unzipLimits.maxTotalBytes = 1024 * 1024;
             t.fStandIn.PutDownload("Tolva_Data.zip", MakeZip(t.fHome.Root() / "bomb.zip",
                                                               {{"Tolva Data/zeros", std::string(4 * 1024 * 1024, '\0')}}));
         }, "zip.Unzip() failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the service's own archive and companion, a fresh old data folder,
        // user cancel off (-1) and the fixture clock not stepping.
        fStandIn.Service().ClearMisbehaviour();
        fs::remove(fStandIn.Folder() / "downloads" / "Tolva_Data.zip");
        fs::remove(fStandIn.Folder() / "downloads" / "Tolva_Data.zip_unlock");
        fs::remove_all(DataFolder());
        MakeOldDataFolder();
        fLog.clear();
        fCancelAfterAsks = -1;
        fMonoStep = 0;
        fMonoReads = 0;
        // The env is copied so that a row's caps and limits apply only to this handler.
        PGXUpdateEnv env = Env();
        c.setUp(*this, env);
        PGXUpdateHandler h(env);
        ASSERT_TRUE(h.IsValid());
        EXPECT_NE(h.DownloadTolvaDataUpdateAndInstall(""), 0);
        EXPECT_TRUE(OldDataFolderIntact());
        EXPECT_EQ(testsupport::ReadFile(DataFolder() / "version.txt"), "0");
        EXPECT_TRUE(NoLeftovers());
        EXPECT_TRUE(LoggedPart(c.logPart)) << c.logPart << "\n" << ::testing::PrintToString(fLog);
        // No entry escaped the unpack folder, whether by a relative or an absolute path.
        EXPECT_FALSE(fs::exists(fHome.LocalAppData() / "evil.txt"));
        EXPECT_FALSE(fs::exists(Support() / "evil.txt"));
        EXPECT_FALSE(fs::exists("/tmp/pgx-evil-absolute.txt"));
    }
}

// Downloads are written aside and renamed when whole, like every file of ours: a download
// stopped where a kill would stop it, or cut short by the service, leaves no part file under
// the archive's or the companion's name, and start-up's sweep takes what it left aside.
TEST_F(UpdateHandlerTest, ADownloadStoppedOrCutShortLeavesNoPartFileUnderItsName) {
    struct Row {
        const char* name;
        const char* file;                       // the download the stop is for
        std::optional<platform::CrashPoint> stop;
        bool cutShort;                          // the service closes the archive early
        std::vector<std::string> namedFiles;    // files under their own names afterwards
    };
    // Stops on the companion leave nothing under its own name, since it is fetched first. Stops on
    // the archive leave the finished companion behind. A stop after the archive's rename leaves
    // both files named, and the install still fails.
    const Row rows[] = {
        {"companion: aside made", "Tolva_Data.zip_unlock", platform::CrashPoint::AsideCreated, false, {}},
        {"companion: aside written", "Tolva_Data.zip_unlock", platform::CrashPoint::AsideWritten, false, {}},
        {"archive: aside made", "Tolva_Data.zip", platform::CrashPoint::AsideCreated, false, {"Tolva_Data.zip_unlock"}},
        {"archive: aside written", "Tolva_Data.zip", platform::CrashPoint::AsideWritten, false, {"Tolva_Data.zip_unlock"}},
        {"archive: renamed", "Tolva_Data.zip", platform::CrashPoint::Renamed, false,
         {"Tolva_Data.zip", "Tolva_Data.zip_unlock"}},
        {"archive cut short by the service", "Tolva_Data.zip", std::nullopt, true, {"Tolva_Data.zip_unlock"}},
    };
    const fs::path updater = Support() / "Updater";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fStandIn.Service().ClearMisbehaviour();
        if (r.cutShort) fStandIn.Service().SetMisbehaviour("Tolva_Data.zip", {.closeAfter = 40});
        fs::remove_all(DataFolder());
        MakeOldDataFolder();
        bool stopped = false;
        // The hook returns true only for the row's crash point and file name, which stops that
        // write there. Every other call goes on as normal.
        platform::SetCrashHook([&](platform::CrashPoint p, const fs::path& target) {
            if (!r.stop || p != *r.stop || target.filename() != r.file) return false;
            stopped = true;
            return true;
        });
        PGXUpdateHandler h(Env());
        ASSERT_TRUE(h.IsValid());
        EXPECT_NE(h.DownloadTolvaDataUpdateAndInstall(""), 0);
        // Cleared before the checks so later rows and tests run without a stop.
        platform::SetCrashHook(nullptr);
        EXPECT_EQ(stopped, r.stop.has_value());
        EXPECT_TRUE(OldDataFolderIntact());

        std::vector<std::string> named, aside;
        // Names starting with a dot are the aside files. The named ones are sorted so they compare
        // with the row's list.
        for (const auto& e : fs::directory_iterator(updater)) {
            const std::string n = e.path().filename().string();
            (n.front() == '.' ? aside : named).push_back(n);
        }
        std::sort(named.begin(), named.end());
        EXPECT_EQ(named, r.namedFiles);
        // Start-up's sweep of the folder takes what a kill left aside.
        platform::RemoveInterruptedWrites(updater);
        for (const auto& e : fs::directory_iterator(updater))
            EXPECT_NE(e.path().filename().string().front(), '.') << e.path();
    }
}

TEST_F(UpdateHandlerTest, SixtySecondsWithoutABytesDoNotAbortADownload) {
    // A single 60-second jump still lets the download succeed. Together with the 61-second row
    // above, this puts the limit at more than 60 seconds.
    fMonoOnce = 60;
    PGXUpdateHandler h(Env());
    EXPECT_EQ(h.DownloadTolvaDataUpdateAndInstall(""), 0);
}

TEST_F(UpdateHandlerTest, ArchiveURLsWithoutAFileNameAreRefused) {
    PGXUpdateHandler h(Env());
    // A URL with no slash, one ending in a slash, and one ending in ".." each give no usable file
    // name. Each is refused and logs the same line.
    for (const char* url : {"no-slash-at-all", "https://127.0.0.1:1/downloads/", "https://127.0.0.1:1/downloads/.."}) {
        SCOPED_TRACE(url);
        fLog.clear();
        EXPECT_NE(h.DownloadTolvaDataUpdateAndInstall(url), 0);
        EXPECT_TRUE(Logged("Couldn't get filename from URL. [PGXUpdateHandler::DownloadTolvaDataUpdateAndInstall]"));
    }
}

// Without its support folder the installer step stops: nothing is downloaded and nothing is
// written into the working folder instead.
TEST_F(UpdateHandlerTest, InstallerStepStopsWithoutItsFolder) {
    FeedSettings f;
    f.installerName = "Leafcraft_Setup.exe";
    fStandIn.Service().SetFeed(f);
    fOverrides = true;
    PGXUpdateEnv env = Env();
    bool gone = false;  // the support folder cannot be had from now on
    // The wrapper passes the real folder through until gone is set, so construction succeeds and
    // only the later installer step sees the failure.
    env.supportFolder = [&gone, found = env.supportFolder](std::string& p) -> int32_t { return gone ? 1 : found(p); };
    PGXUpdateHandler h(env);
    ASSERT_TRUE(h.IsValid());
    gone = true;
    const fs::path work = fHome.Root() / "working";
    fs::create_directories(work);
    const fs::path before = fs::current_path();
    // Running in an empty working folder makes any write into the current directory show up as a
    // non-empty folder.
    fs::current_path(work);
    const int32_t result = h.DownloadPlugInUpdateAndInstall();
    // Restored before the checks so a failed expectation does not leave later tests in the wrong
    // folder.
    fs::current_path(before);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(fs::is_empty(work));
    EXPECT_EQ(fStandIn.Service().RequestCount("Leafcraft_Setup.exe"), 0);
    EXPECT_TRUE(fOpened.empty());
    EXPECT_TRUE(LoggedPart("PGXAppendPath error in PGXUpdateHandler::GetCreateUpdateFolderIDFile()"));
}

// "IDAppPath.txt" is written aside and renamed like every file of ours; when it cannot be
// written whole the installer step stops before anything is downloaded or started.
TEST_F(UpdateHandlerTest, InstallerStepStopsWhenItsAppPathFileIsNotWritten) {
    FeedSettings f;
    f.installerName = "Leafcraft_Setup.exe";
    fStandIn.Service().SetFeed(f);
    fOverrides = true;
    const fs::path appPathFile = Support() / "Updater" / "IDAppPath.txt";
    // Rows stop the aside write at two points, or let a folder block the final rename. In every
    // case the step returns 1, requests nothing and leaves no regular file named IDAppPath.txt.
    const struct {
        const char* name;
        std::optional<platform::CrashPoint> stop;
        bool folderInItsPlace;  // the rename cannot replace it
    } rows[] = {
        {"stopped: aside made", platform::CrashPoint::AsideCreated, false},
        {"stopped: aside written", platform::CrashPoint::AsideWritten, false},
        {"a folder in its place", std::nullopt, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fLog.clear();
        PGXUpdateEnv env = Env();
        if (r.folderInItsPlace) {
            // Once the updater folder is made afresh, just before the file is written.
            env.appPath = [&appPathFile, path = env.appPath] {
                testsupport::WriteFile(appPathFile / "inside", "x");
                return path();
            };
        }
        PGXUpdateHandler h(env);
        ASSERT_TRUE(h.IsValid());
        // Stops only writes to IDAppPath.txt at the row's point. The folder row has no stop and
        // fails at the rename instead.
        platform::SetCrashHook([&r](platform::CrashPoint p, const fs::path& target) {
            return r.stop && p == *r.stop && target.filename() == "IDAppPath.txt";
        });
        EXPECT_EQ(h.DownloadPlugInUpdateAndInstall(), 1);
        platform::SetCrashHook(nullptr);
        // Neither the installer nor its companion is requested, so the file is written before any
        // download starts.
        EXPECT_EQ(fStandIn.Service().RequestCount("Leafcraft_Setup.exe"), 0);
        EXPECT_EQ(fStandIn.Service().RequestCount("Leafcraft_Setup.exe_unlock"), 0);
        EXPECT_TRUE(fOpened.empty());
        EXPECT_FALSE(fs::is_regular_file(appPathFile));
        EXPECT_TRUE(
            Logged("The file \"IDAppPath.txt\" could not be written in "
                   "PGXUpdateHandler::DownloadPlugInUpdateAndInstall()."))
            << ::testing::PrintToString(fLog);
    }
}

TEST_F(UpdateHandlerTest, InstallerRunsOnlyWhenItsCompanionVerifies) {
    struct Case {
        const char* name;
        const char* installer;       // installer name in the feed
        std::string content;         // put as a download ("" = the stand-in's own)
        Misbehaviour companion;
        int32_t result;
        const char* opened;          // file handed to the opener ("" none)
        bool keptAndTold;
        int requests;                // downloads asked of the stand-in
    };
    const std::string zipped =
        MakeZip(fHome.Root() / "inst.zip", {{"Leafcraft_Setup.exe", "installer inside"}});
    // A verified exe is opened from the Updater folder. A wrong or missing companion keeps the
    // installer and raises kInstallerNotVerified with its path. A zip named in capitals is
    // unpacked and the exe inside is opened. An .msi is refused with no request at all.
    const Case cases[] = {
        {"verified exe", "Leafcraft_Setup.exe", "", {}, 0, "Leafcraft_Setup.exe", false, 2},
        {"wrong signature", "Leafcraft_Setup.exe", "", {.wrongSignature = true}, 1, "", true, 2},
        {"missing companion", "Leafcraft_Setup.exe", "", {.status = 404}, 1, "", true, 2},
        {"archive named in capitals", "Leafcraft_Setup.ZIP", zipped, {}, 0, "Leafcraft_Setup.exe", false, 2},
        {"other extension", "Leafcraft_Setup.msi", "x", {}, 1, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fStandIn.Service().ClearMisbehaviour();
        fAlerts.clear();
        fOpened.clear();
        FeedSettings f;
        f.installerName = c.installer;
        fStandIn.Service().SetFeed(f);
        if (!c.content.empty()) fStandIn.PutDownload(c.installer, c.content);
        fStandIn.Service().SetMisbehaviour(std::string(c.installer) + "_unlock", c.companion);
        fOverrides = true;
        PGXUpdateHandler h(Env());
        ASSERT_TRUE(h.IsValid());
        // Counts are compared as differences because the service's counters carry over from
        // earlier rows.
        const int before = fStandIn.Service().RequestCount(c.installer) +
                           fStandIn.Service().RequestCount(std::string(c.installer) + "_unlock");
        EXPECT_EQ(h.DownloadPlugInUpdateAndInstall(), c.result);
        EXPECT_EQ(fStandIn.Service().RequestCount(c.installer) +
                      fStandIn.Service().RequestCount(std::string(c.installer) + "_unlock") - before,
                  c.requests);
        const fs::path updater = Support() / "Updater";
        if (*c.opened) {
            ASSERT_EQ(fOpened.size(), 1u);
            EXPECT_EQ(fOpened[0], (updater / c.opened).string());
        } else {
            EXPECT_TRUE(fOpened.empty());
        }
        if (c.keptAndTold) {
            ASSERT_EQ(fAlerts.size(), 1u);
            EXPECT_EQ(fAlerts[0].first, PGXUpdateAlert::kInstallerNotVerified);
            EXPECT_EQ(fAlerts[0].second, (updater / c.installer).string());
            EXPECT_TRUE(fs::is_regular_file(updater / c.installer));
        } else {
            EXPECT_TRUE(fAlerts.empty());
        }
        // Even the .msi row, refused before any request, has written IDAppPath.txt with the host
        // path, so the file is written before the installer name is checked.
        EXPECT_EQ(testsupport::ReadFile(updater / "IDAppPath.txt"), "/opt/host/headless-host");
    }
}
