// "Preferences.xml": the fresh file's bytes, reading with repair, writing, the project count.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <clocale>
#include <regex>

#include "FoundationTestKit.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/foundation/PGXPriceGrabber.h"

namespace {

using foundationtest::LogMessages;
using foundationtest::SupportFolder;

// The exact bytes of a newly made preferences file: the XML declaration, CRLF line ends,
// four-space indentation and four empty elements in this order. Several tests compare the file
// against it byte for byte.
const std::string kFreshBytes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
    "<Preferences>\r\n"
    "    <RememberMe />\r\n"
    "    <CurrencyLocale />\r\n"
    "    <SelectedProjectTitle />\r\n"
    "    <InstanceID />\r\n"
    "</Preferences>\r\n";

// The preferences file sits directly in the support folder under the temporary home.
std::filesystem::path PrefsPath(const testsupport::TempHome& home) { return SupportFolder(home) / "Preferences.xml"; }

// Reading from a missing file first writes the fresh file, so the requested key is found and is
// empty; this creation writes nothing to the log.
TEST(PreferencesTest, FirstReadWritesTheFreshFile) {
    testsupport::TempHome home;
    std::string value = "old";
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("RememberMe", value));
    EXPECT_EQ(value, "");
    EXPECT_EQ(testsupport::ReadFile(PrefsPath(home)), kFreshBytes);
    EXPECT_TRUE(LogMessages(home).empty());
}

// With create false, the getter only reports the location, as both IDFile and path text, and
// writes nothing. With create true, it writes the fresh file and accepts null out-pointers.
TEST(PreferencesTest, GetterWithoutCreateLeavesTheDiskAlone) {
    testsupport::TempHome home;
    IDFile f;
    std::string path;
    ASSERT_EQ(0, PGXFileUtils::GetPGXPreferencesFile(&f, &path, false));
    EXPECT_EQ(f.GetPath(), PrefsPath(home));
    EXPECT_EQ(path, PrefsPath(home).string());
    EXPECT_FALSE(std::filesystem::exists(PrefsPath(home)));
    ASSERT_EQ(0, PGXFileUtils::GetPGXPreferencesFile(nullptr, nullptr, true));
    EXPECT_EQ(testsupport::ReadFile(PrefsPath(home)), kFreshBytes);
}

// Truncated XML, an empty file and non-XML text each count as a load failure. The file is
// overwritten with the fresh bytes, one line is logged, and the read still returns 0 with an empty
// value.
TEST(PreferencesTest, DamagedFileIsReplacedByAFreshOne) {
    const std::string damaged[] = {"<Preferences><RememberMe>ann</Rememb", "", "not xml at all"};
    for (const auto& bytes : damaged) {
        testsupport::TempHome home;
        testsupport::WriteFile(PrefsPath(home), bytes);
        std::string value = "old";
        ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("RememberMe", value)) << bytes;
        EXPECT_EQ(value, "");
        EXPECT_EQ(testsupport::ReadFile(PrefsPath(home)), kFreshBytes);
        EXPECT_EQ(LogMessages(home), std::vector<std::string>{
                                         "Created new preference file in PGXFileUtils::GetDataFromPrefsFile() due to "
                                         "XML loading problem of old preference file."});
    }
}

TEST(PreferencesTest, UnwritablePlaceFailsWithItsLogLines) {
    testsupport::TempHome home;
    // A folder where the file belongs: nothing can be read or written there, even by root.
    std::filesystem::create_directories(PrefsPath(home) / "x");
    std::string value = "old";
    // When no fresh file can be saved, the read returns 1 and leaves the caller's value as it was.
    EXPECT_EQ(1, PGXFileUtils::GetDataFromPrefsFile("RememberMe", value));
    EXPECT_EQ(value, "old");
    EXPECT_EQ(1, PGXFileUtils::SetDataInPrefsFile("RememberMe", "ann"));
    auto lines = LogMessages(home);
    // The failed set adds no log line of its own; both lines come from the read.
    ASSERT_EQ(lines.size(), 2u);
    // The first line comes from making the fresh file and carries its path; the second comes from
    // the read that then gave up.
    EXPECT_EQ(lines[0], "PGXFileUtils::CreateFreshPreferencesFile() failed to save XML file: \"" + PrefsPath(home).string());
    EXPECT_EQ(lines[1],
              "Could not load XML from old preferenece file and could not create a new preference file in "
              "PGXFileUtils::GetDataFromPrefsFile().");
}

