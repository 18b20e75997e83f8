// The wall-art plug-in's usage events: each event's name and fields, the batch that carries
// them with the wall-art envelope, the switch by the update feed's "DownloadUrlsAlt", the
// bounded shut-down of a hanging sending run, and the wall-art sending run beside a book
// edition's run in one process against the stand-in.
#include <gtest/gtest.h>

#include <jansson.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../shared/events/EventsTestKit.h"
#include "host/HostSession.h"
#include "host/IdleTask.h"
#include "host/PlugIn.h"
#include "shared/events/PGXProjectObserverIdleTask.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/plugin/PGXStartupShutdown.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/service/PGXWallArtEvents.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;
using PGXWallArtEvents::UploadFile;

// The same prefix is passed to LoadResourceFolder and AddPlugIn in SetUp. The three factories sit
// at fixed offsets from it.
constexpr uint32 kPrefix = 0x184600;
// These are namespace-scope objects, so they are constructed before any test runs.
InterfaceFactory<PGXBookData> gBookData(kPrefix + 0x10);
InterfaceFactory<PGXStartupShutdown> gStartup(kPrefix + 0x06);
InterfaceFactory<PGXProjectObserverIdleTask> gIdleTask(kPrefix + 0x1B);

// The fields of each event of one batch (its JSON text), in order: "name key=value ...".
std::vector<std::string> BatchEvents(const std::string& batch) {
    // Each element of "events" holds a "data" object whose keys are event names, each mapping to
    // an object of fields. Fields are listed in the order json_object_foreach yields them, and a
    // non-string value is marked instead of dropped. Text that does not parse gives an empty list,
    // because jansson returns NULL for the missing "events" and an array size of zero for NULL.
    std::vector<std::string> out;
    PGXJsonRef doc(json_loads(batch.c_str(), 0, nullptr));
    size_t i;
    json_t* entry;
    json_array_foreach(json_object_get(doc.get(), "events"), i, entry) {
        const char* name;
        json_t* fields;
        json_object_foreach(json_object_get(entry, "data"), name, fields) {
            std::string e = name;
            const char* key;
            json_t* v;
            json_object_foreach(fields, key, v) e +=
                std::string(" ") + key + "=" + (json_is_string(v) ? json_string_value(v) : "<not a string>");
            out.push_back(e);
        }
    }
    return out;
}

std::string Line(const PGXWallArtEvent& e) {
    std::string s = e.name;
    for (const auto& [k, v] : e.fields) s += " " + k + "=" + v;
    return s;
}

// Empty arguments still produce their fields with empty values, as the second row shows. Passing
// false makes NewTemplate record result=error instead of success.
const struct EventRow {
    PGXWallArtEvent event;
    std::string expected;
} kEvents[] = {
    {PGXWallArtEvents::NewTemplate("kv-1", "portrait_8x10", "acrylic_gloss", "ann@x.test", "/home/a/Sea.indd",
                                   true),
     "newTemplate templateID=kv-1 artSize=portrait_8x10 materialType=acrylic_gloss tolvaUsername=ann@x.test "
     "saveFilePath=/home/a/Sea.indd result=success"},
    {PGXWallArtEvents::NewTemplate("kv-1", "s", "m", "", "", false),
     "newTemplate templateID=kv-1 artSize=s materialType=m tolvaUsername= saveFilePath= result=error"},
    {PGXWallArtEvents::UploadClicked("p-1", "portrait_8x10", "acrylic_gloss"),
     "uploadClicked projectID=p-1 artSize=portrait_8x10 materialType=acrylic_gloss"},
    {PGXWallArtEvents::PreflightScriptError("p-1"),
     "preflightScriptError projectID=p-1 result=Upload stopped. reason=JavaScript error."},
    {PGXWallArtEvents::PreflightBlockedUpload("p-1"),
     "preflightBlockedUpload projectID=p-1 result=Upload stopped. reason=Preflight prevented upload."},
    {PGXWallArtEvents::UserCancelledUpload("p-1", UploadFile::kJPEG),
     "userCancelledUpload projectID=p-1 result=JPEG upload cancelled. reason=JPEG upload cancelled by user "
     "pressing "
     "cancel button in upload dialog."},
    {PGXWallArtEvents::UserCancelledUpload("p-1", UploadFile::kReport),
     "userCancelledUpload projectID=p-1 result=Preflight data upload cancelled. reason=Preflight data upload "
     "cancelled by user pressing cancel button in upload dialog."},
    {PGXWallArtEvents::UploadFailed("p-1", UploadFile::kJPEG),
     "uploadFailed projectID=p-1 result=JPEG upload failed."},
    {PGXWallArtEvents::UploadFailed("p-1", UploadFile::kReport),
     "uploadFailed projectID=p-1 result=Preflight data upload failed."},
    {PGXWallArtEvents::UploadSuccess("p-1"), "uploadSuccess projectID=p-1 result=Wall art upload success."},
    {PGXWallArtEvents::UserOpenedLegacy(), "userOpenedLegacy details=WallArt"},
};

