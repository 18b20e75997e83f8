// The usage-event idle task on the host scheduler's virtual clock.
#include "shared/events/PGXProjectObserverIdleTask.h"

#include <gtest/gtest.h>

#include "EventsTestKit.h"
#include "host/HostSession.h"

namespace {

using eventskit::Knobs;
using eventskit::Recorder;
using eventskit::Script;

PGXAnalyticsEventsMgr* gMgr = nullptr;
PGXAnalyticsEventsMgr* TestManager() {
    return gMgr;
}

struct IdleTaskTest : ::testing::Test {
    std::shared_ptr<Recorder> log = std::make_shared<Recorder>();
    std::shared_ptr<Knobs> knobs = std::make_shared<Knobs>();
    std::shared_ptr<Script> script = std::make_shared<Script>();
    std::unique_ptr<PGXAnalyticsEventsMgr> mgr;
    host::Session session;
    std::unique_ptr<PGXProjectObserverIdleTask> task;
    std::vector<uint64_t> runStarts;  // clock times at which sending runs started

    void SetUp() override {
        PGXEventsEdition e = eventskit::BookEdition(log, knobs);
        e.eventsURL = [] { return std::string("https://127.0.0.1:9/notice"); };
        e.installIdleTask = [this] {
            task->InstallTask(PGXProjectObserverIdleTask::kFirstDelayMs);
            return true;
        };
        mgr = std::make_unique<PGXAnalyticsEventsMgr>(std::move(e));
        mgr->SetTransportFactory(eventskit::Factory(script));
        script->permits = 0;  // every run waits for the test
        gMgr = mgr.get();
        PGXProjectObserverIdleTask::SetManagerAccess(&TestManager);
        task = std::make_unique<PGXProjectObserverIdleTask>(nullptr);
        mgr->SetIsEnabled(true);
        mgr->StartIdleTask();  // installs the task at t=0, queues "startupEnviron"
    }
    void TearDown() override {
        task->UninstallTask();
        script->LetRunsThrough(-1);
        mgr.reset();
        gMgr = nullptr;
    }
    // Advances the clock by ms; a sending run started on the way is let through and
    // waited for (so that the idle task has read the multiplier before the run changes it).
    void Advance(uint64_t ms) {
        for (uint64_t done = 0; done < ms;) {
            const uint64_t step = std::min<uint64_t>(1000, ms - done);
            session.Scheduler().Advance(step);
            done += step;
            if (mgr->IsUploadThreadRunning()) {
                runStarts.push_back(session.Scheduler().Now());
                script->LetRunsThrough(1);
                mgr->WaitForSendingRun();
            }
        }
    }
    size_t Posts() {
        std::lock_guard<std::mutex> g(script->lock);
        return script->bodies.size();
    }
};

TEST_F(IdleTaskTest, FirstRunSixSecondsAfterInstallThenEveryEight) {
    EXPECT_STREQ(task->TaskName(), "PGXProjectObserverIdleTask");
    EXPECT_EQ(mgr->GetEventsURL(), "https://127.0.0.1:9/notice");  // set when the task was made
    Advance(5999);
    EXPECT_EQ(Posts(), 0u);
    Advance(1);
    EXPECT_EQ(Posts(), 1u);
    EXPECT_EQ(eventskit::EventNames(script->bodies[0].substr(5)), std::vector<std::string>{"startupEnviron"});
    mgr->AddEvent("later", eventskit::Field("k", "v"));
    Advance(8000);
    EXPECT_EQ(Posts(), 2u);
    Advance(8000);  // nothing queued: no run
    EXPECT_EQ(Posts(), 2u);
    EXPECT_EQ(runStarts, (std::vector<uint64_t>{6000, 14000}));
    EXPECT_EQ(task->RunTask(0, nullptr), 4000u);
}

// With the endpoint unreachable every run keeps its batch and the interval grows by 8 s per
// run, from the run after the one that raised the multiplier, up to 33 x 8 s.
TEST_F(IdleTaskTest, UnreachableEndpointStretchesTheInterval) {
    knobs->marker = true;
    {
        std::lock_guard<std::mutex> g(script->lock);
        script->results.assign(40, PGXEventsPostResult{7, 0, ""});
    }
    std::vector<uint64_t> expectedGaps;
    int32_t m = 1;  // the multiplier after each failed run
    std::vector<int32_t> intervals;
    for (int run = 1; run <= 36; ++run) {
        intervals.push_back(m);
        m = m > 32 ? 32 : m + 1;
    }
    for (size_t i = 0; i + 1 < intervals.size(); ++i) expectedGaps.push_back(8000u * uint64_t(intervals[i]));
    uint64_t total = 6000;
    for (uint64_t g : expectedGaps) total += g;
    Advance(total);
    ASSERT_EQ(runStarts.size(), intervals.size());
    std::vector<uint64_t> gaps;
    for (size_t i = 1; i < runStarts.size(); ++i) gaps.push_back(runStarts[i] - runStarts[i - 1]);
    EXPECT_EQ(gaps, expectedGaps);
    EXPECT_EQ(mgr->GetSendQueueSize(), 1u);

    std::vector<std::string> notes;
    for (const std::string& line : log->Lines()) {
        if (line.rfind("***", 0) == 0) notes.push_back(line);
    }
    ASSERT_GE(notes.size(), 4u);
    EXPECT_EQ(notes[0], "***  EVENTS CURRENTLY SENT APPROX. EVERY 8 SECONDS.  ***");
    EXPECT_EQ(notes[1], "***  EVENTS CURRENTLY SENT APPROX. EVERY 16 SECONDS.  ***");
    // The runs started at the top of the range alternate between 33 and 32 units.
    const std::vector<std::string> last(notes.end() - 3, notes.end());
    EXPECT_EQ(last, (std::vector<std::string>{"***  EVENTS CURRENTLY SENT APPROX. EVERY 264 SECONDS.  ***",
                                              "***  EVENTS CURRENTLY SENT APPROX. EVERY 256 SECONDS.  ***",
                                              "***  EVENTS CURRENTLY SENT APPROX. EVERY 264 SECONDS.  ***"}));
}

TEST_F(IdleTaskTest, NoNotesWithoutTheMarkerFile) {
    {
        std::lock_guard<std::mutex> g(script->lock);
        script->results.assign(3, PGXEventsPostResult{7, 0, ""});
    }
    Advance(6000 + 8000 + 16000 + 8000);
    EXPECT_EQ(runStarts.size(), 3u);
    for (const std::string& line : log->Lines()) EXPECT_NE(line.rfind("***", 0), 0u) << line;
}

}  // namespace
