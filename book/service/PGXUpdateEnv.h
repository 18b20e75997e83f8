// What the update handler takes from the plug-in around it: foundation services, the
// session's book data, the alerts, the host's progress bar, the desktop opener, clocks and
// limits. The plug-in fills the default once (PGXUpdateEnv::Default); tests make their own.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shared/signing/PSSignTool.h"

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
    // --- Foundation ---------------------------------------------------------------------------
    std::function<void(const std::string&)> log;  // the plug-in log
    // The updater log ("Leafcraft Updater.log"): append one message (startNew empties it
    // first), read its lines; updaterLogValid false when the log object cannot be made.
    std::function<void(const std::string& message, bool startNew)> updaterLog;
    std::function<bool(std::vector<std::string>& lines)> readUpdaterLog;
    std::function<bool()> updaterLogValid;
    std::function<std::string()> nowDateTimeStr;  // local time "%Y-%m-%d %H:%M:%S"
    std::function<double(const std::string&, const std::string&)> hoursBetween;  // -1.0 unreadable
    // The support folder (local application data, then "Leafcraft"); 0 on success.
    std::function<int32_t(std::string& path)> supportFolder;
    // The data folder "Tolva Data" (its path may not exist); 0 on success.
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

    // --- Session book data ---------------------------------------------------------------------
    std::function<bool(PGXUpdateURLs&)> bookData;  // false: the session has no book data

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

    // The environment that PGXUpdateHandler() uses; the plug-in sets it at start-up.
    static PGXUpdateEnv& Default();
};
