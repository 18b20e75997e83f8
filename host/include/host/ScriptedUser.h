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
    // Takes the next step when takes says yes to it.
    std::optional<UserStep> TakeIf(const std::function<bool(const UserStep&)>& takes);

    // Translation of a key in the UI language, for steps that name an alert by its key.
    using Translator = std::function<std::optional<std::string>(const std::string& key)>;
    // Whether an "answer-alert" step is for the alert showing shown (its title and message): a
    // step without "alert" answers any alert; with it, the alert's text holds that text, or it
    // is a translation key whose text (its fixed parts around "^1"...) the alert's text holds.
    static bool NamesAlert(const UserStep& step, const std::string& shown, const Translator& translate);
    // The index of the entry of shown (drop-down entries, buttons) that a step names by text:
    // the entry showing that text, else, when the text is a translation key, the entry showing
    // its translation in the UI language, so a session names it whatever the language. -1: none.
    static int FindNamed(const std::vector<std::string>& shown, const std::string& named, const Translator& translate);

    struct AlertAnswer {
        int button = 0;                 // 1-based, or the default given
        std::optional<UserStep> step;   // the step that answered, if any
        std::string refused;            // why the step could not be followed ("" when it was)
    };
    // The answer to an alert of the host's own (no dialog): the next "answer-alert" step that
    // names this alert (or none) gives its button by shown text or by number among buttons.
    // A step naming a button the alert lacks, or asking for a don't-show box it does not have,
    // is refused and the default stands.
    AlertAnswer AnswerAlert(const std::string& shown, const std::vector<std::string>& buttons, int def,
                            const Translator& translate = {});
    // The same without a text to match (questions of scripts).
    int AnswerAlert(const std::vector<std::string>& buttons, int def);

    // Steps that could not be followed (the transcript says why); a run with any fails.
    void NoteRefused(const UserStep& step);
    std::vector<int> RefusedSteps() const;

private:
    mutable std::mutex fMutex;
    std::vector<UserStep> fSteps;
    size_t fNext = 0;
    std::vector<int> fRefused;
};

}  // namespace host
