/*
 * Sleeps through a replaceable Sleeper, fills buffers from the kernel's random source and reports
 * the system name and release. The sleeper is held like the opener: copied under its mutex and
 * called outside the lock.
 */
#include <sys/random.h>
#include <sys/utsname.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/Platform.h"

namespace platform {

namespace {

void SleepInRealTime(int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::mutex gSleeperMutex;
Sleeper& CurrentSleeper() {
    static Sleeper sleeper = SleepInRealTime;
    return sleeper;
}

}  // namespace

void SleepMs(int64_t ms) {
    // Non-positive times return at once, so a sleeper is never called with zero or less.
    if (ms <= 0) return;
    Sleeper sleeper;
    {
        std::lock_guard<std::mutex> lock(gSleeperMutex);
        sleeper = CurrentSleeper();
    }
    sleeper(ms);
}

Sleeper SetSleeper(Sleeper sleeper) {
    std::lock_guard<std::mutex> lock(gSleeperMutex);
    Sleeper previous = std::move(CurrentSleeper());
    CurrentSleeper() = sleeper ? std::move(sleeper) : Sleeper(SleepInRealTime);
    return previous;
}

bool RandomBytes(void* out, std::size_t n) {
    auto* p = static_cast<unsigned char*>(out);
    while (n > 0) {
        // getrandom may return fewer bytes than asked, so the loop advances and asks again for the
        // rest; n of zero returns true at once.
        ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

std::string SystemVersion() {
    struct utsname u {};
    // uname failing gives just "Linux"; otherwise the result is the system name, a blank, and the
    // release.
    if (::uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

}  // namespace platform
