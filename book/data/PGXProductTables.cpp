/*
 * Parses the tab-separated text of the data folder's tables and keeps the CoverInfo rows of each
 * book size. SplitRows turns text into trimmed lines of TAB fields, which the PGXTableText readers
 * and LoadCoverInfoText consume. PGXCoverInfo reads each txt file of a folder, uses the lower-case
 * file stem as the size code, and passes rows through AddRow into a map keyed by that code, where
 * rows with the same cover and paper merge. Lookups copy a size's rows out, and the static filters
 * narrow such a copy.
 */
#include "book/data/PGXProductTables.h"

#include <cmath>

#include "book/data/PGXBookDataEnv.h"

namespace PGXTableText {

// The views point into text, so text must outlive the result. Trailing white space, TABs included,
// is cut before splitting, which drops trailing empty fields: "a\tb\t\n\nc" gives [a,b], [""],
// [c]. A blank line, and the end after a final LF, each give one empty field.
std::vector<std::vector<std::string_view>> SplitRows(std::string_view text) {
    std::vector<std::vector<std::string_view>> rows;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(start, nl - start);
        size_t keep = line.find_last_not_of(" \t\r\n\v\f");
        line = keep == std::string_view::npos ? std::string_view() : line.substr(0, keep + 1);
        std::vector<std::string_view> fields;
        size_t f = 0;
        while (true) {
            size_t tab = line.find('\t', f);
            if (tab == std::string_view::npos) {
                fields.push_back(line.substr(f));
                break;
            }
            fields.push_back(line.substr(f, tab - f));
            f = tab + 1;
        }
        rows.push_back(std::move(fields));
        if (nl == text.size()) break;
        start = nl + 1;
    }
    return rows;
}

std::string LowerASCII(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Rows with fewer than two fields or an empty code are skipped; the code is lower-cased for
// matching, the text is kept as written, and fields past the second are ignored.
void ReadNameTable(std::string_view text, std::vector<PGXCodeTextPair>& table) {
    for (const auto& f : SplitRows(text)) {
        if (f.size() < 2 || f[0].empty()) continue;
        table.push_back({WideString(LowerASCII(f[0])), WideString(f[1])});
    }
}

void ReadPaperThicknessTable(std::string_view text, std::vector<PGXPaperData>& table) {
    for (const auto& f : SplitRows(text)) {
        if (f.size() < 2 || f[0].empty()) continue;
        // The thickness is cut toward zero, so 12.7 becomes 12.0 and -3.9 becomes -3.0; a
        // non-finite value stores 0.
        const double v = PMString(f[1]).GetAsDouble();
        table.push_back({WideString(f[0]), std::isfinite(v) ? std::trunc(v) : 0.0});
    }
}

void ReadCodeValueTable(std::string_view text, std::vector<PGXCodeTextPair>& table) {
    for (const auto& f : SplitRows(text)) {
        // Unlike the other readers, this one keeps a row with an empty code.
        if (f.size() < 2) continue;
        table.push_back({WideString(f[0]), WideString(f[1])});
    }
}

}  // namespace PGXTableText

// --- Rows -----------------------------------------------------------------------------

PGXCoverInfoRow::PGXCoverInfoRow(const std::string& size, const std::string& cover, int32 minPages,
                                 int32 maxPages, const std::string& paper, uint32 userMod, uint32 mfgMod)
    : fSizeCode(size),
      fCoverCode(cover),
      fMinPages(minPages),
      fMaxPages(maxPages),
      fPaperCode(paper),
      fUserMod(userMod == 0 ? 1 : userMod),
      fMfgMod(mfgMod == 0 ? 1 : mfgMod) {}

// Negative counts are rejected before the unsigned cast. With limits 20–100 and user modulus 4, 24
// passes, 22 fails the modulus and 104 fails the maximum. The manufacturing modulus is not
// consulted.
bool PGXCoverInfoRow::IsPageCountAllowed(int32 count) const {
    if (count < fMinPages || count > fMaxPages || count < 0) return false;
    const uint32 mod = fUserMod == 0 ? 1 : fUserMod;
    return static_cast<uint32>(count) % mod == 0;
}

// --- CoverInfo ------------------------------------------------------------------------

PGXCoverInfo::PGXCoverInfo(const IDFile& folder) {
    // The first file that fails stops reading and marks the object invalid, but rows from files
    // read before it stay. A folder with no txt files still counts as valid.
    const std::vector<IDFile> files = PGXBookDataEnv::GetFilesWithExtension(folder, "txt");
    fValid = true;
    for (const IDFile& f : files) {
        if (LoadCoverInfoFile(f) != 0) {
            fValid = false;
            break;
        }
    }
}

