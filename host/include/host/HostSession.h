// The host's session: settings, object model, loaded plug-ins, resources, actions, idle
// scheduler, alerts, scripted user and transcript. One per run (tests make their own).
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/HostObjectModel.h"
#include "host/Actions.h"
#include "host/IdleScheduler.h"
#include "host/PlugIn.h"
#include "host/ScriptedUser.h"
#include "host/Session.h"
#include "host/StringTables.h"
#include "host/Transcript.h"

struct json_t;

namespace host {

struct SessionSettings {
    std::string uiLanguage = "enUS";      // four-letter code of the host's UI language
    std::string systemLanguage = "enUS";  // the system's
    int32 osMajorVersion = 10;            // what the environment interface reports
    int32 osMinorVersion = 0;
    std::string appName = "Headless Host";
    std::string appDescriptiveText = "Linux Edition";
    std::string appVersionText = "1.0";
    int32 appBuildNumber = 1;
    // URLs and files the plug-ins open are recorded in the transcript, not handed to the desktop.
    bool recordOpenedURLs = true;
    // The session's clock is its own (headless-host --virtual-clock): the pauses the plug-ins
    // make (platform::SleepMs, e.g. between upload status polls) pass at once.
    bool virtualClock = false;
};

struct ActionDef {
    ActionID id;
    PluginID plugin;
    std::string name;       // what --action and session files use ("About", "Projects")
    ClassID component;      // boss class answering IActionComponent
    std::string menu;       // menu path, entries separated by ":"
    std::string key;        // translation key of the menu entry's text
    bool customEnabling = false;  // the component decides the state (host gives "disabled")
};

struct PlugInInfo {
    PluginID id;
    std::string name;
    std::filesystem::path file;
    void* handle = nullptr;  // dlopen handle (nullptr for plug-ins linked into the host)
    IPlugIn* plugIn = nullptr;
};

class Session {
public:
    explicit Session(SessionSettings settings = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The session GetExecutionContextSession answers (the newest one made, until it goes).
    static Session* Current();
    static void SetCurrent(Session* s);

    const SessionSettings& Settings() const { return fSettings; }
    // False for an unknown language code.
    bool SetUILanguage(const std::string& code);
    void SetSystemLanguage(const std::string& code);
    void SetOSVersion(int32 major, int32 minor);

    Transcript& GetTranscript() { return fTranscript; }
    IdleScheduler& Scheduler() { return fScheduler; }
    ScriptedUser& User() { return fUser; }
    ObjectModel& Objects() { return fObjects; }
    StringTables& Strings() { return *fStrings; }

    ISession* GetISession() const { return fISession; }
    IApplication* GetIApplication() const { return fIApplication; }

    // --- Resources -------------------------------------------------------------------------
    // Reads every *.json file of a resource folder (sorted by name) for plug-in plugin, each
    // parsed once; the files of a language's string table only when that language is first
    // asked for (the UI language's and "enUS"'s now). Format: host/RESOURCES.md. False with a
    // message on the first bad file.
    bool LoadResourceFolder(const std::filesystem::path& folder, PluginID plugin, std::string& err);
    bool LoadResourceText(const std::string& json, PluginID plugin, const std::string& origin, std::string& err);
    // A top-level section (for example "dialogs") of every resource file read, in the order
    // read, as parsed then; each lives as long as the session.
    std::vector<const json_t*> ResourceSections(const std::string& key) const;

    // --- Plug-ins --------------------------------------------------------------------------
    // Loads a plug-in library: dlopen, GetPlugIn, resources from "(<Name> Resources)" beside
    // it, then Register. False with a clear message when any of it fails.
    bool LoadPlugIn(const std::filesystem::path& library, std::string& err);
    // Registers a plug-in object that is linked into the process (tests).
    bool AddPlugIn(IPlugIn* plugIn, PluginID id, const std::string& name, const std::filesystem::path& file);
    const std::vector<PlugInInfo>& PlugIns() const { return fPlugIns; }
    bool GetPlugInFile(PluginID id, IDFile& file) const;
    // Startup of every start-up service (in load order), Shutdown in reverse.
    void StartUp();
    void ShutDown();
    // Ends the session's objects and unloads the plug-in libraries.
    void UnloadPlugIns();

    // --- Actions ---------------------------------------------------------------------------
    const std::vector<ActionDef>& Actions() const { return fActions; }
    // The action of that ID, or of that name (exactly, else in any case); nullptr when none
    // or when the name is answered by more than one action (plug-ins that share a name).
    const ActionDef* FindAction(const std::string& nameOrId) const;
    // Every action a name or ID answers to.
    std::vector<const ActionDef*> ActionsNamed(const std::string& nameOrId) const;
    // When more than one action answers to the name: a message naming each by ID and plug-in;
    // else "".
    std::string AmbiguousAction(const std::string& nameOrId) const;
    // Asks the action's component for its state (enabled 1 / disabled 0); -1 when unknown.
    int16 GetActionState(ActionID id);
    // Runs the action when it is enabled. False with a message otherwise.
    bool DoAction(const std::string& nameOrId, std::string& err);

    // --- Alerts, URLs ----------------------------------------------------------------------
    // Records an alert and answers the number (1-based) of the button the scripted user pressed.
    int ShowAlert(const std::string& kind, const std::string& message, const std::vector<std::string>& buttons,
                  int defaultButton);
    // Translates keys of the string tables in the UI language (steps naming an alert by key).
    ScriptedUser::Translator Translator() const;
    // Records an opened URL ("url") or file ("file"); answers true as the desktop would.
    bool RecordOpened(const std::string& kind, const std::string& target);
    // Points this copy of the platform code's notices at the current session's transcript: a
    // folder whose file system refuses to be flushed after a save ("folder"), once per folder.
    static void ReportPlatformNotices();

    // --- Interface fonts -------------------------------------------------------------------
    struct Font {
        std::string name;
        int16 size;
        int32 style;
    };
    std::map<int32, Font>& Fonts() { return fFonts; }

    // What a plug-in library's copy of the host code is pointed at when it is attached.
    HostLink Link() {
        fSlots = OfferLinkSlots();
        return HostLink{1, this, fStrings, fSettings.recordOpenedURLs, &fSlots, fSettings.virtualClock};
    }

private:
    bool LoadResourceJson(json_t* root, PluginID plugin, const std::string& origin, std::string& err);
    void MakeHostObjects();
    IActionComponent* Component(ClassID cls);
    SessionSettings fSettings;
    StringTables* fStrings;
    Transcript fTranscript;
    IdleScheduler fScheduler;
    ScriptedUser fUser;
    ObjectModel fObjects;
    ISession* fISession = nullptr;
    IApplication* fIApplication = nullptr;
    std::vector<PlugInInfo> fPlugIns;
    std::vector<ActionDef> fActions;
    std::vector<ClassID> fStartupServices;
    std::vector<std::pair<ClassID, IPMUnknown*>> fStartedServices;
    std::map<std::string, std::vector<std::shared_ptr<json_t>>> fSections;
    std::map<int32, Font> fFonts;
    LinkSlots fSlots;
    std::map<uint32, IPMUnknown*> fComponents;
    PluginID fPendingPluginID;
    std::string fPendingPluginName;
    Session* fPrevious = nullptr;
    bool fStarted = false;
    bool fOpenerReplaced = false;
    std::function<bool(const std::string&, const std::string&)> fPreviousOpener;
    std::function<void(const std::filesystem::path&, const std::string&)> fPreviousFolderNotice;
    bool fSleeperReplaced = false;
    std::function<void(int64_t)> fPreviousSleeper;
};

}  // namespace host
