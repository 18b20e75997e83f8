/*
 * Turns the wall-art template and preflight values into the header text read by the host's
 * scripts. Each field is added by name as text, a number or a flag, and the text is then built in
 * one of two layouts.
 */
#include "wallart/products/PGXWallArtScriptData.h"

#include "shared/foundation/PGXScriptData.h"

std::string PGXWallArtTemplateScriptText(const PGXWallArtTemplateValues& v) {
    // templateType is fixed to the photo-print value, and openHidden and isResizing are always
    // false; every other field comes from v, in the order listed.
    return PGXScriptData()
        .Text("rootDataPath", v.rootDataPath)
        .Text("templateType", "wall_art_photo_print")
        .Text("wallArtLocaleName", v.wallArtLocaleName)
        .Text("wallArtSizeCode", v.wallArtSizeCode)
        .Text("materialTypeCode", v.materialTypeCode)
        .Text("localeName", v.localeName)
        .Text("localeArtSizeName", v.localeArtSizeName)
        .Text("localePaperTypeName", v.localePaperTypeName)
        .Text("kvrnVersion", v.kvrnVersion)
        .Number("pageWidth", v.pageWidth)
        .Number("pageHeight", v.pageHeight)
        .Number("bleed", v.bleed)
        .Number("safeAreaMargin", v.safeAreaMargin)
        .Text("saveAsFilename", v.saveAsFilename)
        .Text("templateID", v.templateID)
        .Bool("openHidden", false)
        .Bool("isResizing", false)
        .Build(PGXScriptData::Layout::kTemplate);
}

std::string PGXWallArtPreflightScriptText(const PGXWallArtPreflightValues& v) {
    // The two resolution limits come from constants rather than from v, and the text is built with
    // the kClosingBrace layout instead of the template layout.
    return PGXScriptData()
        .Text("rootDataPath", v.rootDataPath)
        .Text("templateFullPath", v.templateFullPath)
        .Text("wallArtTitle", v.wallArtTitle)
        .Text("localeName", v.localeName)
        .Number("pageWidth", v.pageWidth)
        .Number("pageHeight", v.pageHeight)
        .Number("bleed", v.bleed)
        .Number("safeAreaMargin", v.safeAreaMargin)
        .Number("minWarningResolution", kPGXMinWarningResolution)
        .Number("minOKResolution", kPGXMinOKResolution)
        .Text("xmlExportPath", v.xmlExportPath)
        .Text("jpegExportPath", v.jpegExportPath)
        .Text("jpegID", v.jpegID)
        .Text("versWallArtPlugin", v.versWallArtPlugin)
        .Text("versOS", v.versOS)
        .Text("versID", v.versID)
        .Build(PGXScriptData::Layout::kClosingBrace);
}

// This is an exact, case-sensitive match, so "enus" or "en_US" give false.
bool PGXWallArtUsesComboSizeText(const std::string& localeName) { return localeName == "enUS"; }
