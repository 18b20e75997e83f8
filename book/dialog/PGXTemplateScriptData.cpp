#include "book/dialog/PGXTemplateScriptData.h"

#include "book/foundation/PGXFileUtils.h"

namespace {

std::string Str(const std::string& utf8) { return PGXFileUtils::ToScriptStringLiteral(utf8); }
std::string Bool(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string PGXTemplateTypeName(uint32 kind) {
    switch (kind) {
        case 1: return "cover";
        case 2: return "pages";
        case 3: return "ebook";
        default: return {};
    }
}

std::string PGXBuildTemplateScriptText(const PGXBuildTemplateValues& v) {
    const std::pair<const char*, std::string> pairs[] = {
        {"rootDataPath", Str(v.rootDataPath)},
        {"templateType", Str(v.templateType)},
        {"bookSizeCode", Str(v.bookSizeCode)},
        {"coverTypeCode", Str(v.coverTypeCode)},
        {"paperTypeCode", Str(v.paperTypeCode)},
        {"pageCount", std::to_string(v.pageCount)},
        {"userPageCountModVal", std::to_string(v.userPageCountModVal)},
        {"mfgPageCountModVal", std::to_string(v.mfgPageCountModVal)},
        {"localeName", Str(v.localeName)},
        {"localePageSizeName", Str(v.localePageSizeName)},
        {"localePaperTypeName", Str(v.localePaperTypeName)},
        {"localeCoverTypeName", Str(v.localeCoverTypeName)},
        {"pgxVersion", Str(v.pgxVersion)},
        {"saveAsFilename", Str(v.saveAsFilename)},
        {"templateID", Str(v.templateID)},
        {"openHidden", Bool(v.openHidden)},
        {"isResizing", Bool(v.openHidden)},
        {"isTrade", Bool(v.isTrade)},
    };
    std::string text = "var gData = { ";
    bool first = true;
    for (const auto& [key, value] : pairs) {
        if (!first) text += ' ';
        text += key;
        text += ':';
        text += value;
        text += ",\n";
        first = false;
    }
    text += " }; \n\n";
    return text;
}

std::string PGXResizeScriptText(const PGXResizeValues& v) {
    const std::pair<const char*, std::string> pairs[] = {
        {"runMode", Str(v.runMode)},
        {"localeName", Str(v.localeName)},
        {"rootDataPath", Str(v.rootDataPath)},
        {"pluginName", Str(v.pluginName)},
        {"pgxVersion", Str(v.pgxVersion)},
        {"resizeDocFilePath", Str(v.resizeDocFilePath)},
        {"templateFilePath", Str(v.templateFilePath)},
        {"targetType", Str(v.targetType)},
        {"projBookSize", Str(v.projBookSize)},
        {"projBookSizeCode", Str(v.projBookSizeCode)},
        {"projCoverTypeCode", Str(v.projCoverTypeCode)},
        {"projPaperTypeCode", Str(v.projPaperTypeCode)},
        {"coverWidthPts", std::to_string(v.coverWidthPts)},
        {"coverHeightPts", std::to_string(v.coverHeightPts)},
        {"spineWidthPts", std::to_string(v.spineWidthPts)},
        {"resizeCreateNewTempl", Bool(v.resizeCreateNewTempl)},
        {"resizeSpineInTemplate", Bool(v.resizeSpineInTemplate)},
        {"isTrade", Bool(v.isTrade)},
    };
    std::string text = "var gData = { \n";
    for (size_t i = 0; i < std::size(pairs); ++i) {
        text += ' ';
        text += pairs[i].first;
        text += ':';
        text += pairs[i].second;
        text += i + 1 < std::size(pairs) ? ",\n" : "}; \n\n";
    }
    return text;
}

std::string PGXPreflightScriptText(const PGXPreflightValues& v) {
    using Member = std::pair<const char*, std::string>;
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
    std::string text = "var gIsEBook = false;\n";
    text += "var gQuickPreflightTarget = " + Str(v.quickPreflightTarget) + ";\n";
    text += "var gFileToBeLinked = " + Str(v.fileToBeLinked) + ";\n";
    text += "var gIsTradeBook = " + Bool(v.isTradeBook) + ";\n";
    text += "var gDataGuts = { \n";
    for (size_t i = 0; i < std::size(guts); ++i)
        text += std::string(" ") + guts[i].first + ":" + guts[i].second + (i + 1 < std::size(guts) ? ",\n" : "\n");
    text += "}; \n\n";
    // The cover's last member keeps its comma.
    text += "var gDataCover = {\n";
    for (const auto& [key, value] : cover) text += std::string(" ") + key + ":" + value + ",\n";
    text += "}; \n\n";
    return text;
}
