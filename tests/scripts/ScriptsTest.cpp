// The helpers in scripts/lib: the closing lines of scripts/test over the CTest logs of its passes,
// and the line that ends each act of scripts/demo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/HostRun.h"
#include "support/TempHome.h"

namespace {

using testsupport::HostRun;

// A CTest log as ctest writes it: one line per test ("passed", "failed" or "skipped"), then the
// summary line.
std::string CTestLog(const std::vector<std::pair<std::string, std::string>>& tests) {
    std::string log;
    int failed = 0, n = 0;
    const int total = static_cast<int>(tests.size());
    for (const auto& [name, result] : tests) {
        ++n;
        // Any result but "passed" or "failed" is written as a skip.
        const std::string mark = result == "passed"   ? "   Passed"
                                 : result == "failed" ? "***Failed"
                                                      : "***Skipped";
        if (result == "failed") ++failed;
        log += "      Start " + std::to_string(n) + ": " + name + "\n";
        log += std::to_string(n) + "/" + std::to_string(total) + " Test  #" + std::to_string(n) + ": " +
               name + " ......" + mark + "    0.01 sec\n";
    }
    // Skips count as passed in the percent: 3 tests with 1 failed give (3 - 1) * 100 / 3 = 66; an
    // empty list gives 100 instead of dividing by zero.
    const int percent = total ? (total - failed) * 100 / total : 100;
    log += "\n" + std::to_string(percent) + "% tests passed, " + std::to_string(failed) +
           " tests failed out of " + std::to_string(total) + "\n";
    // n restarts at 1 so each skip line carries the test's own number, e.g. the keyring test in
    // second place gives "\t2 - SecretServiceStoreTest.RoundTripThroughTheKeyring (Skipped)".
    for (n = 1; const auto& [name, result] : tests) {
        if (result == "skipped") log += "\t" + std::to_string(n) + " - " + name + " (Skipped)\n";
        ++n;
    }
    return log;
}

// Each case writes the plain pass's log and, when given, the tsan pass's log, runs test-summary
// with what the stage said, the test prefix and both paths, and expects exactly the store line and
// the closing count.
TEST(TestSummaryTest, TheSecretServiceSkipOfThePlainPassCountsAsPassedOnlyWhenItsStagePassed) {
    testsupport::TempHome home;
    const std::string plain = (home.Root() / "plain.log").string(),
                      tsan = (home.Root() / "tsan.log").string();
    const auto keyring = std::make_pair(std::string("SecretServiceStoreTest.RoundTripThroughTheKeyring"),
                                        std::string("skipped"));
    // In the first case the plain pass has 2 passed and the keyring skip, which counts as passed,
    // and tsan 1 passed: 4 passed. When the stage could not run, the keyring skip stays a skip: 2
    // passed, 1 skipped.
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> plain, tsan;
        const char* stage;  // what the Secret Service stage said
        const char* storeLine;
        const char* closing;
    } cases[] = {
        {"the stage passed",
         {{"A.One", "passed"}, keyring, {"A.Two", "passed"}},
         {{"T.One", "passed"}},
         "passed",
         "Secret Service store: passed in its own stage; the plain pass's skip of its 1 test is counted as "
         "passed",
         "tests: 4 passed, 0 failed, 0 skipped"},
        {"the stage passed, a real skip stays a skip",
         {{"A.One", "passed"}, keyring, {"SecretStoreChoiceTest.OneLineSaysWhichStore", "skipped"}},
         {},
         "passed",
         "Secret Service store: passed in its own stage; the plain pass's skip of its 1 test is counted as "
         "passed",
         "tests: 2 passed, 0 failed, 1 skipped"},
        {"the stage could not run",
         {{"A.One", "passed"}, keyring},
         {{"T.One", "passed"}},
         "skipped (dbus-run-session or gnome-keyring-daemon not installed)",
         "Secret Service store: skipped (dbus-run-session or gnome-keyring-daemon not installed)",
         "tests: 2 passed, 0 failed, 1 skipped"},
        {"a failure is counted",
         {{"A.One", "failed"}, keyring, {"A.Two", "passed"}},
         {{"T.One", "failed"}},
         "passed",
         "Secret Service store: passed in its own stage; the plain pass's skip of its 1 test is counted as "
         "passed",
         "tests: 2 passed, 2 failed, 0 skipped"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(plain, CTestLog(c.plain));
        // Removes the tsan log of an earlier case, so a case without tsan tests passes a path to
        // no file rather than stale lines.
        std::filesystem::remove(tsan);
        if (!c.tsan.empty()) testsupport::WriteFile(tsan, CTestLog(c.tsan));
        const HostRun r = testsupport::RunProgram(SCRIPTS_DIR "/lib/test-summary",
                                                  {c.stage, "SecretServiceStoreTest", plain, tsan});
        // Status 0 is expected even with failed tests, as in the last case: the failures show in
        // the text only.
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, std::string(c.storeLine) + "\n" + c.closing + "\n");
    }
}

#ifdef HEADLESS_HOST
// The act's last line says how it ended: a failed run with its exit status, a run that ended
// without opening the product's page. (The acts that reach the page: DemoLanguagesTest.)
TEST(DemoActTest, TheLastLineSaysHowTheActEnded) {
    // Each case runs demo-act with the act number and a headless-host command line, expects that
    // command's exit status to come back, and checks only the last line of output.
    testsupport::TempHome home;
    const auto h = (home.Root() / "h").string();
    const struct {
        const char* name;
        std::vector<std::string> args;
        int status;
        const char* last;
    } cases[] = {
        {"a session file that is not there",
         {"1", HEADLESS_HOST, "--home", h, (home.Root() / "missing.json").string()},
         2,
         "demo: act 1 failed before the book was uploaded (headless-host exit status 2; see above why)"},
        {"a refused option",
         {"2", HEADLESS_HOST, "--home", h, "--ui-language", "zzZZ"},
         64,
         "demo: act 2 failed before the wall-art print was uploaded (headless-host exit status 64; see above "
         "why)"},
        {"no upload",
         {"1", HEADLESS_HOST, "--home", h, "--action", "About"},
         0,
         "demo: act 1 ended without an upload: the book's page was not opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun r = testsupport::RunProgram(SCRIPTS_DIR "/lib/demo-act", c.args, false);
        EXPECT_EQ(r.status, c.status) << r.out;
        // At least two bytes are needed because the search starts at size() - 2, which passes over
        // the final newline.
        ASSERT_GE(r.out.size(), 2u);
        // Finds the newline before the last line, e.g. "x\nlast\n" (size 7) searched from 5 finds
        // 1, so substr(2) is "last\n"; with none the whole output is one line.
        const size_t at = r.out.find_last_of('\n', r.out.size() - 2);
        EXPECT_EQ(r.out.substr(at == std::string::npos ? 0 : at + 1), std::string(c.last) + "\n") << r.out;
    }
}
#endif

}  // namespace
