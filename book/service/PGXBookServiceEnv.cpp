#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/service/PGXServiceEnv.h"
#include "shared/foundation/PGXFoundationServiceEnv.h"

PGXServiceEnv PGXMakeBookServiceEnv() {
    PGXServiceEnv env = PGXMakeFoundationServiceEnv();
    env.translate = [](const std::string& key) { return PGXBookDataEnv::Translate(key); };
    // The session holds its book data for the whole run: the look-up's own reference is
    // given back at once, and callers use the object while the session lasts.
    env.bookData = []() -> IPGXBookData* {
        InterfacePtr<IPGXBookData> data(PGXBookDataEnv::QuerySessionBookData());
        return data.get();
    };
    PGXSetServiceAlerts(
        env, {&PGXDialogs::DoUploadSuccessfulAlert, &PGXDialogs::DoNoInternetConnectionAlert,
              &PGXDialogs::DoUnknownServerLoginErrorAlert, &PGXDialogs::DoUnknownInternalLoginErrorAlert,
              &PGXDialogs::DoUploadFilesNotPreparedAlert});
    return env;
}
