/*
 * Implements the UpdateHandlerTest fixture. Env() wires every PGXUpdateEnv callback to fixture
 * fields, so a test drives the handler through a settable clock (fClock), an in-memory updater
 * log, canned answers and a countable progress bar, and then reads back what was logged, alerted,
 * asked or opened. Updater log lines are stamped by UpdaterLine with the current fClock, and
 * CheckFeedCacheWindow compares against them to tell a fetch from a cache read. MakeZip writes
 * archives for the handler to fetch, and the data-folder helpers check what an update left behind.
 * SetUp starts fStandIn first, because the feed URLs and CA file come from it.
 */
#include "UpdateHandlerFixture.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <ctime>

// Formats seconds since the epoch as UTC "YYYY-MM-DD HH:MM:SS"; 0 gives "1970-01-01 00:00:00". The
// 32-byte buffer holds the 19 characters and the terminator.
std::string TimeText(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

namespace {

// Returns the hours from a to b, negative when b is earlier: 00:00:00 and 01:30:00 on the same day
// give 1.5. Text shorter than 19 characters or not in the format gives -1.0, the same value as a
// real gap of one hour back.
double Hours(const std::string& a, const std::string& b) {
    std::tm ta{}, tb{};
    if (a.size() < 19 || b.size() < 19 || !strptime(a.c_str(), "%Y-%m-%d %H:%M:%S", &ta) ||
        !strptime(b.c_str(), "%Y-%m-%d %H:%M:%S", &tb)) {
        return -1.0;
    }
    return static_cast<double>(timegm(&tb) - timegm(&ta)) / 3600.0;
}

// All bars share the counter behind fAsksLeft. A negative count never cancels, zero cancels on
// every ask, and a count of n lets n asks pass before cancelling.
class FakeBar : public PGXProgress {
public:
    FakeBar(int* asksLeft) : fAsksLeft(asksLeft) {}
    void SetPosition(int32_t) override {}
    bool WasCancelled(bool) override {
        if (*fAsksLeft < 0) return false;
        if (*fAsksLeft == 0) return true;
        --*fAsksLeft;
        return false;
    }
    void Abort() override {}

private:
    int* fAsksLeft;
};

}  // namespace

std::string MakeZip(const std::filesystem::path& where, const std::vector<ZipEntry>& entries) {
    std::filesystem::create_directories(where.parent_path());
    int err = 0;
    // ZIP_TRUNCATE starts from an empty archive even if the file exists; if it cannot be opened
    // the result is empty text.
    zip_t* za = zip_open(where.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!za) return {};
    for (const ZipEntry& e : entries) {
        // With freep 0 the source borrows e.content without copying. This works because entries
        // outlive zip_close, where libzip reads the data.
        zip_source_t* src = zip_source_buffer(za, e.content.data(), e.content.size(), 0);
        const zip_int64_t i = zip_file_add(za, e.name.c_str(), src, ZIP_FL_ENC_RAW | ZIP_FL_OVERWRITE);
        if (i >= 0 && e.link) {
            // Link entries get the Unix symlink mode in the upper 16 bits of the external
            // attributes, so an extractor sees them as links. ZIP_FL_OVERWRITE makes a repeated
            // name replace the earlier entry.
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    zip_close(za);
    return testsupport::ReadFile(where);
}

void UpdateHandlerTest::SetUp() { ASSERT_TRUE(fStandIn.Start()); }

// Switches to the Panelcraft edition and rules and sets the running and logged versions together.
// Env() copies edition and rules when called, so it must be called after this.
void UpdateHandlerTest::UseWallArtEdition() {
    fEdition = &pgx::kPanelcraft;
    fRules = PGXUpdateRules::Panelcraft();
    fRunningVersion = "1.0.5.0d1";
    fLogVersion = "1.0.5.0d1";
}

// For each case, a first handler fetches the feed at start and caches it. A second handler then
// runs c.secondsLater seconds on, and the change in feed requests shows whether it fetched again
// or read the cache.
void UpdateHandlerTest::CheckFeedCacheWindow(const std::vector<FeedCacheCase>& cases,
                                             const FeedCacheRules& rules) {
    auto feedRequests = [&] { return fStandIn.Service().RequestCount(rules.feedRequest); };
    const int64_t start = fClock;
    for (const FeedCacheCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the cache and resetting log, clock and overrides makes every case begin with an
        // uncached fetch at the same moment.
        std::filesystem::remove(CachedFeed());
        fUpdaterLog.clear();
        fClock = start;
        fOverrides = false;
        {
            const int before = feedRequests();
            PGXUpdateHandler first(Env());
            EXPECT_TRUE(first.IsValid());
            EXPECT_EQ(feedRequests(), before + 1);
            ASSERT_TRUE(std::filesystem::is_regular_file(CachedFeed()));
            ASSERT_EQ(fUpdaterLog, std::vector<std::string>{UpdaterLine(start, "success")});
        }
        // Lets a case put a failure line ahead of the success line, to test a log whose first line
        // reports a failure.
        if (c.firstLineFail) fUpdaterLog.insert(fUpdaterLog.begin(), UpdaterLine(start, "fail"));
        const std::vector<std::string> logBefore = fUpdaterLog;
        fClock = start + c.secondsLater;
        fOverrides = c.overrides;
        const int before = feedRequests();
        PGXUpdateHandler second(Env());
        EXPECT_TRUE(second.IsValid());
        EXPECT_EQ(feedRequests(), before + (c.network ? 1 : 0));
        if (c.network) {
            EXPECT_EQ(fUpdaterLog, std::vector<std::string>{UpdaterLine(fClock, "success")});
        } else if (rules.cachedReadMessage) {
            ASSERT_FALSE(fUpdaterLog.empty());
            EXPECT_EQ(fUpdaterLog.back(), UpdaterLine(fClock, rules.cachedReadMessage));
        } else {
            // Reading the cache leaves the updater log as it was.
            EXPECT_EQ(fUpdaterLog, logBefore);
        }
        // An empty dataArchiveURL in the rules only asks that some URL was read.
        if (rules.dataArchiveURL.empty()) {
            EXPECT_FALSE(second.GetDataArchiveURL().empty());
        } else {
            EXPECT_EQ(second.GetDataArchiveURL(), rules.dataArchiveURL);
        }
    }
}

void UpdateHandlerTest::CacheFeed(bool broken) {
    PGXUpdateHandler earlier(Env());
    ASSERT_TRUE(earlier.IsValid());
    if (broken) testsupport::WriteFile(CachedFeed(), "<TolvaIndesign><Platform");
}

std::string UpdateHandlerTest::UpdaterLine(int64_t seconds, const std::string& message) const {
    return TimeText(seconds) + " [" + fLogVersion + "_w] " + message;
}

// Every callback captures this, so the env must not outlive the fixture. Fields such as fClock,
// fAnswers and fRunningVersion are read when a callback runs, while edition, rules and sign
// settings are copied now.
PGXUpdateEnv UpdateHandlerTest::Env() {
    PGXUpdateEnv env;
    env.edition = fEdition;
    env.rules = fRules;
    // The signature read mode follows the edition, matching the two settings PSSignTool is tested
    // with.
    env.sign = fEdition->textModeSignatureReads ? PSSignSettings::Panelcraft(nullptr) : PSSignSettings::Leafcraft(nullptr);
    env.log = [this](const std::string& l) { fLog.push_back(l); };
    // startNew clears the log before appending, so only the latest run's lines remain.
    env.updaterLog = [this](const std::string& m, bool startNew) {
        if (startNew) fUpdaterLog.clear();
        fUpdaterLog.push_back(UpdaterLine(fClock, m));
    };
    env.readUpdaterLog = [this](std::vector<std::string>& lines) {
        lines = fUpdaterLog;
        return true;
    };
    env.updaterLogValid = [this] { return fUpdaterLogValid; };
    env.nowDateTimeStr = [this] { return TimeText(fClock); };
    env.hoursBetween = &Hours;
    env.supportFolder = [this](std::string& p) {
        p = Support().string();
        return 0;
    };
    env.dataFolder = [this](std::string& p) {
        p = DataFolder().string();
        return 0;
    };
    env.runningVersion = [this] { return fRunningVersion; };
    env.uiLanguageId = [this] { return fUILanguage; };
    env.caFile = [this] { return fStandIn.CaFile(); };
    env.setAnalyticsFlag = [this](bool on) { fAnalyticsFlag = on ? 1 : 0; };
    env.appPath = [] { return std::string("/opt/host/headless-host"); };
    // Fails when fHasBookData is off. Wall art gets its own feed and no volume discounts URL.
    env.bookData = [this](PGXUpdateURLs& u) {
        if (!fHasBookData) return false;
        const bool wallArt = fEdition == &pgx::kPanelcraft;
        u.updatesFileURL = wallArt ? fStandIn.WallArtFeedUrl() : fStandIn.FeedUrl();
        if (!wallArt) u.volumeDiscountsURL = fStandIn.Url() + "/api/v4/volume_prices";
        u.overridesEnabled = fOverrides;
        u.downloadUpdaterURL = fDownloadUpdaterURL;
        return true;
    };
    env.alert = [this](PGXUpdateAlert a, const std::string& text) { fAlerts.emplace_back(a, text); };
    // Each question is recorded in fAsked before its canned answer from fAnswers is returned.
    env.ask = [this](PGXUpdateQuestion q) {
        fAsked.push_back(q);
        return fAnswers[q];
    };
    env.progress = [this](const std::string& title, const std::string&, bool) -> std::unique_ptr<PGXProgress> {
        fBars.push_back(title);
        return std::make_unique<FakeBar>(&fCancelAfterAsks);
    };
    env.openFile = [this](const std::string& p) {
        fOpened.push_back(p);
        return true;
    };
    // The first read gives 1000, and read k (k of 1 or more) gives 1000 + fMonoOnce + fMonoStep*k.
    // With fMonoOnce 5 and fMonoStep 2, the reads give 1000, 1007, 1009.
    env.monotonicSeconds = [this]() {
        const int64_t v = 1000 + (fMonoReads > 0 ? fMonoOnce : 0) + fMonoStep * fMonoReads;
        ++fMonoReads;
        return v;
    };
    return env;
}

bool UpdateHandlerTest::Logged(const std::string& line) const {
    return std::find(fLog.begin(), fLog.end(), line) != fLog.end();
}

bool UpdateHandlerTest::LoggedPart(const std::string& part) const {
    return std::any_of(fLog.begin(), fLog.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

void UpdateHandlerTest::MakeOldDataFolder() {
    testsupport::WriteFile(DataFolder() / "old-marker.txt", "old");
    // Writes a marker and a data version of "0", so the folder reads as older data that an update
    // should replace.
    testsupport::WriteFile(DataFolder() / fEdition->dataVersionFileName, "0");
}

bool UpdateHandlerTest::OldDataFolderIntact() const {
    return testsupport::ReadFile(DataFolder() / "old-marker.txt") == "old";
}

// True only when none of the hidden .staging, .new and .old folders beside the data folder exist.
// The error_code form of exists treats an error as absent.
bool UpdateHandlerTest::NoLeftovers() const {
    std::error_code ec;
    const std::string name = fEdition->dataFolderName;
    return !std::filesystem::exists(Support() / ("." + name + ".staging"), ec) &&
           !std::filesystem::exists(Support() / ("." + name + ".new"), ec) &&
           !std::filesystem::exists(Support() / ("." + name + ".old"), ec);
}
