// Translation tables of the loaded plug-ins, and the session's UI language.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace host {

// The seven UI languages the plug-ins translate to; every other falls back to "enUS".
// Codes are the host's four-letter locale codes ("enUS", "deDE", ...).
class StringTables {
public:
    // The process's tables. A plug-in library carries its own copy of this code; when the
    // host loads it, the host points that copy at its own tables (see host/PlugIn.h).
    static StringTables& Instance();
    static void UseInstance(StringTables* tables);  // nullptr: back to this copy's own

    void SetUILanguage(const std::string& code);
    std::string GetUILanguage() const;

    // Adds (or replaces) the translation of key in the given language.
    void Add(const std::string& language, const std::string& key, const std::string& text);
    // The key's text in the UI language, else in "enUS"; nothing when the key is unknown.
    std::optional<std::string> Translate(const std::string& key) const;
    std::optional<std::string> Translate(const std::string& key, const std::string& language) const;
    void Clear();

private:
    mutable std::mutex fMutex;
    std::string fLanguage = "enUS";
    std::map<std::string, std::map<std::string, std::string>> fTables;  // language -> key -> text
};

}  // namespace host
