// What the service client tests of both plug-ins record: a service environment whose log,
// clock, sleeps, progress bars, alerts, browser and UUIDs are the test's own (no test waits
// for the client's clock in real time), a progress bar that says
// "cancelled" when the test wants it to, and what the client's transfers set on libcurl (the
// includer compiles support/CurlRecorder.cpp in). The clock can be shared with the stand-in's
// service (the includer links the stand-in).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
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
#include "shared/service/PGXUploadProgress.h"
#include "support/CurlRecorder.h"

namespace testsupport {

// The bars a client made and their positions; bar cancelBar says "cancelled" from its
// cancelAtCall-th call of WasCancelled (1-based) on, or once cancelWhen answers true.
struct BarScript {
    std::vector<std::string> titles;
    std::vector<int> positions;
    int cancelBar = -1;                // index of the bar that gets cancelled (-1: none)
    int cancelAtCall = 0;              // its WasCancelled call (1-based) from which on it answers true
    std::function<bool()> cancelWhen;  // when set, in place of cancelAtCall
    int aborted = 0;
};

class ScriptedBar : public PGXProgressBar {
public:
    ScriptedBar(BarScript& s, int index) : fS(s), fIndex(index) {}
    void SetPosition(int32 p) override { fS.positions.push_back(p); }
    bool WasCancelled(bool) override {
        if (fIndex != fS.cancelBar) return false;
        return fS.cancelWhen ? fS.cancelWhen() : ++fCalls >= fS.cancelAtCall;
    }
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
    bool noPageMember;   // "success" comes with no page address member at all
};

// One chunk send that goes on long after its first byte, as a test makes it.
struct LongChunkSend {
    const char* name;
    uint64_t firstFileSize;  // the first file of the upload, one chunk
    int answerDelayMs;       // the service holds its answer to that chunk this long (real time)
    bool cancel;             // the user cancels while the answer is awaited
    size_t leastMoves;       // the bar moves at least this often (each move an hour after the last)
};

// The limits one kind of request must be sent with (libcurl's long options; 0: none).
struct RequestLimits {
    const char* kind;
    std::string address;  // a part of the request's address
    long connect, connectMs, total, totalMs;
};

class ServiceRecorder {
public:
    ~ServiceRecorder() { curlrecord::OnTransfer({}); }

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

    // The virtual clock: sleeps move it on.
    int64_t Now() const { return fBase + fAdvance.load(); }

