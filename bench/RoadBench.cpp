// The whole upload road of a 200-page book, as a user runs it: headless-host with the book
// plug-in against the stand-in service (in a process of its own, so that what it stored can
// be checked after the road), in a fresh home. The session builds the templates
// and presses Upload; every line headless-host prints is stamped when it arrives, and the
// time from the Upload press to the book's page is split into the road's phases so that the
// slowest one shows. Also the size of both PDFs, the upload's throughput and the peak
// resident memory of the host process. The run fails (no figure) unless headless-host
// exited 0, the book's page opened and the stand-in holds both exported PDFs whole.
//
//   scripts/bench road                 (PGX_BENCH_ROAD_PAGES=120 for another page count)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "BenchKit.h"
#include "testing/StandIn.h"
#include "UrlOverrides.h"

// posix_spawn passes this environment on, so headless-host inherits the HOME and XDG variables
// that BenchHome set.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// at is when the read that delivered the line returned, so all lines of one read share one time.
struct Line {
    Clock::time_point at;
    std::string text;
};

// An unset or empty variable gives "200", and any other text is spliced into the session as given.
std::string PageCount() {
    const char* v = std::getenv("PGX_BENCH_ROAD_PAGES");
    return v && *v ? v : "200";
}

// The page count sits between two raw literals, inside the text value of one set-text step.
std::string Session(const std::string& pages) {
    return R"JSON({
  "ui-language": "enUS",
  "steps": [
    {"do": "action", "name": "Projects"},
    {"do": "answer-alert", "button": "1", "alert": "0x16f100kWantToUpdateDataFiles"},
    {"do": "press", "widget": "0x16F15C"},
    {"do": "set-text", "widget": "0x16F141", "text": "Road Bench"},
    {"do": "set-text", "widget": "0x16F16F", "text": "Bench Author"},
    {"do": "choose", "widget": "0x16F171", "item": "Small Square, 7 x 7 in (18 x 18 cm)"},
    {"do": "choose", "widget": "0x16F172", "item": "Standard"},
    {"do": "choose", "widget": "0x16F173", "item": "Softcover"},
    {"do": "set-text", "widget": "0x16F174", "text": ")JSON" +
           pages + R"JSON("},
    {"do": "press", "widget": "0x16F159"},
    {"do": "pick-file", "file": "Road Bench Pages.indd"},
    {"do": "press", "widget": "0x16F15A"},
    {"do": "answer-alert", "button": "OK"},
    {"do": "pick-file", "file": "Road Bench Cover.indd"},
    {"do": "press", "widget": "0x16F165"},
    {"do": "answer-alert", "button": "OK"},
    {"do": "press", "widget": "1538"},
    {"do": "set-text", "widget": "0x16F12F", "text": "reader@tolva.test"},
    {"do": "set-text", "widget": "0x16F130", "text": "open sesame"},
    {"do": "press", "widget": "1538"},
    {"do": "wait", "ms": 10}
  ]
})JSON";
}

bool StartsWith(const std::string& s, const std::string& p) {
    return s.rfind(p, 0) == 0;
}

// The first line at or after from that starts with prefix and holds part; -1 when none.
long Find(const std::vector<Line>& lines, long from, const std::string& prefix,
          const std::string& part = "") {
    // A negative from, as when an earlier search found nothing, starts at 0. An empty part matches
    // any line with the prefix, since finding an empty string returns 0.
    for (long i = std::max(0L, from); i < static_cast<long>(lines.size()); ++i)
        if (StartsWith(lines[i].text, prefix) && lines[i].text.find(part) != std::string::npos) return i;
    return -1;
}

// Searches from the end, so the last matching line wins, and gives -1 when none matches.
long FindLast(const std::vector<Line>& lines, const std::string& prefix, const std::string& part = "") {
    for (long i = static_cast<long>(lines.size()) - 1; i >= 0; --i)
        if (StartsWith(lines[i].text, prefix) && lines[i].text.find(part) != std::string::npos) return i;
    return -1;
}

