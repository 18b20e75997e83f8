/*
 * Drives the host idle scheduler through its virtual clock. A task first runs once its install
 * delay has passed, and then again after each delay its RunTask returns. kEndOfTime, or
 * uninstalling during a run, stops the task; a later InstallTask replaces the pending time. While
 * installed, a task keeps its boss alive. The fixture binds class 0x7400's IIdleTask to TestTask
 * through the implementation ID 0x7301.
 */
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "host/HostSession.h"
#include "host/IdleTask.h"

namespace {

// A task that logs the clock at each run and answers the delays it is given, in turn.
class TestTask : public CIdleTask {
public:
    explicit TestTask(IPMUnknown* boss) : CIdleTask(boss) {}
    // RunTask logs the scheduler's Now, calls the onRun hook if one is set, and then returns the
    // next queued delay. With an empty queue it returns 4000.
    uint32 RunTask(uint32, IdleTimer*) override {
        runs.push_back(host::Session::Current()->Scheduler().Now());
        if (onRun) onRun(*this);
        if (delays.empty()) return 4000;
        const uint32 d = delays.front();
        delays.pop_front();
        return d;
    }
    std::vector<uint64_t> runs;
    std::deque<uint32> delays;
    std::function<void(TestTask&)> onRun;
};

// Registers TestTask under 0x7301, the "impl" that the resource text in SetUp names for IIdleTask.
InterfaceFactory<TestTask> gTaskFactory(0x7301);

class IdleSchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(R"({"classes": [{"id": "0x7400", "interfaces": [
            {"iid": "IIdleTask", "impl": "0x7301"}]}]})", 0x7000, "idle.json", err)) << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x7000, "Test", "/x"));
    }
    InterfacePtr<IIdleTask> MakeTask() { return InterfacePtr<IIdleTask>(CreateObject<IIdleTask>(0x7400)); }
    // The downcast is valid only because every task here comes from class 0x7400, whose IIdleTask
    // is a TestTask.
    static TestTask& Of(const InterfacePtr<IIdleTask>& t) { return *static_cast<TestTask*>(t.get()); }
    // Members are destroyed in reverse order, so plugIn is destroyed after session.
    PlugIn plugIn;  // outlives the session, as a loaded library does
    host::Session session;
    host::IdleScheduler& sched = session.Scheduler();
};

TEST_F(IdleSchedulerTest, FirstRunAfterTheDelayThenAtTheIntervalsTheTaskAnswers) {
    auto task = MakeTask();
    ASSERT_TRUE(task);
    task->InstallTask(2000);
    EXPECT_TRUE(task->IsInstalled());
    // Advance returns how many runs happened during the step. After 1999 ms there are none; one
    // more millisecond reaches the first run at 2000.
    EXPECT_EQ(sched.Advance(1999), 0);
    EXPECT_EQ(sched.Advance(1), 1);
    // With no delays queued, each run answers 4000, so the runs fall at 6000 and 10000. The clock
    // ends at 12000, with the next run due at 14000.
    EXPECT_EQ(sched.Advance(10000), 2);
    EXPECT_EQ(Of(task).runs, (std::vector<uint64_t>{2000, 6000, 10000}));
    EXPECT_EQ(sched.Now(), 12000u);
}

TEST_F(IdleSchedulerTest, EndOfTimeAndUninstallDuringARunStopTheTask) {
    auto a = MakeTask();
    auto b = MakeTask();
    Of(a).delays = {100, IIdleTask::kEndOfTime};
    Of(b).onRun = [](TestTask& t) { t.UninstallTask(); };
    a->InstallTask(10);
    b->InstallTask(10);
    // Task a runs at 10 and answers 100, then runs at 110 and answers kEndOfTime. Task b
    // uninstalls itself during its first run.
    EXPECT_EQ(sched.Advance(1000), 3);  // a at 10 and 110, b once at 10
    EXPECT_EQ(Of(a).runs, (std::vector<uint64_t>{10, 110}));
    EXPECT_EQ(Of(b).runs, (std::vector<uint64_t>{10}));
    EXPECT_FALSE(a->IsInstalled());
    EXPECT_FALSE(b->IsInstalled());
    EXPECT_EQ(sched.InstalledCount(), 0u);
}

TEST_F(IdleSchedulerTest, ReinstallDuringARunKeepsTheNewTimeAndInstallingTwiceMovesTheRun) {
    auto t = MakeTask();
    Of(t).onRun = [](TestTask& task) {
        // The hook clears itself so that only the first run reinstalls the task.
        task.onRun = nullptr;
        task.InstallTask(50);
    };
    t->InstallTask(100);
    t->InstallTask(300);  // moves the first run
    EXPECT_EQ(sched.Advance(299), 0);
    // The run at 300 reinstalls the task with 50, and that time takes the place of the 4000 the
    // run returns. This gives the second run at 350, which is 299 + 51.
    EXPECT_EQ(sched.Advance(51), 2);
    EXPECT_EQ(Of(t).runs, (std::vector<uint64_t>{300, 350}));
    EXPECT_EQ(sched.InstalledCount(), 1u);
}

TEST_F(IdleSchedulerTest, InstalledTasksKeepTheirBossAliveUntilTheSchedulerLetsGo) {
    const int live = session.Objects().LiveBosses();
    {
        auto t = MakeTask();
        t->InstallTask(10);
    }
    // The InterfacePtr is gone, but the installed task still holds its boss.
    EXPECT_EQ(session.Objects().LiveBosses(), live + 1);
    EXPECT_EQ(sched.Advance(10), 1);
    // After its run the task is still installed, because it answered 4000. Clear is what lets the
    // boss go.
    sched.Clear();
    EXPECT_EQ(session.Objects().LiveBosses(), live);
}

}  // namespace
