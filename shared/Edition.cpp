/*
 * Defines the constants of the two editions, each given field by field in the declaration order of
 * Edition, and builds the version text from the plug-in version and a data version.
 */
#include "shared/Edition.h"

namespace pgx {

const Edition kLeafcraft{
    kLeafcraftPrefix,
    "0x16f100k",
    "Leafcraft",
    "2.10.7.0",
    "Leafcraft",
    "Leafcraft_2024.log",
    "Leafcraft Updater.log",
    "Tolva Data",
    "version.txt",
    "Tolva_Data.zip",
    "(Leafcraft Resources)",
    "CC19",
    "Tolva_TemporaryItems",
    "ChunkedUploads",
    "lkfchunk",
    "Last Update Check.xml",
    "Last Volume Prices.xml",
    "Preferences.xml",
    "Projects.xml",
    "SelectedProjectTitle",
    "TolvaPGX",
    "debug_pgx_plugin_url_overrides.xml",
    false,
    false,
};

// Unlike Leafcraft, Panelcraft has an empty legacySupportFolder, and both closing flags
// (textModeSignatureReads, projectCountNeedsFile) are true.
const Edition kPanelcraft{
    kPanelcraftPrefix,
    "0x184600k",
    "Panelcraft",
    "1.0.5.0",
    "Panelcraft",
    "Panelcraft_2024.log",
    "Panelcraft Updater.log",
    "Tolva Wall Art Data",
    "version_wa.txt",
    "Tolva_Wall_Art_Data.zip",
    "(Panelcraft Resources)",
    "CC19",
    "Tolva_TemporaryItems",
    "ChunkedFiles",
    "kvrnchunk",
    "Last Update Check.xml",
    "Last Dims.json",
    "Preferences.xml",
    "Projects.xml",
    "SelectedProjectGUID",
    "",
    "debug_KVRN_plugin_url_overrides.xml",
    true,
    true,
};

std::string Edition::VersionText(const std::string& dataVersion) const {
    return std::string(pluginVersion) + "d" + (dataVersion.empty() ? "0" : dataVersion);
}

}  // namespace pgx
