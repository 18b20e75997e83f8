// What every benchmark shares: checks that end the run when the timed work was not done,
// rounds of project and reference runs in a rotating order with each pair's ratio, the
// summary line scripts/bench gathers into its table, and programs run as child processes
// with their own peak resident memory.
//
// A bench body throws WorkNotDone (Require) as soon as a run's work was not done; Main then
// prints the message, no figure, and the bench exits 1. Figures are printed only after every
// run of every pair passed its checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

#include "shared/service/PGXUploadProgress.h"  // PGXUploadOutcome

namespace benchkit {

struct WorkNotDone : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws WorkNotDone(message) unless ok.
void Require(bool ok, const std::string& message);

// Runs body; 0 when it returned, else 1 with "<name>: FAILED: <message>" on err (the figures
// that body would have printed are never printed).
int Main(const std::string& name, const std::function<void()>& body, std::ostream& err);
int Main(const std::string& name, const std::function<void()>& body);

// ---- Figures ---------------------------------------------------------------------------

// One line of the summary table. The ratio is taken per pair: with higherIsBetter, reference
// time / project time (the project's speed relative to the reference), else project time /
// reference time. goal is the bound on the median ratio (at least with higherIsBetter, else
// at most); 0 means no goal (a figure for information).
struct Figure {
    std::string name;
    bool higherIsBetter = false;
    double goal = 0;
};

// A timed run: its seconds. It checks its own work and throws WorkNotDone when it was not done.
using Run = std::function<double()>;

struct Ratios {
    std::vector<double> project, reference, ratio;  // seconds, seconds, per pair
    double min = 0, median = 0;
    bool holds = false;
};

// PGX_BENCH_PAIRS, at least 5 (5 when unset).
int PairCount();

// warmup rounds, then pairs rounds; each round runs the project and each reference once, in
// an order that rotates from round to round (project, references: A B C, B C A, C A B, then
// backwards A C B, B A C, C B A, and again). With two or three sides every side follows every
// other one equally often in each 2 x sides rounds; with four or more a side follows only its
// two neighbours in the cycle. One Ratios per reference, each pair taken from one round. A
// run's WorkNotDone ends it all.
std::vector<Ratios> RunPairs(const std::vector<Figure>& figures, int pairs, int warmup, const Run& project,
                             const std::vector<Run>& references);

// The ratios of project and reference seconds taken pair by pair, their minimum and median,
// and whether the median meets the figure's goal.
Ratios RatiosOf(const Figure& figure, std::vector<double> project, std::vector<double> reference);

// Prints every pair and the minimum and median, then the summary line scripts/bench reads:
// "@@summary|figure|project|reference|ratio min / median|goal|holds or not". unit turns
// seconds into the shown figure (e.g. "2.31 s", "443 MiB/s").
void Report(std::ostream& out, const Figure& figure, const Ratios& r,
            const std::function<std::string(double seconds)>& unit);
std::string SecondsText(double seconds);
std::string GoalText(const Figure& figure);

// ---- Time ----------------------------------------------------------------------------------

class Stopwatch {
public:
    Stopwatch();
    double Seconds() const;

private:
    std::int64_t fStart;
};

// ---- Files ----------------------------------------------------------------------------------

// Hex SHA-256 of the file's bytes; empty when it cannot be read.
std::string FileSHA256(const std::filesystem::path& p);
std::string BytesSHA256(const void* data, std::size_t size);

struct SourceFile {
    std::filesystem::path path;
    std::uint64_t size = 0;
    std::string sha256;
    static SourceFile Of(const std::filesystem::path& p);  // size and hash as they are now
};

// The regular files below folder (all levels) of size bytes.
std::vector<std::filesystem::path> FilesOfSize(const std::filesystem::path& folder, std::uint64_t size);

// Removes everything inside folder (the folder stays).
void EmptyFolder(const std::filesystem::path& folder);

// The data written but not yet on disk ("Dirty" in /proc/meminfo), in KiB; -1 when unknown.
long DirtyKiB();

// ---- The checks of each bench -----------------------------------------------------------

// An upload driver's end: 0 is not enough (a cancel and a status time-out return 0 too);
// the outcome must be kProcessed.
void RequireUploadProcessed(int rc, PGXUploadOutcome outcome);

// The upload benches run the driver in a child process that prints UploadReport; the run's
// seconds once the child ended normally and reported a processed upload.
std::string UploadReport(int rc, PGXUploadOutcome outcome, double seconds);
double RequireUploadRun(const struct ChildRun& run);

// The stand-in's folder holds a copy of source: a file of its size with its hash. what names
// the file in the message.
void RequireStoredCopy(const std::filesystem::path& standInFolder, const SourceFile& source,
                       const std::string& what);

// The road: headless-host exited 0, the book's page opened, the stand-in holds both PDFs.
void RequireRoadDone(int exitCode, bool bookPageOpened, const std::filesystem::path& standInFolder,
                     const std::vector<SourceFile>& pdfs);

// A Projects.xml save: it returned 0, the file holds count project records, loading it back
// gave count.
void RequireProjectsSaved(int saveResult, const std::filesystem::path& file, int loadedBack, int count);

// A folder holds each expected file (its path relative to folder) with the expected bytes.
struct ExpectedFile {
    std::string relative;
    std::uint64_t size = 0;
    std::string sha256;
};
void RequireFolderHolds(const std::filesystem::path& folder, const std::vector<ExpectedFile>& files);

// A data install: the handler returned 0 and the installed folder holds the archive's files.
void RequireInstalled(int rc, const std::filesystem::path& installed, const std::vector<ExpectedFile>& files);

// A log of lines "... line <n> of the benchmark log" (1..written) was trimmed to its last
// kept lines: those lines, in order, lead the file; no earlier one is left.
void RequireLogTrimmed(const std::filesystem::path& log, int written, int kept);
std::string BenchLogLine(int n);  // line n of such a log, with its line end

// A log that calls appended one line each to: it holds exactly calls whole lines with message.
void RequireLogLines(const std::filesystem::path& log, const std::string& message, long calls);

// An export wrote file, and it begins with head (e.g. "%PDF").
void RequireFileBegins(const std::filesystem::path& file, const std::string& head);

// ---- Child processes -----------------------------------------------------------------------

struct ChildRun {
    bool exited = false;  // false: killed by a signal (or never started)
    int exitCode = -1;
    long peakRSSKiB = 0;  // of the child alone
    std::string output;   // its standard output
};
ChildRun RunProgram(const std::vector<std::string>& argv);

// The path of the running program (to run it again as a child in another role).
std::string SelfPath();

// "key=value" fields of a child's report line; empty when the key is not there.
std::string Field(const std::string& report, const std::string& key);

}  // namespace benchkit
