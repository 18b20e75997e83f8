/*
 * Loads the book product tables from the data folder, answers the dialogs' queries on them, and
 * keeps the log-in record and current book settings for the session. LoadBookData runs at most two
 * passes of LoadBookDataPass: each pass reads the CoverInfo folder, then three localized name
 * tables, then the paper thickness, book type and minimum page tables, and sets fBookDataValid
 * only when all of them succeed. Page-count and availability queries turn names or indexes into
 * codes, select the CoverInfo rows for a size, narrow them by paper and cover, and fold the rows
 * into one answer. Name tables are vectors searched linearly, where the first matching entry wins.
 */
#include "book/data/PGXBookData.h"
#include "shared/PGXSessionRecords.h"
#include "shared/PGXServiceHosts.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "book/data/PGXBookDataEnv.h"

// Built-in service hosts: deployment settings, under a reserved name until configured.

PGXBookData::PGXBookData(IPMUnknown* boss) : CPMUnknown<IPGXBookData>(boss) {
    // Starts from empty tables and zeroed settings; the product tables are read only by
    // LoadBookData, not here.
    ClearBookData();
    LoadURLs();
}

PGXBookData::~PGXBookData() {
    // The password is wiped as well, so it does not outlive the object.
    ClearBookData();
    PGXWipeString(fPassword);
}

WideString PGXBookData::GetTestString() const { return WideString(std::u16string(u"Got it!")); }

void PGXWipeString(std::string& secret) { pgx::WipeString(secret); }

// --- Log-in record ----------------------------------------------------------------------

void PGXBookData::GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID,
                               bool& pending, bool& remember) const {
    // The password is copied out in clear into the caller's string.
    userName = fUserName;
    password = fPassword;
    sessionID = fSessionID;
    pending = fLogInPending;
    remember = fRememberLogIn;
}

void PGXBookData::SetLogInCredentials(const std::string& userName, const std::string& password, bool remember) {
    fUserName = userName;
    // The old password is wiped before the new one replaces it, and clearing the session ID keeps
    // a password and a session from being held together.
    PGXWipeString(fPassword);
    fPassword = password;
    fSessionID.clear();
    fRememberLogIn = remember;
    fLogInPending = true;
}

void PGXBookData::SetLogInSession(const std::string& userName, const std::string& sessionID) {
    // A session replaces the password, and remember is reset with it.
    fUserName = userName;
    fSessionID = sessionID;
    PGXWipeString(fPassword);
    fLogInPending = false;
    fRememberLogIn = false;
}

void PGXBookData::ClearLogInInfo() {
    // Resets the whole record; fLogInMessage and the last user name are left to their own methods.
    fUserName.clear();
    PGXWipeString(fPassword);
    fSessionID.clear();
    fLogInPending = false;
    fRememberLogIn = false;
}

// The message of a refused log-in: the refused password is of no further use, so it goes.
void PGXBookData::SetLogInMessage(const std::string& message) {
    fLogInMessage = message;
    PGXWipeString(fPassword);
}

// --- Project dialog's active state ------------------------------------------------------

void PGXBookData::SetProjectDialogState(bool on) { pgx::SetDialogActiveState(GetProjectDialog(), on); }

bool PGXBookData::GetProjectDialogState() const { return pgx::GetDialogActiveState(GetProjectDialog()); }

// --- Product tables ---------------------------------------------------------------------

void PGXBookData::ClearBookData() {
    // Tables and current book settings are reset together and the data marked invalid; loading
    // calls this before a reloading pass and after a load that ends invalid, so later queries see
    // empty tables and return their failure values.
    fCoverData.reset();
    fPaperDataArr.clear();
    fCoverNamesArr.clear();
    fPaperNamesArr.clear();
    fPageSizeNamesArr.clear();
    fBookTypesArr.clear();
    fBookMinPgsArr.clear();
    fBookDataValid = false;
    fTemplateKind = 0;
    fSizeCode.clear();
    fPaperCode.clear();
    fCoverCode.clear();
    fPageCount = 0;
}

