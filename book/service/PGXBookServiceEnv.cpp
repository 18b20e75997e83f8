#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/service/PGXServiceEnv.h"
#include "host/ProgressBar.h"
#include "platform/Platform.h"

namespace {

std::filesystem::path DesktopFile(const std::string& name) {
    const auto desktop = platform::GetSpecialFolder(platform::SpecialFolder::Desktop);
    return desktop ? *desktop / name : std::filesystem::path();
}

// Texts the client has already translated.
PMString Shown(const std::string& utf8) {
    PMString s(utf8.c_str());
    s.SetTranslatable(false);
    return s;
}

// The host's cancellable progress bar (range 0 to 100, both options: its cancel button shows).
class HostServiceProgress : public PGXProgressBar {
public:
    HostServiceProgress(const std::string& title, const std::string& task) : fBar(Shown(title), 0, 100, true, true) {
        fBar.SetTaskText(Shown(task), false);
    }
    void SetPosition(int32 percent) override { fBar.SetPosition(percent); }
    bool WasCancelled(bool ask) override { return fBar.WasCancelled(ask); }
    void Abort() override { fBar.Abort(); }

private:
    RangeProgressBar fBar;
};

}  // namespace

PGXServiceEnv PGXMakeBookServiceEnv() {
    PGXServiceEnv env;
    env.log = [](const std::string& line) { LogMessage(line); };
    env.translate = [](const std::string& key) { return PGXBookDataEnv::Translate(key); };
    // The session holds its book data for the whole run: the look-up's own reference is
    // given back at once, and callers use the object while the session lasts.
    env.bookData = []() -> IPGXBookData* {
        InterfacePtr<IPGXBookData> data(PGXBookDataEnv::QuerySessionBookData());
        return data.get();
    };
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
    env.progress = [](const std::string& title, const std::string& task) -> std::unique_ptr<PGXProgressBar> {
        return std::make_unique<HostServiceProgress>(title, task);
    };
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
