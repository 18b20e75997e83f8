/*
 * Implements the shared bench toolkit: Main turns any std::exception thrown by a bench body into a
 * FAILED line and exit code 1, RunPairs runs the project and reference Runs in rotating rounds and
 * hands each reference's seconds to RatiosOf, and Report prints the pairs and the @@summary line.
 * Every check reports failure through Require, so a single WorkNotDone unwinds out of whichever
 * Run or RunPairs call is active, all the way up to Main. File checks compare sizes and SHA-256
 * hex digests computed with OpenSSL EVP. RunProgram spawns a child with its standard output piped
 * back, then collects its exit status and peak RSS through wait4.
 */
#include "BenchKit.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

extern char** environ;

namespace benchkit {

namespace fs = std::filesystem;

void Require(bool ok, const std::string& message) {
    if (!ok) throw WorkNotDone(message);
}

// It catches std::exception, so library errors such as std::invalid_argument from std::stoi are
// reported the same way as WorkNotDone; a thrown value of any other type escapes.
int Main(const std::string& name, const std::function<void()>& body, std::ostream& err) {
    try {
        body();
        return 0;
    } catch (const std::exception& e) {
        err << name << ": FAILED: " << e.what() << " (no figure)\n";
    }
    return 1;
}

int Main(const std::string& name, const std::function<void()>& body) {
    return Main(name, body, std::cerr);
}

// ---- Figures ---------------------------------------------------------------------------

int PairCount() {
    const char* v = std::getenv("PGX_BENCH_PAIRS");
    // A non-numeric value parses as 0 and falls back to the floor: "abc" gives max(0, 5) = 5,
    // while "12" gives 12.
    const int n = v ? std::atoi(v) : 5;
    return std::max(n, 5);
}

std::vector<Ratios> RunPairs(const std::vector<Figure>& figures, int pairs, int warmup, const Run& project,
                             const std::vector<Run>& references) {
    // figures[i] belongs to references[i]; in sides, index 0 is the project and index i + 1 is
    // reference i.
    Require(figures.size() == references.size(), "one figure per reference");
    // The sides: the project, then each reference. Round r runs them from side r on (A B C,
    // B C A, C A B), then the same rotations backwards (A C B, B A C, C B A), and again: in
    // forward rotations alone A always comes right after C but when it opens a round. With the
    // backward ones, in every 2n rounds each side comes right after each of its two neighbours
    // in the cycle equally often: for two or three sides those are all the other sides, for
    // four or more they are not (in A B C D, A never comes right after C).
    std::vector<const Run*> sides = {&project};
    for (const Run& r : references) sides.push_back(&r);
    const size_t n = sides.size();
    std::vector<std::vector<double>> seconds(n);
    for (int round = 0; round < warmup + pairs; ++round) {
        // Traced with n = 3: rounds 0 to 2 have k < n and pick (k + i) % 3, giving 0 1 2, 1 2 0, 2
        // 0 1. Rounds 3 to 5 pick (k + 3 - i) % 3, giving 0 2 1, 1 0 2, 2 1 0. Round 6 starts
        // again at k = 0.
        const size_t k = static_cast<size_t>(round) % (2 * n);
        for (size_t i = 0; i < n; ++i) {
            const size_t side = k < n ? (k + i) % n : (k + n - i) % n;
            const double s = (*sides[side])();
            // Warmup seconds are dropped, so each side keeps exactly pairs values. The rotation
            // counts from round 0, so the warmup count decides which order the first kept round
            // uses.
            if (round >= warmup) seconds[side].push_back(s);
        }
    }
    std::vector<Ratios> out;
    for (size_t i = 0; i < references.size(); ++i)
        out.push_back(RatiosOf(figures[i], seconds[0], seconds[i + 1]));
    return out;
}

Ratios RatiosOf(const Figure& figure, std::vector<double> project, std::vector<double> reference) {
    Ratios r;
    r.project = std::move(project);
    r.reference = std::move(reference);
    // pairs of 0 leaves both vectors empty and throws here, as do vectors of different lengths.
    Require(!r.project.empty() && r.project.size() == r.reference.size(), "no pairs were run");
    for (size_t i = 0; i < r.project.size(); ++i) {
        // A zero or negative time would make the ratio a division by zero or a meaningless sign.
        Require(r.project[i] > 0 && r.reference[i] > 0, "a run took no time");
        // Example: project 2 s and reference 3 s give 1.5 with higherIsBetter, otherwise 0.67.
        r.ratio.push_back(figure.higherIsBetter ? r.reference[i] / r.project[i]
                                                : r.project[i] / r.reference[i]);
    }
    std::vector<double> sorted = r.ratio;
    std::sort(sorted.begin(), sorted.end());
    r.min = sorted.front();
    const size_t n = sorted.size();
    // Example: ratios {1.2, 0.9, 1.1, 1.0} sort to {0.9, 1.0, 1.1, 1.2}, and the even count gives
    // (1.0 + 1.1) / 2 = 1.05. With an odd count the middle value is taken.
    r.median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    // Without a goal, holds is true, and Report prints "(no goal)" instead of using it.
    r.holds = figure.goal <= 0 || (figure.higherIsBetter ? r.median >= figure.goal : r.median <= figure.goal);
    return r;
}

namespace {

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// It takes the vector by value, so the caller's order is untouched. Empty input gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

std::string SecondsText(double seconds) {
    // Example: 0.0042 gives "4.20 ms" and 2.5 gives "2.50 s".
    return seconds < 1 ? Fixed(seconds * 1000, 2) + " ms" : Fixed(seconds, 2) + " s";
}

std::string GoalText(const Figure& figure) {
    if (figure.goal <= 0) return "-";
    // Example: goal 1.5 with higherIsBetter gives ">= 1.5x".
    return std::string(figure.higherIsBetter ? ">= " : "<= ") + Fixed(figure.goal, 1) + "x";
}

void Report(std::ostream& out, const Figure& figure, const Ratios& r,
            const std::function<std::string(double seconds)>& unit) {
    const char* how = figure.higherIsBetter ? "reference / project time" : "project / reference time";
    out << figure.name << " (ratio: " << how << ")\n";
    for (size_t i = 0; i < r.ratio.size(); ++i) {
        out << "  pair " << (i + 1) << ": project " << unit(r.project[i]) << ", reference "
            << unit(r.reference[i]) << ", ratio " << Fixed(r.ratio[i], 2) << "\n";
    }
    const std::string minMedian = Fixed(r.min, 2) + " / " + Fixed(r.median, 2);
    out << "  ratio min / median: " << minMedian << "  goal " << GoalText(figure) << ": "
        << (figure.goal <= 0 ? "(no goal)"
            : r.holds        ? "holds"
                             : "does not hold")
        << "\n";
    // The project and reference columns are medians of each side's raw seconds taken separately.
    // Their quotient therefore need not equal the median of the per-pair ratios.
    out << "@@summary|" << figure.name << "|" << unit(Median(r.project)) << "|" << unit(Median(r.reference))
        << "|" << minMedian << "|" << GoalText(figure) << "|"
        << (figure.goal <= 0 ? "-"
            : r.holds        ? "holds"
                             : "does not hold")
        << "\n";
}

// ---- Time ----------------------------------------------------------------------------------

namespace {
std::int64_t NowNs() {
    // steady_clock is monotonic, so wall-clock changes do not distort a measured interval.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Timing starts at construction, and there is no reset; Seconds may be read any number of times.
Stopwatch::Stopwatch() : fStart(NowNs()) {}

double Stopwatch::Seconds() const {
    return static_cast<double>(NowNs() - fStart) / 1e9;
}

// ---- Files ----------------------------------------------------------------------------------

namespace {

using Digest = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)>;

Digest NewDigest() {
    // It returns a null Digest when allocation or SHA-256 init fails. Callers turn that into an
    // empty result.
    Digest md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (md && EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr) != 1) md.reset();
    return md;
}

// Each byte becomes two hex characters, high nibble first, so SHA-256's 32 bytes become 64
// characters.
std::string HexDigest(EVP_MD_CTX* md) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned int dn = 0;
    EVP_DigestFinal_ex(md, d, &dn);
    static const char* kHex = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < dn; ++i) {
        hex.push_back(kHex[d[i] >> 4]);
        hex.push_back(kHex[d[i] & 15]);
    }
    return hex;
}

}  // namespace

