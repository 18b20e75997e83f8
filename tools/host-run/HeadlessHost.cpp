// headless-host: loads a plug-in library into the headless host, registers and starts it,
// runs menu actions and the steps of a session file, shuts it down and prints what happened.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SessionFile.h"
#include "host/DialogHost.h"
#include "host/Document.h"
#include "host/HostSession.h"
#include "host/ScriptEngine.h"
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
  --plugin NAME|PATH       the plug-in: the name of one built here (leafcraft: lib<Name>.so beside
                           this program's build) or the path of a library (default leafcraft);
                           repeatable, each loaded in order into the one session (then an action
                           is best named by its ID, such as 0x184600)
  --home DIR               run with HOME (and XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DESKTOP_DIR
                           beneath it) set to DIR; DIR is made when missing, with the folders an
                           installed host has (its PDF settings folder in XDG_CONFIG_HOME)
  --ui-language CODE       the host's UI language: enUS, deDE, frFR, esES, ptBR, nlNL, itIT (the
                           plug-ins' languages), or another of the host's (enGB, jaJP, ...: the
                           plug-ins show English); wins over the session file's "ui-language"
  --action NAME            runs a menu action (about, project, or an action's name or ID in
                           hexadecimal "0x16F100" or decimal);
                           repeatable, run in order before the session file's steps; a dialog
                           the action leaves open takes the session file's dialog steps
  --idle-ms N              lets idle tasks run for N ms of real time before shutting down
                           (0 to 2147483647)
  --virtual-clock          --idle-ms and the session file's wait steps move the idle tasks' clock
                           forward at once instead of waiting in real time, and the plug-ins'
                           pauses (between upload status polls, before a resend) pass at once
  --standin                starts the local stand-in service (HTTPS on 127.0.0.1) and points the
                           plug-in at it with the URL override file on DIR's Desktop (needs --home)
  --verbose                prints every registration record (else one line counts them)
  --help                   this text

The session file is described in README.md (section "headless-host").
exit status: 0 done; 1 an action or step failed or was refused; 2 the plug-in or the session
file could not be loaded (the session file is checked whole before the plug-in loads); 64 bad
command line, or an action name (of --action or a session's action step) that more than one
loaded plug-in answers to.
)";

int Usage(const std::string& why) {
    std::cerr << "headless-host: " << why << "\n" << "run headless-host --help for the options\n";
    return 64;
}

// The folder of the running program, read from the /proc/self/exe link; when the link cannot be
// read the path is empty, and the plug-in search that builds on it then looks in "../../plugins"
// relative to the current folder.
fs::path ExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// A plug-in name (no "/", no ".so") is the library lib<Name>.so of the build this program belongs
// to, found whatever the case of the name; anything else is the path of a library.
fs::path ResolvePlugIn(const std::string& arg, std::string& err) {
    // A "/" anywhere or a ".so" ending makes the argument a path, returned as given without
    // checking that it exists; e.g. "./libFoo.so" and "Foo.so" are paths, while "Foo" is a name.
    if (arg.find('/') != std::string::npos || (arg.size() > 3 && arg.compare(arg.size() - 3, 3, ".so") == 0))
        return fs::path(arg);
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    // Matching ignores case: the wanted name and each directory entry are both lowered, so "Foo"
    // finds "libFoo.so" and "libfoo.so" alike.
    const std::string want = "lib" + lower(arg) + ".so";
    std::error_code ec;
    std::string known;
    // Searches two folders in order: the plugins folder two levels above the program, then the
    // compile-time PGX_PLUGIN_DIR. A folder that cannot be listed gives no entries.
    for (const fs::path& dir : {ExecutableDir() / ".." / ".." / "plugins", fs::path(PGX_PLUGIN_DIR)}) {
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // The first matching regular file wins and is returned with its symlinks resolved as
            // far as they exist.
            if (lower(name) == want && it->is_regular_file(ec)) return fs::weakly_canonical(it->path(), ec);
            // Each other lib*.so seen is added to the error message without its "lib" and ".so";
            // e.g. "libBar.so" adds "Bar".
            if (name.rfind("lib", 0) == 0 && it->path().extension() == ".so" && known.find(name) == std::string::npos)
                known += (known.empty() ? "" : ", ") + name.substr(3, name.size() - 6);
        }
        // The second folder is searched only when the first held no lib*.so at all. If the first
        // folder has libraries but not the wanted one, the search stops there, so the names listed
        // all come from one folder.
        if (!known.empty()) break;
    }
    // Reached only when no library matched. The empty path returned is how the caller recognises
    // the failure and prints err.
    err = "no plug-in named " + arg + " in this build" + (known.empty() ? "" : " (there: " + known + ")") +
          "; give the path of a library";
    return {};
}

