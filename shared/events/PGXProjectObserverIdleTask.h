// The usage-event idle task: every 4 s it looks at the manager, starts a sending run when the
// sending interval (8 s times the back-off multiplier) has passed, joins a finished run and,
// between runs, batches waiting events and copies the run's debug lines into the log.
#pragma once

#include <optional>

#include "host/IdleTask.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"

class PGXProjectObserverIdleTask : public CIdleTask {
public:
    // Implementation offset from the edition's prefix; the task is interface prefix + 1.
    static constexpr uint32 kImplOffset = 0x1B;
    static constexpr uint32 kInterfaceOffset = 0x01;
    static constexpr uint32 kRunDelayMs = 4000;
    static constexpr uint32 kFirstDelayMs = 2000;

    // The plug-in's way to its manager (one per plug-in library), set before the host can
    // make the task.
    using ManagerAccess = PGXAnalyticsEventsMgr* (*)();
    static void SetManagerAccess(ManagerAccess access);

    // Points the manager at its endpoint.
    explicit PGXProjectObserverIdleTask(IPMUnknown* boss);
    ~PGXProjectObserverIdleTask() override;

    uint32 RunTask(uint32 appFlags, IdleTimer* timeCheck) override;
    const char* TaskName() override { return "PGXProjectObserverIdleTask"; }

private:
    int32 fTicks = 0;                         // calls since the last sending run was started
    int32 fInterval = 1;                      // the sending interval in units of 8 s
    std::optional<int32> fLastNotedInterval;  // ms, as last written to the debug log
};
