/*
 * Exercises FileUtils in three tests: splitting names and parents on fixed paths, converting
 * between paths and file URLs in both directions, and creating, copying, moving, listing and
 * deleting real files under a TempHome. The last test is one chain of steps, and each step relies
 * on the files the earlier steps left behind.
 */
#include <gtest/gtest.h>

#include "host/FileUtils.h"
#include "support/TempHome.h"

namespace {

using testsupport::TempHome;

TEST(FileUtilsTest, NamesAndParents) {
    const IDFile f(std::filesystem::path("/a/b/report.final.pdf"));
    EXPECT_EQ(FileUtils::GetFileName(f).GetUTF8String(), "report.final.pdf");
    // Only the last extension is split off: "report.final.pdf" gives the base "report.final" and
    // the extension "pdf", without the dot.
    EXPECT_EQ(FileUtils::GetBaseFileName(f).GetUTF8String(), "report.final");
    EXPECT_EQ(FileUtils::GetExtension(f).GetUTF8String(), "pdf");
    EXPECT_EQ(FileUtils::GetExtension(IDFile(std::filesystem::path("/a/noext"))).GetUTF8String(), "");
    IDFile parent;
    ASSERT_TRUE(FileUtils::GetParentDirectory(f, parent));
    EXPECT_EQ(parent.GetString(), "/a/b");
    // A trailing separator does not count as an empty last name, so the parent of "/a/b/" is "/a"
    // and not "/a/b".
    ASSERT_TRUE(FileUtils::GetParentDirectory(IDFile(std::filesystem::path("/a/b/")), parent));
    EXPECT_EQ(parent.GetString(), "/a");
    // The root has no parent, so the call returns false.
    EXPECT_FALSE(FileUtils::GetParentDirectory(IDFile(std::filesystem::path("/")), parent));
}

TEST(FileUtilsTest, FileURLsRoundTrip) {
    const struct {
        const char* path;
        const char* url;
    } cases[] = {
        {"/tmp/a b/Tolva Data", "file:///tmp/a%20b/Tolva%20Data"},
        {"/x/(Leafcraft Resources)", "file:///x/%28Leafcraft%20Resources%29"},
        {"/x/Gr\xC3\xBC\xC3\x9F" "e#1%", "file:///x/Gr%C3%BC%C3%9Fe%231%25"},
    };
    // Each case is checked both ways. Spaces, parentheses, '#' and '%' are written as %XX, and
    // each UTF-8 byte is escaped on its own; for example, "ü" is C3 BC and becomes "%C3%BC".
    for (const auto& c : cases) {
        const IDFile f{std::filesystem::path(c.path)};
        EXPECT_EQ(FileUtils::SysFileToFileURL(f).GetUTF8String(), c.url);
        IDFile back;
        ASSERT_TRUE(FileUtils::FileURLToSysFile(PMString(c.url), back)) << c.url;
        EXPECT_EQ(back.GetString(), c.path);
    }
    IDFile out;
    for (const char* bad : {"http://x/y", "file://relative", "file:///a%2", "file:///a%00b", "file:///a%zz"})
        EXPECT_FALSE(FileUtils::FileURLToSysFile(PMString(bad), out)) << bad;
}

TEST(FileUtilsTest, CreateCopyMoveDeleteAndList) {
    TempHome home;
    IDFile folder(home.Root() / "one" / "two");
    EXPECT_EQ(FileUtils::CreateFolderIfNeeded(folder, true), kSuccess);
    EXPECT_TRUE(FileUtils::IsDirectory(folder));
    IDFile file(home.Root() / "three" / "f.txt");
    // With the default second argument, a path to a file creates only its parent folder "three".
    // That is why f.txt does not exist yet and its size reads -1.
    EXPECT_EQ(FileUtils::CreateFolderIfNeeded(file), kSuccess);  // the parent only
    EXPECT_TRUE(FileUtils::IsDirectory(IDFile(home.Root() / "three")));
    EXPECT_FALSE(FileUtils::DoesFileExist(file));
    EXPECT_EQ(FileUtils::GetFileSize(file), -1);

    testsupport::WriteFile(file.GetPath(), "12345");
    EXPECT_EQ(FileUtils::GetFileSize(file), 5);
    IDFile copy(home.Root() / "three" / "b.txt");
    EXPECT_TRUE(FileUtils::CopyFile(file, copy));
    EXPECT_EQ(testsupport::ReadFile(copy.GetPath()), "12345");
    IDFile moved(home.Root() / "three" / "a.txt");
    EXPECT_TRUE(FileUtils::MoveFile(copy, moved));
    EXPECT_FALSE(FileUtils::DoesFileExist(copy));

    // The list is expected in name order: a.txt comes before f.txt even though a.txt was made
    // last, by the move.
    const auto list = FileUtils::ListFiles(IDFile(home.Root() / "three"));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].GetFileName().GetUTF8String(), "a.txt");
    EXPECT_EQ(list[1].GetFileName().GetUTF8String(), "f.txt");

    EXPECT_FALSE(FileUtils::DeleteFile(IDFile(home.Root() / "three")));  // not for folders
    EXPECT_TRUE(FileUtils::DeleteFile(moved));
    // A second delete of the same file fails, and so does copying from that deleted source.
    EXPECT_FALSE(FileUtils::DeleteFile(moved));
    EXPECT_FALSE(FileUtils::CopyFile(moved, copy));
}

}  // namespace
