// The update handler's environment inside the book plug-in: the foundation's folders, log
// and versions, the session's book data, the host's progress bar and alerts.
#include "book/service/PGXUpdateEnv.h"

#include <unistd.h>

#include <fstream>

#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXInterimAlerts.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "shared/PGXLogFile.h"
#include "shared/PGXTextUtils.h"
#include "shared/request/PGXRequestCore.h"

namespace {

PGXLogFile UpdaterLog() {
    return PGXLogFile(LeafcraftEdition(), "Leafcraft Updater.log", PGXLogFile::kLocalAppDataFolder2, "Leafcraft");
}

class HostProgress : public PGXProgress {
public:
    HostProgress(const std::string& title, const std::string& task, bool option)
        : fBar(PMString(title.c_str(), PMString::kTranslateDuringCall), 0, 100, option, true) {
        fBar.SetTaskText(PMString(task.c_str(), PMString::kTranslateDuringCall), true);
    }
    void SetPosition(int32_t percent) override { fBar.SetPosition(percent); }
    bool WasCancelled(bool ask) override { return fBar.WasCancelled(ask); }
    void Abort() override { fBar.Abort(); }

private:
    RangeProgressBar fBar;
};

// The first line of the Desktop marker "debug_set_log_http.txt", when it is there.
std::string DebugProxyLine() {
    IDFile desktop;
    if (PGXFileUtils::GetSpecialFolderIDFile(PGXFileUtils::kDesktopFolder, desktop) != 0) return {};
    std::ifstream in(desktop.GetPath() / "debug_set_log_http.txt", std::ios::binary);
    std::string line;
    if (in) std::getline(in, line);
    return line;
}

void ShowAlert(PGXUpdateAlert alert, const std::string& text) {
    switch (alert) {
        case PGXUpdateAlert::kCantConnectToTolvaUpdates:
            PGXInterimAlert({"0x16f100kCantConnectToTolvaUpdates1", "0x16f100kCantConnectToTolvaUpdates2"}, "", false);
            break;
        case PGXUpdateAlert::kUpdaterUnexpectedError:
            PGXInterimAlert({"0x16f100kUpdaterUnexpectedErrorMessage", "0x16f100kGetInstallerFromTolvaMessage"}, text,
                            false);
            break;
        case PGXUpdateAlert::kMessage:
            PGXInterimAlert({}, text, false);
            break;
        case PGXUpdateAlert::kInstallerNotVerified:
            PGXInterimAlert({"0x16f100kUpdaterUnexpectedErrorMessage"},
                            "The downloaded installer did not pass its check and was not started. It is kept here: " +
                                text,
                            false);
            break;
    }
}

bool Ask(PGXUpdateQuestion q) {
    switch (q) {
        case PGXUpdateQuestion::kOptionalPlugInUpdate:
            return PGXInterimAlert({"0x16f100kUpdateInfoMessage", "0x16f100kOptionalUpdateMessage",
                                    "0x16f100kInDesignWillNeedToQuit"}, "", true);
        case PGXUpdateQuestion::kMandatoryPlugInUpdate:
            return PGXInterimAlert({"0x16f100kUpdateInfoMessage", "0x16f100kManditoryUpdateMessage",
                                    "0x16f100kInDesignWillNeedToQuit"}, "", true);
        case PGXUpdateQuestion::kOptionalDataUpdate:
            return PGXInterimAlert({"0x16f100kTolvaDataUpdateInfoMessage", "0x16f100kOptionalTolvaDataUpdateMessage1",
                                    "0x16f100kManditoryTolvaDataUpdateMessage2", "0x16f100kInDesignWillNotNeedToQuit"},
                                   "", true);
        case PGXUpdateQuestion::kMandatoryDataUpdate:
            return PGXInterimAlert({"0x16f100kTolvaDataUpdateInfoMessage", "0x16f100kManditoryTolvaDataUpdateMessage1",
                                    "0x16f100kManditoryTolvaDataUpdateMessage2", "0x16f100kInDesignWillNotNeedToQuit"},
                                   "", true);
    }
    return false;
}

PGXUpdateEnv MakeBookEnv() {
    PGXUpdateEnv env;
    env.log = [](const std::string& line) { LogMessage(line); };
    env.updaterLog = [](const std::string& message, bool startNew) { UpdaterLog().AppendToLogFile(message, startNew); };
    env.readUpdaterLog = [](std::vector<std::string>& lines) { return UpdaterLog().ReadTextFileLines(lines) == 0; };
    env.updaterLogValid = [] { return UpdaterLog().IsReady(); };
    env.nowDateTimeStr = [] { return PGXLogFile::GetNowDateTimeStr(); };
    env.hoursBetween = [](const std::string& a, const std::string& b) {
        return PGXLogFile::GetHoursBetweenDateTimeStrs(a, b);
    };
    env.supportFolder = [](std::string& path) { return PGXFileUtils::GetPGXSupportFolder(nullptr, &path); };
    env.dataFolder = [](std::string& path) {
        IDFile folder;
        const int32 code = PGXFileUtils::GetTolvaDataFolderIDFile(folder);
        path = folder.GetString();
        return code;
    };
    env.runningVersion = [] { return PGXFileUtils::GetVersionStr(true); };
    env.uiLanguageId = [] { return pgx::NormalisedLanguageID(WLocaleSetting::GetLocale().GetUserInterfaceId()); };
    env.caFile = [] {
        std::string path;
        PGXFileUtils::GetSSLCertsFilePath(path);
        return path;
    };
    env.debugProxy = &DebugProxyLine;
    env.logCurlError = [](CURL*, CURLcode code, const std::string& url, const std::string& place, const std::string&,
                          bool) {
        LogMessage("cURL error in " + place + ". Error: \"" + curl_easy_strerror(code) + "\" [Error Num: " +
                   std::to_string(static_cast<int>(code)) + "] URL: " + PGXRequestCore::MaskSecrets(url));
    };
    env.appPath = [] {
        char buf[4096];
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    };
    env.bookData = [](PGXUpdateURLs& urls) {
        InterfacePtr<IPGXBookData> data(GetExecutionContextSession(), IPGXBookData::kDefaultIID);
        if (!data) return false;
        urls.updatesFileURL = data->GetUpdatesFileURL();
        urls.volumeDiscountsURL = data->GetVolumeDiscountsURL();
        urls.validateHTTPS = data->GetValidateHTTPS();
        urls.downloadUpdaterURL = data->GetDownloadUpdaterURL();
        urls.overridesEnabled = data->GetAreDebugURLOverridesEnabled();
        return true;
    };
    env.alert = &ShowAlert;
    env.ask = &Ask;
    env.progress = [](const std::string& title, const std::string& task, bool option) -> std::unique_ptr<PGXProgress> {
        return std::make_unique<HostProgress>(title, task, option);
    };
    env.openFile = [](const std::string& path) { return platform::OpenFile(path); };
    env.sign = PSSignSettings::Leafcraft(nullptr);
    return env;
}

}  // namespace

PGXUpdateEnv& PGXUpdateEnv::Default() {
    static PGXUpdateEnv env = MakeBookEnv();
    return env;
}
