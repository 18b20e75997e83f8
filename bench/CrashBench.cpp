// Kills with SIGKILL at random moments: over a data update (unpack, swap, clean-up) and over
// changes of the remembered log-in. After each kill the next start runs (recovery and the
// sweep of interrupted writes) and the outcome is counted. The goal: 0 missing, 0 corrupt,
// 0 litter and 0 mismatched pairs. Before the kills, one uninterrupted run of each must do
// its work (the new data folder whole, the last log-in remembered), or the bench fails.
//
//   scripts/bench crash        (PGX_BENCH_CRASH_ROUNDS=300 rounds each, at most 60 s each)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "BenchHome.h"
#include "BenchKit.h"
#include "platform/Platform.h"
#include "platform/SecretStore.h"
#include "shared/PGXDataFolderSwap.h"
#include "shared/login/PGXRememberedLogIn.h"

namespace fs = std::filesystem;

namespace {

// Each data folder holds this many tables plus version.txt, so one update writes 201 files.
constexpr int kFiles = 200;

// A value atoi cannot read gives 0, so no kill rounds run. The loops call this again on every
// round.
int Rounds() {
    const char* v = std::getenv("PGX_BENCH_CRASH_ROUNDS");
    return v ? std::atoi(v) : 300;
}

std::string Read(const fs::path& p) {
    std::string s;
    platform::ReadFileBytes(p, s);
    return s;
}

void WritePlain(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

void MakeDataFolder(const fs::path& folder, const std::string& version) {
    fs::create_directories(folder / "tables");
    for (int i = 0; i < kFiles; ++i)
        WritePlain(folder / "tables" / ("t" + std::to_string(i) + ".txt"),
                   std::string(2000, static_cast<char>('a' + i % 26)) + version);
    WritePlain(folder / "version.txt", version);
}

// "old", "new", or "corrupt" (files of both, or missing ones).
std::string Classify(const fs::path& folder) {
    // Any version text other than exactly "1" or "2" counts as corrupt. Each table must then equal
    // 2000 copies of its letter followed by that same version. For example, t27 must hold 2000 'b'
    // then "2", so a table left from the other version fails.
    const std::string v = Read(folder / "version.txt");
    if (v != "1" && v != "2") return "corrupt";
    for (int i = 0; i < kFiles; ++i)
        if (Read(folder / "tables" / ("t" + std::to_string(i) + ".txt")) !=
            std::string(2000, static_cast<char>('a' + i % 26)) + v)
            return "corrupt";
    return v == "1" ? "old intact" : "new intact";
}

// Passed to RecoverDataFolder as its test of a whole folder, so an old intact folder passes as
// well as a new one.
bool Whole(const fs::path& folder) {
    return Classify(folder) != "corrupt";
}

// Anything beside the data folder.
bool HasLitter(const fs::path& folder, const std::string& keep) {
    std::error_code ec;
    // On an error, such as a missing folder, the iterator starts at its end, so the result is
    // false.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().filename() != keep) return true;
    return false;
}

// A file aside of an interrupted write (".<name>.XXXXXX").
bool HasAsideFiles(const fs::path& folder) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) {
        const std::string n = e.path().filename().string();
        // Matches a leading dot and a dot seven characters from the end, before a six-character
        // suffix. For example, ".prefs.ab12cd" has 13 characters and its second dot at index 6.
        if (n.size() > 8 && n[0] == '.' && n[n.size() - 7] == '.') return true;
    }
    return false;
}

// Runs work in a child, kills it after a random delay below maxMicros, waits for it.
template <class Work>
void KillDuring(Work work, std::mt19937& rng, int maxMicros) {
    const pid_t pid = fork();
    // _exit ends the child without running atexit handlers or flushing stdio buffers copied from
    // the parent.
    if (pid == 0) {
        work();
        _exit(0);
    }
    std::uniform_int_distribution<int> delay(0, maxMicros);
    // The delay may pass the work's own end. The child is not reaped until waitpid, so its pid
    // cannot be reused and the kill cannot reach another process.
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Microseconds one uninterrupted run of work takes in a child, so the kills spread over it.
template <class Work>
int Measure(Work work) {
    // The time includes the fork and the wait. The check fails the bench when the child did not
    // exit with 0.
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    benchkit::Require(WIFEXITED(status) && WEXITSTATUS(status) == 0,
                      "the uninterrupted run did not end normally");
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());
}

void Print(const char* what, const std::map<std::string, int>& counts, int rounds, double seconds) {
    std::printf("%s: %d rounds in %.1f s\n", what, rounds, seconds);
    for (const auto& [k, n] : counts) std::printf("  %-16s %d\n", k.c_str(), n);
}

