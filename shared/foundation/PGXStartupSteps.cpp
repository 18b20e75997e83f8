/*
 * Carries out start-up and shut-down steps for the edition that FoundationEdition returns:
 * trimming the log file and attaching the application observer at start-up. At shut-down it
 * removes the idle task, then the usage-event manager, then libcurl, in that order.
 */
#include "shared/foundation/PGXStartupSteps.h"

#include <curl/curl.h>

#include <string>

#include "host/Dialogs.h"
#include "host/IdleTask.h"
#include "host/Session.h"
#include "shared/PGXLogFile.h"
#include "shared/dialogs/PGXAppObserver.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "shared/events/PGXProjectObserverIdleTask.h"
#include "shared/foundation/PGXSharedFileUtils.h"

namespace pgx {

void TrimLogAtStartup() {
    const Edition& e = FoundationEdition();
    PGXLogFile logFile(e, e.logFileName, PGXLogFile::kLocalAppDataFolder2, e.productFolder);
    // A nonzero return is the log file's error code, which goes into the message.
    const int32 trimmed = logFile.CleanLogFile(20000, 10000);
    if (trimmed != 0) {
        ::LogMessage("CleanLogFile() failed in Startup(). Error: " + std::to_string(trimmed) +
                   ". [PGXStartupShutdown::Startup]");
    }
}

void AttachAppObserverAtStartup() {
    ISession* session = GetExecutionContextSession();
    if (!session) return;
    InterfacePtr<IApplication> app(session->QueryApplication());
    InterfacePtr<IObserver> appObserver(app, FoundationEdition().prefix + kAppObserverIIDOffset);
    if (appObserver) appObserver->AutoAttach();
}

void ShutDownServices() {
    ISession* session = GetExecutionContextSession();
    if (!session) return;
    InterfacePtr<IIdleTask> idleTask(static_cast<IIdleTask*>(
        session->QueryInterface(FoundationEdition().prefix + PGXProjectObserverIdleTask::kInterfaceOffset)));
    if (!idleTask) return;
    idleTask->UninstallTask();
    PGXSharedFileUtils::CleanUpTolvaEventMgr();
    // libcurl's global state is released only when no sending run is live, because a transfer
    // still running would otherwise use released state.
    if (PGXAnalyticsEventsMgr::LiveSendingRuns() == 0) curl_global_cleanup();
}

}  // namespace pgx
