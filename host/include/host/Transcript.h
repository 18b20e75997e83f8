// Everything that happens in a session, in order: registration, start-up, alerts, dialogs,
// actions, opened URLs. headless-host prints it one line per event.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace host {

class Transcript {
public:
    struct Event {
        std::string kind;  // "register", "startup", "alert", "action", "url", "dialog", ...
        std::string text;
    };
    // Thread-safe: the plug-in's threads may add events too.
    void Add(const std::string& kind, const std::string& text);
    std::vector<Event> Events() const;
    // The events as printed: "<kind>: <text>" (new lines inside a text shown as "\n").
    std::vector<std::string> Lines() const;
    static std::string Line(const Event& e);
    // Called with every event as it is added (headless-host prints them as they happen).
    void SetListener(std::function<void(const Event&)> listener);
    // Events of one kind, texts only.
    std::vector<std::string> Texts(const std::string& kind) const;
    void Clear();

private:
    mutable std::mutex fMutex;
    std::vector<Event> fEvents;
    std::function<void(const Event&)> fListener;
};

}  // namespace host
