// Shared fixture of the book data tests: a temporary home, the log lines and alerts the
// code under test produced, and helpers to lay out a data folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book/data/PGXBookDataEnv.h"
#include "support/TempHome.h"

namespace bookdatatest {

class BookDataTest : public ::testing::Test {
protected:
    // SetUp swaps in sinks that collect each log line into fLog and each alert into fAlerts as
    // "kind: text", keeping the previous sinks to restore later. The preset installer is stubbed
    // to return 0.
    void SetUp() override {
        fOldLog = PGXBookDataEnv::SetLogSink([this](const std::string& l) { fLog.push_back(l); });
        fOldAlert = PGXBookDataEnv::SetAlertSink(
            [this](const std::string& kind, const std::string& text) { fAlerts.push_back(kind + ": " + text); });
        PGXBookDataEnv::SetPresetInstaller([] { return 0; });
    }
    // TearDown restores the saved log and alert sinks and clears the other four hooks to nullptr,
    // including any a test set itself, so no test's hooks reach the next.
    void TearDown() override {
        PGXBookDataEnv::SetLogSink(fOldLog);
        PGXBookDataEnv::SetAlertSink(fOldAlert);
        PGXBookDataEnv::SetMissingHandler(nullptr);
        PGXBookDataEnv::SetPresetInstaller(nullptr);
        PGXBookDataEnv::SetSessionLookup(nullptr);
        PGXBookDataEnv::SetMonetaryDecimalPointSource(nullptr);
    }

    // The data folders sit under the temporary home's LocalAppData, not under the real user's.
    std::filesystem::path Support() const { return fHome.LocalAppData() / "Leafcraft"; }
    std::filesystem::path DataFolder() const { return Support() / "Tolva Data"; }
    std::filesystem::path Desktop() const { return fHome.Desktop(); }
    void Write(const std::filesystem::path& p, const std::string& bytes) { testsupport::WriteFile(p, bytes); }
    std::string Read(const std::filesystem::path& p) const { return testsupport::ReadFile(p); }

    // Returns true when any captured log line contains part as a substring.
    bool Logged(const std::string& part) const {
        for (const auto& l : fLog)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    testsupport::TempHome fHome;
    std::vector<std::string> fLog;
    std::vector<std::string> fAlerts;

private:
    PGXBookDataEnv::LogSink fOldLog;
    PGXBookDataEnv::AlertSink fOldAlert;
};

// A CoverInfo line: cover, min, max, paper, manufacturing and user moduli in their columns.
inline std::string CoverLine(const std::string& cover, const std::string& minP, const std::string& maxP,
                             const std::string& paper, const std::string& mfg, const std::string& user) {
    // The line has 25 tab-separated columns, all "x" except columns 0, 2, 3, 4, 23 and 24, which
    // take the given values, and it ends with a newline.
    std::vector<std::string> f(25, "x");
    f[0] = cover;
    f[2] = minP;
    f[3] = maxP;
    f[4] = paper;
    f[23] = mfg;
    f[24] = user;
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "\t" : "") + f[i];
    return line + "\n";
}

}  // namespace bookdatatest
