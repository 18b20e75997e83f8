/*
 * Keeps the log-in record's password only while a log-in is pending: Request stores it, and
 * LoggedIn, Refused, LogOut and the destructor each pass it to WipeString. The dialog helpers
 * reach the active state through the dialog's IPGXDialogActiveState interface.
 */
#include "shared/PGXSessionRecords.h"

namespace pgx {

void WipeString(std::string& secret) {
    // Written through a volatile pointer so that the zeroing of a buffer about to be freed is not
    // dropped as a dead store.
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) p[i] = 0;
    secret.clear();
    secret.shrink_to_fit();
}

void LogInRecord::Request(const std::string& user, const std::string& pass, bool rememberMe) {
    userName = user;
    WipeString(password);
    password = pass;
    sessionID.clear();
    remember = rememberMe;
    pending = true;
}

void LogInRecord::LoggedIn(const std::string& user, const std::string& session) {
    userName = user;
    sessionID = session;
    WipeString(password);
    pending = false;
    remember = false;
}

void LogInRecord::LogOut() {
    userName.clear();
    WipeString(password);
    sessionID.clear();
    pending = false;
    remember = false;
}

void LogInRecord::Refused(const std::string& message) {
    errorMessage = message;
    WipeString(password);
}

bool GetDialogActiveState(IPMUnknown* dialog) {
    if (!dialog) return false;
    InterfacePtr<IPGXDialogActiveState> state(dialog, UseDefaultIID());
    return state && state->GetState() != 0;
}

void SetDialogActiveState(IPMUnknown* dialog, bool on) {
    if (!dialog) return;
    InterfacePtr<IPGXDialogActiveState> state(dialog, UseDefaultIID());
    if (!state) return;
    if ((state->GetState() != 0) != on) state->SetState(on ? 5 : 0, 1);
}

}  // namespace pgx
