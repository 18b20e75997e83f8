// File and path helpers.
#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "FoundationTestKit.h"
#include "shared/foundation/PGXFileHelpers.h"
#include "book/foundation/PGXFileUtils.h"

namespace {

using foundationtest::LogMessages;

TEST(ScriptPathTest, FileURLToPathTable) {
    struct Case {
        const char* url;
        bool flag;
        const char* path;
    };
    const Case cases[] = {
        {"file:///home/ann/Tolva%20Data/x.jsx", true, "/home/ann/Tolva Data/x.jsx"},
        {"file:///home/ann/Tolva%20Data/x.jsx", false, "/home/ann/Tolva Data/x.jsx"},
        // One-letter top folders are folders, not drives.
        {"file:///c/Data", true, "/c/Data"},
        {"file:///C:/Users/a b/x.pdf", true, "/C:/Users/a b/x.pdf"},
        {"file://server/share/x", true, "//server/share/x"},
        {"FILE:///C:/x", true, "FILE:///C:/x"},
        {"/already/a/path", true, "/already/a/path"},
        {"file:///a%00b", true, "/a%00b"},
        {"file:///%C3%BC%zz", true, "/\xC3\xBC%zz"},
        {"", true, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PGXFileUtils::FileURLToURIPath(c.url, c.flag), c.path) << c.url;
}

TEST(ScriptPathTest, PathToFileURLTable) {
    const std::pair<const char*, const char*> cases[] = {
        {"/c/Data/x.jsx", "file:///c/Data/x.jsx"},
        {"file:///c/Data", "file:///c/Data"},
        {"FILE:///c:/Data", "FILE:///c:/Data"},
        {"//server/share", "file://server/share"},
        {"abc", "file://abc"},
        {"", "file://"},
        {"/home/a b/ü.jsx", "file:///home/a%20b/%C3%BC.jsx"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(PGXFileUtils::AddDriveColonToURIPath(in), out) << in;
}

TEST(ScriptPathTest, RoundTripThroughTheHostsFileURL) {
    testsupport::TempHome home;
    IDFile f(home.Root() / "Tolva Data" / "50% off & more.jsx");
    // The URI path of an IDFile is its plain path string, with '%', '&' and the space left as they
    // are.
    std::string path = PGXFileUtils::GetURIPathFromIDFile(f);
    EXPECT_EQ(path, f.GetString());
    IDFile back;
    // The host's own file-URL reader must turn the URL made from that path back into the same
    // file, so the name's '%', '&' and space must survive the trip.
    ASSERT_TRUE(FileUtils::FileURLToSysFile(PMString(PGXFileUtils::AddDriveColonToURIPath(path)), back));
    EXPECT_EQ(back, f);
}

TEST(ReaderTest, WholeFileTextAndWideText) {
    testsupport::TempHome home;
    auto p = home.Root() / "t.txt";
    const std::string bytes = "\xEF\xBB\xBF" "ab\r\nc";
    testsupport::WriteFile(p, bytes);
    // The whole file comes back byte for byte, including the three leading bytes and the CRLF. A
    // missing file or a folder gives "".
    EXPECT_EQ(PGXFileUtils::GetAllTextFromFile(IDFile(p)), bytes);
    EXPECT_EQ(PGXFileUtils::GetAllTextFromFile(IDFile(home.Root() / "none")), "");
    EXPECT_EQ(PGXFileUtils::GetAllTextFromFile(IDFile(home.Root())), "");

    WideString wide;
    // This reader drops the three leading bytes and turns CRLF into LF.
    ASSERT_EQ(0, PGXFileUtils::ReadTextFileToWideString(IDFile(p), wide));
    EXPECT_EQ(wide.u16(), u"ab\nc");
    std::string utf8 = "untouched";
    // On failure it returns 1 and leaves the output string as it was.
    EXPECT_EQ(1, PGXFileUtils::ReadUTF8TextFile(IDFile(home.Root() / "none"), utf8));
    EXPECT_EQ(utf8, "untouched");
    testsupport::WriteFile(p, "gr\xC3\xBC\xC3\x9F\r\nx\x1Ay");
    ASSERT_EQ(0, PGXFileUtils::ReadUTF8TextFile(IDFile(p), utf8));
    // CRLF becomes LF, and the text from the 0x1A byte on, including the "y", is dropped.
    EXPECT_EQ(utf8, "gr\xC3\xBC\xC3\x9F\nx");
}

TEST(FileNameTest, UniqueNames) {
    testsupport::TempHome home;
    auto dir = home.Root() / "docs";
    testsupport::WriteFile(dir / "Book.indd", "x");
    testsupport::WriteFile(dir / "Book 2.indd", "x");
    testsupport::WriteFile(dir / "README", "x");
    // Numbering starts at " 2" and skips names that are taken, so Book.indd, with Book 2 beside
    // it, becomes Book 3.
    IDFile f(dir / "Book.indd");
    ASSERT_EQ(0, GetUniqueFilename(f));
    EXPECT_EQ(f.GetPath(), dir / "Book 3.indd");
    IDFile missing(dir / "New.pdf");
    ASSERT_EQ(0, GetUniqueFilename(missing));
    EXPECT_EQ(missing.GetPath(), dir / "New.pdf");
    // A name without an extension gets the number at its end.
    IDFile noExt(dir / "README");
    ASSERT_EQ(0, GetUniqueFilename(noExt));
    EXPECT_EQ(noExt.GetPath(), dir / "README 2");
}

TEST(FileNameTest, RanOutOfSuffixes) {
    testsupport::TempHome home;
    auto dir = home.Root() / "docs";
    testsupport::WriteFile(dir / "C.pdf", "x");
    // Every name from " 2" to " 4999" is taken. Since " 5000" would be free, the failure shows
    // that no suffix above 4999 is tried, and the path is left unchanged.
    for (int n = 2; n <= 4999; ++n) testsupport::WriteFile(dir / ("C " + std::to_string(n) + ".pdf"), "");
    IDFile f(dir / "C.pdf");
    EXPECT_EQ(1, GetUniqueFilename(f));
    EXPECT_EQ(f.GetPath(), dir / "C.pdf");
    EXPECT_EQ(LogMessages(home), std::vector<std::string>{"Ran out of suffixes in GetUniqueFilename."});
}

// A name that cannot be looked up (longer than a file name may be) could not be written: it is
// an error naming the file, never a free name, whether it is the next numbered name or the
// file's own.
TEST(FileNameTest, ANameThatCannotBeLookedUpIsAnErrorNamingIt) {
    // 250 bytes plus ".jpg" makes a 254-byte name that can be written, but the next name, with "
    // 2.jpg", is 256 bytes. The 300-byte name is too long by itself.
    const std::string name(250, 'n');
    const struct {
        const char* what;
        std::string file;      // asked for
        std::string existing;  // beside it; "" none
        std::string named;     // in the log line
    } cases[] = {
        {"the next name is too long", name + ".jpg", name + ".jpg", name + " 2.jpg"},
        {"the file's own name is too long", std::string(300, 'o') + ".jpg", "",
         std::string(300, 'o') + ".jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempHome home;
        const auto dir = home.Root() / "Tolva JPEGs For Upload";
        std::filesystem::create_directories(dir);
        if (!c.existing.empty()) testsupport::WriteFile(dir / c.existing, "x");
        IDFile f(dir / c.file);
        EXPECT_EQ(1, GetUniqueFilename(f));
        EXPECT_EQ(f.GetPath(), dir / c.file);
        // The log names the name that failed, gives the system's text for a name that is too long,
        // and ends with the function's name in brackets.
        EXPECT_EQ(LogMessages(home),
                  std::vector<std::string>{"The file \"" + (dir / c.named).string() + "\" cannot be made: " +
                                           std::make_error_code(std::errc::filename_too_long).message() +
                                           " [GetUniqueFilename]"});
    }
}

TEST(FileNameTest, InvalidCharactersAndSlashes) {
    const std::pair<const char*, const char*> cases[] = {
        {"a:b?c*d", "a_b_c*d"}, {"x\\y/z\"<>|", "x_y_z____"}, {"Grüße", "Grüße"}, {"", ""}};
    for (const auto& [in, out] : cases) {
        PMString name(in);
        PGXFileUtils::RemoveInvalidFileNameChars(name);
        EXPECT_EQ(name.GetUTF8String(), out) << in;
    }
    // A slash is added only when the last character is not one, so an empty text becomes "/".
    EXPECT_EQ(AppendSlashIfMissing("x/"), "x/");
    EXPECT_EQ(AppendSlashIfMissing("x"), "x/");
    EXPECT_EQ(AppendSlashIfMissing(""), "/");
}

TEST(FileListTest, ByExtensionWithoutRegardToCase) {
    testsupport::TempHome home;
    auto dir = home.Root() / "Locales";
    // These names test exact extension matching: "c.txt_unlock" has a longer extension, and ".txt"
    // has no stem.
    for (const char* name : {"b.Txt", "a.txt", "c.txt_unlock", "d.csv", ".txt"}) testsupport::WriteFile(dir / name, "x");
    std::filesystem::create_directories(dir / "sub.txt");
    testsupport::WriteFile(dir / "sub.txt" / "e.txt", "x");
    // The stale entry shows that the vector is replaced, not appended to.
    std::vector<IDFile> files = {IDFile(std::filesystem::path("/stale"))};
    PGXFileUtils::GetFilesWithExtension(IDFile(dir), PMString("TXT"), files);
    // The extension is matched without regard to case, and the results come in name order. The
    // folder "sub.txt" and the files inside it are not listed.
    std::vector<IDFile> expected = {IDFile(dir / "a.txt"), IDFile(dir / "b.Txt")};
    EXPECT_EQ(files, expected);
    PGXFileUtils::GetFilesWithExtension(IDFile(home.Root() / "none"), PMString("txt"), files);
    // A folder that does not exist empties the vector.
    EXPECT_TRUE(files.empty());
}

}  // namespace
