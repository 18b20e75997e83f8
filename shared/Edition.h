// The names and constants in which the two plug-ins differ. Shared code takes an Edition
// instead of being written twice; each plug-in passes its own constant object.
#pragma once

#include <cstdint>
#include <string>

namespace pgx {

struct Edition {
    // ID prefix of every implementation, interface, action and widget ID; string keys begin
    // with it in lower-case hex followed by "k".
    std::uint32_t prefix;
    const char* stringKeyPrefix;     // "0x16f100k"
    const char* pluginName;          // "Leafcraft"
    const char* pluginVersion;       // "2.10.7.0"
    // Support folder below the local application data folder; the log file lives in it.
    const char* productFolder;       // "Leafcraft"
    const char* logFileName;         // "Leafcraft_2024.log"
    const char* updaterLogFileName;  // "Leafcraft Updater.log"
    const char* dataFolderName;      // "Tolva Data"
    const char* dataVersionFileName; // "version.txt"
    const char* dataArchiveName;     // "Tolva_Data.zip"
    const char* resourcesFolderName; // "(Leafcraft Resources)", beside the plug-in file
    const char* cachesFolderName;    // "CC19"
    const char* tempItemsFolderName; // "Tolva_TemporaryItems"
    const char* chunkParentFolder;   // "ChunkedUploads"
    const char* chunkFileExtension;  // "lkfchunk"
    const char* cachedUpdatesFileName;  // "Last Update Check.xml"
    const char* cachedProductFileName;  // "Last Volume Prices.xml" / "Last Dims.json"
    const char* preferencesFileName;    // "Preferences.xml"
    const char* projectsFileName;       // "Projects.xml"
    const char* selectedProjectKey;     // "SelectedProjectTitle" / "SelectedProjectGUID"
    const char* legacySupportFolder;    // "TolvaPGX"; empty when the edition has none
    const char* urlOverridesFileName;   // debug URL override file on the Desktop
    // Data files are read through a text-mode stream for their signature check.
    bool textModeSignatureReads;
    // The project count of the usage events: a missing "Projects.xml" counts as one that
    // cannot be loaded (-1), and the load failure's log line names the file and the parser's
    // error. Otherwise a missing file is no project (0).
    bool projectCountNeedsFile;

    // Version text: plug-in version, "d", data version ("2.10.7.0d0").
    std::string VersionText(const std::string& dataVersion) const;
    // Translation key: the prefix in lower-case hex, "k" and the name.
    std::string StringKey(const std::string& name) const { return std::string(stringKeyPrefix) + name; }
};

inline constexpr std::uint32_t kLeafcraftPrefix = 0x16F100;
inline constexpr std::uint32_t kPanelcraftPrefix = 0x184600;

extern const Edition kLeafcraft;
extern const Edition kPanelcraft;

}  // namespace pgx
