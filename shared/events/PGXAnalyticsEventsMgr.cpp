/*
 * Collects usage events on the UI thread and posts them from a background run. AddEvent keeps
 * events in fPendingEvents once the idle task is started, and BuildEventSets turns everything
 * pending into one PGXAnalyticsEventSet. StartUploadThread then moves the new sets into the shared
 * send queue and starts a thread running Uploader. The run posts the oldest batch first until the
 * queue is empty, a post fails or stop is set, and it keeps its log lines in the shared state for
 * HasLogMessagesToWrite and WriteLogMessages to write later. The destructor calls StopSendingRun,
 * which waits only a bounded time.
 */
#include "shared/events/PGXAnalyticsEventsMgr.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>

namespace {

// Counts the sending threads of every manager that have not yet ended. It is raised before a
// thread starts and lowered as the thread's last step, after the thread has dropped its share of
// the state.
std::atomic<int> gLiveSendingRuns{0};

std::string Call(const std::function<std::string()>& f) {
    return f ? f() : std::string();
}

// libcurl results that mean the endpoint could not be reached: the batch is kept.
bool IsUnreachable(int code) {
    return code == 5 || code == 6 || code == 7 || code == 28;
}

}  // namespace

// What the UI thread and the sending run share. Every field but stop is read and written
// under lock only; stop is an atomic so that libcurl's progress callback can poll it.
struct PGXAnalyticsEventsMgr::SendState {
    // Shared with the manager so that the edition outlives it while a detached run still logs or
    // reads the headers.
    std::shared_ptr<const PGXEventsEdition> edition;
    mutable std::mutex lock;
    mutable std::condition_variable runEnded;
    std::vector<std::unique_ptr<PGXAnalyticsEventSet>> sendQueue;  // oldest first
    std::vector<std::string> logLines;
    bool isUploading = false;
    // Raised by one for each failed post and reset to 1 by a successful one;
    // GetIdleLoopWaitTimeMultiplier reports it. For example, two failed runs take it from 1 to 3,
    // and the next success takes it back to 1.
    int32_t waitMultiplier = 1;
    // Set only by a run that opened its transport and reached its end; HasLogMessagesToWrite
    // consumes it.
    bool runFinished = false;
    bool doLogAnalytics = false;
    std::string url;
    std::string caCertPath;
    PGXEventsTransportFactory transportFactory;
    long postTimeoutMs = kPostTimeout.count();
    std::atomic<bool> stop{false};

    void Log(const std::string& text) const {
        if (edition->log) edition->log(text);
    }
};

PGXAnalyticsEventsMgr::PGXAnalyticsEventsMgr(PGXEventsEdition edition)
    : fEdition(std::make_shared<const PGXEventsEdition>(std::move(edition))),
      fSend(std::make_shared<SendState>()) {
    fSend->edition = fEdition;
    fCACertPath = Call(fEdition->caCertPath);
}

PGXAnalyticsEventsMgr::~PGXAnalyticsEventsMgr() {
    // The queue and the log lines are cleared only when the run ended within kStopBound. After a
    // detach, the run still works on them through its own share of the state.
    if (StopSendingRun(kStopBound)) {
        std::lock_guard<std::mutex> guard(fSend->lock);
        fSend->sendQueue.clear();
        fSend->logLines.clear();
    }
}

void PGXAnalyticsEventsMgr::AddEvent(const std::string& name, json_t* value) {
    PGXJsonRef owned(value);
    // Until the idle task is started, and whenever sending is disabled, the event is dropped
    // together with its reference.
    if (fIdleTaskStarted && fIsEnabled) fPendingEvents.push_back({name, std::move(owned)});
}

