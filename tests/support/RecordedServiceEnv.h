// What the service client tests of both plug-ins record: a service environment whose log,
// clock, sleeps, progress bars, alerts, browser and UUIDs are the test's own (no test waits
// for real time unless it lets real time count, with short limits), and a progress bar that
// says "cancelled" when the test wants it to. The clock can be shared with the stand-in's
// service (the includer links the stand-in).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PrintService.h"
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

// One end of the wait for processing, as a test makes it.
struct UploadEnd {
    const char* name;
    bool browserOpens;   // the browser takes the page
    bool noPageAddress;  // "success" comes without a page address
    bool neverFinal;     // the status stays "processing"
    bool cancelWait;     // the user cancels the wait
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

    // Runs one upload for each end of the wait for processing and checks what the user meets:
    // the page in the browser, or the upload-successful alert in its form (with the page's
    // address when the browser did not open it), and notOpenedLog when a processed upload's
    // page did not open. prepare readies the stand-in for an end; upload runs one upload and
    // checks its result and outcome; the page's address starts with pagePrefix().
    void CheckUploadEnds(PGXServiceEnv& env, const std::string& notOpenedLog,
                         const std::function<void(const UploadEnd&)>& prepare,
                         const std::function<void(const UploadEnd&)>& upload,
                         const std::function<std::string()>& pagePrefix) {
        const UploadEnd ends[] = {
            {"page opened", true, false, false, false},       // no alert
            {"page not opened", false, false, false, false},  // complete, and the page's address
            {"no page address", true, true, false, false},    // complete, and where in the account
            {"never final", true, false, true, false},        // still being processed
            {"wait cancelled", true, false, true, true},      // still being processed
        };
        for (const UploadEnd& e : ends) {
            SCOPED_TRACE(e.name);
            prepare(e);
            std::vector<std::string> tried;
            env.openURL = [&](const std::string& url) {
                tried.push_back(url);
                return e.browserOpens;
            };
            fBars = BarScript{};
            if (e.cancelWait) {
                fBars.cancelBar = 2;  // the two files' bars, then the wait's
                fBars.cancelAtCall = 1;
            }
            fAlerts.clear();
            ClearLog();
            upload(e);
            // Only a page address goes to the browser.
            const bool processed = !e.neverFinal;
            ASSERT_EQ(tried.size(), processed && !e.noPageAddress ? 1u : 0u);
            if (!tried.empty()) {
                EXPECT_EQ(tried[0].rfind(pagePrefix(), 0), 0u) << tried[0];
            }
            std::vector<std::string> alerts;
            if (e.neverFinal) {
                alerts.push_back(UploadSuccessful(PGXUploadSuccess::kNotFinal));
            } else if (e.noPageAddress) {
                alerts.push_back(UploadSuccessful(PGXUploadSuccess::kNoPageAddress));
            } else if (!e.browserOpens) {
                alerts.push_back(UploadSuccessful(PGXUploadSuccess::kPageNotOpened, tried[0]));
            }
            EXPECT_EQ(fAlerts, alerts);
            EXPECT_EQ(Logged(notOpenedLog), processed && (e.noPageAddress || !e.browserOpens)) << AllLog();
        }
    }

    // A service that took the whole chunk answers after a silence: one shorter than the limit
    // ends well with no resend; one that never ends aborts the chunk, which is sent again and
    // then ends in "timeout" (timedOutLog). Real time counts here, with the limits set short
    // (the caller lets one resend, not two, happen). endpoint: the stand-in's name of a chunk
    // request; upload runs one upload of two files of one chunk each and answers its result.
    void CheckQuietChunks(PGXServiceEnv& env, printservice::PrintService& service,
                          const std::string& endpoint, const std::string& timedOutLog,
                          const std::function<int32_t()>& upload) {
        const struct {
            const char* name;
            int64_t silenceSeconds;
            int replyDelayMs;
            int delayedReplies;  // -1: every one
            bool answered;
        } cases[] = {
            {"answer after a silence shorter than the limit", 5, 2000, 1, true},
            {"no answer", 1, 600000, -1, false},
        };
        LetRealTimeCount();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            env.limits.silenceSeconds = c.silenceSeconds;
            service.SetMisbehaviour(endpoint, {.delayMs = c.replyDelayMs, .times = c.delayedReplies});
            ClearLog();
            const int before = service.RequestCount(endpoint);
            EXPECT_EQ(upload(), c.answered ? 0 : 1) << AllLog();
            // One chunk request for each file, or the first file's chunk twice.
            EXPECT_EQ(service.RequestCount(endpoint) - before, 2);
            EXPECT_EQ(Logged("Nothing sent or received for"), !c.answered) << AllLog();
            EXPECT_EQ(Logged(timedOutLog), !c.answered) << AllLog();
            service.ClearMisbehaviour();
        }
    }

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
