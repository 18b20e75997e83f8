// The host's file reference: a native POSIX path on this host.
#pragma once

#include <filesystem>
#include <string>

#include "host/PMString.h"

class IDFile {
public:
    IDFile() = default;
    explicit IDFile(const std::filesystem::path& p) : fPath(p) {}
    explicit IDFile(const PMString& p) : fPath(p.GetUTF8String()) {}

    const std::filesystem::path& GetPath() const { return fPath; }
    void SetPath(const std::filesystem::path& p) { fPath = p; }
    // Platform form (UTF-8) of the path.
    std::string GetString() const { return fPath.string(); }
    PMString GetPMString() const { return PMString(fPath.string()); }
    bool IsEmpty() const { return fPath.empty(); }

    // The last component (empty when the path ends in a separator).
    PMString GetFileName() const;
    // Replace the last component.
    void SetFileName(const PMString& name);

    friend bool operator==(const IDFile&, const IDFile&) = default;

private:
    std::filesystem::path fPath;
};
