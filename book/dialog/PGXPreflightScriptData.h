// The data text of the preflight script ("scromni.jsx"): four statements, then the objects
// gDataGuts and gDataCover, one member per line. Text values are written as JavaScript string
// literals (a plain value keeps its bytes between the quotes; quotes, backslashes and line
// ends are escaped), numbers and booleans bare.
#pragma once

#include <string>

#include "host/HostTypes.h"

struct PGXPreflightValues {
    // "" for the full run (checks and exports both documents), "pages" or "cover" for a quick
    // run of one document.
    std::string target;
    std::string fileToBeLinked;  // script path of the document a quick run is handed, or ""
    bool isTrade = false;

    // gDataGuts
    std::string rootDataPath;
    std::string bookSizeCode, coverTypeCode, paperTypeCode;
    int32 projectDefinedPageCount = 0;
    uint32 minPageCount = 0, maxPageCount = 0;
    int32 minSpinePageCount = -1, maxSpinePageCount = -1;
    std::string localeName;
    std::string localePageSizeName = "ERROR!", localePaperTypeName = "ERROR!", localeCoverTypeName = "ERROR!";
    std::string pgxVersion;
    std::string pagesDocumentPath;
    std::string pagesPDFPath;  // "" in a quick run
    uint32 userPageCountModVal = 0, mfgPageCountModVal = 0;

    // gDataCover
    std::string coverDocumentPath;
    std::string coverPDFPath;  // "" in a quick run
    bool addISBN = false;
    bool addLogo = false;  // only with addISBN
};

std::string PGXPreflightScriptText(const PGXPreflightValues& v);
