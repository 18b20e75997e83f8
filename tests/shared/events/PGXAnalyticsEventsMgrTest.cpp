/*
 * Drives PGXAnalyticsEventsMgr through a scripted transport: events are accepted only once the
 * manager is enabled and its idle task is installed, BuildEventSets turns pending events into
 * sets, and each sending run posts queued sets as "data=" followed by the set's JSON, one POST per
 * set. Tests cover batching and the 50-set cap, the back-off multiplier after each outcome, debug
 * lines held until WriteLogMessages, and stopping a run that hangs in a POST.
 */
#include "shared/events/PGXAnalyticsEventsMgr.h"

#include <gtest/gtest.h>

#include <chrono>

#include "EventsTestKit.h"

namespace {

using eventskit::Knobs;
using eventskit::Recorder;
using eventskit::Script;

using eventskit::Field;

// rfind at position 0 only tests for the "data=" prefix; the JSON parsed starts after those five
// characters, and json_loads gives null for text that is not JSON.
PGXJsonRef ParseBody(const std::string& body) {
    EXPECT_EQ(body.rfind("data=", 0), 0u) << body;
    return PGXJsonRef(json_loads(body.c_str() + 5, 0, nullptr));
}

// The names of the events in one posted body, in order.
std::vector<std::string> EventNames(const std::string& body) {
    EXPECT_EQ(body.rfind("data=", 0), 0u) << body;
    return eventskit::EventNames(body.substr(5));
}

struct EventsMgrTest : ::testing::Test {
    std::shared_ptr<Recorder> log = std::make_shared<Recorder>();
    std::shared_ptr<Knobs> knobs = std::make_shared<Knobs>();
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<PGXAnalyticsEventsMgr> mgr;

    // The old manager goes first, so any run it still has ends before fresh objects replace the
    // ones it uses; the table tests call SetUp again per case for a clean start.
    void SetUp() override {
        mgr.reset();
        log = std::make_shared<Recorder>();
        knobs = std::make_shared<Knobs>();
        script = std::make_shared<Script>();
        mgr = std::make_unique<PGXAnalyticsEventsMgr>(eventskit::BookEdition(log, knobs));
        mgr->SetTransportFactory(eventskit::Factory(script));
        mgr->SetEventsURL();
    }
    // Events on and the idle task installed, with the start-up event taken out of the way.
    void Accepting() {
        mgr->SetIsEnabled(true);
        mgr->StartIdleTask();
        ASSERT_TRUE(mgr->IsIdleTaskStarted());
        mgr->BuildEventSets();
        Run();
        std::lock_guard<std::mutex> g(script->lock);
        script->bodies.clear();
    }
    // One sending run, start to end.
    void Run() {
        mgr->StartUploadThread();
        mgr->WaitForSendingRun();
        EXPECT_FALSE(mgr->IsUploadThreadRunning());
    }
    // BuildEventSets after each add gives every name its own set, e.g. {"a", "b"} makes two sets
    // and two POSTs.
    void QueueSets(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            mgr->AddEvent(n, Field("k", n));
            mgr->BuildEventSets();
        }
    }
    std::vector<std::string> Bodies() {
        // Copied under the script's lock because the transport appends bodies from the upload
        // thread.
        std::lock_guard<std::mutex> g(script->lock);
        return script->bodies;
    }
};

// Events added while disabled or before the idle task are not kept even as pending; startupEnviron
// leads the first body, and the second start adds no second one.
TEST_F(EventsMgrTest, EventsBeforeTheIdleTaskAreDroppedAndStartupEnvironComesFirst) {
    mgr->AddEvent("tooEarly", Field("k", "v"));  // disabled, no task
    mgr->SetIsEnabled(true);
    mgr->AddEvent("stillTooEarly", Field("k", "v"));  // enabled, no task
    EXPECT_EQ(mgr->GetPendingEventCount(), 0u);

    mgr->StartIdleTask();
    mgr->AddEvent("afterStart", Field("k", "v"));
    mgr->StartIdleTask();  // a second start changes nothing
    Run();

    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(EventNames(bodies[0]), (std::vector<std::string>{"startupEnviron", "afterStart"}));
    PGXJsonRef doc = ParseBody(bodies[0]);
    json_t* env = json_object_get(
        json_object_get(json_array_get(json_object_get(doc.get(), "events"), 0), "data"), "startupEnviron");
    // JSON_COMPACT leaves out spaces; numProjects 3 is sent as the text "3". json_dumps allocates,
    // hence the free below.
    char* text = json_dumps(env, JSON_COMPACT);
    EXPECT_STREQ(text,
                 "{\"osVersion\":\"Linux 6.1\",\"indesignInfo\":\"Headless Host 19.0\","
                 "\"locales-LKF/ID/OS\":\"enUS/deDE/frFR\",\"numProjectsInList\":\"3\"}");
    free(text);
}

