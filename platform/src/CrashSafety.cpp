// Crash points for tests, the one-step folder swap, the notes of files aside and the sweeps
// of interrupted writes.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <mutex>
#include <optional>
#include <set>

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
std::atomic<int> gFolderSyncError{0};

std::mutex gNoticeMutex;
FolderSyncNotice gFolderSyncNotice;
std::set<std::string> gFoldersTold;

constexpr char kNoteEnding[] = ".note";
// A note names one path: anything longer is not one of ours.
constexpr std::size_t kMaxNoteBytes = std::size_t{16} * 1024;

// 255 bytes of a file name, less the "." before and the ".XXXXXX" after the name aside.
constexpr std::size_t kMaxAsideNameBytes = 255 - 8;

// ".<name>.XXXXXX": what mkstemp makes of our file-aside template (the name never empty).
bool IsAsideName(const std::string& n) {
    if (n.size() < 1 + 1 + 1 + 6 || n[0] != '.' || n[n.size() - 7] != '.') return false;
    for (std::size_t i = n.size() - 6; i < n.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(n[i]))) return false;
    return true;
}

// What became of a file aside that a sweep looked at.
enum class Aside { Removed, Gone, Held };

// Removes path when it is a regular file that no running write holds. Gone: there is no such
// file (nor anything else under that name that could be one). Held: a write still holds it,
// or it could not be looked at or removed.
Aside RemoveIfNotHeld(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Aside::Gone : Aside::Held;
    if (!S_ISREG(st.st_mode)) return Aside::Gone;  // not a file aside of ours
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A write in progress holds its lock; a killed one left the file unlocked.
    if (!fd.Valid() || !LockHeldFile(fd.Get(), path, false)) return Aside::Held;
    return ::unlink(path.c_str()) == 0 ? Aside::Removed : Aside::Held;
}

// Whether path's folder is there: a file that is not there is gone only then. A folder moved
// away or on a drive not mounted may come back with the file in it.
bool FolderOfIsThere(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveIfNotHeld(const std::filesystem::path& folder, const std::string& name) {
    return RemoveIfNotHeld((folder / name).string()) == Aside::Removed;
}

bool EndsWith(const std::string& s, std::string_view end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// <local application data>/pgx-platform/aside-notes (mode 0700), made when make is true.
std::optional<std::filesystem::path> NotesFolder(bool make) {
    std::optional<std::filesystem::path> base = GetSpecialFolder(SpecialFolder::LocalAppData);
    if (!base) return std::nullopt;
    const std::filesystem::path platformFolder = *base / "pgx-platform";
    const std::filesystem::path notes = platformFolder / "aside-notes";
    if (make) {
        ::mkdir(platformFolder.c_str(), 0700);
        ::mkdir(notes.c_str(), 0700);
    }
    struct stat st {};
    if (::lstat(notes.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return notes;
}

// "<bytes of the path>\n<path>": a note cut short by a kill is told from a whole one.
std::string NoteText(const std::string& asidePath) {
    return std::to_string(asidePath.size()) + "\n" + asidePath;
}

// The path a whole note names; empty for a note cut short or not one of ours. False when
// the note could not be read.
bool ReadNote(int fd, std::string& path) {
    path.clear();
    std::string bytes;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        if (bytes.size() > kMaxNoteBytes) return true;
    }
    const std::size_t nl = bytes.find('\n');
    if (nl == std::string::npos || nl == 0 || nl > 5) return true;
    std::size_t size = 0;
    for (std::size_t i = 0; i < nl; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(bytes[i]))) return true;
        size = size * 10 + static_cast<std::size_t>(bytes[i] - '0');
    }
    std::string named = bytes.substr(nl + 1);
    if (named.size() == size && !named.empty() && named[0] == '/' && named.find('\0') == std::string::npos)
        path = std::move(named);
    return true;
}

// Removes the files aside in folder that no running write holds. Returns how many went.
int RemoveAsideFiles(const std::filesystem::path& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return 0;
    int removed = 0;
    while (struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (IsAsideName(name) && RemoveIfNotHeld(folder, name)) ++removed;
    }
    ::closedir(d);
    return removed;
}

}  // namespace

