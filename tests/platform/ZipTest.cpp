/*
 * Tests ZipFolder and UnzipToFolder. It covers a folder round trip and refusals for entry names
 * that leave the target, link entries, links already in the target, missing or damaged archives,
 * and archives over the entry or size limits. MakeZip builds archives with libzip directly so it
 * can set names and link attributes freely. Several checks expect a refused archive to write
 * nothing at all, not even its valid entries.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

// One entry for MakeZip. link marks it as a symbolic link whose content is the link target.
struct Member {
    std::string name;
    std::string content;
    bool link = false;
};

// Writes an archive with exactly the given entry names (libzip keeps them as they are).
void MakeZip(const std::filesystem::path& p, const std::vector<Member>& members) {
    int err = 0;
    // ZIP_TRUNCATE replaces any archive already at that path.
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& m : members) {
        // The final 0 tells libzip not to free the buffer. Member contents must stay alive until
        // zip_close, which runs before this function returns.
        zip_source_t* src = zip_source_buffer(z, m.content.data(), m.content.size(), 0);
        ASSERT_NE(src, nullptr);
        // ZIP_FL_ENC_UTF_8 marks the name as UTF-8, so it is stored as given.
        zip_int64_t idx = zip_file_add(z, m.name.c_str(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(idx, 0) << m.name;
        if (m.link) {
            // Unix mode bits go in the high 16 bits of the external attributes, and S_IFLNK there
            // marks the entry as a link.
            zip_uint32_t attr = static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16;
            ASSERT_EQ(0, zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(idx), 0, ZIP_OPSYS_UNIX, attr));
        }
    }
    // libzip writes the entries at zip_close, so write failures show up here.
    ASSERT_EQ(0, zip_close(z));
}

TEST(ZipTest, FolderRoundTrip) {
    testsupport::TempHome home;
    auto src = home.Root() / "Tolva Data";
    testsupport::WriteFile(src / "a.txt", "alpha");
    testsupport::WriteFile(src / "Scripts" / "b.jsx", "beta");
    std::filesystem::create_directories(src / "Empty");
    // This link points outside the folder, and the round trip must not bring it back as a link.
    std::filesystem::create_symlink("/etc/passwd", src / "link");
    std::string err;
    ASSERT_TRUE(platform::ZipFolder(src, home.Root() / "data.zip", &err)) << err;
    auto out = home.Root() / "out";
    ASSERT_TRUE(platform::UnzipToFolder(home.Root() / "data.zip", out, &err)) << err;
    EXPECT_EQ(testsupport::ReadFile(out / "Tolva Data" / "a.txt"), "alpha");
    EXPECT_EQ(testsupport::ReadFile(out / "Tolva Data" / "Scripts" / "b.jsx"), "beta");
    EXPECT_TRUE(std::filesystem::is_directory(out / "Tolva Data" / "Empty"));
    // symlink_status does not follow links, so this is false only if nothing at all was created
    // there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(out / "Tolva Data" / "link")));
}

TEST(ZipTest, EntriesLeavingTheFolderFailTheWholeUnzip) {
    // Parent steps with either slash, absolute paths and a drive letter must all be refused.
    const std::vector<std::string> badNames = {
        "../evil.txt", "/tmp/abs.txt", "a/../../evil.txt", "..\\evil.txt", "a\\..\\..\\evil.txt", "C:/evil.txt",
    };
    for (const auto& bad : badNames) {
        testsupport::TempHome home;
        auto zip = home.Root() / "bad.zip";
        // A valid entry comes first, so a partial unzip would already have written it.
        MakeZip(zip, {{"good.txt", "fine"}, {bad, "evil"}});
        // The target is two levels deep, so a one-level escape would land in dest, where evil.txt
        // is checked.
        auto out = home.Root() / "dest" / "inner";
        std::string err;
        EXPECT_FALSE(platform::UnzipToFolder(zip, out, &err)) << bad;
        EXPECT_FALSE(err.empty()) << bad;
        EXPECT_FALSE(std::filesystem::exists(out / "good.txt")) << "nothing is written when one name is bad: " << bad;
        EXPECT_FALSE(std::filesystem::exists(home.Root() / "dest" / "evil.txt")) << bad;
    }
}

TEST(ZipTest, LinkEntriesAndLinksInTheTargetAreRefused) {
    testsupport::TempHome home;
    std::string err;
    // A link entry whose content names a folder outside the target.
    MakeZip(home.Root() / "link.zip", {{"l", "/etc", true}});
    EXPECT_FALSE(platform::UnzipToFolder(home.Root() / "link.zip", home.Root() / "o1", &err));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(home.Root() / "o1" / "l")));

    // A link already in the target folder is not followed, as a folder or as a file.
    auto outside = home.Root() / "outside";
    std::filesystem::create_directories(outside);
    auto dest = home.Root() / "o2";
    std::filesystem::create_directories(dest);
    // dest/sub points to outside, so writing sub/x.txt through it would land in outside.
    std::filesystem::create_directory_symlink(outside, dest / "sub");
    // A dangling link: following it would create f.txt in outside.
    std::filesystem::create_symlink(outside / "f.txt", dest / "f.txt");
    MakeZip(home.Root() / "through.zip", {{"sub/x.txt", "evil"}});
    EXPECT_FALSE(platform::UnzipToFolder(home.Root() / "through.zip", dest, &err));
    MakeZip(home.Root() / "file.zip", {{"f.txt", "evil"}});
    EXPECT_FALSE(platform::UnzipToFolder(home.Root() / "file.zip", dest, &err));
    // Neither archive wrote anything through the links.
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}

TEST(ZipTest, MissingOrDamagedArchive) {
    testsupport::TempHome home;
    std::string err;
    EXPECT_FALSE(platform::UnzipToFolder(home.Root() / "none.zip", home.Root() / "o", &err));
    EXPECT_FALSE(err.empty());
    testsupport::WriteFile(home.Root() / "junk.zip", "this is no archive");
    EXPECT_FALSE(platform::UnzipToFolder(home.Root() / "junk.zip", home.Root() / "o", &err));
    // Zipping a folder that does not exist fails as well.
    EXPECT_FALSE(platform::ZipFolder(home.Root() / "nofolder", home.Root() / "x.zip", &err));
}

}  // namespace

namespace {

TEST(ZipLimitTest, EntryCountAndSizeAreCappedBeforeAnythingIsWritten) {
    struct Case {
        const char* what;
        // Given as {entry count, total bytes}, as the rows below use it.
        platform::UnzipLimits limits;
        bool ok;
    };
    // The archive has 3 entries of 10 bytes, 30 bytes in all. Limits of 3 and 30 pass exactly,
    // while 2 entries or 29 bytes fail.
    const Case cases[] = {
        {"within both", {3, 30}, true},
        {"one entry too many", {2, 1000}, false},
        {"one byte too many", {10, 29}, false},
    };
    for (const auto& c : cases) {
        testsupport::TempHome home;
        // Three entries of ten bytes each.
        MakeZip(home.Root() / "z.zip", {{"a.txt", "0123456789"}, {"b.txt", "0123456789"}, {"c.txt", "0123456789"}});
        std::string err;
        auto out = home.Root() / "out";
        EXPECT_EQ(platform::UnzipToFolder(home.Root() / "z.zip", out, &err, c.limits), c.ok) << c.what << ": " << err;
        // a.txt exists only on success, so a refusal writes nothing, even for entries within the
        // limits.
        EXPECT_EQ(std::filesystem::exists(out / "a.txt"), c.ok) << c.what;
    }
}

}  // namespace
