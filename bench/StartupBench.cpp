// Start-up of Leafcraft in the headless host with a log of 20,001 lines, which start-up cuts
// to its last 10,000 (load, register, Startup, Shutdown, unload), in pairs with the work
// start-up cannot avoid: read the log, write its last 10,000 lines aside, fsync, rename,
// fsync the folder. Every run is checked: the log holds the kept lines and no earlier one.
//
//   scripts/bench startup
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "BenchHome.h"
#include "BenchKit.h"
#include "host/HostSession.h"

namespace {

using benchkit::Require;

constexpr int kWritten = 20001;
constexpr int kKept = 10000;

void WriteLog(const std::filesystem::path& p) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (int i = 1; i <= kWritten; ++i) out << benchkit::BenchLogLine(i);
    Require(static_cast<bool>(out), "cannot write the log");
}

double StartUp(const std::filesystem::path& log) {
    WriteLog(log);
    benchkit::Stopwatch sw;
    {
        host::SessionSettings settings;
        host::Session session(settings);
        std::string err;
        Require(session.LoadPlugIn(LEAFCRAFT_LIBRARY, err), "the plug-in did not load: " + err);
        session.StartUp();
        session.ShutDown();
        session.UnloadPlugIns();
    }
    const double seconds = sw.Seconds();
    benchkit::RequireLogTrimmed(log, kWritten, kKept);
    return seconds;
}

// The unavoidable work: the whole log read, its last lines written aside and made durable.
double TrimByHand(const std::filesystem::path& log) {
    WriteLog(log);
    benchkit::Stopwatch sw;
    std::string bytes;
    {
        const int fd = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
        Require(fd >= 0, "cannot open the log");
        char buf[65536];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
        ::close(fd);
    }
    size_t from = bytes.size();
    for (int lines = 0; from > 0;) {
        if (bytes[from - 1] == '\n' && ++lines > kKept) break;
        --from;
    }
    const std::filesystem::path aside = log.string() + ".aside";
    const int out = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = out >= 0 && ::write(out, bytes.data() + from, bytes.size() - from) ==
                              static_cast<ssize_t>(bytes.size() - from);
    ok = ok && ::fsync(out) == 0;
    if (out >= 0) ok = ::close(out) == 0 && ok;
    ok = ok && ::rename(aside.c_str(), log.c_str()) == 0;
    const int dir = ::open(log.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && dir >= 0 && ::fsync(dir) == 0;
    if (dir >= 0) ::close(dir);
    const double seconds = sw.Seconds();
    Require(ok, "the reference could not write the trimmed log");
    benchkit::RequireLogTrimmed(log, kWritten, kKept);
    return seconds;
}

void Bench() {
    BenchHome home;
    const auto log = home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log";
    const benchkit::Figure figure{"start-up with a 20,001-line log vs its unavoidable work", false, 2.0};
    const auto ratios = benchkit::RunPairs({figure}, benchkit::PairCount(), 1, [&] { return StartUp(log); },
                                           {[&] { return TrimByHand(log); }});
    benchkit::Report(std::cout, figure, ratios[0], benchkit::SecondsText);
}

}  // namespace

int main() {
    return benchkit::Main("bench_startup", Bench);
}
