/*
 * Tests the log file helpers: the bytes each logged line gets per edition, starting a log anew,
 * trimming it with CleanLogFile, reading it back in pieces, appends from two threads, and the
 * date-time text functions. Each test makes its own TempHome, whose local app data folder holds
 * the log under the edition's product folder. Lines are written either through pgx::LogMessage or
 * through a PGXLogFile, and the trim tests open a PGXLogFile on "Leafcraft_2024.log" with kind 2
 * yet read and write LogPath, so they rely on that being the same file as kLeafcraft's log.
 */
#include "shared/PGXLogFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <regex>
#include <thread>

#include "support/TempHome.h"

namespace {

// The log lies in the edition's product folder under the TempHome's local app data folder, named
// by the edition's log file name.
std::filesystem::path LogPath(const testsupport::TempHome& home, const pgx::Edition& ed) {
    return home.LocalAppData() / ed.productFolder / ed.logFileName;
}

std::string Lines(int from, int count, const std::string& end = "\r\r\n") {
    std::string s;
    for (int i = from; i < from + count; ++i) s += "line " + std::to_string(i) + end;
    return s;
}

TEST(LogLineTest, BytesOnDiskPerEdition) {
    struct Case {
        const pgx::Edition* edition;
        const char* dataVersion;  // nullptr: no version file
        const char* versionText;
    };
    // The version text ends in "d" and the trimmed content of the data version file: " 12\r\n"
    // gives d12, while no file or a file of only white space gives d0.
    const Case cases[] = {
        {&pgx::kLeafcraft, nullptr, "2.10.7.0d0"},
        {&pgx::kLeafcraft, " 12\r\n", "2.10.7.0d12"},
        {&pgx::kLeafcraft, " \r\n", "2.10.7.0d0"},
        {&pgx::kPanelcraft, nullptr, "1.0.5.0d0"},
        {&pgx::kPanelcraft, "7", "1.0.5.0d7"},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        const pgx::Edition& ed = *c.edition;
        if (c.dataVersion) {
            testsupport::WriteFile(home.LocalAppData() / ed.productFolder / ed.dataFolderName / ed.dataVersionFileName,
                                   c.dataVersion);
        }
        pgx::LogMessage(ed, "first message");
        pgx::LogMessage(ed, "second");
        std::string bytes = testsupport::ReadFile(LogPath(home, ed));
        std::string v = std::regex_replace(c.versionText, std::regex(R"(\.)"), R"(\.)");
        // Each line is a 19-character date-time, the version with "_w" in brackets, the message
        // and CR CR LF; regex_match requires the file to hold exactly these two lines and nothing
        // else.
        std::regex line(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[)" + v + R"(_w\] first message\r\r\n)" +
                        R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \[)" + v + R"(_w\] second\r\r\n)");
        EXPECT_TRUE(std::regex_match(bytes, line)) << ed.pluginName << " " << c.versionText << ": " << bytes;
    }
}

TEST(LogLineTest, StartNewLeavesOneLineAndBadKindsWriteNothing) {
    testsupport::TempHome home;
    const auto& ed = pgx::kLeafcraft;
    PGXLogFile updater(ed, ed.updaterLogFileName, PGXLogFile::kLocalAppDataFolder, ed.productFolder);
    ASSERT_TRUE(updater.IsReady());
    updater.AppendToLogFile("older", false);
    // The true flag starts the file anew, so "older" is gone and only the "success" line remains.
    updater.AppendToLogFile("success", true);
    std::string bytes = testsupport::ReadFile(home.LocalAppData() / "Leafcraft" / "Leafcraft Updater.log");
    EXPECT_TRUE(std::regex_match(bytes, std::regex(R"(.{19} \[2\.10\.7\.0d0_w\] success\r\r\n)"))) << bytes;

    // 3 is refused as a folder kind: the log is not ready and an append creates no file.
    PGXLogFile bad(ed, "x.log", 3, ed.productFolder);
    EXPECT_FALSE(bad.IsReady());
    bad.AppendToLogFile("lost", false);
    EXPECT_FALSE(std::filesystem::exists(home.LocalAppData() / "Leafcraft" / "x.log"));

    // With HOME and XDG_DATA_HOME unset there is no folder to place the log in, so even kind 2,
    // which works above, is not ready.
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    PGXLogFile noHome(ed, ed.logFileName, 2, ed.productFolder);
    EXPECT_FALSE(noHome.IsReady());
}

