/*
 * Finds the user's local data, roaming config and Desktop folders from XDG-style environment
 * variables, falling back to folders under HOME. SpecialFolderPath only works out the path, while
 * GetSpecialFolder also makes sure it is a folder and creates it when missing, except for the
 * Desktop.
 */
#include <cstdlib>
#include <system_error>

#include "platform/Platform.h"

namespace platform {
namespace {

// An empty or relative value counts as unset, so the caller falls back to HOME.
std::optional<std::filesystem::path> EnvPath(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr || *v == '\0') return std::nullopt;
    std::filesystem::path p(v);
    if (!p.is_absolute()) return std::nullopt;  // XDG: relative values are ignored
    return p;
}

}  // namespace

std::filesystem::path SpecialFolderPath(SpecialFolder which) {
    const char* envName = nullptr;
    std::filesystem::path underHome;
    switch (which) {
        case SpecialFolder::LocalAppData:
            envName = "XDG_DATA_HOME";
            underHome = std::filesystem::path(".local") / "share";
            break;
        case SpecialFolder::RoamingAppData:
            envName = "XDG_CONFIG_HOME";
            underHome = ".config";
            break;
        case SpecialFolder::Desktop:
            envName = "XDG_DESKTOP_DIR";
            underHome = "Desktop";
            break;
    }
    // With XDG_DATA_HOME unset and HOME=/home/u, LocalAppData gives /home/u/.local/share; with no
    // usable HOME the path is empty.
    if (std::optional<std::filesystem::path> folder = EnvPath(envName)) return *folder;
    std::optional<std::filesystem::path> home = EnvPath("HOME");
    return home ? *home / underHome : std::filesystem::path();
}

std::optional<std::filesystem::path> GetSpecialFolder(SpecialFolder which) {
    std::optional<std::filesystem::path> folder;
    if (std::filesystem::path where = SpecialFolderPath(which); !where.empty()) folder = std::move(where);
    if (!folder) return std::nullopt;
    std::error_code ec;
    // The error_code forms never throw: a failed create leaves is_directory false, so the result
    // is nullopt.
    if (!std::filesystem::is_directory(*folder, ec)) {
        // Looking for files on the Desktop must not make one: a missing Desktop holds nothing.
        if (which == SpecialFolder::Desktop) return std::nullopt;
        std::filesystem::create_directories(*folder, ec);
        if (!std::filesystem::is_directory(*folder, ec)) return std::nullopt;
    }
    return folder;
}

}  // namespace platform