TEST(WallArtEventTable, EachEventsNameAndFieldsInOrder) {
    for (const auto& r : kEvents) EXPECT_EQ(Line(r.event), r.expected);
}

// A headless session with the wall-art session data, start-up service and idle task, the
// stand-in's events endpoint and CA file.
class WallArtEventsTest : public ::testing::Test {
protected:
    // The CA file of the local service fStandIn is copied into the data folder's Resources as
    // cacert.pem, so HTTPS to it can be verified. StartUp creates the event manager that
    // GetEventMgr returns, and every test uses that pointer.
    void SetUp() override {
        ASSERT_TRUE(fStandIn.Start());
        ASSERT_TRUE(fStandIn.WriteWallArtUrlOverrides(fHome.Desktop()));
        testsupport::WriteFile(
            fHome.LocalAppData() / "Panelcraft" / "Tolva Wall Art Data" / "Resources" / "cacert.pem",
            testsupport::ReadFile(fStandIn.CaFile()));
        std::string err;
        ASSERT_TRUE(fSession.LoadResourceFolder(PGX_SOURCE_DIR "/resources/wallart", kPrefix, err)) << err;
        ASSERT_TRUE(fSession.AddPlugIn(&fPlugIn, kPrefix, "Panelcraft",
                                       fHome.Root() / "plugins" / "libPanelcraft.so"));
        fSession.StartUp();
        fMgr = PGXFileUtils::GetEventMgr();
        ASSERT_NE(fMgr, nullptr);
    }
    void TearDown() override {
        // The session is shut down only once. A test that called ShutDown() itself has already set
        // fShutDown.
        if (!fShutDown) fSession.ShutDown();
    }
    void ShutDown() {
        fSession.ShutDown();
        fShutDown = true;
    }
    // This writes the cached update-check file that ApplyCachedFeedUsageEventsSwitch reads.
    void WriteFeed(const std::string& text) {
        testsupport::WriteFile(fHome.LocalAppData() / "Panelcraft" / "Last Update Check.xml", text);
    }

    testsupport::TempHome fHome;
    printservice::testing::StandIn fStandIn;
    PlugIn fPlugIn;
    host::Session fSession;
    PGXAnalyticsEventsMgr* fMgr = nullptr;
    bool fShutDown = false;
};

std::string Feed(const std::string& platforms) {
    return "<?xml version=\"1.0\"?>\n<TolvaIndesign>" + platforms + "</TolvaIndesign>";
}