double Seconds(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

void Road() {
    BenchHome home;
    printservice::testing::StandInProcess standIn(home.Root() / "standin");
    benchkit::Require(standIn.Start(), "the stand-in did not start");
    benchkit::Require(printservice::WriteBookUrlOverrides(home.Root() / "Desktop", standIn.Url()),
                      "cannot point the plug-in at the stand-in");
    const std::string pages = PageCount();
    const std::filesystem::path session = home.Root() / "road-session.json";
    std::ofstream(session) << Session(pages);

    int out[2];
    benchkit::Require(pipe(out) == 0, "no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both stdout and stderr of the child go to the write end, and the child closes its copy of
    // the read end.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {HEADLESS_HOST, "--plugin",           "leafcraft",
                                     "--home",      home.Root().string(), session.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const Clock::time_point started = Clock::now();
    benchkit::Require(posix_spawn(&pid, HEADLESS_HOST, &actions, nullptr, argv.data(), environ) == 0,
                      std::string("cannot start ") + HEADLESS_HOST);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end. read returns 0 only when no process holds that end, so
    // without this the loop below would never end.
    close(out[1]);

    std::vector<Line> lines;
    std::string pending;
    char buf[4096];
    // Bytes after the last newline wait in pending for the next read, so a final line with no
    // newline is never recorded.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) {
        const Clock::time_point now = Clock::now();
        pending.append(buf, static_cast<size_t>(n));
        for (size_t nl; (nl = pending.find('\n')) != std::string::npos;) {
            lines.push_back({now, pending.substr(0, nl)});
            pending.erase(0, nl + 1);
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and fills usage with its resource use, including its peak resident
    // memory.
    wait4(pid, &status, 0, &usage);
    const Clock::time_point ended = Clock::now();

    // Later anchors are searched from the one before them. The proof close is found after the last
    // PDF export, the upload opening after the proof, and the book's page after the last upload
    // close.
    const long press = Find(lines, 0, "user: press 0x16F165");
    const long exported = FindLast(lines, "export: PDF");
    const long proofClosed = Find(lines, exported, "dialog: close VIEW 5000");
    const long uploadOpen = Find(lines, proofClosed, "progress: Uploading to Tolva", "| open");
    const long uploadClosed = FindLast(lines, "progress: Uploading to Tolva", "| closed");
    const long bookPage = Find(lines, uploadClosed, "url: ");
    const bool reached = press >= 0 && exported >= 0 && proofClosed >= 0 && uploadOpen >= 0 &&
                         uploadClosed >= 0 && bookPage >= 0;
    // A child ended by a signal gives -1.
    const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // On failure, the whole output except the view lines goes to stderr.
    if (exitCode != 0 || !reached) {
        for (const Line& l : lines)
            if (!StartsWith(l.text, "view: ")) std::cerr << "  " << l.text << "\n";
    }
    std::vector<benchkit::SourceFile> pdfs;
    // Only PDFs that exist on disk join the list, so a missing export reaches the check as a
    // shorter list.
    for (const char* name : {"Road Bench Pages.pdf", "Road Bench Cover.pdf"}) {
        const auto path = home.Root() / "Tolva PDF Files For Upload" / name;
        if (std::filesystem::exists(path)) pdfs.push_back(benchkit::SourceFile::Of(path));
    }
    // Comes before any timing, since the phases below index lines with every anchor and need all
    // of them found.
    benchkit::RequireRoadDone(exitCode, reached, home.Root() / "standin" / "uploads", pdfs);

    std::uintmax_t bytes = 0;
    for (const benchkit::SourceFile& pdf : pdfs) {
        bytes += pdf.size;
        std::printf("%-34s %10.2f MiB\n", pdf.path.filename().c_str(),
                    static_cast<double>(pdf.size) / 1048576.0);
    }
    const struct {
        const char* phase;
        long from, to;
    } phases[] = {
        {"quick and full preflight, PDF export", press, exported},
        {"PDF proof (viewer, proof, checks)", exported, proofClosed},
        {"log-in and new book", proofClosed, uploadOpen},
        {"chunked upload of both files", uploadOpen, uploadClosed},
        {"processing status poll", uploadClosed, bookPage},
    };
    std::printf("\nroad of a %s-page book, by phase:\n", pages.c_str());
    // Starting below zero lets the first phase always set it. A tie keeps the earlier phase,
    // because the test is strict.
    double slowest = -1;
    const char* slowestName = "";
    for (const auto& p : phases) {
        const double s = Seconds(lines[p.from].at, lines[p.to].at);
        std::printf("  %-38s %8.3f s\n", p.phase, s);
        if (s > slowest) {
            slowest = s;
            slowestName = p.phase;
        }
    }
    const double road = Seconds(lines[press].at, lines[bookPage].at);
    const double upload = Seconds(lines[uploadOpen].at, lines[uploadClosed].at);
    std::printf("  %-38s %8.3f s\n", "whole road (Upload to the book's page)", road);
    std::printf("\nslowest phase: %s\n", slowestName);
    // Divides both PDFs' bytes by the upload phase: 300 MiB over 6 s prints 50.0. A zero span, as
    // when both lines came in one read, prints 0.
    std::printf("upload throughput: %.1f MiB/s\n",
                upload > 0 ? static_cast<double>(bytes) / 1048576.0 / upload : 0.0);
    // ru_maxrss counts kibibytes on Linux, so dividing by 1024 gives MiB. The total time runs from
    // before the spawn to after the reap.
    std::printf("host process: %.3f s in all (start-up, data folder, templates), peak RSS %.1f MiB\n",
                Seconds(started, ended), static_cast<double>(usage.ru_maxrss) / 1024.0);
}

}  // namespace

int main() {
    return benchkit::Main("bench_road", Road);
}
