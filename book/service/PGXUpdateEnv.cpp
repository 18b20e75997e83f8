// The update handler's environment inside the book plug-in: what the shared foundation gives
// (PGXMakeFoundationUpdateEnv), the session's book data, and the book plug-in's alerts.
#include "book/service/PGXUpdateEnv.h"
#include "book/service/PGXUpdateHandler.h"

#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/Session.h"
#include "shared/update/PGXFoundationUpdateEnv.h"
#include "shared/update/PGXUpdateAlerts.h"

namespace {

// Starts from the foundation's environment and replaces the edition, update rules, book-data
// reader, alert, question and signing settings.
PGXUpdateEnv MakeBookEnv() {
    PGXUpdateEnv env = PGXMakeFoundationUpdateEnv();
    env.edition = &pgx::kLeafcraft;
    env.rules = PGXUpdateRules::Leafcraft();
    // Reads the addresses from the session's book data on every call, so a changed setting is seen
    // by the next request. Answers false with urls untouched when the session has none.
    env.bookData = [](PGXUpdateURLs& urls) {
        InterfacePtr<IPGXBookData> data(GetExecutionContextSession(), IPGXBookData::kDefaultIID);
        if (!data) return false;
        urls.updatesFileURL = data->GetUpdatesFileURL();
        urls.volumeDiscountsURL = data->GetVolumeDiscountsURL();
        urls.validateHTTPS = data->GetValidateHTTPS();
        urls.downloadUpdaterURL = data->GetDownloadUpdaterURL();
        urls.overridesEnabled = data->GetAreDebugURLOverridesEnabled();
        return true;
    };
    env.alert = &PGXShowUpdateAlert;
    env.ask = &PGXAskUpdate;
    env.sign = PSSignSettings::Leafcraft(nullptr);
    return env;
}

}  // namespace

// Built on the first call and handed out by reference, so later callers of Default see any change
// made through it.
PGXUpdateEnv& PGXUpdateEnv::Default() {
    static PGXUpdateEnv env = MakeBookEnv();
    return env;
}

PGXUpdateHandler::PGXUpdateHandler() : PGXUpdateHandler(PGXUpdateEnv::Default()) {}
