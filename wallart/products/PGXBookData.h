// The wall-art plug-in's session data (implementation kPGXPrefix + 0x10 on the session).
#pragma once

#include <map>
#include <memory>
#include <string>

#include "host/ObjectModel.h"
#include "shared/PGXSessionRecords.h"
#include "wallart/products/IPGXBookData.h"

// Session-level implementation of IPGXBookData. Most members are plain accessors over the fields
// below; the loading, address and size-text logic lives in the .cpp.
class PGXBookData : public CPMUnknown<IPGXBookData> {
public:
    explicit PGXBookData(IPMUnknown* boss);
    ~PGXBookData() override;

    void LoadBookData() override;
    void SetSuppressErrorAlerts(bool suppress) override { fSuppressErrorAlerts = suppress; }
    bool GetSuppressErrorAlerts() const override { return fSuppressErrorAlerts; }
    // True only after a LoadBookData whose every step succeeded; UnloadBookData and the destructor
    // reset it.
    bool GetIsBookDataValid() const override { return fValid; }
    WideString GetTestString() const override;
    void UnloadBookData() override;

    // True when the Desktop override file existed and parsed, even if none of its entries were
    // used.
    bool GetURLOverridesEnabled() const override { return fURLOverridesEnabled; }
    std::string GetLogInURL() const override { return URL(kLogIn); }
    std::string GetHelpURL() const override { return URL(kHelp); }
    std::string GetGenericURL() const override { return URL(kGeneric); }
    std::string GetUpdatesFileURL() const override { return URL(kUpdatesFile); }
    std::string GetPricesURL() const override { return URL(kPrices); }
    std::string GetDimensionsURL() const override { return URL(kDimensions); }
    std::string GetTolvaIDsURL() const override { return URL(kTolvaIDs); }
    std::string GetTolvaPrintProdsURL() const override { return URL(kTolvaPrintProds); }
    std::string GetDownloadUpdaterURL() const override { return URL(kDownloadUpdater); }
    std::string GetJoinTodayURL() const override { return URL(kJoinToday); }
    std::string GetForgotPasswordURL() const override { return URL(kForgotPassword); }
    // Returns the text "true" unless the override file changed it; it is not an address.
    std::string GetValidateHTTPS() const override { return URL(kValidateHTTPS); }
    // Always empty, since no slot in fURLs backs it.
    std::string GetSpareURL() const override { return std::string(); }
    std::string GetCTEventsURL() const override { return URL(kCTEvents); }

    bool GetIsProjectDialogOpen() const override { return fProjectDialogOpen; }
    void SetIsProjectDialogOpen(bool open) override { fProjectDialogOpen = open; }

