/*
 * Keeps the UI texts by language, key to text, and reads language files lazily. AddFile only lists
 * a file; the first call that needs that language (Translate, Add, AddTable or ReadFiles) reads it
 * under fMutex. Translate looks in the asked language, then in "enUS". Instance hands out one
 * shared object unless UseInstance redirects it, and read errors go to the current session's
 * transcript once the lock is released.
 */
#include "host/StringTables.h"

#include "host/HostFactory.h"
#include "host/HostSession.h"

namespace host {
namespace {

// When set, Instance returns this instead of its own tables.
StringTables* gRedirect = nullptr;

// Copies each entry into the table, overwriting any existing key. The first value that is not a
// string stops the copy with err set, and the entries copied before it are kept.
bool AddEntries(std::map<std::string, std::string>& into, const std::string& language, const json_t* table,
                const std::string& origin, std::string& err) {
    const char* key;
    json_t* v;
    json_object_foreach(const_cast<json_t*>(table), key, v) {
        if (!json_is_string(v)) {
            err = origin + ": strings." + language + "." + key + " is not a text";
            return false;
        }
        into[key] = json_string_value(v);
    }
    return true;
}

// A language's file: {"strings": {"<language>": {...}}} and nothing else.
bool ReadLanguageFile(const std::filesystem::path& file, const std::string& language,
                      std::map<std::string, std::string>& into, std::string& err) {
    const JsonPtr root = ParseResourceFile(file, err);
    if (!root) return false;
    const std::string origin = file.filename().string();
    const json_t* strings = json_object_get(root.get(), "strings");
    const json_t* table = json_object_get(strings, language.c_str());
    // The file's only member must be "strings", and it must hold only the language the file was
    // listed for.
    if (json_object_size(root.get()) != 1 || json_object_size(strings) != 1 || !table) {
        err = origin + ": a file named for " + language + " holds the strings of " + language +
              " and nothing else";
        return false;
    }
    return AddEntries(into, language, table, origin, err);
}

// A language file read on first use that could not be read: its texts fall back to English,
// and the session's transcript says why.
void ReportReadError(const std::string& err) {
    if (err.empty()) return;
    if (Session* s = Session::Current()) s->GetTranscript().Add("error", err);
}

}  // namespace

StringTables& StringTables::Instance() {
    static StringTables own;
    return gRedirect ? *gRedirect : own;
}

void StringTables::UseInstance(StringTables* tables) {
    gRedirect = tables;
}

void StringTables::SetUILanguage(const std::string& code) {
    std::lock_guard lock(fMutex);
    // Empty falls back to "enUS"; any other code is taken unchecked.
    fLanguage = code.empty() ? "enUS" : code;
}

std::string StringTables::GetUILanguage() const {
    std::lock_guard lock(fMutex);
    return fLanguage;
}

// Pending files are read first, so a text added here wins over theirs for the same key.
void StringTables::Add(const std::string& language, const std::string& key, const std::string& text) {
    std::string err;
    {
        std::lock_guard lock(fMutex);
        ReadFilesLocked(language, err);  // the files named before come first
        fTables[language][key] = text;
    }
    // Reported after the lock is released, so the transcript runs without fMutex held.
    ReportReadError(err);
}

bool StringTables::AddTable(const std::string& language, const json_t* table, const std::string& origin,
                            std::string& err) {
    std::string readErr;
    bool ok = false;
    {
        std::lock_guard lock(fMutex);
        ReadFilesLocked(language, readErr);
        ok = AddEntries(fTables[language], language, table, origin, err);
    }
    ReportReadError(readErr);
    return ok;
}

void StringTables::AddFile(const std::string& language, const std::filesystem::path& file) {
    std::lock_guard lock(fMutex);
    fFiles[language].push_back(file);
}

bool StringTables::ReadFiles(const std::string& language, std::string& err) {
    std::lock_guard lock(fMutex);
    return ReadFilesLocked(language, err);
}

bool StringTables::ReadFilesLocked(const std::string& language, std::string& err) const {
    const auto pending = fFiles.find(language);
    if (pending == fFiles.end()) return true;
    // The list is taken and erased before reading, so each file is read once even if it fails, and
    // a failed file is not tried again.
    const std::vector<std::filesystem::path> files = std::move(pending->second);
    fFiles.erase(pending);
    bool ok = true;
    for (const auto& file : files) {
        std::string why;
        // Later files overwrite the keys of earlier ones; every file is read, but only the first
        // error is kept in err.
        if (!ReadLanguageFile(file, language, fTables[language], why) && ok) {
            err = why;
            ok = false;
        }
    }
    return ok;
}

std::optional<std::string> StringTables::Translate(const std::string& key) const {
    return Translate(key, GetUILanguage());
}

std::optional<std::string> StringTables::Translate(const std::string& key, const std::string& language) const {
    std::string err;
    std::optional<std::string> text;
    {
        std::lock_guard lock(fMutex);
        // When the language is "enUS" itself it is looked at twice, and the second pass finds
        // nothing pending.
        for (const std::string& lang : {language, std::string("enUS")}) {
            ReadFilesLocked(lang, err);
            auto t = fTables.find(lang);
            if (t == fTables.end()) continue;
            auto e = t->second.find(key);
            if (e != t->second.end()) {
                text = e->second;
                break;
            }
        }
    }
    ReportReadError(err);
    return text;
}

void StringTables::Clear() {
    std::lock_guard lock(fMutex);
    fTables.clear();
    // Drops the pending files too, so texts only come back through new Add or AddFile calls.
    fFiles.clear();
}

}  // namespace host
