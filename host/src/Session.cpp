/*
 * Runs one headless host session: it holds the settings, string tables, plug-ins, actions,
 * scripted user and transcript, and makes itself the session that Current() returns. The
 * constructor replaces the platform's folder-sync notice and, depending on the settings, its
 * opener and sleeper. The destructor unloads the plug-ins before handing those hooks back. A
 * plug-in is a shared library whose resource folder is read before Register runs, and StartUp and
 * ShutDown drive the start-up services in order and then in reverse. Actions are found by ID or
 * name, checked through their component and run with the session as context, each step leaving a
 * transcript line.
 */
#include "host/HostSession.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>

#include "host/Actions.h"
#include "host/IStartupShutdownService.h"
#include "platform/Platform.h"

namespace host {
namespace {

// The session that plug-in code and platform notices reach; each new session keeps the one before
// it in fPrevious.
Session* gCurrent = nullptr;

// The host's language ids (1-based index) and their codes; "" where the id has none.
constexpr std::array<const char*, 38> kLanguageCodes = {
    "enUS", "enGB", "deDE", "frFR", "jaJP", "esES", "ptBR", "svSE", "daDK", "nlNL", "itIT", "",     "fiFI",
    "elGR", "csCZ", "plPL", "hrHR", "huHU", "ruRU", "skSK", "",     "trTR", "roRO", "bgBG", "beBY", "etEE",
    "lvLV", "ltLT", "",     "ukUA", "heIL", "arAE", "zhCN", "zhTW", "koKR", "taIN", "thTH", "viVN"};

class ActiveContext final : public IActiveContext {
public:
    explicit ActiveContext(ISession* s) : fSession(s) {}
    ISession* GetContextSession() const override { return fSession; }

private:
    ISession* fSession;
};

}  // namespace

// Id 0 means unknown, and the empty check keeps "" from matching the gaps in the table; "deDE"
// gives 3.
int32 LanguageIdFromCode(const std::string& code) {
    if (code.empty()) return 0;
    for (size_t i = 0; i < kLanguageCodes.size(); ++i)
        if (code == kLanguageCodes[i]) return static_cast<int32>(i + 1);
    return 0;
}

// Empty for ids outside 1..38 and for the ids the table leaves without a code.
std::string LanguageCodeFromId(int32 id) {
    if (id < 1 || id > static_cast<int32>(kLanguageCodes.size())) return "";
    return kLanguageCodes[static_cast<size_t>(id - 1)];
}

// The known codes joined by ", ", with the gaps skipped.
std::string LanguageCodes() {
    std::string list;
    for (const char* code : kLanguageCodes)
        if (*code) list += (list.empty() ? "" : ", ") + std::string(code);
    return list;
}

Session::Session(SessionSettings settings) : fSettings(std::move(settings)), fStrings(&StringTables::Instance()) {
    fPrevious = gCurrent;
    gCurrent = this;
    // An unknown or empty code falls back to "enUS", so both languages start as codes that
    // LanguageIdFromCode accepts.
    if (!LanguageIdFromCode(fSettings.uiLanguage)) fSettings.uiLanguage = "enUS";
    if (!LanguageIdFromCode(fSettings.systemLanguage)) fSettings.systemLanguage = "enUS";
    fStrings->SetUILanguage(fSettings.uiLanguage);
    MakeHostObjects();
    // Clearing saves the previous notice for the destructor, and ReportPlatformNotices then
    // installs this session's own.
    fPreviousFolderNotice = platform::SetFolderSyncNotice(nullptr);
    ReportPlatformNotices();
    if (fSettings.recordOpenedURLs) {
        // Opened URLs and files only go into the transcript and count as opened.
        fPreviousOpener = platform::SetOpener([this](const std::string& kind, const std::string& target) {
            return RecordOpened(kind, target);
        });
        fOpenerReplaced = true;
    }
    if (fSettings.virtualClock) {
        // Pauses return at once instead of sleeping.
        fPreviousSleeper = platform::SetSleeper([](int64_t) {});
        fSleeperReplaced = true;
    }
}

// The plug-ins are unloaded first, while this session's hooks are still in place; the session and
// application objects that UnloadPlugIns made afresh are released next.
Session::~Session() {
    UnloadPlugIns();
    if (fIApplication) fIApplication->Release();
    if (fISession) fISession->Release();
    fIApplication = nullptr;
    fISession = nullptr;
    if (fOpenerReplaced) platform::SetOpener(std::move(fPreviousOpener));
    platform::SetFolderSyncNotice(std::move(fPreviousFolderNotice));
    if (fSleeperReplaced) platform::SetSleeper(std::move(fPreviousSleeper));
    // Only a session that is still current hands back the one before it.
    if (gCurrent == this) gCurrent = fPrevious;
}

void Session::ReportPlatformNotices() {
    // The notice looks up the current session when it fires, so it writes to whichever session is
    // current at that time.
    platform::SetFolderSyncNotice([](const std::filesystem::path& folder, const std::string& reason) {
        if (Session* s = Current())
            s->GetTranscript().Add(
                "folder", "\"" + folder.string() + "\" cannot be flushed (" + reason +
                              "): its file system keeps nothing to flush, the saved file is in place");
    });
}

Session* Session::Current() { return gCurrent; }
void Session::SetCurrent(Session* s) { gCurrent = s; }

// An unknown code is refused with false and changes nothing.
bool Session::SetUILanguage(const std::string& code) {
    if (!LanguageIdFromCode(code)) return false;
    fSettings.uiLanguage = code;
    fStrings->SetUILanguage(code);
    return true;
}

void Session::SetSystemLanguage(const std::string& code) {
    if (LanguageIdFromCode(code)) fSettings.systemLanguage = code;
}

void Session::SetOSVersion(int32 major, int32 minor) {
    fSettings.osMajorVersion = major;
    fSettings.osMinorVersion = minor;
}

// --- Plug-ins -----------------------------------------------------------------------------

bool Session::GetPlugInFile(PluginID id, IDFile& file) const {
    for (const auto& p : fPlugIns) {
        if (p.id == id) {
            file = IDFile(p.file);
            return true;
        }
    }
    return false;
}

// Every failure before the plug-in is listed undoes what was done so far and puts the reason in
// err. A failed Register leaves the plug-in listed, so UnloadPlugIns still terminates it and
// closes its library.
bool Session::LoadPlugIn(const std::filesystem::path& library, std::string& err) {
    std::error_code ec;
    if (std::filesystem::is_directory(library, ec)) {
        err = "cannot load plug-in " + library.string() + ": a folder, not a plug-in library";
        return false;
    }
    if (!std::filesystem::is_regular_file(library, ec)) {
        err = "cannot load plug-in " + library.string() + ": no such file";
        return false;
    }
    // The mapping stays after dlclose: a thread the plug-in left behind (an opener's reaper)
    // never runs in unmapped code, and the library's static objects go at process exit.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = dlerror();
        err = "cannot load plug-in " + library.string() + ": " + (why ? why : "unknown error");
        return false;
    }
    // The library's entry function hands out its plug-in object, and a library without one is
    // closed again.
    auto fn = reinterpret_cast<GetPlugInFn>(dlsym(handle, kGetPlugInSymbol));
    IPlugIn* plugIn = fn ? fn() : nullptr;
    if (!plugIn) {
        err = "cannot load plug-in " + library.string() + ": it has no " + kGetPlugInSymbol;
        dlclose(handle);
        return false;
    }
    plugIn->AttachHost(Link());