// Makes the home folder and the folders beneath it, then points HOME and the three XDG variables
// at them, so the plug-in and FindLogs resolve their per-user folders there. Returns false with
// err at the first folder that cannot be made.
bool SetHome(const fs::path& home, std::string& err) {
    std::error_code ec;
    // Made absolute so that the environment values do not depend on whichever folder is current
    // when they are later read.
    const fs::path abs = fs::absolute(home, ec);
    const fs::path data = abs / ".local" / "share", config = abs / ".config", desktop = abs / "Desktop";
    // The host application's PDF settings folder, which an installed host always has: plug-ins
    // put their PDF export presets there.
    const fs::path pdfSettings = config / "Adobe" / "Adobe PDF" / "Settings";
    for (const fs::path& d : {abs, data, config, desktop, pdfSettings}) {
        // An existing folder is not an error. Success is judged by is_directory afterwards, not by
        // what create_directories returns.
        fs::create_directories(d, ec);
        if (!fs::is_directory(d, ec)) {
            err = "cannot make the folder " + d.string();
            return false;
        }
    }
    // Set only after every folder exists, so a failure leaves the environment unchanged. The final
    // 1 overwrites any value already set.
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
    // With no name there is no folder to search, so the result is empty.
    if (plugInName.empty()) return logs;
    fs::path data;
    // XDG_DATA_HOME, whether set by SetHome or inherited, wins over HOME/.local/share. With
    // neither variable set, no logs are found.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        data = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        data = fs::path(home) / ".local" / "share";
    } else {
        return logs;
    }
    std::error_code ec;
    // Walks <data>/<name> recursively and skips folders it may not read. A missing folder sets ec,
    // so the map comes back empty.
    for (fs::recursive_directory_iterator it(data / plugInName, fs::directory_options::skip_permission_denied, ec),
         end;
         !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Keeps only regular files whose name starts with the plug-in name and ends in .log; e.g.
        // for "Foo", "Foo Updater.log" counts but "Bar.log" does not. The size is the one at the
        // moment of the walk.
        if (it->is_regular_file(ec) && name.rfind(plugInName, 0) == 0 && it->path().extension() == ".log")
            logs[it->path()] = it->file_size(ec);
    }
    return logs;
}

// Where each log stood before the run: its size and its last bytes, so that the lines written
// during the run are found even after start-up trimmed the log.
struct LogMark {
    // The log's length in bytes when it was marked.
    uintmax_t size = 0;
    // The log's last bytes, at most kTailBytes of them, or the whole log when it is shorter. After
    // the run this text is looked for again.
    std::string tail;
};
// Caps the tail kept per log; e.g. a log of 10000 bytes keeps bytes 5904 to 9999.
constexpr size_t kTailBytes = 4096;

// Reads the whole file as raw bytes. A file that cannot be opened reads as an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The size kept is the number of bytes actually read rather than the size FindLogs reported, so
// size and tail always describe the same content.
std::map<fs::path, LogMark> MarkLogs(const std::map<fs::path, uintmax_t>& logs) {
    std::map<fs::path, LogMark> marks;
    for (const auto& [path, size] : logs) {
        const std::string bytes = ReadAll(path);
        marks[path] = {bytes.size(), bytes.substr(bytes.size() > kTailBytes ? bytes.size() - kTailBytes : 0)};
    }
    return marks;
}

