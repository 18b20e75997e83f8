// Inside the platform layer: the lock that marks a file aside as still in use.
#pragma once

#include <string>

namespace platform::detail {

// Takes the exclusive lock of the open file fd (waiting for it, or not when wait is false)
// and tells whether path still names that same file: a file swept away before the lock was
// taken is not the one at path any more.
bool LockHeldFile(int fd, const std::string& path, bool wait);

}  // namespace platform::detail

namespace platform {
using detail::LockHeldFile;
}
