// headless-host: loads a plug-in library into the headless host, registers and starts it,
// runs menu actions and the steps of a session file, shuts it down and prints what happened.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SessionFile.h"
#include "host/DialogHost.h"
#include "host/Document.h"
#include "host/HostSession.h"
#ifdef PGX_HAVE_STANDIN
#include "testing/StandIn.h"
#endif

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage = R"(usage: headless-host [options] [SESSION.json]

Loads a plug-in library into the headless host, registers it, runs its start-up, runs the
given menu actions and the steps of the session file, runs its shut-down and prints what
happened: one line per event ("kind: text"), then the new lines of the plug-in's log
("log: ...").

options:
  --plugin leafcraft|PATH  the plug-in: a known name or the path of a library (default leafcraft)
  --home DIR               run with HOME (and XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DESKTOP_DIR
                           beneath it) set to DIR; DIR is made when missing, with the folders an
                           installed host has (its PDF settings folder in XDG_CONFIG_HOME)
  --ui-language CODE       the host's UI language: enUS, deDE, frFR, esES, ptBR, nlNL, itIT, ...
  --action NAME            runs a menu action (about, project, or an action's name or ID);
                           repeatable, run in order before the session file's steps; a dialog
                           the action leaves open takes the session file's dialog steps
  --idle-ms N              lets idle tasks run for N ms of real time before shutting down
  --virtual-clock          --idle-ms and the session file's wait steps move the idle tasks' clock
                           forward at once instead of waiting in real time
  --standin                starts the local stand-in service (HTTPS on 127.0.0.1) and points the
                           plug-in at it with the URL override file on DIR's Desktop (needs --home)
  --help                   this text

The session file is described in README.md (section "headless-host").
exit status: 0 done; 1 an action or step failed; 2 the plug-in or the session file could not be
loaded; 64 bad command line.
)";

int Usage(const std::string& why) {
    std::cerr << "headless-host: " << why << "\n" << "run headless-host --help for the options\n";
    return 64;
}

fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// A known plug-in name gives the library of the build this program belongs to.
fs::path ResolvePlugIn(const std::string& arg) {
    std::string lower = arg;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::map<std::string, std::string> known = {{"leafcraft", "libLeafcraft.so"},
                                                      {"panelcraft", "libPanelcraft.so"}};
    auto it = known.find(lower);
    if (it == known.end()) return fs::path(arg);
    std::error_code ec;
    for (const fs::path& dir : {ExecutableDir() / ".." / ".." / "plugins", fs::path(PGX_PLUGIN_DIR)}) {
        const fs::path p = dir / it->second;
        if (fs::exists(p, ec)) return fs::weakly_canonical(p, ec);
    }
    return fs::path(PGX_PLUGIN_DIR) / it->second;
}

bool SetHome(const fs::path& home, std::string& err) {
    std::error_code ec;
    const fs::path abs = fs::absolute(home, ec);
    const fs::path data = abs / ".local" / "share", config = abs / ".config", desktop = abs / "Desktop";
    // The host application's PDF settings folder, which an installed host always has: plug-ins
    // put their PDF export presets there.
    const fs::path pdfSettings = config / "Adobe" / "Adobe PDF" / "Settings";
    for (const fs::path& d : {abs, data, config, desktop, pdfSettings}) {
        fs::create_directories(d, ec);
        if (!fs::is_directory(d, ec)) {
            err = "cannot make the folder " + d.string();
            return false;
        }
    }
    setenv("HOME", abs.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DESKTOP_DIR", desktop.c_str(), 1);
    return true;
}

// The plug-in's log files ("<Name>_2024.log", "<Name> Updater.log") in its folder of the local
// application data, and their sizes.
std::map<fs::path, uintmax_t> FindLogs(const std::string& plugInName) {
    std::map<fs::path, uintmax_t> logs;
    if (plugInName.empty()) return logs;
    fs::path data;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = fs::path(home) / ".local" / "share";
    } else {
        return logs;
    }
    std::error_code ec;
    for (fs::recursive_directory_iterator it(data / plugInName, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && name.rfind(plugInName, 0) == 0 && it->path().extension() == ".log")
            logs[it->path()] = it->file_size(ec);
    }
    return logs;
}

void PrintNewLogLines(const std::map<fs::path, uintmax_t>& before, const std::map<fs::path, uintmax_t>& after) {
    for (const auto& [path, size] : after) {
        auto b = before.find(path);
        uintmax_t from = b == before.end() ? 0 : b->second;
        if (from > size) from = 0;  // the log was trimmed: all of it is new
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        std::string line;
        const bool several = after.size() > 1;
        while (std::getline(in, line)) {
            while (!line.empty() && line.back() == '\r') line.pop_back();
            std::cout << "log: " << (several ? path.filename().string() + ": " : "") << line << "\n";
        }
    }
}

// The short names the command line accepts for the menu actions.
std::string ActionName(const std::string& a) {
    std::string lower = a;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "project" || lower == "projects") return "Projects";
    if (lower == "about") return "About";
    return a;
}

// Lets the idle tasks run for ms: in real time, or on the scheduler's own clock at once.
void RunIdle(host::Session& session, uint64_t ms, bool virtualClock) {
    if (virtualClock) {
        session.Scheduler().Advance(ms);
    } else {
        session.Scheduler().RunRealTime(ms);
    }
}