    // Copies every log-in field out at once, including the pending and remember flags.
    void GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID, bool& logInPending,
                      bool& rememberMe) const override;
    void SetLogInRequest(const std::string& userName, const std::string& password, bool rememberMe) override {
        fLogIn.Request(userName, password, rememberMe);
    }
    void SetLoggedIn(const std::string& userName, const std::string& sessionID) override {
        fLogIn.LoggedIn(userName, sessionID);
    }
    void LogOut() override { fLogIn.LogOut(); }
    // Clears only the pending flag; the stored name, password and remember choice stay.
    void ClearLogInRequest() override { fLogIn.pending = false; }
    std::string GetLogInErrorCode() const override { return fLogIn.errorCode; }
    void SetLogInErrorCode(const std::string& code) override { fLogIn.errorCode = code; }
    void ClearLogInErrorCode() override { fLogIn.errorCode.clear(); }
    std::string GetLogInErrorMessage() const override { return fLogIn.errorMessage; }
    void SetLogInErrorMessage(const std::string& message) override { fLogIn.Refused(message); }
    void ClearLogInErrorMessage() override { fLogIn.errorMessage.clear(); }
    void SetSpareValue(int64 value) override { fSpareValue = value; }
    int64 GetSpareValue() const override { return fSpareValue; }

    void SetKVRNDialog(IDialog* dialog) override { fKVRNDialog = dialog; }
    IDialog* GetKVRNDialog() const override { return fKVRNDialog; }
    void SetKVRNDialogState(bool enabled) override;
    bool GetKVRNDialogState() const override;
    int64 GetServerTimeOffset() const override { return fServerTimeOffset; }
    void SetServerTimeOffset(int64 seconds) override { fServerTimeOffset = seconds; }
    bool GetProjectsFileNotSavedTold() const override { return fProjectsFileNotSavedTold; }
    void SetProjectsFileNotSavedTold(bool told) override { fProjectsFileNotSavedTold = told; }

    // The returned pointer stays owned by this object and is freed by UnloadBookData, a reload or
    // the destructor. It is null before a successful load with an installed maker.
    KVRNWallArtItemDataMgr* GetWallArtItemDataMgr() const override { return fWallArtItemDataMgr; }
    PMString& GetLocaleSizeStringFromSizeCode(PMString& out, const std::string& sizeCode, int units) const override;
    int32 GetSizeCodesForMaterial(const std::string& materialCode, std::vector<std::string>& sizeCodes) const override;

    // The endpoints in the order of the override file's keys.
    enum URLKey {
        // These values index both fURLs and the name table in URLKeyName, so the two must stay in
        // the same order. kURLKeyCount stays last and gives the slot count, 13.
        kLogIn, kHelp, kGeneric, kPrices, kDimensions, kTolvaIDs, kTolvaPrintProds, kUpdatesFile,
        kDownloadUpdater, kJoinToday, kForgotPassword, kValidateHTTPS, kCTEvents, kURLKeyCount
    };
    // The override file's element name of each endpoint.
    static const char* URLKeyName(URLKey key);

    // What LoadBookData does between the data-folder check and the size texts: makes the
    // product list (sizes, materials, prices from the service). It owns what it returns; null
    // when the list cannot be made. Without one the product list is not part of the load.
    using ItemDataMgrMaker = KVRNWallArtItemDataMgr* (*)(const std::string& productType);
    using ItemDataMgrDeleter = void (*)(KVRNWallArtItemDataMgr* mgr);
    // Install this before the session data loads; the pair is shared by all instances.
    static void SetItemDataMgrMaker(ItemDataMgrMaker maker, ItemDataMgrDeleter deleter);

private:
    // Returns a copy of the slot; every caller here passes a named key below kURLKeyCount.
    std::string URL(URLKey key) const { return fURLs[key]; }
    void LoadURLs();
    int32 LoadSizeTypeCodeToLocaleStringsData();
    void DeleteItemDataMgr();

    // Set only at the end of a successful LoadBookData.
    bool fValid = false;
    bool fSuppressErrorAlerts = false;
    bool fProjectDialogOpen = false;
    bool fURLOverridesEnabled = false;
    // Log-in state, read and written only through the log-in accessors above.
    pgx::LogInRecord fLogIn;
    // One slot per URLKey, filled by LoadURLs in the constructor.
    std::string fURLs[kURLKeyCount];
    int64 fSpareValue = 0;
    // Reset to null by PGXProjectDialogController::ClosingDialog; PGXOpenDialogProjects depends on
    // that reset to find no dialog afterwards.
    IDialog* fKVRNDialog = nullptr;  // not owned
    int64 fServerTimeOffset = 0;
    bool fProjectsFileNotSavedTold = false;
    // Owned: created by the installed maker and freed only through the installed deleter.
    KVRNWallArtItemDataMgr* fWallArtItemDataMgr = nullptr;
    // Each table maps a size code to localized text for one unit style.
    // GetLocaleSizeStringFromSizeCode reads them, and every LoadBookData refills them.
    std::map<std::string, WideString> fInchTexts, fCentimetreTexts, fComboTexts;
};
