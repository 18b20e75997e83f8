// The benchmarks' kit: a run whose work was not done ends the bench with its message and no
// figure; each bench's check refuses the ways its work can be left undone; the sides of a
// round run in a rotating order, and the pairs' ratios, minimum, median and goal come out
// right; child programs report their exit, output and peak memory.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BenchKit.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;
using benchkit::ExpectedFile;
using benchkit::Figure;
using benchkit::SourceFile;
using benchkit::WorkNotDone;

// The message check throws, or "" when it passes.
std::string Refusal(const std::function<void()>& check) {
    // Only WorkNotDone is caught, so any other exception thrown by a check escapes and fails the
    // test instead of reading as a refusal.
    try {
        check();
    } catch (const WorkNotDone& e) {
        return e.what();
    }
    return {};
}

// ---- A failed check ends the run -----------------------------------------------------------

TEST(BenchMainTest, AFailedCheckInAnyPairEndsTheBenchWithItsMessageAndNoFigure) {
    const Figure figure{"upload", true, 1.0};
    // Each value is the index, counted from 0 over every call of timed, at which Require throws.
    // timed serves as both the project and the reference, so the count runs across both sides'
    // runs alike.
    for (int failingRun : {0, 1, 4, 7}) {  // warm-up, first pair, project and reference later on
        int run = 0;
        auto timed = [&] {
            benchkit::Require(run++ != failingRun, "the stand-in holds no file of 5 bytes");
            return 1.0;
        };
        std::ostringstream out, err;
        // Main runs the body and catches the refusal. The expected error line is the bench name,
        // "FAILED:", the message and "(no figure)", and the exit code is 1.
        const int exit = benchkit::Main(
            "bench_x",
            [&] {
                const auto r = benchkit::RunPairs({figure}, 5, 1, timed, {timed});
                benchkit::Report(out, figure, r[0], benchkit::SecondsText);
            },
            err);
        EXPECT_EQ(exit, 1) << failingRun;
        // Report is only reached after RunPairs returns, so empty output shows the throw left
        // RunPairs before any pair or summary line could be written.
        EXPECT_EQ(out.str(), "") << failingRun;
        EXPECT_EQ(err.str(), "bench_x: FAILED: the stand-in holds no file of 5 bytes (no figure)\n")
            << failingRun;
    }
}

TEST(BenchMainTest, ARunWhoseWorkWasDonePrintsEveryPairAndTheSummaryLine) {
    const Figure figure{"book upload, 1 GiB, vs the same-protocol reference", true, 1.0};
    std::ostringstream out, err;
    const int exit = benchkit::Main(
        "bench_x",
        [&] {
            // The figure is a speed figure (second field true), so each pair's ratio is reference
            // over project: 2.5 / 2.0 = 1.25. The minimum and median are then both 1.25, and the
            // 1.0x goal holds.
            const auto r = benchkit::RunPairs({figure}, 5, 1, [] { return 2.0; }, {[] { return 2.5; }});
            benchkit::Report(out, figure, r[0], benchkit::SecondsText);
        },
        err);
    EXPECT_EQ(exit, 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("  pair 5: project 2.00 s, reference 2.50 s, ratio 1.25\n"), std::string::npos);
    // Five pairs are asked for and numbered from 1, so "pair 5" is the last pair line and the
    // warm-up round prints none of its own.
    EXPECT_EQ(out.str().find("pair 6"), std::string::npos);
    // Split by '|', the summary fields are the figure's name, the project's and the reference's
    // times, the minimum / median ratio, the goal text and whether it holds.
    EXPECT_NE(
        out.str().find("@@summary|book upload, 1 GiB, vs the same-protocol reference|2.00 s|2.50 s|1.25 / "
                       "1.25|>= 1.0x|holds\n"),
        std::string::npos);
}

// ---- Pairs and ratios ------------------------------------------------------------------------

