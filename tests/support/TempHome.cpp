/*
 * Gives each test a fresh temporary folder as its home. While a TempHome object lives, HOME and
 * three XDG variables point beneath that folder. Its destructor puts each variable back as it was,
 * including unsetting ones that were absent, and deletes the folder. The free functions read and
 * write whole files in binary mode for the tests.
 */
#include "support/TempHome.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace testsupport {
namespace {
// Records whether the variable was set at all, so Restore can tell an unset variable from one set
// to an empty value.
void Save(const char* name, std::string& value, bool& had) {
    const char* v = std::getenv(name);
    had = v != nullptr;
    if (had) value = v;
}
void Restore(const char* name, const std::string& value, bool had) {
    if (had) {
        setenv(name, value.c_str(), 1);
    } else {
        unsetenv(name);
    }
}
}  // namespace

TempHome::TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pgx-home.XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in the string's own buffer. It throws before any
    // variable is touched.
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    fRoot = tmpl;
    // Saves come before any setenv, so the destructor restores the values from before
    // construction.
    Save("HOME", fOldHome, fHadHome);
    Save("XDG_DATA_HOME", fOldData, fHadData);
    Save("XDG_CONFIG_HOME", fOldConfig, fHadConfig);
    Save("XDG_DESKTOP_DIR", fOldDesktop, fHadDesktop);
    setenv("HOME", fRoot.c_str(), 1);
    // These paths are derived from fRoot, so fRoot must already be assigned.
    setenv("XDG_DATA_HOME", LocalAppData().c_str(), 1);
    setenv("XDG_CONFIG_HOME", RoamingAppData().c_str(), 1);
    setenv("XDG_DESKTOP_DIR", Desktop().c_str(), 1);
}

TempHome::~TempHome() {
    Restore("HOME", fOldHome, fHadHome);
    Restore("XDG_DATA_HOME", fOldData, fHadData);
    Restore("XDG_CONFIG_HOME", fOldConfig, fHadConfig);
    Restore("XDG_DESKTOP_DIR", fOldDesktop, fHadDesktop);
    std::error_code ec;
    // Only the root's permissions are reset before removal. The error_code overloads keep the
    // destructor from throwing.
    std::filesystem::permissions(fRoot, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(fRoot, ec);
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    // A missing file leaves the stream failed, so an empty string is returned.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    // Parents are created here, unlike in WriteSizedFile.
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void WriteSizedFile(const std::filesystem::path& p, std::uint64_t size, const std::string& head) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    // The head is cut at size: with size 3 and head "abcde", only "abc" is written.
    out.write(head.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(size, head.size())));
    std::vector<char> fill(1 << 20, '\x5a');
    // The rest is written in 1 MiB chunks: size 2,500,000 with a 10-byte head gives 1048576,
    // 1048576, then 402838.
    for (std::uint64_t left = size > head.size() ? size - head.size() : 0; left > 0;) {
        const std::uint64_t n = std::min<std::uint64_t>(left, fill.size());
        out.write(fill.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

}  // namespace testsupport