// For each log found after the run, prints only what was written during the run, one "log: " line
// per line of text. The file name is added when more than one log exists.
void PrintNewLogLines(const std::map<fs::path, LogMark>& before, const std::map<fs::path, uintmax_t>& after) {
    for (const auto& [path, size] : after) {
        const std::string bytes = ReadAll(path);
        // Starts at 0: a log that is new, was empty before, or no longer contains its old tail is
        // printed whole.
        size_t from = 0;
        if (auto b = before.find(path); b != before.end() && !b->second.tail.empty()) {
            const LogMark& m = b->second;
            const size_t tailAt = static_cast<size_t>(m.size) - m.tail.size();
            // Appended case: the log is at least as long as before and its old tail still sits at
            // the same place, so everything past the old size is new. E.g. old size 10000 with
            // bytes 5904 to 9999 unchanged and the log now 10300 bytes: bytes 10000 onward are
            // printed.
            if (bytes.size() >= m.size && bytes.compare(tailAt, m.tail.size(), m.tail) == 0) {
                from = static_cast<size_t>(m.size);  // appended to
            } else if (const size_t at = bytes.rfind(m.tail); at != std::string::npos) {
                from = at + m.tail.size();  // trimmed: what follows the old end is new
            }
        }
        std::istringstream in(bytes.substr(from));
        std::string line;
        const bool several = after.size() > 1;
        while (std::getline(in, line)) {
            while (!line.empty() && line.back() == '\r') line.pop_back();
            std::cout << "log: " << (several ? path.filename().string() + ": " : "") << line << "\n";
        }
    }
}

// A version text "2.10.7.0d37" (plug-in version, "d", data version) in a shown text, labelled.
std::string VersionNote(const std::string& text) {
    static const std::regex version(R"(\b(\d+\.\d+\.\d+\.\d+)d(\d+)\b)");
    std::smatch m;
    if (!std::regex_search(text, m, version)) return "";
    return m.str(0) + " is plug-in " + m.str(1) + ", data " + m.str(2);
}

// The short names the command line accepts for the menu actions.
std::string ActionName(const std::string& a) {
    // Matching ignores case: "PROJECT" and "projects" give "Projects", and "ABOUT" gives "About".
    // Anything else, such as "0x16F100" or an action's name, passes through with its case kept.
    std::string lower = a;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "project" || lower == "projects") return "Projects";
    if (lower == "about") return "About";
    return a;
}

// Lets the idle tasks run for ms: in real time, or on the scheduler's own clock at once.
void RunIdle(host::Session& session, uint64_t ms, bool virtualClock) {
    // With the virtual clock the scheduler's clock jumps ms ahead without waiting; otherwise the
    // idle tasks run while real time passes.
    if (virtualClock) {
        session.Scheduler().Advance(ms);
    } else {
        session.Scheduler().RunRealTime(ms);
    }
}

// The folder of the session file (run-script steps name their files from it).
fs::path& SessionFolder() {
    // A function-local static: one folder for the whole run, empty until main sets it. With no
    // session file, a relative run-script path therefore resolves against the current folder.
    static fs::path folder;
    return folder;
}