namespace detail {

bool LockHeldFile(int fd, const std::string& path, bool wait) {
    if (gAsideLockRefused) {  // tests: a file system without locks
        errno = ENOLCK;
        return false;
    }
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

std::string AsideNameEnding() {
    static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6];
    if (!RandomBytes(bytes, sizeof bytes)) return {};
    std::string end = ".";
    for (unsigned char b : bytes) end.push_back(kChars[b % (sizeof kChars - 1)]);
    return end;
}

bool MakeAsideNote(const std::string& asidePath, AsideNote& note) {
    DropAsideNote(note);
    const std::optional<std::filesystem::path> folder = NotesFolder(true);
    if (!folder) return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        std::string tmpl = (*folder / ("XXXXXX" + std::string(kNoteEnding))).string();
        UniqueFd made(::mkostemps(tmpl.data(), static_cast<int>(sizeof kNoteEnding - 1), O_CLOEXEC));
        if (!made.Valid()) return false;
        // A sweep may take the empty note before it is locked; then it is made again.
        if (!LockHeldFile(made.Get(), tmpl, true)) {
            if (NamesOpenFile(made.Get(), tmpl)) {
                ::unlink(tmpl.c_str());
                return false;  // no locks here: a note that no sweep could tell from a dead one
            }
            continue;
        }
        // The note is on disk before the file aside it names exists.
        if (!WriteAll(made.Get(), NoteText(asidePath)) || ::fdatasync(made.Get()) != 0) {
            ::unlink(tmpl.c_str());
            return false;
        }
        UniqueFd dfd(::open(folder->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dfd.Valid()) ::fsync(dfd.Get());
        note.path = std::move(tmpl);
        note.fd = std::move(made);
        return true;
    }
    return false;
}

void DropAsideNote(AsideNote& note) {
    if (!note.path.empty()) ::unlink(note.path.c_str());
    note.path.clear();
    note.fd.Close();
}

void LeaveAsideNote(AsideNote& note) {
    note.path.clear();
    note.fd.Close();
}

std::string AsideNameStem(const std::string& name) {
    if (name.size() <= kMaxAsideNameBytes) return name;
    // Cut on a character boundary; a name with none to cut at (not UTF-8) at the limit itself.
    std::size_t n = kMaxAsideNameBytes;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    return name.substr(0, n > 0 ? n : kMaxAsideNameBytes);
}

}  // namespace detail

namespace {

const char* NothingToFlushReason(int error) {
    switch (error) {
        case EINVAL:
            return "Invalid argument";
#if EOPNOTSUPP != ENOTSUP
        case EOPNOTSUPP:
#endif
        case ENOTSUP:
            return "Operation not supported";
        case EROFS:
            return "Read-only file system";
        default:
            return nullptr;
    }
}

void TellFolderNotFlushed(const std::filesystem::path& folder, const char* reason) {
    FolderSyncNotice notice;
    {
        std::lock_guard<std::mutex> lock(gNoticeMutex);
        if (!gFolderSyncNotice || !gFoldersTold.insert(folder.string()).second) return;
        notice = gFolderSyncNotice;
    }
    notice(folder, reason);
}

}  // namespace

bool SyncFolder(const std::filesystem::path& folder) {
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    int error = gFolderSyncError;
    if (error == 0) {
        UniqueFd dfd(::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!dfd.Valid()) return false;
        if (::fsync(dfd.Get()) == 0) return true;
        error = errno;
    }
    // Some file systems keep no folder entries to flush (POSIX lets fsync refuse a folder).
    const char* reason = NothingToFlushReason(error);
    if (!reason) {
        errno = error;  // the caller tells why
        return false;
    }
    TellFolderNotFlushed(where, reason);
    return true;
}

FolderSyncNotice SetFolderSyncNotice(FolderSyncNotice notice) {
    std::lock_guard<std::mutex> lock(gNoticeMutex);
    FolderSyncNotice previous = std::move(gFolderSyncNotice);
    gFolderSyncNotice = std::move(notice);
    gFoldersTold.clear();
    return previous;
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
    gFolderSyncError = refused ? EIO : 0;
}
void SetFolderSyncErrorForTesting(int error) {
    gFolderSyncError = error;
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
    return RemoveAsideFiles(folder);
}

int RemoveNotedInterruptedWrites() {
    const std::optional<std::filesystem::path> folder = NotesFolder(false);
    if (!folder) return 0;
    DIR* d = ::opendir(folder->c_str());
    if (!d) return 0;
    int removed = 0;
    while (struct dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (!EndsWith(name, kNoteEnding)) continue;
        const std::string notePath = (*folder / name).string();
        UniqueFd fd(::open(notePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        // A running write holds its note (and so does another sweep looking at it).
        if (!fd.Valid() || !LockHeldFile(fd.Get(), notePath, false)) continue;
        struct stat st {};
        if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A note cut short was left before its file aside was made: it names nothing.
        std::string aside;
        if (!ReadNote(fd.Get(), aside)) continue;
        if (!aside.empty() && IsAsideName(std::filesystem::path(aside).filename().string())) {
            const Aside what = RemoveIfNotHeld(aside);
            if (what == Aside::Held) continue;  // still in use, or out of reach for now: the note stays
            // Not there because its folder is away (moved, or its drive not mounted): the note
            // stays until the folder is back and the file can be taken.
            if (what == Aside::Gone && !FolderOfIsThere(aside)) continue;
            if (what == Aside::Removed) ++removed;
        }
        ::unlink(notePath.c_str());
    }
    ::closedir(d);
    return removed;
}

int RemoveInterruptedStoreWrites() {
    auto folder = detail::PlatformStoreFolder();
    return folder ? RemoveInterruptedWrites(*folder) : 0;
}

}  // namespace platform
