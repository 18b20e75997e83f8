#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shared/PGXDataFolderSwap.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A data folder is whole when its two files agree (a partial unpack lacks the second).
void MakeDataFolder(const fs::path& folder, const std::string& version) {
    testsupport::WriteFile(folder / "version.txt", version);
    testsupport::WriteFile(folder / "tables" / "sizes.txt", "sizes " + version);
}
bool Whole(const fs::path& folder) {
    const std::string v = testsupport::ReadFile(folder / "version.txt");
    return !v.empty() && testsupport::ReadFile(folder / "tables" / "sizes.txt") == "sizes " + v;
}

class DataFolderSwapTest : public ::testing::Test {
protected:
    void TearDown() override {
        platform::SetCrashHook(nullptr);
        platform::SetFolderExchangeRefusedForTesting(false);
    }
    testsupport::TempHome fHome;
    pgx::DataFolderPlace fPlace{fHome.Root() / "Leafcraft", "Tolva Data"};
    std::vector<std::string> fLog;
    pgx::DataFolderLog fLogger = [this](const std::string& l) { fLog.push_back(l); };
};

// An update stopped at every step of the swap, on file systems with and without the
// one-step exchange, with and without an old folder: the next start finds a whole data folder
// (old or new) and nothing beside it.
TEST_F(DataFolderSwapTest, AnUpdateStoppedAtAnyStepLeavesAWholeDataFolderAfterTheNextStart) {
    const platform::CrashPoint points[] = {platform::CrashPoint::SwapStart, platform::CrashPoint::SwapOldAside,
                                           platform::CrashPoint::SwapDone};
    for (bool refused : {false, true}) {
        for (bool hadOld : {true, false}) {
            for (auto point : points) {
                for (bool nested : {false, true}) {
                    const std::string name = std::string(refused ? "renames" : "exchange") +
                                             (hadOld ? ", update" : ", first install") + ", step " +
                                             std::to_string(static_cast<int>(point)) + (nested ? ", nested" : "");
                    fs::remove_all(fPlace.parent);
                    if (hadOld) MakeDataFolder(fPlace.Data(), "1");
                    const fs::path unpacked = nested ? fPlace.Staging() / "Tolva Data" : fPlace.Staging();
                    MakeDataFolder(unpacked, "2");
                    platform::SetFolderExchangeRefusedForTesting(refused);
                    platform::SetCrashHook([&](platform::CrashPoint p, const fs::path&) { return p == point; });
                    // Only the two-rename swap of an existing folder has a moment with the old one aside.
                    const bool reached = point != platform::CrashPoint::SwapOldAside || (refused && hadOld);
                    EXPECT_EQ(pgx::InstallUnpackedDataFolder(fPlace, unpacked, fLogger), !reached) << name;
                    platform::SetCrashHook(nullptr);
                    // A lookup before the next start already finds a whole data folder.
                    pgx::RecoverDataFolder(fPlace, Whole, fLogger, false);
                    EXPECT_TRUE(Whole(fPlace.Data())) << name;
                    // The next start.
                    pgx::RecoverDataFolder(fPlace, Whole, fLogger, true);
                    EXPECT_TRUE(Whole(fPlace.Data())) << name;
                    EXPECT_EQ(Names(fPlace.parent), std::vector<std::string>{"Tolva Data"}) << name;
                }
            }
        }
    }
}

TEST_F(DataFolderSwapTest, AnUninterruptedUpdateLeavesOnlyTheNewFolder) {
    for (bool refused : {false, true}) {
        fs::remove_all(fPlace.parent);
        MakeDataFolder(fPlace.Data(), "1");
        MakeDataFolder(fPlace.Staging() / "Tolva Data", "2");
        platform::SetFolderExchangeRefusedForTesting(refused);
        EXPECT_TRUE(pgx::InstallUnpackedDataFolder(fPlace, fPlace.Staging() / "Tolva Data", fLogger));
        EXPECT_EQ(testsupport::ReadFile(fPlace.Data() / "version.txt"), "2");
        EXPECT_EQ(Names(fPlace.parent), std::vector<std::string>{"Tolva Data"});
    }
}

// What the recovery chooses when the data folder is gone, by what lies beside it.
TEST_F(DataFolderSwapTest, RecoveryRows) {
    struct Row {
        const char* name;
        const char* old;    // version of ".Tolva Data.old"; "" none, "partial" fails the check
        const char* fresh;  // the same for ".Tolva Data.new"
        bool staging;       // a partial ".Tolva Data.staging"
        pgx::DataFolderRecovery result;
        const char* version;  // of the data folder afterwards; "" none
    };
    const std::vector<Row> rows = {
        {"old and new: undone", "1", "2", true, pgx::DataFolderRecovery::PutBackOld, "1"},
        {"only new: finished", "", "2", false, pgx::DataFolderRecovery::PutInFresh, "2"},
        {"old fails its check: finished", "partial", "2", false, pgx::DataFolderRecovery::PutInFresh, "2"},
        {"neither passes", "partial", "partial", false, pgx::DataFolderRecovery::NoneFit, ""},
        {"only a partial unpack: never used", "", "", true, pgx::DataFolderRecovery::Untouched, ""},
    };
    auto make = [](const fs::path& folder, const std::string& what) {
        if (what == "partial")
            testsupport::WriteFile(folder / "version.txt", "3");
        else if (!what.empty())
            MakeDataFolder(folder, what);
    };
    for (const Row& r : rows) {
        fs::remove_all(fPlace.parent);
        fs::create_directories(fPlace.parent);
        make(fPlace.Old(), r.old);
        make(fPlace.Fresh(), r.fresh);
        if (r.staging) MakeDataFolder(fPlace.Staging(), "9");
        fLog.clear();
        EXPECT_EQ(pgx::RecoverDataFolder(fPlace, Whole, fLogger, true), r.result) << r.name;
        EXPECT_EQ(testsupport::ReadFile(fPlace.Data() / "version.txt"), r.version) << r.name;
        EXPECT_EQ(Names(fPlace.parent), std::string(r.version).empty() ? std::vector<std::string>{}
                                                                        : std::vector<std::string>{"Tolva Data"})
            << r.name;
        EXPECT_EQ(fLog.size(), r.result == pgx::DataFolderRecovery::Untouched ? 0u : 1u) << r.name;
    }
    // A data folder in place is never replaced, and a lookup leaves an unpack in progress alone.
    fs::remove_all(fPlace.parent);
    MakeDataFolder(fPlace.Data(), "1");
    MakeDataFolder(fPlace.Old(), "0");
    MakeDataFolder(fPlace.Staging(), "2");
    EXPECT_EQ(pgx::RecoverDataFolder(fPlace, Whole, fLogger, false), pgx::DataFolderRecovery::Untouched);
    EXPECT_EQ(testsupport::ReadFile(fPlace.Data() / "version.txt"), "1");
    EXPECT_TRUE(fs::exists(fPlace.Staging()));
}

}  // namespace