std::string FileSHA256(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    Digest md = NewDigest();
    if (!in || !md) return {};
    // The 1 MiB buffer lives on the heap, not the stack.
    std::vector<char> buf(1 << 20);
    // The last read stops at end of file with a partial gcount, and that tail is still hashed
    // before the loop ends.
    while (in) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        const std::streamsize n = in.gcount();
        if (n > 0) EVP_DigestUpdate(md.get(), buf.data(), static_cast<size_t>(n));
    }
    // eof and fail are expected after the final short read; only bad signals a read error.
    if (in.bad()) return {};
    return HexDigest(md.get());
}

std::string BytesSHA256(const void* data, std::size_t size) {
    Digest md = NewDigest();
    if (!md) return {};
    EVP_DigestUpdate(md.get(), data, size);
    return HexDigest(md.get());
}

// A successful hash is never empty, even for an empty file, so an empty sha256 can only mean the
// read failed.
SourceFile SourceFile::Of(const fs::path& p) {
    SourceFile s;
    s.path = p;
    std::error_code ec;
    s.size = fs::file_size(p, ec);
    Require(!ec, "cannot read the source file " + p.string());
    s.sha256 = FileSHA256(p);
    Require(!s.sha256.empty(), "cannot read the source file " + p.string());
    return s;
}

