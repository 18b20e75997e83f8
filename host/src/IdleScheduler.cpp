/*
 * Runs idle tasks on a virtual millisecond clock. Each installed task has an entry with its due
 * time and an insertion counter, and tasks run one at a time, earliest due first, with ties broken
 * by install order. Advance moves the clock forward by a span and runs every task that falls due
 * inside it, while RunRealTime drives Advance from a steady wall clock and sleeps between due
 * times. The scheduler holds one reference on each installed task. The mutex is not held while a
 * task runs or while the scheduler releases one, so a task may install or uninstall itself from
 * RunTask.
 */
#include "host/IdleScheduler.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "host/HostSession.h"

namespace host {

IdleScheduler::~IdleScheduler() { Clear(); }

uint64_t IdleScheduler::Now() const {
    std::lock_guard lock(fMutex);
    return fNow;
}

// Installing a task that is already present only reschedules it and takes no second reference. Its
// due time becomes now plus the delay, and it moves behind earlier installs with the same due
// time. Example: at fNow 100 with delayMs 20, the task becomes due at 120.
void IdleScheduler::Install(IIdleTask* task, uint32 delayMs) {
    if (!task) return;
    std::lock_guard lock(fMutex);
    for (auto& e : fTasks) {
        if (e.task == task) {
            e.due = fNow + delayMs;
            e.order = fOrder++;
            return;
        }
    }
    task->AddRef();
    fTasks.push_back({task, fNow + delayMs, fOrder++});
}

// The entry is erased under the lock, but the reference is released only after the lock is
// dropped, so a task destroyed by this Release runs its destructor with the mutex free. A task
// that is not installed is ignored.
void IdleScheduler::Uninstall(IIdleTask* task) {
    IIdleTask* release = nullptr;
    {
        std::lock_guard lock(fMutex);
        auto it = std::find_if(fTasks.begin(), fTasks.end(), [&](const Entry& e) { return e.task == task; });
        if (it == fTasks.end()) return;
        release = it->task;
        fTasks.erase(it);
    }
    release->Release();
}

bool IdleScheduler::IsInstalled(const IIdleTask* task) const {
    std::lock_guard lock(fMutex);
    return std::any_of(fTasks.begin(), fTasks.end(), [&](const Entry& e) { return e.task == task; });
}

size_t IdleScheduler::InstalledCount() const {
    std::lock_guard lock(fMutex);
    return fTasks.size();
}

// Picks the entry with the smallest due time, or the lower order among equal due times, and runs
// it only if it is due at or before limit. Returns false when nothing qualifies. The clock jumps
// to the task's due time and never moves backward.
bool IdleScheduler::RunNextDueBy(uint64_t limit) {
    IIdleTask* task = nullptr;
    {
        std::lock_guard lock(fMutex);
        auto next = std::min_element(fTasks.begin(), fTasks.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == fTasks.end() || next->due > limit) return false;
        fNow = std::max(fNow, next->due);
        task = next->task;
        task->AddRef();  // the task may uninstall itself while it runs
    }
    const uint32 delay = task->RunTask(0, nullptr);
    {
        std::lock_guard lock(fMutex);
        auto it = std::find_if(fTasks.begin(), fTasks.end(), [&](const Entry& e) { return e.task == task; });
        // A task that reinstalled itself during its run keeps the time it chose.
        if (it != fTasks.end() && it->due <= fNow) {
            if (delay == IIdleTask::kEndOfTime) {
                fTasks.erase(it);
                task->Release();  // the scheduler's reference
            } else {
                // A returned delay of 0 is raised to 1, so a task that keeps returning 0 cannot
                // run forever within one Advance call. Example: fNow 120 and delay 0 give due 121.
                it->due = fNow + std::max<uint32>(delay, 1);
                it->order = fOrder++;
            }
        }
    }
    task->Release();
    return true;
}

// Example: fNow 100 and ms 50 give limit 150. Every task due by 150 runs in due order, including
// tasks rescheduled inside that window. The clock is then set to 150 even if the last run was
// earlier.
int IdleScheduler::Advance(uint64_t ms) {
    uint64_t limit;
    {
        std::lock_guard lock(fMutex);
        limit = fNow + ms;
    }
    int runs = 0;
    while (RunNextDueBy(limit)) ++runs;
    std::lock_guard lock(fMutex);
    fNow = limit;
    return runs;
}

int IdleScheduler::RunRealTime(uint64_t ms) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const uint64_t base = Now();
    int runs = 0;
    for (;;) {
        const auto elapsed =
            static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        // target never passes base + ms, so the final pass advances exactly to the end of the
        // span.
        const uint64_t target = base + std::min(elapsed, ms);
        runs += Advance(target - Now());
        if (elapsed >= ms) break;
        uint64_t nextDue = base + ms;
        {
            std::lock_guard lock(fMutex);
            for (const auto& e : fTasks) nextDue = std::min(nextDue, e.due);
        }
        // Sleeps until the next due time, capped at 50 ms so the loop keeps checking the elapsed
        // time. If a task is already due, it waits 1 ms.
        const uint64_t wait = nextDue > Now() ? nextDue - Now() : 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint64_t>(wait, 50)));
    }
    return runs;
}

// Swaps the list out under the lock and releases the references afterwards, so each Release runs
// with the mutex free and finds the scheduler already empty.
void IdleScheduler::Clear() {
    std::vector<Entry> tasks;
    {
        std::lock_guard lock(fMutex);
        tasks.swap(fTasks);
    }
    for (auto& e : tasks) e.task->Release();
}

}  // namespace host

// --- CIdleTask --------------------------------------------------------------------------------

CIdleTask::~CIdleTask() = default;

void CIdleTask::InstallTask(uint32 delayMs) {
    // With no current session, installing, uninstalling and querying do nothing, and IsInstalled
    // reports false.
    if (host::Session* s = host::Session::Current()) s->Scheduler().Install(this, delayMs);
}

void CIdleTask::UninstallTask() {
    if (host::Session* s = host::Session::Current()) s->Scheduler().Uninstall(this);
}

bool CIdleTask::IsInstalled() const {
    host::Session* s = host::Session::Current();
    return s && s->Scheduler().IsInstalled(this);
}
