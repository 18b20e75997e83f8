// What the upload benchmarks share: the file size to send, a file of that size, the peak
// resident memory, and the reference that sends the whole file with one `curl -T` to the
// stand-in (which stores and hashes it as it arrives and answers the byte count it stored).
#pragma once

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PrintService.h"
#include "shared/service/PGXServiceEnv.h"

extern char** environ;

namespace uploadbench {

// PGX_BENCH_UPLOAD_MIB, or the benchmark's own default.
inline uint64_t FileMiB(uint64_t defaultMiB) {
    const char* v = std::getenv("PGX_BENCH_UPLOAD_MIB");
    return v ? std::strtoull(v, nullptr, 10) : defaultMiB;
}

// Writes head and then mib MiB of varied bytes (no two MiB alike); false when it cannot.
inline bool WriteBenchFile(const std::filesystem::path& path, const std::string& head, uint64_t mib) {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
    out << head;
    for (uint64_t i = 0; i < mib; ++i) {
        block[0] = static_cast<char>(i);
        out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    return static_cast<bool>(out);
}

// The environment's functions a benchmark run keeps quiet: no log, the stand-in's CA, no
// pauses (the status poll's are not what is measured), a browser that opens nothing.
inline void QuietServiceEnv(PGXServiceEnv& env) {
    env.log = [](const std::string&) {};
    env.caFile = [] { return printservice::Options::Defaults().caFile; };
    env.sleepMs = [](int64_t) {};
    env.openURL = [](const std::string&) { return true; };
}

// False, and the run ends with an error, when the stand-in or the log-in is not ready.
inline bool Ready(benchmark::State& state, bool ok) {
    if (!ok) state.SkipWithError("stand-in or log-in not ready");
    return ok;
}

inline long PeakRSSKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs curl with the arguments; true when it exits 0 (with -f: no HTTP error either).
inline bool RunCurl(const std::vector<std::string>& arguments) {
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reference run: one `curl -T` of file to url per iteration; anything short of the whole
// file stored, or any HTTP or transfer error, ends the run with an error. reply is a scratch
// file for the stand-in's answer.
inline void CurlWholeFile(benchmark::State& state, bool ready, const std::filesystem::path& file,
                          const std::string& url, const std::string& caFile,
                          const std::filesystem::path& reply) {
    if (!Ready(state, ready)) return;
    const uint64_t bytes = std::filesystem::file_size(file);
    for (auto _ : state) {
        if (!RunCurl({"curl", "-s", "-S", "-f", "-o", reply.string(), "--cacert", caFile, "-T", file.string(),
                      url})) {
            state.SkipWithError("curl -T failed (HTTP error or transfer error)");
            return;
        }
        if (ReadAll(reply) != std::to_string(bytes) + "\n") {
            state.SkipWithError("the stand-in did not store the whole file");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace uploadbench
