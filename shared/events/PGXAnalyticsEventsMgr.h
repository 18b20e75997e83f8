// The process-wide usage-event manager: accepts events on the UI thread, packs them into
// batches and posts the batches from one sending thread at a time.
//
// Threads: everything here runs on the UI thread except the sending run. The send queue, the
// debug lines, the back-off multiplier and the run flags live in one state object behind one
// lock, shared by the manager and the run's thread; the pending events and the new batches
// belong to the UI thread alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shared/events/PGXAnalyticsEventSet.h"
#include "shared/events/PGXEventsEdition.h"
#include "shared/events/PGXEventsTransport.h"
#include "shared/events/PGXJson.h"

class PGXAnalyticsEventsMgr {
public:
    explicit PGXAnalyticsEventsMgr(PGXEventsEdition edition);
    // Stops a sending run that is still in progress (bounded), then frees every event.
    ~PGXAnalyticsEventsMgr();
    PGXAnalyticsEventsMgr(const PGXAnalyticsEventsMgr&) = delete;
    PGXAnalyticsEventsMgr& operator=(const PGXAnalyticsEventsMgr&) = delete;

    // Takes over value's reference; drops it unless the idle task runs and events are on.
    void AddEvent(const std::string& name, json_t* value);
    int32_t AddStartupEnvironmentEvent();
    void StartIdleTask();
    void BuildEventSets();
    bool GetIsEnabled() const { return fIsEnabled; }
    void SetIsEnabled(bool enabled) { fIsEnabled = enabled; }
    void SetProjectID(const std::string& projectID) { fProjectID = projectID; }
    void SetEventsURL();

    // The sending run, driven by the idle task.
    void StartUploadThread();
    bool IsUploadThreadRunning();
    bool HasLogMessagesToWrite();
    void WriteLogMessages();
    int32_t GetIdleLoopWaitTimeMultiplier() const;
    static size_t DiscardWriteCallback(char* ptr, size_t size, size_t count, void* userdata);

    // Shut-down: no new run starts; a run in progress has its transfer aborted and is joined
    // when it ends within bound. False when it did not (it is then left to end on its own,
    // holding only its own state).
    bool StopSendingRun(std::chrono::milliseconds bound);
    // Sending runs whose thread has not ended yet, in the whole process.
    static int LiveSendingRuns();
    // Blocks until the run in progress (if any) has ended.
    void WaitForSendingRun() const;

    // The edition's debug marker file is on the Desktop.
    bool DebugMarkerExists() const;
    // One entry to the plug-in's log.
    void Log(const std::string& text) const;

    // Replaces the libcurl transport (tests).
    void SetTransportFactory(PGXEventsTransportFactory factory);
    // The total time-out of each POST (kPostTimeout unless changed).
    void SetPostTimeout(std::chrono::milliseconds timeout);

    // Looking inside (tests, diagnostics).
    bool IsIdleTaskStarted() const { return fIdleTaskStarted; }
    const std::string& GetEventsURL() const { return fEventsURL; }
    const std::string& GetProjectID() const { return fProjectID; }
    size_t GetPendingEventCount() const { return fPendingEvents.size(); }
    size_t GetNewEventSetCount() const { return fNewEventSets.size(); }
    size_t GetSendQueueSize() const;

    static constexpr size_t kMaxNewEventSets = 50;
    static constexpr std::chrono::milliseconds kStopBound{2000};
    static constexpr std::chrono::milliseconds kPostTimeout{30000};

private:
    struct PendingEvent {
        std::string name;
        PGXJsonRef value;
    };
    struct SendState;

    static int32_t Uploader(std::shared_ptr<SendState> state);

    std::shared_ptr<const PGXEventsEdition> fEdition;
    std::thread fUploadThread;
    std::vector<PendingEvent> fPendingEvents;
    std::vector<std::unique_ptr<PGXAnalyticsEventSet>> fNewEventSets;
    std::shared_ptr<SendState> fSend;  // the send queue, debug lines, multiplier and flags
    bool fIdleTaskStarted = false;
    std::string fProjectID;
    bool fIsEnabled = false;
    std::string fEventsURL;
    std::string fCACertPath;
};
