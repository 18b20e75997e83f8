// A host session with the book plug-in's resources, its session data and its alert dialog,
// the plug-in file placed in the temporary home (so its resources folder is the test's own).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "support/TempHome.h"

namespace updatefeedtest {

class HostedBook : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path Support() const { return home.LocalAppData() / "Leafcraft"; }
    std::filesystem::path PlugInFolder() const { return home.Root() / "plugins"; }
    // The messages of the plug-in log's lines (without time stamp and version).
    std::vector<std::string> LogMessages() const;
    // Alerts of the plug-in's alert dialog shown so far.
    size_t Alerts();

    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
};

}  // namespace updatefeedtest