int32_t PGXAnalyticsEventsMgr::AddStartupEnvironmentEvent() {
    if (!fIsEnabled) return 0;
    // For example, locales "a", "b" and "c" give "a/b/c". An unset callback leaves its slot empty,
    // as in "a//c".
    const std::string locales =
        Call(fEdition->appLocale) + "/" + Call(fEdition->localeCode) + "/" + Call(fEdition->systemLocale);
    const int projects = fEdition->numProjects ? fEdition->numProjects() : 0;
    PGXJsonRef data(json_object());
    json_object_set_new(data.get(), "osVersion", json_string(Call(fEdition->osVersion).c_str()));
    json_object_set_new(data.get(), "indesignInfo", json_string(Call(fEdition->hostAppVersion).c_str()));
    json_object_set_new(data.get(), fEdition->localesKey.c_str(), json_string(locales.c_str()));
    // The count is sent as a string, and it is 0 when numProjects is unset.
    json_object_set_new(data.get(), "numProjectsInList", json_string(std::to_string(projects).c_str()));
    AddEvent("startupEnviron", data.release());
    return 0;
}

void PGXAnalyticsEventsMgr::StartIdleTask() {
    if (fIdleTaskStarted || !fIsEnabled) return;
    if (!fEdition->installIdleTask || !fEdition->installIdleTask()) {
        fSend->Log("Idle task failed to start");
        return;
    }
    // The flag is set before the startup event is added, because AddEvent drops every event until
    // it is on.
    fIdleTaskStarted = true;
    AddStartupEnvironmentEvent();
}

void PGXAnalyticsEventsMgr::BuildEventSets() {
    if (fPendingEvents.empty()) return;
    // Once kMaxNewEventSets sets are waiting unsent, further pending events are discarded rather
    // than batched.
    if (fNewEventSets.size() >= kMaxNewEventSets) {
        fPendingEvents.clear();
        return;
    }
    auto set = std::make_unique<PGXAnalyticsEventSet>(*fEdition);
    // Every pending event goes into this one set, whose AddEvent takes over each value's
    // reference.
    for (PendingEvent& e : fPendingEvents) set->AddEvent(e.name, e.value.release());
    fNewEventSets.push_back(std::move(set));
    fPendingEvents.clear();
}

bool PGXAnalyticsEventsMgr::DebugMarkerExists() const {
    return fEdition->debugFileExists && fEdition->debugFileExists(fEdition->debugMarkerFile);
}

void PGXAnalyticsEventsMgr::Log(const std::string& text) const {
    fSend->Log(text);
}

void PGXAnalyticsEventsMgr::SetEventsURL() {
    fEventsURL = Call(fEdition->eventsURL);
}

void PGXAnalyticsEventsMgr::SetTransportFactory(PGXEventsTransportFactory factory) {
    std::lock_guard<std::mutex> guard(fSend->lock);
    fSend->transportFactory = std::move(factory);
}

void PGXAnalyticsEventsMgr::SetPostTimeout(std::chrono::milliseconds timeout) {
    std::lock_guard<std::mutex> guard(fSend->lock);
    fSend->postTimeoutMs = static_cast<long>(timeout.count());
}

size_t PGXAnalyticsEventsMgr::GetSendQueueSize() const {
    std::lock_guard<std::mutex> guard(fSend->lock);
    return fSend->sendQueue.size();
}

void PGXAnalyticsEventsMgr::StartUploadThread() {
    // Once a stop has been requested, no new run starts.
    if (fSend->stop.load()) return;
    {
        std::lock_guard<std::mutex> guard(fSend->lock);
        if (fSend->isUploading) return;
    }
    if (!fPendingEvents.empty()) BuildEventSets();
    // A run that has ended but was not joined yet.
    if (fUploadThread.joinable()) fUploadThread.join();
    bool haveWork = false;
    {
        std::lock_guard<std::mutex> guard(fSend->lock);
        // New sets join behind any batch an earlier run left, so the queue stays oldest first.
        for (auto& set : fNewEventSets) fSend->sendQueue.push_back(std::move(set));
        haveWork = !fSend->sendQueue.empty();
    }
    fNewEventSets.clear();
    if (!haveWork) return;

    const bool doLog = DebugMarkerExists();
    if (doLog) fSend->Log("fDoLogAnalytics = true");
    {
        std::lock_guard<std::mutex> guard(fSend->lock);
        fSend->doLogAnalytics = doLog;
        fSend->url = fEventsURL;
        fSend->caCertPath = fCACertPath;
        // The flag is set before the thread exists. A second call therefore returns early, and
        // StopSendingRun waits even if the thread has not been scheduled yet.
        fSend->isUploading = true;
    }
    gLiveSendingRuns.fetch_add(1);
    try {
        // fUploadThread was joined above when needed, because assigning to a joinable std::thread
        // terminates the program. The lambda keeps its own share of the state and drops it before
        // lowering the counter, so a count of zero means no thread still holds state.
        fUploadThread = std::thread([state = fSend]() mutable {
            Uploader(state);
            state.reset();
            gLiveSendingRuns.fetch_sub(1);
        });
    } catch (const std::system_error&) {
        // The thread never started, so the count and the flag are undone and any waiters are
        // woken. The batches stay queued for the next call.
        gLiveSendingRuns.fetch_sub(1);
        std::lock_guard<std::mutex> guard(fSend->lock);
        fSend->isUploading = false;
        fSend->runEnded.notify_all();
        fSend->Log("Could not start the sending thread in PGXAnalyticsEventsMgr::StartUploadThread().");
    }
}

