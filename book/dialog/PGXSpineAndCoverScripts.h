// The spine width ("swc.jsx") and cover bounds ("scribl.jsx") scripts of the data folder:
// their data headers, their runs and the answers they leave in the script arguments. The
// project dialog's observer gathers the product's codes and counts and calls these.
#pragma once

#include <string>

#include "host/HostTypes.h"

struct PGXSpineRequest {
    std::string sizeCode, paperCode, coverCode;
    int32 pageCount = 0;
    uint32 minPageCount = 0;
    uint32 maxPageCount = 0;
};

struct PGXSpineRange {
    int32 minPages = -1;      // the smallest page count the cover's spine takes
    int32 maxPages = -1;      // the largest
    double spineWidth = -1.0;  // in points
    bool Given() const { return minPages != -1 && maxPages != -1 && spineWidth != -1.0; }
};

struct PGXCoverRequest {
    std::string sizeCode, coverCode, paperCode;
    int32 pageCount = 0;
    std::string version;     // PGXFileUtils::GetVersionStr
    std::string localeName;  // "enUS", "deDE", ...
};

class PGXSpineAndCoverScripts {
public:
    // The data text of "swc.jsx": "var gData =" with one key per line.
    static std::string BuildSpineWidthCalcHeader(const std::string& rootDataPath, const PGXSpineRequest& r);
    // The data text of "scribl.jsx" up to its script call (what the header dump shows).
    static std::string BuildCoverBoundsHeader(const std::string& rootDataPath, const PGXCoverRequest& r);
    // The line that runs the cover bounds script from the data text.
    static std::string CoverBoundsScriptCall(const std::string& scriptPath);

    // Runs "swc.jsx" for a product and a page count. The range stays -1/-1/-1.0 on every
    // failure, also when the script left any of its three answers out or empty.
    static PGXSpineRange GetSpinePageRange(const PGXSpineRequest& r);
    // Runs "scribl.jsx"; its answers stay in the script arguments
    // ("Tolva_coverWidthRequired", "Tolva_coverheightRequired", "Tolva_spineWidthRequired").
    // 0 when the script ran, 1 on every failure.
    static int32 SetCoverSizeScriptArgs(const PGXCoverRequest& r);

    // The three answers of "scribl.jsx", emptied before every run.
    static const char* const kCoverAnswers[3];
};
