/*
 * Hands URLs and files to the desktop through a replaceable opener function, by default one that
 * launches xdg-open. OpenURL and OpenFile check their input first. They then copy the current
 * opener under a mutex and call the copy outside the lock. SetOpener swaps in a new function and
 * returns the old one, and an empty function puts the default back.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/Platform.h"

extern char** environ;

namespace platform {
namespace {

// Starts xdg-open with the target as its only argument; no shell is involved. The child is
// reaped in the background so that the caller never waits for the desktop.
bool SpawnXdgOpen(const std::string& /*kind*/, const std::string& target) {
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return false;
    // The child reads its standard input from /dev/null rather than sharing the caller's.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::string prog = "xdg-open";
    std::string arg = target;
    // posix_spawnp wants non-const char pointers, so it is given local copies that outlive the
    // call.
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    // A detached thread collects the child's exit status so it does not stay a zombie, retrying
    // the wait when a signal interrupts it.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::mutex gOpenerMutex;
// Built from SpawnXdgOpen on first call; every read and write of it happens under gOpenerMutex.
Opener& CurrentOpener() {
    static Opener opener = SpawnXdgOpen;
    return opener;
}

// Returns a copy so the opener runs without the lock held, and a concurrent SetOpener cannot
// change it mid-call.
Opener GetOpener() {
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    return CurrentOpener();
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool OpenURL(const std::string& url) {
    std::size_t schemeLen = 0;
    if (StartsWithNoCase(url, "http://")) {
        schemeLen = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        schemeLen = 8;
    } else {
        return false;
    }
    if (url.size() == schemeLen) return false;  // no host
    for (unsigned char c : url) {
        // Bytes from 0x80 up pass, so UTF-8 text in a URL is allowed.
        if (c <= 0x20 || c == 0x7F) return false;  // blanks and control characters
    }
    Opener opener = GetOpener();
    return opener ? opener("url", url) : false;
}

bool OpenFile(const std::filesystem::path& p) {
    std::error_code ec;
    // Relative paths are resolved against the current working directory before the opener sees
    // them.
    std::filesystem::path abs = std::filesystem::absolute(p, ec);
    if (ec || !std::filesystem::exists(abs, ec)) return false;
    Opener opener = GetOpener();
    return opener ? opener("file", abs.string()) : false;
}

Opener SetOpener(Opener opener) {
    std::lock_guard<std::mutex> lock(gOpenerMutex);
    // The moved-from static is reassigned on the next line under the same lock, so no caller sees
    // it empty.
    Opener previous = std::move(CurrentOpener());
    CurrentOpener() = opener ? std::move(opener) : Opener(SpawnXdgOpen);
    return previous;
}

}  // namespace platform