TEST(LogLineTest, ProductFolderSlashesAreDropped) {
    testsupport::TempHome home;
    // Leading and trailing slashes of the product folder are dropped, so the path has no empty or
    // root part.
    PGXLogFile log(pgx::kLeafcraft, "a.log", 2, "/Leafcraft/");
    ASSERT_TRUE(log.IsReady());
    EXPECT_EQ(log.GetLogFilePath(), (home.LocalAppData() / "Leafcraft" / "a.log").string());
}

struct TrimCase {
    const char* name;
    std::string before;
    std::string after;
    // The defaults are the limits used at start-up; a case sets its own only to test other counts.
    int32 mostLines = 20000;  // start-up's limits
    int32 linesToKeep = 10000;
};

TEST(CleanLogFileTest, TrimTable) {
    const std::string tail = "partial line without end";
    const TrimCase cases[] = {
        {"20000 lines stay", Lines(1, 20000), Lines(1, 20000)},
        {"20001 lines lose the first 10001", Lines(1, 20001), Lines(10002, 10000)},
        {"bytes after the last LF stay", Lines(1, 20001) + tail, Lines(10002, 10000) + tail},
        {"20000 lines and a partial one stay", Lines(1, 20000) + tail, Lines(1, 20000) + tail},
        {"CR LF lines", Lines(1, 20001, "\r\n"), Lines(10002, 10000, "\r\n")},
        {"LF lines", Lines(1, 20002, "\n"), Lines(10003, 10000, "\n")},
        {"empty file", "", ""},
        {"at other limits", "a\nb\nc\n", "a\nb\nc\n", 3, 1},
        {"over them", "a\nb\nc\ntail", "c\ntail", 2, 1},
        {"keeping none leaves the partial line", "a\nb\nc\ntail", "tail", 2, 0},
        {"a negative count keeps none", "a\nb\nc\n", "", 2, -1},
        {"keeping more than there are keeps all", "a\nb\nc\n", "a\nb\nc\n", 2, 5},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        auto path = LogPath(home, pgx::kLeafcraft);
        testsupport::WriteFile(path, c.before);
        PGXLogFile log(pgx::kLeafcraft, "Leafcraft_2024.log", 2, "Leafcraft");
        // CleanLogFile returns 0 both when it trims and when it has nothing to do.
        EXPECT_EQ(0, log.CleanLogFile(c.mostLines, c.linesToKeep)) << c.name;
        EXPECT_EQ(testsupport::ReadFile(path), c.after) << c.name;
    }
}

TEST(CleanLogFileTest, MissingLogIsNotCreated) {
    testsupport::TempHome home;
    PGXLogFile log(pgx::kLeafcraft, "Leafcraft_2024.log", 2, "Leafcraft");
    // A missing log counts as success, and the trim does not create an empty file.
    EXPECT_EQ(0, log.CleanLogFile(20000, 10000));
    EXPECT_FALSE(std::filesystem::exists(LogPath(home, pgx::kLeafcraft)));
}

TEST(CleanLogFileTest, AppendedLinesCountOnce) {
    testsupport::TempHome home;
    for (int i = 0; i < 5; ++i) pgx::LogMessage(pgx::kLeafcraft, "m" + std::to_string(i));
    PGXLogFile log(pgx::kLeafcraft, "Leafcraft_2024.log", 2, "Leafcraft");
    // Five logged lines are over a limit of 4, so the last 2, m3 and m4, stay; each CR CR LF
    // ending counts as one line.
    EXPECT_EQ(0, log.CleanLogFile(4, 2));
    std::string bytes = testsupport::ReadFile(LogPath(home, pgx::kLeafcraft));
    EXPECT_TRUE(std::regex_match(bytes, std::regex(R"(.{19} \[[^\]]*\] m3\r\r\n.{19} \[[^\]]*\] m4\r\r\n)"))) << bytes;
}