bool PGXAnalyticsEventsMgr::IsUploadThreadRunning() {
    {
        std::lock_guard<std::mutex> guard(fSend->lock);
        if (fSend->isUploading) return true;
    }
    // A finished run is joined here, which frees fUploadThread for the next one.
    if (fUploadThread.joinable()) fUploadThread.join();
    return false;
}

bool PGXAnalyticsEventsMgr::HasLogMessagesToWrite() {
    std::lock_guard<std::mutex> guard(fSend->lock);
    // Answers true once per finished run that left lines, so log lines are written only between
    // runs.
    if (fSend->logLines.empty() || fSend->isUploading || !fSend->runFinished) return false;
    fSend->runFinished = false;
    return true;
}

void PGXAnalyticsEventsMgr::WriteLogMessages() {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> guard(fSend->lock);
        if (fSend->isUploading || fSend->logLines.empty()) return;
        // The lines are taken under the lock and logged outside it, so the log callback never runs
        // while the run may need the lock.
        lines.swap(fSend->logLines);
    }
    fSend->Log("Writing log messages to the log.");
    for (const std::string& line : lines) fSend->Log(line);
}

int32_t PGXAnalyticsEventsMgr::GetIdleLoopWaitTimeMultiplier() const {
    std::lock_guard<std::mutex> guard(fSend->lock);
    return fSend->waitMultiplier;
}

size_t PGXAnalyticsEventsMgr::DiscardWriteCallback(char*, size_t size, size_t count, void*) {
    // Reports every byte as handled so that libcurl does not abort the transfer; the response body
    // is ignored.
    return size * count;
}

bool PGXAnalyticsEventsMgr::StopSendingRun(std::chrono::milliseconds bound) {
    // stop is set before waiting, so both the run's loop and the transport's progress polling can
    // cut the post short.
    fSend->stop.store(true);
    fSend->stop.notify_all();
    bool ended = false;
    {
        std::unique_lock<std::mutex> guard(fSend->lock);
        // wait_for returns the predicate's value, so ended is true whenever no run is active,
        // whether it ended just now or never began.
        ended = fSend->runEnded.wait_for(guard, bound, [this] { return !fSend->isUploading; });
    }
    // Without a thread object there is nothing to join or detach.
    if (!fUploadThread.joinable()) return ended;
    if (ended) {
        fUploadThread.join();
        return true;
    }
    // The run holds its own share of the state, so it can finish without the manager.
    fUploadThread.detach();
    fSend->Log(
        "The usage-event sending thread did not end in time in PGXAnalyticsEventsMgr::StopSendingRun().");
    return false;
}

int PGXAnalyticsEventsMgr::LiveSendingRuns() {
    return gLiveSendingRuns.load();
}

void PGXAnalyticsEventsMgr::WaitForSendingRun() const {
    std::unique_lock<std::mutex> guard(fSend->lock);
    // Waits without a bound, and returns at once when no run is active.
    fSend->runEnded.wait(guard, [this] { return !fSend->isUploading; });
}

