// Usage events and HTTP error reporting: the process-wide usage-event manager with the bound
// plug-in's edition, its accessors, and the detailed log entry of a failed libcurl request.
#include <curl/curl.h>

#include <memory>

#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"
#include "host/IdleTask.h"
#include "host/Session.h"
#include "shared/events/PGXAnalyticsEventsMgr.h"
#include "shared/events/PGXEventsEdition.h"
#include "shared/PGXServiceHosts.h"
#include "shared/events/PGXProjectObserverIdleTask.h"


namespace {

// The one manager of this plug-in library: InitTolvaEventMgr creates it and CleanUpTolvaEventMgr
// destroys it.
std::unique_ptr<PGXAnalyticsEventsMgr> gEventMgr;

// The manager, or the missing-manager line and nullptr.
PGXAnalyticsEventsMgr* ManagerOrLog() {
    // The line is logged on every call made while no manager exists.
    if (!gEventMgr) {
        LogMessage(
            "ERROR: PGXFileUtils::GetEventMgr() is returning NULL! Was PGXFileUtils::InitTolvaEventMgr() "
            "called at startup?");
    }
    return gEventMgr.get();
}

// Looks up the idle task by the edition's prefix plus the interface offset and installs it with
// its first-run delay. Returns false when there is no session or no such interface.
bool InstallIdleTask() {
    ISession* session = GetExecutionContextSession();
    if (!session) return false;
    InterfacePtr<IIdleTask> task(session,
                                 pgx::FoundationEdition().prefix + PGXProjectObserverIdleTask::kInterfaceOffset);
    if (!task) return false;
    task->InstallTask(PGXProjectObserverIdleTask::kFirstDelayMs);
    return true;
}

std::string EventsURL() {
    // A non-empty URL from the session wins; otherwise the default https host with "/notice" is
    // used.
    if (const auto sessionURL = pgx::Foundation().eventsURL) {
        if (std::string url = sessionURL(); !url.empty()) return url;
    }
    return std::string("https://") + PGX_SERVICE_EVENTS_HOST + "/notice";
}

PGXEventsEdition PlugInEventsEdition() {
    const auto texts = pgx::Foundation().eventsTexts;
    // The edition's texts come from the foundation when it supplies them, else the first edition's
    // defaults. Each service below is then bound to PGXSharedFileUtils.
    PGXEventsEdition e = texts ? texts() : PGXLeafcraftEventsEdition();
    e.log = [](const std::string& text) { LogMessage(text); };
    e.versionStr = [] { return PGXSharedFileUtils::GetVersionStr(false); };
    e.instanceID = [](std::string& out) {
        // The instance ID counts as read only when the prefs lookup returns 0.
        return PGXSharedFileUtils::GetDataFromPrefsFile("InstanceID", out) == 0;
    };
    // The -1 instant is passed unchanged to GetISO8601TimeStr.
    e.isoTimeStr = [] { return PGXSharedFileUtils::GetISO8601TimeStr(-1); };
    e.debugFileExists = [](const std::string& name) { return PGXSharedFileUtils::DoesDebugFileExist(name); };
    e.caCertPath = [] {
        std::string path;
        PGXSharedFileUtils::GetSSLCertsFilePath(path);
        return path;
    };
    e.osVersion = [] { return PGXSharedFileUtils::GetOSVersionStr(); };
    e.hostAppVersion = [] { return PGXSharedFileUtils::GetHostAppVersionStr(); };
    e.appLocale = [] { return PGXSharedFileUtils::GetAppLocaleStr(); };
    e.localeCode = [] { return PGXSharedFileUtils::GetLocaleCodeStr(); };
    e.systemLocale = [] { return PGXSharedFileUtils::GetSystemLocaleCodeStr(); };
    e.numProjects = [] { return static_cast<int>(PGXSharedFileUtils::GetNumProjects()); };
    e.eventsURL = &EventsURL;
    e.installIdleTask = &InstallIdleTask;
    return e;
}

// The values of query parameters that carry secrets are masked in what is logged or sent.
std::string MaskURLSecrets(const std::string& url) {
    // The URL is walked as pairs separated by '&' up to any '#'. A pair whose whole key before '='
    // is one of these gets "***" as its value; "signature=x" is kept, as is a key with no '='.
    // Example: "a?x=1&sig=abc#f" gives "a?x=1&sig=***#f", and the fragment is copied unchanged.
    static const char* const kSecretKeys[] = {"api_key", "session_id", "sig", "password"};
    const size_t query = url.find('?');
    if (query == std::string::npos) return url;
    std::string out = url.substr(0, query + 1);
    size_t pos = query + 1;
    // The <= lets a trailing empty pair, as in "a?x=1&", end the walk through the end >= size
    // check.
    while (pos <= url.size()) {
        size_t end = url.find_first_of("&#", pos);
        if (end == std::string::npos) end = url.size();
        const std::string pair = url.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        bool secret = false;
        for (const char* key : kSecretKeys)
            secret = secret || (eq != std::string::npos && pair.compare(0, eq, key) == 0);
        out += secret ? pair.substr(0, eq + 1) + "***" : pair;
        if (end >= url.size()) break;
        out += url[end];
        if (url[end] == '#') {
            out += url.substr(end + 1);
            break;
        }
        pos = end + 1;
    }
    return out;
}

}  // namespace

