/*
 * Records what the session does as kind/text events, in order, under fMutex. A listener, if set,
 * sees each event as it is added, and Lines and Texts work on the copy that Events returns.
 */
#include "host/Transcript.h"

namespace host {

void Transcript::Add(const std::string& kind, const std::string& text) {
    std::lock_guard lock(fMutex);
    fEvents.push_back({kind, text});
    // The listener is called with fMutex still held.
    if (fListener) fListener(fEvents.back());
}

void Transcript::SetListener(std::function<void(const Event&)> listener) {
    std::lock_guard lock(fMutex);
    fListener = std::move(listener);
}

// One line per event: "a\r\nb" becomes "a\nb" with a literal backslash-n, so an event never spans
// lines.
std::string Transcript::Line(const Event& e) {
    std::string line = e.kind + ": ";
    for (char c : e.text) {
        if (c == '\n') {
            line += "\\n";
        } else if (c != '\r') {
            line.push_back(c);
        }
    }
    return line;
}

std::vector<Transcript::Event> Transcript::Events() const {
    std::lock_guard lock(fMutex);
    return fEvents;
}

std::vector<std::string> Transcript::Lines() const {
    std::vector<std::string> out;
    for (const auto& e : Events()) out.push_back(Line(e));
    return out;
}

std::vector<std::string> Transcript::Texts(const std::string& kind) const {
    std::vector<std::string> out;
    for (const auto& e : Events())
        if (e.kind == kind) out.push_back(e.text);
    return out;
}

void Transcript::Clear() {
    std::lock_guard lock(fMutex);
    fEvents.clear();
}

}  // namespace host
