// Pieces of the plug-ins' session data that both keep alike: the log-in record (the password
// is overwritten before it is dropped: on a completed or refused log-in, a log-out and at the
// end) and the project dialog's active state (host interface 274 of the dialog).
#pragma once

#include <string>

#include "host/HostTypes.h"
#include "host/Dialogs.h"
#include "host/IPMUnknown.h"

// A dialog's active state is the host's window interface (274): non-zero is on. The dialog
// answers only the host's own interface there, so that is the one to ask for.
using IPGXDialogActiveState = IWindow;

namespace pgx {

// Overwrites the text's bytes, then empties it.
void WipeString(std::string& secret);

struct LogInRecord {
    std::string userName;
    std::string password;
    std::string sessionID;
    bool pending = false;
    bool remember = false;
    std::string errorCode;
    std::string errorMessage;

    LogInRecord() = default;
    LogInRecord(const LogInRecord&) = delete;
    LogInRecord& operator=(const LogInRecord&) = delete;
    ~LogInRecord() { WipeString(password); }

    // A requested log-in: the session ID goes, the pending flag rises.
    void Request(const std::string& user, const std::string& pass, bool rememberMe);
    // A completed log-in: the password goes, both flags drop.
    void LoggedIn(const std::string& user, const std::string& session);
    void LogOut();
    // A refused log-in: its message is kept, the refused password goes.
    void Refused(const std::string& message);
};

// The dialog's active state through its interface 274; false without dialog or interface.
bool GetDialogActiveState(IPMUnknown* dialog);
// Switches it (5 on, 0 off, flags 1) only when it differs; nothing without dialog or interface.
void SetDialogActiveState(IPMUnknown* dialog, bool on);

}  // namespace pgx