PGXAnalyticsEventsMgr* PGXSharedFileUtils::GetEventMgr() {
    // Logs the missing-manager line whenever it returns null.
    return ManagerOrLog();
}

void PGXSharedFileUtils::InitTolvaEventMgr() {
    // Calling it again keeps the existing manager. The idle task's access function is set only
    // once the manager exists.
    if (gEventMgr) return;
    gEventMgr = std::make_unique<PGXAnalyticsEventsMgr>(PlugInEventsEdition());
    PGXProjectObserverIdleTask::SetManagerAccess(&PGXSharedFileUtils::GetEventMgr);
}

void PGXSharedFileUtils::CleanUpTolvaEventMgr() {
    if (!gEventMgr) return;
    // The sending run ends (its transfer aborted) before the manager goes.
    gEventMgr->StopSendingRun(PGXAnalyticsEventsMgr::kStopBound);
    gEventMgr.reset();
}

bool PGXSharedFileUtils::GetDoAnalyticsFlag() {
    PGXAnalyticsEventsMgr* mgr = ManagerOrLog();
    // False when there is no manager.
    return mgr ? mgr->GetIsEnabled() : false;
}

void PGXSharedFileUtils::SetDoAnalyticsFlag(bool enabled) {
    if (PGXAnalyticsEventsMgr* mgr = ManagerOrLog()) mgr->SetIsEnabled(enabled);
}

void PGXSharedFileUtils::SetAnalyticsProjectID(const std::string& projectID) {
    if (PGXAnalyticsEventsMgr* mgr = ManagerOrLog()) mgr->SetProjectID(projectID);
}

void PGXSharedFileUtils::DoStartEventMgrIdleTask() {
    if (PGXAnalyticsEventsMgr* mgr = ManagerOrLog()) mgr->StartIdleTask();
}

bool PGXSharedFileUtils::LogCurlError(void* theCurlPtr, int32 code, const std::string& url,
                                const std::string& caller, const std::string& alertDetail, bool showAlert) {
    // Returns false only when the handle is null; CURLE_OK and every logged failure return true.
    const std::string callerInfo = caller.empty() ? std::string() : "Log Info: \"" + caller + "\"";
    if (!theCurlPtr) {
        LogMessage((caller.empty() ? std::string() : callerInfo + " ") +
                   "theCurlPtr is null in PGXFileUtils::LogCurlError() " + caller);
        return false;
    }
    if (code == CURLE_OK) return true;

    // Continuation lines of the log entry are indented by 40 spaces.
    const std::string next = "\n" + std::string(40, ' ');
    const std::string shownURL = MaskURLSecrets(url);
    std::string entry;
    if (!caller.empty()) entry += callerInfo + next;
    entry += "URL: " + shownURL + next;
    // For resolve and connect failures no IP address is looked up; the no-internet alert is shown
    // instead, when asked for and the service exists.
    const bool noConnection = code == CURLE_COULDNT_RESOLVE_PROXY || code == CURLE_COULDNT_RESOLVE_HOST ||
                              code == CURLE_COULDNT_CONNECT;
    std::string address;
    if (!noConnection) {
        char* ip = nullptr;
        // The IP line is written only when getinfo succeeds; an empty address shows as "N/A".
        if (curl_easy_getinfo(static_cast<CURL*>(theCurlPtr), CURLINFO_PRIMARY_IP, &ip) == CURLE_OK) {
            if (ip) address = ip;
            entry += "IP address: " + (address.empty() ? std::string("N/A") : address);
        }
        entry += next;
    }
    entry += "libcurl error: [" + std::to_string(code) + "] \"" +
             curl_easy_strerror(static_cast<CURLcode>(code)) + "\"";
    LogMessage(entry);

    if (noConnection) {
        if (showAlert && pgx::Foundation().noInternetAlert)
            pgx::Foundation().noInternetAlert(PGXSharedFileUtils::UTF8StrToPMString(alertDetail, true));
        return true;
    }
    // A failed peer verification with a known address becomes a usage event while analytics are
    // on. AddEvent takes over data's reference; without a manager it is released here.
    if (GetDoAnalyticsFlag() && code == CURLE_PEER_FAILED_VERIFICATION && !address.empty()) {
        json_t* data = json_object();
        json_object_set_new(data, "connection_failed_error",
                            json_string(("failed_url: " + shownURL + " [" + address + "]").c_str()));
        if (PGXAnalyticsEventsMgr* mgr = ManagerOrLog())
            mgr->AddEvent(pgx::Foundation().sslErrorEventName, data);
        else
            json_decref(data);
    }
    return true;
}
