// The book plug-in's binding of the shared foundation, and its cached product file.
#include "book/data/IPGXBookData.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "host/Session.h"
#include "shared/events/PGXEventsEdition.h"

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

bool PGXBindBookFoundation() {
    pgx::FoundationBinding binding;
    binding.edition = &pgx::kLeafcraft;
    binding.eventsTexts = &PGXLeafcraftEventsEdition;
    binding.eventsURL = &EventsURL;
    binding.noInternetAlert = &NoInternetAlert;
    binding.loggedInUserName = &LoggedInUserName;
    binding.sslErrorEventName = "LKF_SSL_Error";
    return pgx::BindFoundation(binding);
}

int32 PGXFileUtils::GetCachedVolumePricesXMLFile(IDFile& fileOut) {
    return GetCachedProductFile("GetCachedVolumePricesXMLFile", fileOut);
}