namespace {
// Returns 1 when the file cannot be read as UTF-8 text; otherwise it passes the whole text to
// reader and returns 0 without checking what the parser made of it.
int32 ReadTableFile(const IDFile& file, const std::function<void(const std::string&)>& reader) {
    std::string text;
    if (!PGXBookDataEnv::ReadUTF8TextFile(file, text)) return 1;
    reader(text);
    return 0;
}
// Wraps the path in double quotes for the log lines.
std::string Quoted(const IDFile& f) { return "\"" + f.GetString() + "\""; }
}  // namespace

int32 PGXBookData::LoadNameLocalizations(const IDFile& file, std::vector<PGXCodeTextPair>& table) {
    // The four loaders differ only in their parser; book types and minimum pages share
    // ReadCodeValueTable.
    return ReadTableFile(file, [&](const std::string& t) { PGXTableText::ReadNameTable(t, table); });
}
int32 PGXBookData::LoadPaperThicknessData(const IDFile& file, std::vector<PGXPaperData>& table) {
    return ReadTableFile(file, [&](const std::string& t) { PGXTableText::ReadPaperThicknessTable(t, table); });
}
int32 PGXBookData::LoadBookTypeData(const IDFile& file, std::vector<PGXCodeTextPair>& table) {
    return ReadTableFile(file, [&](const std::string& t) { PGXTableText::ReadCodeValueTable(t, table); });
}
int32 PGXBookData::LoadBookMinPgsData(const IDFile& file, std::vector<PGXCodeTextPair>& table) {
    return ReadTableFile(file, [&](const std::string& t) { PGXTableText::ReadCodeValueTable(t, table); });
}

void PGXBookData::LoadBookData() {
    // Pass 0 always runs; pass 1 runs only when pass 0 succeeded and reported a fresh data folder.
    // Example: pass 0 finds the data folder missing, HandleTolvaDataFileMissing brings one in and
    // sets fresh, the pass returns true, and pass 1 clears everything and reads the new folder.
    // Pass 1 ends the loop whatever it reports.
    for (int pass = 0; pass < 2; ++pass) {
        bool fresh = false;
        const bool ok = LoadBookDataPass(pass == 1, fresh);
        if (!fresh || !ok || pass == 1) break;
    }
    // A run that failed, or whose second pass stopped on yet another fresh folder, leaves
    // fBookDataValid false and possibly half-filled tables; clearing them keeps queries from
    // seeing a partial load.
    if (!fBookDataValid) ClearBookData();
}

