// Reading a plug-in's host resources (format: host/RESOURCES.md).
#include <jansson.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "host/HostFactory.h"
#include "host/HostSession.h"

namespace host {
namespace {

// The session and application bosses can be named by words; anything else must parse as an ID.
bool ReadClass(const json_t* v, uint32& out) {
    if (json_is_string(v)) {
        const std::string s = json_string_value(v);
        if (s == "session" || s == "kSessionBoss") return out = kSessionBoss, true;
        if (s == "application" || s == "kApplicationBoss") return out = kApplicationBoss, true;
    }
    return ReadID(v, out);
}

// Known interface names map to their IIDs; other strings and numbers go through ReadID.
bool ReadIID(const json_t* v, uint32& out) {
    if (json_is_string(v)) {
        static const std::pair<const char*, uint32> kNames[] = {
            {"ISession", kSessionIID},
            {"IApplication", kApplicationIID},
            {"IStartupShutdownService", kStartupShutdownIID},
            {"IActionComponent", kActionComponentIID},
            {"IIdleTask", kIdleTaskIID},
            {"IObjectModel", kObjectModelIID},
            {"IEnvironment", kEnvironmentIID},
            {"IPlugInList", kPlugInListIID},
            {"IInterfaceFontMgr", kInterfaceFontMgrIID},
        };
        const std::string s = json_string_value(v);
        for (const auto& [name, id] : kNames)
            if (s == name) return out = id, true;
    }
    return ReadID(v, out);
}

// A missing or non-string value reads as empty.
std::string Text(const json_t* obj, const char* key) {
    const json_t* v = json_object_get(obj, key);
    return json_is_string(v) ? json_string_value(v) : "";
}

// The language a string table's file is named for ("deDE.json", "messages_deDE.json"); ""
// for any other file.
std::string LanguageOfFile(const std::filesystem::path& file) {
    // Example: "messages_deDE.json" has the stem messages_deDE, so deDE is checked. The result is
    // empty unless LanguageIdFromCode accepts the code.
    const std::string stem = file.stem().string();
    const size_t underscore = stem.rfind('_');
    const std::string code = underscore == std::string::npos ? stem : stem.substr(underscore + 1);
    return LanguageIdFromCode(code) ? code : "";
}

// A hook set through SetResourceParseHook is called with each file path before that file is
// parsed.
std::function<void(const std::filesystem::path&)>& ParseHook() {
    static std::function<void(const std::filesystem::path&)> hook;
    return hook;
}

}  // namespace

JsonPtr ParseResourceFile(const std::filesystem::path& file, std::string& err) {
    if (ParseHook()) ParseHook()(file);
    json_error_t jerr;
    JsonPtr root(json_load_file(file.c_str(), 0, &jerr));
    // On failure, err names the file together with jansson's line and message, and the null root
    // is returned.
    if (!root) err = file.filename().string() + " line " + std::to_string(jerr.line) + ": " + jerr.text;
    return root;
}

void SetResourceParseHook(std::function<void(const std::filesystem::path&)> hook) {
    ParseHook() = std::move(hook);
}

bool Session::LoadResourceFolder(const std::filesystem::path& folder, PluginID plugin, std::string& err) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Collects .json files at any depth. Any directory error stops the walk and fails the load.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    }
    if (ec) {
        err = "cannot read resource folder " + folder.string();
        return false;
    }
    // Sorting fixes the load order by path, so where definitions repeat, later files override
    // earlier ones the same way on every run.
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        // A language's string table is read when that language is first asked for: the UI
        // language's and the English fallback's now, the others' maybe never.
        if (const std::string language = LanguageOfFile(f); !language.empty()) {
            fStrings->AddFile(language, f);
            // Files for other languages are only registered here.
            if ((language == fSettings.uiLanguage || language == "enUS") &&
                !fStrings->ReadFiles(language, err))
                return false;
            continue;
        }
        const JsonPtr root = ParseResourceFile(f, err);
        // The first file that fails stops the load, and what earlier files added stays in place.
        if (!root || !LoadResourceJson(root.get(), plugin, f.filename().string(), err)) return false;
    }
    return true;
}

bool Session::LoadResourceText(const std::string& json, PluginID plugin, const std::string& origin, std::string& err) {
    json_error_t jerr;
    JsonPtr root(json_loads(json.c_str(), 0, &jerr));
    if (!root) {
        err = origin + ": line " + std::to_string(jerr.line) + ": " + jerr.text;
        return false;
    }
    return LoadResourceJson(root.get(), plugin, origin, err);
}