// Each round runs every side once, from a side that moves on by one each round, forwards and
// then backwards, so that with two or three sides every side follows every other one equally
// often; each pair's times come from one round.
TEST(PairsTest, TheOrderOfTheSidesRotatesFromRoundToRound) {
    struct Case {
        int sides;
        std::vector<std::string> rounds;  // the order of each round, the warm-up first
    };
    // With three sides the starting side moves P, R, S, and then the same starts are walked
    // backwards (PSR, RPS, SRP). That gives six rounds: one warm-up plus five pairs.
    const Case cases[] = {
        {3, {"PRS", "RSP", "SPR", "PSR", "RPS", "SRP"}},
        {2, {"PR", "RP", "PR", "RP", "PR", "RP"}},
    };
    for (const Case& c : cases) {
        std::string order;
        // Side s's n-th run (from 1) takes (s + 1) * 10 + n seconds.
        auto side = [&](char name, int s) {
            return [&order, name, s, n = 0]() mutable {
                order += name;
                return (s + 1) * 10.0 + ++n;
            };
        };
        // Side 0 is the project. The references are side 1 and, with three sides, side 2, giving P
        // 10 + n, R 20 + n and S 30 + n seconds.
        std::vector<benchkit::Run> references = {side('R', 1)};
        if (c.sides == 3) references.push_back(side('S', 2));
        // RunPairs gets one figure per reference and returns one result per figure, each pairing
        // the project with that reference.
        const std::vector<Figure> figures(references.size(), Figure{"f", false, 0});
        const auto r = benchkit::RunPairs(figures, 5, 1, side('P', 0), references);
        // The recorded order is cut into rounds of c.sides letters; for example, 18 calls with
        // three sides make 6 rounds.
        std::vector<std::string> rounds;
        for (size_t at = 0; at < order.size(); at += static_cast<size_t>(c.sides))
            rounds.push_back(order.substr(at, static_cast<size_t>(c.sides)));
        EXPECT_EQ(rounds, c.rounds) << c.sides << " sides";
        ASSERT_EQ(r.size(), references.size());
        for (size_t i = 0; i < r.size(); ++i) {  // the warm-up's runs (n = 1) are left out
            // The project runs six times, n = 1 to 6. Dropping the warm-up's n = 1 leaves 12 to
            // 16, and the same five times are paired with every reference.
            EXPECT_EQ(r[i].project, (std::vector<double>{12, 13, 14, 15, 16})) << c.sides << " sides";
            // Reference i is side i + 1, so its times are (i + 2) * 10 + n; for i = 0 that is 22
            // to 26.
            const double base = static_cast<double>(i + 2) * 10;
            EXPECT_EQ(r[i].reference, (std::vector<double>{base + 2, base + 3, base + 4, base + 5, base + 6}))
                << c.sides << " sides, reference " << i;
        }
    }
}

TEST(PairsTest, RatiosMinimumMedianAndGoal) {
    struct Case {
        const char* name;
        Figure figure;
        std::vector<double> project, reference;
        double min, median;
        bool holds;
        const char* goal;
    };
    // Speed ratios are reference over project: {2,3,1,2,4} over 2 gives {1,1.5,0.5,1,2}, minimum
    // 0.5, median 1.0, which meets >= 1.0x; {2,3,5,3,4} over 4 gives median 0.75, short of it.
    // Time ratios are project over reference: 3 over {1,1,1,2,2,2} gives {3,3,3,1.5,1.5,1.5}. With
    // an even count the median is the mean of the middle two, (1.5 + 3) / 2 = 2.25, above the 2.0x
    // bound. The goal of 0 holds here and prints "-".
    const Case cases[] = {
        {"speed, median meets",
         {"f", true, 1.0},
         {2, 2, 2, 2, 2},
         {2, 3, 1, 2, 4},
         0.5,
         1.0,
         true,
         ">= 1.0x"},
        {"speed, median short",
         {"f", true, 1.0},
         {4, 4, 4, 4, 4},
         {2, 3, 5, 3, 4},
         0.5,
         0.75,
         false,
         ">= 1.0x"},
        {"time, even count",
         {"f", false, 2.0},
         {3, 3, 3, 3, 3, 3},
         {1, 1, 1, 2, 2, 2},
         1.5,
         2.25,
         false,
         "<= 2.0x"},
        {"time, meets", {"f", false, 1.5}, {1, 1.2, 1.4, 1, 1}, {1, 1, 1, 1, 1}, 1.0, 1.0, true, "<= 1.5x"},
        {"no goal", {"f", true, 0}, {1, 1, 1, 1, 1}, {9, 9, 9, 9, 9}, 9, 9, true, "-"},
    };
    for (const Case& c : cases) {
        const auto r = benchkit::RatiosOf(c.figure, c.project, c.reference);
        EXPECT_DOUBLE_EQ(r.min, c.min) << c.name;
        EXPECT_DOUBLE_EQ(r.median, c.median) << c.name;
        EXPECT_EQ(r.holds, c.holds) << c.name;
        EXPECT_EQ(benchkit::GoalText(c.figure), c.goal) << c.name;
    }
    // Both an empty list of pairs and a project time of 0 are refused rather than turned into a
    // ratio.
    EXPECT_NE(Refusal([] { benchkit::RatiosOf({"f", true, 1}, {}, {}); }), "");
    EXPECT_NE(Refusal([] { benchkit::RatiosOf({"f", true, 1}, {1, 0}, {1, 1}); }), "");
}

