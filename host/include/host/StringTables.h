// Translation tables of the loaded plug-ins, and the session's UI language.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct json_t;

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
    // Adds a resource file's table of language (a JSON object of key -> text); false with
    // "<origin>: strings.<language>.<key> is not a text" at the first entry that is no text.
    bool AddTable(const std::string& language, const json_t* table, const std::string& origin,
                  std::string& err);
    // A file that holds one language's table and nothing else ({"strings": {"deDE": {...}}}),
    // read when a text of that language is first asked for or added, or by ReadFiles. Files
    // are read in the order they were named, each once.
    void AddFile(const std::string& language, const std::filesystem::path& file);
    // Reads the language's files not read yet; false with the first one's error in err.
    bool ReadFiles(const std::string& language, std::string& err);

    // The key's text in the UI language, else in "enUS"; nothing when the key is unknown.
    // A language file that cannot be read then is reported in the session's transcript.
    std::optional<std::string> Translate(const std::string& key) const;
    std::optional<std::string> Translate(const std::string& key, const std::string& language) const;
    void Clear();

private:
    using Table = std::map<std::string, std::string>;  // key -> text
    bool ReadFilesLocked(const std::string& language, std::string& err) const;

    mutable std::mutex fMutex;
    std::string fLanguage = "enUS";
    // Both fill on first use (Translate is const): a language's files become its table.
    mutable std::map<std::string, Table> fTables;                              // by language
    mutable std::map<std::string, std::vector<std::filesystem::path>> fFiles;  // not read yet
};

}  // namespace host