TEST_F(EventsMgrTest, IdleTaskThatCannotBeInstalledIsLoggedAndAcceptsNothing) {
    knobs->taskInstalls = false;
    mgr->SetIsEnabled(true);
    mgr->StartIdleTask();
    EXPECT_FALSE(mgr->IsIdleTaskStarted());
    EXPECT_EQ(log->Lines(), std::vector<std::string>{"Idle task failed to start"});
    mgr->AddEvent("x", Field("k", "v"));
    EXPECT_EQ(mgr->GetPendingEventCount(), 0u);
}

// Disabling only stops new events; one already pending still goes out in the next run.
TEST_F(EventsMgrTest, DisablingDropsNewEventsButSendsWhatIsPending) {
    Accepting();
    mgr->AddEvent("pending", Field("k", "v"));
    mgr->SetIsEnabled(false);
    mgr->AddEvent("dropped", Field("k", "v"));
    Run();
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(EventNames(bodies[0]), std::vector<std::string>{"pending"});
}

// The time knob reads "added" while events are added and changes before BuildEventSets, so every
// timestamp equal to the later value shows the stamp is taken at batching.
TEST_F(EventsMgrTest, EventsOfOneMomentGoIntoOneSetStampedAtBatching) {
    Accepting();
    knobs->time = "added";
    std::vector<std::string> added;
    for (int i = 0; i < 10; ++i) {
        added.push_back("e" + std::to_string(i));
        mgr->AddEvent(added.back(), Field("n", added.back().c_str()));
    }
    knobs->time = "2026-03-01T10:20:38+01:00";
    mgr->BuildEventSets();
    EXPECT_EQ(mgr->GetNewEventSetCount(), 1u);
    Run();
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(EventNames(bodies[0]), added);
    PGXJsonRef doc = ParseBody(bodies[0]);
    size_t i;
    json_t* entry;
    json_array_foreach(json_object_get(doc.get(), "events"), i, entry) {
        EXPECT_STREQ(json_string_value(json_object_get(entry, "timestamp")), "2026-03-01T10:20:38+01:00");
    }
}

// Three sets need three POSTs, all in one run, oldest first; afterwards neither the send queue nor
// the new sets hold anything.
TEST_F(EventsMgrTest, ThreeQueuedSetsGoOutOldestFirstInOneRun) {
    Accepting();
    QueueSets({"first", "second", "third"});
    EXPECT_EQ(mgr->GetNewEventSetCount(), 3u);
    Run();
    const auto bodies = Bodies();
    ASSERT_EQ(bodies.size(), 3u);
    EXPECT_EQ(EventNames(bodies[0]), std::vector<std::string>{"first"});
    EXPECT_EQ(EventNames(bodies[1]), std::vector<std::string>{"second"});
    EXPECT_EQ(EventNames(bodies[2]), std::vector<std::string>{"third"});
    EXPECT_EQ(mgr->GetSendQueueSize(), 0u);
    EXPECT_EQ(mgr->GetNewEventSetCount(), 0u);
}

// At the cap the 51st event is neither made into a set nor kept pending; a run that moves the 50
// out frees room again.
TEST_F(EventsMgrTest, AtMostFiftyUnsentSetsAreKept) {
    Accepting();
    for (int i = 0; i < 50; ++i) QueueSets({"e"});
    EXPECT_EQ(mgr->GetNewEventSetCount(), 50u);
    mgr->AddEvent("overflow", Field("k", "v"));
    mgr->BuildEventSets();
    EXPECT_EQ(mgr->GetNewEventSetCount(), 50u);
    EXPECT_EQ(mgr->GetPendingEventCount(), 0u);
    // Once they have moved on to the send queue, new sets are built again.
    Run();
    EXPECT_EQ(Bodies().size(), 50u);
    QueueSets({"again"});
    EXPECT_EQ(mgr->GetNewEventSetCount(), 1u);
}

