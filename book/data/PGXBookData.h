// The one implementation of IPGXBookData. The host makes it on its session object with
// the object that carries it (the "boss"); reference counting and further interfaces are
// the boss's. Made without a boss (tests), the object belongs to whoever made it and
// answers no queries.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "book/data/IPGXBookData.h"
#include "book/data/PGXProductTables.h"
#include "host/ObjectModel.h"

// Keeps the loaded product tables, the current book settings, the log-in state, the service URLs
// and a few dialog flags in plain members. The many overloads of one query differ only in how
// size, paper and cover are named: by code (WideString), by localized name (PMString) or by table
// index (uint64).
class PGXBookData : public CPMUnknown<IPGXBookData> {
public:
    explicit PGXBookData(IPMUnknown* boss = nullptr);
    ~PGXBookData() override;
    // Copying is refused: fCoverData is a unique_ptr, and a copy would also duplicate the raw
    // fProjectDialog pointer.
    PGXBookData(const PGXBookData&) = delete;
    PGXBookData& operator=(const PGXBookData&) = delete;

    void LoadBookData() override;
    // Stores the flag in fSuppressErrorAlerts, which starts false.
    void SetSuppressErrorAlerts(bool suppress) override { fSuppressErrorAlerts = suppress; }
    bool GetSuppressErrorAlerts() const override { return fSuppressErrorAlerts; }
    // fBookDataValid starts false, so a new object reports its data invalid until something sets
    // the field.
    bool GetIsBookDataValid() const override { return fBookDataValid; }
    WideString GetTestString() const override;
    void ClearBookData() override;

    // kind takes a NameKind value (0 cover, 1 size, 2 paper) and chooses the table. The answer
    // comes back through the last reference parameter, not through the int32 result.
    int32 GetCodeFromLocalizedName(const PMString& name, uint32 kind, WideString& code) const override;
    int32 GetCodeFromLocalizedName(const WideString& name, uint32 kind, WideString& code) const override;
    // Unlike the uint64-indexed lookups below, this one takes a signed int32 index.
    int32 GetCodeAtIndex(int32 index, uint32 kind, WideString& code) const override;
    int32 GetLocalizedNameFromCode(const WideString& code, uint32 kind, PMString& name) const override;
    int32 GetLocalizedNameFromCode(const WideString& code, uint32 kind, WideString& name) const override;
    int32 GetLocalizedNameByIndex(uint64 index, uint32 kind, PMString& name) const override;
    int32 GetLocalizedNameByIndex(uint64 index, uint32 kind, WideString& name) const override;
    int32 GetCodeByIndex(uint64 index, uint32 kind, WideString& code) const override;
    int32 GetIndexOfCode(const WideString& code, uint32 kind, uint64& index) const override;
    uint64 GetNameCount(uint32 kind) const override;

    std::string ConvertLegacyCoverCode(const std::string& code) const override;
    std::string ConvertLegacyPaperCode(const std::string& code) const override;
    std::string ConvertLegacySizeCode(const std::string& code) const override;
    // These three return their argument unchanged.
    std::string PassLegacyCode(const std::string& code) const override { return code; }
    std::string PassLegacyCode2(const std::string& code) const override { return code; }
    std::string PassLegacyCode3(const std::string& code) const override { return code; }

    bool GetAreDebugURLOverridesEnabled() const override { return fDebugURLOverridesEnabled; }
    // Each URL getter returns a copy of its field. The setters for these fields are private, so
    // only the class itself changes them.
    std::string GetLoginURL() const override { return fLoginURL; }
    std::string GetGenericURL() const override { return fGenericURL; }
    std::string GetPricingURL() const override { return fPricingURL; }
    std::string GetVolumePricingURL() const override { return fVolumePricingURL; }
    std::string GetUpdatesFileURL() const override { return fUpdatesFileURL; }
    std::string GetVolumeDiscountsURL() const override { return fVolumeDiscountsURL; }
    std::string GetStartBookUploadURL() const override { return fStartBookUploadURL; }
    std::string GetCreateBookIDURL() const override { return fCreateBookIDURL; }
    std::string GetBookStatusURL() const override { return fBookStatusURL; }
    std::string GetDownloadUpdaterURL() const override { return fDownloadUpdaterURL; }
    std::string GetJoinTodayURL() const override { return fJoinTodayURL; }
    std::string GetForgotPasswordURL() const override { return fForgotPasswordURL; }
    std::string GetValidateHTTPS() const override { return fValidateHTTPS; }
    std::string GetSpareURL() const override { return fSpareURL; }
    std::string GetCTEventsURL() const override { return fCTEventsURL; }

