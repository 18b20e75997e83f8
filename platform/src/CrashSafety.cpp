// Crash points for tests, the one-step folder swap and the sweep of interrupted writes.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <mutex>

#include "CrashSafety.h"
#include "Store.h"
#include "platform/Platform.h"
#include "platform/UniqueFd.h"

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

namespace platform {
namespace {

std::mutex gHookMutex;
CrashHook gHook;
std::atomic<bool> gHaveHook{false};
std::atomic<bool> gExchangeRefused{false};

// ".<name>.XXXXXX": what mkstemp makes of our file-aside template.
bool IsAsideName(const std::string& n) {
    if (n.size() < 1 + 1 + 1 + 6 || n[0] != '.' || n[n.size() - 7] != '.') return false;
    for (std::size_t i = n.size() - 6; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

}  // namespace

namespace detail {

bool LockHeldFile(int fd, const std::string& path, bool wait) {
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    if (rc != 0) return false;
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

}  // namespace detail

bool SyncFolder(const std::filesystem::path& folder) {
    UniqueFd dfd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dfd.Valid() && ::fsync(dfd.Get()) == 0;
}

CrashHook SetCrashHook(CrashHook hook) {
    std::lock_guard<std::mutex> lock(gHookMutex);
    CrashHook previous = std::move(gHook);
    gHook = std::move(hook);
    gHaveHook = static_cast<bool>(gHook);
    return previous;
}

bool CrashHookStops(CrashPoint point, const std::filesystem::path& target) {
    if (!gHaveHook) return false;
    CrashHook hook;
    {
        std::lock_guard<std::mutex> lock(gHookMutex);
        hook = gHook;
    }
    return hook && hook(point, target);
}

void SetFolderExchangeRefusedForTesting(bool refused) { gExchangeRefused = refused; }

FolderSwap SwapFolderIntoPlace(const std::filesystem::path& fresh, const std::filesystem::path& target,
                               const std::filesystem::path& oldAside) {
    const std::filesystem::path parent = target.parent_path();
    if (CrashHookStops(CrashPoint::SwapStart, target)) return FolderSwap::Stopped;
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT || ::rename(fresh.c_str(), target.c_str()) != 0) return FolderSwap::Failed;
        SyncFolder(parent);
        return CrashHookStops(CrashPoint::SwapDone, target) ? FolderSwap::Stopped : FolderSwap::Renamed;
    }
    if (!gExchangeRefused) {
        if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            SyncFolder(parent);
            return CrashHookStops(CrashPoint::SwapDone, target) ? FolderSwap::Stopped : FolderSwap::Exchanged;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP) return FolderSwap::Failed;
    }
    // No exchange here: two renames, which start-up recovery completes or undoes after a kill.
    if (::rename(target.c_str(), oldAside.c_str()) != 0) return FolderSwap::Failed;
    SyncFolder(parent);
    if (CrashHookStops(CrashPoint::SwapOldAside, target)) return FolderSwap::Stopped;
    if (::rename(fresh.c_str(), target.c_str()) != 0) {
        ::rename(oldAside.c_str(), target.c_str());
        SyncFolder(parent);
        return FolderSwap::Failed;
    }
    SyncFolder(parent);
    return CrashHookStops(CrashPoint::SwapDone, target) ? FolderSwap::Stopped : FolderSwap::Renamed;
}

int RemoveInterruptedWrites(const std::filesystem::path& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    int removed = 0;
    while (struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!IsAsideName(name)) continue;
        const std::string path = (folder / name).string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A write in progress holds its lock; a killed one left the file unlocked.
        if (fd.Valid() && LockHeldFile(fd.Get(), path, false) && ::unlink(path.c_str()) == 0) ++removed;
    }
    ::closedir(d);
    return removed;
}

int RemoveInterruptedStoreWrites() {
    auto folder = detail::PlatformStoreFolder();
    return folder ? RemoveInterruptedWrites(*folder) : 0;
}

}  // namespace platform
