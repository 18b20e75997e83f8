// A headless session with Leafcraft's resources and dialog implementations, a fresh HOME and
// the scripted user, for the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/DialogHost.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "support/DialogDriver.h"
#include "support/TempHome.h"

namespace dialogtest {

constexpr uint32 kPrefix = 0x16F100;
constexpr uint32 kButton2 = kPrefix + 0x93;
constexpr uint32 kButton3 = kPrefix + 0x94;
constexpr uint32 kButton4 = kPrefix + 0x95;
constexpr uint32 kMessage = kPrefix + 0x96;
constexpr uint32 kDontShow = kPrefix + 0x97;
constexpr uint32 kIcon = kPrefix + 0x90;

// What an observer of the alert saw when it opened: its widgets as the user sees them.
struct AlertSnapshot {
    std::string title, message;
    std::vector<std::string> buttons;  // visible buttons' texts, in order 1..4
    std::vector<bool> visible;         // buttons 1..4
    std::vector<bool> enabled;
    bool dontShowVisible = false;
    int32 icon = 0;
};

// What the front dialog (an alert) shows now.
AlertSnapshot SnapshotFront(host::Session& s);

class DialogSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Steps of the scripted user, in order.
    void User(std::vector<host::UserStep> steps);
    std::vector<std::string> Transcript(const std::string& kind) const;

    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
};

}  // namespace dialogtest