// One pass of the load. False when the pass failed; freshDataFolder tells that a new data
// folder came in, which ends the pass so that the next one reads it.
bool PGXBookData::LoadBookDataPass(bool secondPass, bool& freshDataFolder) {
    using namespace PGXBookDataEnv;
    freshDataFolder = false;
    // Clears when reloading over valid data, and on the second pass because the first may have
    // filled some tables before it stopped.
    if (fBookDataValid || secondPass) ClearBookData();
    fBookDataValid = false;

    // The locale picks the Locales subfolder that the three name files are read from.
    const std::string locale = GetAppLocaleStr();
    IDFile dataFolder;
    if (!GetDataFolder(dataFolder)) return false;
    // One attempted flag is handed to every HandleTolvaDataFileMissing call of this pass.
    bool attempted = false;
    if (HandleTolvaDataFileMissing(dataFolder, attempted, freshDataFolder) != 0) {
        Log("Tolva Data folder missing in PGXBookData::LoadBookData().");
        return false;
    }
    // A fresh folder ends the pass with success so that the caller's second pass reads it from the
    // start.
    if (freshDataFolder) return true;
    // The PDF preset step must succeed before any table is read; its failure ends the pass.
    if (InstallOrUpdatePDFPresetIfNecessary() != 0) {
        Log("PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary() failed in PGXBookData::LoadBookData().");
        return false;
    }

    // CoverInfo folder.
    IDFile coverFolder = dataFolder;
    // Each path is built on a copy, so dataFolder itself stays unchanged for the later files.
    if (int32 err = AppendPath(coverFolder, "CoverInfo"); err != 0) {
        Log("PGXAppendPath error in PGXBookData::LoadBookData() appending \"CoverInfo\". [Err: " +
            std::to_string(err) + "]");
        return false;
    }
    if (HandleTolvaDataFileMissing(coverFolder, attempted, freshDataFolder) != 0) {
        Log("Could not find the CoverInfo file at: " + Quoted(coverFolder) + " in PGXBookData::LoadBookData().");
        return false;
    }
    if (freshDataFolder) return true;
    // Declined or failed recovery: a missing folder is no product range.
    std::error_code ec;
    // The error_code form does not throw; an error counts as no directory and fails the pass.
    if (!std::filesystem::is_directory(coverFolder.GetPath(), ec)) {
        Log("Could not find the CoverInfo file at: " + Quoted(coverFolder) + " in PGXBookData::LoadBookData().");
        return false;
    }
    // Replaces any earlier cover data; when the new object is not valid the pass fails and the
    // pointer stays set until ClearBookData runs.
    fCoverData = std::make_unique<PGXCoverInfo>(coverFolder);
    if (!fCoverData->IsValid()) {
        Log("fCoverData is not valid in PGXBookData::LoadBookData().");
        return false;
    }

    // The three name files of the locale folder.
    struct NameFile {
        const char* name;
        std::vector<PGXCodeTextPair>* table;
        const char* missing;  // before the path
        const char* failed;   // nullptr: no line of its own
    };
    // Files are read in this order and the first failure ends the pass; the cover file's load
    // failure ends it without a log line of its own.
    const NameFile names[] = {
        {"CoverNames.txt", &fCoverNamesArr, "Could not find the cover names file at: ", nullptr},
        {"PaperNames.txt", &fPaperNamesArr, "Could not find paper names file at: ",
         "LoadNameLocalizations() failed to load fPaperNamesArr in PGXBookData::LoadBookData()."},
        {"BookSizeNames.txt", &fPageSizeNamesArr, "Could not book size names file at: ",
         "LoadNameLocalizations() failed to load fPageSizeNamesArr in PGXBookData::LoadBookData()."},
    };
    for (const NameFile& nf : names) {
        IDFile file = dataFolder;
        for (const std::string& part : {std::string("Locales"), locale, std::string("UI"), std::string(nf.name)}) {
            if (int32 err = AppendPath(file, part); err != 0) {
                Log(std::string("PGXAppendPath error in PGXBookData::LoadBookData() appending \"") + nf.name +
                    "\" and more! [Err: " + std::to_string(err) + "]");
                return false;
            }
        }
        if (HandleTolvaDataFileMissing(file, attempted, freshDataFolder) != 0) {
            Log(nf.missing + Quoted(file) + " in PGXBookData::LoadBookData().");
            return false;
        }
        // As with the folders, a fresh data folder stops here and leaves the rest to the second
        // pass.
        if (freshDataFolder) return true;
        if (LoadNameLocalizations(file, *nf.table) != 0) {
            if (nf.failed) Log(nf.failed);
            return false;
        }
    }

    // The tables directly in the data folder.
    struct PlainFile {
        const char* name;
        const char* missing;
        const char* failed;
        // Each load lambda captures this and fills its member table directly.
        std::function<int32(const IDFile&)> load;
    };
    const PlainFile plain[] = {
        {"PaperThickness.txt", "Could not paper thickness file at: ",
         "LoadPaperThicknessData() failed to load fPaperDataArr in PGXBookData::LoadBookData().",
         [this](const IDFile& f) { return LoadPaperThicknessData(f, fPaperDataArr); }},
        {"BookTypes.txt", "Could not book type file at: ",
         "LoadBookTypeData() failed to load fBookTypesArr in PGXBookData::LoadBookData().",
         [this](const IDFile& f) { return LoadBookTypeData(f, fBookTypesArr); }},
        {"BookMinPgs.txt", "Could not find BookMinPgs file at: ",
         "LoadBookMinPgsData() failed to load fBookMinPgsArr in PGXBookData::LoadBookData().",
         [this](const IDFile& f) { return LoadBookMinPgsData(f, fBookMinPgsArr); }},
    };
    // These three files sit directly in the data folder, with no locale part in their paths.
    for (const PlainFile& pf : plain) {
        IDFile file = dataFolder;
        if (int32 err = AppendPath(file, pf.name); err != 0) {
            Log(std::string("PGXAppendPath error in PGXBookData::LoadBookData() appending \"") + pf.name +
                "\". [Err: " + std::to_string(err) + "]");
            return false;
        }
        if (HandleTolvaDataFileMissing(file, attempted, freshDataFolder) != 0) {
            Log(pf.missing + Quoted(file) + " in PGXBookData::LoadBookData().");
            return false;
        }
        if (freshDataFolder) return true;
        if (pf.load(file) != 0) {
            Log(pf.failed);
            return false;
        }
    }

    // Reached only when the cover data and all six table files have loaded.
    fBookDataValid = true;
    // Shown after every successful load while the overrides are enabled.
    if (fDebugURLOverridesEnabled) InformationAlert("Debug URL overrides are enabled.");
    return true;
}

