#include "host/ScriptedUser.h"

#include <algorithm>
#include <cstdlib>

namespace host {

void ScriptedUser::SetSteps(std::vector<UserStep> steps) {
    std::lock_guard lock(fMutex);
    fSteps = std::move(steps);
    fNext = 0;
}

void ScriptedUser::Append(UserStep step) {
    std::lock_guard lock(fMutex);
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
    if (std::find(kinds.begin(), kinds.end(), fSteps[fNext].kind) == kinds.end()) return std::nullopt;
    return fSteps[fNext++];
}

int ScriptedUser::AnswerAlert(const std::vector<std::string>& buttons, int def) {
    auto step = TakeIf({"answer-alert"});
    if (!step) return def;
    const std::string button = step->Arg("button");
    // A button by its text, or by its number (1-based).
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == button) return static_cast<int>(i) + 1;
    char* end = nullptr;
    const long n = std::strtol(button.c_str(), &end, 10);
    if (!button.empty() && *end == '\0' && n >= 1 && n <= static_cast<long>(std::max<size_t>(buttons.size(), 1)))
        return static_cast<int>(n);
    return def;
}

}  // namespace host
