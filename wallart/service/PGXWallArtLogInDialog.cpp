/*
 * Supplies the Panelcraft edition of the shared log-in dialog: where its log-in services come
 * from, how the forgot-password and join-today addresses are read from the session data, how a
 * page is opened in the browser, and which alerts report a failed opening. PGXShowLogInDialog
 * shows the shared dialog for this edition.
 */
#include "wallart/service/PGXWallArtLogInDialog.h"

#include "host/Session.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/service/PGXWallArtLogIn.h"

namespace {

// Both statics are built on the first call and kept for the run. The edition holds a reference to
// env, and env is constructed first, so it outlives the edition.
const PGXLogInEdition& LogInServices() {
    static const PGXServiceEnv env = PGXMakeWallArtServiceEnv();
    static const PGXWallArtLogInEdition edition(env);
    return edition.Get();
}

// Forwards the dialog's URL to the plug-in's browser opener and returns its result.
bool OpenURL(const std::string& url) {
    return PGXFileUtils::OpenURLInBrowser(url);
}

}  // namespace

const pgx::LogInDialogEdition kPanelcraftLogInDialog{pgx::kPanelcraft,
                                                     &LogInServices,
                                                     &pgx::SessionURL<IPGXBookData, &pgx::IPGXSessionData::GetForgotPasswordURL>,
                                                     &pgx::SessionURL<IPGXBookData, &pgx::IPGXSessionData::GetJoinTodayURL>,
                                                     &OpenURL,
                                                     &PGXDialogs::DoErrorGettingHelpAlert,
                                                     &PGXDialogs::DoErrorOpeningJoinTodayAlert,
                                                     false};

// Shows the dialog chosen by the Panelcraft edition key.
bool PGXShowLogInDialog() {
    return pgx::ShowLogInDialog(pgx::kPanelcraft);
}
