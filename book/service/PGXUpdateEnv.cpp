// The update handler's environment inside the book plug-in: the foundation's folders, log
// and versions, the session's book data, the host's progress bar and alerts.
#include "book/service/PGXUpdateEnv.h"

#include <unistd.h>


#include "book/data/IPGXBookData.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXDialogs.h"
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

void ShowAlert(PGXUpdateAlert alert, const std::string& text) {
    switch (alert) {
        case PGXUpdateAlert::kCantConnectToTolvaUpdates:
            PGXDialogs::DoCantConnectToTolvaUpdatesAlert();
            break;
        case PGXUpdateAlert::kUpdaterUnexpectedError:
            PGXDialogs::DoUpdaterUnexpectedErrorAlert(PMString(text.c_str()));
            break;
        case PGXUpdateAlert::kMessage: {
            PMString message(text.c_str());
            message.SetTranslatable(false);
            PGXDialogs::DoMessageAlert(message);
            break;
        }
        case PGXUpdateAlert::kInstallerNotVerified: {
            PMString path(text.c_str());
            path.SetTranslatable(false);
            PGXDialogs::DoInstallerNotVerifiedAlert(path);
            break;
        }
    }
}

bool Ask(PGXUpdateQuestion q) {
    switch (q) {
        case PGXUpdateQuestion::kOptionalPlugInUpdate: return PGXDialogs::DoOptionalPlugInUpdateAlert();
        case PGXUpdateQuestion::kMandatoryPlugInUpdate: return PGXDialogs::DoMandatoryPlugInUpdateAlert();
        case PGXUpdateQuestion::kOptionalDataUpdate: return PGXDialogs::DoOptionalDataUpdateAlert();
        case PGXUpdateQuestion::kMandatoryDataUpdate: return PGXDialogs::DoMandatoryDataUpdateAlert();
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
    env.debugProxy = [] {
        std::string line;
        PGXFileUtils::GetDoDebugHTTPLoggingInfo(line);
        return line;
    };
    env.setAnalyticsFlag = [](bool on) { PGXFileUtils::SetDoAnalyticsFlag(on); };
    env.logCurlError = [](CURL* curl, CURLcode code, const std::string& url, const std::string& place,
                          const std::string& tag, bool allowAlert) {
        PGXFileUtils::LogCurlError(curl, static_cast<int32>(code), url, place, tag, allowAlert);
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
