// A fresh home folder for one test: HOME and the XDG folders point beneath it while the
// object lives, and everything is removed afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace testsupport {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::filesystem::path& Root() const { return fRoot; }
    std::filesystem::path LocalAppData() const { return fRoot / ".local" / "share"; }
    std::filesystem::path RoamingAppData() const { return fRoot / ".config"; }
    std::filesystem::path Desktop() const { return fRoot / "Desktop"; }

private:
    std::filesystem::path fRoot;
    std::string fOldHome, fOldData, fOldConfig, fOldDesktop;
    bool fHadHome = false, fHadData = false, fHadConfig = false, fHadDesktop = false;
};

// Whole file as bytes ("" when missing), and writing bytes (parents created).
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& bytes);
// A file of exactly size bytes: head (cut at size), then 'Z' bytes.
void WriteSizedFile(const std::filesystem::path& p, std::uint64_t size, const std::string& head);

}  // namespace testsupport
