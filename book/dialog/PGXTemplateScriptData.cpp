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