// --- Codes and localized names ----------------------------------------------------------

const std::vector<PGXCodeTextPair>* PGXBookData::NameTable(uint32 kind) const {
    // Maps a kind to its name table; an unknown kind gives nullptr, which every caller treats as a
    // miss or an empty table.
    switch (kind) {
        case kCoverNames: return &fCoverNamesArr;
        case kSizeNames: return &fPageSizeNamesArr;
        case kPaperNames: return &fPaperNamesArr;
        default: return nullptr;
    }
}

namespace {
// Marks the string not translatable, as its text already comes from the locale's name tables.
PMString UIString(const WideString& w) {
    PMString s(w);
    s.SetTranslatable(false);
    return s;
}
}  // namespace

int32 PGXBookData::GetCodeFromLocalizedName(const PMString& name, uint32 kind, WideString& code) const {
    return GetCodeFromLocalizedName(name.GetWideString(), kind, code);
}

int32 PGXBookData::GetCodeFromLocalizedName(const WideString& name, uint32 kind, WideString& code) const {
    // Cleared first, so a miss or an unknown kind leaves an empty code.
    code.clear();
    if (const auto* table = NameTable(kind)) {
        for (const auto& e : *table) {
            if (e.text == name) {
                code = e.code;
                return 0;
            }
        }
    }
    return 1;
}

int32 PGXBookData::GetCodeAtIndex(int32 index, uint32 kind, WideString& code) const {
    code.clear();
    const auto* table = NameTable(kind);
    // The negative check comes before the cast, since a negative index would otherwise turn into a
    // huge size_t.
    if (!table || index < 0 || static_cast<size_t>(index) >= table->size()) return 1;
    code = (*table)[static_cast<size_t>(index)].code;
    return 0;
}

int32 PGXBookData::GetLocalizedNameFromCode(const WideString& code, uint32 kind, PMString& name) const {
    // name is converted and set only on success.
    WideString w;
    if (GetLocalizedNameFromCode(code, kind, w) != 0) return 1;
    name = UIString(w);
    return 0;
}

int32 PGXBookData::GetLocalizedNameFromCode(const WideString& code, uint32 kind, WideString& name) const {
    if (const auto* table = NameTable(kind)) {
        for (const auto& e : *table) {
            if (e.code == code) {
                name = e.text;
                return 0;
            }
        }
    }
    return 1;
}

int32 PGXBookData::GetLocalizedNameByIndex(uint64 index, uint32 kind, PMString& name) const {
    WideString w;
    if (GetLocalizedNameByIndex(index, kind, w) != 0) return 1;
    name = UIString(w);
    return 0;
}

int32 PGXBookData::GetLocalizedNameByIndex(uint64 index, uint32 kind, WideString& name) const {
    const auto* table = NameTable(kind);
    // The index is unsigned, so only the upper bound needs checking; kNoIndex always fails here.
    if (!table || index >= table->size()) return 1;
    name = (*table)[index].text;
    return 0;
}

int32 PGXBookData::GetCodeByIndex(uint64 index, uint32 kind, WideString& code) const {
    const auto* table = NameTable(kind);
    if (!table || index >= table->size()) return 1;
    code = (*table)[index].code;
    return 0;
}