int32_t PGXAnalyticsEventsMgr::Uploader(std::shared_ptr<SendState> state) {
    SendState& st = *state;
    PGXEventsRequest request;
    PGXEventsTransportFactory factory;
    bool doLog = false;
    {
        // The settings are copied once under the lock, so later SetTransportFactory or
        // SetPostTimeout calls affect only the next run.
        std::lock_guard<std::mutex> guard(st.lock);
        st.isUploading = true;
        request.url = st.url;
        request.caCertPath = st.caCertPath;
        factory = st.transportFactory;
        request.totalTimeoutMs = st.postTimeoutMs;
        doLog = st.doLogAnalytics;
    }
    // The edition is const and shared, so its headers and log are read without the lock.
    // request.stop points into the state that this thread keeps alive.
    request.headers = st.edition->headers;
    request.stop = &st.stop;
    request.log = st.edition->log;

    std::unique_ptr<PGXEventsTransport> transport = factory ? factory() : PGXMakeCurlEventsTransport();
    // A run that cannot open its transport answers 128 without setting runFinished, so it leaves
    // nothing for HasLogMessagesToWrite, and its batches stay queued.
    if (!transport || !transport->Open(request)) {
        std::lock_guard<std::mutex> guard(st.lock);
        st.isUploading = false;
        st.runEnded.notify_all();
        return 128;
    }

    int32_t last = 0;
    for (;;) {
        std::string json;
        {
            std::lock_guard<std::mutex> guard(st.lock);
            if (st.sendQueue.empty()) break;
            // The front batch is serialized under the lock but posted outside it. It stays in the
            // queue until the outcome is known, so the network never holds the lock.
            json = st.sendQueue.front()->ToJSONString();
        }
        if (st.stop.load()) break;
        const PGXEventsPostResult result = transport->Post("data=" + json);
        last = result.curlCode;
        {
            std::lock_guard<std::mutex> guard(st.lock);
            if (result.curlCode != 0) {
                // Shut-down aborted the transfer: leave the batch and the multiplier alone.
                if (st.stop.load()) break;
                // For example, a failure makes 1 into 2, and a later success brings any value up
                // to 32 back to 1.
                st.waitMultiplier = st.waitMultiplier > 32 ? 32 : st.waitMultiplier + 1;
                const std::string code = std::to_string(result.curlCode);
                // An unreachable endpoint keeps the batch for a later run. Any other transfer
                // error drops it, so that batch is not posted again.
                if (IsUnreachable(result.curlCode)) {
                    if (doLog) {
                        st.logLines.push_back("Server not currently available [" + code +
                                              "]. Mult now set to " + std::to_string(st.waitMultiplier) +
                                              ".");
                    }
                } else {
                    if (doLog) {
                        std::string line =
                            "Unexpected network connection error [" + code + "]. Dumping event.";
                        if (!result.errorText.empty())
                            line += "\nlibcurl error: \"" + result.errorText + "\"";
                        st.logLines.push_back(line);
                        st.logLines.push_back("FAILED JSON:\n" + json);
                    }
                    st.sendQueue.erase(st.sendQueue.begin());
                }
                // Any failure ends this run, and the next StartUploadThread tries again.
                break;
            }
            if (doLog) st.logLines.push_back("JSON Sent:\n" + json);
            st.sendQueue.erase(st.sendQueue.begin());
            if (st.waitMultiplier > 1) st.waitMultiplier = st.waitMultiplier <= 32 ? 1 : 32;
        }
        // This is reached only after a completed transfer, whose batch is already removed. A
        // status other than 200 or 202 is logged at once rather than kept for WriteLogMessages,
        // and the batch is not resent.
        if (result.httpStatus != 200 && result.httpStatus != 202) {
            st.Log("Failed: HTTP status code of " + std::to_string(result.httpStatus) + " in " +
                   st.edition->statusFailPlace + ".\n   URL: " + request.url);
            if (st.edition->statusFailExtraLine) st.Log("   URL: ");
        }
    }
    // The transport is closed before runEnded is signalled, so a woken waiter finds no transfer
    // still open.
    transport.reset();
    std::lock_guard<std::mutex> guard(st.lock);
    st.runFinished = true;
    st.isUploading = false;
    st.runEnded.notify_all();
    // last holds the latest libcurl result. It is 0 when the queue was empty or every post went
    // through.
    return last;
}
