/*
 * Builds the fixed texts and ID prefix of each edition for the usage-event machinery: the batch
 * envelope, the locales key, the debug marker name, the POST headers and where a failed status
 * line says it was written. The foundation services are left empty for the plug-in to fill.
 */
#include "shared/events/PGXEventsEdition.h"

#include "shared/Edition.h"

PGXEventsEdition PGXLeafcraftEventsEdition() {
    PGXEventsEdition e;
    e.build = "011";
    e.commit = "20231208";
    e.context = "Adobe InDesign Plugin";
    e.localesKey = "locales-LKF/ID/OS";
    e.debugMarkerFile = "debug_pgx_log_ct_analytics_msgs.txt";
    e.headers = {"Accept: application/json", "Content-Type: application/json"};
    e.statusFailPlace = "PGXAnalyticsEventsMgr::Uploader()";
    e.prefix = pgx::kLeafcraftPrefix;
    return e;
}

PGXEventsEdition PGXPanelcraftEventsEdition() {
    PGXEventsEdition e;
    e.build = "001";
    e.commit = "9999999";
    e.context = "Adobe InDesign Wall Art Plugin";
    e.localesKey = "locales-KVRN/ID/OS";
    e.debugMarkerFile = "debug_KVRN_log_ct_analytics_msgs.txt";
    // This edition sends a third header line and asks for the extra URL line after a failed
    // status.
    e.headers = {"Accept: application/json", "Content-Type: application/json", "charsets: utf-8"};
    e.statusFailPlace = "PGXAnalyticsEventsMgr::SetIdleLoopWaitTimeMultiplier()";
    e.statusFailExtraLine = true;
    e.prefix = pgx::kPanelcraftPrefix;
    return e;
}