int32 PGXBookData::GetIndexOfCode(const WideString& code, uint32 kind, uint64& index) const {
    if (const auto* table = NameTable(kind)) {
        for (size_t i = 0; i < table->size(); ++i) {
            if ((*table)[i].code == code) {
                index = i;
                return 0;
            }
        }
    }
    return 1;
}

uint64 PGXBookData::GetNameCount(uint32 kind) const {
    const auto* table = NameTable(kind);
    // An unknown kind gives 0 rather than failing.
    return table ? table->size() : 0;
}

// --- Page counts and availability -------------------------------------------------------

PGXCoverInfoRows PGXBookData::MatchingRows(const WideString* size, const WideString* paper,
                                           const WideString* cover) const {
    PGXCoverInfoRows rows;
    // A size code is required: without cover data or with a null or empty size the result is
    // empty, whatever paper and cover say.
    if (!fCoverData || !size || size->empty()) return rows;
    // A failed lookup gives no rows rather than a partial set.
    if (fCoverData->GetRowsForSizeCode(*size, rows) != 0) return {};
    // Paper and cover narrow the rows only when given and non-empty, so leaving one out keeps
    // every row for it.
    if (paper && !paper->empty()) PGXCoverInfo::FilterRowsByPaperCode(*paper, rows, rows);
    if (cover && !cover->empty()) PGXCoverInfo::FilterRowsByCoverCode(*cover, rows, rows);
    return rows;
}

bool PGXBookData::CodesFromNames(const PMString* size, const PMString* paper, const PMString* cover,
                                 Codes& codes) const {
    // Codes records, for size, paper and cover in that order, whether each was given and its code;
    // a null name means not given, while a given but unknown name fails the whole conversion.
    const PMString* names[3] = {size, paper, cover};
    const uint32 kinds[3] = {kSizeNames, kPaperNames, kCoverNames};
    for (int i = 0; i < 3; ++i) {
        codes.given[i] = names[i] != nullptr;
        if (codes.given[i] && GetCodeFromLocalizedName(*names[i], kinds[i], codes.code[i]) != 0) return false;
    }
    return true;
}

bool PGXBookData::CodesFromIndexes(uint64 size, uint64 paper, uint64 cover, Codes& codes) const {
    // Only size is required; kNoIndex for paper or cover marks it not given. Example: indexes (2,
    // kNoIndex, 0) give the size code at position 2, no paper filter, and the cover code at
    // position 0.
    if (size == kNoIndex) return false;
    const uint64 idx[3] = {size, paper, cover};
    const uint32 kinds[3] = {kSizeNames, kPaperNames, kCoverNames};
    for (int i = 0; i < 3; ++i) {
        codes.given[i] = idx[i] != kNoIndex;
        if (codes.given[i] && GetCodeByIndex(idx[i], kinds[i], codes.code[i]) != 0) return false;
    }
    return true;
}

int32 PGXBookData::GetMaxPageCount(const WideString* size, const WideString* paper, const WideString* cover) const {
    int32 result = 0;
    // Largest maximum over the matching rows, or 0 when none match.
    for (const auto& r : MatchingRows(size, paper, cover)) result = std::max(result, r.GetMaxPages());
    return result;
}

int32 PGXBookData::GetMaxPageCount(const PMString* size, const PMString* paper, const PMString* cover) const {
    Codes c;
    if (!CodesFromNames(size, paper, cover, c)) return 0;
    return GetMaxPageCount(c[0], c[1], c[2]);
}

// With several matching rows (a paper or cover not given) the smallest minimum is the answer.
int32 PGXBookData::GetMinPageCount(const WideString* size, const WideString* paper, const WideString* cover) const {
    const PGXCoverInfoRows rows = MatchingRows(size, paper, cover);
    // No rows gives 0, the same value a failed name conversion gives, so callers cannot tell the
    // two apart.
    if (rows.empty()) return 0;
    // Seeding with the first row keeps the result from sticking at an initial 0.
    int32 result = rows.front().GetMinPages();
    for (const auto& r : rows) result = std::min(result, r.GetMinPages());
    return result;
}

