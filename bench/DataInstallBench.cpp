// Installing a 50 MB data archive from the stand-in (in its own process) through the update
// handler (companion, archive, check, unpack into staging, swap), side by side with `curl`
// downloading the same archive plus `unzip` extracting it. The handler should need at most
// 1.5 times the time of the pair.
//
//   scripts/bench data_install          (PGX_BENCH_DATA_MIB=200 for a larger archive)
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <zip.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "PrintService.h"
#include "book/service/PGXUpdateHandler.h"
#include "testing/StandIn.h"

extern char** environ;

namespace {

uint64_t ArchiveMiB() {
    const char* v = std::getenv("PGX_BENCH_DATA_MIB");
    return v ? std::strtoull(v, nullptr, 10) : 50;
}

bool Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct World {
    BenchHome home;
    std::unique_ptr<printservice::testing::StandInProcess> standIn;
    std::string url;
    std::string ca = printservice::Options::Defaults().caFile;
    bool ok = false;

    World() {
        const auto downloads = home.Root() / "standin" / "downloads";
        std::filesystem::create_directories(downloads);
        // One large, barely compressible file and a version text, as the service packs them.
        std::vector<char> data(ArchiveMiB() << 20);
        uint64_t x = 88172645463325252ull;
        for (char& c : data) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            c = static_cast<char>(x);
        }
        int err = 0;
        zip_t* za = zip_open((downloads / "Tolva_Data.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        if (!za) return;
        zip_dir_add(za, "Tolva Data", 0);
        zip_file_add(za, "Tolva Data/version.txt", zip_source_buffer(za, "9", 1, 0), 0);
        zip_file_add(za, "Tolva Data/big.bin", zip_source_buffer(za, data.data(), data.size(), 0), 0);
        if (zip_close(za) != 0) return;
        standIn = std::make_unique<printservice::testing::StandInProcess>(home.Root() / "standin");
        if (!standIn->Start()) return;
        url = standIn->Url() + "/downloads/Tolva_Data.zip";
        ok = true;
    }
};

World& TheWorld() {
    static World w;
    return w;
}

PGXUpdateEnv Env(World& w) {
    PGXUpdateEnv env;
    const std::filesystem::path support = w.home.LocalAppData() / "Leafcraft";
    env.supportFolder = [support](std::string& p) {
        std::filesystem::create_directories(support);
        p = support.string();
        return 0;
    };
    env.dataFolder = [support](std::string& p) {
        p = (support / "Tolva Data").string();
        return 0;
    };
    env.caFile = [&w] { return w.ca; };
    return env;
}

void BM_UpdateHandlerInstall(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("stand-in not ready");
        return;
    }
    PGXUpdateHandler handler(Env(w));  // no book data: no feed request, just the downloads
    for (auto _ : state) {
        if (handler.DownloadTolvaDataUpdateAndInstall(w.url) != 0) {
            state.SkipWithError("install failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (ArchiveMiB() << 20)));
}

void BM_CurlAndUnzip(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("stand-in not ready");
        return;
    }
    const std::string zip = (w.home.Root() / "curl.zip").string();
    const std::string out = (w.home.Root() / "unzipped").string();
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        if (!Run({"curl", "-s", "-f", "--cacert", w.ca, "-o", zip, w.url}) || !Run({"unzip", "-q", "-o", zip, "-d", out})) {
            state.SkipWithError("curl or unzip failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (ArchiveMiB() << 20)));
}

BENCHMARK(BM_UpdateHandlerInstall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CurlAndUnzip)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
