#include "book/plugin/PGXStartupShutdown.h"

#include <curl/curl.h>
#include <jansson.h>

#include <string>

#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/plugin/PGXID.h"
#include "book/plugin/PGXDialogServices.h"
#include "host/Dialogs.h"
#include "host/IdleTask.h"
#include "host/Session.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"

void PGXStartupShutdown::Startup() {
    // 1. Fresh seed for the JSON library's hash tables (0: drawn from the system's random source).
    json_object_seed(0);

    // 2. Nothing to do without the session's book data.
    ISession* session = GetExecutionContextSession();
    if (!session) return;
    InterfacePtr<IPGXBookData> bookData(session, UseDefaultIID());
    if (!bookData) return;

    // 3. While start-up runs, failures that would show an alert are only logged.
    bookData->SetSuppressErrorAlerts(true);

    // 4. A log of more than 20000 lines keeps its last 10000.
    PGXLogFile logFile(LeafcraftEdition(), "Leafcraft_2024.log", PGXLogFile::kLocalAppDataFolder2, "Leafcraft");
    const int32 trimmed = logFile.CleanLogFile(20000, 10000);
    if (trimmed != 0) {
        LogMessage("CleanLogFile() failed in Startup(). Error: " + std::to_string(trimmed) +
                   ". [PGXStartupShutdown::Startup]");
    }

    // 5. libcurl's global initialisation (all parts); its result is not examined.
    curl_global_init(CURL_GLOBAL_ALL);

    // 6. and 7. Results are not examined: each step logs its own failures.
    PGXFileUtils::RemoveInterruptedWriteLeftovers();
    PGXFileUtils::DeleteTempItemsFolder();
    PGXFileUtils::CleanLKFLegacySupportFilesIfNeeded();

    // 8. The usage-event manager (one per process).
    PGXFileUtils::InitTolvaEventMgr();

    // 9. The PDF export preset; it reports its own failures (only logged while alerts are off).
    PGXFileUtils::InstallOrUpdatePDFPresetIfNecessary();

    // 10. Alerts may show again.
    bookData->SetSuppressErrorAlerts(false);

    // 11. Attaching the application observer.
    {
        PGXConnectDialogServices();
        InterfacePtr<IApplication> app(session->QueryApplication());
        InterfacePtr<IObserver> appObserver(app, IID_IPGXAPPOBSERVER);
        if (appObserver) appObserver->AutoAttach();
    }
    // 12. The log-file object goes and the book data is released on return.
}

void PGXStartupShutdown::Shutdown() {
    // 1. Nothing to do without the session's idle task.
    ISession* session = GetExecutionContextSession();
    if (!session) return;
    InterfacePtr<IIdleTask> idleTask(static_cast<IIdleTask*>(session->QueryInterface(IID_IPGXIDLETASK)));
    if (!idleTask) return;

    // 2. No further usage-event run starts.
    idleTask->UninstallTask();

    // 3-4. The usage-event manager goes, after its sending run has been stopped and joined;
    // only then is libcurl cleaned up, unless a run that would not end is still using it.
    PGXFileUtils::CleanUpTolvaEventMgr();
    if (PGXAnalyticsEventsMgr::LiveSendingRuns() == 0) curl_global_cleanup();

    // 5. The zip library keeps no global memory on this platform: nothing to free.
    // 6. The idle task is released on return.
}
