/*
 * Supplies the Leafcraft edition of the shared log-in dialog. It provides log-in services from an
 * edition built once on first use, forgot-password and join-today addresses read from the
 * session's book data, opening in the browser, and the two matching error alerts.
 */
#include "book/service/PGXBookLogInDialog.h"

#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXBookLogIn.h"
#include "host/Session.h"

namespace {

// env is declared first, so it is constructed before the edition that keeps a reference to it and
// destroyed after that edition.
const PGXLogInEdition& LogInServices() {
    static const PGXServiceEnv env = PGXMakeBookServiceEnv();
    static const PGXBookLogInEdition edition(env);
    return edition.Get();
}

// Answers false when there is no session book data or the getter yields an empty address; in the
// empty case url is still overwritten.
bool BookURL(std::string (IPGXBookData::*get)() const, std::string& url) {
    InterfacePtr<IPGXBookData> d(PGXBookDataEnv::QuerySessionBookData());
    if (!d) return false;
    url = (d->*get)();
    return !url.empty();
}

bool ForgotPasswordURL(std::string& url) { return BookURL(&IPGXBookData::GetForgotPasswordURL, url); }
bool JoinTodayURL(std::string& url) { return BookURL(&IPGXBookData::GetJoinTodayURL, url); }
bool OpenURL(const std::string& url) { return PGXFileUtils::OpenURLInBrowser(url); }

}  // namespace

const pgx::LogInDialogEdition kLeafcraftLogInDialog{pgx::kLeafcraft,
                                                    &LogInServices,
                                                    &ForgotPasswordURL,
                                                    &JoinTodayURL,
                                                    &OpenURL,
                                                    &PGXDialogs::DoErrorGettingHelpAlert,
                                                    &PGXDialogs::DoErrorOpeningJoinTodayAlert,
                                                    true};

bool PGXShowLogInDialog() { return pgx::ShowLogInDialog(pgx::kLeafcraft); }