    // The three forms name size, paper and cover by code, by localized name or by table index. A
    // nullptr pointer means that part is not given, the same convention Codes uses below.
    int32 GetMaxPageCount(const WideString* size, const WideString* paper, const WideString* cover) const override;
    int32 GetMaxPageCount(const PMString* size, const PMString* paper, const PMString* cover) const override;
    int32 GetMinPageCount(const WideString* size, const WideString* paper, const WideString* cover) const override;
    int32 GetMinPageCount(const PMString* size, const PMString* paper, const PMString* cover) const override;
    int32 GetMinPageCount(uint64 size, uint64 paper, uint64 cover) const override;
    // userMod and mfgMod are outputs filled alongside the int32 result; the index form takes
    // uint64 indexes into the name tables.
    int32 GetPageCountModVals(const WideString* size, const WideString* paper, const WideString* cover,
                              uint32& userMod, uint32& mfgMod) const override;
    int32 GetPageCountModVals(const PMString* size, const PMString* paper, const PMString* cover, uint32& userMod,
                              uint32& mfgMod) const override;
    int32 GetPageCountModVals(uint64 size, uint64 paper, uint64 cover, uint32& userMod,
                              uint32& mfgMod) const override;
    double GetPaperThickness(const WideString& paper) const override;
    WideString GetBookTypeValue(const WideString& size) const override;
    WideString GetBookMinPagesValue(const WideString& size) const override;
    // These have the same three forms as the page-count queries. The second argument narrows the
    // choice: the paper when listing covers, the cover when listing papers.
    std::vector<uint64> GetAvailableCoverTypeIndexes(const WideString* size, const WideString* paper) const override;
    std::vector<uint64> GetAvailableCoverTypeIndexes(const PMString* size, const PMString* paper) const override;
    std::vector<uint64> GetAvailableCoverTypeIndexes(uint64 size, uint64 paper) const override;
    // The Except forms take indexes to drop and give back the rest of the cover or paper table;
    // the PMString forms give names rather than indexes.
    std::vector<uint64> GetCoverTypeIndexesExcept(const std::vector<uint64>& leaveOut) const override;
    std::vector<PMString> GetCoverTypeNamesExcept(const std::vector<uint64>& leaveOut) const override;
    std::vector<uint64> GetAvailablePaperTypeIndexes(const WideString* size, const WideString* cover) const override;
    std::vector<uint64> GetAvailablePaperTypeIndexes(const PMString* size, const PMString* cover) const override;
    std::vector<uint64> GetAvailablePaperTypeIndexes(uint64 size, uint64 cover) const override;
    std::vector<uint64> GetPaperTypeIndexesExcept(const std::vector<uint64>& leaveOut) const override;
    std::vector<PMString> GetPaperTypeNamesExcept(const std::vector<uint64>& leaveOut) const override;

    // Only stored and read back. The dialog pointer and its state are kept apart, through
    // SetProjectDialog and SetProjectDialogState.
    bool GetIsProjectDialogOpen() const override { return fIsProjectDialogOpen; }
    void SetIsProjectDialogOpen(bool open) override { fIsProjectDialogOpen = open; }

    void GetCoverTypeNames(std::vector<PMString>& names) const override;
    void GetPaperTypeNames(std::vector<PMString>& names) const override;
    void GetBookSizeNames(std::vector<PMString>& names) const override;
    // Three forms of one setting, with size, paper and cover given as codes, as table indexes or
    // as localized names. GetCurrentBookSettings returns them as std::string.
    void SetCurrentBookSettings(uint32 kind, const std::string& size, const std::string& paper,
                                const std::string& cover, int64 pageCount) override;
    void SetCurrentBookSettings(uint32 kind, uint64 size, uint64 paper, uint64 cover, int64 pageCount) override;
    void SetCurrentBookSettings(uint32 kind, const PMString& size, const PMString& paper, const PMString& cover,
                                int64 pageCount) override;
    void GetCurrentBookSettings(uint32& kind, std::string& size, std::string& paper, std::string& cover,
                                int32& pageCount) const override;