// A remembered value reads back exactly as it was written: blanks inside, before and after it
// are kept, and so is a value of blanks only.
TEST(PreferencesTest, ValuesKeepTheirBlanksOnARoundTrip) {
    testsupport::TempHome home;
    // Inner, leading and trailing blanks, a tab, blanks only and an empty string: each must come
    // back unchanged, so neither the write nor the read may trim or collapse whitespace.
    const std::string values[] = {"My  Book", " lead", "trail ", "  both  ", "tab\there", " ", "   ", "", "plain"};
    for (const std::string& v : values) {
        // The quotes make blank-only values visible in a failure message.
        SCOPED_TRACE("\"" + v + "\"");
        ASSERT_EQ(0, PGXFileUtils::SetDataInPrefsFile("SelectedProjectTitle", v));
        std::string back = "unset";
        ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("SelectedProjectTitle", back));
        EXPECT_EQ(back, v);
        // The other settings stay as they were.
        std::string other = "unset";
        ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("RememberMe", other));
        EXPECT_EQ(other, "");
    }
    // A file written by hand with blanks in a value reads the same way.
    testsupport::WriteFile(PrefsPath(home), "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n<Preferences>\r\n"
                                            "    <SelectedProjectTitle> My  Book </SelectedProjectTitle>\r\n"
                                            "</Preferences>\r\n");
    std::string back;
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("SelectedProjectTitle", back));
    EXPECT_EQ(back, " My  Book ");
}

// Holds the limit in force before the test lowers it; it is global because the signal handler
// restores the limit from it.
struct rlimit gOldLimit {};
// Lifts the file-size limit at the first write that meets it, so that exactly that write fails.
extern "C" void LiftLimit(int) { setrlimit(RLIMIT_FSIZE, &gOldLimit); }

// A save that is cut off partway must leave the old file's exact bytes in place. It must also
// leave no file in the support folder whose name begins with ".Preferences.xml".
TEST(PreferencesTest, AFailedSaveLeavesTheOldFileWhole) {
    testsupport::TempHome home;
    // Writes one value first, so there is an old file to protect.
    ASSERT_EQ(0, PGXFileUtils::SetDataInPrefsFile("RememberMe", "ann"));
    const std::string before = testsupport::ReadFile(PrefsPath(home));

    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &gOldLimit));
    // Without a handler, going over the limit raises SIGXFSZ, whose default action ends the
    // process; this handler lifts the limit instead.
    struct sigaction lift {}, old {};
    lift.sa_handler = &LiftLimit;
    ASSERT_EQ(0, sigaction(SIGXFSZ, &lift, &old));
    struct rlimit small = gOldLimit;
    // The new file stops after 1024 bytes; the note of its file aside (its path) is shorter.
    small.rlim_cur = 1024;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // A 2000-character value makes the new file larger than 1024 bytes, so its write is the one
    // that fails.
    int32 code = PGXFileUtils::SetDataInPrefsFile("RememberMe", std::string(2000, 'b'));
    // Restores the limit and the old handler whether or not the handler ran.
    setrlimit(RLIMIT_FSIZE, &gOldLimit);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_EQ(code, 1);
    EXPECT_EQ(testsupport::ReadFile(PrefsPath(home)), before);
    EXPECT_EQ(LogMessages(home), std::vector<std::string>{"PGXFileUtils::SetDataInPrefsFile() failed to save XML file: \"" +
                                                          PrefsPath(home).string()});
    for (const auto& e : std::filesystem::directory_iterator(SupportFolder(home))) {
        // rfind(prefix, 0) returns 0 only when the name starts with the prefix, so any leftover
        // aside file fails here.
        EXPECT_NE(e.path().filename().string().rfind(".Preferences.xml", 0), 0u) << "left behind: " << e.path();
    }
}

