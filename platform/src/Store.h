// Where the platform layer keeps its own per-user files (registry store, protection key).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::detail {

// <roaming application data>/pgx-platform, created with mode 0700 when missing.
std::optional<std::filesystem::path> PlatformStoreFolder();

}  // namespace platform::detail