TEST_F(WallArtEventsTest, TheFeedsDownloadUrlsAltSwitchesEventsOffAndItsAbsenceOn) {
    // The platform name is padded with spaces and is still taken as the Windows platform in the
    // rows below.
    const std::string win = "<Platform name=\" Win CC19 \"><PluginVersion>1.0.5.0</PluginVersion>";
    const std::string alt = "<DownloadUrlsAlt><en>https://127.0.0.1:9/alt</en></DownloadUrlsAlt>";
    // before is the flag set beforehand, decided is the return value, and after is the flag
    // afterwards. Whenever decided is false, after equals before, so an undecided feed leaves the
    // flag alone. Only the DownloadUrlsAlt of the Windows platform counts.
    const struct {
        const char* name;
        std::string feed;
        bool before;
        bool decided;
        bool after;
    } rows[] = {
        {"no DownloadUrlsAlt: on", Feed(win + "</Platform>"), false, true, true},
        {"DownloadUrlsAlt: off", Feed(win + alt + "</Platform>"), true, true, false},
        {"DownloadUrlsAlt of another platform does not count",
         Feed("<Platform name=\"Mac CC19\">" + alt + "</Platform>" + win + "</Platform>"), false, true, true},
        {"no Windows platform: unchanged (on)", Feed("<Platform name=\"Mac CC19\"></Platform>"), true, false,
         true},
        {"no Windows platform: unchanged (off)", Feed("<Platform name=\"Mac CC19\">" + alt + "</Platform>"),
         false, false, false},
        {"not XML: unchanged", "<TolvaIndesign><Platform", true, false, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Fetched and cached feeds decide alike.
        PGXFileUtils::SetDoAnalyticsFlag(r.before);
        EXPECT_EQ(PGXFileUtils::ApplyFeedUsageEventsSwitch(r.feed), r.decided);
        EXPECT_EQ(PGXFileUtils::GetDoAnalyticsFlag(), r.after);
        PGXFileUtils::SetDoAnalyticsFlag(r.before);
        WriteFeed(r.feed);
        EXPECT_EQ(PGXFileUtils::ApplyCachedFeedUsageEventsSwitch(), r.decided);
        EXPECT_EQ(PGXFileUtils::GetDoAnalyticsFlag(), r.after);
    }
    std::filesystem::remove(fHome.LocalAppData() / "Panelcraft" / "Last Update Check.xml");
    // With no cached file nothing is decided.
    EXPECT_FALSE(PGXFileUtils::ApplyCachedFeedUsageEventsSwitch());

    // Switched off: the idle task does not start and no event is kept.
    ASSERT_TRUE(PGXFileUtils::ApplyFeedUsageEventsSwitch(Feed(win + alt + "</Platform>")));
    // With events switched off, the idle task does not start and Send keeps nothing.
    PGXFileUtils::DoStartEventMgrIdleTask();
    EXPECT_FALSE(fMgr->IsIdleTaskStarted());
    PGXWallArtEvents::Send(PGXWallArtEvents::UserOpenedLegacy());
    EXPECT_EQ(fMgr->GetPendingEventCount(), 0u);
    // Switched on: the start-up event, then every event sent.
    ASSERT_TRUE(PGXFileUtils::ApplyFeedUsageEventsSwitch(Feed(win + "</Platform>")));
    PGXFileUtils::DoStartEventMgrIdleTask();
    EXPECT_TRUE(fMgr->IsIdleTaskStarted());
    PGXWallArtEvents::Send(PGXWallArtEvents::UserOpenedLegacy());
    // The count is 2: the start-up event queued when the idle task starts, plus the one sent.
    EXPECT_EQ(fMgr->GetPendingEventCount(), 2u);
    // Off again: what comes later is dropped.
    ASSERT_TRUE(PGXFileUtils::ApplyFeedUsageEventsSwitch(Feed(win + alt + "</Platform>")));
    PGXWallArtEvents::Send(PGXWallArtEvents::UserOpenedLegacy());
    // Switching off leaves the two pending events in place and drops only what is sent afterwards.
    EXPECT_EQ(fMgr->GetPendingEventCount(), 2u);
}

TEST_F(WallArtEventsTest, EveryEventGoesOutInOneBatchWithTheWallArtEnvelope) {
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    ASSERT_TRUE(fMgr->IsIdleTaskStarted());
    EXPECT_EQ(fMgr->GetEventsURL(), fStandIn.Url() + "/notice");
    for (const auto& r : kEvents) PGXWallArtEvents::Send(r.event);

    // The idle task starts the sending run 6 s after it was installed.
    fSession.Scheduler().Advance(6000);
    // WaitForSendingRun returns once the run has finished, so the notices read next are complete.
    fMgr->WaitForSendingRun();
    const auto notices = fStandIn.Service().Notices();
    ASSERT_EQ(notices.size(), 1u);
    PGXJsonRef doc(json_loads(notices[0].c_str(), 0, nullptr));
    ASSERT_TRUE(doc);
    // The envelope's keys must come in exactly this order, and at guards against extra keys.
    const char* keys[] = {"branch", "build", "commit", "context", "events", "instance_id", "version"};
    const char* key;
    json_t* v;
    size_t at = 0;
    json_object_foreach(doc.get(), key, v) {
        ASSERT_LT(at, std::size(keys));
        EXPECT_STREQ(key, keys[at++]);
    }
    EXPECT_STREQ(json_string_value(json_object_get(doc.get(), "branch")), "production");
    EXPECT_STREQ(json_string_value(json_object_get(doc.get(), "build")), "001");
    EXPECT_STREQ(json_string_value(json_object_get(doc.get(), "context")), "Adobe InDesign Wall Art Plugin");
    EXPECT_STREQ(json_string_value(json_object_get(doc.get(), "commit")), "9999999");
    const std::string version = json_string_value(json_object_get(doc.get(), "version"));
    EXPECT_EQ(version.rfind("1.0.5.0d", 0), 0u) << version;
    EXPECT_NE(version.find(" (Win 2024 64-Bit)"), std::string::npos) << version;

    const std::vector<std::string> events = BatchEvents(notices[0]);
    // The batch holds one event more than the table because the start-up event comes first.
    ASSERT_EQ(events.size(), std::size(kEvents) + 1);
    EXPECT_EQ(events[0].rfind("startupEnviron osVersion=", 0), 0u) << events[0];
    EXPECT_NE(events[0].find(" indesignInfo="), std::string::npos);
    EXPECT_NE(events[0].find(" locales-KVRN/ID/OS="), std::string::npos);
    // No "Projects.xml" yet: the wall-art count is -1.
    EXPECT_NE(events[0].find(" numProjectsInList=-1"), std::string::npos) << events[0];
    for (size_t i = 0; i < std::size(kEvents); ++i) EXPECT_EQ(events[i + 1], kEvents[i].expected);
}

TEST_F(WallArtEventsTest, AnUnreadableProjectsFileCountsAsMinusOne) {
    // A truncated Projects.xml counts the same as a missing one.
    testsupport::WriteFile(fHome.LocalAppData() / "Panelcraft" / "Projects.xml", "<ProjectItems><Project");
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    auto script = std::make_shared<eventskit::Script>();
    fMgr->SetTransportFactory(eventskit::Factory(script));
    fSession.Scheduler().Advance(6000);
    fMgr->WaitForSendingRun();
    ASSERT_EQ(script->bodies.size(), 1u);
    // The first five characters of each recorded body come before the JSON there, so they are cut
    // off before parsing.
    const auto events = BatchEvents(script->bodies[0].substr(5));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find(" numProjectsInList=-1"), std::string::npos) << events[0];
}

