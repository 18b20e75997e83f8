// The product tables of the data folder: the CoverInfo rows of every book size, and the
// two-column tables (localized names, paper thickness, book types, minimum page counts).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/IDFile.h"
#include "host/PMString.h"

struct PGXCodeTextPair {
    WideString code;
    WideString text;
};

struct PGXPaperData {
    WideString code;
    double thickness = 0.0;
};

// One orderable combination of a book size. A modulus is at least 1 (a table that gives
// 0 or less means "any count"), and the minimum page count never exceeds the maximum.
class PGXCoverInfoRow {
public:
    PGXCoverInfoRow() = default;
    PGXCoverInfoRow(const std::string& size, const std::string& cover, int32 minPages, int32 maxPages,
                    const std::string& paper, uint32 userMod, uint32 mfgMod);

    const WideString& GetSizeCode() const { return fSizeCode; }
    const WideString& GetCoverCode() const { return fCoverCode; }
    const WideString& GetPaperCode() const { return fPaperCode; }
    int32 GetMinPages() const { return fMinPages; }
    int32 GetMaxPages() const { return fMaxPages; }
    uint32 GetUserPageCountModVal() const { return fUserMod; }
    uint32 GetMfgPageCountModVal() const { return fMfgMod; }

    // True when count lies within the row's limits and is a multiple of the user modulus.
    bool IsPageCountAllowed(int32 count) const;

private:
    friend class PGXCoverInfo;
    WideString fSizeCode, fCoverCode;
    int32 fMinPages = 0, fMaxPages = 0;
    WideString fPaperCode;
    uint32 fUserMod = 1, fMfgMod = 1;
};

using PGXCoverInfoRows = std::vector<PGXCoverInfoRow>;

class PGXCoverInfo {
public:
    PGXCoverInfo() = default;
    // Reads every "txt" file of the CoverInfo folder.
    explicit PGXCoverInfo(const IDFile& folder);

    bool IsValid() const { return fValid; }
    // 0 when the file was read; 1 when unreadable or a line has fewer than 25 fields.
    int32 LoadCoverInfoFile(const IDFile& file);
    // Reads the text of one size's file (what LoadCoverInfoFile does after reading it).
    int32 LoadCoverInfoText(const std::string& sizeCode, std::string_view text, const std::string& where);

    // 0 when the row was added or merged; 1 when its minimum exceeds its maximum (refused).
    int32 AddRow(const std::string& size, const std::string& cover, const std::string& paper, int32 minPages,
                 int32 maxPages, uint32 userMod, uint32 mfgMod);
    int32 AddRow(PGXCoverInfoRow row);

    bool HasSizeCode(const WideString& size) const { return fRows.count(size) != 0; }
    int32 GetRowsForSizeCode(const WideString& size, PGXCoverInfoRows& rows) const;
    static void FilterRowsByCoverCode(const WideString& cover, const PGXCoverInfoRows& in, PGXCoverInfoRows& out);
    static void FilterRowsByPaperCode(const WideString& paper, const PGXCoverInfoRows& in, PGXCoverInfoRows& out);

private:
    std::map<WideString, PGXCoverInfoRows> fRows;
    bool fValid = false;
};

// --- Text of the table files ------------------------------------------------------------
namespace PGXTableText {
// Lines at LF with trailing white space removed, each split into fields at TAB.
std::vector<std::vector<std::string_view>> SplitRows(std::string_view text);
// ASCII capitals to lower case; other bytes unchanged.
std::string LowerASCII(std::string_view s);

// The two-column readers over a file's text; they append and never empty the table.
void ReadNameTable(std::string_view text, std::vector<PGXCodeTextPair>& table);
void ReadPaperThicknessTable(std::string_view text, std::vector<PGXPaperData>& table);
void ReadCodeValueTable(std::string_view text, std::vector<PGXCodeTextPair>& table);
}  // namespace PGXTableText
