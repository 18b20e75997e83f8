// Test kit for the usage-event code: an edition with fixed texts and a recording log, and a
// scripted transport whose results the test lays down in advance.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shared/events/PGXAnalyticsEventsMgr.h"

namespace eventskit {

// Log lines from any thread.
class Recorder {
public:
    void Add(const std::string& line) {
        std::lock_guard<std::mutex> g(fLock);
        fLines.push_back(line);
    }
    std::vector<std::string> Lines() const {
        std::lock_guard<std::mutex> g(fLock);
        return fLines;
    }
    void Clear() {
        std::lock_guard<std::mutex> g(fLock);
        fLines.clear();
    }

private:
    mutable std::mutex fLock;
    std::vector<std::string> fLines;
};

struct Knobs {
    std::string instanceID = "0f8fad5b-d9cb-469f-a165-70867728950e";
    bool instanceReadable = true;
    std::string time = "2026-03-01T10:20:30+01:00";
    bool marker = false;
    bool taskInstalls = true;
    int numProjects = 3;
};

inline PGXEventsEdition BookEdition(std::shared_ptr<Recorder> log, std::shared_ptr<Knobs> knobs) {
    PGXEventsEdition e = PGXLeafcraftEventsEdition();
    e.log = [log](const std::string& s) { log->Add(s); };
    e.versionStr = [] { return std::string("2.10.7.0d1.4.2"); };
    e.instanceID = [knobs](std::string& out) {
        out = knobs->instanceID;
        return knobs->instanceReadable;
    };
    e.isoTimeStr = [knobs] { return knobs->time; };
    e.debugFileExists = [knobs](const std::string& name) {
        return knobs->marker && name == "debug_pgx_log_ct_analytics_msgs.txt";
    };
    e.caCertPath = [] { return std::string("/nonexistent/cacert.pem"); };
    e.osVersion = [] { return std::string("Linux 6.1"); };
    e.hostAppVersion = [] { return std::string("Headless Host 19.0"); };
    e.appLocale = [] { return std::string("enUS"); };
    e.localeCode = [] { return std::string("deDE"); };
    e.systemLocale = [] { return std::string("frFR"); };
    e.numProjects = [knobs] { return knobs->numProjects; };
    e.eventsURL = [] { return std::string("https://127.0.0.1:9/notice"); };
    e.installIdleTask = [knobs] { return knobs->taskInstalls; };
    return e;
}

// Results handed out one per POST; an empty script answers 200.
struct Script {
    std::mutex lock;
    std::deque<PGXEventsPostResult> results;
    std::vector<std::string> bodies;
    bool openFails = false;
    bool hang = false;  // every POST waits for the stop flag, then reports an abort
    // Runs wait at their start until the test lets one through (-1: no gate).
    int permits = -1;
    std::condition_variable gate;

    void LetRunsThrough(int n) {
        std::lock_guard<std::mutex> g(lock);
        permits = n < 0 ? -1 : permits + n;
        gate.notify_all();
    }
};

class ScriptedTransport final : public PGXEventsTransport {
public:
    explicit ScriptedTransport(std::shared_ptr<Script> s) : fScript(std::move(s)) {}
    bool Open(const PGXEventsRequest& request) override {
        fStop = request.stop;
        std::unique_lock<std::mutex> g(fScript->lock);
        fScript->gate.wait(g, [this] { return fScript->permits != 0; });
        if (fScript->permits > 0) --fScript->permits;
        return !fScript->openFails;
    }
    PGXEventsPostResult Post(const std::string& body) override {
        bool hang = false;
        {
            std::lock_guard<std::mutex> g(fScript->lock);
            fScript->bodies.push_back(body);
            hang = fScript->hang;
        }
        if (hang) {
            fStop->wait(false);
            return {42, 0, "Callback aborted"};
        }
        std::lock_guard<std::mutex> g(fScript->lock);
        if (fScript->results.empty()) return {0, 200, ""};
        PGXEventsPostResult r = fScript->results.front();
        fScript->results.pop_front();
        return r;
    }

private:
    std::shared_ptr<Script> fScript;
    const std::atomic<bool>* fStop = nullptr;
};

// A JSON object with one string member.
inline json_t* Field(const char* key, const char* value) {
    json_t* o = json_object();
    json_object_set_new(o, key, json_string(value));
    return o;
}

// The names of the events in one batch (its JSON text), in order.
inline std::vector<std::string> EventNames(const std::string& batch) {
    std::vector<std::string> names;
    PGXJsonRef doc(json_loads(batch.c_str(), 0, nullptr));
    size_t i;
    json_t* entry;
    json_array_foreach(json_object_get(doc.get(), "events"), i, entry) {
        const char* key;
        json_t* v;
        json_object_foreach(json_object_get(entry, "data"), key, v) names.emplace_back(key);
    }
    return names;
}

inline PGXEventsTransportFactory Factory(std::shared_ptr<Script> s) {
    return [s] { return std::make_unique<ScriptedTransport>(s); };
}

}  // namespace eventskit
