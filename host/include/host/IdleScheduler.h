// The session's idle-task scheduler, on a clock of its own: tests advance it by hand,
// headless-host lets it follow real time.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "host/IdleTask.h"

namespace host {

class IdleScheduler {
public:
    ~IdleScheduler();
    uint64_t Now() const;  // ms on the scheduler's clock (starts at 0)
    // (Re)schedules task delayMs from now; the scheduler holds a reference while it is installed.
    void Install(IIdleTask* task, uint32 delayMs);
    void Uninstall(IIdleTask* task);
    bool IsInstalled(const IIdleTask* task) const;
    size_t InstalledCount() const;
    // Moves the clock forward by ms, running every task that falls due on the way, in time
    // order (each run at its due time). Answers the number of runs.
    int Advance(uint64_t ms);
    // Runs for ms of real time: sleeps until the next task falls due, runs it, and so on.
    int RunRealTime(uint64_t ms);
    // Uninstalls every task (at the end of the session).
    void Clear();

private:
    struct Entry {
        IIdleTask* task;
        uint64_t due;
        uint64_t order;
    };
    bool RunNextDueBy(uint64_t limit);
    mutable std::recursive_mutex fMutex;
    std::vector<Entry> fTasks;
    uint64_t fNow = 0;
    uint64_t fOrder = 0;
};

}  // namespace host