    // "libLeafcraft.so" -> "Leafcraft"; its resources are in "(Leafcraft Resources)" beside it.
    std::string name = library.stem().string();
    // Only a leading "lib" is dropped: "libLeafcraft.so" gives "Leafcraft", and "Leafcraft.so"
    // stays "Leafcraft".
    if (name.rfind("lib", 0) == 0) name = name.substr(3);
    const std::filesystem::path resources = library.parent_path() / ("(" + name + " Resources)");
    // Cleared so that an ID set while the resource folder is read belongs to this plug-in alone.
    fPendingPluginID = PluginID();
    if (!std::filesystem::is_directory(resources, ec)) {
        err = "cannot load plug-in " + library.string() + ": its resource folder " + resources.string() +
              " is missing";
        plugIn->Terminate();
        dlclose(handle);
        return false;
    }
    if (!LoadResourceFolder(resources, PluginID(), err)) {
        err = "cannot load plug-in " + library.string() + ": " + err;
        plugIn->Terminate();
        dlclose(handle);
        return false;
    }
    // A plug-in without an ID from its resources gets 0x00FF0000 plus the count of plug-ins
    // already loaded, so the third gets 0x00FF0002.
    const PluginID id = fPendingPluginID != PluginID() ? fPendingPluginID : PluginID(0x00FF0000 + fPlugIns.size());
    if (!fPendingPluginName.empty()) name = fPendingPluginName;
    for (auto& a : fActions)
        if (a.plugin == PluginID()) a.plugin = id;  // read before the file that names the plug-in
    // absolute() is given ec, so a failure there yields an empty path rather than an exception.
    fPlugIns.push_back(PlugInInfo{id, name, std::filesystem::absolute(library, ec), handle, plugIn});
    fTranscript.Add("load", name + " " + HexID(id) + " from " + library.filename().string());
    plugIn->SetPluginID(id);
    const ErrorCode rc = plugIn->Register(id);
    if (rc != kSuccess) {
        err = "plug-in " + name + " failed to register (code " + std::to_string(rc) + ")";
        return false;
    }
    // The plug-in's menu entries, in the UI language.
    for (const auto& a : fActions) {
        if (a.plugin != id) continue;
        std::string entry = a.menu;
        if (auto text = a.key.empty() ? std::nullopt : fStrings->Translate(a.key)) {
            // Keeps the menu path up to its last colon and puts the translated text after it:
            // "Main:Export", whose key translates to "Exportieren", gives "Main:Exportieren".
            // Without a colon the entry is the text alone.
            const size_t colon = entry.rfind(':');
            entry = (colon == std::string::npos ? "" : entry.substr(0, colon + 1)) + *text;
        }
        fTranscript.Add("menu", entry + " -> " + a.name + " " + HexID(a.id));
    }
    return true;
}