// Runs one step of the scripted user at the top level (no dialog or alert is up).
bool RunStep(host::Session& session, const host::UserStep& step, bool virtualClock) {
    // Each branch either returns true or adds an "error" line headed "step N (kind)" and returns
    // false. The caller turns false into exit status 1.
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
    if (step.kind == "quit") {
        // Quitting ends the session, so main's step loop stops and reports any later steps as not
        // done.
        t.Add("user", "quit");
        host::EndSession(session);
        return true;
    }
    // host-dialog steps always go to the dialog host. Other dialog steps go there only while a
    // dialog is open; with none open they fall through to the error at the end.
    if (step.kind == "host-dialog" || (host::IsDialogStep(step.kind) && host::OpenDialogCount(session) > 0)) {
        std::string err;
        if (host::RunDialogStep(session, step, err)) return true;
        t.Add("error", where + ": " + err);
        return false;
    }
    if (step.kind == "run-script") {
        // The user runs a script of their own in the host (a path relative to the session
        // file's folder); it works on the host's documents like any other script.
        fs::path file = step.Arg("file");
        // A relative path is taken from the session file's folder, not from the current one.
        if (file.is_relative()) file = SessionFolder() / file;
        const ErrorCode code = host::ScriptEngine::Instance().RunFileInEngine(PMString("main"), IDFile(file));
        // A zero code is success. Any other code records the engine's last error text.
        if (code == 0) {
            t.Add("script", "ran " + file.filename().string());
            return true;
        }
        t.Add("error", where + ": " + file.filename().string() + ": " + host::ScriptEngine::Instance().GetLastErrorText());
        return false;
    }
    if (step.kind == "wait") {
        // The ms argument defaults to "0", and text that is not a number also reads as 0. A
        // negative value is clamped to 0 and a fraction is rounded up, so "2.5" waits 3 ms.
        const double ms = std::strtod(step.Arg("ms", "0").c_str(), nullptr);
        RunIdle(session, static_cast<uint64_t>(std::ceil(std::max(0.0, ms))), virtualClock);
        return true;
    }
    // Any other kind ends here. The text after the first space of StepNeeds' answer fills the
    // error "no ... is up"; an empty answer means the kind is unknown.
    std::string needs = StepNeeds(step.kind);
    if (step.args.count("widget")) needs += " with widget " + step.Arg("widget");
    t.Add("error", where + (needs.empty() ? ": not a step this host knows" : ": no " + needs.substr(needs.find(' ') + 1) + " is up"));
    return false;
}

