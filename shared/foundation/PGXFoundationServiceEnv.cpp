/*
 * Builds the part of a service environment that is wired the same way for both plug-ins, as
 * lambdas over the foundation's log, file utilities and platform layer, and then points its alerts
 * at a plug-in's routines. PGXMakeFoundationServiceEnv fills the base environment;
 * PGXSetServiceAlerts then sets alert and uploadSuccessful, and sets filesNotPrepared only when
 * the plug-in supplies a routine. Desktop marker files are looked up by name in the Desktop
 * folder.
 */
#include "shared/foundation/PGXFoundationServiceEnv.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/Platform.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXSharedFileUtils.h"
#include "shared/service/PGXHostProgressBar.h"

namespace {

// With no Desktop folder the path is empty, which the callers treat as no file.
std::filesystem::path DesktopFile(const std::string& name) {
    const auto desktop = platform::GetSpecialFolder(platform::SpecialFolder::Desktop);
    return desktop ? *desktop / name : std::filesystem::path();
}

}  // namespace

PGXServiceEnv PGXMakeFoundationServiceEnv() {
    PGXServiceEnv env;
    env.log = [](const std::string& line) { LogMessage(line); };
    env.caFile = [] {
        std::string path;
        PGXSharedFileUtils::GetSSLCertsFilePath(path);
        return path;
    };
    env.debugFileExists = [](const std::string& name) {
        // In the error_code form a filesystem error counts as "not there" instead of throwing.
        std::error_code ec;
        const auto p = DesktopFile(name);
        return !p.empty() && std::filesystem::exists(p, ec);
    };
    env.debugProxy = [] {
        const auto p = DesktopFile("debug_set_log_http.txt");
        std::ifstream in(p);
        std::string line;
        // Only the first line is read, and a missing file gives an empty string. The line is
        // capped at 512 characters and its trailing CR/LF is stripped, so "host:8888\r" becomes
        // "host:8888".
        if (!p.empty() && in) std::getline(in, line);
        if (line.size() > 512) line.resize(512);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        return line;
    };
    env.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    env.sleepMs = [](int64_t ms) { platform::SleepMs(ms); };
    env.progress = &PGXMakeHostProgressBar;
    env.openURL = [](const std::string& url) { return PGXSharedFileUtils::OpenURLInBrowser(url); };
    env.splitFile = [](const IDFile& source, const IDFile& folder, uint64 chunkSize, uint64& count) {
        return PGXSharedFileUtils::SplitFile(source, folder, chunkSize, count);
    };
    env.createChunkFolder = [](const std::string& prefix, IDFile& folder, pgx::FolderFailure& failure) {
        return PGXSharedFileUtils::CreateUniqueChunkedFileFolder(prefix, folder, &failure);
    };
    env.createUUID = [] { return PGXSharedFileUtils::CreateUUIDString(); };
    return env;
}

std::function<void(const std::string&)> PGXServiceAlertByName(const PGXServiceAlerts& alerts) {
    // The alerts struct is captured by value, so the returned function does not depend on the
    // caller's struct staying alive.
    return [alerts](const std::string& name) {
        if (name == "DoNoInternetConnectionAlert") {
            alerts.noInternetConnection(PMString(""));
        } else if (name == "DoUnknownServerLoginErrorAlert") {
            alerts.unknownServerLogInError();
        } else if (name == "DoUnknownInternalLoginErrorAlert") {
            alerts.unknownInternalLogInError();
        }
    };
}

void PGXSetServiceAlerts(PGXServiceEnv& env, const PGXServiceAlerts& alerts) {
    env.alert = PGXServiceAlertByName(alerts);
    env.uploadSuccessful = [show = alerts.uploadSuccessful](PGXUploadSuccess how,
                                                            const std::string& pageURL) {
        // The address is marked not translatable so that the host shows it exactly as given.
        PMString url{std::string_view(pageURL)};
        url.SetTranslatable(false);
        show(how, url);
    };
    // With no routine, env.filesNotPrepared keeps whatever it held before.
    if (alerts.filesNotPrepared) {
        env.filesNotPrepared = [show = alerts.filesNotPrepared](const pgx::FolderFailure& failure) {
            show(failure.folder.string(), failure.error);
        };
    }
}
