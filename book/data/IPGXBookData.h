// The book plug-in's session-wide data: product tables and queries, service addresses,
// the log-in record and the state the dialogs share. One object lives on the host's
// session for the whole run; callers query it, use it and release it.
#pragma once

#include <string>
#include <vector>

#include "host/HostTypes.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"

// Interface and implementation IDs (the plug-in's prefix 0x16F100 plus their offsets).
inline constexpr uint32 kPGXBookDataPrefix = 0x16F100;
inline constexpr PMIID IID_IPGXBOOKDATA = kPGXBookDataPrefix + 0x00;
inline constexpr ImplementationID kPGXBookDataImpl = kPGXBookDataPrefix + 0x10;

// Interface of a dialog that carries an active state (host interface 274): non-zero is on.
class IPGXDialogActiveState : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = 274;
    virtual int32 GetState() const = 0;
    virtual void SetState(int32 state, int32 flags) = 0;
};

class IPGXBookData : public IPMUnknown {
public:
    static constexpr uint32 kDefaultIID = IID_IPGXBOOKDATA;

    virtual void SetSuppressErrorAlerts(bool suppress) = 0;
    virtual bool GetSuppressErrorAlerts() const = 0;
    virtual bool GetIsBookDataValid() const = 0;
    virtual WideString GetTestString() const = 0;

    // --- Dialog state ----------------------------------------------------------------------
    virtual bool GetIsProjectDialogOpen() const = 0;
    virtual void SetIsProjectDialogOpen(bool open) = 0;

    // --- Log-in record -------------------------------------------------------------------
    virtual void GetLogInInfo(std::string& userName, std::string& password, std::string& sessionID,
                              bool& pending, bool& remember) const = 0;
    virtual void SetLogInCredentials(const std::string& userName, const std::string& password, bool remember) = 0;
    virtual void SetLogInSession(const std::string& userName, const std::string& sessionID) = 0;
    virtual void ClearLogInInfo() = 0;
    virtual void ClearLogInPending() = 0;
    virtual std::string GetLogInMessage() const = 0;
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
    virtual void SetProjectDialogState(bool on) = 0;
    virtual bool GetProjectDialogState() const = 0;
    virtual int64 GetServerTimeOffset() const = 0;
    virtual void SetServerTimeOffset(int64 seconds) = 0;
    virtual void SetPDFProofAccepted(bool accepted) = 0;
    virtual bool GetPDFProofAccepted() const = 0;
    virtual std::string GetSessionID() const = 0;
};