// A trim whose new file cannot be written whole (the file-size limit stops the write, for root
// too) reports -5 and leaves the log exactly as it was.
TEST(CleanLogFileTest, FailedTrimKeepsTheLog) {
    testsupport::TempHome home;
    auto path = LogPath(home, pgx::kLeafcraft);
    const std::string before = Lines(1, 20001);
    testsupport::WriteFile(path, before);
    PGXLogFile log(pgx::kLeafcraft, "Leafcraft_2024.log", 2, "Leafcraft");

    // Lowers the soft file-size limit to 4096 bytes, far below the 10000 kept lines, so writing
    // the trimmed copy fails; SIGXFSZ is ignored so the write returns an error instead of the
    // signal ending the process.
    struct rlimit old {};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &old));
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    int32 code = log.CleanLogFile(20000, 10000);
    // Limit and handler are put back right after the call, before any check can stop the test.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(-5, code);
    EXPECT_EQ(testsupport::ReadFile(path), before);
    // Only the log may be left in its folder, so the copy written aside must be removed when the
    // trim fails.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) ++entries;
    EXPECT_EQ(1, entries) << "the file written aside was left behind";
}

TEST(LogConcurrencyTest, LinesFromTwoThreadsStayWhole) {
    testsupport::TempHome home;
    const std::string a(300, 'a'), b(300, 'b');
    auto writer = [](const std::string& text) {
        for (int i = 0; i < 200; ++i) pgx::LogMessage(pgx::kLeafcraft, text);
    };
    // Two threads each log 200 lines of 300 equal letters at once; a line mixing letters or cut
    // short would show that appends interleave.
    std::thread t1(writer, a), t2(writer, b);
    t1.join();
    t2.join();
    std::string bytes = testsupport::ReadFile(LogPath(home, pgx::kLeafcraft));
    std::regex line(R"(.{19} \[2\.10\.7\.0d0_w\] (a{300}|b{300})\r\r)");
    int count = 0;
    std::size_t start = 0;
    // Splits the file at each LF, so the pattern ends in "\r\r"; a piece without a closing LF
    // fails the ASSERT, and the count must be all 400 lines.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string one = bytes.substr(start, end - start);
        EXPECT_TRUE(std::regex_match(one, line)) << one;
        ++count;
        start = end + 1;
    }
    EXPECT_EQ(400, count);
}

