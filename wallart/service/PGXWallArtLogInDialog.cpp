#include "wallart/service/PGXWallArtLogInDialog.h"

#include "host/Session.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/service/PGXWallArtLogIn.h"

namespace {

const PGXLogInEdition& LogInServices() {
    static const PGXServiceEnv env = PGXMakeWallArtServiceEnv();
    static const PGXWallArtLogInEdition edition(env);
    return edition.Get();
}

bool SessionURL(std::string (IPGXBookData::*get)() const, std::string& url) {
    InterfacePtr<IPGXBookData> d(GetExecutionContextSession(), UseDefaultIID());
    if (!d) return false;
    url = (d.get()->*get)();
    return !url.empty();
}

bool ForgotPasswordURL(std::string& url) {
    return SessionURL(&IPGXBookData::GetForgotPasswordURL, url);
}
bool JoinTodayURL(std::string& url) {
    return SessionURL(&IPGXBookData::GetJoinTodayURL, url);
}
bool OpenURL(const std::string& url) {
    return PGXFileUtils::OpenURLInBrowser(url);
}

}  // namespace

const pgx::LogInDialogEdition kPanelcraftLogInDialog{pgx::kPanelcraft,
                                                     &LogInServices,
                                                     &ForgotPasswordURL,
                                                     &JoinTodayURL,
                                                     &OpenURL,
                                                     &PGXDialogs::DoErrorGettingHelpAlert,
                                                     &PGXDialogs::DoErrorOpeningJoinTodayAlert,
                                                     false};

bool PGXShowLogInDialog() {
    return pgx::ShowLogInDialog(pgx::kPanelcraft);
}