// A batch the endpoint does not take (404) is dropped, logged in two lines, and the interval
// goes back to the shortest as after a success.
TEST_F(WallArtEventsTest, ARefusedBatchIsLoggedAndNotSentAgain) {
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    auto script = std::make_shared<eventskit::Script>();
    // The scripted transport uses one result per attempt. The first leaves the batch queued and
    // doubles the multiplier, and the second, an HTTP 404, drops the batch.
    script->results = {{7, 0, ""}, {0, 404, ""}};
    fMgr->SetTransportFactory(eventskit::Factory(script));
    fSession.Scheduler().Advance(6000);  // unreachable: the batch stays, the interval grows
    fMgr->WaitForSendingRun();
    EXPECT_EQ(fMgr->GetIdleLoopWaitTimeMultiplier(), 2);
    EXPECT_EQ(fMgr->GetSendQueueSize(), 1u);
    fSession.Scheduler().Advance(20000);  // refused: dropped
    fMgr->WaitForSendingRun();
    EXPECT_EQ(fMgr->GetIdleLoopWaitTimeMultiplier(), 1);
    EXPECT_EQ(fMgr->GetSendQueueSize(), 0u);
    fSession.Scheduler().Advance(20000);  // nothing left to send
    fMgr->WaitForSendingRun();
    // There are two bodies because the third advance found nothing to send.
    EXPECT_EQ(script->bodies.size(), 2u);
    const std::string log =
        testsupport::ReadFile(fHome.LocalAppData() / "Panelcraft" / "Panelcraft_2024.log");
    const std::string url = fStandIn.Url() + "/notice";
    EXPECT_NE(
        log.find(
            "Failed: HTTP status code of 404 in PGXAnalyticsEventsMgr::SetIdleLoopWaitTimeMultiplier()."),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("   URL: " + url), std::string::npos) << log;
    // The second line holds the label only.
    EXPECT_NE(log.find("_w]    URL: \r"), std::string::npos) << log;
}

