// Inside the platform layer: the lock that marks a file aside as still in use.
#pragma once

#include <string>

#include "platform/UniqueFd.h"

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
// ".XXXXXX": six random letters or digits, as a file aside's name ends. Empty when the
// system gives no random bytes.
std::string AsideNameEnding();

// The note of one file aside: a file of its own in the platform's notes folder, naming the
// file aside by its full path, made and locked before the file aside is made and held while
// the write runs. A sweep takes only what a note names, and only once no write holds the note.
struct AsideNote {
    std::string path;  // the note's own path; empty when there is no note
    UniqueFd fd;       // locked while the write runs
};
// Notes the file aside at asidePath (absolute), flushed before it returns. False (and no
// note) where none can be made: no notes folder, or a file system without locks.
bool MakeAsideNote(const std::string& asidePath, AsideNote& note);
// The file aside is renamed or removed: the note goes.
void DropAsideNote(AsideNote& note);
// Lets the note go as a kill would: it stays on disk, no longer held.
void LeaveAsideNote(AsideNote& note);

}  // namespace platform::detail

namespace platform {
using detail::LockHeldFile;
}
