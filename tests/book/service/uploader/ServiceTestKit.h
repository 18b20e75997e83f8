// Fixture of the service client tests: a temporary home, the stand-in on its own port, a
// session book data object pointed at it, and a service environment whose clock, sleeps,
// progress bars, alerts and browser are recorded (no test waits for real time).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "book/data/PGXBookData.h"
#include "shared/service/PGXServiceEnv.h"
#include "book/service/PGXUploader.h"
#include "endpoints/BookService.h"
#include "support/RecordedServiceEnv.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"

namespace servicetest {

using BarScript = testsupport::BarScript;
using ScriptedBar = testsupport::ScriptedBar;

class ServiceTest : public ::testing::Test, protected testsupport::ServiceRecorder {
protected:
    void SetUp() override {
        ASSERT_TRUE(fStandIn.Start());
        // The session's book data reads its addresses from the override file on the Desktop.
        ASSERT_TRUE(fStandIn.WriteUrlOverrides(fHome.Desktop()));
        fBookDataObject = std::make_unique<PGXBookData>();
        ASSERT_TRUE(fBookDataObject->GetAreDebugURLOverridesEnabled());
        ShareVirtualClock(fStandIn.Service());

        fEnv = PGXMakeBookServiceEnv();
        RecordInto(fEnv, [this] { return fStandIn.CaFile(); });
        fEnv.bookData = [this]() -> IPGXBookData* { return fHaveBookData ? fBookDataObject.get() : nullptr; };
    }

    printservice::BookServiceSettings Settings() { return printservice::GetBookServiceSettings(fStandIn.Service()); }
    void SetSettings(const printservice::BookServiceSettings& s) { printservice::SetBookServiceSettings(fStandIn.Service(), s); }
    std::vector<std::string> Wire() {
        auto& st = printservice::BookService(fStandIn.Service());
        std::lock_guard<std::mutex> lock(st.mutex);
        return st.wire;
    }

    // Logs in as the stand-in's user and keeps the session in the book data.
    std::string LogIn() {
        PGXUploader up(fEnv);
        std::string session, message;
        EXPECT_EQ(up.DoTolvaLogIn(Settings().userName, Settings().password, &session, &message), 0);
        EXPECT_FALSE(session.empty()) << AllLog();
        fBookDataObject->SetLogInSession(Settings().userName, session);
        return session;
    }

    // A PDF of the given size ("%PDF-" and then zero bytes), or other bytes when pdf is false.
    IDFile MakeFile(const std::string& name, uint64_t size, bool pdf = true) {
        const auto p = fHome.Root() / name;
        testsupport::WriteSizedFile(p, size, pdf ? "%PDF-1.4\n" : "GIF89a...");
        return IDFile(p);
    }

    testsupport::TempHome fHome;
    printservice::testing::StandIn fStandIn;
    std::unique_ptr<PGXBookData> fBookDataObject;
    bool fHaveBookData = true;
    PGXServiceEnv fEnv;
};

}  // namespace servicetest
