// The wall-art plug-in's folders, files and version text: the shared foundation bound to the
// wall-art edition reaches "Panelcraft" and its own names, never the book plug-in's.
#include <gtest/gtest.h>

#include "WallArtTestKit.h"
#include "wallart/foundation/PGXFileUtils.h"

namespace {

namespace fs = std::filesystem;
using wallarttest::SupportFolder;

// Each getter must return 0 and fill f with a path under the support folder.
TEST(WallArtFolders, EveryFolderAndFileHasTheWallArtName) {
    testsupport::TempHome home;
    const fs::path support = SupportFolder(home);
    IDFile f;
    std::string path;
    struct Case {
        const char* what;
        std::function<int32()> get;
        fs::path expected;
    };
    const Case cases[] = {
        {"support folder", [&] { return PGXFileUtils::GetPGXSupportFolder(&f, nullptr); }, support},
        {"data folder", [&] { return PGXFileUtils::GetTolvaDataFolderIDFile(f); }, support / "Tolva Wall Art Data"},
        {"data parent", [&] { return PGXFileUtils::GetTolvaDataParentFolderIDFile(f); }, support},
        {"preferences", [&] { return PGXFileUtils::GetPGXPreferencesFile(&f, nullptr, false); }, support / "Preferences.xml"},
        {"projects", [&] { return PGXFileUtils::GetPGXProjectsFile(&f, nullptr); }, support / "Projects.xml"},
        {"update feed cache", [&] { return PGXFileUtils::GetCachedUpdatesXMLFile(f); }, support / "Last Update Check.xml"},
        {"sizes cache", [&] { return PGXFileUtils::GetCachedDimensionsJSONFile(f); }, support / "Last Dims.json"},
        {"caches folder", [&] { return PGXFileUtils::GetPlugInCachesFolderIDFile(f, true); }, support / "CC19"},
        {"temporary items", [&] { return PGXFileUtils::GetTempItemsFolderIDFile(f, true); },
         support / "CC19" / "Tolva_TemporaryItems"},
    };
    for (const Case& c : cases) {
        // f is reset before each call, so a getter that leaves it unset fails the path check.
        f = IDFile();
        EXPECT_EQ(c.get(), 0) << c.what;
        EXPECT_EQ(f.GetPath(), c.expected) << c.what;
    }
    // No getter may create the book plug-in's folder under LocalAppData.
    EXPECT_FALSE(fs::exists(home.LocalAppData() / "Leafcraft"));

    // One chunk folder per uploaded file, below "ChunkedFiles"; chunks carry the wall-art extension.
    IDFile chunks;
    // Creates a uniquely named folder, beginning with the given name and "_", below ChunkedFiles.
    ASSERT_EQ(PGXFileUtils::CreateUniqueChunkedFileFolder("ChunkedUploads", chunks), 0);
    EXPECT_EQ(chunks.GetPath().parent_path(), support / "CC19" / "Tolva_TemporaryItems" / "ChunkedFiles");
    EXPECT_EQ(chunks.GetPath().filename().string().rfind("ChunkedUploads_", 0), 0u);
    // Chunk numbers are written without padding: 1 gives "Chunk_1", 12 gives "Chunk_12".
    EXPECT_EQ(PGXFileUtils::CreateChunkFileName(1).GetUTF8String(), "Chunk_1.kvrnchunk");
    EXPECT_EQ(PGXFileUtils::CreateChunkFileName(12).GetUTF8String(), "Chunk_12.kvrnchunk");
}

TEST(WallArtFolders, StartUpCleanUpDeletesOnlyTheTemporaryItems) {
    testsupport::TempHome home;
    const fs::path temp = SupportFolder(home) / "CC19" / "Tolva_TemporaryItems";
    testsupport::WriteFile(temp / "ChunkedFiles" / "ChunkedUploads_1234" / "Chunk_1.kvrnchunk", "x");
    testsupport::WriteFile(SupportFolder(home) / "Projects.xml", "<ProjectItems/>");
    // Only the temporary items folder is removed; its parent CC19 folder and Projects.xml stay.
    EXPECT_EQ(PGXFileUtils::DeleteTempItemsFolder(), 0);
    EXPECT_FALSE(fs::exists(temp));
    EXPECT_TRUE(fs::exists(SupportFolder(home) / "CC19"));
    EXPECT_TRUE(fs::exists(SupportFolder(home) / "Projects.xml"));
}

TEST(WallArtFolders, LogLinesGoToTheWallArtLogWithTheWallArtVersion) {
    testsupport::TempHome home;
    LogMessage("one line");
    const std::string log = testsupport::ReadFile(SupportFolder(home) / "Panelcraft_2024.log");
    // Each line carries the version with a "_w" suffix and ends in "\r\r\n".
    EXPECT_NE(log.find(" [1.0.5.0d0_w] one line\r\r\n"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(home.LocalAppData() / "Leafcraft"));
}

TEST(WallArtVersion, VersionTextCarriesTheDataVersionOfVersionWaTxt) {
    const struct {
        const char* content;  // nullptr: no file
        const char* version;
    } cases[] = {
        {nullptr, "1.0.5.0d0"},
        {"", "1.0.5.0d0"},
        {"12\r\n", "1.0.5.0d12"},
        {"  7 \n\t", "1.0.5.0d7"},
        {" \r\n ", "1.0.5.0d0"},
    };
    for (const auto& c : cases) {
        // A fresh home for each case, so no version file carries over from one case to the next.
        testsupport::TempHome home;
        const fs::path data = SupportFolder(home) / "Tolva Wall Art Data";
        fs::create_directories(data);
        // The book plug-in's version file does not count for the wall-art plug-in.
        testsupport::WriteFile(data / "version.txt", "99");
        if (c.content) testsupport::WriteFile(data / "version_wa.txt", c.content);
        // The data version is the trimmed number in version_wa.txt after "d"; no file, an empty
        // file or white space only gives "d0", and "  7 \n\t" gives "d7".
        EXPECT_EQ(PGXFileUtils::GetVersionStr(true), c.version) << (c.content ? c.content : "(none)");
    }
}

TEST(WallArtFiles, ExtensionsAndSizes) {
    const struct {
        const char* name;
        const char* ext;
    } cases[] = {{"print.JPG", "jpg"}, {"report.xml", "xml"}, {"a.b.Jpeg", "jpeg"}, {"noext", ""}, {"dot.", ""}};
    // Only the text after the last dot counts, lowercased; no dot or a trailing dot gives "".
    for (const auto& c : cases) EXPECT_EQ(PGXFileUtils::GetLowerCaseExtension(c.name), c.ext) << c.name;

    testsupport::TempHome home;
    const fs::path file = home.Root() / "f.bin";
    // A missing file reports -1 as its size.
    EXPECT_EQ(PGXFileUtils::GetFileSize(IDFile(file)), -1);
    testsupport::WriteFile(file, std::string(1234, 'x'));
    EXPECT_EQ(PGXFileUtils::GetFileSize(IDFile(file)), 1234);
    // A written text has CR LF line ends.
    const fs::path dims = home.Root() / "Last Dims.json";
    ASSERT_EQ(PGXFileUtils::WriteUTF8StrToFile("{\n\"a\": 1\n}", IDFile(dims)), 0);
    // Each "\n" in the text is written as "\r\n".
    EXPECT_EQ(testsupport::ReadFile(dims), "{\r\n\"a\": 1\r\n}");
}

}  // namespace
