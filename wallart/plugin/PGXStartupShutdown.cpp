#include "wallart/plugin/PGXStartupShutdown.h"

#include <curl/curl.h>
#include <jansson.h>

#include "host/Session.h"
#include "shared/foundation/PGXStartupSteps.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/service/PGXWallArtUpdate.h"

void PGXStartupShutdown::Startup() {
    // 1. Fresh seed for the JSON library's hash tables (0: drawn from the system's random source).
    json_object_seed(0);

    // 2. Nothing to do without the session data.
    InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
    if (!bookData) return;

    // 3. While start-up runs, failures that would show an alert are only logged.
    bookData->SetSuppressErrorAlerts(true);
    // 4. A log of more than 20000 lines keeps its last 10000.
    pgx::TrimLogAtStartup();
    // 5. libcurl's global initialisation (all parts); its result is not examined.
    curl_global_init(CURL_GLOBAL_ALL);
    // 6. Chunk files left by an earlier run go.
    PGXFileUtils::DeleteTempItemsFolder();
    //    So do the data folder's interrupted swap and the files aside of interrupted saves.
    PGXFileUtils::RemoveInterruptedWriteLeftovers();
    // 7. The usage-event manager (one per plug-in library).
    PGXFileUtils::InitTolvaEventMgr();
    // 8. Alerts may show again.
    bookData->SetSuppressErrorAlerts(false);
    // 9. The application observer, once the update handling is connected (the project action's
    //    update decision, the offer of a fresh data folder for a missing or damaged data file).
    PGXConnectWallArtUpdates();
    pgx::AttachAppObserverAtStartup();
}

void PGXStartupShutdown::Shutdown() { pgx::ShutDownServices(); }