int32 PGXCoverInfo::LoadCoverInfoFile(const IDFile& file) {
    std::string text;
    if (!PGXBookDataEnv::ReadUTF8TextFile(file, text)) return 1;
    std::string name = file.GetPath().filename().string();
    const size_t dot = name.rfind('.');
    // The extension is removed from the last dot: "A5.txt" gives "a5", "a.b.txt" gives "a.b", and
    // ".txt" is kept whole because its only dot is first.
    if (dot != std::string::npos && dot != 0) name.erase(dot);
    return LoadCoverInfoText(PGXTableText::LowerASCII(name), text, file.GetString());
}

namespace {
// A modulus the table gives as 0 or less allows every count.
uint32 Modulus(int32 v) { return v <= 0 ? 1u : static_cast<uint32>(v); }
}  // namespace

int32 PGXCoverInfo::LoadCoverInfoText(const std::string& sizeCode, std::string_view text, const std::string& where) {
    int32 lineNo = 0;
    for (const auto& f : PGXTableText::SplitRows(text)) {
        ++lineNo;
        // A blank or whitespace-only line splits to one empty field, so it is skipped rather than
        // failing as short.
        if (f.size() == 1 && f[0].empty()) continue;
        // A short line fails the whole text, yet rows added from earlier lines remain.
        if (f.size() < 25) return 1;
        // Columns read: 0 cover, 2 and 3 page limits, 4 paper, 23 manufacturing modulus, 24 user
        // modulus.
        const int32 minPages = PMString(f[2]).GetAsNumber();
        const int32 maxPages = PMString(f[3]).GetAsNumber();
        const int32 mfg = PMString(f[23]).GetAsNumber();
        const int32 user = PMString(f[24]).GetAsNumber();
        if (minPages > maxPages) {
            PGXBookDataEnv::Log("CoverInfo row with a minimum page count above its maximum skipped: \"" + where +
                                "\" line " + std::to_string(lineNo) + " in PGXCoverInfo::LoadCoverInfoFile().");
            continue;
        }
        if (mfg <= 0 || user <= 0)
            PGXBookDataEnv::Log("CoverInfo row without a page-count modulus taken as 1: \"" + where + "\" line " +
                                std::to_string(lineNo) + " in PGXCoverInfo::LoadCoverInfoFile().");
        // The cover and paper codes are lower-cased like the size code, so lookups must use lower
        // case.
        AddRow(sizeCode, PGXTableText::LowerASCII(f[0]), PGXTableText::LowerASCII(f[4]), minPages, maxPages,
               Modulus(user), Modulus(mfg));
    }
    return 0;
}

int32 PGXCoverInfo::AddRow(const std::string& size, const std::string& cover, const std::string& paper,
                           int32 minPages, int32 maxPages, uint32 userMod, uint32 mfgMod) {
    return AddRow(PGXCoverInfoRow(size, cover, minPages, maxPages, paper, userMod, mfgMod));
}

int32 PGXCoverInfo::AddRow(PGXCoverInfoRow row) {
    if (row.fMinPages > row.fMaxPages) return 1;
    auto it = fRows.find(row.fSizeCode);
    if (it == fRows.end()) {
        WideString key = row.fSizeCode;
        fRows.emplace(std::move(key), PGXCoverInfoRows{std::move(row)});
        return 0;
    }
    bool merged = false;
    // A row with the same cover and paper widens each matching entry's range instead of being
    // appended: 20–100 merged with 24–200 gives 20–200. The incoming row's moduli are dropped.
    for (PGXCoverInfoRow& r : it->second) {
        if (r.fCoverCode == row.fCoverCode && r.fPaperCode == row.fPaperCode) {
            r.fMinPages = std::min(r.fMinPages, row.fMinPages);
            r.fMaxPages = std::max(r.fMaxPages, row.fMaxPages);
            merged = true;
        }
    }
    if (!merged) it->second.push_back(std::move(row));
    return 0;
}

int32 PGXCoverInfo::GetRowsForSizeCode(const WideString& size, PGXCoverInfoRows& rows) const {
    auto it = fRows.find(size);
    if (it == fRows.end()) return 1;
    // This is a copy. On a missing size the function returns 1 and leaves rows as it was.
    rows = it->second;
    return 0;
}

namespace {
template <class Pred>
void Filter(const PGXCoverInfoRows& in, PGXCoverInfoRows& out, Pred keep) {
    // Building into a local first lets in and out be the same vector.
    PGXCoverInfoRows result;
    for (const auto& r : in)
        if (keep(r)) result.push_back(r);
    out = std::move(result);
}
}  // namespace

void PGXCoverInfo::FilterRowsByCoverCode(const WideString& cover, const PGXCoverInfoRows& in, PGXCoverInfoRows& out) {
    Filter(in, out, [&](const PGXCoverInfoRow& r) { return r.GetCoverCode() == cover; });
}

void PGXCoverInfo::FilterRowsByPaperCode(const WideString& paper, const PGXCoverInfoRows& in, PGXCoverInfoRows& out) {
    Filter(in, out, [&](const PGXCoverInfoRow& r) { return r.GetPaperCode() == paper; });
}
