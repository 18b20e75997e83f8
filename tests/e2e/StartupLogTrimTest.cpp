// Start-up's log trim when the trimmed log cannot be written: the code is logged and the log
// keeps every line it had.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "host/HostSession.h"
#include "support/TempHome.h"

namespace {

struct rlimit gOldLimit {};

// The first write past the limit fails and raises SIGXFSZ; the limit is lifted again right
// there, so that only that one write fails, whatever comes next.
extern "C" void LiftLimit(int) { setrlimit(RLIMIT_FSIZE, &gOldLimit); }

std::string LogLines(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "2024-01-01 10:00:00 [2.10.7.0d0_w] line " + std::to_string(i) + "\r\r\n";
    return s;
}

TEST(StartupLogTrimTest, AFailedTrimIsLoggedAndLosesNothing) {
    testsupport::TempHome home;
    const auto log = home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log";
    const std::string before = LogLines(20001);
    testsupport::WriteFile(log, before);
    host::Session session;
    std::string err;
    ASSERT_TRUE(session.LoadPlugIn(LEAFCRAFT_LIBRARY, err)) << err;

    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &gOldLimit));
    struct sigaction lift {}, old {};
    lift.sa_handler = &LiftLimit;
    ASSERT_EQ(0, sigaction(SIGXFSZ, &lift, &old));
    struct rlimit small = gOldLimit;
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    session.StartUp();
    setrlimit(RLIMIT_FSIZE, &gOldLimit);
    sigaction(SIGXFSZ, &old, nullptr);

    const std::string after = testsupport::ReadFile(log);
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, before.size()), before) << "the old lines are all still there";
    const std::string added = after.substr(before.size());
    EXPECT_NE(added.find("_w] CleanLogFile() failed in Startup(). Error: -5. [PGXStartupShutdown::Startup]\r\r\n"),
              std::string::npos)
        << added;
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(log.parent_path())) {
        if (e.path().filename().string().rfind(".Leafcraft_2024.log", 0) == 0) ++entries;
    }
    EXPECT_EQ(entries, 0) << "the file written aside is removed";
}

}  // namespace
