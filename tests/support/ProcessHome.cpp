// Every test program runs in a home folder of its own, made before any test starts and removed
// when the program ends: a test that forgets its TempHome still never reads or writes the
// user's real home (HOME and the XDG folders point beneath the fresh folder).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class ProcessHome {
public:
    ProcessHome() {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string tmpl = (base / "pgx-test-home.XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();  // no home of its own: run no test at all
        fRoot = tmpl;
        setenv("HOME", fRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (fRoot / ".local" / "share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fRoot / ".config").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (fRoot / "Desktop").c_str(), 1);
    }
    ~ProcessHome() {
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }
    ProcessHome(const ProcessHome&) = delete;
    ProcessHome& operator=(const ProcessHome&) = delete;

private:
    std::filesystem::path fRoot;
};

const ProcessHome gProcessHome;

}  // namespace
