// A pages PDF uploaded through the upload driver to the stand-in (in its own process), side
// by side with one `curl -T` PUT of the same bytes to the same stand-in. The driver's run
// reports its throughput and the peak resident memory of this process.
//
//   scripts/bench upload                      (1 GiB; PGX_BENCH_UPLOAD_MIB=4096 for 4 GiB)
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "PrintService.h"
#include "UrlOverrides.h"
#include "book/data/BookItem.h"
#include "book/data/PGXBookData.h"
#include "book/service/PGXUploader.h"
#include "testing/StandIn.h"

extern char** environ;

namespace {

uint64_t FileMiB() {
    const char* v = std::getenv("PGX_BENCH_UPLOAD_MIB");
    return v ? std::strtoull(v, nullptr, 10) : 1024;
}

struct World {
    BenchHome home;
    std::unique_ptr<printservice::testing::StandInProcess> standIn;
    std::unique_ptr<PGXBookData> bookData;
    PGXServiceEnv env;
    std::filesystem::path pages, cover;
    std::string session;
    bool ok = false;

    World() {
        standIn = std::make_unique<printservice::testing::StandInProcess>(home.Root() / "standin");
        if (!standIn->Start()) return;
        printservice::WriteBookUrlOverrides(home.Root() / "Desktop", standIn->Url());
        bookData = std::make_unique<PGXBookData>();
        env = PGXMakeBookServiceEnv();
        env.log = [](const std::string&) {};
        env.caFile = [] { return printservice::Options::Defaults().caFile; };
        env.bookData = [this]() -> IPGXBookData* { return bookData.get(); };
        env.sleepMs = [](int64_t) {};  // the status poll's pauses are not what is measured
        env.openURL = [](const std::string&) { return true; };
        pages = home.Root() / "pages.pdf";
        cover = home.Root() / "cover.pdf";
        std::ofstream p(pages, std::ios::binary), c(cover, std::ios::binary);
        std::vector<char> block(1 << 20);
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
        p << "%PDF-1.7\n";
        c << "%PDF-1.7\n";
        c.write(block.data(), 4096);
        for (uint64_t i = 0; i < FileMiB(); ++i) {
            block[0] = static_cast<char>(i);
            p.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
        PGXUploader up(env);
        std::string message;
        up.DoTolvaLogIn("reader@tolva.test", "open sesame", &session, &message);
        bookData->SetLogInSession("reader@tolva.test", session);
        ok = !session.empty() && p && c;
    }
};

World& TheWorld() {
    static World w;
    return w;
}

long PeakRSSKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void BM_UploadDriver(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("stand-in or log-in not ready");
        return;
    }
    const uint64_t bytes = std::filesystem::file_size(w.pages);
    for (auto _ : state) {
        PGXUploader up(w.env);
        std::string ids;
        if (up.GetNewBookIDFromServerV2(w.session, "trade", "hard", "matte", "200", "Bench", "Bench", "none", false,
                                        false, ids) != 0) {
            state.SkipWithError("no book");
            return;
        }
        const std::string guid = ids.substr(ids.find('\x07') + 1, ids.find('\x07', ids.find('\x07') + 1) -
                                                                      ids.find('\x07') - 1);
        BookItem item;
        item.SetLKFID("bench");
        PGXUploadOutcome outcome{};
        if (up.UploadBookFilesToServerV2(w.session, guid, IDFile(w.cover), IDFile(w.pages), "P", &item, &outcome) != 0) {
            state.SkipWithError("upload failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["peak_rss_MiB"] = static_cast<double>(PeakRSSKiB()) / 1024.0;
}

void BM_CurlPut(benchmark::State& state) {
    World& w = TheWorld();
    if (!w.ok) {
        state.SkipWithError("stand-in or log-in not ready");
        return;
    }
    const uint64_t bytes = std::filesystem::file_size(w.pages);
    const std::string url = w.standIn->Url() + "/raw/bench.pdf";
    const std::string ca = printservice::Options::Defaults().caFile;
    for (auto _ : state) {
        std::vector<std::string> args = {"curl", "-s", "-o", "/dev/null", "--cacert", ca, "-T", w.pages.string(), url};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("curl could not be started");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(BM_CurlPut)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_UploadDriver)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
