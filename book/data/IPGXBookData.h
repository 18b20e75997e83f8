// The book plug-in's session-wide data: product tables and queries, service addresses,
// the log-in record and the state the dialogs share. One object lives on the host's
// session for the whole run; callers query it, use it and release it.
#pragma once

#include <string>
#include <vector>

#include "host/HostTypes.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"
#include "shared/IPGXSessionData.h"
#include "shared/PGXSessionRecords.h"

// Interface and implementation IDs (the plug-in's prefix 0x16F100 plus their offsets).
inline constexpr uint32 kPGXBookDataPrefix = 0x16F100;
// Both IDs derive from kPGXBookDataPrefix, so changing the prefix moves the interface ID and the
// implementation ID together, while the offsets 0x00 and 0x10 keep the two apart.
inline constexpr PMIID IID_IPGXBOOKDATA = kPGXBookDataPrefix + 0x00;
inline constexpr ImplementationID kPGXBookDataImpl = kPGXBookDataPrefix + 0x10;

// In the implementation most lookups return an int32 status, 0 on success and 1 on failure, and
// write their result to an out parameter; queries on page counts return 0 instead when nothing
// matches.
class IPGXBookData : public pgx::IPGXSessionData {
public:
    static constexpr uint32 kDefaultIID = IID_IPGXBOOKDATA;

    // --- Product tables ------------------------------------------------------------------
    virtual void ClearBookData() = 0;

    // --- Codes and localized names (kind: 0 cover, 1 size, 2 paper) ---------------------
    virtual int32 GetCodeFromLocalizedName(const PMString& name, uint32 kind, WideString& code) const = 0;
    // The WideString overload does the search, and the PMString form converts its name and
    // forwards here. Names must match exactly; on a miss code is cleared and 1 is returned.
    virtual int32 GetCodeFromLocalizedName(const WideString& name, uint32 kind, WideString& code) const = 0;
    // Takes a signed index: a negative or past-the-end index returns 1 with code cleared, whereas
    // GetCodeByIndex leaves code untouched when it fails.
    virtual int32 GetCodeAtIndex(int32 index, uint32 kind, WideString& code) const = 0;
    // The PMString form fills name only on success and marks it not translatable; on a miss either
    // form leaves name unchanged.
    virtual int32 GetLocalizedNameFromCode(const WideString& code, uint32 kind, PMString& name) const = 0;
    virtual int32 GetLocalizedNameFromCode(const WideString& code, uint32 kind, WideString& name) const = 0;
    virtual int32 GetLocalizedNameByIndex(uint64 index, uint32 kind, PMString& name) const = 0;
    virtual int32 GetLocalizedNameByIndex(uint64 index, uint32 kind, WideString& name) const = 0;
    virtual int32 GetCodeByIndex(uint64 index, uint32 kind, WideString& code) const = 0;
    // Gives the position of the first entry with this code; index is left untouched when the code
    // is absent.
    virtual int32 GetIndexOfCode(const WideString& code, uint32 kind, uint64& index) const = 0;
    // An unknown kind counts as an empty table and gives 0.
    virtual uint64 GetNameCount(uint32 kind) const = 0;

    // --- Codes of older project records ------------------------------------------------
    virtual std::string ConvertLegacyCoverCode(const std::string& code) const = 0;
    // Each converter maps an old code to its current one and hands back any unknown code
    // unchanged; paper codes are matched after folding to upper case, cover and size codes after
    // folding to lower case.
    virtual std::string ConvertLegacyPaperCode(const std::string& code) const = 0;
    virtual std::string ConvertLegacySizeCode(const std::string& code) const = 0;
    virtual std::string PassLegacyCode(const std::string& code) const = 0;
    virtual std::string PassLegacyCode2(const std::string& code) const = 0;
    virtual std::string PassLegacyCode3(const std::string& code) const = 0;

    // --- Service addresses ---------------------------------------------------------------
    virtual bool GetAreDebugURLOverridesEnabled() const = 0;
    virtual std::string GetLoginURL() const = 0;
    virtual std::string GetPricingURL() const = 0;
    virtual std::string GetVolumePricingURL() const = 0;
    virtual std::string GetVolumeDiscountsURL() const = 0;
    virtual std::string GetStartBookUploadURL() const = 0;
    virtual std::string GetCreateBookIDURL() const = 0;
    virtual std::string GetBookStatusURL() const = 0;

