/*
 * Drives the usage-event manager from the host's idle loop. Each call counts a tick. When no
 * sending run is in progress, the task either starts a run once enough ticks have passed, or
 * batches waiting events and copies debug lines to the log. It finds the manager through the
 * access function registered for the plug-in.
 */
#include "shared/events/PGXProjectObserverIdleTask.h"

namespace {
// Null until SetManagerAccess is called; until then Manager() returns null and RunTask only
// reschedules itself.
PGXProjectObserverIdleTask::ManagerAccess gManagerAccess = nullptr;

PGXAnalyticsEventsMgr* Manager() {
    return gManagerAccess ? gManagerAccess() : nullptr;
}
}  // namespace

void PGXProjectObserverIdleTask::SetManagerAccess(ManagerAccess access) {
    gManagerAccess = access;
}

PGXProjectObserverIdleTask::PGXProjectObserverIdleTask(IPMUnknown* boss) : CIdleTask(boss) {
    if (PGXAnalyticsEventsMgr* mgr = Manager()) mgr->SetEventsURL();
}

PGXProjectObserverIdleTask::~PGXProjectObserverIdleTask() = default;

uint32 PGXProjectObserverIdleTask::RunTask(uint32, IdleTimer*) {
    fTicks += 1;
    PGXAnalyticsEventsMgr* mgr = Manager();
    // While a run is in progress the tick is still counted, but nothing else happens.
    if (!mgr || mgr->IsUploadThreadRunning()) return kRunDelayMs;

    // 64-bit products: the 32-bit ones would overflow long before the comparison matters.
    if (int64{fInterval} * 8000 <= int64{fTicks} * 4000) {
        mgr->StartUploadThread();
        // The multiplier is read right after starting the run and sets the wait before the next
        // one.
        fInterval = mgr->GetIdleLoopWaitTimeMultiplier();
        fTicks = 0;
    } else if (mgr->HasLogMessagesToWrite()) {
        mgr->BuildEventSets();
        mgr->WriteLogMessages();
        const int32 noted = fInterval * 8000;
        // The interval is logged only when it changes. fLastNotedInterval starts empty, so the
        // first pass always logs it.
        if (fLastNotedInterval != noted) {
            if (mgr->DebugMarkerExists()) {
                mgr->Log("***  EVENTS CURRENTLY SENT APPROX. EVERY " + std::to_string(fInterval * 8) +
                         " SECONDS.  ***");
            }
            fLastNotedInterval = noted;
        }
    }
    return kRunDelayMs;
}