// The first read of the empty InstanceID stores a generated value matching the version 4 UUID
// pattern below. Later reads return the same value, and the file holds it on its own indented
// line.
TEST(PreferencesTest, InstanceIDIsMadeOnceAndKept) {
    testsupport::TempHome home;
    std::string first, second;
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("InstanceID", first));
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << first;
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("InstanceID", second));
    EXPECT_EQ(first, second);
    EXPECT_NE(testsupport::ReadFile(PrefsPath(home)).find("    <InstanceID>" + first + "</InstanceID>\r\n"),
              std::string::npos);
}

TEST(PreferencesTest, CurrencyLocaleFromTheCLibrary) {
    testsupport::TempHome home;
    // Copied into a std::string because the text that setlocale returns may be overwritten by the
    // next setlocale call.
    std::string saved = std::setlocale(LC_MONETARY, nullptr);
    std::setlocale(LC_MONETARY, "C");
    std::string value;
    // Under the "C" locale the currency lookup fails, is logged, and USD is stored in its place.
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", value));
    EXPECT_EQ(value, "USD");
    EXPECT_EQ(LogMessages(home), std::vector<std::string>{"GetCurrencyLocale() failed."});
    // Stored: the second read asks the C library no more.
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", value));
    EXPECT_EQ(value, "USD");
    EXPECT_EQ(LogMessages(home).size(), 1u);
    std::setlocale(LC_MONETARY, saved.c_str());
}

// Setting an existing key replaces its text in place, and a new key is added as the last child of
// the root. Markup characters are escaped on disk and unescaped on read.
TEST(PreferencesTest, SetReplacesAddsAndAppends) {
    testsupport::TempHome home;
    ASSERT_EQ(0, PGXFileUtils::SetDataInPrefsFile("RememberMe", "ann"));
    ASSERT_EQ(0, PGXFileUtils::SetDataInPrefsFile("RememberMe", "bob & <co>"));
    ASSERT_EQ(0, PGXFileUtils::SetDataInPrefsFile("LastFolder", "/home/x"));
    EXPECT_EQ(testsupport::ReadFile(PrefsPath(home)),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
              "<Preferences>\r\n"
              "    <RememberMe>bob &amp; &lt;co&gt;</RememberMe>\r\n"
              "    <CurrencyLocale />\r\n"
              "    <SelectedProjectTitle />\r\n"
              "    <InstanceID />\r\n"
              "    <LastFolder>/home/x</LastFolder>\r\n"
              "</Preferences>\r\n");
    std::string value;
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("RememberMe", value));
    EXPECT_EQ(value, "bob & <co>");
    // Keys are case-sensitive: a key in a different case finds nothing, yet the read still returns
    // 0 with an empty value.
    ASSERT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("rememberme", value));
    EXPECT_EQ(value, "") << "keys are compared exactly";
}

// A file whose root is not Preferences is neither rewritten nor replaced. The set returns 1 and
// leaves the bytes as they were, and the read returns 0 with an empty value.
TEST(PreferencesTest, ForeignRootIsLeftAlone) {
    testsupport::TempHome home;
    const std::string foreign = "<Settings><RememberMe>ann</RememberMe></Settings>";
    testsupport::WriteFile(PrefsPath(home), foreign);
    EXPECT_EQ(1, PGXFileUtils::SetDataInPrefsFile("RememberMe", "bob"));
    EXPECT_EQ(testsupport::ReadFile(PrefsPath(home)), foreign);
    std::string value = "x";
    EXPECT_EQ(0, PGXFileUtils::GetDataFromPrefsFile("RememberMe", value));
    EXPECT_EQ(value, "");
}

// The three bytes before the root survive a rewrite, and the rest is laid out again with
// indentation and CRLF line ends. No XML declaration is added when the original had none.
TEST(PreferencesTest, ByteOrderMarkIsKept) {
    testsupport::TempHome home;
    testsupport::WriteFile(PrefsPath(home), "\xEF\xBB\xBF" "<Preferences><RememberMe /></Preferences>");
    ASSERT_EQ(0, PGXFileUtils::SetDataInPrefsFile("RememberMe", "ann"));
    EXPECT_EQ(testsupport::ReadFile(PrefsPath(home)),
              "\xEF\xBB\xBF<Preferences>\r\n    <RememberMe>ann</RememberMe>\r\n</Preferences>\r\n");
}