std::vector<fs::path> FilesOfSize(const fs::path& folder, std::uint64_t size) {
    std::vector<fs::path> found;
    std::error_code ec;
    // The first iteration error ends the walk silently, returning whatever was found so far.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sec;
        // sec is checked after both calls, so a failed stat on either call drops the entry.
        if (it->is_regular_file(sec) && it->file_size(sec) == size && !sec) found.push_back(it->path());
    }
    // Sorting makes the result independent of directory iteration order.
    std::sort(found.begin(), found.end());
    return found;
}

void EmptyFolder(const fs::path& folder) {
    std::error_code ec;
    // Errors are ignored: a missing folder does nothing, and a failed removal leaves that entry in
    // place.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code rec;
        fs::remove_all(it->path(), rec);
    }
}

long DirtyKiB() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long kib = 0;
    std::string unit;
    // Each line reads as "Key: value kB"; getline discards the rest of the line. A missing file or
    // a non-numeric value ends the parse and gives -1.
    while (in >> key >> kib) {
        std::getline(in, unit);
        if (key == "Dirty:") return kib;
    }
    return -1;
}

// ---- The checks of each bench -----------------------------------------------------------

void RequireUploadProcessed(int rc, PGXUploadOutcome outcome) {
    // rc is checked first, so a nonzero rc fails before the outcome is looked at.
    Require(rc == 0, "the upload returned " + std::to_string(rc));
    switch (outcome) {
        case PGXUploadOutcome::kProcessed:
            return;
        case PGXUploadOutcome::kCancelled:
            throw WorkNotDone("the upload returned 0 but was cancelled");
        case PGXUploadOutcome::kUploadedNotProcessed:
            throw WorkNotDone("the upload returned 0 but the status wait ended without the processed book");
        case PGXUploadOutcome::kFailed:
        // These two, and any integer outside the enum (possible after the cast in
        // RequireUploadRun), fall through to the final throw.
        case PGXUploadOutcome::kNotPrepared:
            break;
    }
    throw WorkNotDone("the upload returned 0 but its outcome is a failure");
}

std::string UploadReport(int rc, PGXUploadOutcome outcome, double seconds) {
    // RequireUploadRun parses this line back with Field; the outcome is written as the enum's
    // integer value.
    return "rc=" + std::to_string(rc) + " outcome=" + std::to_string(static_cast<int>(outcome)) +
           " seconds=" + std::to_string(seconds) + "\n";
}