    void GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID, bool& pending,
                      bool& remember) const override;
    // SetLogInCredentials carries the password and the remember choice, and SetLogInSession
    // carries the session ID. ClearLogInPending only drops fLogInPending and leaves the other
    // log-in fields alone.
    void SetLogInCredentials(const std::string& userName, const std::string& password, bool remember) override;
    void SetLogInSession(const std::string& userName, const std::string& sessionID) override;
    void ClearLogInInfo() override;
    void ClearLogInPending() override { fLogInPending = false; }
    std::string GetLogInMessage() const override { return fLogInMessage; }
    void SetLogInMessage(const std::string& message) override;
    void ClearLogInMessage() override { fLogInMessage.clear(); }
    // Separate from fUserName; its set and clear are inline and touch only fLastLogInUserName.
    std::string GetLastLogInUserName() const override { return fLastLogInUserName; }
    void SetLastLogInUserName(const std::string& userName) override { fLastLogInUserName = userName; }
    void ClearLastLogInUserName() override { fLastLogInUserName.clear(); }

    void SetSpareValue(uint64 value) override { fSpareValue = value; }
    uint64 GetSpareValue() const override { return fSpareValue; }
    // Stores the pointer as is, with no reference taken or released. It is therefore valid only
    // while the caller keeps the dialog alive, and must be reset before that ends.
    void SetProjectDialog(IPMUnknown* dialog) override { fProjectDialog = dialog; }
    IPMUnknown* GetProjectDialog() const override { return fProjectDialog; }
    void SetProjectDialogState(bool on) override;
    bool GetProjectDialogState() const override;
    // The offset is in seconds, going by the setter's parameter, and starts at 0.
    int64 GetServerTimeOffset() const override { return fServerTimeOffset; }
    void SetServerTimeOffset(int64 seconds) override { fServerTimeOffset = seconds; }
    bool GetProjectsFileNotSavedTold() const override { return fProjectsFileNotSavedTold; }
    void SetProjectsFileNotSavedTold(bool told) override { fProjectsFileNotSavedTold = told; }
    void SetPDFProofAccepted(bool accepted) override { fPDFProofAccepted = accepted; }
    bool GetPDFProofAccepted() const override { return fPDFProofAccepted; }
    std::string GetSessionID() const override { return fSessionID; }

    // Name kind selecting a name table.
    enum NameKind : uint32 { kCoverNames = 0, kSizeNames = 1, kPaperNames = 2 };
    // Sentinel index whose value is the largest 32-bit number, not the largest uint64. For
    // example, uint64(-1) is 18446744073709551615, which does not equal kNoIndex (4294967295), so
    // only values built from this constant match it.
    static constexpr uint64 kNoIndex = 0xFFFFFFFFull;

