/*
 * Turns a filled PGXPreflightValues into script text by string concatenation. Text fields go
 * through the file utilities' literal escaping, numbers through std::to_string, and flags are
 * written as true or false. Block lays out each object literal from an ordered name/value list, so
 * the output order follows the vectors built here.
 */
#include "book/dialog/PGXPreflightScriptData.h"

#include <utility>
#include <vector>

#include "book/foundation/PGXFileUtils.h"

namespace {

std::string Str(const std::string& utf8) { return PGXFileUtils::ToScriptStringLiteral(utf8); }
std::string Bool(bool b) { return b ? "true" : "false"; }
// Taking int64 lets both the int32 and the uint32 counts pass without loss.
std::string Num(int64 n) { return std::to_string(n); }

using Members = std::vector<std::pair<const char*, std::string>>;

// One member per line; the last one of gDataGuts goes without its comma, gDataCover keeps it.
std::string Block(const char* opening, const Members& members, bool lastComma) {
    std::string t = opening;
    for (size_t i = 0; i < members.size(); ++i) {
        t += ' ';
        t += members[i].first;
        t += ':';
        t += members[i].second;
        // E.g. two members with lastComma false give " a:1,\n b:2\n"; with lastComma true, "b:2,"
        // ends the list.
        if (i + 1 < members.size() || lastComma) t += ',';
        t += '\n';
    }
    // Each object closes with "}; " and a blank line, so the next statement starts on a fresh
    // line.
    t += "}; \n\n";
    return t;
}

}  // namespace

std::string PGXPreflightScriptText(const PGXPreflightValues& v) {
    // gIsEBook is always written false; the other three statements come from v.
    std::string t = "var gIsEBook = false;\n";
    t += "var gQuickPreflightTarget = " + Str(v.target) + ";\n";
    t += "var gFileToBeLinked = " + Str(v.fileToBeLinked) + ";\n";
    t += "var gIsTradeBook = " + Bool(v.isTrade) + ";\n";
    // The output order is this list's order. The ICC profile name, the export preset name and both
    // resolution minimums are fixed here, not taken from v.
    const Members guts = {
        {"rootDataPath", Str(v.rootDataPath)},
        {"bookSizeCode", Str(v.bookSizeCode)},
        {"coverTypeCode", Str(v.coverTypeCode)},
        {"paperTypeCode", Str(v.paperTypeCode)},
        {"projectDefinedPageCount", Num(v.projectDefinedPageCount)},
        {"minPageCount", Num(v.minPageCount)},
        {"maxPageCount", Num(v.maxPageCount)},
        {"minSpinePageCount", Num(v.minSpinePageCount)},
        {"maxSpinePageCount", Num(v.maxSpinePageCount)},
        {"localeName", Str(v.localeName)},
        {"localePageSizeName", Str(v.localePageSizeName)},
        {"localePaperTypeName", Str(v.localePaperTypeName)},
        {"localeCoverTypeName", Str(v.localeCoverTypeName)},
        {"pgxVersion", Str(v.pgxVersion)},
        {"documentFullPath", Str(v.pagesDocumentPath)},
        {"PDFExportFilePath", Str(v.pagesPDFPath)},
        {"iccProfileName", Str("U.S. Web Coated (SWOP) v2")},
        {"PDFExportPresetName", Str("Tolva_PDF_Export")},
        {"minColorGrayRes", "150"},
        {"minBitmapRes", "550"},
        {"userPageCountModVal", Num(v.userPageCountModVal)},
        {"mfgPageCountModVal", Num(v.mfgPageCountModVal)},
    };
    // Both glue-area values are fixed at 0.0. addLogo is written true only together with addISBN:
    // addISBN false with addLogo true gives addLogo:false.
    const Members cover = {
        {"documentFullPath", Str(v.coverDocumentPath)},
        {"PDFExportFilePath", Str(v.coverPDFPath)},
        {"minimumGlueArea", "0.0"},
        {"maximumBleeedIntoGlueArea", "0.0"},
        {"addISBN", Bool(v.addISBN)},
        {"addLogo", Bool(v.addISBN && v.addLogo)},
    };
    t += Block("var gDataGuts = { \n", guts, false);
    t += Block("var gDataCover = {\n", cover, true);
    return t;
}
