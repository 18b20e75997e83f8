// The wall-art plug-in's binding of the shared foundation.
#include "shared/events/PGXEventsEdition.h"
#include "shared/foundation/PGXSessionDataAccess.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

void NoInternetAlert(const PMString& detail) { PGXDialogs::DoNoInternetConnectionAlert(detail); }

}  // namespace

bool PGXBindWallArtFoundation() {
    pgx::FoundationBinding binding;
    binding.edition = &pgx::kPanelcraft;
    binding.eventsTexts = &PGXPanelcraftEventsEdition;
    binding.eventsURL = &pgx::SessionDataAccess<IPGXBookData>::EventsURL;
    binding.noInternetAlert = &NoInternetAlert;
    binding.loggedInUserName = &pgx::SessionDataAccess<IPGXBookData>::LoggedInUserName;
    binding.sslErrorEventName = "KVRN_SSL_Error";
    return pgx::BindFoundation(binding);
}