// ---- Each bench's check ------------------------------------------------------------------------

struct BenchCheckTest : ::testing::Test {
    // gtest builds a fresh fixture for each test, so each test works in its own TempHome.
    testsupport::TempHome home;
    // Write stores the bytes under the home and returns the full path, so a test can hand it
    // straight to SourceFile::Of or to a check.
    fs::path Write(const std::string& relative, const std::string& bytes) {
        testsupport::WriteFile(home.Root() / relative, bytes);
        return home.Root() / relative;
    }
};

// bench_upload and bench_upload-wallart: the driver's return code alone is not enough.
TEST(UploadCheckTest, OnlyAProcessedUploadCounts) {
    struct Case {
        int rc;
        PGXUploadOutcome outcome;
        const char* refusal;  // "" when it passes
    };
    // A nonzero return code is refused with just the code, whatever the outcome. With code 0, each
    // outcome other than processed has its own message.
    const Case cases[] = {
        {0, PGXUploadOutcome::kProcessed, ""},
        {1, PGXUploadOutcome::kFailed, "the upload returned 1"},
        {1, PGXUploadOutcome::kCancelled, "the upload returned 1"},
        {0, PGXUploadOutcome::kCancelled, "the upload returned 0 but was cancelled"},
        {0, PGXUploadOutcome::kUploadedNotProcessed,
         "the upload returned 0 but the status wait ended without the processed book"},
        {0, PGXUploadOutcome::kFailed, "the upload returned 0 but its outcome is a failure"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Refusal([&] { benchkit::RequireUploadProcessed(c.rc, c.outcome); }), c.refusal)
            << c.rc << " " << static_cast<int>(c.outcome);
    }
}

