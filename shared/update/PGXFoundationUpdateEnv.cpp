/*
 * Builds the update handler's environment for the plug-in whose foundation is bound, with each
 * service a small lambda over the foundation edition, its shared file utilities, its log file
 * class or the host. Fields not set here, such as rules, signing settings, limits, session data,
 * alerts and questions, keep PGXUpdateEnv's defaults. Each updater-log lambda makes a fresh
 * PGXLogFile through UpdaterLog, so no log object is kept between calls. HostProgress adapts the
 * host's range progress bar to PGXProgress for the downloads.
 */
#include "shared/update/PGXFoundationUpdateEnv.h"

#include <unistd.h>

#include "host/ProgressBar.h"
#include "host/Session.h"
#include "shared/PGXLogFile.h"
#include "shared/PGXTextUtils.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"

namespace {

PGXLogFile UpdaterLog() {
    const pgx::Edition& ed = pgx::FoundationEdition();
    return PGXLogFile(ed, ed.updaterLogFileName, PGXLogFile::kLocalAppDataFolder2, ed.productFolder);
}

class HostProgress : public PGXProgress {
public:
    // The bar runs from 0 to 100, the percent scale that the download progress callback passes to
    // SetPosition. Title and task arrive as string-table keys and are translated during the call.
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

}  // namespace

PGXUpdateEnv PGXMakeFoundationUpdateEnv() {
    PGXUpdateEnv env;
    env.edition = &pgx::FoundationEdition();
    env.log = [](const std::string& line) { LogMessage(line); };
    env.updaterLog = [](const std::string& message, bool startNew) { UpdaterLog().AppendToLogFile(message, startNew); };
    // Reports success only when ReadTextFileLines returns 0.
    env.readUpdaterLog = [](std::vector<std::string>& lines) { return UpdaterLog().ReadTextFileLines(lines) == 0; };
    env.updaterLogValid = [] { return UpdaterLog().IsReady(); };
    env.nowDateTimeStr = [] { return PGXLogFile::GetNowDateTimeStr(); };
    env.hoursBetween = [](const std::string& a, const std::string& b) {
        return PGXLogFile::GetHoursBetweenDateTimeStrs(a, b);
    };
    env.supportFolder = [](std::string& path) { return PGXSharedFileUtils::GetPGXSupportFolder(nullptr, &path); };
    env.dataFolder = [](std::string& path) {
        IDFile folder;
        // The path is taken from the IDFile whatever the code, so callers must check the returned
        // code before using it.
        const int32 code = PGXSharedFileUtils::GetTolvaDataFolderIDFile(folder);
        path = folder.GetString();
        return code;
    };
    env.runningVersion = [] { return PGXSharedFileUtils::GetVersionStr(true); };
    env.uiLanguageId = [] { return pgx::NormalisedLanguageID(WLocaleSetting::GetLocale().GetUserInterfaceId()); };
    env.caFile = [] {
        std::string path;
        PGXSharedFileUtils::GetSSLCertsFilePath(path);
        return path;
    };
    env.debugProxy = [] {
        std::string line;
        PGXSharedFileUtils::GetDoDebugHTTPLoggingInfo(line);
        return line;
    };
    env.setAnalyticsFlag = [](bool on) { PGXSharedFileUtils::SetDoAnalyticsFlag(on); };
    env.logCurlError = [](CURL* curl, CURLcode code, const std::string& url, const std::string& place,
                          const std::string& tag, bool allowAlert) {
        PGXSharedFileUtils::LogCurlError(curl, static_cast<int32>(code), url, place, tag, allowAlert);
    };
    env.appPath = [] {
        char buf[4096];
        // readlink writes no terminating NUL, so the string is built from the returned byte count,
        // with one byte of the buffer left spare. A result of 0 or -1 gives an empty path.
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    };
    // Each call makes a new bar that the caller owns; DownloadFile keeps it only for one transfer.
    env.progress = [](const std::string& title, const std::string& task, bool option) -> std::unique_ptr<PGXProgress> {
        return std::make_unique<HostProgress>(title, task, option);
    };
    env.openFile = [](const std::string& path) { return platform::OpenFile(path); };
    return env;
}