// The back-off multiplier and the queue after runs with given outcomes.
TEST_F(EventsMgrTest, BackOffTable) {
    // Each result is a transport code, an HTTP status and an error text; a code of 0 with 200 or
    // 202 counts as delivered.
    const PGXEventsPostResult ok{0, 200, ""}, accepted{0, 202, ""}, refused{7, 0, ""}, timedOut{28, 0, ""},
        noHost{6, 0, ""}, tlsFail{35, 0, "TLS connect error"}, status500{0, 500, ""};
    struct Case {
        const char* name;
        std::vector<int> queueBefore;              // sets queued before each run
        std::vector<PGXEventsPostResult> answers;  // one per POST, in order
        int runs;
        std::vector<int32_t> multipliers;  // after each run
        size_t queueLeft;
        size_t posts;
    };
    // With one set kept queued, every run posts once and is refused: 35 runs give multipliers 2 up
    // to 33, then 32, 33, 32.
    std::vector<PGXEventsPostResult> unreachable35(35, refused);
    std::vector<int32_t> rising;
    for (int m = 2; m <= 33; ++m) rising.push_back(m);
    rising.insert(rising.end(), {32, 33, 32});
    // 32 time-outs raise the multiplier from 2 to 33; the first success then gives 32 and, with a
    // second set queued before run 33, the next success gives 1.
    std::vector<PGXEventsPostResult> downThenUp(32, timedOut);
    downThenUp.insert(downThenUp.end(), {ok, ok});
    std::vector<int32_t> downThenUpM;
    for (int m = 2; m <= 33; ++m) downThenUpM.push_back(m);
    downThenUpM.insert(downThenUpM.end(), {32, 1});
    std::vector<int> downThenUpQueue(34, 0);
    downThenUpQueue[0] = 1;
    downThenUpQueue[33] = 1;

    // In the 500 case runs 0 and 1 are refused, giving 2 then 3, and run 2 drops the first set on
    // 500, resets to 1 and sends the other two, 5 POSTs in all; a refusal, host not found or other
    // error ends the run after one POST, but only the other error removes the set.
    const std::vector<Case> cases = {
        {"unreachable rises to 33 then alternates", {1}, unreachable35, 35, rising, 1, 35},
        {"success at 33 gives 32, the next 1", downThenUpQueue, downThenUp, 34, downThenUpM, 0, 34},
        {"host not found keeps the set", {2}, {noHost}, 1, {2}, 2, 1},
        {"500 drops the set and resets", {3}, {refused, refused, status500, ok, ok}, 3, {2, 3, 1}, 0, 5},
        {"other error drops one set only", {3}, {tlsFail}, 1, {2}, 2, 1},
        {"202 counts as delivered", {2}, {accepted, accepted}, 1, {1}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers are assigned after Accepting, so the start-up run still gets the default 200.
        SetUp();
        Accepting();
        {
            std::lock_guard<std::mutex> g(script->lock);
            script->results.assign(c.answers.begin(), c.answers.end());
        }
        std::vector<int32_t> seen;
        for (int r = 0; r < c.runs; ++r) {
            // queueBefore is indexed by run; runs beyond its size queue nothing.
            for (int i = 0; r < int(c.queueBefore.size()) && i < c.queueBefore[r]; ++i) QueueSets({"s"});
            Run();
            seen.push_back(mgr->GetIdleLoopWaitTimeMultiplier());
        }
        EXPECT_EQ(seen, c.multipliers);
        EXPECT_EQ(mgr->GetSendQueueSize(), c.queueLeft);
        EXPECT_EQ(Bodies().size(), c.posts);
    }
}

TEST_F(EventsMgrTest, StatusOtherThan200Or202IsLoggedWithTheURL) {
    Accepting();
    log->Clear();
    QueueSets({"a"});
    {
        std::lock_guard<std::mutex> g(script->lock);
        script->results.push_back({0, 500, ""});
    }
    Run();
    EXPECT_EQ(log->Lines(), std::vector<std::string>{"Failed: HTTP status code of 500 in "
                                                     "PGXAnalyticsEventsMgr::Uploader().\n   URL: "
                                                     "https://127.0.0.1:9/notice"});
}

// Debug lines exist only when the marker file was there when the run started, and reach
// the log at the next idle call between runs.
TEST_F(EventsMgrTest, DebugLinesFollowTheMarkerFile) {
    struct Case {
        const char* name;
        bool marker;
        std::vector<PGXEventsPostResult> answers;
        std::vector<std::string> expectLog;  // after the run, between the runs
    };
    const std::string okBody = "JSON Sent:\n";
    // In the unreachable case the first set is sent and the second refused, so the run ends with
    // multiplier 2; a code-35 error dumps the set and adds the error text only when there is one.
    const std::vector<Case> cases = {
        {"no marker", false, {{0, 200, ""}, {7, 0, ""}}, {}},
        {"unreachable",
         true,
         {{0, 200, ""}, {7, 0, ""}},
         {"fDoLogAnalytics = true", "Writing log messages to the log.", "JSON Sent:\n*",
          "Server not currently available [7]. Mult now set to 2."}},
        {"dumped",
         true,
         {{35, 0, "TLS connect error"}},
         {"fDoLogAnalytics = true", "Writing log messages to the log.",
          "Unexpected network connection error [35]. Dumping event.\nlibcurl error: \"TLS connect error\"",
          "FAILED JSON:\n*"}},
        {"dumped without error text",
         true,
         {{52, 0, ""}},
         {"fDoLogAnalytics = true", "Writing log messages to the log.",
          "Unexpected network connection error [52]. Dumping event.", "FAILED JSON:\n*"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Accepting();
        log->Clear();
        // The marker is set after Accepting, so only this case's run can produce debug lines; the
        // log was cleared just before.
        knobs->marker = c.marker;
        QueueSets({"a", "b"});
        {
            std::lock_guard<std::mutex> g(script->lock);
            script->results.assign(c.answers.begin(), c.answers.end());
        }
        Run();
        // Debug lines from the run wait in the manager until WriteLogMessages passes them to the
        // log, after which none remain.
        const bool has = mgr->HasLogMessagesToWrite();
        EXPECT_EQ(has, !c.expectLog.empty());
        if (has) mgr->WriteLogMessages();
        EXPECT_FALSE(mgr->HasLogMessagesToWrite());
        const auto lines = log->Lines();
        ASSERT_EQ(lines.size(), c.expectLog.size()) << ::testing::PrintToString(lines);
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& want = c.expectLog[i];
            // A trailing * asks for a prefix match plus the set's JSON, recognised by its branch
            // member.
            if (!want.empty() && want.back() == '*') {
                EXPECT_EQ(lines[i].rfind(want.substr(0, want.size() - 1), 0), 0u) << lines[i];
                EXPECT_NE(lines[i].find("\"branch\": \"production\""), std::string::npos);
            } else {
                EXPECT_EQ(lines[i], want);
            }
        }
    }
}

// When Open fails nothing is posted or dropped, the multiplier stays 1 and no debug line is made.
TEST_F(EventsMgrTest, NoTransferHandleKeepsTheQueueAndSetsNoFinishedFlag) {
    Accepting();
    QueueSets({"a"});
    {
        std::lock_guard<std::mutex> g(script->lock);
        script->openFails = true;
    }
    Run();
    EXPECT_EQ(mgr->GetSendQueueSize(), 1u);
    EXPECT_EQ(mgr->GetIdleLoopWaitTimeMultiplier(), 1);
    EXPECT_FALSE(mgr->HasLogMessagesToWrite());
}

// Every POST waits on the run's stop flag; StopSendingRun must end the run within kStopBound, keep
// both sets, count no failure and leave StartUploadThread unable to begin a new run.
TEST_F(EventsMgrTest, ShutDownDuringAHangingPostEndsTheRunWithinTheBound) {
    Accepting();
    QueueSets({"a", "b"});
    {
        std::lock_guard<std::mutex> g(script->lock);
        script->hang = true;
    }
    mgr->StartUploadThread();
    EXPECT_TRUE(mgr->IsUploadThreadRunning());
    EXPECT_TRUE(mgr->StopSendingRun(PGXAnalyticsEventsMgr::kStopBound));
    EXPECT_FALSE(mgr->IsUploadThreadRunning());
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 0);
    // The aborted batch was neither dropped nor counted as a failure; nothing more starts.
    EXPECT_EQ(mgr->GetSendQueueSize(), 2u);
    EXPECT_EQ(mgr->GetIdleLoopWaitTimeMultiplier(), 1);
    mgr->StartUploadThread();
    EXPECT_FALSE(mgr->IsUploadThreadRunning());
    mgr.reset();
}

TEST_F(EventsMgrTest, DestroyingTheManagerDuringARunStopsIt) {
    Accepting();
    QueueSets({"a"});
    {
        std::lock_guard<std::mutex> g(script->lock);
        script->hang = true;
    }
    mgr->StartUploadThread();
    // Destroying the manager while a POST hangs must stop the run, leaving no live sending run.
    mgr.reset();
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 0);
}

TEST(EventsURLScheme, HttpsInAnyLetterCase) {
    struct Case {
        const char* url;
        bool https;
    };
    const Case cases[] = {{"https://a/notice", true}, {"HTTPS://a/notice", true}, {"HtTpS://a", true},
                          {"http://a/notice", false}, {"https:/a", false},        {"", false},
                          {"httpsx://a", false}};
    for (const Case& c : cases) EXPECT_EQ(PGXIsHttpsURL(c.url), c.https) << c.url;
}

}  // namespace
