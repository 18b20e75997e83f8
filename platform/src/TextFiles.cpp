#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

#include "platform/UniqueFd.h"
#include "platform/Platform.h"
#include "CrashSafety.h"

namespace platform {


std::string ToTextMode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

std::string FromTextMode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\x1A') break;
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        out.push_back(c);
    }
    return out;
}

bool WriteTextModeFile(const std::filesystem::path& p, std::string_view text, bool truncate) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    UniqueFd fd(::open(p.c_str(), flags, 0644));
    if (!fd.Valid()) return false;
    std::string bytes = ToTextMode(text);
    if (!WriteAll(fd.Get(), bytes)) return false;
    return fd.Close();
}

bool ReadTextModeFile(const std::filesystem::path& p, std::string& out) {
    std::string bytes;
    if (!ReadFileBytes(p, bytes)) return false;
    out = FromTextMode(bytes);
    return true;
}

bool ReadFileBytes(const std::filesystem::path& p, std::string& out) {
    UniqueFd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    std::string data;
    if (S_ISREG(st.st_mode) && st.st_size > 0) data.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    out = std::move(data);
    return true;
}

// --- AtomicFileWriter ---------------------------------------------------------------------

struct AtomicFileWriter::Aside {
    std::string path;
    UniqueFd fd;
    detail::AsideNote note;
};

AtomicFileWriter::AtomicFileWriter(std::filesystem::path target, unsigned mode)
    : fTarget(std::move(target)), fAside(std::make_unique<Aside>()) {
    std::filesystem::path dir = fTarget.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    if (const std::filesystem::path full = std::filesystem::absolute(dir, ec); !ec) dir = full;
    // A file may live in a folder that no start-up sweep visits (a document, an export beside
    // it): each write first takes what killed writes noted and left, wherever they are.
    RemoveNotedInterruptedWrites();
    // The file aside is noted before it is made, and the note stays locked until the file aside
    // is renamed or removed, so that only files aside of ours are ever swept, and never one
    // that a running write still needs; the file aside itself stays locked until it is renamed
    // as well. Where no note can be made (no notes folder) the write goes on without one.
    // The name aside is the file's name between "." and ".XXXXXX", shortened (on a character
    // boundary where the name has one) where the whole would pass the file system's 255 bytes,
    // so that a file whose own name is that long can be written too. A target without a file
    // name has no file aside (nor could it be renamed into place).
    const std::string name = detail::AsideNameStem(fTarget.filename().string());
    // Why no file aside could be made: the error of the call that failed last (a target
    // without a file name names a folder, as open would say of it).
    int error = name.empty() ? EISDIR : 0;
    for (int attempt = 0; attempt < 8 && !name.empty() && !fAside->fd.Valid(); ++attempt) {
        const std::string ending = detail::AsideNameEnding();
        if (ending.empty()) {
            error = errno;  // no random bytes
            break;
        }
        std::string path = (dir / ("." + name + ending)).string();
        detail::MakeAsideNote(path, fAside->note);
        if (!fAside->note.path.empty() && CrashHookStops(CrashPoint::Noted, fTarget)) {
            detail::LeaveAsideNote(fAside->note);
            Stop(AtomicWriteFailure::CreateAside);
            return;
        }
        UniqueFd made(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!made.Valid()) {
            error = errno;  // before the note's removal sets its own
            detail::DropAsideNote(fAside->note);
            if (error == EEXIST) continue;  // that name is in use: another one
            break;
        }
        errno = 0;
        if (LockHeldFile(made.Get(), path, true)) {
            fAside->fd = std::move(made);
            fAside->path = std::move(path);
        } else {
            // Not lockable: it would be left for good. Or swept before the lock was taken.
            // (A file system without locks may say nothing of its own: "No locks available".)
            error = errno != 0 ? errno : ENOLCK;
            if (detail::NamesOpenFile(made.Get(), path)) ::unlink(path.c_str());
            detail::DropAsideNote(fAside->note);
        }
    }
    if (!fAside->fd.Valid()) {
        Fail(AtomicWriteFailure::CreateAside, error);
        return;
    }
    if (CrashHookStops(CrashPoint::AsideCreated, fTarget)) {
        Stop(AtomicWriteFailure::Write);
        return;
    }
    if (::fchmod(fAside->fd.Get(), static_cast<mode_t>(mode)) != 0) Fail(AtomicWriteFailure::Write, errno);
}

AtomicFileWriter::~AtomicFileWriter() {
    // Given up (not stopped as a kill would stop it): nothing is left aside, nor its note.
    if (!fCommitted && !fStopped && !fAside->path.empty()) ::unlink(fAside->path.c_str());
    if (fStopped)
        detail::LeaveAsideNote(fAside->note);
    else
        detail::DropAsideNote(fAside->note);
}

void AtomicFileWriter::Fail(AtomicWriteFailure step, int error) {
    if (fFailed != AtomicWriteFailure::None) return;
    fFailed = step;
    fError = error;
}

void AtomicFileWriter::Stop(AtomicWriteFailure step) {
    // What a kill leaves: the file aside and its note stay, no longer held. No call failed.
    fStopped = true;
    fAside->fd.Close();
    detail::LeaveAsideNote(fAside->note);
    Fail(step, 0);
}

bool AtomicFileWriter::Write(std::string_view bytes) {
    if (fFailed != AtomicWriteFailure::None || fCommitted) return false;
    if (!WriteAll(fAside->fd.Get(), bytes)) Fail(AtomicWriteFailure::Write, errno);
    return fFailed == AtomicWriteFailure::None;
}

bool AtomicFileWriter::Commit() {
    if (fFailed != AtomicWriteFailure::None || fCommitted) return false;
    if (::fsync(fAside->fd.Get()) != 0) {
        Fail(AtomicWriteFailure::Write, errno);
        return false;
    }
    if (CrashHookStops(CrashPoint::AsideWritten, fTarget)) {
        Stop(AtomicWriteFailure::Rename);
        return false;
    }
    if (::rename(fAside->path.c_str(), fTarget.c_str()) != 0) {
        Fail(AtomicWriteFailure::Rename, errno);
        return false;
    }
    fCommitted = true;
    fAside->fd.Close();  // the bytes are flushed already; this only lets the lock go
    if (CrashHookStops(CrashPoint::Renamed, fTarget)) {
        Stop(AtomicWriteFailure::Rename);
        return false;
    }
    // The file aside is gone: so goes its note (a sweep drops one left by a kill here).
    detail::DropAsideNote(fAside->note);
    // Make the rename itself durable.
    if (!SyncFolder(fTarget.parent_path())) {
        Fail(AtomicWriteFailure::Rename, errno);
        return false;
    }
    return true;
}

// --- Whole files at once -------------------------------------------------------------------

bool WriteFileAtomic(const std::filesystem::path& p, std::string_view bytes, unsigned mode) {
    return WriteFileAtomic(p, bytes, mode, nullptr);
}

bool WriteFileAtomic(const std::filesystem::path& p, std::string_view bytes, unsigned mode,
                     AtomicWriteFailure* failed, int* error) {
    AtomicFileWriter writer(p, mode);
    const bool ok = writer.Write(bytes) && writer.Commit();
    if (failed) *failed = writer.Failure();
    if (error) *error = writer.Error();
    return ok;
}

}  // namespace platform
