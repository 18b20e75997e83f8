// Folder layout: the path joiner, the folder getters, the guarded folder deletion.
#include <gtest/gtest.h>

#include "FoundationTestKit.h"
#include "book/foundation/PGXFileUtils.h"

namespace {

using foundationtest::LogMessages;
using foundationtest::SupportFolder;

// These makers create nothing and report either success or failure, so PGXAppendPath's check of
// the real result can be tested.
bool ReportSuccessMakeNothing(const std::string&) { return true; }
bool ReportFailureMakeNothing(const std::string&) { return false; }

TEST(PGXAppendPathTest, CodeTable) {
    struct Case {
        const char* what;
        const char* folder;  // below the temporary home
        const char* name;
        bool createFolder, createChild;
        PGXFileUtils::FolderMaker maker;  // nullptr: the real one
        int32 code;
        const char* result;  // the IDFile afterwards, below the home ("" unchanged)
        bool childExists;
    };
    // Codes in this table: 1 is a name with a slash, 2 is a folder that is a file, 3 is a missing
    // folder with no creation, 4 is a folder that cannot be made, and 5 is a child reported made
    // that does not exist. createFolder alone makes the missing folder; the child is made only
    // when both flags are set. On codes 1 to 4 the IDFile is unchanged. On code 5, and on a failed
    // child creation that still returns 0, it already holds the child's path.
    const Case cases[] = {
        {"empty name", "have", "", true, true, nullptr, 0, "have", false},
        {"existing child", "have", "child", false, false, nullptr, 0, "have/child", true},
        {"missing child, no creation", "have", "new", false, false, nullptr, 0, "have/new", false},
        {"missing child, only one flag", "have", "new", false, true, nullptr, 0, "have/new", false},
        {"both flags make folder and child", "missing/deeper", "new", true, true, nullptr, 0, "missing/deeper/new", true},
        {"failed child creation is no error", "have", "new", true, true, &ReportFailureMakeNothing, 0, "have/new", false},
        {"name with a slash", "have", "a/b", true, true, nullptr, 1, "have", false},
        {"folder is a file", "file.txt", "x", true, true, nullptr, 2, "file.txt", false},
        {"missing folder, no creation", "missing", "x", false, true, nullptr, 3, "missing", false},
        {"folder cannot be made", "file.txt/sub", "x", true, true, nullptr, 4, "file.txt/sub", false},
        {"child reported made but missing", "have", "ghost", true, true, &ReportSuccessMakeNothing, 5, "have/ghost",
         false},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        // Each case starts from a fresh home holding have/child and the file file.txt.
        std::filesystem::create_directories(home.Root() / "have" / "child");
        testsupport::WriteFile(home.Root() / "file.txt", "x");
        PGXFileUtils::SetFolderMakerForTesting(c.maker);
        IDFile f(home.Root() / c.folder);
        int32 code = PGXFileUtils::PGXAppendPath(f, PMString(c.name), c.createFolder, c.createChild);
        // The maker is reset right after the call, so a case's maker never carries over into the
        // next case.
        PGXFileUtils::SetFolderMakerForTesting(nullptr);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(f.GetPath(), home.Root() / c.result) << c.what;
        // A child counts as existing only when the call succeeded and the name is not empty, so
        // the empty-name case, whose path is the existing "have", does not count.
        EXPECT_EQ(std::filesystem::exists(f.GetPath()) && code == 0 && *c.name != 0, c.childExists) << c.what;
    }
}

TEST(PGXAppendPathTest, TrailingSeparatorOfTheFolderIsDropped) {
    testsupport::TempHome home;
    std::filesystem::create_directories(home.Root() / "a");
    // A trailing separator on the folder does not lead to a doubled separator in the joined path.
    IDFile f(std::filesystem::path(home.Root().string() + "/a/"));
    ASSERT_EQ(0, PGXFileUtils::PGXAppendPath(f, PMString("b"), false, false));
    EXPECT_EQ(f.GetPath(), home.Root() / "a" / "b");
}

TEST(FolderGetterTest, SupportFolderIsMadeOnAFreshMachine) {
    testsupport::TempHome home;
    IDFile folder;
    std::string path;
    ASSERT_EQ(0, PGXFileUtils::GetPGXSupportFolder(&folder, &path));
    EXPECT_EQ(folder.GetPath(), SupportFolder(home));
    EXPECT_EQ(path, SupportFolder(home).string());
    EXPECT_TRUE(std::filesystem::is_directory(SupportFolder(home)));
    // Both outputs are optional; null pointers still give 0.
    EXPECT_EQ(0, PGXFileUtils::GetPGXSupportFolder(nullptr, nullptr));
}

bool FailAsOnAReadOnlyFileSystem(const std::string&) {
    // errno is set before the failure is reported, because the reason CheckDataFolders gives is
    // read from errno after the maker fails.
    errno = EROFS;
    return false;
}

// The project action's look at its folders: one that cannot be made or read is named with the
// system's reason. Root may write anywhere, so the folders are made unusable by a file where a
// folder belongs, or by a folder maker that fails as a read-only file system makes it fail.
TEST(FolderGetterTest, DataFoldersThatCannotBeMadeOrReadAreNamedWithTheSystemsReason) {
    struct Case {
        const char* what;
        const char* file;                 // below the home: a file where a folder belongs ("" none)
        PGXFileUtils::FolderMaker maker;  // nullptr: the real one
        const char* folder;               // below the support folder's parent ("": usable)
        const char* reason;
    };
    // Paths are relative to the local application data folder, whose "Leafcraft" child is the
    // support folder. When .local itself is a file, the folder reported is still the support
    // folder, not the parent that blocks it. An existing data folder with a version file counts as
    // usable.
    const Case cases[] = {
        {"fresh machine", "", nullptr, "", ""},
        {"data folder there", ".local/share/Leafcraft/Tolva Data/version.txt", nullptr, "", ""},
        {"read-only file system", "", &FailAsOnAReadOnlyFileSystem, "Leafcraft", "Read-only file system"},
        {"support folder is a file", ".local/share/Leafcraft", nullptr, "Leafcraft", "Not a directory"},
        {"its parent is a file", ".local", nullptr, "Leafcraft", "Not a directory"},
        {"data folder is a file", ".local/share/Leafcraft/Tolva Data", nullptr, "Leafcraft/Tolva Data",
         "Not a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        if (*c.file) testsupport::WriteFile(home.Root() / c.file, "x");
        PGXFileUtils::SetFolderMakerForTesting(c.maker);
        pgx::FolderFailure failure;
        const bool usable = PGXFileUtils::CheckDataFolders(failure);
        PGXFileUtils::SetFolderMakerForTesting(nullptr);
        // The call reports usable exactly in the cases that expect no folder, and then the support
        // folder exists afterwards.
        EXPECT_EQ(usable, !*c.folder);
        if (!*c.folder) {
            EXPECT_TRUE(std::filesystem::is_directory(SupportFolder(home)));
            continue;
        }
        EXPECT_EQ(failure.folder, home.LocalAppData() / c.folder);
        // "Not a directory" is the system text for a path whose part is a file.
        EXPECT_EQ(pgx::SystemErrorText(failure.error), c.reason);
    }
}

TEST(FolderGetterTest, SupportFolderCannotBeHad) {
    testsupport::TempHome home;
    testsupport::WriteFile(SupportFolder(home), "a file where the folder belongs");
    std::string path = "old";
    // With a file in the support folder's place, the support-folder getter fails, the getters that
    // depend on it return 1, and the data version falls back to "0".
    EXPECT_NE(0, PGXFileUtils::GetPGXSupportFolder(nullptr, &path));
    IDFile f;
    EXPECT_EQ(1, PGXFileUtils::GetTolvaDataFolderIDFile(f));
    EXPECT_EQ(1, PGXFileUtils::GetPGXProjectsFile(&f, nullptr));
    EXPECT_EQ("0", PGXFileUtils::GetCurrentDataVersionStr(true));
}

TEST(FolderGetterTest, FilesOfTheSupportFolder) {
    testsupport::TempHome home;
    IDFile f;
    std::string path;
    // None of these getters makes the file it names; each only joins a name onto the support
    // folder.
    ASSERT_EQ(0, PGXFileUtils::GetPGXProjectsFile(&f, &path));
    EXPECT_EQ(f.GetPath(), SupportFolder(home) / "Projects.xml");
    EXPECT_EQ(path, f.GetString());
    ASSERT_EQ(0, PGXFileUtils::GetCachedUpdatesXMLFile(f));
    EXPECT_EQ(f.GetPath(), SupportFolder(home) / "Last Update Check.xml");
    ASSERT_EQ(0, PGXFileUtils::GetCachedVolumePricesXMLFile(f));
    EXPECT_EQ(f.GetPath(), SupportFolder(home) / "Last Volume Prices.xml");
    ASSERT_EQ(0, PGXFileUtils::GetTolvaDataFolderIDFile(f));
    EXPECT_EQ(f.GetPath(), SupportFolder(home) / "Tolva Data");
    EXPECT_FALSE(std::filesystem::exists(f.GetPath())) << "the data folder is never made here";
    ASSERT_EQ(0, PGXFileUtils::GetTolvaDataParentFolderIDFile(f));
    EXPECT_EQ(f.GetPath(), SupportFolder(home));
    // A cached file's place that is taken by something else is still just a path.
    std::filesystem::create_directories(SupportFolder(home) / "Projects.xml");
    EXPECT_EQ(0, PGXFileUtils::GetPGXProjectsFile(&f, nullptr));
}

TEST(FolderGetterTest, DataFolderURLAndScriptPath) {
    testsupport::TempHome home;
    std::string url = PGXFileUtils::GetTolvaDataFolderURLStr();
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
    EXPECT_NE(url.find("/Leafcraft/Tolva%20Data"), std::string::npos) << url;
    EXPECT_EQ(PGXFileUtils::GetTolvaDataFolderPath(), (SupportFolder(home) / "Tolva Data").string());
}

TEST(FolderGetterTest, DataVersionTable) {
    struct Case {
        const char* what;
        const char* content;  // nullptr: no version file
        bool dataFolder;
        const char* version;
    };
    // The version is the text of version.txt with blanks, tabs, CR and LF trimmed; a missing or
    // blank file gives "0".
    const Case cases[] = {
        {"no data folder", nullptr, false, "0"},
        {"no version file", nullptr, true, "0"},
        {"only blanks and line ends", " \t\r\n \r\n", true, "0"},
        {"blank, 37, CR, LF", " 37\r\n", true, "37"},
        {"12", "12", true, "12"},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        auto data = SupportFolder(home) / "Tolva Data";
        if (c.dataFolder) std::filesystem::create_directories(data);
        if (c.content) testsupport::WriteFile(data / "version.txt", c.content);
        EXPECT_EQ(PGXFileUtils::GetCurrentDataVersionStr(true), c.version) << c.what;
        EXPECT_EQ(PGXFileUtils::GetVersionStr(true), std::string("2.10.7.0d") + c.version) << c.what;
    }
}

TEST(CachesFolderTest, WithoutCreateNothingIsMadeOnAFreshMachine) {
    testsupport::TempHome home;
    IDFile f;
    // Without create, the path stops at the first level that does not exist. Here that is the
    // support folder itself, and nothing is made.
    ASSERT_EQ(0, PGXFileUtils::GetTempItemsFolderIDFile(f, false));
    EXPECT_EQ(f.GetPath(), SupportFolder(home));
    EXPECT_FALSE(std::filesystem::exists(SupportFolder(home)));
    // Deleting when nothing exists still returns 0 and makes no folders.
    EXPECT_EQ(0, PGXFileUtils::DeleteTempItemsFolder());
    EXPECT_FALSE(std::filesystem::exists(SupportFolder(home)));

    std::filesystem::create_directories(SupportFolder(home));
    ASSERT_EQ(0, PGXFileUtils::GetTempItemsFolderIDFile(f, false));
    // With the support folder present, the first missing level is CC19, which still is not made,
    // and nothing is logged.
    EXPECT_EQ(f.GetPath(), SupportFolder(home) / "CC19");
    EXPECT_FALSE(std::filesystem::exists(f.GetPath()));
    EXPECT_TRUE(LogMessages(home).empty());
}

TEST(CachesFolderTest, CreateMakesEveryLevelAndStartUpDeletesIt) {
    testsupport::TempHome home;
    IDFile f;
    // Create makes the support folder, CC19 and Tolva_TemporaryItems in one call.
    ASSERT_EQ(0, PGXFileUtils::GetTempItemsFolderIDFile(f, true));
    auto temp = SupportFolder(home) / "CC19" / "Tolva_TemporaryItems";
    EXPECT_EQ(f.GetPath(), temp);
    ASSERT_TRUE(std::filesystem::is_directory(temp));
    testsupport::WriteFile(temp / "ChunkedUploads" / "guts_1234" / "Chunk_1.lkfchunk", "data");
    // Only Tolva_TemporaryItems is deleted, with everything nested below it; CC19 stays.
    EXPECT_EQ(0, PGXFileUtils::DeleteTempItemsFolder());
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(std::filesystem::is_directory(SupportFolder(home) / "CC19"));
}

TEST(CachesFolderTest, NoLocalApplicationDataFolder) {
    testsupport::TempHome home;
    // With neither XDG_DATA_HOME nor HOME set there is no local application data folder, so both
    // getters return 1 even with create set.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    IDFile f;
    EXPECT_EQ(1, PGXFileUtils::GetPlugInCachesFolderIDFile(f, true));
    EXPECT_EQ(1, PGXFileUtils::GetTempItemsFolderIDFile(f, true));
}

TEST(DeleteDirectoryTest, NameCheckGuardsTheDeletion) {
    testsupport::TempHome home;
    auto cc19 = home.Root() / "CC19";
    testsupport::WriteFile(cc19 / "keep.txt", "x");
    // A folder is deleted only when its last name equals the name check exactly, case included.
    // Otherwise the call returns 1, logs, and leaves the contents alone.
    EXPECT_EQ(1, PGXFileUtils::DeleteDirectory(IDFile(cc19), PMString("Tolva_TemporaryItems")));
    EXPECT_TRUE(std::filesystem::exists(cc19 / "keep.txt"));
    EXPECT_EQ(1, PGXFileUtils::DeleteDirectory(IDFile(cc19), PMString("cc19"))) << "the comparison is exact";

    // A folder that does not exist is not an error: the call returns 0 and logs one line naming
    // the check.
    EXPECT_EQ(0, PGXFileUtils::DeleteDirectory(IDFile(home.Root() / "gone"), PMString("Tolva Data")));

    auto data = home.Root() / "Tolva Data";
    testsupport::WriteFile(data / "sub" / "f.txt", "x");
    // The trailing slash does not hide the folder's name, and the folder is removed with its
    // nested contents.
    EXPECT_EQ(0, PGXFileUtils::DeleteDirectory(IDFile(std::filesystem::path(data.string() + "/")), PMString("Tolva Data")));
    EXPECT_FALSE(std::filesystem::exists(data));

    std::filesystem::create_directories(SupportFolder(home));
    std::vector<std::string> expected = {
        "PGXFileUtils::DeleteDirectory() not deleted because folder name not equal to name check. (\"Dir name: "
        "\"CC19\"  Name check: \"Tolva_TemporaryItems\").",
        "PGXFileUtils::DeleteDirectory() not deleted because folder name not equal to name check. (\"Dir name: "
        "\"CC19\"  Name check: \"cc19\").",
        "Directory to delete does not exist in PGXFileUtils::DeleteDirectory(). Nothing to do here. [Tolva Data]",
    };
    EXPECT_EQ(LogMessages(home), expected);
}

TEST(DeleteDirectoryTest, LinksAreRemovedNotFollowed) {
    testsupport::TempHome home;
    auto outside = home.Root() / "outside";
    testsupport::WriteFile(outside / "precious.txt", "x");
    auto temp = home.Root() / "Tolva_TemporaryItems";
    std::filesystem::create_directories(temp);
    std::filesystem::create_directory_symlink(outside, temp / "link");
    // The link inside the folder is removed as a link, so the folder it points to and that
    // folder's file survive.
    EXPECT_EQ(0, PGXFileUtils::DeleteDirectory(IDFile(temp), PMString("Tolva_TemporaryItems")));
    EXPECT_FALSE(std::filesystem::exists(temp));
    EXPECT_TRUE(std::filesystem::exists(outside / "precious.txt"));
}

TEST(SpecialFolderTest, NumbersAndPaths) {
    testsupport::TempHome home;
    std::filesystem::create_directories(home.Desktop());  // the data folders are made, the Desktop is not
    struct Case {
        int32 csidl;
        std::filesystem::path expected;
    };
    // Folder numbers 28, 26 and 0 map to the home's local data, roaming data and Desktop folders.
    // The Desktop succeeds only because it was made above. Number 5 is not supported: both getters
    // return 1, and the path string is left untouched.
    const Case cases[] = {
        {28, home.LocalAppData()}, {26, home.RoamingAppData()}, {0, home.Desktop()}};
    for (const auto& c : cases) {
        IDFile f;
        std::string path;
        EXPECT_EQ(0, PGXFileUtils::GetSpecialFolderIDFile(c.csidl, f)) << c.csidl;
        EXPECT_EQ(f.GetPath(), c.expected);
        EXPECT_EQ(0, PGXFileUtils::GetSpecialFolderPathStr(c.csidl, path));
        EXPECT_EQ(path, c.expected.string());
    }
    IDFile f;
    std::string path = "untouched";
    EXPECT_EQ(1, PGXFileUtils::GetSpecialFolderIDFile(5, f));
    EXPECT_EQ(1, PGXFileUtils::GetSpecialFolderPathStr(5, path));
    EXPECT_EQ(path, "untouched");
}

// Looking for the debug switches and files on a missing Desktop finds nothing, makes no
// Desktop, and never looks in the working folder instead.
TEST(DesktopTest, LookingForDebugFilesMakesNoDesktop) {
    testsupport::TempHome home;
    const std::filesystem::path work = home.Root() / "work";
    // The markers are placed in the working folder so the test can show the lookups never fall
    // back to a relative path.
    for (const char* marker : {"debug_validate_script_unlocks.txt", "debug_set_debug_script_headers.txt",
                               "debug_set_log_http.txt", "debug_pgx_log_curl_login.txt"})
        testsupport::WriteFile(work / marker, "127.0.0.1:1\n");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(work);
    IDFile desktop;
    // The Desktop is missing, so the getter fails, and every later lookup must find nothing.
    EXPECT_NE(PGXFileUtils::GetSpecialFolderIDFile(PGXFileUtils::kDesktopFolder, desktop), 0);
    EXPECT_FALSE(PGXFileUtils::GetDoValidateScriptUnlocksFlag());
    EXPECT_FALSE(PGXFileUtils::GetDoDebugDumpScriptHeadersFlag());
    EXPECT_FALSE(PGXFileUtils::DoesDebugFileExist("debug_pgx_log_curl_login.txt"));
    std::string proxy = "unchanged";
    // When the file is not found the proxy output is left as it was.
    EXPECT_FALSE(PGXFileUtils::GetDoDebugHTTPLoggingInfo(proxy));
    EXPECT_EQ(proxy, "unchanged");
    // With no Desktop the header dump writes nothing, neither a Desktop nor a headers folder in
    // the working folder.
    PGXFileUtils::DumpScriptHeader("DialogsScriptHeader.txt", "var gData = {};\n");
    // The working folder is restored before the existence checks; the checks before it are
    // non-fatal, so this line always runs.
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(home.Desktop()));
    EXPECT_FALSE(std::filesystem::exists(work / "_TOLVA_SCRIPT_HEADERS_"));
}

}  // namespace

