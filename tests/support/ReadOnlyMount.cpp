/*
 * Makes a folder read-only by binding it onto itself and remounting that bind read-only, inside a
 * private mount namespace. A failed step sets fWhy and leaves fMade false, so the destructor
 * detaches only a finished mount.
 */
#include "support/ReadOnlyMount.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace testsupport {
namespace {

// A mount namespace of the calling thread's own, whose mounts reach no other namespace.
bool OwnMountNamespace(std::string& why) {
    // Kept per thread because unshare moves only the calling thread; later mounts on that thread
    // reuse its namespace.
    thread_local bool own = false;
    if (own) return true;
    if (::unshare(CLONE_NEWNS) != 0) {
        why = std::string("no mount namespace of its own: ") + std::strerror(errno);
        return false;
    }
    // Private, so the bind below cannot spread to other namespaces.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("the mounts cannot be made private: ") + std::strerror(errno);
        return false;
    }
    own = true;
    return true;
}

}  // namespace

ReadOnlyMount::ReadOnlyMount(std::filesystem::path folder) : fFolder(std::move(folder)) {
    if (!OwnMountNamespace(fWhy)) return;
    if (::mount(fFolder.c_str(), fFolder.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        fWhy = "cannot bind " + fFolder.string() + ": " + std::strerror(errno);
        return;
    }
    // A bind ignores MS_RDONLY, so read-only needs this remount; on failure the bare bind is
    // detached.
    if (::mount(nullptr, fFolder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        fWhy = "cannot make " + fFolder.string() + " read-only: " + std::strerror(errno);
        ::umount2(fFolder.c_str(), MNT_DETACH);
        return;
    }
    fMade = true;
}

ReadOnlyMount::~ReadOnlyMount() {
    if (fMade) ::umount2(fFolder.c_str(), MNT_DETACH);
}

}  // namespace testsupport