private:
    // Returns a pointer to the table a NameKind selects, so the lookups share one path over cover,
    // size and paper names.
    const std::vector<PGXCodeTextPair>* NameTable(uint32 kind) const;
    // Rows of the size, narrowed by paper and cover when given and not empty.
    PGXCoverInfoRows MatchingRows(const WideString* size, const WideString* paper, const WideString* cover) const;
    // filter is the second narrowing part. With coversWanted it stands for the paper and the
    // result indexes the cover table; otherwise it stands for the cover and the result indexes the
    // paper table.
    std::vector<uint64> AvailableIndexes(const WideString* size, const WideString* filter, bool coversWanted) const;
    // kind picks the table as in NameTable, and leaveOut lists the indexes to drop.
    std::vector<uint64> IndexesExcept(uint32 kind, const std::vector<uint64>& leaveOut) const;
    // Size, paper and cover codes made from names or indexes; [i] is nullptr for one not given.
    struct Codes {
        // Slot 0 is the size, 1 the paper and 2 the cover.
        WideString code[3];
        // All false by default, so a fresh Codes yields nullptr for every part.
        bool given[3] = {false, false, false};
        // Returns an address inside this object, so the pointer is good only while the Codes
        // lives. For example, with given {true, false, true}, codes[0] and codes[2] point at codes
        // and codes[1] is nullptr, ready to pass as size, paper and cover.
        const WideString* operator[](int i) const { return given[i] ? &code[i] : nullptr; }
    };
    // Localized names to codes (kinds 1, 2, 0); false when a given name is not found.
    bool CodesFromNames(const PMString* size, const PMString* paper, const PMString* cover, Codes& codes) const;
    // Indexes to codes; false for a size of kNoIndex or an index out of range.
    bool CodesFromIndexes(uint64 size, uint64 paper, uint64 cover, Codes& codes) const;

    // Takes a flag for the second pass. freshDataFolder is an output, the same kind of flag
    // PGXBookDataEnv::HandleTolvaDataFileMissing sets when a new data folder is installed.
    bool LoadBookDataPass(bool secondPass, bool& freshDataFolder);
    // Each loader reads one file into the table passed by reference.
    int32 LoadNameLocalizations(const IDFile& file, std::vector<PGXCodeTextPair>& table);
    int32 LoadPaperThicknessData(const IDFile& file, std::vector<PGXPaperData>& table);
    int32 LoadBookTypeData(const IDFile& file, std::vector<PGXCodeTextPair>& table);
    int32 LoadBookMinPgsData(const IDFile& file, std::vector<PGXCodeTextPair>& table);

    // Fills the URL fields through the private setters below, which take their argument by value
    // and move it in.
    void LoadURLs();
    void SetLoginURL(std::string v) { fLoginURL = std::move(v); }
    void SetGenericURL(std::string v) { fGenericURL = std::move(v); }
    void SetPricingURL(std::string v) { fPricingURL = std::move(v); }
    void SetVolumePricingURL(std::string v) { fVolumePricingURL = std::move(v); }
    void SetUpdatesFileURL(std::string v) { fUpdatesFileURL = std::move(v); }
    void SetVolumeDiscountsURL(std::string v) { fVolumeDiscountsURL = std::move(v); }
    void SetStartBookUploadURL(std::string v) { fStartBookUploadURL = std::move(v); }
    void SetCreateBookIDURL(std::string v) { fCreateBookIDURL = std::move(v); }
    void SetBookStatusURL(std::string v) { fBookStatusURL = std::move(v); }
    void SetDownloadUpdaterURL(std::string v) { fDownloadUpdaterURL = std::move(v); }
    void SetJoinTodayURL(std::string v) { fJoinTodayURL = std::move(v); }
    void SetForgotPasswordURL(std::string v) { fForgotPasswordURL = std::move(v); }
    void SetValidateHTTPS(std::string v) { fValidateHTTPS = std::move(v); }
    void SetCTEventsURL(std::string v) { fCTEventsURL = std::move(v); }

    bool fBookDataValid = false;
    bool fSuppressErrorAlerts = false;
    // Owned cover information; null until it is created.
    std::unique_ptr<PGXCoverInfo> fCoverData;
    std::vector<PGXPaperData> fPaperDataArr;
    std::vector<PGXCodeTextPair> fCoverNamesArr;
    std::vector<PGXCodeTextPair> fPaperNamesArr;
    std::vector<PGXCodeTextPair> fPageSizeNamesArr;
    std::vector<PGXCodeTextPair> fBookTypesArr;
    std::vector<PGXCodeTextPair> fBookMinPgsArr;
    // The current book settings; all start empty or zero.
    uint32 fTemplateKind = 0;
    std::string fSizeCode, fPaperCode, fCoverCode;
    int64 fPageCount = 0;
    bool fIsProjectDialogOpen = false;
    // Log-in state. fPassword is a plain std::string; PGXWipeString below overwrites such a
    // secret's bytes before emptying it.
    std::string fSessionID;
    std::string fUserName;
    std::string fPassword;
    bool fLogInPending = false;
    bool fRememberLogIn = false;
    std::string fLogInMessage;
    std::string fLastLogInUserName;
    bool fDebugURLOverridesEnabled = false;
    std::string fLoginURL, fGenericURL, fPricingURL, fVolumePricingURL, fUpdatesFileURL, fVolumeDiscountsURL,
        fStartBookUploadURL, fCreateBookIDURL, fBookStatusURL, fDownloadUpdaterURL, fJoinTodayURL,
        fForgotPasswordURL, fValidateHTTPS, fSpareURL, fCTEventsURL;
    uint64 fSpareValue = 0;
    IPMUnknown* fProjectDialog = nullptr;
    int64 fServerTimeOffset = 0;
    bool fProjectsFileNotSavedTold = false;
    bool fPDFProofAccepted = false;
};

// Conversions of the product codes of older project records; any other code is returned
// unchanged.
namespace PGXLegacyCodes {
std::string CoverCode(const std::string& code);
std::string PaperCode(const std::string& code);
std::string SizeCode(const std::string& code);
}  // namespace PGXLegacyCodes

// Whether value may stand for the service setting key: endpoints need https, the two
// browser links may also be http, "validate_https" takes any text.
bool PGXIsAllowedServiceURL(const std::string& key, const std::string& value);

// Overwrites the bytes of a secret before emptying it.
void PGXWipeString(std::string& secret);