double RequireUploadRun(const ChildRun& run) {
    Require(run.exited && run.exitCode == 0,
            "the upload process ended abnormally (exit " + std::to_string(run.exitCode) + ")");
    // Each key is taken from the first whitespace-separated word starting with "key=", anywhere in
    // the child's output.
    const std::string rc = Field(run.output, "rc");
    const std::string outcome = Field(run.output, "outcome");
    const std::string seconds = Field(run.output, "seconds");
    auto number = [](const std::string& s) {
        // This only checks the characters used, so "-" or "1.2.3" pass. std::stoi or std::stod
        // then throw std::invalid_argument, which Main reports like a WorkNotDone.
        return !s.empty() && s.find_first_not_of("-0123456789.") == s.npos;
    };
    Require(number(rc) && number(outcome) && number(seconds),
            "the upload process reported no result: " + run.output);
    RequireUploadProcessed(std::stoi(rc), static_cast<PGXUploadOutcome>(std::stoi(outcome)));
    return std::stod(seconds);
}

void RequireStoredCopy(const fs::path& standInFolder, const SourceFile& source, const std::string& what) {
    // Filtering by size first means only files of the right length get hashed. Any one matching
    // file satisfies the check.
    const auto candidates = FilesOfSize(standInFolder, source.size);
    Require(!candidates.empty(), "the stand-in holds no file of " + std::to_string(source.size) + " bytes (" +
                                     what + " not stored whole)");
    for (const fs::path& p : candidates) {
        if (FileSHA256(p) == source.sha256) return;
    }
    throw WorkNotDone("the stand-in's copy of " + what + " differs from the source (SHA-256)");
}

void RequireRoadDone(int exitCode, bool bookPageOpened, const fs::path& standInFolder,
                     const std::vector<SourceFile>& pdfs) {
    Require(exitCode == 0, "headless-host exited " + std::to_string(exitCode));
    Require(bookPageOpened, "the road did not reach the book's page");
    // The count must be exactly two before each PDF is looked for by size and hash.
    Require(pdfs.size() == 2, "the road exported " + std::to_string(pdfs.size()) + " PDFs, not 2");
    for (const SourceFile& pdf : pdfs) RequireStoredCopy(standInFolder, pdf, pdf.path.filename().string());
}

void RequireProjectsSaved(int saveResult, const fs::path& file, int loadedBack, int count) {
    Require(saveResult == 0, "the save returned " + std::to_string(saveResult));
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int records = 0;
    const std::string tag = "<ProjectItem";  // a record, not the root "<ProjectItems>"
    // Searching again from at + 1 finds every occurrence. The character after the tag separates
    // records from the root: "<ProjectItem " counts, "<ProjectItems>" does not.
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
        // A tag at the very end of the text reads as '\0' and is not counted.
        const char next = at + tag.size() < text.size() ? text[at + tag.size()] : '\0';
        if (next == ' ' || next == '>' || next == '/' || next == '\r' || next == '\n' || next == '\t')
            ++records;
    }
    Require(records == count,
            "the saved file holds " + std::to_string(records) + " projects, not " + std::to_string(count));
    Require(loadedBack == count, "loading the saved file back gave " + std::to_string(loadedBack) +
                                     " projects, not " + std::to_string(count));
}

void RequireFolderHolds(const fs::path& folder, const std::vector<ExpectedFile>& files) {
    for (const ExpectedFile& f : files) {
        const fs::path p = folder / f.relative;
        std::error_code ec;
        // file_size with an error code treats a missing path as a failed check instead of throwing
        // filesystem_error.
        const auto size = fs::file_size(p, ec);
        Require(!ec, "\"" + f.relative + "\" is missing in " + folder.string());
        Require(size == f.size, "\"" + f.relative + "\" has " + std::to_string(size) + " bytes, not " +
                                    std::to_string(f.size));
        // An unreadable file hashes to an empty string, which fails this comparison.
        Require(FileSHA256(p) == f.sha256, "\"" + f.relative + "\" differs from the archive's (SHA-256)");
    }
}

