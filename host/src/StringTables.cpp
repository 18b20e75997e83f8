#include "host/StringTables.h"

namespace host {
namespace {
StringTables* gRedirect = nullptr;
}

StringTables& StringTables::Instance() {
    static StringTables own;
    return gRedirect ? *gRedirect : own;
}

void StringTables::UseInstance(StringTables* tables) {
    gRedirect = tables;
}

void StringTables::SetUILanguage(const std::string& code) {
    std::lock_guard lock(fMutex);
    fLanguage = code.empty() ? "enUS" : code;
}

std::string StringTables::GetUILanguage() const {
    std::lock_guard lock(fMutex);
    return fLanguage;
}

void StringTables::Add(const std::string& language, const std::string& key, const std::string& text) {
    std::lock_guard lock(fMutex);
    fTables[language][key] = text;
}

std::optional<std::string> StringTables::Translate(const std::string& key) const {
    return Translate(key, GetUILanguage());
}

std::optional<std::string> StringTables::Translate(const std::string& key, const std::string& language) const {
    std::lock_guard lock(fMutex);
    for (const std::string& lang : {language, std::string("enUS")}) {
        auto t = fTables.find(lang);
        if (t == fTables.end()) continue;
        auto e = t->second.find(key);
        if (e != t->second.end()) return e->second;
    }
    return std::nullopt;
}

void StringTables::Clear() {
    std::lock_guard lock(fMutex);
    fTables.clear();
}

}  // namespace host
