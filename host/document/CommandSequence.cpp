/*
 * Tracks open command sequences in one mutex-guarded list that owns them. Begin adds a sequence
 * and returns its pointer, End finds it by address and destroys it, and OpenSequenceCount reports
 * how many are open.
 */
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "host/CmdUtils.h"

namespace {
std::mutex gMutex;
std::vector<std::unique_ptr<ICommandSequence>>& Open() {
    static std::vector<std::unique_ptr<ICommandSequence>> open;
    return open;
}
}  // namespace

ICommandSequence* CmdUtils::BeginCommandSequence() {
    std::lock_guard lock(gMutex);
    Open().push_back(std::make_unique<ICommandSequence>());
    return Open().back().get();
}

// Null, unknown or already-ended pointers give kFailure.
ErrorCode CmdUtils::EndCommandSequence(ICommandSequence* seq) {
    std::lock_guard lock(gMutex);
    auto& open = Open();
    auto it = std::find_if(open.begin(), open.end(), [seq](const auto& s) { return s.get() == seq; });
    if (!seq || it == open.end()) return kFailure;
    open.erase(it);
    return kSuccess;
}

int32 CmdUtils::OpenSequenceCount() {
    std::lock_guard lock(gMutex);
    return static_cast<int32>(Open().size());
}
