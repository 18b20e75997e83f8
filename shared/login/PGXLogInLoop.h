// The log-in a dialog button starts: the log-in dialog is shown until the user is logged in,
// cancels, no log-in can be made, or the dialog has been shown kMaxDialogs times.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace pgx {

struct LogInLoopSteps {
    // Shows the log-in dialog and waits until it closes; false when none could be made.
    std::function<bool()> showDialog;
    // Whether the dialog left a log-in request (false: the user cancelled).
    std::function<bool()> requestPending;
    // After a cancel: log out and forget the stored log-in error.
    std::function<void()> cancelled;
    // The log-in with the requested user name and password: 0 when the service answered
    // (logged in or refused), non-zero when no log-in could be made (the procedure told the user).
    std::function<int32_t(std::string* message)> logIn;
    std::function<bool()> loggedIn;
};

inline constexpr int kMaxLogInDialogs = 6;

// The number of dialogs shown.
inline int RunLogInLoop(const LogInLoopSteps& s) {
    int shown = 0;
    while (shown < kMaxLogInDialogs) {
        if (!s.showDialog()) break;
        ++shown;
        if (!s.requestPending()) {
            s.cancelled();
            break;
        }
        std::string message;
        if (s.logIn(&message) != 0) break;
        if (s.loggedIn()) break;
    }
    return shown;
}

}  // namespace pgx