    // --- Page counts and availability --------------------------------------------------
    // Code forms take the codes (an absent code is nullptr); name forms the localized names;
    // index forms the positions in the name tables, 0xFFFFFFFF meaning nothing chosen.
    virtual int32 GetMaxPageCount(const WideString* size, const WideString* paper, const WideString* cover) const = 0;
    // Each given name is first turned into its code; a name missing from its table makes the whole
    // query return 0.
    virtual int32 GetMaxPageCount(const PMString* size, const PMString* paper, const PMString* cover) const = 0;
    virtual int32 GetMinPageCount(const WideString* size, const WideString* paper, const WideString* cover) const = 0;
    virtual int32 GetMinPageCount(const PMString* size, const PMString* paper, const PMString* cover) const = 0;
    // Index forms need a size index: kNoIndex there returns 0, while kNoIndex for paper or cover
    // just leaves that filter out. No index form of GetMaxPageCount exists.
    virtual int32 GetMinPageCount(uint64 size, uint64 paper, uint64 cover) const = 0;
    // Fills both values from the first matching row and returns 0; with no matching row it returns
    // 1 and leaves userMod and mfgMod untouched.
    virtual int32 GetPageCountModVals(const WideString* size, const WideString* paper, const WideString* cover,
                                      uint32& userMod, uint32& mfgMod) const = 0;
    virtual int32 GetPageCountModVals(const PMString* size, const PMString* paper, const PMString* cover,
                                      uint32& userMod, uint32& mfgMod) const = 0;
    virtual int32 GetPageCountModVals(uint64 size, uint64 paper, uint64 cover, uint32& userMod,
                                      uint32& mfgMod) const = 0;
    // Returns 0.0 for an empty or unknown paper code.
    virtual double GetPaperThickness(const WideString& paper) const = 0;
    // Both look the size code up in their own table and return an empty string when it is empty or
    // absent.
    virtual WideString GetBookTypeValue(const WideString& size) const = 0;
    virtual WideString GetBookMinPagesValue(const WideString& size) const = 0;
    // Returns positions in the cover name table for the covers of rows matching size and paper,
    // each position once in row order; covers whose code has no name entry are skipped.
    virtual std::vector<uint64> GetAvailableCoverTypeIndexes(const WideString* size, const WideString* paper) const = 0;
    virtual std::vector<uint64> GetAvailableCoverTypeIndexes(const PMString* size, const PMString* paper) const = 0;
    virtual std::vector<uint64> GetAvailableCoverTypeIndexes(uint64 size, uint64 paper) const = 0;
    // Returns every position from 0 to the table's count minus one that is not in leaveOut, in
    // ascending order.
    virtual std::vector<uint64> GetCoverTypeIndexesExcept(const std::vector<uint64>& leaveOut) const = 0;
    virtual std::vector<PMString> GetCoverTypeNamesExcept(const std::vector<uint64>& leaveOut) const = 0;
    virtual std::vector<uint64> GetAvailablePaperTypeIndexes(const WideString* size, const WideString* cover) const = 0;
    virtual std::vector<uint64> GetAvailablePaperTypeIndexes(const PMString* size, const PMString* cover) const = 0;
    virtual std::vector<uint64> GetAvailablePaperTypeIndexes(uint64 size, uint64 cover) const = 0;
    virtual std::vector<uint64> GetPaperTypeIndexesExcept(const std::vector<uint64>& leaveOut) const = 0;
    virtual std::vector<PMString> GetPaperTypeNamesExcept(const std::vector<uint64>& leaveOut) const = 0;

    // --- Name lists and current book settings -------------------------------------------
    virtual void GetCoverTypeNames(std::vector<PMString>& names) const = 0;
    virtual void GetPaperTypeNames(std::vector<PMString>& names) const = 0;
    virtual void GetBookSizeNames(std::vector<PMString>& names) const = 0;
    // The string form stores codes as given; the index form clears a code whose index is kNoIndex
    // or unknown; the PMString form keeps the earlier code for an empty name and stores an empty
    // code for an unknown one.
    virtual void SetCurrentBookSettings(uint32 kind, const std::string& size, const std::string& paper,
                                        const std::string& cover, int64 pageCount) = 0;
    virtual void SetCurrentBookSettings(uint32 kind, uint64 size, uint64 paper, uint64 cover, int64 pageCount) = 0;
    virtual void SetCurrentBookSettings(uint32 kind, const PMString& size, const PMString& paper,
                                        const PMString& cover, int64 pageCount) = 0;
    // pageCount is kept as int64 and narrowed to int32 here.
    virtual void GetCurrentBookSettings(uint32& kind, std::string& size, std::string& paper, std::string& cover,
                                        int32& pageCount) const = 0;

    // --- Log-in record -------------------------------------------------------------------
    virtual void SetLogInCredentials(const std::string& userName, const std::string& password, bool remember) = 0;
    // After this only the user name and session ID remain: the password is wiped and pending and
    // remember are reset.
    virtual void SetLogInSession(const std::string& userName, const std::string& sessionID) = 0;
    virtual void ClearLogInInfo() = 0;
    virtual void ClearLogInPending() = 0;
    virtual std::string GetLogInMessage() const = 0;
    // Also wipes the stored password.
    virtual void SetLogInMessage(const std::string& message) = 0;
    virtual void ClearLogInMessage() = 0;
    virtual std::string GetLastLogInUserName() const = 0;
    virtual void SetLastLogInUserName(const std::string& userName) = 0;
    virtual void ClearLastLogInUserName() = 0;

    // --- Other shared state ----------------------------------------------------------------
    virtual void SetSpareValue(uint64 value) = 0;
    virtual uint64 GetSpareValue() const = 0;
    // The open project dialog: a plain reference, neither owned nor reference-counted.
    virtual void SetProjectDialog(IPMUnknown* dialog) = 0;
    virtual IPMUnknown* GetProjectDialog() const = 0;
    // Both state methods act on whatever dialog GetProjectDialog returns at the time of the call.
    virtual void SetProjectDialogState(bool on) = 0;
    virtual bool GetProjectDialogState() const = 0;
    virtual void SetPDFProofAccepted(bool accepted) = 0;
    virtual bool GetPDFProofAccepted() const = 0;
    virtual std::string GetSessionID() const = 0;
};
