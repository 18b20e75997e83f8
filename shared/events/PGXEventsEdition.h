// What the usage-event machinery takes from the plug-in that runs it: the edition's fixed
// texts and the few services of the plug-in's foundation it calls. Each plug-in fills one
// PGXEventsEdition; the manager, the event sets and the idle task are the same code for both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PGXEventsEdition {
    // The envelope of every batch.
    std::string build;    // "011" (book)
    std::string commit;   // "20231208" (book)
    std::string context;  // "Adobe InDesign Plugin" (book)
    // The key of the locales member of the start-up event.
    std::string localesKey;  // "locales-LKF/ID/OS" (book)
    // Desktop marker file that turns on the sending thread's debug lines.
    std::string debugMarkerFile;  // "debug_pgx_log_ct_analytics_msgs.txt" (book)
    // Header lines of every POST, in order.
    std::vector<std::string> headers;
    // Where the "Failed: HTTP status code of" line says it was written, and whether a second
    // line holding only "   URL: " follows it.
    std::string statusFailPlace;  // "PGXAnalyticsEventsMgr::Uploader()" (book)
    bool statusFailExtraLine = false;
    // The edition's ID prefix (kPGXPrefix); the idle task is interface prefix + 1.
    std::uint32_t prefix = 0;

    // The foundation services. Any of them may be left empty (tests, a missing service):
    // an empty one counts as "nothing" (empty text, false, 0).
    std::function<void(const std::string&)> log;   // one whole log entry; callable from any thread
    std::function<std::string()> versionStr;       // plug-in version, "d", data version
    std::function<bool(std::string&)> instanceID;  // preference "InstanceID"; false when unreadable
    std::function<std::string()> isoTimeStr;       // local time, ISO-8601 with UTC offset
    std::function<bool(const std::string&)> debugFileExists;  // marker file on the Desktop
    std::function<std::string()> caCertPath;                  // the data folder's CA file
    std::function<std::string()> osVersion;
    std::function<std::string()> hostAppVersion;
    std::function<std::string()> appLocale;
    std::function<std::string()> localeCode;
    std::function<std::string()> systemLocale;
    std::function<int()> numProjects;
    std::function<std::string()> eventsURL;  // the endpoint: session data, else the default
    // Installs the idle task (first run 2000 ms ahead); false when the host has none.
    std::function<bool()> installIdleTask;
};

// Leafcraft's texts and ID prefix; the services are left for the plug-in to fill.
PGXEventsEdition PGXLeafcraftEventsEdition();
// Panelcraft's texts and ID prefix.
PGXEventsEdition PGXPanelcraftEventsEdition();
