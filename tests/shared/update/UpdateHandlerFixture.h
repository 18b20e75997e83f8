// A fake plug-in around PGXUpdateHandler: a stand-in service, a temporary home, a scripted
// clock, recorded log lines, alerts, questions, progress bars and opened files. The book
// plug-in's edition and rules unless a test sets fEdition and fRules (UseWallArtEdition).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/update/PGXUpdateHandler.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"

struct ZipEntry {
    std::string name;
    std::string content;
    bool link = false;  // a symbolic link whose target is content
};
// Writes an archive with exactly these entries (names as given, also unsafe ones).
std::string MakeZip(const std::filesystem::path& where, const std::vector<ZipEntry>& entries);

// One case of the feed cache's time window: a first handler fetches the feed, a second one
// comes secondsLater and either reads the cached copy or asks the network again.
struct FeedCacheCase {
    const char* name;
    int64_t secondsLater;
    bool overrides;      // the URL override file is in force for the second handler
    bool firstLineFail;  // the updater log's first line says "fail" before the second handler
    bool network;        // the second handler fetches the feed
};
// What an edition does around the cached copy.
struct FeedCacheRules {
    std::string feedRequest;        // the stand-in's request name of the edition's feed
    const char* cachedReadMessage;  // the updater log line reading the cache appends (nullptr: none)
    std::string dataArchiveURL;     // the data archive the feed gives ("": any, but not empty)
};

class UpdateHandlerTest : public ::testing::Test {
public:  // the case tables of the tests reach the fixture through lambdas
    void SetUp() override;

    PGXUpdateEnv Env();
    // The wall-art plug-in's edition, rules, running version and stand-in feed.
    void UseWallArtEdition();
    std::filesystem::path Support() const { return fHome.LocalAppData() / fEdition->productFolder; }
    std::filesystem::path DataFolder() const { return Support() / fEdition->dataFolderName; }
    std::filesystem::path CachedFeed() const { return Support() / "Last Update Check.xml"; }
    std::filesystem::path CachedVolume() const { return Support() / "Last Volume Prices.xml"; }
    // An updater log line as the fake writes it: "<time> [<version>_w] <message>".
    std::string UpdaterLine(int64_t seconds, const std::string& message) const;
    bool Logged(const std::string& line) const;
    bool LoggedPart(const std::string& part) const;
    // An old data folder with a marker file that must survive every failed install.
    void MakeOldDataFolder();
    bool OldDataFolderIntact() const;
    // No staging or old copies are left beside the data folder.
    bool NoLeftovers() const;
    // Runs each case from an empty cache and updater log and checks the requests, the updater
    // log and the feed read.
    void CheckFeedCacheWindow(const std::vector<FeedCacheCase>& cases, const FeedCacheRules& rules);
    // A handler fetches the feed into the cache; broken: the cached copy is then cut short.
    void CacheFeed(bool broken);

    testsupport::TempHome fHome;
    printservice::testing::StandIn fStandIn;

    const pgx::Edition* fEdition = &pgx::kLeafcraft;
    PGXUpdateRules fRules = PGXUpdateRules::Leafcraft();
    std::string fLogVersion = "2.10.7.0d1";  // the version text of the updater log lines

    // What the fake plug-in records and answers.
    std::vector<std::string> fLog;
    std::vector<std::string> fUpdaterLog;  // lines "<time> [v_w] <message>"
    bool fUpdaterLogValid = true;
    int64_t fClock = 1800000000;  // seconds (the local time text is made from it as UTC)
    std::string fRunningVersion = "2.10.7.0d1";
    int32_t fUILanguage = 1;
    bool fHasBookData = true;
    bool fOverrides = false;
    std::string fDownloadUpdaterURL;
    std::vector<std::pair<PGXUpdateAlert, std::string>> fAlerts;
    std::map<PGXUpdateQuestion, bool> fAnswers;
    std::vector<PGXUpdateQuestion> fAsked;
    std::vector<std::string> fOpened;
    int fAnalyticsFlag = -1;  // -1 never set
    // Progress: the bar cancels when WasCancelled has been asked this many times (-1 never).
    int fCancelAfterAsks = -1;
    std::vector<std::string> fBars;  // title keys of the bars shown
    // Stall clock: after the first reading it is fMonoOnce seconds later, and every reading
    // adds fMonoStep seconds more.
    int64_t fMonoOnce = 0;
    int64_t fMonoStep = 0;
    int64_t fMonoReads = 0;
};

std::string TimeText(int64_t seconds);