// What the upload process reports: the driver's end, as the bench reads it.
TEST(UploadCheckTest, TheUploadProcessMustEndNormallyAndReportAProcessedUpload) {
    // child builds a ChildRun by hand, as RunProgram would report it, without starting a process.
    auto child = [](bool exited, int exitCode, const std::string& output) {
        benchkit::ChildRun run;
        run.exited = exited;
        run.exitCode = exitCode;
        run.output = output;
        return run;
    };
    // UploadReport writes the result text for code 0, a processed outcome and 2.5 seconds, which
    // RequireUploadRun must read back.
    const std::string processed = benchkit::UploadReport(0, PGXUploadOutcome::kProcessed, 2.5);
    // An abnormal end, whether killed or a nonzero exit, is refused with its exit code, and output
    // with no result is refused with the output quoted. Otherwise the reported code and outcome
    // meet the same rules as in RequireUploadProcessed, so a normal exit 0 still fails on a
    // reported code of 1.
    const struct {
        const char* name;
        benchkit::ChildRun run;
        std::string refusal;
    } cases[] = {
        {"processed", child(true, 0, processed), ""},
        {"killed", child(false, -1, processed), "the upload process ended abnormally (exit -1)"},
        {"crashed out", child(true, 134, ""), "the upload process ended abnormally (exit 134)"},
        {"no report", child(true, 0, "rc=new-book-failed\n"),
         "the upload process reported no result: rc=new-book-failed\n"},
        {"cancelled", child(true, 0, benchkit::UploadReport(0, PGXUploadOutcome::kCancelled, 1)),
         "the upload returned 0 but was cancelled"},
        {"status wait ran out",
         child(true, 0, benchkit::UploadReport(0, PGXUploadOutcome::kUploadedNotProcessed, 1)),
         "the upload returned 0 but the status wait ended without the processed book"},
        {"failed", child(true, 0, benchkit::UploadReport(1, PGXUploadOutcome::kFailed, 1)),
         "the upload returned 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Refusal([&] { benchkit::RequireUploadRun(c.run); }), c.refusal) << c.name;
    }
    // When the report passes, the check returns its seconds value, 2.5.
    EXPECT_DOUBLE_EQ(benchkit::RequireUploadRun(child(true, 0, processed)), 2.5);
}

// The upload benches, their references and bench_road: the stand-in holds the source whole.
TEST_F(BenchCheckTest, TheStandInMustHoldTheWholeSourceWithItsHash) {
    // The source is "%PDF-1.7 the pages", 18 bytes, which is the size named in the refusals.
    const SourceFile source = SourceFile::Of(Write("pages.pdf", "%PDF-1.7 the pages"));
    const fs::path standIn = home.Root() / "standin";
    fs::create_directories(standIn);
    // A missing file or a shorter one ("%PDF-1.7 the", 12 bytes) gives the size message. An
    // 18-byte copy with other bytes gives the SHA-256 message. The label "pages" appears in both
    // messages.
    const struct {
        const char* name;
        std::string stored;  // "" for none
        const char* refusal;
    } cases[] = {
        {"nothing stored", "", "the stand-in holds no file of 18 bytes (pages not stored whole)"},
        {"a part missing", "%PDF-1.7 the", "the stand-in holds no file of 18 bytes (pages not stored whole)"},
        {"bytes differ", "%PDF-1.7 THE PAGES",
         "the stand-in's copy of pages differs from the source (SHA-256)"},
        {"whole", "%PDF-1.7 the pages", ""},
    };
    for (const auto& c : cases) {
        // The folder is emptied before each case so that one case's stored copy cannot satisfy the
        // next.
        benchkit::EmptyFolder(standIn);
        // Copies are written as "assembled" inside a subfolder. The road test below uses other
        // subfolder names, a and b.
        if (!c.stored.empty()) testsupport::WriteFile(standIn / "f1" / "assembled", c.stored);
        EXPECT_EQ(Refusal([&] { benchkit::RequireStoredCopy(standIn, source, "pages"); }), c.refusal)
            << c.name;
    }
}

TEST_F(BenchCheckTest, TheRoadMustReachTheBookPageWithBothPDFsOnTheStandIn) {
    const SourceFile pages = SourceFile::Of(Write("Pages.pdf", "%PDF pages"));
    const SourceFile cover = SourceFile::Of(Write("Cover.pdf", "%PDF the cover"));
    const fs::path standIn = home.Root() / "standin";
    testsupport::WriteFile(standIn / "a" / "assembled", "%PDF pages");
    // The refusals follow the host's exit code, then whether the book's page was reached, then the
    // number of exported PDFs, then each PDF in standIn. At first only "%PDF pages" (10 bytes) is
    // stored, so the 14-byte cover is the one missing.
    EXPECT_EQ(Refusal([&] {
                  benchkit::RequireRoadDone(1, true, standIn, {pages, cover});
              }),
              "headless-host exited 1");
    EXPECT_EQ(Refusal([&] {
                  benchkit::RequireRoadDone(0, false, standIn, {pages, cover});
              }),
              "the road did not reach the book's page");
    // Passing a single source is refused as one exported PDF when two are required.
    EXPECT_EQ(Refusal([&] { benchkit::RequireRoadDone(0, true, standIn, {pages}); }),
              "the road exported 1 PDFs, not 2");
    EXPECT_EQ(Refusal([&] {
                  benchkit::RequireRoadDone(0, true, standIn, {pages, cover});
              }),
              "the stand-in holds no file of 14 bytes (Cover.pdf not stored whole)");
    testsupport::WriteFile(standIn / "b" / "assembled", "%PDF the cover");
    EXPECT_EQ(Refusal([&] { benchkit::RequireRoadDone(0, true, standIn, {pages, cover}); }), "");
}

TEST_F(BenchCheckTest, AProjectsSaveMustSucceedAndHoldEveryProject) {
    // records(n) writes n ProjectItem records, alternating self-closing and open-close forms, with
    // CRLF line ends. The count must therefore accept both forms and must not count the
    // ProjectItems root.
    auto records = [](int n) {
        std::string s = "<?xml version=\"1.0\"?>\r\n<ProjectItems>\r\n";  // the root is no record
        for (int i = 0; i < n; ++i)
            s += i % 2 ? "<ProjectItem>\r\n</ProjectItem>\r\n" : "<ProjectItem Title=\"p\" />\r\n";
        return s + "</ProjectItems>\r\n";
    };
    const fs::path whole = Write("Projects.xml", records(3));
    const fs::path shortFile = Write("Short.xml", records(2));
    // The arguments are the save's return code, the saved file, the count loaded back and the
    // count expected. A nonzero code is refused even though the file is whole.
    EXPECT_EQ(Refusal([&] { benchkit::RequireProjectsSaved(2, whole, 3, 3); }), "the save returned 2");
    EXPECT_EQ(Refusal([&] { benchkit::RequireProjectsSaved(0, shortFile, 3, 3); }),
              "the saved file holds 2 projects, not 3");
    // A missing file counts as holding 0 projects.
    EXPECT_EQ(Refusal([&] { benchkit::RequireProjectsSaved(0, home.Root() / "none.xml", 3, 3); }),
              "the saved file holds 0 projects, not 3");
    // A file that holds every project is still refused when loading it back gives fewer.
    EXPECT_EQ(Refusal([&] { benchkit::RequireProjectsSaved(0, whole, 0, 3); }),
              "loading the saved file back gave 0 projects, not 3");
    EXPECT_EQ(Refusal([&] { benchkit::RequireProjectsSaved(0, whole, 3, 3); }), "");
}

TEST_F(BenchCheckTest, ADataInstallMustSucceedAndHoldTheArchivesFiles) {
    // Each expected file has a name, a size in bytes and the SHA-256 of its content. After the
    // return code, the refusals cover presence, then size, then hash.
    const std::vector<ExpectedFile> files = {{"version.txt", 1, benchkit::BytesSHA256("9", 1)},
                                             {"big.bin", 4, benchkit::BytesSHA256("data", 4)}};
    const fs::path installed = home.Root() / "Tolva Data";
    // install clears the folder and writes only files with non-empty content, so an empty string
    // stands for an absent file.
    auto install = [&](const std::string& version, const std::string& big) {
        fs::remove_all(installed);
        if (!version.empty()) testsupport::WriteFile(installed / "version.txt", version);
        if (!big.empty()) testsupport::WriteFile(installed / "big.bin", big);
    };
    const struct {
        const char* name;
        int rc;
        std::string version, big;
        std::string refusal;
    } cases[] = {
        {"handler failed", 1, "9", "data", "the install returned 1"},
        {"nothing installed", 0, "", "", "\"version.txt\" is missing in " + installed.string()},
        {"a file missing", 0, "9", "", "\"big.bin\" is missing in " + installed.string()},
        {"a file cut short", 0, "9", "dat", "\"big.bin\" has 3 bytes, not 4"},
        {"other bytes", 0, "9", "DATA", "\"big.bin\" differs from the archive's (SHA-256)"},
        {"installed", 0, "9", "data", ""},
    };
    for (const auto& c : cases) {
        install(c.version, c.big);
        EXPECT_EQ(Refusal([&] { benchkit::RequireInstalled(c.rc, installed, files); }), c.refusal) << c.name;
    }
}

TEST_F(BenchCheckTest, StartUpMustLeaveTheLogTrimmedToItsKeptLines) {
    // log(from, to) is lines from to to of a numbered original, as BenchLogLine writes them,
    // followed by an optional tail.
    auto log = [](int from, int to, const std::string& tail = "") {
        std::string s;
        for (int i = from; i <= to; ++i) s += benchkit::BenchLogLine(i);
        return s + tail;
    };
    const fs::path path = home.Root() / "Leafcraft.log";
    const struct {
        const char* name;
        std::string bytes;
        const char* refusal;
    } cases[] = {
        {"not trimmed", log(1, 21),
         "the log's line 1 is not line 12 of the original (not trimmed to the last 10)"},
        {"cut too far", log(12, 18), "the log ends after 7 of the 10 kept lines"},
        {"a line lost", log(12, 15) + log(17, 21),
         "the log's line 5 is not line 16 of the original (not trimmed to "
         "the last 10)"},
        {"trimmed, then a start-up line", log(12, 21, "2026-01-02 start\n"), ""},
    };
    for (const auto& c : cases) {
        testsupport::WriteFile(path, c.bytes);
        EXPECT_EQ(Refusal([&] { benchkit::RequireLogTrimmed(path, 21, 10); }), c.refusal) << c.name;
    }
    // Once the file is removed, the check refuses it as gone rather than as untrimmed.
    fs::remove(path);
    EXPECT_EQ(Refusal([&] { benchkit::RequireLogTrimmed(path, 21, 10); }),
              "the log " + path.string() + " is gone");
}

// bench_log and bench_document_export.
TEST_F(BenchCheckTest, LogLinesAndExportedFilesMustBeThere) {
    // Only the first two lines end in a newline and hold "msg". The third has neither, so three
    // calls are refused and two pass.
    const fs::path log = Write("x.log", "a msg\nmsg b\npartial ms");
    EXPECT_EQ(Refusal([&] { benchkit::RequireLogLines(log, "msg", 3); }),
              "the log holds 2 whole lines for 3 calls");
    EXPECT_EQ(Refusal([&] { benchkit::RequireLogLines(log, "msg", 2); }), "");
    // A missing log is refused even when no calls were expected.
    EXPECT_NE(Refusal([&] { benchkit::RequireLogLines(home.Root() / "none.log", "msg", 0); }), "");
    const fs::path pdf = Write("book.pdf", "%PDF-1.7");
    const fs::path empty = Write("empty.pdf", "");
    EXPECT_EQ(Refusal([&] { benchkit::RequireFileBegins(pdf, "%PDF"); }), "");
    // An empty file is refused as holding no export. A missing file gets its own message with the
    // full path.
    EXPECT_EQ(Refusal([&] { benchkit::RequireFileBegins(empty, "%PDF"); }),
              "empty.pdf does not hold what was exported");
    EXPECT_EQ(Refusal([&] { benchkit::RequireFileBegins(home.Root() / "gone.pdf", "%PDF"); }),
              "no file was written at " + (home.Root() / "gone.pdf").string());
}

// ---- Child programs --------------------------------------------------------------------------

TEST(ChildRunTest, ExitOutputAndPeakMemoryOfTheChildAlone) {
    // The shell prints one line of key=value fields and exits 3. The exit code comes back as
    // given, and Field reads each value by key, returning "" for a key that is not there.
    const auto ok = benchkit::RunProgram({"sh", "-c", "echo rc=0 outcome=2 seconds=1.5; exit 3"});
    EXPECT_TRUE(ok.exited);
    EXPECT_EQ(ok.exitCode, 3);
    EXPECT_EQ(benchkit::Field(ok.output, "outcome"), "2");
    EXPECT_EQ(benchkit::Field(ok.output, "seconds"), "1.5");
    EXPECT_EQ(benchkit::Field(ok.output, "rc"), "0");
    EXPECT_EQ(benchkit::Field(ok.output, "none"), "");
    // The child's peak resident memory is reported in KiB and must be above 0 for a process that
    // ran.
    EXPECT_GT(ok.peakRSSKiB, 0);

    // kill -9 $$ makes the shell kill itself by signal, so it never exits normally.
    const auto killed = benchkit::RunProgram({"sh", "-c", "kill -9 $$"});
    EXPECT_FALSE(killed.exited);
    // A program that cannot be started must not read as a clean exit 0. Whether it shows as not
    // exited or as a nonzero code is left open.
    const auto missing = benchkit::RunProgram({"/nonexistent/program"});
    EXPECT_FALSE(missing.exited && missing.exitCode == 0);
}

}  // namespace