TEST(ReadTextFileLinesTest, SplitsAtCarriageReturns) {
    testsupport::TempHome home;
    PGXLogFile log(pgx::kLeafcraft, "Leafcraft Updater.log", 1, "Leafcraft");
    std::vector<std::string> lines = {"untouched"};
    // With no file yet the call returns 1 and leaves the vector as it was.
    EXPECT_EQ(1, log.ReadTextFileLines(lines));
    EXPECT_EQ(lines, std::vector<std::string>{"untouched"});
    log.AppendToLogFile("one", false);
    log.AppendToLogFile("two", false);
    // The vector is replaced. Pieces are cut at each CR, so the LF of a CR CR LF ending starts the
    // next piece: "…one", "\n…two" and a last "\n"; the empty pieces between the two CRs are not
    // kept.
    ASSERT_EQ(0, log.ReadTextFileLines(lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(.{19} \[2\.10\.7\.0d0_w\] one)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(\n.{19} \[2\.10\.7\.0d0_w\] two)"))) << lines[1];
    EXPECT_EQ(lines[2], "\n");
}

// Year counts from 1900 and month from 0, as in std::tm. A bad month or day, hour 24, a year
// before 1900 or no time part give 1; minutes over 59 or an unreadable field give 0 with that
// field and the ones after it left at 0.
TEST(DateTimeTest, ParseTable) {
    struct Case {
        const char* text;
        int32 result;
        int year, mon, mday, hour, min, sec;
    };
    const Case cases[] = {
        {"2023-12-01 10:00:00", 0, 123, 11, 1, 10, 0, 0},
        {"2023-13-01 10:00:00", 1, 0, 0, 0, 0, 0, 0},
        {"2023-12-01 10:75:00", 0, 123, 11, 1, 10, 0, 0},
        {"2023-12-01 10:05:99", 0, 123, 11, 1, 10, 5, 0},
        {"2023-12-00 10:00:00", 1, 0, 0, 0, 0, 0, 0},
        {"2023-12-32 10:00:00", 1, 0, 0, 0, 0, 0, 0},
        {"2023-12-01 24:00:00", 1, 0, 0, 0, 0, 0, 0},
        {"1899-12-01 10:00:00", 1, 0, 0, 0, 0, 0, 0},
        {"2023-12-01", 1, 0, 0, 0, 0, 0, 0},
        {"2023-12-01 10:05:0", 0, 123, 11, 1, 10, 5, 0},
        {"2023-01-01 xx:00:00", 0, 123, 0, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        std::tm tm{};
        // Preset to 1 so the check shows a successful parse sets -1, which leaves daylight saving
        // for mktime to decide.
        tm.tm_isdst = 1;
        EXPECT_EQ(PGXLogFile::ParseDateTimeStr(c.text, tm), c.result) << c.text;
        if (c.result != 0) continue;
        EXPECT_EQ(tm.tm_year, c.year) << c.text;
        EXPECT_EQ(tm.tm_mon, c.mon) << c.text;
        EXPECT_EQ(tm.tm_mday, c.mday) << c.text;
        EXPECT_EQ(tm.tm_hour, c.hour) << c.text;
        EXPECT_EQ(tm.tm_min, c.min) << c.text;
        EXPECT_EQ(tm.tm_sec, c.sec) << c.text;
        EXPECT_EQ(tm.tm_isdst, -1) << c.text;
    }
}

TEST(DateTimeTest, HoursBetween) {
    // From 10:00 on the 1st to 13:30 on the 2nd is 24 + 3.5 = 27.5 hours; swapping the arguments
    // flips the sign, and text that does not parse gives -1.
    EXPECT_DOUBLE_EQ(27.5, PGXLogFile::GetHoursBetweenDateTimeStrs("2023-12-01 10:00:00", "2023-12-02 13:30:00"));
    EXPECT_DOUBLE_EQ(-27.5, PGXLogFile::GetHoursBetweenDateTimeStrs("2023-12-02 13:30:00", "2023-12-01 10:00:00"));
    EXPECT_DOUBLE_EQ(-1.0, PGXLogFile::GetHoursBetweenDateTimeStrs("garbage", "2023-12-02 13:30:00"));
    EXPECT_DOUBLE_EQ(-1.0, PGXLogFile::GetHoursBetweenDateTimeStrs("2023-12-02 13:30:00", "2023-13-02 13:30:00"));
}

TEST(DateTimeTest, HoursAcrossDaylightSavingFollowTheCLibrary) {
    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    // tzset makes the C library's local time follow the new TZ; the old value is put back before
    // any check or skip, so later tests see it either way.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // The clocks went forward one hour in the night to 26 March 2023: 24 clock hours are 23 real ones.
    double h = PGXLogFile::GetHoursBetweenDateTimeStrs("2023-03-25 12:00:00", "2023-03-26 12:00:00");
    // Summer time on both sides: no shift.
    double summer = PGXLogFile::GetHoursBetweenDateTimeStrs("2023-07-01 12:00:00", "2023-07-02 12:00:00");
    if (oldTz) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    // Without the zone file the results need not show the shift, so the test is skipped rather
    // than failed.
    if (!std::filesystem::exists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no time zone data";
    EXPECT_DOUBLE_EQ(23.0, h);
    EXPECT_DOUBLE_EQ(24.0, summer);
}

TEST(DateTimeTest, NowHasTheLayout) {
    EXPECT_TRUE(std::regex_match(PGXLogFile::GetNowDateTimeStr(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

}  // namespace