// Only ProjectItem elements under a ProjectItems root are counted; other elements are ignored. A
// missing file counts 0 without a log line, while a wrong root or a damaged file gives -1 and its
// own line.
TEST(PreferencesTest, ProjectCount) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no file
        int32 count;
        const char* log;
    };
    const Case cases[] = {
        {"no file", nullptr, 0, nullptr},
        {"three items", "<ProjectItems><ProjectItem/><Other/><ProjectItem/><ProjectItem/></ProjectItems>", 3, nullptr},
        {"empty list", "<ProjectItems></ProjectItems>", 0, nullptr},
        {"no root", "<Projects><ProjectItem/></Projects>", -1, "Couldn't get root of XML PGXFileUtils::GetNumProjects()."},
        {"damaged", "<ProjectItems><Pro", -1, "Couldn't load projects file in PGXFileUtils::GetNumProjects()."},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        if (c.content) testsupport::WriteFile(SupportFolder(home) / "Projects.xml", c.content);
        EXPECT_EQ(PGXFileUtils::GetNumProjects(), c.count) << c.what;
        auto lines = LogMessages(home);
        EXPECT_EQ(lines, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{}) << c.what;
    }
}

// Compiles a locale into folder (the machine may have none installed); false when it cannot.
bool MakeLocale(const std::filesystem::path& folder, const std::string& name) {
    // Named strings give argv writable buffers, since posix_spawnp takes an array of char
    // pointers.
    std::string prog = "localedef", i = "-i", f = "-f", charset = "UTF-8";
    // The source is the name up to the first dot, for example "de_DE.UTF-8" gives "de_DE"; the
    // charset is always UTF-8.
    std::string source = name.substr(0, name.find('.'));
    std::string out = (folder / name).string();
    char* argv[] = {prog.data(), i.data(), source.data(), f.data(), charset.data(), out.data(), nullptr};
    pid_t pid = 0;
    // localedef is looked up in PATH; if it cannot be started, the result is false.
    if (posix_spawnp(&pid, prog.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    // The child's exit status is not examined; success means the compiled locale folder now
    // exists.
    return std::filesystem::is_directory(out);
}

// The currency code and the monetary decimal mark follow the current C locale; under "C" they are
// USD and ".".
TEST(PriceGrabberTest, CurrencyAndDecimalMarkOfTheCLibrary) {
    testsupport::TempHome home;
    std::string savedMonetary = std::setlocale(LC_MONETARY, nullptr);
    std::string savedNumeric = std::setlocale(LC_NUMERIC, nullptr);
    PGXPriceGrabber grabber;
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(grabber.GetCurrencyLocale(), "USD");
    EXPECT_EQ(grabber.GetMonetaryDecimalPoint(), ".");
    struct Case {
        const char* locale;
        const char* currency;
        const char* mark;
    };
    const Case cases[] = {{"de_DE.UTF-8", "EUR", ","}, {"en_US.UTF-8", "USD", "."}, {"en_GB.UTF-8", "GBP", "."}};
    auto locales = home.Root() / "locales";
    std::filesystem::create_directories(locales);
    // Makes the C library look for locales in the folder where MakeLocale compiled them.
    setenv("LOCPATH", locales.c_str(), 1);
    int tried = 0;
    for (const auto& c : cases) {
        // A row whose locale cannot be compiled or set is skipped, not failed.
        if (!MakeLocale(locales, c.locale) || !std::setlocale(LC_ALL, c.locale)) continue;
        ++tried;
        EXPECT_EQ(grabber.GetCurrencyLocale(), c.currency) << c.locale << ": three letters, no trailing blank";
        EXPECT_EQ(grabber.GetMonetaryDecimalPoint(), c.mark) << c.locale;
    }
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
    std::setlocale(LC_MONETARY, savedMonetary.c_str());
    std::setlocale(LC_NUMERIC, savedNumeric.c_str());
    // The skip comes only after the locales and LOCPATH are restored, because GTEST_SKIP returns
    // from the test at once.
    if (tried == 0) GTEST_SKIP() << "no locale could be compiled on this machine";
}

}  // namespace
