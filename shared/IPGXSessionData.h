// The session-wide data both plug-ins keep: loading and checking the data folder's tables,
// the service addresses both use, the log-in record's reading, the open project dialog and
// the server clock. Each plug-in's IPGXBookData derives from it and adds its own; the object
// answers that interface's ID (the plug-in's prefix plus 0).
#pragma once

#include <string>

#include "host/HostTypes.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"

namespace pgx {

class IPGXSessionData : public IPMUnknown {
public:
    // The interface's ID is the plug-in's prefix plus this.
    static constexpr uint32 kIIDOffset = 0x00;

    // --- The data folder's tables --------------------------------------------------------
    virtual void LoadBookData() = 0;
    virtual void SetSuppressErrorAlerts(bool suppress) = 0;
    virtual bool GetSuppressErrorAlerts() const = 0;
    virtual bool GetIsBookDataValid() const = 0;
    virtual WideString GetTestString() const = 0;

    // --- Service addresses both plug-ins use ---------------------------------------------
    virtual std::string GetGenericURL() const = 0;
    virtual std::string GetUpdatesFileURL() const = 0;
    virtual std::string GetDownloadUpdaterURL() const = 0;
    virtual std::string GetJoinTodayURL() const = 0;
    virtual std::string GetForgotPasswordURL() const = 0;
    virtual std::string GetValidateHTTPS() const = 0;
    virtual std::string GetSpareURL() const = 0;
    virtual std::string GetCTEventsURL() const = 0;

    // --- The project dialog --------------------------------------------------------------
    virtual bool GetIsProjectDialogOpen() const = 0;
    virtual void SetIsProjectDialogOpen(bool open) = 0;

    // --- Log-in record -------------------------------------------------------------------
    virtual void GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID,
                              bool& logInPending, bool& rememberMe) const = 0;

    // --- What the user was told this session ----------------------------------------------
    // Whether the user has heard that the projects file could not be written (once a session).
    virtual bool GetProjectsFileNotSavedTold() const = 0;
    virtual void SetProjectsFileNotSavedTold(bool told) = 0;

    // --- The service's clock -------------------------------------------------------------
    virtual int64 GetServerTimeOffset() const = 0;
    virtual void SetServerTimeOffset(int64 seconds) = 0;
};

}  // namespace pgx
