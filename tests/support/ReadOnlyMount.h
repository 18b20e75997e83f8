// A folder made read-only as a read-only mount makes it, where root may not write either: the
// folder is bound onto itself read-only for the life of the object. The mount lives in a mount
// namespace of the calling thread's own (and of the processes it starts), so nothing of it is
// seen outside the test, even should the test die. Where the system allows no mounts here,
// nothing is made: Made() is false and Why() says why (the test then skips).
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class ReadOnlyMount {
public:
    explicit ReadOnlyMount(std::filesystem::path folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool Made() const { return fMade; }
    const std::string& Why() const { return fWhy; }

private:
    std::filesystem::path fFolder;
    bool fMade = false;
    std::string fWhy;
};

}  // namespace testsupport
