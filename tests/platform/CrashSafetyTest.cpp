#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class CrashSafetyTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::SetCrashHook(nullptr);
        platform::SetFolderExchangeRefusedForTesting(false);
        platform::SetAsideLockRefusedForTesting(false);
        platform::SetFolderSyncRefusedForTesting(false);
    }
    testsupport::TempHome fHome;
    fs::path fDir = fHome.Root() / "box";
};

// A write stopped where a kill would end it leaves the old or the new bytes whole, and the
// next sweep takes what it left aside.
TEST_F(CrashSafetyTest, AnAtomicWriteStoppedAtEachStepLeavesOneWholeFileAfterTheSweep) {
    const struct {
        platform::CrashPoint point;
        const char* expected;
    } rows[] = {
        {platform::CrashPoint::AsideCreated, "old"},
        {platform::CrashPoint::AsideWritten, "old"},
        {platform::CrashPoint::Renamed, "new"},
    };
    for (const auto& r : rows) {
        fs::remove_all(fDir);
        fs::create_directories(fDir);
        const fs::path file = fDir / "Preferences.xml";
        ASSERT_TRUE(platform::WriteFileAtomic(file, "old"));
        platform::SetCrashHook([&](platform::CrashPoint p, const fs::path&) { return p == r.point; });
        EXPECT_FALSE(platform::WriteFileAtomic(file, "new"));
        platform::SetCrashHook(nullptr);
        EXPECT_EQ(testsupport::ReadFile(file), r.expected);
        platform::RemoveInterruptedWrites(fDir);
        EXPECT_EQ(Names(fDir), std::vector<std::string>{"Preferences.xml"});
    }
}

// The same for a file written in pieces (a download); a writer given up before it is whole
// leaves nothing at all, and the old file stays.
TEST_F(CrashSafetyTest, AFileWrittenInPiecesIsInPlaceOnlyWhenWhole) {
    const struct {
        const char* name;
        std::optional<platform::CrashPoint> stop;
        bool commit;
        const char* expected;
        platform::AtomicWriteFailure failure;
    } rows[] = {
        {"stopped: aside made", platform::CrashPoint::AsideCreated, true, "old", platform::AtomicWriteFailure::Write},
        {"stopped: aside written", platform::CrashPoint::AsideWritten, true, "old", platform::AtomicWriteFailure::Rename},
        {"stopped: renamed", platform::CrashPoint::Renamed, true, "new", platform::AtomicWriteFailure::Rename},
        {"given up", std::nullopt, false, "old", platform::AtomicWriteFailure::None},
        {"whole", std::nullopt, true, "new", platform::AtomicWriteFailure::None},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(fDir);
        fs::create_directories(fDir);
        const fs::path file = fDir / "Tolva_Data.zip";
        ASSERT_TRUE(platform::WriteFileAtomic(file, "old"));
        platform::SetCrashHook([&](platform::CrashPoint p, const fs::path&) { return r.stop && p == *r.stop; });
        {
            platform::AtomicFileWriter writer(file);
            const bool written = writer.Write("ne") && writer.Write("w");
            const bool done = r.commit && written && writer.Commit();
            EXPECT_EQ(done, !r.stop && r.commit);
            EXPECT_EQ(writer.Failure(), r.failure);
        }
        platform::SetCrashHook(nullptr);
        EXPECT_EQ(testsupport::ReadFile(file), r.expected);
        platform::RemoveInterruptedWrites(fDir);
        EXPECT_EQ(Names(fDir), std::vector<std::string>{"Tolva_Data.zip"});
    }
}

// A name as long as a file system allows (255 bytes) still has a file aside: its name is
// shortened on a character boundary (at the limit for a name without one, not UTF-8), and the
// sweep of the folder, or of that one file, knows it.
TEST_F(CrashSafetyTest, AFileWithTheLongestNameIsWrittenAsideToo) {
    std::string name = "x";
    while (name.size() + 2 <= 250) name += "\xC3\xA9";
    name += ".indd";
    ASSERT_EQ(name.size(), 254u);
    for (const std::string& n : {name, name + "x", std::string(250, '\x80')}) {
        for (const bool ofTheFile : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << n.size() << (ofTheFile ? ", sweep of the file" : ", sweep of the folder"));
            fs::remove_all(fDir);
            fs::create_directories(fDir);
            const fs::path file = fDir / n;
            EXPECT_TRUE(platform::WriteFileAtomic(file, "old"));
            platform::SetCrashHook([](platform::CrashPoint p, const fs::path&) {
                return p == platform::CrashPoint::AsideWritten;
            });
            EXPECT_FALSE(platform::WriteFileAtomic(file, "new"));
            platform::SetCrashHook(nullptr);
            EXPECT_EQ(Names(fDir).size(), 2u);
            if (ofTheFile) {
                EXPECT_EQ(platform::RemoveInterruptedWritesOf(fDir / "x.indd"), 0);
                EXPECT_EQ(platform::RemoveInterruptedWritesOf(file), 1);
            } else {
                EXPECT_EQ(platform::RemoveInterruptedWrites(fDir), 1);
            }
            EXPECT_EQ(Names(fDir), std::vector<std::string>{n});
            EXPECT_EQ(testsupport::ReadFile(file), "old");
        }
    }
}