// The transport never returns, so ShutDown has to end the run itself. LiveSendingRuns is a
// process-wide count, which is why it can still be read after the manager is gone.
TEST_F(WallArtEventsTest, ShutDownEndsAHangingRunBeforeTheManagerGoes) {
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    auto script = std::make_shared<eventskit::Script>();
    script->hang = true;
    fMgr->SetTransportFactory(eventskit::Factory(script));
    fSession.Scheduler().Advance(6000);
    // Six seconds in, the run has started and is stuck in the hanging transport.
    ASSERT_TRUE(fMgr->IsUploadThreadRunning());
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 1);
    ShutDown();
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 0);
    EXPECT_EQ(fSession.Scheduler().InstalledCount(), 0u);
    EXPECT_EQ(PGXFileUtils::GetEventMgr(), nullptr);
}

// The wall-art run and a book edition's run post at the same time, each logging from its own
// thread; both batches arrive with their own envelope.
TEST_F(WallArtEventsTest, BesideTheBookEditionsRunInOneProcess) {
    auto bookLog = std::make_shared<eventskit::Recorder>();
    auto knobs = std::make_shared<eventskit::Knobs>();
    knobs->marker = true;  // the book run keeps debug lines as well
    PGXEventsEdition bookEdition = eventskit::BookEdition(bookLog, knobs);
    const std::string notice = fStandIn.Url() + "/notice";
    const std::string ca = fStandIn.CaFile();
    // The book edition posts to the same endpoint and trusts the same CA as the wall-art manager.
    bookEdition.eventsURL = [notice] { return notice; };
    bookEdition.caCertPath = [ca] { return ca; };
    // This second manager is started by hand, unlike the wall-art one, which the session creates
    // at start-up.
    PGXAnalyticsEventsMgr book(bookEdition);
    book.SetEventsURL();
    book.SetIsEnabled(true);
    book.StartIdleTask();

    testsupport::WriteFile(fHome.Desktop() / "debug_KVRN_log_ct_analytics_msgs.txt", "");
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    // Each round queues one event on each manager. The book run starts directly, while the
    // wall-art run starts from the scheduler advance. Both are waited for before the next round,
    // so each round yields one batch per manager.
    for (int round = 0; round < 3; ++round) {
        PGXWallArtEvents::Send(PGXWallArtEvents::UploadClicked("p-" + std::to_string(round), "s", "m"));
        book.AddEvent("uploadClicked", eventskit::Field("projectID", "b"));
        book.StartUploadThread();
        fSession.Scheduler().Advance(8000);
        book.WaitForSendingRun();
        fMgr->WaitForSendingRun();
        EXPECT_FALSE(book.IsUploadThreadRunning());
        EXPECT_FALSE(fMgr->IsUploadThreadRunning());
    }
    int wallArt = 0, books = 0;
    for (const auto& n : fStandIn.Service().Notices()) {
        PGXJsonRef doc(json_loads(n.c_str(), 0, nullptr));
        const std::string build = json_string_value(json_object_get(doc.get(), "build"));
        (build == "001" ? wallArt : books) += 1;
    }
    EXPECT_EQ(books, 3);
    EXPECT_EQ(wallArt, 3);
    // The book run's lines are held until WriteLogMessages hands them to the recorder.
    EXPECT_TRUE(book.HasLogMessagesToWrite());
    book.WriteLogMessages();
    EXPECT_FALSE(bookLog->Lines().empty());
}

}  // namespace
