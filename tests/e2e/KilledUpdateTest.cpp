// headless-host killed with SIGKILL in the middle of a data update, then run again offline:
// the project dialog still opens with a data folder, and nothing is left beside it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/HostRun.h"
#include "support/TempHome.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using testsupport::HasLine;

// Starts headless-host with its output dropped; kills it with SIGKILL as soon as a name
// beginning with prefix appears in folder. True when the kill came before the run ended.
bool RunAndKillWhenSeen(const std::vector<std::string>& args, const fs::path& folder, const std::string& prefix) {
    const int in = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (in < 0 || inotify_add_watch(in, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) return false;
    std::vector<std::string> all = {HEADLESS_HOST};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        close(in);
        return false;
    }
    bool killed = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!killed && std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            close(in);
            return false;
        }
        pollfd p{in, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        alignas(inotify_event) char buf[4096];
        const ssize_t n = read(in, buf, sizeof buf);
        for (ssize_t off = 0; off < n;) {
            const auto* ev = reinterpret_cast<const inotify_event*>(buf + off);
            if (ev->len > 0 && std::string(ev->name).rfind(prefix, 0) == 0) killed = true;
            off += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
        }
        if (killed) kill(pid, SIGKILL);
    }
    if (!killed) kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(in);
    return killed;
}

TEST(KilledUpdateTest, AKillDuringADataUpdateStillLeavesADataFolderForAnOfflineRun) {
    testsupport::TempHome home;
    const fs::path dir = home.Root() / "user";
    const fs::path support = dir / ".local" / "share" / "Leafcraft";
    const fs::path install = home.Root() / "install.json", update = home.Root() / "update.json",
                   offline = home.Root() / "offline.json";
    testsupport::WriteFile(install, R"({"steps": [{"do": "answer-alert", "button": "1"}, {"do": "cancel-dialog"}]})");
    // The first answer goes to the debug-URL notice, the second says yes to the update.
    testsupport::WriteFile(update, R"({"steps": [{"do": "answer-alert", "button": "1"},
        {"do": "answer-alert", "button": "1"}, {"do": "cancel-dialog"}]})");
    testsupport::WriteFile(offline, R"({"steps": [{"do": "cancel-dialog"}]})");
    const auto first = testsupport::RunProgram(
        HEADLESS_HOST, {"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project", install.string()});
    if (testsupport::WithoutStandIn(first)) GTEST_SKIP() << "built without the stand-in";
    ASSERT_TRUE(fs::is_directory(support / "Tolva Data")) << first.out;

    // Killed at each of the update's folder steps in turn: while unpacking, and as the new
    // folder is put in place.
    for (const std::string moment : {".Tolva Data.staging", ".Tolva Data.new"}) {
        // An older data version makes the service offer a required data update.
        testsupport::WriteFile(support / "Tolva Data" / "version.txt", "0");
        const bool killed = RunAndKillWhenSeen(
            {"--home", dir.string(), "--standin", "--virtual-clock", "--action", "project", update.string()}, support,
            moment);
        EXPECT_TRUE(killed) << moment << ": the update ended before the kill";

        // The next run, offline, finds a whole data folder: the new one, with which the project
        // dialog opens, or the old one, for which the service's required update is asked for
        // again (not the question for missing or damaged data files).
        const auto again = testsupport::RunProgram(
            HEADLESS_HOST, {"--home", dir.string(), "--virtual-clock", "--action", "project", offline.string()});
        const std::string version = testsupport::ReadFile(support / "Tolva Data" / "version.txt");
        EXPECT_FALSE(version.empty()) << moment;
        EXPECT_EQ(again.out.find("missing or damaged"), std::string::npos) << moment << "\n" << again.out;
        if (version != "0")
            EXPECT_TRUE(HasLine(again.out, "dialog: open VIEW 4900 of 0x16F100 (Projects)")) << moment << "\n"
                                                                                             << again.out;
        else
            EXPECT_NE(again.out.find("A required update of the Tolva data files"), std::string::npos)
                << moment << "\n" << again.out;
        for (const auto& e : fs::directory_iterator(support))
            EXPECT_NE(e.path().filename().string().rfind(".", 0), 0u) << moment << ": left over " << e.path();
    }
}

}  // namespace