int32 PGXBookData::GetMinPageCount(const PMString* size, const PMString* paper, const PMString* cover) const {
    Codes c;
    if (!CodesFromNames(size, paper, cover, c)) return 0;
    return GetMinPageCount(c[0], c[1], c[2]);
}

int32 PGXBookData::GetMinPageCount(uint64 size, uint64 paper, uint64 cover) const {
    Codes c;
    if (!CodesFromIndexes(size, paper, cover, c)) return 0;
    return GetMinPageCount(c[0], c[1], c[2]);
}

int32 PGXBookData::GetPageCountModVals(const WideString* size, const WideString* paper, const WideString* cover,
                                       uint32& userMod, uint32& mfgMod) const {
    const PGXCoverInfoRows rows = MatchingRows(size, paper, cover);
    if (rows.empty()) return 1;
    // Only the first matching row is read, so with paper or cover left out the values follow row
    // order.
    userMod = rows.front().GetUserPageCountModVal();
    mfgMod = rows.front().GetMfgPageCountModVal();
    return 0;
}

int32 PGXBookData::GetPageCountModVals(const PMString* size, const PMString* paper, const PMString* cover,
                                       uint32& userMod, uint32& mfgMod) const {
    Codes c;
    if (!CodesFromNames(size, paper, cover, c)) return 1;
    return GetPageCountModVals(c[0], c[1], c[2], userMod,
                               mfgMod);
}

int32 PGXBookData::GetPageCountModVals(uint64 size, uint64 paper, uint64 cover, uint32& userMod,
                                       uint32& mfgMod) const {
    Codes c;
    if (!CodesFromIndexes(size, paper, cover, c)) return 1;
    return GetPageCountModVals(c[0], c[1], c[2], userMod, mfgMod);
}

double PGXBookData::GetPaperThickness(const WideString& paper) const {
    // An empty code returns early; the search takes the first entry with this code.
    if (paper.empty()) return 0.0;
    for (const auto& e : fPaperDataArr)
        if (e.code == paper) return e.thickness;
    return 0.0;
}

namespace {
// Gives an empty string for an empty code or a code not in the table.
WideString LookUp(const std::vector<PGXCodeTextPair>& table, const WideString& code) {
    if (code.empty()) return {};
    for (const auto& e : table)
        if (e.code == code) return e.text;
    return {};
}
}  // namespace

WideString PGXBookData::GetBookTypeValue(const WideString& size) const { return LookUp(fBookTypesArr, size); }
WideString PGXBookData::GetBookMinPagesValue(const WideString& size) const { return LookUp(fBookMinPgsArr, size); }

std::vector<uint64> PGXBookData::AvailableIndexes(const WideString* size, const WideString* filter,
                                                  bool coversWanted) const {
    std::vector<uint64> result;
    // When covers are wanted the filter is a paper code; when papers are wanted it is a cover
    // code. Example: GetAvailablePaperTypeIndexes(size, cover) takes the rows for size and cover
    // and collects their paper codes.
    const PGXCoverInfoRows rows =
        coversWanted ? MatchingRows(size, filter, nullptr) : MatchingRows(size, nullptr, filter);
    for (const auto& r : rows) {
        uint64 index = 0;
        const WideString& code = coversWanted ? r.GetCoverCode() : r.GetPaperCode();
        // Codes with no name entry are skipped, and each index is kept once in the order it first
        // appears.
        if (GetIndexOfCode(code, coversWanted ? kCoverNames : kPaperNames, index) != 0) continue;
        if (std::find(result.begin(), result.end(), index) == result.end()) result.push_back(index);
    }
    return result;
}

std::vector<uint64> PGXBookData::GetAvailableCoverTypeIndexes(const WideString* size, const WideString* paper) const {
    return AvailableIndexes(size, paper, true);
}

std::vector<uint64> PGXBookData::GetAvailableCoverTypeIndexes(const PMString* size, const PMString* paper) const {
    Codes c;
    if (!CodesFromNames(size, paper, nullptr, c)) return {};
    // The cover query passes the paper code as filter, while the paper query below passes the
    // cover code.
    return AvailableIndexes(c[0], c[1], true);
}

