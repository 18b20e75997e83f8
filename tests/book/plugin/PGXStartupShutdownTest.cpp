#include <gtest/gtest.h>

#include "book/data/PGXBookData.h"
#include "book/plugin/PGXStartupShutdown.h"
#include "book/service/PGXBookLogInDialog.h"
#include "shared/service/PGXServiceEnv.h"
#include "host/DialogHost.h"
#include "host/HostSession.h"
#include "platform/Platform.h"
#include "support/TempHome.h"

namespace {

// Only the start-up service and (when asked) the book data: no registration table.
InterfaceFactory<PGXStartupShutdown> gStartup(0x16F106);
InterfaceFactory<PGXBookData> gBookData(0x16F110);

std::string LogLines(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + "\r\r\n";
    return s;
}

class StartupTest : public ::testing::TestWithParam<bool> {};

// Without the session's book data Startup stops at once: a log over the limit stays whole.
TEST_P(StartupTest, RunsItsStepsOnlyWithTheSessionsBookData) {
    const bool withBookData = GetParam();
    testsupport::TempHome home;
    const auto log = home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log";
    testsupport::WriteFile(log, LogLines(20001));
    PlugIn plugIn;
    host::Session session;
    std::string err;
    std::string res = R"({"classes": [{"id": "0x16F101", "interfaces": [
        {"iid": "IStartupShutdownService", "impl": "0x16F106"}]}],
        "services": [{"kind": "startup-shutdown", "class": "0x16F101"}])";
    if (withBookData) res += R"(, "add-ins": [{"class": "session", "interfaces": [{"iid": "0x16F100", "impl": "0x16F110"}]}])";
    ASSERT_TRUE(session.LoadResourceText(res + "}", 0x16F100, "r.json", err)) << err;
    ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x16F100, "Leafcraft", "/x/libLeafcraft.so"));
    // What a kill during a save of the "don't show again" records left beside them, in the host
    // application's folder: start-up takes it, as its note says it is ours. A file of that
    // shape that no note names is not ours (the folder is the host's), and stays.
    const auto records = std::filesystem::path(host::DontShowAgainFilePath());
    const auto notOurs = records.parent_path() / ("." + records.filename().string() + ".a1B2c3");
    testsupport::WriteFile(notOurs, "1503488 0 1\n");
    platform::SetCrashHook([](platform::CrashPoint p, const std::filesystem::path&) {
        return p == platform::CrashPoint::AsideWritten;
    });
    EXPECT_FALSE(platform::WriteFileAtomic(records, "1503488 0 1\n"));
    platform::SetCrashHook(nullptr);
    const auto count = [&records] {
        int n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(records.parent_path())) ++n;
        return n;
    };
    EXPECT_EQ(count(), 2);
    session.StartUp();
    EXPECT_EQ(count(), withBookData ? 1 : 2) << "start-up takes the noted file aside";
    EXPECT_TRUE(std::filesystem::exists(notOurs)) << "start-up leaves the host's folder alone";
    const std::string after = testsupport::ReadFile(log);
    if (withBookData) {
        // The last 10000 lines, then whatever the later start-up steps log.
        const std::string kept = LogLines(20001).substr(LogLines(10001).size());
        EXPECT_EQ(after.substr(0, kept.size()), kept);
        InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
        ASSERT_TRUE(bookData);
        EXPECT_FALSE(bookData->GetSuppressErrorAlerts());
    } else {
        EXPECT_EQ(after, LogLines(20001));
    }
    session.ShutDown();  // without the idle task: nothing to do
}

INSTANTIATE_TEST_SUITE_P(BookData, StartupTest, ::testing::Bool());

// The session's book data, counting how many were destroyed.
int gBookDataDestroyed = 0;
class CountedBookData : public PGXBookData {
public:
    using PGXBookData::PGXBookData;
    ~CountedBookData() override { ++gBookDataDestroyed; }
};
InterfaceFactory<CountedBookData> gCountedBookData(0x16F1F0);

// Whoever looks up the session's book data gives its reference back: the object (and its
// password wipe) goes with the session.
TEST(SessionBookDataTest, GoesWithTheSessionAfterEveryLookUp) {
    testsupport::TempHome home;
    gBookDataDestroyed = 0;
    {
        PlugIn plugIn;
        host::Session session;
        std::string err;
        ASSERT_TRUE(session.LoadResourceText(
            R"({"add-ins": [{"class": "session", "interfaces": [{"iid": "0x16F100", "impl": "0x16F1F0"}]}]})", 0x16F100,
            "r.json", err))
            << err;
        ASSERT_TRUE(session.AddPlugIn(&plugIn, 0x16F100, "Leafcraft", "/x/libLeafcraft.so"));
        const PGXServiceEnv env = PGXMakeBookServiceEnv();
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(env.bookData(), nullptr);
            std::string url;
            kLeafcraftLogInDialog.forgotPasswordURL(url);
            kLeafcraftLogInDialog.joinTodayURL(url);
        }
        EXPECT_EQ(gBookDataDestroyed, 0);  // still the session's
    }
    EXPECT_EQ(gBookDataDestroyed, 1);
}

}  // namespace
