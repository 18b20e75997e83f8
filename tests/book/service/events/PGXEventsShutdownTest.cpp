// Start-up makes the usage-event manager; shut-down ends a sending run that hangs, within the
// bound, before the manager and libcurl go.
#include <gtest/gtest.h>

#include <chrono>

#include "DialogTestKit.h"
#include "EventsTestKit.h"
#include "book/data/PGXBookData.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/plugin/PGXStartupShutdown.h"
#include "shared/events/PGXProjectObserverIdleTask.h"

namespace {

InterfaceFactory<PGXStartupShutdown> gStartup(0x16F106);
InterfaceFactory<PGXBookData> gBookData(0x16F110);
InterfaceFactory<PGXProjectObserverIdleTask> gIdleTask(0x16F11B);

using ShutdownTest = dialogtest::DialogSession;

TEST_F(ShutdownTest, AHangingRunEndsWithinTheBoundBeforeTheManagerGoes) {
    session.StartUp();
    PGXAnalyticsEventsMgr* mgr = PGXFileUtils::GetEventMgr();
    ASSERT_NE(mgr, nullptr);
    PGXFileUtils::SetDoAnalyticsFlag(true);
    PGXFileUtils::DoStartEventMgrIdleTask();
    ASSERT_TRUE(mgr->IsIdleTaskStarted());
    auto script = std::make_shared<eventskit::Script>();
    script->hang = true;
    mgr->SetTransportFactory(eventskit::Factory(script));

    // The idle task starts the run 6 s after it was installed; the POST never ends.
    session.Scheduler().Advance(6000);
    ASSERT_TRUE(mgr->IsUploadThreadRunning());
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 1);

    const auto start = std::chrono::steady_clock::now();
    session.ShutDown();
    EXPECT_LE(std::chrono::steady_clock::now() - start, PGXAnalyticsEventsMgr::kStopBound);
    EXPECT_EQ(PGXAnalyticsEventsMgr::LiveSendingRuns(), 0);
    EXPECT_EQ(session.Scheduler().InstalledCount(), 0u);
    EXPECT_FALSE(PGXFileUtils::GetDoAnalyticsFlag());  // the manager is gone
}

}  // namespace
