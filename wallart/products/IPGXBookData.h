// The wall-art plug-in's session-wide data: service addresses (with the Desktop override
// file), the log-in record, the size texts of the data folder and the open project dialog.
// One object lives on the host's session for the whole run (interface kPGXPrefix + 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostTypes.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"
#include "shared/IPGXSessionData.h"

class IDialog;
class KVRNWallArtItemDataMgr;

inline constexpr uint32 kPGXWallArtPrefix = 0x184600;
inline constexpr PMIID IID_IPGXBOOKDATA = kPGXWallArtPrefix + 0x00;
inline constexpr ImplementationID kPGXBookDataImpl = kPGXWallArtPrefix + 0x10;

class IPGXBookData : public pgx::IPGXSessionData {
public:
    static constexpr uint32 kDefaultIID = IID_IPGXBOOKDATA;

    virtual void UnloadBookData() = 0;

    // --- Service addresses ---------------------------------------------------------------
    virtual bool GetURLOverridesEnabled() const = 0;
    virtual std::string GetLogInURL() const = 0;
    virtual std::string GetHelpURL() const = 0;
    virtual std::string GetPricesURL() const = 0;
    virtual std::string GetDimensionsURL() const = 0;
    virtual std::string GetTolvaIDsURL() const = 0;
    virtual std::string GetTolvaPrintProdsURL() const = 0;

    // --- Log-in record -------------------------------------------------------------------
    // Stores the request, empties the session ID and raises the pending flag.
    virtual void SetLogInRequest(const std::string& userName, const std::string& password, bool rememberMe) = 0;
    // Stores the log-in; the password is wiped and both flags cleared.
    virtual void SetLoggedIn(const std::string& userName, const std::string& sessionID) = 0;
    virtual void LogOut() = 0;
    virtual void ClearLogInRequest() = 0;
    virtual std::string GetLogInErrorCode() const = 0;
    virtual void SetLogInErrorCode(const std::string& code) = 0;
    virtual void ClearLogInErrorCode() = 0;
    virtual std::string GetLogInErrorMessage() const = 0;
    virtual void SetLogInErrorMessage(const std::string& message) = 0;
    virtual void ClearLogInErrorMessage() = 0;
    virtual void SetSpareValue(int64 value) = 0;
    virtual int64 GetSpareValue() const = 0;

    // --- The open project dialog and its state -------------------------------------------
    virtual void SetKVRNDialog(IDialog* dialog) = 0;
    virtual IDialog* GetKVRNDialog() const = 0;
    virtual void SetKVRNDialogState(bool enabled) = 0;
    virtual bool GetKVRNDialogState() const = 0;

    // --- Products and size texts -----------------------------------------------------------
    virtual KVRNWallArtItemDataMgr* GetWallArtItemDataMgr() const = 0;
    // units 0 inches, 1 centimetres, 2 both; any other value: both, with a log line.
    virtual PMString& GetLocaleSizeStringFromSizeCode(PMString& out, const std::string& sizeCode, int units) const = 0;
    virtual int32 GetSizeCodesForMaterial(const std::string& materialCode, std::vector<std::string>& sizeCodes) const = 0;
};