    // Runs one upload for each end of the wait for processing and checks what the user meets:
    // the page in the browser, or the upload-successful alert in its form (with the page's
    // address when the browser did not open it), and notOpenedLog when a processed upload's
    // page did not open. prepare readies the stand-in for an end; upload runs one upload and
    // checks its result and outcome; the page's address starts with pagePrefix(). A "success"
    // whose reply has no page address member is told as complete, as one with an empty address.
    void CheckUploadEnds(PGXServiceEnv& env, const std::string& notOpenedLog,
                         const std::function<void(const UploadEnd&)>& prepare,
                         const std::function<void(const UploadEnd&)>& upload,
                         const std::function<std::string()>& pagePrefix) {
        const UploadEnd ends[] = {
            {"page opened", true, false, false, false, false},       // no alert
            {"page not opened", false, false, false, false, false},  // complete, and the page's address
            {"no page address", true, true, false, false, false},    // complete, and where in the account
            {"success with no page address member", true, true, false, false, true},  // the same
            {"never final", true, false, true, false, false},                         // still being processed
            {"wait cancelled", true, false, true, true, false},                       // still being processed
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

    // A clock that runs fast inside every transfer once the bar has moved during it (a chunk
    // send has counted bytes sent): each reading is secondsPerReading later than the one before,
    // so the send looks slower than any speed and its silences longer than any limit. Outside
    // those sends it is the virtual clock the stand-in shares, so signatures stay good.
    void StretchChunkSendsAfterTheirFirstByte(PGXServiceEnv& env, int64_t secondsPerReading) {
        curlrecord::OnTransfer([this](bool starting) {
            fInTransfer = starting;
            fPositionsAtStart = fBars.positions.size();
            fStretch = 0;
        });
        env.now = [this, secondsPerReading] {
            if (fInTransfer && fBars.positions.size() > fPositionsAtStart) {
                fStretch += secondsPerReading;
                fLongestStretch = std::max(fLongestStretch, fStretch);
            }
            return Now() + fStretch;
        };
    }

    // Chunk sends that go on for hours of the client's clock after their first byte: the bytes
    // crawl, or the answer comes long after the body (real time: a few seconds). Each is waited
    // for and the upload ends well, with no chunk sent twice; no chunk send has a limit on the
    // whole request or a least speed, and each has TCP keepalive. The user's cancel ends such a
    // wait at once, as a cancel. endpoint: the stand-in's name of a chunk request; chunkAddress:
    // a part of a chunk send's address; upload runs one upload of two files (the first of the
    // size given, the second small) and answers its result; outcome tells how it ended.
    void CheckLongChunkSends(PGXServiceEnv& env, printservice::PrintService& service,
                             const std::string& endpoint, const std::string& chunkAddress,
                             const std::function<int32_t(uint64_t firstFileSize)>& upload,
                             const std::function<PGXUploadOutcome()>& outcome) {
        constexpr int64_t kHour = 3600;
        const LongChunkSend cases[] = {
            {"the answer comes long after the body", 1000, 3000, false, 1},
            {"the bytes crawl, then the answer comes late", 3u * 1024u * 1024u, 3000, false, 10},
            {"cancel while the answer is awaited", 1000, 60000, true, 1},
        };
        StretchChunkSendsAfterTheirFirstByte(env, kHour);
        for (const LongChunkSend& c : cases) {
            SCOPED_TRACE(c.name);
            service.SetMisbehaviour(endpoint, {.delayMs = c.answerDelayMs, .times = 1});
            const int before = service.RequestCount(endpoint);
            fBars = BarScript{};
            if (c.cancel) {
                // Hours after the first byte, once the service holds the whole chunk.
                fBars.cancelBar = 0;
                fBars.cancelWhen = [this, &service, endpoint, before] {
                    return fStretch >= 2 * kHour && service.RequestCount(endpoint) > before;
                };
            }
            fLongestStretch = 0;
            ClearLog();
            curlrecord::Clear();
            EXPECT_EQ(upload(c.firstFileSize), 0) << AllLog();
            EXPECT_EQ(outcome(), c.cancel ? PGXUploadOutcome::kCancelled : PGXUploadOutcome::kProcessed);
            const std::vector<curlrecord::Transfer> sends = curlrecord::TransfersTo(chunkAddress);
            service.ClearMisbehaviour();
            // Each file's chunk once, or only the first when the user cancelled: none resent.
            EXPECT_EQ(sends.size(), c.cancel ? 1u : 2u) << AllLog();
            EXPECT_EQ(service.RequestCount(endpoint) - before, static_cast<int>(sends.size()));
            if (sends.empty()) continue;
            for (const curlrecord::Transfer& t : sends) {
                EXPECT_TRUE(t.progressCallback);
                EXPECT_EQ(t.LimitsAfterConnecting(), "");
                EXPECT_TRUE(t.KeepsAlive(60, 60));
            }
            // The cancel ended the wait for the answer; the other sends got theirs.
            EXPECT_EQ(sends[0].result, c.cancel ? CURLE_ABORTED_BY_CALLBACK : CURLE_OK);
            EXPECT_EQ(fBars.aborted, c.cancel ? 1 : 0);
            // The first send went on for hours of the client's clock after its first byte, and
            // its bytes were counted that slowly.
            EXPECT_GE(fLongestStretch, 2 * kHour);
            EXPECT_GE(fBars.positions.size(), c.leastMoves);
            EXPECT_FALSE(Logged("timed out")) << AllLog();
        }
        curlrecord::OnTransfer({});
    }

    // A chunk send that reports no byte sent for more than 180 s of the client's clock is
    // given up: the file ends in "timeout" (timedOutLog) with that one send, nothing finished.
    // chunkAddress: a part of a chunk send's address; upload runs one upload and answers its
    // result.
    void CheckStalledChunk(PGXServiceEnv& env, const std::string& chunkAddress,
                           const std::string& timedOutLog, const std::function<int32_t()>& upload) {
        // Every reading of the clock is 1000 s after the one before: the first look of the
        // progress callback comes long after the send began.
        auto base = env.now;
        env.now = [this, base] {
            fAdvance += 1000;
            return base();
        };
        ClearLog();
        curlrecord::Clear();
        EXPECT_EQ(upload(), 1) << AllLog();
        const std::vector<curlrecord::Transfer> sends = curlrecord::TransfersTo(chunkAddress);
        ASSERT_EQ(sends.size(), 1u) << AllLog();
        EXPECT_EQ(sends[0].result, CURLE_ABORTED_BY_CALLBACK);
        EXPECT_TRUE(Logged("Chunk upload timed out. Chunk will need to be resent.")) << AllLog();
        EXPECT_TRUE(Logged(timedOutLog)) << AllLog();
        EXPECT_TRUE(curlrecord::TransfersTo("finish").empty());
        env.now = base;
    }

    // The limits each kind of request of the last upload had (CurlRecorder): those given, and
    // TCP keepalive (60 s idle, then a probe every 60 s) on every one of them.
    static void CheckRequestLimits(const std::vector<RequestLimits>& kinds) {
        for (const RequestLimits& k : kinds) {
            SCOPED_TRACE(k.kind);
            const std::vector<curlrecord::Transfer> sent = curlrecord::TransfersTo(k.address);
            ASSERT_FALSE(sent.empty());
            for (const curlrecord::Transfer& t : sent) {
                EXPECT_EQ(t.Long(CURLOPT_CONNECTTIMEOUT), k.connect);
                EXPECT_EQ(t.Long(CURLOPT_CONNECTTIMEOUT_MS), k.connectMs);
                EXPECT_EQ(t.Long(CURLOPT_TIMEOUT), k.total);
                EXPECT_EQ(t.Long(CURLOPT_TIMEOUT_MS), k.totalMs);
                EXPECT_EQ(t.Long(CURLOPT_LOW_SPEED_LIMIT), 0);
                EXPECT_EQ(t.Long(CURLOPT_LOW_SPEED_TIME), 0);
                EXPECT_TRUE(t.KeepsAlive(60, 60));
            }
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
    // The stretched clock of the current transfer (StretchChunkSendsAfterTheirFirstByte).
    bool fInTransfer = false;
    size_t fPositionsAtStart = 0;
    int64_t fStretch = 0;
    int64_t fLongestStretch = 0;
    std::mutex fMutex;
    std::vector<std::string> fLog;
    std::vector<int64_t> fSleeps;
    std::vector<std::string> fAlerts;
    std::vector<std::string> fOpened;
    BarScript fBars;
    int fUUIDs = 0;
};

}  // namespace testsupport