void RequireInstalled(int rc, const fs::path& installed, const std::vector<ExpectedFile>& files) {
    Require(rc == 0, "the install returned " + std::to_string(rc));
    RequireFolderHolds(installed, files);
}

std::string BenchLogLine(int n) {
    return "2026-01-01 12:00:00 [2.10.7.0d0_w] line " + std::to_string(n) + " of the benchmark log\r\r\n";
}

void RequireLogTrimmed(const fs::path& log, int written, int kept) {
    std::ifstream in(log, std::ios::binary);
    Require(static_cast<bool>(in), "the log " + log.string() + " is gone");
    std::string line;
    int expect = written - kept + 1;
    for (int i = 0; i < kept; ++i, ++expect) {
        Require(
            static_cast<bool>(std::getline(in, line)),
            "the log ends after " + std::to_string(i) + " of the " + std::to_string(kept) + " kept lines");
        const std::string want = BenchLogLine(expect);
        // getline drops only the '\n' and keeps both '\r', so adding "\n" back rebuilds
        // BenchLogLine's "\r\r\n" ending.
        Require(line + "\n" == want,
                "the log's line " + std::to_string(i + 1) + " is not line " + std::to_string(expect) +
                    " of the original (not trimmed to the last " + std::to_string(kept) + ")");
    }
}

void RequireLogLines(const fs::path& log, const std::string& message, long calls) {
    std::ifstream in(log, std::ios::binary);
    Require(static_cast<bool>(in), "no log was written at " + log.string());
    long whole = 0;
    for (std::string line; std::getline(in, line);) {
        // This is a substring match, so a line holding message twice counts once, and a torn line
        // that lost part of message is not counted.
        if (line.find(message) != std::string::npos) ++whole;
    }
    Require(whole == calls, "the log holds " + std::to_string(whole) + " whole lines for " +
                                std::to_string(calls) + " calls");
}

void RequireFileBegins(const fs::path& file, const std::string& head) {
    std::ifstream in(file, std::ios::binary);
    Require(static_cast<bool>(in), "no file was written at " + file.string());
    std::string got(head.size(), '\0');
    in.read(got.data(), static_cast<std::streamsize>(got.size()));
    // A file shorter than head fails through gcount even if its bytes match as far as they go.
    Require(in.gcount() == static_cast<std::streamsize>(head.size()) && got == head,
            file.filename().string() + " does not hold what was exported");
}

// ---- Child processes -----------------------------------------------------------------------

ChildRun RunProgram(const std::vector<std::string>& argv) {
    ChildRun run;
    int out[2];
    // A failed pipe returns the default run: exited false, exitCode -1, no output.
    if (::pipe2(out, O_CLOEXEC) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's fd 1 becomes the pipe's write end. O_CLOEXEC closes both original descriptors on
    // exec, but the dup2 copy does not inherit that flag.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // posix_spawnp needs non-const char* arguments, so the strings are copied and their buffers
    // passed.
    std::vector<std::string> args = argv;
    std::vector<char*> cargv;
    for (auto& a : args) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0], and the child inherits this process's environment.
    const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return run;
    }
    char buf[4096];
    // Reading continues until end of file. EINTR is retried; any other error stops reading, but
    // the child is still reaped below.
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        run.output.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    // wait4 is retried on EINTR, and it fills usage with the child's own resource use.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.exited = WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    // On Linux ru_maxrss is in kilobytes and covers only the reaped child.
    run.peakRSSKiB = usage.ru_maxrss;
    return run;
}

std::string SelfPath() {
    std::error_code ec;
    // The error-code overload returns an empty path on failure, giving an empty string.
    return fs::read_symlink("/proc/self/exe", ec).string();
}

std::string Field(const std::string& report, const std::string& key) {
    std::istringstream words(report);
    for (std::string w; words >> w;) {
        // rfind at position 0 is a prefix test. For "rc=0 outcome=2", key "rc" gives "0", while
        // key "r" finds nothing because it needs "r=". The first match wins.
        if (w.rfind(key + "=", 0) == 0) return w.substr(key.size() + 1);
    }
    return {};
}

}  // namespace benchkit