// For a plug-in object already in the process: no library handle is kept, so unloading terminates
// it but closes nothing. The result is whether Register succeeded.
bool Session::AddPlugIn(IPlugIn* plugIn, PluginID id, const std::string& name, const std::filesystem::path& file) {
    if (!plugIn) return false;
    plugIn->AttachHost(Link());
    fPlugIns.push_back(PlugInInfo{id, name, file, nullptr, plugIn});
    fTranscript.Add("load", name + " " + HexID(id));
    plugIn->SetPluginID(id);
    return plugIn->Register(id) == kSuccess;
}

void Session::StartUp() {
    // A second StartUp before ShutDown does nothing.
    if (fStarted) return;
    fStarted = true;
    for (ClassID cls : fStartupServices) {
        auto* svc = static_cast<IStartupShutdownService*>(fObjects.CreateBoss(cls, kStartupShutdownIID));
        // A class without the start-up interface is noted and skipped, and only the services that
        // started are kept for ShutDown.
        if (!svc) {
            fTranscript.Add("startup", fObjects.ClassName(cls) + " has no start-up service");
            continue;
        }
        fTranscript.Add("startup", fObjects.ClassName(cls));
        svc->Startup();
        fStartedServices.emplace_back(cls, svc);
    }
}

void Session::ShutDown() {
    if (!fStarted) return;
    fStarted = false;
    // Services stop in reverse start-up order, each released after its Shutdown.
    for (auto it = fStartedServices.rbegin(); it != fStartedServices.rend(); ++it) {
        auto* svc = static_cast<IStartupShutdownService*>(it->second);
        fTranscript.Add("shutdown", fObjects.ClassName(it->first));
        svc->Shutdown();
        svc->Release();
    }
    fStartedServices.clear();
}