// Reads the sections in a fixed order: plugin, implementation names, classes, add-ins, services,
// actions and strings, then keeps any other sections. An error returns false with err prefixed by
// origin, and whatever was applied before the error stays applied.
bool Session::LoadResourceJson(json_t* root, PluginID plugin, const std::string& origin, std::string& err) {
    auto fail = [&](const std::string& what) {
        err = origin + ": " + what;
        return false;
    };
    if (!json_is_object(root)) return fail("not a JSON object");

    if (json_t* p = json_object_get(root, "plugin")) {
        uint32 id = 0;
        if (!ReadID(json_object_get(p, "id"), id)) return fail("plugin.id is not an ID");
        fPendingPluginID = id;
        fPendingPluginName = Text(p, "name");
        if (plugin == PluginID()) plugin = id;
    }
    // An explicit plugin argument wins. Otherwise this file's plugin.id is used, and without one,
    // the ID left pending by the last file that had a plugin section.
    if (plugin == PluginID()) plugin = fPendingPluginID;

    if (json_t* impls = json_object_get(root, "implementations")) {
        const char* key;
        json_t* v;
        json_object_foreach(impls, key, v) {
            uint32 id = 0;
            // Object keys are plain strings, so each key is wrapped as a JSON string in order to
            // reuse ReadID.
            JsonPtr k(json_string(key));
            if (!ReadID(k.get(), id) || !json_is_string(v)) return fail(std::string("implementations.") + key);
            fObjects.SetImplementationName(id, json_string_value(v));
        }
    }

    // A missing interfaces list yields no rounds, because jansson reports a size of 0 for null.
    auto readInterfaces = [&](uint32 cls, const json_t* list, const std::string& where) {
        size_t i;
        json_t* e;
        json_array_foreach(list, i, e) {
            uint32 iid = 0, impl = 0;
            if (!ReadIID(json_object_get(e, "iid"), iid) || !ReadID(json_object_get(e, "impl"), impl))
                return fail(where + ".interfaces[" + std::to_string(i) + "] needs \"iid\" and \"impl\"");
            fObjects.AddInterface(cls, iid, impl);
        }
        return true;
    };

    if (json_t* classes = json_object_get(root, "classes")) {
        size_t i;
        json_t* c;
        json_array_foreach(classes, i, c) {
            const std::string where = "classes[" + std::to_string(i) + "]";
            uint32 id = 0, parent = 0;
            if (!ReadClass(json_object_get(c, "id"), id)) return fail(where + ".id is not an ID");
            // parent is optional. When it is absent it stays 0, which DefineClass treats as no
            // parent.
            if (json_object_get(c, "parent") && !ReadClass(json_object_get(c, "parent"), parent))
                return fail(where + ".parent is not an ID");
            fObjects.DefineClass(id, Text(c, "name"), parent);
            if (!readInterfaces(id, json_object_get(c, "interfaces"), where)) return false;
        }
    }

    if (json_t* addins = json_object_get(root, "add-ins")) {
        size_t i;
        json_t* a;
        json_array_foreach(addins, i, a) {
            const std::string where = "add-ins[" + std::to_string(i) + "]";
            uint32 cls = 0;
            if (!ReadClass(json_object_get(a, "class"), cls)) return fail(where + ".class is not a class");
            // An add-in extends a class that must already be defined, either by this file's
            // classes or by an earlier file.
            if (!fObjects.HasClass(cls)) return fail(where + ".class is not defined");
            if (!readInterfaces(cls, json_object_get(a, "interfaces"), where)) return false;
        }
    }

    if (json_t* services = json_object_get(root, "services")) {
        size_t i;
        json_t* s;
        json_array_foreach(services, i, s) {
            uint32 cls = 0;
            // Only the startup-shutdown kind is accepted.
            if (Text(s, "kind") != "startup-shutdown" || !ReadClass(json_object_get(s, "class"), cls))
                return fail("services[" + std::to_string(i) + "] needs kind \"startup-shutdown\" and a class");
            fStartupServices.push_back(cls);
        }
    }

    if (json_t* actions = json_object_get(root, "actions")) {
        size_t i;
        json_t* a;
        json_array_foreach(actions, i, a) {
            const std::string where = "actions[" + std::to_string(i) + "]";
            uint32 id = 0, comp = 0;
            if (!ReadID(json_object_get(a, "id"), id)) return fail(where + ".id is not an ID");
            if (!ReadClass(json_object_get(a, "component"), comp)) return fail(where + ".component is not a class");
            ActionDef def;
            def.id = id;
            def.plugin = plugin;
            def.name = Text(a, "name");
            def.component = comp;
            def.menu = Text(a, "menu");
            def.key = Text(a, "key");
            def.customEnabling = json_is_true(json_object_get(a, "custom-enabling"));
            // An unnamed action is named by its hex ID.
            if (def.name.empty()) def.name = HexID(id);
            fActions.push_back(def);
        }
    }

    if (json_t* strings = json_object_get(root, "strings")) {
        const char* lang;
        json_t* table;
        json_object_foreach(strings, lang, table) {
            // Each key under strings is a language, and its table goes to the shared string
            // tables.
            if (!fStrings->AddTable(lang, table, origin, err)) return false;
        }
    }

    // Sections the host core does not read itself (dialogs, ...) are kept, as parsed, for their
    // readers.
    const char* key;
    json_t* v;
    json_object_foreach(root, key, v) {
        static const char* kKnown[] = {"plugin", "implementations", "classes", "add-ins",
                                       "services", "actions", "strings"};
        if (std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return std::string(k) == key; }) !=
            std::end(kKnown))
            continue;
        // json_incref keeps the section alive after root is freed, and the deleter drops that
        // reference. Sections with the same key from several files collect in load order under
        // that key.
        fSections[key].emplace_back(json_incref(v), [](json_t* j) { json_decref(j); });
    }
    return true;
}

// Returns borrowed pointers in load order that stay valid while the session holds them. An unknown
// key gives an empty list.
std::vector<const json_t*> Session::ResourceSections(const std::string& key) const {
    std::vector<const json_t*> out;
    if (auto it = fSections.find(key); it != fSections.end())
        for (const auto& section : it->second) out.push_back(section.get());
    return out;
}

}  // namespace host
