// The debug URL override files that point the plug-ins at a stand-in.
#pragma once

#include <filesystem>
#include <string>

namespace printservice {

inline constexpr const char kBookUrlOverridesFileName[] = "debug_pgx_plugin_url_overrides.xml";

// The override document: every service address of the book plug-in on baseUrl
// ("https://127.0.0.1:<port>"), certificate checks left on.
std::string BookUrlOverridesXML(const std::string& baseUrl);

// Writes it as <desktop>/debug_pgx_plugin_url_overrides.xml (folder created when missing).
bool WriteBookUrlOverrides(const std::filesystem::path& desktop, const std::string& baseUrl);

inline constexpr const char kWallArtUrlOverridesFileName[] = "debug_KVRN_plugin_url_overrides.xml";

// The wall-art plug-in's override document: every service address on baseUrl, the sizes
// service included ("/printableProduct/sizes").
std::string WallArtUrlOverridesXML(const std::string& baseUrl);

// Writes it as <desktop>/debug_KVRN_plugin_url_overrides.xml (folder created when missing).
bool WriteWallArtUrlOverrides(const std::filesystem::path& desktop, const std::string& baseUrl);

}  // namespace printservice