void DataUpdate(const fs::path& root, std::mt19937& rng) {
    const pgx::DataFolderPlace place{root / "Leafcraft", "Tolva Data"};
    const fs::path zip = root / "Tolva_Data.zip";
    MakeDataFolder(root / "src" / "Tolva Data", "2");
    std::string err;
    benchkit::Require(platform::ZipFolder(root / "src" / "Tolva Data", zip, &err),
                      "cannot pack the archive: " + err);
    // Runs in a child: it unpacks the version "2" archive into staging and installs it over the
    // data folder, and these are the steps the kills interrupt.
    auto update = [&] {
        platform::UnzipToFolder(zip, place.Staging(), &err);
        pgx::InstallUnpackedDataFolder(place, place.Staging() / "Tolva Data", {});
    };
    fs::remove_all(place.parent);
    MakeDataFolder(place.Data(), "1");
    // Kills land up to 10 % past the measured run plus 100 us. A 5000 us run gives a span of 5600
    // us, so some rounds kill after the update has finished.
    const int span = Measure(update) * 11 / 10 + 100;
    benchkit::Require(Classify(place.Data()) == "new intact",
                      "the uninterrupted update did not install the new data");
    std::map<std::string, int> counts = {
        {"old intact", 0}, {"new intact", 0}, {"missing", 0}, {"corrupt", 0}, {"litter", 0}};
    const auto t0 = std::chrono::steady_clock::now();
    int rounds = 0;
    // Stops at the round count or after 60 s, whichever comes first, and rounds then holds how
    // many ran.
    for (; rounds < Rounds() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60); ++rounds) {
        fs::remove_all(place.parent);
        MakeDataFolder(place.Data(), "1");
        KillDuring(update, rng, span);
        pgx::RecoverDataFolder(place, Whole, {}, true);  // the next start
        // A round counts once under the outcome it left and may count again under litter, so
        // litter is extra to the outcome counts.
        if (!fs::exists(place.Data()))
            ++counts["missing"];
        else
            ++counts[Classify(place.Data())];
        if (HasLitter(place.parent, "Tolva Data")) ++counts["litter"];
    }
    Print("data update", counts, rounds,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    std::printf("  (one update of %d files takes about %d us)\n", kFiles + 1, span);
}

void LogInChange(const fs::path& root, std::mt19937& rng) {
    // The store kind is chosen before any PGXRememberedLogIn exists, and the forked children
    // inherit that choice.
    platform::SetSecretStoreForTesting(platform::SecretStoreKind::EncryptedFile);
    const fs::path prefs = root / "RememberMe.txt";
    PGXLogInEdition ed;
    // The key is ignored: the file holds a single value, the remembered user name, and getPref
    // always reports 0.
    ed.getPref = [&](const std::string&, std::string& v) {
        v = Read(prefs);
        return 0;
    };
    ed.setPref = [&](const std::string&, const std::string& v) {
        return platform::WriteFileAtomic(prefs, v) ? 0 : 1;
    };
    const std::map<std::string, std::string> passwords = {{"ann", "ann-secret"}, {"bob", "bob-secret"}};
    auto change = [&] {
        PGXRememberedLogIn rl(ed);
        for (int i = 0; i < 4; ++i) {
            // Alternates bob, ann, bob, ann, so an uninterrupted run ends with ann remembered.
            const std::string user = i % 2 ? "ann" : "bob";
            rl.UpdateAfterLogIn(user, passwords.at(user), true);
        }
    };
    // Remembers ann before timing, so the first kill round starts from a stored pair.
    PGXRememberedLogIn(ed).UpdateAfterLogIn("ann", "ann-secret", true);
    const int span = Measure(change) * 11 / 10 + 100;
    {
        std::string user, password;
        ed.getPref("RememberMe", user);
        benchkit::Require(
            user == "ann" && PGXRememberedLogIn(ed).ReadPassword(&password) == 0 && password == "ann-secret",
            "the uninterrupted log-in changes did not remember the last log-in");
    }
    std::map<std::string, int> counts = {
        {"matching pair", 0}, {"no password", 0}, {"mismatched pair", 0}, {"litter", 0}};
    const auto t0 = std::chrono::steady_clock::now();
    int rounds = 0;
    const fs::path store = root / ".config" / "pgx-platform";
    // The notes of files aside, which the next start drops with what they name.
    const fs::path notes = root / ".local" / "share" / "pgx-platform" / "aside-notes";
    // Unlike the data update, no round resets anything. Each kill lands on whatever the previous
    // round and its clean-up left.
    for (; rounds < Rounds() && std::chrono::steady_clock::now() - t0 < std::chrono::seconds(60); ++rounds) {
        KillDuring(change, rng, span);
        platform::RemoveNotedInterruptedWrites();  // the next start
        platform::RemoveInterruptedWrites(root);
        platform::RemoveInterruptedStoreWrites();
        std::string user, password;
        ed.getPref("RememberMe", user);
        PGXRememberedLogIn rl(ed);
        // A user with no readable password counts as no password. A password belonging to another
        // user, or a user not in the map, counts as mismatched.
        if (user.empty() || rl.ReadPassword(&password) != 0)
            ++counts["no password"];
        else if (passwords.count(user) && passwords.at(user) == password)
            ++counts["matching pair"];
        else
            ++counts["mismatched pair"];
        std::error_code ec;
        // is_empty sets ec when the notes folder does not exist, and that case counts as no notes
        // left.
        const bool notesLeft = !fs::is_empty(notes, ec) && !ec;
        if (HasAsideFiles(store) || HasAsideFiles(root) || notesLeft) ++counts["litter"];
    }
    Print("remembered log-in change", counts, rounds,
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
}

}  // namespace

int main() {
    return benchkit::Main("bench_crash", [] {
        BenchHome home;
        // Seeded from random_device, so each run kills at different moments. The log-in bench uses
        // the home root, where its preference file and store folders sit.
        std::mt19937 rng(std::random_device{}());
        DataUpdate(home.Root() / "data", rng);
        LogInChange(home.Root(), rng);
    });
}
