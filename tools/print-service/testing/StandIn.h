// Test support: the stand-in print service on its own free port, for one test.
//
//   printservice::testing::StandIn standIn;      // own temporary state folder
//   ASSERT_TRUE(standIn.Start());                 // serves https://127.0.0.1:<free port>
//   standIn.WriteUrlOverrides(home.Desktop());    // point the plug-in at it
//   standIn.InstallCA(resourcesFolder);           // <folder>/cacert.pem
//   standIn.Service().SetMisbehaviour("feed", {.status = 500});
//   standIn.Service().Notices();                  // what arrived at "/notice"
//
// StandInProcess does the same with the print-service program in a child process (for
// tests that drive headless-host or need a separate process); control it over /_control.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>

#include "PrintService.h"
#include "UrlOverrides.h"

namespace printservice::testing {

class StandIn {
public:
    StandIn();                                     // state in a fresh temporary folder
    explicit StandIn(std::filesystem::path folder);  // state in the folder given
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool Start();
    void Stop();
    PrintService& Service() { return *fService; }
    int Port() const { return fService->Port(); }
    std::string Url() const { return fService->BaseUrl(); }  // "https://127.0.0.1:<port>"
    std::string FeedUrl() const;
    std::string DataArchiveUrl() const;
    std::string WallArtFeedUrl() const;
    std::string WallArtDataArchiveUrl() const;
    const std::filesystem::path& Folder() const { return fFolder; }
    std::string CaFile() const { return fService->GetOptions().caFile; }

    // Serves bytes at Url() + "/downloads/" + name (its companion is signed on the fly).
    bool PutDownload(const std::string& name, const std::string& bytes) const;
    bool WriteUrlOverrides(const std::filesystem::path& desktop) const;         // the book plug-in's
    bool WriteWallArtUrlOverrides(const std::filesystem::path& desktop) const;  // the wall-art plug-in's
    // Copies the test CA to <dir>/cacert.pem.
    bool InstallCA(const std::filesystem::path& dir) const;

private:
    std::filesystem::path fFolder;
    bool fOwnFolder = false;
    std::unique_ptr<PrintService> fService;
};

class StandInProcess {
public:
    explicit StandInProcess(std::filesystem::path folder);
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    // Starts the program and reads its port from the first line of its output.
    bool Start(const std::string& configFile = {});
    void Stop();  // SIGTERM, then waits for the child
    int Port() const { return fPort; }
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(fPort); }

    static std::string ProgramPath();

private:
    std::filesystem::path fFolder;
    pid_t fPid = -1;
    int fPort = 0;
};

}  // namespace printservice::testing
