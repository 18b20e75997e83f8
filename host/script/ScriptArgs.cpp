/*
 * A process-wide name-to-value table of script arguments, shared by every caller through Instance
 * and guarded by one mutex. Save pushes a copy of the current table onto a stack and Restore pops
 * the newest copy back, so the two pair up around a nested use. Reset clears the table and every
 * saved copy.
 */
#include "host/ScriptArgs.h"

namespace host {

ScriptArgs& ScriptArgs::Instance() {
    static ScriptArgs args;
    return args;
}

void ScriptArgs::SetUTF8(std::string_view name, std::string_view value) {
    std::lock_guard<std::mutex> lock(fMutex);
    fTable.insert_or_assign(std::string(name), std::string(value));
}

// A name that is not set reads as an empty string, the same as one set to ""; IsDefinedUTF8 is the
// only way to tell the two apart.
std::string ScriptArgs::GetUTF8(std::string_view name) const {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fTable.find(name);
    return it == fTable.end() ? std::string() : it->second;
}

bool ScriptArgs::IsDefinedUTF8(std::string_view name) const {
    std::lock_guard<std::mutex> lock(fMutex);
    return fTable.find(name) != fTable.end();
}

void ScriptArgs::Erase(std::string_view name) {
    std::lock_guard<std::mutex> lock(fMutex);
    auto it = fTable.find(name);
    if (it != fTable.end()) fTable.erase(it);
}

void ScriptArgs::Save() {
    std::lock_guard<std::mutex> lock(fMutex);
    fSaved.push_back(fTable);
}

// Returns false and leaves the table untouched when no Save is pending; otherwise the current
// table is replaced wholesale, so names set since the matching Save are dropped.
bool ScriptArgs::Restore() {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fSaved.empty()) return false;
    fTable = std::move(fSaved.back());
    fSaved.pop_back();
    return true;
}

void ScriptArgs::Reset() {
    std::lock_guard<std::mutex> lock(fMutex);
    fTable.clear();
    fSaved.clear();
}

}  // namespace host