// A target without a file name cannot be written, and no file aside is made for it: one
// named "..XXXXXX" would be left for good, as no sweep knows that name.
TEST_F(CrashSafetyTest, ATargetWithoutAFileNameLeavesNothingAside) {
    fs::create_directories(fDir);
    platform::SetCrashHook(
        [](platform::CrashPoint p, const fs::path&) { return p == platform::CrashPoint::AsideCreated; });
    platform::AtomicWriteFailure step{};
    EXPECT_FALSE(platform::WriteFileAtomic(fDir / "", "new", 0644, &step));
    EXPECT_EQ(step, platform::AtomicWriteFailure::CreateAside);
    platform::SetCrashHook(nullptr);
    platform::RemoveInterruptedWrites(fDir);
    EXPECT_EQ(Names(fDir), std::vector<std::string>{});
}

// A step the file system refuses is told as the step that failed, and leaves no file aside:
// a file aside that cannot be locked is removed at once (it may be in a folder no sweep
// visits); a folder that cannot be flushed after the rename makes the write a failure, though
// the new file is in place.
TEST_F(CrashSafetyTest, AStepTheFileSystemRefusesIsToldAndLeavesNothingAside) {
    const struct {
        const char* name;
        void (*refuse)(bool);
        platform::AtomicWriteFailure failure;
        const char* expected;
    } rows[] = {
        {"no lock", &platform::SetAsideLockRefusedForTesting, platform::AtomicWriteFailure::CreateAside,
         "old"},
        {"no folder flush", &platform::SetFolderSyncRefusedForTesting, platform::AtomicWriteFailure::Rename,
         "new"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(fDir);
        fs::create_directories(fDir);
        const fs::path file = fDir / "Book Pages.indd";
        ASSERT_TRUE(platform::WriteFileAtomic(file, "old"));
        r.refuse(true);
        platform::AtomicWriteFailure step{};
        EXPECT_FALSE(platform::WriteFileAtomic(file, "new", 0644, &step));
        r.refuse(false);
        EXPECT_EQ(step, r.failure);
        EXPECT_EQ(testsupport::ReadFile(file), r.expected);
        EXPECT_EQ(Names(fDir), std::vector<std::string>{"Book Pages.indd"});
    }
}

TEST_F(CrashSafetyTest, TheSweepTakesOnlyUnheldFilesOfTheAsidePattern) {
    fs::create_directories(fDir / ".Projects.xml.Q1w2E3");  // a folder of that shape stays
    const std::vector<std::string> kept = {".hidden", ".Projects.xml.12345", "Projects.xml", ".x.AB-DEF",
                                           ".Projects.xml.Q1w2E3", ".held.AAAAAA"};
    const std::vector<std::string> swept = {".Preferences.xml.a1B2c3", ".registry.dat.ZZZZZZ", ".a.000000"};
    for (const auto& n : kept)
        if (n != ".Projects.xml.Q1w2E3") testsupport::WriteFile(fDir / n, "x");
    for (const auto& n : swept) testsupport::WriteFile(fDir / n, "x");
    // A write still running holds its file aside locked.
    const int held = ::open((fDir / ".held.AAAAAA").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(platform::RemoveInterruptedWrites(fDir), static_cast<int>(swept.size()));
    ::close(held);
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(fDir), expected);
    EXPECT_EQ(platform::RemoveInterruptedWrites(fHome.Root() / "missing"), 0);
}

// Exchanged where the file system allows it, two renames where it refuses: either way the
// fresh folder ends in place and the old one where the caller can remove it.
TEST_F(CrashSafetyTest, SwapFolderIntoPlace) {
    for (bool refused : {false, true}) {
        fs::remove_all(fDir);
        testsupport::WriteFile(fDir / "Data" / "v", "old");
        testsupport::WriteFile(fDir / ".Data.new" / "v", "new");
        platform::SetFolderExchangeRefusedForTesting(refused);
        const auto swapped = platform::SwapFolderIntoPlace(fDir / ".Data.new", fDir / "Data", fDir / ".Data.old");
        EXPECT_EQ(swapped, refused ? platform::FolderSwap::Renamed : platform::FolderSwap::Exchanged);
        EXPECT_EQ(testsupport::ReadFile(fDir / "Data" / "v"), "new");
        EXPECT_EQ(testsupport::ReadFile(fDir / (refused ? ".Data.old" : ".Data.new") / "v"), "old");
    }
    // No data folder yet: a plain rename.
    fs::remove_all(fDir);
    testsupport::WriteFile(fDir / ".Data.new" / "v", "new");
    EXPECT_EQ(platform::SwapFolderIntoPlace(fDir / ".Data.new", fDir / "Data", fDir / ".Data.old"),
              platform::FolderSwap::Renamed);
    EXPECT_EQ(Names(fDir), std::vector<std::string>{"Data"});
    // Nothing to put in place: the data folder is untouched.
    EXPECT_EQ(platform::SwapFolderIntoPlace(fDir / ".Data.new", fDir / "Data", fDir / ".Data.old"),
              platform::FolderSwap::Failed);
    EXPECT_EQ(testsupport::ReadFile(fDir / "Data" / "v"), "new");
}

}  // namespace
