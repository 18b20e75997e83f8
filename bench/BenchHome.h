// A temporary home folder for a benchmark run (HOME and the XDG folders beneath it).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// Copying is deleted, so only one object owns the folder and removes it.
class BenchHome {
public:
    // mkdtemp replaces the six X characters of tmpl in place, and fRoot takes the name only when
    // the call succeeds. The variables set next make this process, and every child it starts
    // afterwards, look for home and XDG folders under that folder.
    BenchHome() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "pgx-bench.XXXXXX").string();
        if (mkdtemp(tmpl.data())) fRoot = tmpl;
        setenv("HOME", fRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", (fRoot / ".local" / "share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (fRoot / ".config").c_str(), 1);
        setenv("XDG_DESKTOP_DIR", (fRoot / "Desktop").c_str(), 1);
    }
    ~BenchHome() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!fRoot.empty()) std::filesystem::remove_all(fRoot, ec);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;
    const std::filesystem::path& Root() const { return fRoot; }
    std::filesystem::path LocalAppData() const { return fRoot / ".local" / "share"; }

private:
    std::filesystem::path fRoot;
};
