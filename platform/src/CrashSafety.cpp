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
std::atomic<bool> gAsideLockRefused{false};
std::atomic<bool> gFolderSyncRefused{false};

// 255 bytes of a file name, less the "." before and the ".XXXXXX" after the name aside.
constexpr std::size_t kMaxAsideNameBytes = 255 - 8;

// ".<name>.XXXXXX": what mkstemp makes of our file-aside template (the name never empty).
bool IsAsideName(const std::string& n) {
    if (n.size() < 1 + 1 + 1 + 6 || n[0] != '.' || n[n.size() - 7] != '.') return false;
    for (std::size_t i = n.size() - 6; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

// Removes folder/name when it is a regular file that no running write holds.
bool RemoveIfNotHeld(const std::filesystem::path& folder, const std::string& name) {
    const std::string path = (folder / name).string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A write in progress holds its lock; a killed one left the file unlocked.
    return fd.Valid() && LockHeldFile(fd.Get(), path, false) && ::unlink(path.c_str()) == 0;
}

// Removes the files aside in folder that no running write holds: every one, or with a prefix
// (".<name>.") only those of that one name. Returns how many went.
int RemoveAsideFiles(const std::filesystem::path& folder, const std::string& prefix) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    int removed = 0;
    while (struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!IsAsideName(name)) continue;
        if (!prefix.empty() &&
            (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0))
            continue;
        if (RemoveIfNotHeld(folder, name)) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace

namespace detail {

bool LockHeldFile(int fd, const std::string& path, bool wait) {
    if (gAsideLockRefused) return false;  // tests: a file system without locks
    int rc;
    while ((rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB))) != 0 && errno == EINTR) {
    }
    return rc == 0 && NamesOpenFile(fd, path);
}

bool NamesOpenFile(int fd, const std::string& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

std::string AsideNameStem(const std::string& name) {
    if (name.size() <= kMaxAsideNameBytes) return name;
    // Cut on a character boundary; a name with none to cut at (not UTF-8) at the limit itself.
    std::size_t n = kMaxAsideNameBytes;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n > 0 ? n : kMaxAsideNameBytes);
}

}  // namespace detail

bool SyncFolder(const std::filesystem::path& folder) {
    if (gFolderSyncRefused) return false;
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
void SetAsideLockRefusedForTesting(bool refused) {
    gAsideLockRefused = refused;
}
void SetFolderSyncRefusedForTesting(bool refused) {
    gFolderSyncRefused = refused;
}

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
    return RemoveAsideFiles(folder, "");
}

int RemoveInterruptedWritesOf(const std::filesystem::path& file) {
    const std::string stem = detail::AsideNameStem(file.filename().string());
    if (stem.empty()) return 0;
    const std::filesystem::path folder = file.parent_path();
    return RemoveAsideFiles(folder.empty() ? "." : folder, "." + stem + ".");
}

int RemoveInterruptedStoreWrites() {
    auto folder = detail::PlatformStoreFolder();
    return folder ? RemoveInterruptedWrites(*folder) : 0;
}

}  // namespace platform