void Session::UnloadPlugIns() {
    ShutDown();
    // Scheduled work and cached components are dropped before any library is closed below.
    fScheduler.Clear();
    for (auto& [cls, comp] : fComponents) comp->Release();
    fComponents.clear();
    // With no plug-ins listed, the session and application objects stay as they are.
    if (fPlugIns.empty()) return;
    // The session's and application's implementations may be the plug-ins' code: make fresh
    // bosses of the host's own classes once the plug-ins' factories are gone.
    if (fIApplication) fIApplication->Release();
    if (fISession) fISession->Release();
    fIApplication = nullptr;
    fISession = nullptr;
    // Newest plug-in first: its factories are removed, it is terminated, and its library is closed
    // if it has one; entries from AddPlugIn have none.
    for (auto it = fPlugIns.rbegin(); it != fPlugIns.rend(); ++it) {
        fObjects.RemoveFactoriesOf(it->id);
        if (it->plugIn) it->plugIn->Terminate();
        if (it->handle) {
            fTranscript.Add("unload", it->name);
            dlclose(it->handle);
        }
    }
    fPlugIns.clear();
    fISession = static_cast<ISession*>(fObjects.CreateBoss(kSessionBoss, kSessionIID));
    fIApplication = static_cast<IApplication*>(fObjects.CreateBoss(kApplicationBoss, kApplicationIID));
}

// --- Actions ------------------------------------------------------------------------------

std::vector<const ActionDef*> Session::ActionsNamed(const std::string& nameOrId) const {
    std::vector<const ActionDef*> found;
    uint32 id = 0;
    // Text that parses as an ID returns the one action with that ID. If no action has it, the text
    // is matched as a name, exactly first and then ignoring case.
    if (ParseID(nameOrId, id)) {
        for (const auto& a : fActions)
            if (a.id.Get() == id) return {&a};
    }
    for (const auto& a : fActions)
        if (a.name == nameOrId) found.push_back(&a);
    if (!found.empty()) return found;
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string want = lower(nameOrId);
    for (const auto& a : fActions)
        if (lower(a.name) == want) found.push_back(&a);
    return found;
}

// Only a single match counts; none or several give null.
const ActionDef* Session::FindAction(const std::string& nameOrId) const {
    const std::vector<const ActionDef*> found = ActionsNamed(nameOrId);
    return found.size() == 1 ? found.front() : nullptr;
}

std::string Session::AmbiguousAction(const std::string& nameOrId) const {
    const std::vector<const ActionDef*> found = ActionsNamed(nameOrId);
    if (found.size() < 2) return "";
    std::string list;
    for (size_t i = 0; i < found.size(); ++i) {
        std::string plugIn;
        for (const auto& p : fPlugIns)
            if (p.id == found[i]->plugin) plugIn = " (" + p.name + ")";
        // Joins the matches as "A, B and C", each ID followed by its plug-in's name when a listed
        // plug-in has it.
        list += (i == 0 ? "" : i + 1 == found.size() ? " and " : ", ") + HexID(found[i]->id) + plugIn;
    }
    return "the action name \"" + nameOrId + "\" is answered by " + list + ": name the action by its ID";
}

// One component is made per class and cached; a class that yields none is not cached and is tried
// again on the next call.
IActionComponent* Session::Component(ClassID cls) {
    auto it = fComponents.find(cls);
    if (it != fComponents.end()) return static_cast<IActionComponent*>(it->second);
    auto* comp = static_cast<IActionComponent*>(fObjects.CreateBoss(cls, kActionComponentIID));
    if (comp) fComponents[cls] = comp;
    return comp;
}

int16 Session::GetActionState(ActionID id) {
    const ActionDef* def = nullptr;
    // If several actions share the ID, the last one wins.
    for (const auto& a : fActions)
        if (a.id == id) def = &a;
    if (!def) return -1;
    // -1 means an unknown ID; an action without custom enabling is enabled without asking its
    // component.
    if (!def->customEnabling) return kEnabledAction;
    IActionComponent* comp = Component(def->component);
    if (!comp) return kDisabled_Unselected;
    ActionStateList list;
    // Preset to disabled, so a component that leaves the entry alone keeps the action disabled.
    list.Add(id, kDisabled_Unselected);
    ActiveContext ac(fISession);
    comp->UpdateActionStates(&ac, list);
    return list.GetNthActionState(0);
}

