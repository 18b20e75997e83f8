/*
 * Runs the print service for tests in one of two ways: inside the test process through StandIn and
 * a PrintService it owns, or as a separate executable through StandInProcess. StandInProcess
 * learns the port from the first line the child writes to its output. A default-constructed
 * StandIn gets a fresh temporary folder and deletes it on destruction, while one given a folder
 * leaves that folder alone. The URL helpers build addresses under downloads, which PutDownload
 * fills.
 */
#include "testing/StandIn.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "pgx_printservice_paths.h"

namespace printservice::testing {

namespace {

// mkdtemp replaces the X's in place; on failure the empty path makes Start return false.
std::filesystem::path MakeTempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "pgx-standin.XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return {};
    return tmpl;
}

}  // namespace

// The flag is set after delegation, so the destructor removes only folders this constructor
// created.
StandIn::StandIn() : StandIn(MakeTempFolder()) { fOwnFolder = true; }

StandIn::StandIn(std::filesystem::path folder) : fFolder(std::move(folder)) {
    Options o = Options::Defaults();
    o.folder = fFolder;
    fService = std::make_unique<PrintService>(o);
}

// Stops the server before deleting the folder it serves from; removal errors are ignored.
StandIn::~StandIn() {
    Stop();
    if (fOwnFolder && !fFolder.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(fFolder, ec);
    }
}

bool StandIn::Start() { return !fFolder.empty() && fService->Start(); }
void StandIn::Stop() { fService->Stop(); }

std::string StandIn::FeedUrl() const { return Url() + "/downloads/indesign/prod-updates-lkf-2.9.0.14.xml"; }
std::string StandIn::DataArchiveUrl() const { return Url() + "/downloads/Tolva_Data.zip"; }
std::string StandIn::WallArtFeedUrl() const { return Url() + "/downloads/indesign/prod-updates-kvrn-1.0.0.0.xml"; }
std::string StandIn::WallArtDataArchiveUrl() const { return Url() + "/downloads/Tolva_Wall_Art_Data.zip"; }

bool StandIn::PutDownload(const std::string& name, const std::string& bytes) const {
    std::error_code ec;
    std::filesystem::create_directories(fFolder / "downloads", ec);
    std::ofstream out(fFolder / "downloads" / name, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.flush();
    // Reports the stream state after flushing, so a failed open or write gives false.
    return static_cast<bool>(out);
}

bool StandIn::WriteUrlOverrides(const std::filesystem::path& desktop) const {
    return WriteBookUrlOverrides(desktop, Url());
}

bool StandIn::WriteWallArtUrlOverrides(const std::filesystem::path& desktop) const {
    return printservice::WriteWallArtUrlOverrides(desktop, Url());
}

bool StandIn::InstallCA(const std::filesystem::path& dir) const {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::filesystem::copy_file(CaFile(), dir / "cacert.pem", std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

StandInProcess::StandInProcess(std::filesystem::path folder) : fFolder(std::move(folder)) {}
StandInProcess::~StandInProcess() { Stop(); }

std::string StandInProcess::ProgramPath() { return PGX_PRINT_SERVICE_EXE; }

bool StandInProcess::Start(const std::string& configFile) {
    // A running child refuses a second start. Port 0 asks the program for a free port.
    if (fPid > 0) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::vector<std::string> args = {ProgramPath(), "--port", "0", "--folder", fFolder.string()};
    if (!configFile.empty()) {
        args.push_back("--config");
        args.push_back(configFile);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        // The child's stdout becomes the pipe's write end. If execv fails, _exit skips the
        // destructors and buffers copied from the parent.
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // The parent must close its write end, or the read below would never see end of file when the
    // child exits without printing.
    close(fds[1]);
    fPid = pid;
    // The first line of its output is the port (or nothing when it failed to start).
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(fds[0]);
    fPort = std::atoi(line.c_str());
    // No number, or a child that died first, reads as 0; Stop then signals and reaps the child.
    if (fPort <= 0) {
        Stop();
        return false;
    }
    return true;
}

void StandInProcess::Stop() {
    if (fPid <= 0) return;
    // SIGTERM is one of the signals the program waits for; waitpid blocks until the child exits
    // and reaps it.
    kill(fPid, SIGTERM);
    int status = 0;
    waitpid(fPid, &status, 0);
    fPid = -1;
    fPort = 0;
}

}  // namespace printservice::testing
