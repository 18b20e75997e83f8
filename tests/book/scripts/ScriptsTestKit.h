// A temporary HOME with a data folder, signed scripts, the plug-in's log, and recorded
// alerts and downloads for the data-folder script routines.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Signer.h"
#include "book/foundation/PGXFileUtils.h"
#include "book/foundation/PGXScriptServices.h"
#include "host/Document.h"
#include "host/ScriptArgs.h"
#include "host/ScriptEngine.h"
#include "pgx_printservice_paths.h"
#include "support/PlugInLog.h"
#include "support/TempHome.h"

namespace scriptstest {

// Each test gets a temporary home, the support and data folder paths, and script services whose
// callbacks record into this fixture's members; TearDown puts the earlier services and engine
// state back.
class ScriptsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // WriteSigned needs this key to make each script's companion, so nothing signed can be
        // written if loading fails.
        ASSERT_TRUE(fSigner.Load(PGX_STANDIN_SIGNING_KEY_FILE));
        IDFile support;
        ASSERT_EQ(PGXFileUtils::GetPGXSupportFolder(&support, nullptr), 0);
        fSupport = support.GetPath();
        IDFile data;
        ASSERT_EQ(PGXFileUtils::GetTolvaDataFolderIDFile(data), 0);
        fData = data.GetPath();
        // Created so that InstallSampleCoverScripts and WriteSigned have a folder to write into.
        std::filesystem::create_directories(fData);
        // The engine, its arguments and the open documents are shared instances, so a previous
        // test's values, limits, question handler or documents are cleared here.
        host::ScriptArgs::Instance().Reset();
        host::ScriptEngine::Instance().SetLimits(host::ScriptLimits{});
        host::ScriptEngine::Instance().SetQuestionHandler(nullptr);
        host::DocumentList::GetAppDocumentList()->CloseAll();

        PGXScriptServices s;
        // Both questions go through Ask, which records "want" or "failed" in fAlerts and answers
        // from fAnswers.
        s.wantToUpdateDataFiles = [this] { return Ask("want"); };
        s.dataUpdateFailed = [this] { return Ask("failed"); };
        s.updaterUnexpectedError = [this](const std::string& code) { fAlerts.push_back("unexpected " + code); };
        s.failedOperationDueToBadData = [this] { fAlerts.push_back("baddata"); };
        s.preflightError = [this] { fAlerts.push_back("preflight"); };
        s.boundsLoaderScriptError = [this] { fAlerts.push_back("bounds"); };
        // Every call is counted; it then runs the next queued step, and with nothing queued it
        // returns 1, a failed download.
        s.downloadTolvaData = [this](pgx::FolderFailure&) -> int32 {
            ++fDownloads;
            if (fDownloadResults.empty()) return 1;
            auto step = std::move(fDownloadResults.front());
            fDownloadResults.pop_front();
            return step();
        };
        s.isbnTermsURL = [this] { return fTermsURL; };
        s.useOwnISBNURL = [this] { return fOwnURL; };
        // The services that were in place are kept so TearDown can restore them.
        fPrevious = SetPGXScriptServices(std::move(s));
    }
    void TearDown() override {
        SetPGXScriptServices(std::move(fPrevious));
        host::ScriptEngine::Instance().SetQuestionHandler(nullptr);
        host::DocumentList::GetAppDocumentList()->CloseAll();
        host::ScriptArgs::Instance().Reset();
    }

    // Once fAnswers is used up, every answer is false: with {true}, the first question gets true
    // and every later one false.
    bool Ask(const std::string& which) {
        fAlerts.push_back(which);
        if (fAnswers.empty()) return false;
        const bool a = fAnswers.front();
        fAnswers.pop_front();
        return a;
    }

    // A script and its companion in folder (the data folder by default).
    void WriteSigned(const std::string& name, const std::string& bytes, std::filesystem::path folder = {}) {
        // An empty path means the data folder.
        if (folder.empty()) folder = fData;
        testsupport::WriteFile(folder / name, bytes);
        // The companion is made from exactly these bytes, so it belongs to this content only.
        testsupport::WriteFile(folder / (name + "_unlock"), fSigner.CompanionFor(bytes));
    }
    // Our data folder's product tables and its spine width and cover bounds scripts (signed),
    // as the data archive installs them.
    void InstallSampleCoverScripts() {
        const std::filesystem::path sample = std::filesystem::path(PGX_SOURCE_DIR) / "data" / "book";
        std::filesystem::copy(sample / "PaperThickness.txt", fData / "PaperThickness.txt");
        std::filesystem::copy(sample / "CoverInfo", fData / "CoverInfo", std::filesystem::copy_options::recursive);
        // Only the two scripts get companions; the tables and CoverInfo are copied unchanged.
        for (const char* name : {"swc.jsx", "scribl.jsx"}) WriteSigned(name, testsupport::ReadFile(sample / name));
    }
    // A download that installs a fresh data folder made by fill.
    void QueueDownload(std::function<void()> fill) {
        // The data folder is wiped and recreated before fill runs, so a download replaces the
        // folder rather than adding to it; with an empty fill the folder stays empty and the step
        // still reports success with 0.
        fDownloadResults.push_back([this, fill]() -> int32 {
            std::filesystem::remove_all(fData);
            std::filesystem::create_directories(fData);
            if (fill) fill();
            return 0;
        });
    }
    void QueueFailedDownload() {
        // Reports failure with 1 and leaves the data folder as it is.
        fDownloadResults.push_back([]() -> int32 { return 1; });
    }

    // The messages of the log's lines (without time stamp and version).
    std::vector<std::string> Log() const {
        return testsupport::LogFileMessages(testsupport::PlugInLogFile(fSupport, "Leafcraft"));
    }
    std::vector<std::string> LogSince(size_t n) const {
        auto all = Log();
        // n is clamped to the log's length, so asking for lines since 10 when the log has 4 gives
        // an empty list.
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(n, all.size())), all.end());
    }

    testsupport::TempHome fHome;
    printservice::Signer fSigner;
    std::filesystem::path fSupport;
    std::filesystem::path fData;
    // Alerts and questions in the order the callbacks ran.
    std::vector<std::string> fAlerts;
    std::deque<bool> fAnswers;
    std::deque<std::function<int32()>> fDownloadResults;
    int fDownloads = 0;
    std::string fTermsURL;
    std::string fOwnURL;
    PGXScriptServices fPrevious;
};

}  // namespace scriptstest