bool Session::DoAction(const std::string& nameOrId, std::string& err) {
    const ActionDef* def = FindAction(nameOrId);
    if (!def) {
        err = AmbiguousAction(nameOrId);
        if (err.empty()) err = "no action \"" + nameOrId + "\"";
        return false;
    }
    // A copy, so the action's fields stay usable even if fActions changes during the calls below.
    const ActionDef a = *def;
    if (GetActionState(a.id) != kEnabledAction) {
        fTranscript.Add("action", a.name + " " + HexID(a.id) + " is disabled");
        err = "action " + a.name + " is disabled";
        return false;
    }
    IActionComponent* comp = Component(a.component);
    if (!comp) {
        err = "action " + a.name + ": class " + fObjects.ClassName(a.component) + " has no action component";
        return false;
    }
    fTranscript.Add("action", a.name + " " + HexID(a.id));
    ActiveContext ac(fISession);
    comp->DoAction(&ac, a.id);
    return true;
}

// --- Alerts, URLs --------------------------------------------------------------------------

int Session::ShowAlert(const std::string& kind, const std::string& message, const std::vector<std::string>& buttons,
                       int defaultButton) {
    // The scripted user answers with the session's translator, so a step may name the alert and
    // its button by translation key.
    const ScriptedUser::AlertAnswer a = fUser.AnswerAlert(message, buttons, defaultButton, Translator());
    const int answer = a.button;
    std::string text = kind + " \"" + message + "\"";
    if (!buttons.empty()) {
        text += " [";
        for (size_t i = 0; i < buttons.size(); ++i) text += (i ? "|" : "") + buttons[i];
        text += "]";
        // For example, buttons OK and Cancel answered with 2 give: kind "message" [OK|Cancel] ->
        // Cancel.
        if (answer >= 1 && answer <= static_cast<int>(buttons.size()))
            text += " -> " + buttons[static_cast<size_t>(answer - 1)];
    }
    // What the scripted user did comes first, as with the host's alert dialogs.
    if (a.step) {
        if (!a.refused.empty()) {
            fTranscript.Add("user", "answer-alert " + a.step->Arg("button", "1") + " refused: " + a.refused);
        }
        // A refusal for a missing button keeps the default answer and writes no answer line, while
        // a refused don't-show box still records the button chosen.
        if (a.refused.empty() || a.refused.rfind("no visible button", 0) != 0) {
            const std::string chosen = answer >= 1 && answer <= static_cast<int>(buttons.size())
                                           ? buttons[static_cast<size_t>(answer - 1)]
                                           : std::to_string(answer);
            fTranscript.Add("user", "answer-alert \"" + chosen + "\"");
        }
    } else if (!buttons.empty()) {
        // Marks an alert that had buttons but was answered with the host's default.
        text += " (no step for it: the host answers)";
    }
    fTranscript.Add("alert", text);
    return answer;
}

ScriptedUser::Translator Session::Translator() const {
    StringTables* strings = fStrings;
    // Captures the tables pointer rather than the session, and gives no text when there are no
    // tables.
    return [strings](const std::string& key) { return strings ? strings->Translate(key) : std::nullopt; };
}

bool Session::RecordOpened(const std::string& kind, const std::string& target) {
    // Any kind other than "url" is logged as "open", and true tells the caller the open worked.
    fTranscript.Add(kind == "url" ? "url" : "open", target);
    return true;
}

}  // namespace host

// --- What plug-in code calls ------------------------------------------------------------------

ISession* GetExecutionContextSession() {
    host::Session* s = host::Session::Current();
    return s ? s->GetISession() : nullptr;
}

namespace WLocaleSetting {
PMLocaleId GetLocale() {
    host::Session* s = host::Session::Current();
    // Without a session, id 1 (enUS).
    return PMLocaleId(s ? host::LanguageIdFromCode(s->Settings().uiLanguage) : 1);
}
PMLocaleId GetSystemLocale() {
    host::Session* s = host::Session::Current();
    return PMLocaleId(s ? host::LanguageIdFromCode(s->Settings().systemLanguage) : 1);
}
}  // namespace WLocaleSetting
