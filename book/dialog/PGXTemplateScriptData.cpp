#include "book/dialog/PGXTemplateScriptData.h"

#include "shared/foundation/PGXScriptData.h"

std::string PGXTemplateTypeName(uint32 kind) {
    switch (kind) {
        case 1: return "cover";
        case 2: return "pages";
        case 3: return "ebook";
        default: return {};
    }
}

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
