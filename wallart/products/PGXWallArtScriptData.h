// The data headers of the wall-art data-folder scripts: "scrvrn.jsx" (the template of the
// chosen print) and "scromnivrn.jsx" (preflight, JPEG and report). Text values are written
// as JavaScript string literals (see PGXScriptData), numbers and booleans bare.
#pragma once

#include <cstdint>
#include <string>

struct PGXWallArtTemplateValues {
    std::string rootDataPath;
    std::string wallArtLocaleName;  // the translation of "WallArtKey"
    std::string wallArtSizeCode, materialTypeCode;
    std::string localeName;
    std::string localeArtSizeName, localePaperTypeName;
    std::string kvrnVersion;
    int64_t pageWidth = 0, pageHeight = 0, bleed = 0, safeAreaMargin = 0;
    std::string saveAsFilename;
    std::string templateID;
};

struct PGXWallArtPreflightValues {
    std::string rootDataPath;
    std::string templateFullPath;
    std::string wallArtTitle;
    std::string localeName;
    int64_t pageWidth = 0, pageHeight = 0, bleed = 0, safeAreaMargin = 0;
    std::string xmlExportPath, jpegExportPath;
    std::string jpegID;
    std::string versWallArtPlugin, versOS, versID;
};

// The resolution limits the preflight judges placed pictures by (pixels per inch).
inline constexpr int64_t kPGXMinWarningResolution = 90;
inline constexpr int64_t kPGXMinOKResolution = 150;

// templateType "wall_art_photo_print", openHidden and isResizing false.
std::string PGXWallArtTemplateScriptText(const PGXWallArtTemplateValues& v);
std::string PGXWallArtPreflightScriptText(const PGXWallArtPreflightValues& v);

// The size text the template header names: inches and centimetres for "enUS", centimetres
// for every other locale.
bool PGXWallArtUsesComboSizeText(const std::string& localeName);
