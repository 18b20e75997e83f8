/*
 * Turns value structs into the script data texts of the template, resize and preflight scripts.
 * The template and resize texts are assembled by the PGXScriptData builder, which receives the
 * keys in the order written here and uses a different layout for each. The preflight text is
 * written by hand instead: four global variables, then a gDataGuts object whose last member has no
 * comma, then a gDataCover object whose members all end in commas.
 */
#include "book/dialog/PGXTemplateScriptData.h"

#include "book/foundation/PGXFileUtils.h"
#include "shared/foundation/PGXScriptData.h"

namespace {

// The preflight header is laid out in two objects of its own, so it writes its values directly.
std::string Str(const std::string& utf8) { return PGXFileUtils::ToScriptStringLiteral(utf8); }
// Gives bare script literals, not quoted strings.
std::string Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

// Only 1, 2 and 3 have names; any other kind, such as 0 or 4, gives an empty string.
std::string PGXTemplateTypeName(uint32 kind) {
    switch (kind) {
        case 1: return "cover";
        case 2: return "pages";
        case 3: return "ebook";
        default: return {};
    }
}

// The kTemplate layout is passed to Build; strings go in through Text and counts through Number.
std::string PGXBuildTemplateScriptText(const PGXBuildTemplateValues& v) {
    return PGXScriptData()
        .Text("rootDataPath", v.rootDataPath)
        .Text("templateType", v.templateType)
        .Text("bookSizeCode", v.bookSizeCode)
        .Text("coverTypeCode", v.coverTypeCode)
        .Text("paperTypeCode", v.paperTypeCode)
        .Number("pageCount", v.pageCount)
        .Number("userPageCountModVal", v.userPageCountModVal)
        .Number("mfgPageCountModVal", v.mfgPageCountModVal)
        .Text("localeName", v.localeName)
        .Text("localePageSizeName", v.localePageSizeName)
        .Text("localePaperTypeName", v.localePaperTypeName)
        .Text("localeCoverTypeName", v.localeCoverTypeName)
        .Text("pgxVersion", v.pgxVersion)
        .Text("saveAsFilename", v.saveAsFilename)
        .Text("templateID", v.templateID)
        .Bool("openHidden", v.openHidden)
        .Bool("isResizing", v.openHidden)
        .Bool("isTrade", v.isTrade)
        .Build(PGXScriptData::Layout::kTemplate);
}

// Same builder as the template text, but Build is given the kEntryPerLine layout.
std::string PGXResizeScriptText(const PGXResizeValues& v) {
    return PGXScriptData()
        .Text("runMode", v.runMode)
        .Text("localeName", v.localeName)
        .Text("rootDataPath", v.rootDataPath)
        .Text("pluginName", v.pluginName)
        .Text("pgxVersion", v.pgxVersion)
        .Text("resizeDocFilePath", v.resizeDocFilePath)
        .Text("templateFilePath", v.templateFilePath)
        .Text("targetType", v.targetType)
        .Text("projBookSize", v.projBookSize)
        .Text("projBookSizeCode", v.projBookSizeCode)
        .Text("projCoverTypeCode", v.projCoverTypeCode)
        .Text("projPaperTypeCode", v.projPaperTypeCode)
        .Number("coverWidthPts", v.coverWidthPts)
        .Number("coverHeightPts", v.coverHeightPts)
        .Number("spineWidthPts", v.spineWidthPts)
        .Bool("resizeCreateNewTempl", v.resizeCreateNewTempl)
        .Bool("resizeSpineInTemplate", v.resizeSpineInTemplate)
        .Bool("isTrade", v.isTrade)
        .Build(PGXScriptData::Layout::kEntryPerLine);
}

// String values pass through Str as script literals, while counts and the fixed settings are
// inserted as bare text.
std::string PGXPreflightScriptText(const PGXPreflightValues& v) {
    using Member = std::pair<const char*, std::string>;
    // The pages fields fill documentFullPath and PDFExportFilePath here; gDataCover uses the same
    // key names with the cover fields.
    const Member guts[] = {
        {"rootDataPath", Str(v.rootDataPath)},
        {"bookSizeCode", Str(v.bookSizeCode)},
        {"coverTypeCode", Str(v.coverTypeCode)},
        {"paperTypeCode", Str(v.paperTypeCode)},
        {"projectDefinedPageCount", std::to_string(v.projectDefinedPageCount)},
        {"minPageCount", std::to_string(v.minPageCount)},
        {"maxPageCount", std::to_string(v.maxPageCount)},
        {"minSpinePageCount", std::to_string(v.minSpinePageCount)},
        {"maxSpinePageCount", std::to_string(v.maxSpinePageCount)},
        {"localeName", Str(v.localeName)},
        {"localePageSizeName", Str(v.localePageSizeName)},
        {"localePaperTypeName", Str(v.localePaperTypeName)},
        {"localeCoverTypeName", Str(v.localeCoverTypeName)},
        {"pgxVersion", Str(v.pgxVersion)},
        {"documentFullPath", Str(v.pagesDocumentPath)},
        {"PDFExportFilePath", Str(v.pagesPDFExportFilePath)},
        {"iccProfileName", Str("U.S. Web Coated (SWOP) v2")},
        {"PDFExportPresetName", Str("Tolva_PDF_Export")},
        {"minColorGrayRes", "150"},
        {"minBitmapRes", "550"},
        {"userPageCountModVal", std::to_string(v.userPageCountModVal)},
        {"mfgPageCountModVal", std::to_string(v.mfgPageCountModVal)},
    };
    const Member cover[] = {
        {"documentFullPath", Str(v.coverDocumentPath)},
        {"PDFExportFilePath", Str(v.coverPDFExportFilePath)},
        {"minimumGlueArea", "0.0"},
        {"maximumBleeedIntoGlueArea", "0.0"},
        {"addISBN", Bool(v.addISBN)},
        {"addLogo", Bool(v.addLogo)},
    };
    // The ebook flag is written as false here regardless of the values passed in.
    std::string text = "var gIsEBook = false;\n";
    text += "var gQuickPreflightTarget = " + Str(v.quickPreflightTarget) + ";\n";
    text += "var gFileToBeLinked = " + Str(v.fileToBeLinked) + ";\n";
    text += "var gIsTradeBook = " + Bool(v.isTradeBook) + ";\n";
    text += "var gDataGuts = { \n";
    // Every member is followed by a comma except the last. With 22 members, indexes 0 to 20 end in
    // ",\n" and index 21 ends in "\n".
    for (size_t i = 0; i < std::size(guts); ++i)
        text += std::string(" ") + guts[i].first + ":" + guts[i].second + (i + 1 < std::size(guts) ? ",\n" : "\n");
    text += "}; \n\n";
    // The cover's last member keeps its comma.
    text += "var gDataCover = {\n";
    for (const auto& [key, value] : cover) text += std::string(" ") + key + ":" + value + ",\n";
    text += "}; \n\n";
    return text;
}
