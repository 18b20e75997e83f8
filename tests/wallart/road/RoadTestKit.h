// A headless session with Panelcraft's resources and dialog implementations, a fresh HOME with
// a signed wall-art data folder, the catalogue of the stand-in, and the dialog's road services
// (upload against the test's stand-in, usage events recorded), for the template, link, open
// and upload tests of the wall-art project dialog.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Signer.h"
#include "endpoints/BookService.h"
#include "endpoints/WallArtService.h"
#include "host/DialogHost.h"
#include "host/Document.h"
#include "host/FileChooser.h"
#include "host/HostObjectModel.h"
#include "host/HostSession.h"
#include "host/PlugIn.h"
#include "host/ScriptArgs.h"
#include "pgx_printservice_paths.h"
#include "support/ReadOnlyMount.h"
#include "support/TempHome.h"
#include "testing/StandIn.h"
#include "wallart/products/PGXProjectDialogObserver.h"
#include "wallart/products/PGXWallArtRoad.h"
#include "wallart/products/ProjectManager.h"

class IPGXBookData;

namespace roadtest {

namespace fs = std::filesystem;

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Back to the state after SetUp for the next case of a table: no dialog, no document, no
    // project, the data folder's scripts as shipped, the stand-in as it starts, logged out.
    void Reset();
    // The data folder's two scripts as shipped, with their companions.
    void SignScripts();
    // Opens the project dialog ('VIEW' 4900).
    void Open();
    // Runs the scripted user's steps on the dialog that is up; each must be taken.
    void Do(std::vector<host::UserStep> steps);
    // Queues an answer for a chooser or an alert that a later step opens.
    void Answer(host::UserStep step) { session.User().Append(std::move(step)); }
    // A new selected project with a title, acrylic_gloss in the first size the list offers.
    void AddProject(const std::string& title);
    // Links file to the selected project with the Link button: the user picks it and takes
    // both questions ("Link", "OK").
    void Link(const fs::path& file) {
        Answer(host::steps::PickFile(file));
        Answer(host::steps::AnswerAlert("Link"));
        Answer(host::steps::AnswerAlert("OK"));
        Do({host::steps::Press(kvrndlg::kLinkDocument)});
    }
    // The project's record as "Projects.xml" holds it (n from 0).
    std::string StoredPath(int n);
    std::string Text(uint32 widget);
    // The alerts shown so far, but the notice that the debug URL overrides (the stand-in's
    // addresses) are in force.
    std::vector<std::string> Alerts() {
        std::vector<std::string> shown;
        for (const auto& a : session.GetTranscript().Texts("alert"))
            if (a.find("Debug URL overrides are enabled.") == std::string::npos) shown.push_back(a);
        return shown;
    }
    std::vector<std::string> Log();
    void LogIn();
    // What the stand-in's upload endpoints received ("ids", "start", "chunk image 0", ...).
    std::vector<std::string> Wire();
    // A saved one-page document of width x height points and the given bleed whose frame over
    // page and bleed holds a picture of ppi pixels per inch (0: no picture); closed again.
    fs::path PrintFile(const std::string& name, double width, double height, double bleed, int ppi);
    // The size record of the first size of acrylic_gloss (what AddProject chooses).
    const printservice::WallArtSize& FirstSize();
    // Makes folder read-only until the next Reset (false, with why, where no mount can be made).
    bool MakeReadOnly(const fs::path& folder, std::string& why);

    testsupport::TempHome home;
    PlugIn plugIn;
    host::Session session;
    printservice::testing::StandIn standIn;
    printservice::Signer signer;
    fs::path support, data, projectsFile, docs;
    IPGXBookData* bookData = nullptr;
    PGXWallArtRoad previousRoad;
    std::mutex mutex;
    std::vector<std::string> events;  // "name key=value ..."
    std::vector<std::string> opened;  // URLs handed to the browser
    std::vector<std::string> uploadAlerts;
    int cancelBar = -1;
    std::atomic<int64_t> advance{0};  // seconds the uploader's clock is ahead  // the upload progress bar (0: JPEG, 1: report) whose cancel is pressed
    std::unique_ptr<testsupport::ReadOnlyMount> readOnly;
    static constexpr const char* kSession = "road-session-1";
};

}  // namespace roadtest
