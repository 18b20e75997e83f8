/*
 * Shows the log-in status text and the matching button; if either button is missing, nothing is
 * touched.
 */
#include "shared/dialogs/PGXLogInStatus.h"

#include "shared/dialogs/PGXDialogHelpers.h"

namespace pgx {

void ShowLogInStatus(const Edition& edition, const std::string& userName, bool loggedIn,
                     const std::function<void(const PMString&)>& setText, IControlView* logIn, IControlView* logOut) {
    if (!logIn || !logOut) return;
    if (loggedIn) {
        PMString text(edition.StringKey("LoggedInKey"));
        text.SetTranslatable(true);
        text.Translate();
        // The key is translated first and the user name is spliced in afterwards as data. The
        // whole text is then marked untranslatable, so the widget shows it unchanged.
        text.ReplaceStringParameters({DataText(userName)});
        text.SetTranslatable(false);
        setText(text);
        logIn->Hide();
        logOut->Show(true);
    } else {
        PMString text(edition.StringKey("NotLoggedInKey"));
        text.SetTranslatable(true);
        setText(text);
        logIn->Show(true);
        logOut->Hide();
    }
}

}  // namespace pgx
