// Inside the platform layer: the lock that marks a file aside as still in use.
#pragma once

#include <string>

namespace platform::detail {

// Takes the exclusive lock of the open file fd (waiting for it, or not when wait is false)
// and tells whether path still names that same file: a file swept away before the lock was
// taken is not the one at path any more.
bool LockHeldFile(int fd, const std::string& path, bool wait);
// Whether path names the open file fd (and not a file made under that name since).
bool NamesOpenFile(int fd, const std::string& path);

// The name a file aside carries between "." and ".XXXXXX": the file's own name, shortened
// where the whole would pass the file system's 255 bytes. Empty for an empty name.
std::string AsideNameStem(const std::string& name);

}  // namespace platform::detail

namespace platform {
using detail::LockHeldFile;
}
