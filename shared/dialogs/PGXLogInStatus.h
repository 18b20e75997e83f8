// The log-in status of a project dialog: the status text ("Logged in as <user>" or "Not
// logged in") and which of the log-in and log-out buttons shows.
#pragma once

#include <functional>
#include <string>

#include "host/PMString.h"
#include "host/Widgets.h"
#include "shared/Edition.h"

namespace pgx {

// setText puts the text into the status widget (with redraw, without notification).
void ShowLogInStatus(const Edition& edition, const std::string& userName, bool loggedIn,
                     const std::function<void(const PMString&)>& setText, IControlView* logIn, IControlView* logOut);

}  // namespace pgx
