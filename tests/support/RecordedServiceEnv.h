// What the service client tests of both plug-ins record: a service environment whose log,
// clock, sleeps, progress bars, alerts, browser and UUIDs are the test's own (no test waits
// for real time unless it lets real time count, with short limits), and a progress bar that
// says "cancelled" when the test wants it to. The clock can be shared with the stand-in's
// service (the includer links the stand-in).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "endpoints/BookService.h"
#include "shared/service/PGXServiceEnv.h"

namespace testsupport {

// The bars a client made and their positions; bar cancelBar says "cancelled" from its
// cancelAtCall-th call of WasCancelled (1-based) on.
struct BarScript {
    std::vector<std::string> titles;
    std::vector<int> positions;
    int cancelBar = -1;    // index of the bar that gets cancelled (-1: none)
    int cancelAtCall = 0;  // its WasCancelled call (1-based) from which on it answers true
    int aborted = 0;
};

class ScriptedBar : public PGXProgressBar {
public:
    ScriptedBar(BarScript& s, int index) : fS(s), fIndex(index) {}
    void SetPosition(int32 p) override { fS.positions.push_back(p); }
    bool WasCancelled(bool) override { return fIndex == fS.cancelBar && ++fCalls >= fS.cancelAtCall; }
    void Abort() override { ++fS.aborted; }

private:
    BarScript& fS;
    int fIndex;
    int fCalls = 0;
};

class ServiceRecorder {
    static int64_t SteadyMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

protected:
    // Points env's recorded functions here: translations are "T(key)", the clock is virtual
    // (a sleep moves it on), the CA file is the one given.
    void RecordInto(PGXServiceEnv& env, std::function<std::string()> caFile) {
        env.log = [this](const std::string& l) {
            std::lock_guard<std::mutex> lock(fMutex);
            fLog.push_back(l);
        };
        env.translate = [](const std::string& key) { return "T(" + key + ")"; };
        env.caFile = std::move(caFile);
        env.debugProxy = [] { return std::string(); };
        env.now = [this] { return Now(); };
        env.sleepMs = [this](int64_t ms) {
            fSleeps.push_back(ms);
            fAdvance += ms / 1000;
        };
        env.progress = [this](const std::string& title,
                              const std::string& task) -> std::unique_ptr<PGXProgressBar> {
            fBars.titles.push_back(title + " / " + task);
            return std::make_unique<ScriptedBar>(fBars, static_cast<int>(fBars.titles.size()) - 1);
        };
        env.alert = [this](const std::string& name) { fAlerts.push_back(name); };
        env.uploadSuccessful = [this](PGXUploadSuccess how, const std::string& pageURL) {
            fAlerts.push_back(UploadSuccessful(how, pageURL));
        };
        env.openURL = [this](const std::string& url) {
            fOpened.push_back(url);
            return true;
        };
        env.createUUID = [this] { return "uuid" + std::to_string(++fUUIDs); };
    }

    // One virtual clock for the client and the stand-in's service, starting now.
    void ShareVirtualClock(printservice::PrintService& service) {
        fBase = static_cast<int64_t>(std::time(nullptr));
        auto settings = printservice::GetBookServiceSettings(service);
        settings.clock = [this] { return Now(); };
        printservice::SetBookServiceSettings(service, settings);
    }

    // What fAlerts holds for the upload-successful alert.
    static std::string UploadSuccessful(PGXUploadSuccess how, const std::string& pageURL = {}) {
        const char* names[] = {"page opens", "page not opened", "no page address", "not final"};
        return std::string("DoUploadSuccessfulAlert(") + names[static_cast<int>(how)] + ")" +
               (pageURL.empty() ? "" : " " + pageURL);
    }

    // The virtual clock: sleeps move it on, and so does real time once a test lets it count
    // (for transfers that must stand still for a while; the limits are then set short).
    int64_t Now() const {
        int64_t real = 0;
        if (fRealTimeFrom.load() >= 0) real = (SteadyMs() - fRealTimeFrom.load()) / 1000;
        return fBase + fAdvance.load() + real;
    }
    void LetRealTimeCount() { fRealTimeFrom = SteadyMs(); }

    bool Logged(const std::string& part) {
        std::lock_guard<std::mutex> lock(fMutex);
        for (const auto& l : fLog) {
            if (l.find(part) != std::string::npos) return true;
        }
        return false;
    }
    void ClearLog() {
        std::lock_guard<std::mutex> lock(fMutex);
        fLog.clear();
    }
    std::string AllLog() {
        std::lock_guard<std::mutex> lock(fMutex);
        std::string all;
        for (const auto& l : fLog) all += l + "\n";
        return all;
    }

    int64_t fBase = 0;
    std::atomic<int64_t> fAdvance{0};
    std::atomic<int64_t> fRealTimeFrom{-1};
    std::mutex fMutex;
    std::vector<std::string> fLog;
    std::vector<int64_t> fSleeps;
    std::vector<std::string> fAlerts;
    std::vector<std::string> fOpened;
    BarScript fBars;
    int fUUIDs = 0;
};

}  // namespace testsupport
