#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "book/data/PGXBookDataEnv.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXServiceEnv.h"
#include "platform/Platform.h"

namespace {

std::filesystem::path DesktopFile(const std::string& name) {
    const auto desktop = platform::GetSpecialFolder(platform::SpecialFolder::Desktop);
    return desktop ? *desktop / name : std::filesystem::path();
}

}  // namespace

PGXServiceEnv PGXMakeBookServiceEnv() {
    PGXServiceEnv env;
    env.log = [](const std::string& line) { LogMessage(line); };
    env.translate = [](const std::string& key) { return PGXBookDataEnv::Translate(key); };
    env.bookData = [] { return PGXBookDataEnv::QuerySessionBookData(); };
    env.caFile = [] {
        std::string path;
        PGXFileUtils::GetSSLCertsFilePath(path);
        return path;
    };
    env.debugFileExists = [](const std::string& name) {
        std::error_code ec;
        const auto p = DesktopFile(name);
        return !p.empty() && std::filesystem::exists(p, ec);
    };
    env.debugProxy = [] {
        const auto p = DesktopFile("debug_set_log_http.txt");
        std::ifstream in(p);
        std::string line;
        if (!p.empty() && in) std::getline(in, line);
        if (line.size() > 512) line.resize(512);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        return line;
    };
    env.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    env.sleepMs = [](int64_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    env.alert = [](const std::string& name) {
        if (name == "DoUploadSuccessfulAlert") {
            PGXDialogs::DoUploadSuccessfulAlert();
        } else if (name == "DoNoInternetConnectionAlert") {
            PGXDialogs::DoNoInternetConnectionAlert(PMString(""));
        } else if (name == "DoUnknownServerLoginErrorAlert") {
            PGXDialogs::DoUnknownServerLoginErrorAlert();
        } else if (name == "DoUnknownInternalLoginErrorAlert") {
            PGXDialogs::DoUnknownInternalLoginErrorAlert();
        }
    };
    env.openURL = [](const std::string& url) { return PGXFileUtils::OpenURLInBrowser(url); };
    env.splitFile = [](const IDFile& source, const IDFile& folder, uint64 chunkSize, uint64& count) {
        return PGXFileUtils::SplitFile(source, folder, chunkSize, count);
    };
    env.createChunkFolder = [](const std::string& prefix, IDFile& folder) {
        return PGXFileUtils::CreateUniqueChunkedFileFolder(prefix, folder);
    };
    env.createUUID = [] { return PGXFileUtils::CreateUUIDString(); };
    return env;
}
