// The wall-art plug-in's binding of the shared foundation.
#include "host/Session.h"
#include "shared/events/PGXEventsEdition.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

std::string EventsURL() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    return bookData ? bookData->GetCTEventsURL() : std::string();
}

std::string LoggedInUserName() {
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return {};
    std::string userName, password, sessionID;
    bool pending = false, remember = false;
    bookData->GetLogInInfo(userName, password, sessionID, pending, remember);
    return userName;
}

void NoInternetAlert(const PMString& detail) { PGXDialogs::DoNoInternetConnectionAlert(detail); }

}  // namespace

bool PGXBindWallArtFoundation() {
    pgx::FoundationBinding binding;
    binding.edition = &pgx::kPanelcraft;
    binding.eventsTexts = &PGXPanelcraftEventsEdition;
    binding.eventsURL = &EventsURL;
    binding.noInternetAlert = &NoInternetAlert;
    binding.loggedInUserName = &LoggedInUserName;
    binding.sslErrorEventName = "KVRN_SSL_Error";
    return pgx::BindFoundation(binding);
}
