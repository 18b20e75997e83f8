// What the foundation binding reads from a plug-in's session data: the usage-event endpoint and
// the user name of the log-in record. Each plug-in's session-data interface (its IPGXBookData)
// has both operations under the same names.
#pragma once

#include <string>

#include "host/Session.h"

namespace pgx {

template <class SessionData>
struct SessionDataAccess {
    static bool Present() {
        InterfacePtr<SessionData> data(GetExecutionContextSession(), UseDefaultIID());
        return data != nullptr;
    }
    static std::string EventsURL() {
        InterfacePtr<SessionData> data(GetExecutionContextSession(), UseDefaultIID());
        return data ? data->GetCTEventsURL() : std::string();
    }
    static std::string LoggedInUserName() {
        InterfacePtr<SessionData> data(GetExecutionContextSession(), UseDefaultIID());
        if (!data) return {};
        std::string userName, password, sessionID;
        bool pending = false, remember = false;
        data->GetLogInInfo(userName, password, sessionID, pending, remember);
        return userName;
    }
    static std::string HelpURL() {
        InterfacePtr<SessionData> data(GetExecutionContextSession(), UseDefaultIID());
        return data ? data->GetHelpURL() : std::string();
    }
};

}  // namespace pgx