// Ctrl-C or SIGTERM during a run: the temporary folder of the stand-in service is removed, then
// the program ends as the signal says. The handler only writes the signal's number into a pipe;
// a thread of its own removes the folder (nothing of that is safe inside a signal handler). A
// signal the run was started with ignored stays ignored.
class RemoveOnSignal {
public:
    RemoveOnSignal() {
        // If the pipe cannot be made, no handler is installed and no thread starts, so the
        // destructor then returns at once.
        if (pipe2(fPipe, O_CLOEXEC) != 0) return;
        gPipe = fPipe[1];
        for (size_t i = 0; i < std::size(kSignals); ++i) {
            struct sigaction now {};
            now.sa_handler = OnSignal;
            sigemptyset(&now.sa_mask);
            now.sa_flags = SA_RESTART;
            // Reads the current action first. A signal that is already ignored is left alone and
            // its fInstalled entry stays false, so the destructor does not touch it.
            if (sigaction(kSignals[i], nullptr, &fBefore[i]) == 0 && fBefore[i].sa_handler != SIG_IGN)
                fInstalled[i] = sigaction(kSignals[i], &now, nullptr) == 0;
        }
        // The watcher thread blocks on the pipe until either a signal number or the destructor's 0
        // byte arrives.
        fWatcher = std::thread([this] { Watch(); });
    }
    ~RemoveOnSignal() {
        if (!fWatcher.joinable()) return;
        // Restores the earlier handlers before waking the watcher, so a signal arriving from here
        // on takes its old action instead of writing into a pipe that is about to close.
        for (size_t i = 0; i < std::size(kSignals); ++i)
            if (fInstalled[i]) sigaction(kSignals[i], &fBefore[i], nullptr);
        // 0 is never a signal number, so the watcher reads it as "stop" and returns without
        // removing anything. The write is retried when a signal interrupts it.
        const unsigned char stop = 0;
        while (write(fPipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        fWatcher.join();
        // Cleared before the descriptors close, so OnSignal never writes to a closed or reused
        // descriptor.
        gPipe = -1;
        close(fPipe[0]);
        close(fPipe[1]);
    }
    RemoveOnSignal(const RemoveOnSignal&) = delete;
    RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;

    void SetFolder(const fs::path& folder) {
        // Taken under the mutex because the watcher thread reads fFolder when a signal arrives.
        std::lock_guard lock(fMutex);
        fFolder = folder;
    }

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM};
    // The handler can reach only static data, hence volatile sig_atomic_t. Only one instance works
    // at a time, since a second would overwrite this value.
    static inline volatile sig_atomic_t gPipe = -1;

    // Does only async-signal-safe work: one write of the signal number as a byte. errno is saved
    // and restored so the interrupted code sees its own value.
    static void OnSignal(int sig) {
        const int saved = errno;
        const unsigned char n = static_cast<unsigned char>(sig);
        if (gPipe >= 0) (void)!write(gPipe, &n, 1);
        errno = saved;
    }

    // Returns on a read error, on end of file, or on the 0 byte from the destructor. A real signal
    // number goes on to the cleanup.
    void Watch() {
        unsigned char sig = 0;
        ssize_t got;
        while ((got = read(fPipe[0], &sig, 1)) < 0 && errno == EINTR) {
        }
        if (got != 1 || sig == 0) return;
        {
            std::lock_guard lock(fMutex);
            std::error_code ec;
            // Removed under the lock so SetFolder cannot change the folder halfway through.
            // Removal errors are ignored.
            if (!fFolder.empty()) fs::remove_all(fFolder, ec);
        }
        // Restores the default action and raises the signal again, so the process ends just as the
        // signal would have ended it, with the matching wait status.
        signal(sig, SIG_DFL);
        raise(sig);
    }

    int fPipe[2] = {-1, -1};
    // The actions in force before construction, restored by the destructor.
    struct sigaction fBefore[std::size(kSignals)] {};
    // Which of kSignals this object replaced; only those are restored.
    bool fInstalled[std::size(kSignals)] = {};
    std::thread fWatcher;
    std::mutex fMutex;
    fs::path fFolder;
};

// A number for the command line: digits only, from 0 to max.
bool ParseCount(const std::string& v, uint64_t max, uint64_t& out) {
    // At most 19 digits, so stoull cannot overflow, because every 19-digit number is below 2^64.
    // E.g. "007" reads as 7, while "", "-1" and "1e3" are refused.
    if (v.empty() || v.size() > 19 || !std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    out = std::stoull(v);
    return out <= max;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> plugInArgs;
    std::string home, uiLanguage, sessionPath;
    std::vector<std::string> actions;
    uint64_t idleMs = 0;
    bool standIn = false, virtualClock = false, verbose = false;
    // Checked by name below, so a second --home, for example, exits with status 64.
    std::vector<std::string> given;  // options that take one value and may come once
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the value is never
        // read as an option or a session file. Returns false when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // Only these three options may appear once. --plugin and --action repeat and collect
        // values, and the flags may repeat harmlessly.
        if (a == "--home" || a == "--ui-language" || a == "--idle-ms") {
            if (std::find(given.begin(), given.end(), a) != given.end()) return Usage(a + " is given twice");
            given.push_back(a);
        }
        std::string v;
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--plugin") {
            if (!value(v) || v.empty()) return Usage("--plugin needs a name or path");
            plugInArgs.push_back(v);
        } else if (a == "--home") {
            if (!value(home) || home.empty()) return Usage("--home needs a folder");
        } else if (a == "--ui-language") {
            if (!value(uiLanguage)) return Usage("--ui-language needs a code");
            // Checked now, so an unknown code fails with status 64 before anything is loaded.
            if (!host::LanguageIdFromCode(uiLanguage)) return Usage("unknown UI language \"" + uiLanguage + "\" (the host's languages: " + host::LanguageCodes() + ")");
        } else if (a == "--action") {
            if (!value(v) || v.empty()) return Usage("--action needs a name");
            actions.push_back(v);
        } else if (a == "--idle-ms") {
            if (!value(v) || !ParseCount(v, kMaxWaitMs, idleMs))
                return Usage("--idle-ms needs a number of milliseconds from 0 to " + std::to_string(kMaxWaitMs));
        } else if (a == "--standin") {
            standIn = true;
        } else if (a == "--virtual-clock") {
            virtualClock = true;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (!a.empty() && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (a.empty()) {
            return Usage("an empty session file name");
        } else if (sessionPath.empty()) {
            sessionPath = a;
        } else {
            return Usage("more than one session file");
        }
    }
    if (standIn && home.empty()) return Usage("--standin needs --home (its override file goes on that Desktop)");

    // Everything that can be checked is checked before anything is made or loaded.
    std::string err;
    SessionFile file;
    // The session file is read and checked whole here, before any plug-in loads. A bad file exits
    // with status 2.
    if (!sessionPath.empty() && !ReadSessionFile(sessionPath, file, err)) {
        std::cerr << "headless-host: bad session file " << err << "\n";
        return 2;
    }
    if (!sessionPath.empty()) {
        std::error_code ec;
        // Made absolute so that run-script paths keep pointing at the file's folder. A failure
        // leaves the folder empty.
        SessionFolder() = fs::absolute(fs::path(sessionPath), ec).parent_path();
    }
    // The command line's language replaces the session file's.
    if (!uiLanguage.empty()) file.uiLanguage = uiLanguage;
    if (plugInArgs.empty()) plugInArgs.push_back("leafcraft");
    std::vector<fs::path> libraries;
    for (const std::string& plugInArg : plugInArgs) {
        // Every plug-in is resolved before anything is made, so one bad name exits with status 2
        // and leaves no folders or environment changes behind.
        libraries.push_back(ResolvePlugIn(plugInArg, err));
        if (libraries.back().empty()) {
            std::cerr << "headless-host: " << err << "\n";
            return 2;
        }
    }
    // Done before the session exists, so the plug-in sees the new HOME and XDG folders from its
    // first call.
    if (!home.empty() && !SetHome(home, err)) {
        std::cerr << "headless-host: " << err << "\n";
        return 2;
    }

    host::SessionSettings settings;
    if (!file.uiLanguage.empty()) settings.uiLanguage = file.uiLanguage;
    settings.virtualClock = virtualClock;
    int status = 0;
    std::map<fs::path, LogMark> logsBefore;
    std::map<fs::path, uintmax_t> logsAfter;
    // The registration records are counted into one line unless --verbose; the count is
    // printed before the next other event.
    size_t registered = 0;
    // Prints the pending count of registration records as one line and resets it. It is called
    // before any other event and after each plug-in loads, so the count appears in its place in
    // the output.
    auto flushRegistered = [&registered] {
        if (registered == 0) return;
        std::cout << "register: " << registered << (registered == 1 ? " implementation" : " implementations")
                  << " (--verbose lists them)" << std::endl;
        registered = 0;
    };
    {
        host::Session session(settings);
        host::InstallDialogs(session);
        session.User().SetSteps(file.steps);
        auto& t = session.GetTranscript();
        t.SetListener([&](const host::Transcript::Event& e) {
            // Registration records are counted instead of printed unless --verbose is given. A
            // record containing "(refused" always prints.
            if (!verbose && e.kind == "register" && e.text.find("(refused") == std::string::npos) {
                ++registered;
                return;
            }
            flushRegistered();
            std::cout << host::Transcript::Line(e) << std::endl;
            // A dialog that shows a version text gets an extra "note:" line that splits the
            // version into its parts.
            if (e.kind == "dialog" && e.text.find(" shows ") != std::string::npos) {
                if (std::string note = VersionNote(e.text); !note.empty()) std::cout << "note: " << note << std::endl;
            }
        });
#ifdef PGX_HAVE_STANDIN
        std::unique_ptr<RemoveOnSignal> removeOnSignal;  // outlives the service
        std::unique_ptr<printservice::testing::StandIn> service;
        if (standIn) {
            // Created before the service, so it is destroyed after it. The folder is set right
            // away, so Ctrl-C during Start removes the service's folder too.
            removeOnSignal = std::make_unique<RemoveOnSignal>();
            service = std::make_unique<printservice::testing::StandIn>();
            removeOnSignal->SetFolder(service->Folder());
            // HOME is the folder from --home, which --standin requires; the URL override files go
            // on its Desktop.
            const char* homeDir = std::getenv("HOME");
            if (!service->Start() || !homeDir || !service->WriteUrlOverrides(fs::path(homeDir) / "Desktop") ||
                !service->WriteWallArtUrlOverrides(fs::path(homeDir) / "Desktop")) {
                std::cerr << "headless-host: cannot start the stand-in service\n";
                return 2;
            }
            t.Add("note", "stand-in service at " + service->Url());
        }
#else
        if (standIn) t.Add("note", "the stand-in service is not part of this build: running without it");
#endif

        std::vector<std::string> names;
        for (const fs::path& library : libraries) {
            // "libFoo.so" gives "Foo", the name used to find the plug-in's log folder and log
            // files.
            std::string name = library.stem().string();
            if (name.rfind("lib", 0) == 0) name = name.substr(3);
            names.push_back(name);
            // The logs are marked before the library loads, so start-up's trimming or writing is
            // caught. insert keeps the first mark when two plug-ins share a log.
            for (auto& mark : MarkLogs(FindLogs(name))) logsBefore.insert(mark);
            const bool loaded = session.LoadPlugIn(library, err);
            // Flushed after each load, so each plug-in's registration count prints before its load
            // error or its next events.
            flushRegistered();
            if (!loaded) {
                std::cerr << "headless-host: " << err << "\n";
                return 2;
            }
        }
        // A name that more than one loaded plug-in answers to names no one action: refused
        // before anything runs.
        for (const auto& a : actions)
            if (const std::string why = session.AmbiguousAction(ActionName(a)); !why.empty())
                return Usage("--action " + a + ": " + why);
        // The session file's action steps are checked as well, so an ambiguous name exits with
        // status 64 before start-up.
        for (const host::UserStep& step : file.steps) {
            if (step.kind != "action") continue;
            if (const std::string why = session.AmbiguousAction(step.Arg("name")); !why.empty())
                return Usage("step " + std::to_string(step.number) + " (action): " + why);
        }
        // Start-up runs once, after every plug-in is loaded and every check has passed.
        session.StartUp();
        for (const auto& a : actions) {
            // A failed action still lets the remaining actions run, and open dialogs are run after
            // each one, failed or not.
            if (!session.DoAction(ActionName(a), err)) {
                t.Add("error", "--action " + a + ": " + err);
                status = 1;
            }
            host::RunOpenDialogs(session);
        }
        // Steps are taken one at a time from the same queue the dialogs read from, so dialogs
        // consume the dialog steps they need. The loop ends at a quit or when no steps remain.
        while (!host::SessionEnded(session)) {
            auto step = session.User().TakeNext();
            if (!step) break;
            if (!RunStep(session, *step, virtualClock)) status = 1;
        }
        // A quit ends the session: what follows it is not done.
        while (auto step = session.User().TakeNext()) {
            t.Add("error", "step " + std::to_string(step->number) + " (" + step->kind + "): the user has quit");
            status = 1;
        }
        // Idle time comes after every step, then any dialog it opened is run.
        if (idleMs > 0) RunIdle(session, idleMs, virtualClock);
        host::RunOpenDialogs(session);
        // The plug-in's copy of the host code shares this list: what it built is here.
        if (host::DocumentList* docs = host::DocumentList::GetAppDocumentList()) {
            // Each document still open is recorded before shut-down closes it.
            for (int32 i = 0; i < docs->GetDocCount(); ++i)
                host::RecordDocumentEvent("open at the end:", *docs->GetNthDoc(i));
        }
        // End of session, shut-down, dialog closing, unloading and closing documents happen in
        // this order, so every observer hears of the end while the plug-ins are still loaded.
        host::EndSession(session);  // the session's observers hear of its end
        session.ShutDown();
        host::CloseAllDialogs(session);
        session.UnloadPlugIns();
        if (host::DocumentList* docs = host::DocumentList::GetAppDocumentList()) docs->CloseAll();
        // Refused steps are reported once, together, and make the exit status 1.
        if (const std::vector<int> refused = session.User().RefusedSteps(); !refused.empty()) {
            std::string list;
            for (int n : refused) list += (list.empty() ? "" : ", ") + std::to_string(n);
            t.Add("error", (refused.size() == 1 ? "step " : "steps ") + list + (refused.size() == 1 ? " was" : " were") +
                               " refused (see the user lines above)");
            status = 1;
        }
        flushRegistered();
        // The listener is removed so that events raised while the session is destroyed are not
        // printed.
        t.SetListener(nullptr);
        // The logs are found again after unloading, so the lines written during shut-down are
        // included.
        for (const std::string& name : names)
            for (auto& log : FindLogs(name)) logsAfter.insert(log);
    }
    // Printed after the session's scope closes, so the log lines always follow every event line.
    PrintNewLogLines(logsBefore, logsAfter);
    return status;
}
