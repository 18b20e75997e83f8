#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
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
        platform::SetFolderSyncNotice(nullptr);
    }
    fs::path NotesFolder() const { return fHome.LocalAppData() / "pgx-platform" / "aside-notes"; }
    std::vector<std::string> Notes() const {
        return fs::exists(NotesFolder()) ? Names(NotesFolder()) : std::vector<std::string>{};
    }
    testsupport::TempHome fHome;
    fs::path fDir = fHome.Root() / "box";
};

const platform::CrashPoint kWriteStops[] = {platform::CrashPoint::Noted, platform::CrashPoint::AsideCreated,
                                            platform::CrashPoint::AsideWritten,
                                            platform::CrashPoint::Renamed};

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
// sweep of the folder, or of the notes, knows it.
TEST_F(CrashSafetyTest, AFileWithTheLongestNameIsWrittenAsideToo) {
    std::string name = "x";
    while (name.size() + 2 <= 250) name += "\xC3\xA9";
    name += ".indd";
    ASSERT_EQ(name.size(), 254u);
    for (const std::string& n : {name, name + "x", std::string(250, '\x80')}) {
        for (const bool ofTheNotes : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << n.size() << (ofTheNotes ? ", sweep of the notes" : ", sweep of the folder"));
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
            if (ofTheNotes) {
                EXPECT_EQ(platform::RemoveNotedInterruptedWrites(), 1);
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

// A step the file system refuses is told as the step that failed, with the system's error of
// that step, and leaves no file aside: a file aside that cannot be locked is removed at once
// (it may be in a folder no sweep visits); a folder that cannot be flushed after the rename
// (a failing disk) makes the write a failure, though the new file is in place.
TEST_F(CrashSafetyTest, AStepTheFileSystemRefusesIsToldAndLeavesNothingAside) {
    const struct {
        const char* name;
        void (*refuse)(bool);
        platform::AtomicWriteFailure failure;
        int error;
        const char* expected;
    } rows[] = {
        {"no lock", &platform::SetAsideLockRefusedForTesting, platform::AtomicWriteFailure::CreateAside,
         ENOLCK, "old"},
        {"no folder flush", &platform::SetFolderSyncRefusedForTesting, platform::AtomicWriteFailure::Rename,
         EIO, "new"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(fDir);
        fs::create_directories(fDir);
        const fs::path file = fDir / "Book Pages.indd";
        ASSERT_TRUE(platform::WriteFileAtomic(file, "old"));
        r.refuse(true);
        platform::AtomicWriteFailure step{};
        int error = -1;
        errno = 0;  // no earlier call's error may stand in for the step's
        EXPECT_FALSE(platform::WriteFileAtomic(file, "new", 0644, &step, &error));
        r.refuse(false);
        EXPECT_EQ(step, r.failure);
        EXPECT_EQ(error, r.error) << std::strerror(error);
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

// Files of the user's beside a document that look like files aside of its own name are not
// ours: no write, stopped or whole, and no sweep of the notes takes them, while what the
// stopped write left goes with the next sweep of the notes alone.
TEST_F(CrashSafetyTest, OnlyNotedFilesAsideGoAndTheUsersOwnFilesStay) {
    const std::vector<std::string> users = {".Holiday Pages.indd.backup", ".Holiday Pages.indd.old001",
                                            ".Holiday Pages.indd.a1B2c3"};
    for (const platform::CrashPoint stop : kWriteStops) {
        SCOPED_TRACE(static_cast<int>(stop));
        fs::remove_all(fDir);
        for (const auto& n : users) testsupport::WriteFile(fDir / n, "mine");
        const fs::path file = fDir / "Holiday Pages.indd";
        ASSERT_TRUE(platform::WriteFileAtomic(file, "old"));
        platform::SetCrashHook([&](platform::CrashPoint p, const fs::path&) { return p == stop; });
        EXPECT_FALSE(platform::WriteFileAtomic(file, "new"));
        platform::SetCrashHook(nullptr);
        EXPECT_EQ(Notes().size(), 1u) << "the stopped write's note stays";
        const bool leftAside =
            stop == platform::CrashPoint::AsideCreated || stop == platform::CrashPoint::AsideWritten;
        EXPECT_EQ(Names(fDir).size(), users.size() + 1 + (leftAside ? 1 : 0));
        // The next start: only the noted file aside goes, and every note.
        EXPECT_EQ(platform::RemoveNotedInterruptedWrites(), leftAside ? 1 : 0);
        std::vector<std::string> expected = users;
        expected.push_back("Holiday Pages.indd");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(fDir), expected);
        EXPECT_EQ(Notes(), std::vector<std::string>{});
        EXPECT_EQ(testsupport::ReadFile(file), stop == platform::CrashPoint::Renamed ? "new" : "old");
        // A whole write of that same name takes none of the user's files either.
        ASSERT_TRUE(platform::WriteFileAtomic(file, "newer"));
        EXPECT_EQ(Names(fDir), expected);
        for (const auto& n : users) EXPECT_EQ(testsupport::ReadFile(fDir / n), "mine") << n;
    }
}

// What the sweep of the notes does with each kind of note: a file aside is removed only when
// a whole note names it and no running write holds the note or the file; a note whose file is
// gone, or that is cut short, or that names no file aside, is dropped without touching anything.
TEST_F(CrashSafetyTest, TheSweepOfTheNotesTakesOnlyWhatAWholeUnheldNoteNames) {
    const fs::path aside = fDir / ".Cover.indd.Zx81Qq";
    const fs::path users = fDir / "Cover.indd";
    const auto note = [](const fs::path& p) { return std::to_string(p.string().size()) + "\n" + p.string(); };
    const struct {
        const char* name;
        std::string text;
        bool noteHeld, fileHeld;
        bool asideStays, noteStays;
    } rows[] = {
        {"a whole note of a killed write", note(aside), false, false, false, false},
        {"a note that a running write holds", note(aside), true, false, true, true},
        {"a file aside that a running write holds", note(aside), false, true, true, true},
        {"a note cut short", note(aside).substr(0, note(aside).size() - 3), false, false, true, false},
        {"a note without its length", aside.string(), false, false, true, false},
        {"a note naming the user's file", note(users), false, false, true, false},
        {"a note whose file is gone", note(fDir / ".Gone.indd.AAAAAA"), false, false, true, false},
        {"a note whose file's folder is away", note(fHome.Root() / "away" / ".Gone.indd.AAAAAA"), false,
         false, true, true},
        {"a note whose file's folder is a file now", note(aside / ".Gone.indd.AAAAAA"), false, false, true,
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(fDir);
        fs::remove_all(NotesFolder());
        testsupport::WriteFile(aside, "aside");
        testsupport::WriteFile(users, "mine");
        const fs::path notePath = NotesFolder() / "q1W2e3.note";
        testsupport::WriteFile(notePath, r.text);
        const int noteFd = ::open(notePath.c_str(), O_RDONLY | O_CLOEXEC);
        const int fileFd = ::open(aside.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(noteFd, 0);
        ASSERT_GE(fileFd, 0);
        if (r.noteHeld) {
            ASSERT_EQ(::flock(noteFd, LOCK_EX), 0);
        }
        if (r.fileHeld) {
            ASSERT_EQ(::flock(fileFd, LOCK_EX), 0);
        }
        EXPECT_EQ(platform::RemoveNotedInterruptedWrites(), r.asideStays ? 0 : 1);
        ::close(noteFd);
        ::close(fileFd);
        EXPECT_EQ(fs::exists(aside), r.asideStays);
        EXPECT_EQ(fs::exists(notePath), r.noteStays);
        EXPECT_EQ(testsupport::ReadFile(users), "mine");
    }
}

// A write killed during an export leaves its file aside; at the next start the export folder
// is away (moved, or its drive not mounted): the note waits, and the start after the folder is
// back takes the file aside and the note.
TEST_F(CrashSafetyTest, ANoteWaitsWhileItsFilesFolderIsAway) {
    const fs::path file = fDir / "Book Pages.pdf";
    const fs::path away = fHome.Root() / "box moved";
    fs::create_directories(fDir);
    ASSERT_TRUE(platform::WriteFileAtomic(file, "old"));
    platform::SetCrashHook(
        [](platform::CrashPoint p, const fs::path&) { return p == platform::CrashPoint::AsideWritten; });
    EXPECT_FALSE(platform::WriteFileAtomic(file, "new"));
    platform::SetCrashHook(nullptr);
    ASSERT_EQ(Names(fDir).size(), 2u);
    ASSERT_EQ(Notes().size(), 1u);

    fs::rename(fDir, away);
    EXPECT_EQ(platform::RemoveNotedInterruptedWrites(), 0);
    EXPECT_EQ(Notes().size(), 1u) << "the note waits for its folder";
    EXPECT_EQ(Names(away).size(), 2u);

    fs::rename(away, fDir);
    EXPECT_EQ(platform::RemoveNotedInterruptedWrites(), 1);
    EXPECT_EQ(Names(fDir), std::vector<std::string>{"Book Pages.pdf"});
    EXPECT_EQ(testsupport::ReadFile(file), "old");
    EXPECT_EQ(Notes(), std::vector<std::string>{});
}

// Writers of one file at once, in two processes and in two threads of one: each write is
// whole, the file ends as one of them, and neither files aside nor notes are left.
TEST_F(CrashSafetyTest, WritersOfOneFileAtOnceLeaveOneWholeFileAndNothingAside) {
    fs::create_directories(fDir);
    const fs::path file = fDir / "Projects.xml";
    constexpr int kEach = 40;
    const auto text = [](char c) { return std::string(4096, c); };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = true;
        for (int i = 0; i < kEach; ++i) ok = platform::WriteFileAtomic(file, text('c')) && ok;
        _exit(ok ? 0 : 1);
    }
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (const char c : {'a', 'b'})
        threads.emplace_back([&, c] {
            for (int i = 0; i < kEach; ++i)
                if (!platform::WriteFileAtomic(file, text(c))) ++failed;
        });
    for (auto& t : threads) t.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failed, 0);
    const std::string end = testsupport::ReadFile(file);
    EXPECT_TRUE(end == text('a') || end == text('b') || end == text('c'));
    EXPECT_EQ(Names(fDir), std::vector<std::string>{"Projects.xml"});
    EXPECT_EQ(Notes(), std::vector<std::string>{});
}

// A folder whose file system refuses to be flushed with "nothing to flush here" (EINVAL,
// ENOTSUP/EOPNOTSUPP, EROFS) does not fail the write, and the notice is told once per folder;
// any other error still fails it, with the new file in place.
TEST_F(CrashSafetyTest, AFolderWithNothingToFlushIsToldOnceAndTheWriteSucceeds) {
    const struct {
        const char* name;
        int error;
        bool ok;
        const char* reason;
    } rows[] = {
        {"EINVAL", EINVAL, true, "Invalid argument"},
        {"ENOTSUP", ENOTSUP, true, "Operation not supported"},
        {"EOPNOTSUPP", EOPNOTSUPP, true, "Operation not supported"},
        {"EROFS", EROFS, true, "Read-only file system"},
        {"EIO", EIO, false, nullptr},
        {"ENOSPC", ENOSPC, false, nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<std::string> told;
        platform::SetFolderSyncNotice([&](const fs::path& folder, const std::string& reason) {
            told.push_back(folder.string() + ": " + reason);
        });
        fs::remove_all(fDir);
        const fs::path other = fDir / "other";
        fs::create_directories(other);
        ASSERT_TRUE(platform::WriteFileAtomic(fDir / "a.pdf", "old"));
        platform::SetFolderSyncErrorForTesting(r.error);
        for (const fs::path& file : {fDir / "a.pdf", fDir / "a.pdf", other / "b.pdf"}) {
            platform::AtomicWriteFailure step{};
            int error = -1;
            errno = 0;
            EXPECT_EQ(platform::WriteFileAtomic(file, "new", 0644, &step, &error), r.ok);
            EXPECT_EQ(step, r.ok ? platform::AtomicWriteFailure::None : platform::AtomicWriteFailure::Rename);
            EXPECT_EQ(error, r.ok ? 0 : r.error) << "the flush's own error";
            EXPECT_EQ(testsupport::ReadFile(file), "new");
        }
        platform::SetFolderSyncErrorForTesting(0);
        const std::vector<std::string> expected =
            r.ok ? std::vector<std::string>{fDir.string() + ": " + r.reason, other.string() + ": " + r.reason}
                 : std::vector<std::string>{};
        EXPECT_EQ(told, expected);
        EXPECT_EQ(Names(fDir), (std::vector<std::string>{"a.pdf", "other"}));
        EXPECT_EQ(Notes(), std::vector<std::string>{});
    }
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
