// What the update handler takes from the plug-in around it: its edition and rules, foundation
// services, the session data, the alerts, the host's progress bar, the desktop opener, clocks
// and limits. Each plug-in fills its default once (PGXUpdateEnv::Default, defined by the
// plug-in); tests make their own.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shared/Edition.h"
#include "shared/signing/PSSignTool.h"

// Where the two plug-ins' update handlers differ in what they do (names and texts come from
// the edition).
struct PGXUpdateRules {
    double feedFreshHours = 0.25;  // a fetched feed is trusted this long
    int32_t feedSeconds = 15;      // connect and total time-out of the feed request
    bool accepts202 = false;       // HTTP 202 counts as success too
    bool volumeDiscounts = true;   // the volume-discount XML is fetched and cached with the feed
    // "fail" goes to the updater log whenever the cached feed is read; otherwise only when a
    // failed fetch leaves the handler not valid.
    bool failLineForEveryCacheRead = true;
    // A fetched feed that does not parse or lacks its root counts as a failed fetch: the
    // cached copy is read instead. Otherwise the handler is not valid.
    bool unusableFeedReadsCache = false;
    // A failed data download in the update decision makes its result non-zero.
    bool dataDownloadFailureIsError = true;
    // A failed feed request may show the no-connection alert of the request error report.
    bool curlErrorAlerts = true;
    // The start of the feed's parse-error log line.
    const char* feedXmlErrorLead = "Updates XML load error";
    // The archive that is unpacked must have the edition's archive name.
    bool archiveMustHaveEditionName = false;
    // The feed's data URL is read only when its installer URLs ("DownloadUrlsR1") are there.
    bool dataURLFollowsInstallerURLs = false;

    static PGXUpdateRules Leafcraft() { return {}; }
    static PGXUpdateRules Panelcraft();
};

// The service addresses and settings the handler reads from the session's book data.
struct PGXUpdateURLs {
    std::string updatesFileURL;
    std::string volumeDiscountsURL;
    std::string validateHTTPS = "true";
    std::string downloadUpdaterURL;
    bool overridesEnabled = false;
};

// The alerts of the update handler (the alert catalogue composes their texts).
enum class PGXUpdateAlert {
    kCantConnectToTolvaUpdates,  // DoCantConnectToTolvaUpdatesAlert
    kUpdaterUnexpectedError,     // DoUpdaterUnexpectedErrorAlert with a code text "Error:[UH:00n]"
    kMessage,                    // DoMessageAlert: the text itself, not translated
    kInstallerNotVerified,       // the installer failed its check; the text is where it is kept
};
enum class PGXUpdateQuestion {
    kOptionalPlugInUpdate,
    kMandatoryPlugInUpdate,
    kOptionalDataUpdate,
    kMandatoryDataUpdate,
};

// The host's cancellable progress bar as the downloads use it.
class PGXProgress {
public:
    virtual ~PGXProgress() = default;
    virtual void SetPosition(int32_t percent) = 0;
    // True once the user has cancelled.
    virtual bool WasCancelled(bool ask) = 0;
    virtual void Abort() = 0;
};

struct PGXUpdateEnv {
    // --- Edition -------------------------------------------------------------------------------
    const pgx::Edition* edition = &pgx::kLeafcraft;  // names, string-key prefix, archive name
    PGXUpdateRules rules = PGXUpdateRules::Leafcraft();

    // --- Foundation ---------------------------------------------------------------------------
    std::function<void(const std::string&)> log;  // the plug-in log
    // The updater log (the edition's "... Updater.log"): append one message (startNew empties it
    // first), read its lines; updaterLogValid false when the log object cannot be made.
    std::function<void(const std::string& message, bool startNew)> updaterLog;
    std::function<bool(std::vector<std::string>& lines)> readUpdaterLog;
    std::function<bool()> updaterLogValid;
    std::function<std::string()> nowDateTimeStr;  // local time "%Y-%m-%d %H:%M:%S"
    std::function<double(const std::string&, const std::string&)> hoursBetween;  // -1.0 unreadable
    // The support folder (local application data, then the edition's folder); 0 on success.
    std::function<int32_t(std::string& path)> supportFolder;
    // The edition's data folder (its path may not exist); 0 on success.
    std::function<int32_t(std::string& path)> dataFolder;
    std::function<std::string()> runningVersion;  // GetVersionStr
    std::function<int32_t()> uiLanguageId;        // the host's user-interface language id
    std::function<std::string()> caFile;          // GetSSLCertsFilePath
    std::function<std::string()> debugProxy;      // first line of "debug_set_log_http.txt"
    std::function<void(bool)> setAnalyticsFlag;   // SetDoAnalyticsFlag
    std::function<void(CURL*, CURLcode, const std::string& url, const std::string& place, const std::string& tag,
                       bool allowAlert)>
        logCurlError;
    std::function<std::string()> appPath;  // the host application's path

    // --- Session data ---------------------------------------------------------------------------
    std::function<bool(PGXUpdateURLs&)> bookData;  // false: the session has no session data

    // --- User interface --------------------------------------------------------------------------
    std::function<void(PGXUpdateAlert, const std::string& text)> alert;
    std::function<bool(PGXUpdateQuestion)> ask;  // true: the user chose to update
    std::function<std::unique_ptr<PGXProgress>(const std::string& titleKey, const std::string& taskKey,
                                               bool barOption)>
        progress;
    std::function<bool(const std::string& path)> openFile;  // hands a file to the desktop opener

    // --- Clocks and limits -----------------------------------------------------------------------
    std::function<int64_t()> monotonicSeconds;  // the downloads' stall clock
    int64_t stallSeconds = 60;                   // more than this without a byte aborts
    int64_t maxDownloadBytes = 1024LL * 1024 * 1024;
    size_t maxReplyBytes = 16u * 1024u * 1024u;  // feed and volume prices in memory
    platform::UnzipLimits unzipLimits{20000, 1024ULL * 1024 * 1024};
    PSSignSettings sign = PSSignSettings::Leafcraft(nullptr);

    // The environment that PGXUpdateHandler() uses. Each plug-in library defines its own.
    static PGXUpdateEnv& Default();
};
