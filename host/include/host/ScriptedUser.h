// The scripted user: a list of steps the host takes in place of a person. The session runner
// takes steps in order; an alert or a dialog takes the steps that belong to it while it is up.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct UserStep {
    std::string kind;  // "action", "answer-alert", "press", "set-text", "choose", "tick", ...
    std::map<std::string, std::string> args;
    int number = 0;  // 1-based position in the session file
    std::string Arg(const std::string& key, const std::string& def = "") const {
        auto it = args.find(key);
        return it == args.end() ? def : it->second;
    }
};

class ScriptedUser {
public:
    void SetSteps(std::vector<UserStep> steps);
    void Append(UserStep step);
    bool HasNext() const;
    std::optional<UserStep> PeekNext() const;
    std::optional<UserStep> TakeNext();
    // Takes the next step when its kind is one of kinds.
    std::optional<UserStep> TakeIf(const std::vector<std::string>& kinds);
    // The answer to an alert: the next "answer-alert" step's button (1-based), else def.
    int AnswerAlert(const std::vector<std::string>& buttons, int def);

private:
    mutable std::mutex fMutex;
    std::vector<UserStep> fSteps;
    size_t fNext = 0;
};

}  // namespace host