std::vector<uint64> PGXBookData::GetAvailableCoverTypeIndexes(uint64 size, uint64 paper) const {
    Codes c;
    if (!CodesFromIndexes(size, paper, kNoIndex, c)) return {};
    return AvailableIndexes(c[0], c[1], true);
}

std::vector<uint64> PGXBookData::GetAvailablePaperTypeIndexes(const WideString* size, const WideString* cover) const {
    return AvailableIndexes(size, cover, false);
}

std::vector<uint64> PGXBookData::GetAvailablePaperTypeIndexes(const PMString* size, const PMString* cover) const {
    Codes c;
    if (!CodesFromNames(size, nullptr, cover, c)) return {};
    return AvailableIndexes(c[0], c[2], false);
}

std::vector<uint64> PGXBookData::GetAvailablePaperTypeIndexes(uint64 size, uint64 cover) const {
    Codes c;
    if (!CodesFromIndexes(size, kNoIndex, cover, c)) return {};
    return AvailableIndexes(c[0], c[2], false);
}

std::vector<uint64> PGXBookData::IndexesExcept(uint32 kind, const std::vector<uint64>& leaveOut) const {
    std::vector<uint64> result;
    // Example: with five names and leaveOut {1, 3} the result is {0, 2, 4}; values in leaveOut
    // past the count have no effect.
    for (uint64 i = 0, n = GetNameCount(kind); i < n; ++i)
        if (std::find(leaveOut.begin(), leaveOut.end(), i) == leaveOut.end()) result.push_back(i);
    return result;
}

std::vector<uint64> PGXBookData::GetCoverTypeIndexesExcept(const std::vector<uint64>& leaveOut) const {
    return IndexesExcept(kCoverNames, leaveOut);
}

std::vector<uint64> PGXBookData::GetPaperTypeIndexesExcept(const std::vector<uint64>& leaveOut) const {
    return IndexesExcept(kPaperNames, leaveOut);
}

std::vector<PMString> PGXBookData::GetCoverTypeNamesExcept(const std::vector<uint64>& leaveOut) const {
    std::vector<PMString> names;
    // The indexes come from IndexesExcept on this same table, so each is below its size.
    for (uint64 i : IndexesExcept(kCoverNames, leaveOut)) names.emplace_back(fCoverNamesArr[i].text);
    return names;
}

std::vector<PMString> PGXBookData::GetPaperTypeNamesExcept(const std::vector<uint64>& leaveOut) const {
    std::vector<PMString> names;
    for (uint64 i : IndexesExcept(kPaperNames, leaveOut)) names.emplace_back(fPaperNamesArr[i].text);
    return names;
}

// --- Name lists and current book settings ---------------------------------------------

namespace {
void AllNames(const std::vector<PGXCodeTextPair>& table, std::vector<PMString>& names) {
    // Clears first, so names holds only this table's entries afterwards.
    names.clear();
    for (const auto& e : table) names.push_back(UIString(e.text));
}
}  // namespace

void PGXBookData::GetCoverTypeNames(std::vector<PMString>& names) const { AllNames(fCoverNamesArr, names); }
void PGXBookData::GetPaperTypeNames(std::vector<PMString>& names) const { AllNames(fPaperNamesArr, names); }
void PGXBookData::GetBookSizeNames(std::vector<PMString>& names) const { AllNames(fPageSizeNamesArr, names); }

void PGXBookData::SetCurrentBookSettings(uint32 kind, const std::string& size, const std::string& paper,
                                         const std::string& cover, int64 pageCount) {
    // Codes are stored as given, with no check against the tables.
    fTemplateKind = kind;
    fSizeCode = size;
    fPaperCode = paper;
    fCoverCode = cover;
    fPageCount = pageCount;
}

