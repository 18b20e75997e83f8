// The data headers of the template build script ("scr.jsx"), of the resize script
// ("scrres.jsx") and of the preflight script ("scromni.jsx"): JavaScript statements that
// assign object literals to globals. Text values
// are written as JavaScript string literals (a plain value keeps its bytes between the quotes;
// quotes, backslashes and line ends are escaped), numbers and booleans bare.
#pragma once

#include <string>

#include "host/HostTypes.h"

struct PGXBuildTemplateValues {
    std::string rootDataPath;
    std::string templateType;  // "cover", "pages" or "ebook"
    std::string bookSizeCode, coverTypeCode, paperTypeCode;
    int32 pageCount = 0;
    uint32 userPageCountModVal = 0, mfgPageCountModVal = 0;
    std::string localeName;
    std::string localePageSizeName, localePaperTypeName, localeCoverTypeName;
    std::string pgxVersion;
    std::string saveAsFilename;
    std::string templateID;
    bool openHidden = false;  // isResizing takes the same value
    bool isTrade = false;
};

// "cover" (1), "pages" (2), "ebook" (3); empty for any other kind.
std::string PGXTemplateTypeName(uint32 kind);
std::string PGXBuildTemplateScriptText(const PGXBuildTemplateValues& v);

struct PGXResizeValues {
    std::string runMode, localeName, rootDataPath;
    std::string pluginName = "Leafcraft";
    std::string pgxVersion, resizeDocFilePath, templateFilePath, targetType;
    std::string projBookSize, projBookSizeCode, projCoverTypeCode, projPaperTypeCode;
    int32 coverWidthPts = -1, coverHeightPts = -1, spineWidthPts = -1;
    bool resizeCreateNewTempl = false, resizeSpineInTemplate = false, isTrade = false;
};

std::string PGXResizeScriptText(const PGXResizeValues& v);

// The preflight header: gIsEBook, gQuickPreflightTarget, gFileToBeLinked and gIsTradeBook,
// then the objects gDataGuts (the product and the pages document) and gDataCover.
struct PGXPreflightValues {
    std::string quickPreflightTarget;  // "pages" or "cover"; empty for the full run
    std::string fileToBeLinked;        // URI path of the document of a quick run
    bool isTradeBook = false;
    // gDataGuts
    std::string rootDataPath, bookSizeCode, coverTypeCode, paperTypeCode;
    int32 projectDefinedPageCount = 0;
    uint32 minPageCount = 0, maxPageCount = 0;
    int32 minSpinePageCount = -1, maxSpinePageCount = -1;
    std::string localeName, localePageSizeName, localePaperTypeName, localeCoverTypeName, pgxVersion;
    std::string pagesDocumentPath, pagesPDFExportFilePath;  // URI paths; the PDF empty in a quick run
    uint32 userPageCountModVal = 0, mfgPageCountModVal = 0;
    // gDataCover
    std::string coverDocumentPath, coverPDFExportFilePath;
    bool addISBN = false, addLogo = false;
};

std::string PGXPreflightScriptText(const PGXPreflightValues& v);