// Runs one step of the scripted user at the top level (no dialog or alert is up).
bool RunStep(host::Session& session, const host::UserStep& step, bool virtualClock) {
    auto& t = session.GetTranscript();
    const std::string where = "step " + std::to_string(step.number) + " (" + step.kind + ")";
    if (step.kind == "action") {
        std::string err;
        if (session.DoAction(step.Arg("name"), err)) {
            host::RunOpenDialogs(session);  // dialogs the action left open take the next steps
            return true;
        }
        t.Add("error", where + ": " + err);
        return false;
    }
    if (step.kind == "host-dialog" || (host::IsDialogStep(step.kind) && host::OpenDialogCount(session) > 0)) {
        std::string err;
        if (host::RunDialogStep(session, step, err)) return true;
        t.Add("error", where + ": " + err);
        return false;
    }
    if (step.kind == "wait") {
        const long ms = std::strtol(step.Arg("ms", "0").c_str(), nullptr, 10);
        RunIdle(session, static_cast<uint64_t>(std::max(0L, ms)), virtualClock);
        return true;
    }
    if (step.kind == "answer-alert") {
        t.Add("error", where + ": no alert is up");
        return false;
    }
    static const char* kLater[] = {"press", "set-text", "choose", "tick", "cancel-dialog", "cancel-progress"};
    if (step.kind == "pick-file") {
        t.Add("error", where + ": no file chooser is up");
        return false;
    }
    const bool later = std::find(std::begin(kLater), std::end(kLater), step.kind) != std::end(kLater);
    t.Add("error", where + (later ? ": no dialog is up" : ": not a step this host knows"));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string plugInArg = "leafcraft", home, uiLanguage, sessionPath;
    std::vector<std::string> actions;
    long idleMs = 0;
    bool standIn = false, virtualClock = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--plugin") {
            if (!value(plugInArg)) return Usage("--plugin needs a name or path");
        } else if (a == "--home") {
            if (!value(home)) return Usage("--home needs a folder");
        } else if (a == "--ui-language") {
            if (!value(uiLanguage)) return Usage("--ui-language needs a code");
        } else if (a == "--action") {
            if (!value(v)) return Usage("--action needs a name");
            actions.push_back(v);
        } else if (a == "--idle-ms") {
            if (!value(v)) return Usage("--idle-ms needs a number");
            char* end = nullptr;
            idleMs = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end || idleMs < 0) return Usage("--idle-ms needs a number");
        } else if (a == "--standin") {
            standIn = true;
        } else if (a == "--virtual-clock") {
            virtualClock = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (sessionPath.empty()) {
            sessionPath = a;
        } else {
            return Usage("more than one session file");
        }
    }

    std::string err;
    if (!home.empty() && !SetHome(home, err)) {
        std::cerr << "headless-host: " << err << "\n";
        return 2;
    }
    SessionFile file;
    if (!sessionPath.empty() && !ReadSessionFile(sessionPath, file, err)) {
        std::cerr << "headless-host: cannot read the session file " << err << "\n";
        return 2;
    }
    if (standIn && home.empty()) return Usage("--standin needs --home (its override file goes on that Desktop)");
    if (!uiLanguage.empty()) file.uiLanguage = uiLanguage;
    if (!file.uiLanguage.empty() && !host::LanguageIdFromCode(file.uiLanguage))
        return Usage("unknown UI language " + file.uiLanguage);

    host::SessionSettings settings;
    if (!file.uiLanguage.empty()) settings.uiLanguage = file.uiLanguage;
    int status = 0;
    std::map<fs::path, uintmax_t> logsBefore, logsAfter;
    {
        host::Session session(settings);
        host::InstallDialogs(session);
        session.User().SetSteps(file.steps);
        auto& t = session.GetTranscript();
        t.SetListener([](const host::Transcript::Event& e) { std::cout << host::Transcript::Line(e) << std::endl; });
#ifdef PGX_HAVE_STANDIN
        std::unique_ptr<printservice::testing::StandIn> service;
        if (standIn) {
            service = std::make_unique<printservice::testing::StandIn>();
            const char* homeDir = std::getenv("HOME");
            if (!service->Start() || !homeDir || !service->WriteUrlOverrides(fs::path(homeDir) / "Desktop")) {
                std::cerr << "headless-host: cannot start the stand-in service\n";
                return 2;
            }
            t.Add("note", "stand-in service at " + service->Url());
        }
#else
        if (standIn) t.Add("note", "the stand-in service is not part of this build: running without it");
#endif

        const fs::path library = ResolvePlugIn(plugInArg);
        std::string name = library.stem().string();
        if (name.rfind("lib", 0) == 0) name = name.substr(3);
        logsBefore = FindLogs(name);
        if (!session.LoadPlugIn(library, err)) {
            std::cerr << "headless-host: " << err << "\n";
            return 2;
        }
        session.StartUp();
        for (const auto& a : actions) {
            if (!session.DoAction(ActionName(a), err)) {
                t.Add("error", "--action " + a + ": " + err);
                status = 1;
            }
            host::RunOpenDialogs(session);
        }
        while (auto step = session.User().TakeNext())
            if (!RunStep(session, *step, virtualClock)) status = 1;
        if (idleMs > 0) RunIdle(session, static_cast<uint64_t>(idleMs), virtualClock);
        host::RunOpenDialogs(session);
        // The plug-in's copy of the host code shares this list: what it built is here.
        if (host::DocumentList* docs = host::DocumentList::GetAppDocumentList()) {
            for (int32 i = 0; i < docs->GetDocCount(); ++i)
                host::RecordDocumentEvent("open at the end:", *docs->GetNthDoc(i));
        }
        session.ShutDown();
        host::CloseAllDialogs(session);
        session.UnloadPlugIns();
        if (host::DocumentList* docs = host::DocumentList::GetAppDocumentList()) docs->CloseAll();
        t.SetListener(nullptr);
        logsAfter = FindLogs(name);
    }
    PrintNewLogLines(logsBefore, logsAfter);
    return status;
}