void PGXBookData::SetCurrentBookSettings(uint32 kind, uint64 size, uint64 paper, uint64 cover, int64 pageCount) {
    fTemplateKind = kind;
    const uint64 idx[3] = {size, paper, cover};
    const uint32 kinds[3] = {kSizeNames, kPaperNames, kCoverNames};
    std::string* codes[3] = {&fSizeCode, &fPaperCode, &fCoverCode};
    for (int i = 0; i < 3; ++i) {
        // Cleared first, so kNoIndex or an unknown index leaves that code empty.
        codes[i]->clear();
        WideString w;
        if (idx[i] != kNoIndex && GetCodeByIndex(idx[i], kinds[i], w) == 0) *codes[i] = w.GetUTF8String();
    }
    fPageCount = pageCount;
}

void PGXBookData::SetCurrentBookSettings(uint32 kind, const PMString& size, const PMString& paper,
                                         const PMString& cover, int64 pageCount) {
    fTemplateKind = kind;
    const PMString* names[3] = {&size, &paper, &cover};
    const uint32 kinds[3] = {kSizeNames, kPaperNames, kCoverNames};
    std::string* codes[3] = {&fSizeCode, &fPaperCode, &fCoverCode};
    for (int i = 0; i < 3; ++i) {
        // An empty name keeps the code set earlier for that slot.
        if (names[i]->empty()) continue;
        WideString w;
        // The status is ignored: an unknown name leaves w empty, since the lookup clears it, and
        // an empty code is stored.
        GetCodeFromLocalizedName(*names[i], kinds[i], w);
        *codes[i] = w.GetUTF8String();
    }
    fPageCount = pageCount;
}

void PGXBookData::GetCurrentBookSettings(uint32& kind, std::string& size, std::string& paper, std::string& cover,
                                         int32& pageCount) const {
    kind = fTemplateKind;
    size = fSizeCode;
    paper = fPaperCode;
    cover = fCoverCode;
    // The stored int64 is narrowed to int32 here.
    pageCount = static_cast<int32>(fPageCount);
}

// --- Codes of older project records -----------------------------------------------------

namespace PGXLegacyCodes {
namespace {
// Folds ASCII letters only, to upper case when upper is true and to lower case otherwise; other
// bytes pass through.
std::string Fold(const std::string& s, bool upper) {
    std::string out = s;
    for (char& c : out) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
// Looks up the folded code; on a miss the original code comes back unfolded. Example: "DJ" folds
// to "dj" and becomes "dustjacket", while "xx" comes back as "xx".
std::string Convert(const std::string& code, bool upper, const std::map<std::string, std::string>& table) {
    auto it = table.find(Fold(code, upper));
    return it == table.end() ? code : it->second;
}
}  // namespace

std::string CoverCode(const std::string& code) {
    static const std::map<std::string, std::string> table = {
        {"dj", "dustjacket"}, {"iw", "imagewrap"}, {"sc", "softcover"}, {"scns", "saddle"}};
    return Convert(code, false, table);
}

std::string PaperCode(const std::string& code) {
    static const std::map<std::string, std::string> table = {
        {"STD", "standard_paper"},         {"PREMLUSTRE", "premium_lustre_paper"},
        {"PREMMATTE", "premium_matte_paper"}, {"PROPEARL", "pro_medium_gloss_paper"},
        {"PROUNCOAT", "pro_uncoated_paper"}, {"TEXT", "bw_text_paper"},
        {"COLORTEXT", "color_text_paper"}};
    // Paper keys are upper case, so paper codes are folded up, while cover and size codes are
    // folded down.
    return Convert(code, true, table);
}

std::string SizeCode(const std::string& code) {
    static const std::map<std::string, std::string> table = {
        {"12x12", "large_square"},     {"13x11", "large_landscape"}, {"10x8", "standard_landscape"},
        {"8x10", "standard_portrait"}, {"7x7", "square"},            {"6x9", "trade"},
        {"5x8", "pocket"},             {"8.5x11", "letter"}};
    return Convert(code, false, table);
}
}  // namespace PGXLegacyCodes

std::string PGXBookData::ConvertLegacyCoverCode(const std::string& code) const { return PGXLegacyCodes::CoverCode(code); }
std::string PGXBookData::ConvertLegacyPaperCode(const std::string& code) const { return PGXLegacyCodes::PaperCode(code); }
std::string PGXBookData::ConvertLegacySizeCode(const std::string& code) const { return PGXLegacyCodes::SizeCode(code); }
