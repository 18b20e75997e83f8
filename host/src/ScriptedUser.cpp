/*
 * Plays a script of user steps to the host. The steps sit in a list with a cursor, fNext, and
 * every read or advance of the two happens under fMutex, so from any thread a step is taken in
 * order and at most once. AnswerAlert takes the next step only if it is an "answer-alert" that
 * matches the alert on screen. It then turns the step's "button" argument into a 1-based button
 * number, keeping the caller's default when it cannot. Steps that could not be carried out are
 * noted by number for RefusedSteps.
 */
#include "host/ScriptedUser.h"

#include <algorithm>
#include <cstdlib>

namespace host {

// Restarts the cursor at the first step; the numbers already in the steps and the refused list are
// kept.
void ScriptedUser::SetSteps(std::vector<UserStep> steps) {
    std::lock_guard lock(fMutex);
    fSteps = std::move(steps);
    fNext = 0;
}

void ScriptedUser::Append(UserStep step) {
    std::lock_guard lock(fMutex);
    // An unnumbered step gets its 1-based position: with two steps present it becomes step 3.
    if (step.number == 0) step.number = static_cast<int>(fSteps.size()) + 1;
    fSteps.push_back(std::move(step));
}

bool ScriptedUser::HasNext() const {
    std::lock_guard lock(fMutex);
    return fNext < fSteps.size();
}

std::optional<UserStep> ScriptedUser::PeekNext() const {
    std::lock_guard lock(fMutex);
    if (fNext >= fSteps.size()) return std::nullopt;
    return fSteps[fNext];
}

std::optional<UserStep> ScriptedUser::TakeNext() {
    std::lock_guard lock(fMutex);
    if (fNext >= fSteps.size()) return std::nullopt;
    return fSteps[fNext++];
}

std::optional<UserStep> ScriptedUser::TakeIf(const std::vector<std::string>& kinds) {
    std::lock_guard lock(fMutex);
    if (fNext >= fSteps.size()) return std::nullopt;
    // Only the next step is tested, so a step of another kind stays in place and blocks the ones
    // behind it.
    if (std::find(kinds.begin(), kinds.end(), fSteps[fNext].kind) == kinds.end()) return std::nullopt;
    return fSteps[fNext++];
}

std::optional<UserStep> ScriptedUser::TakeIf(const std::function<bool(const UserStep&)>& takes) {
    std::lock_guard lock(fMutex);
    // The predicate runs while fMutex is held, so no other thread can split the test from the
    // advance.
    if (fNext >= fSteps.size() || !takes(fSteps[fNext])) return std::nullopt;
    return fSteps[fNext++];
}

// True when the step names no alert, names text found in the message, or names a key whose fixed
// parts all appear in the message in order. For example, "Delete ^1 files?" splits into "Delete "
// and " files?", which "Delete 3 files?" matches at 0 and at 8.
bool ScriptedUser::NamesAlert(const UserStep& step, const std::string& shown, const Translator& translate) {
    const auto named = step.args.find("alert");
    if (named == step.args.end()) return true;
    const std::string& want = named->second;
    if (want.empty() || shown.find(want) != std::string::npos) return true;
    const std::optional<std::string> text = translate ? translate(want) : std::nullopt;
    if (!text || text->empty()) return false;
    // The fixed parts of the translation, in order, between its "^1".."^9" placeholders.
    size_t at = 0, from = 0;
    // i runs one past the end so that the text after the last placeholder is checked too; a '^'
    // not followed by 1-9 stays part of the fixed text.
    for (size_t i = 0; i <= text->size(); ++i) {
        const bool placeholder = i + 1 < text->size() && (*text)[i] == '^' && (*text)[i + 1] >= '1' && (*text)[i + 1] <= '9';
        if (!placeholder && i < text->size()) continue;
        const std::string part = text->substr(from, i - from);
        if (!part.empty()) {
            const size_t found = shown.find(part, at);
            if (found == std::string::npos) return false;
            at = found + part.size();
        }
        // Skips both placeholder characters, so the next part starts after the digit.
        from = i + 2;
        ++i;
    }
    return true;
}

int ScriptedUser::FindNamed(const std::vector<std::string>& shown, const std::string& named, const Translator& translate) {
    const auto at = [&shown](const std::string& text) {
        const auto it = std::find(shown.begin(), shown.end(), text);
        return it == shown.end() ? -1 : static_cast<int>(it - shown.begin());
    };
    // The 0-based index of the exact text, or -1; only when that misses is named read as a
    // translation key and its text looked up.
    if (const int i = at(named); i >= 0 || named.empty() || !translate) return i;
    const std::optional<std::string> text = translate(named);
    return text && !text->empty() ? at(*text) : -1;
}

ScriptedUser::AlertAnswer ScriptedUser::AnswerAlert(const std::string& shown, const std::vector<std::string>& buttons,
                                                    int def, const Translator& translate) {
    AlertAnswer a;
    a.button = def;
    a.step = TakeIf([&](const UserStep& s) { return s.kind == "answer-alert" && NamesAlert(s, shown, translate); });
    if (!a.step) return a;
    // A don't-show request cannot be honoured, so the step is noted as refused, yet a button is
    // still chosen below.
    if (a.step->Arg("dont-show") == "true") {
        a.refused = "this alert has no don't-show box";
        NoteRefused(*a.step);
    }
    const std::string button = a.step->Arg("button", "1");
    // The button's shown text first, then its number, then a translation key of its text.
    if (const int i = FindNamed(buttons, button, {}); i >= 0) {
        a.button = i + 1;
        return a;
    }
    char* end = nullptr;
    const long n = std::strtol(button.c_str(), &end, 10);
    // An alert without buttons still has its one way out: button 1.
    if (!button.empty() && *end == '\0' && n >= 1 && n <= static_cast<long>(std::max<size_t>(buttons.size(), 1))) {
        a.button = static_cast<int>(n);
        return a;
    }
    if (const int i = FindNamed(buttons, button, translate); i >= 0) {
        a.button = i + 1;
        return a;
    }
    // A step already noted for its don't-show request is not noted twice, and the answer stays the
    // caller's default.
    if (a.refused.empty()) NoteRefused(*a.step);
    a.refused = "no visible button " + button;
    return a;
}

int ScriptedUser::AnswerAlert(const std::vector<std::string>& buttons, int def) {
    return AnswerAlert(std::string(), buttons, def).button;
}

void ScriptedUser::NoteRefused(const UserStep& step) {
    std::lock_guard lock(fMutex);
    fRefused.push_back(step.number);
}

std::vector<int> ScriptedUser::RefusedSteps() const {
    std::lock_guard lock(fMutex);
    return fRefused;
}

}  // namespace host
