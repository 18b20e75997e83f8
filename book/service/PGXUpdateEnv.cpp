// The update handler's environment inside the book plug-in: what the shared foundation gives
// (PGXMakeFoundationUpdateEnv), the session's book data, and the book plug-in's alerts.
#include "book/service/PGXUpdateEnv.h"
#include "book/service/PGXUpdateHandler.h"

#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/Session.h"
#include "shared/update/PGXFoundationUpdateEnv.h"

namespace {

void ShowAlert(PGXUpdateAlert alert, const std::string& text) {
    switch (alert) {
        case PGXUpdateAlert::kCantConnectToTolvaUpdates:
            PGXDialogs::DoCantConnectToTolvaUpdatesAlert();
            break;
        case PGXUpdateAlert::kUpdaterUnexpectedError:
            PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString(text.c_str()));
            break;
        case PGXUpdateAlert::kMessage: {
            PMString message(text.c_str());
            message.SetTranslatable(false);
            PGXDialogs::DoMessageAlert(message);
            break;
        }
        case PGXUpdateAlert::kInstallerNotVerified: {
            PMString path(text.c_str());
            path.SetTranslatable(false);
            PGXDialogs::DoInstallerNotVerifiedAlert(path);
            break;
        }
    }
}

bool Ask(PGXUpdateQuestion q) {
    switch (q) {
        case PGXUpdateQuestion::kOptionalPlugInUpdate: return PGXDialogs::DoOptionalPlugInUpdateAlert();
        case PGXUpdateQuestion::kMandatoryPlugInUpdate: return PGXDialogs::DoMandatoryPlugInUpdateAlert();
        case PGXUpdateQuestion::kOptionalDataUpdate: return PGXDialogs::DoOptionalDataUpdateAlert();
        case PGXUpdateQuestion::kMandatoryDataUpdate: return PGXDialogs::DoMandatoryDataUpdateAlert();
    }
    return false;
}

PGXUpdateEnv MakeBookEnv() {
    PGXUpdateEnv env = PGXMakeFoundationUpdateEnv();
    env.edition = &pgx::kLeafcraft;
    env.rules = PGXUpdateRules::Leafcraft();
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
    env.alert = &ShowAlert;
    env.ask = &Ask;
    env.sign = PSSignSettings::Leafcraft(nullptr);
    return env;
}

}  // namespace

PGXUpdateEnv& PGXUpdateEnv::Default() {
    static PGXUpdateEnv env = MakeBookEnv();
    return env;
}

PGXUpdateHandler::PGXUpdateHandler() : PGXUpdateHandler(PGXUpdateEnv::Default()) {}
