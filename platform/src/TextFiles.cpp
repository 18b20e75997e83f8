#include <sys/stat.h>

#include <cstdio>
#include <string>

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

bool WriteFileAtomic(const std::filesystem::path& p, std::string_view bytes, unsigned mode) {
    return WriteFileAtomic(p, bytes, mode, nullptr);
}

bool WriteFileAtomic(const std::filesystem::path& p, std::string_view bytes, unsigned mode,
                     AtomicWriteFailure* failed) {
    auto fail = [failed](AtomicWriteFailure step) {
        if (failed) *failed = step;
        return false;
    };
    if (failed) *failed = AtomicWriteFailure::None;
    std::filesystem::path dir = p.parent_path();
    if (dir.empty()) dir = ".";
    // The file aside stays locked until it is renamed, so the start-up sweep of interrupted
    // writes (RemoveInterruptedWrites) never takes a file that a running write still needs.
    std::string tmpl;
    UniqueFd fd;
    for (int attempt = 0; attempt < 8 && !fd.Valid(); ++attempt) {
        tmpl = (dir / ("." + p.filename().string() + ".XXXXXX")).string();
        UniqueFd made(::mkostemp(tmpl.data(), O_CLOEXEC));
        if (!made.Valid()) return fail(AtomicWriteFailure::CreateAside);
        if (LockHeldFile(made.Get(), tmpl, true)) fd = std::move(made);
    }
    if (!fd.Valid()) return fail(AtomicWriteFailure::CreateAside);
    if (CrashHookStops(CrashPoint::AsideCreated, p)) return fail(AtomicWriteFailure::Write);
    const bool ok = ::fchmod(fd.Get(), static_cast<mode_t>(mode)) == 0 && WriteAll(fd.Get(), bytes) &&
                    ::fsync(fd.Get()) == 0;
    if (!ok) {
        ::unlink(tmpl.c_str());
        return fail(AtomicWriteFailure::Write);
    }
    if (CrashHookStops(CrashPoint::AsideWritten, p)) return fail(AtomicWriteFailure::Rename);
    if (::rename(tmpl.c_str(), p.c_str()) != 0) {
        ::unlink(tmpl.c_str());
        return fail(AtomicWriteFailure::Rename);
    }
    fd.Close();  // the bytes are flushed already; this only lets the lock go
    if (CrashHookStops(CrashPoint::Renamed, p)) return fail(AtomicWriteFailure::Rename);
    // Make the rename itself durable.
    UniqueFd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dfd.Valid()) ::fsync(dfd.Get());
    return true;
}

}  // namespace platform
