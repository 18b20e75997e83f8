// A pages PDF uploaded through the upload driver to the stand-in (in its own process), side
// by side with two references that make the stand-in do the same work (store and hash every
// byte) and fail on any HTTP error: one `curl -T` PUT of the whole file, and curl sending the
// same 5 MiB parts in order on one connection. The driver's run reports its throughput and
// the peak resident memory of this process.
//
//   scripts/bench upload                      (1 GiB; PGX_BENCH_UPLOAD_MIB=4096 for 4 GiB)
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "UploadBenchKit.h"
#include "PrintService.h"
#include "UrlOverrides.h"
#include "book/data/BookItem.h"
#include "book/data/PGXBookData.h"
#include "book/service/PGXUploader.h"
#include "shared/service/PGXServerUploadData.h"
#include "testing/StandIn.h"

namespace {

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
        uploadbench::QuietServiceEnv(env);
        env.bookData = [this]() -> IPGXBookData* { return bookData.get(); };
        pages = home.Root() / "pages.pdf";
        cover = home.Root() / "cover.pdf";
        bool written = uploadbench::WriteBenchFile(pages, "%PDF-1.7\n", uploadbench::FileMiB(1024));
        {
            std::ofstream c(cover, std::ios::binary);
            std::vector<char> block(4096);
            for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>((i * 2654435761u) >> 13);
            c << "%PDF-1.7\n";
            c.write(block.data(), static_cast<std::streamsize>(block.size()));
            written = written && c;
        }
        PGXUploader up(env);
        std::string message;
        up.DoTolvaLogIn("reader@tolva.test", "open sesame", &session, &message);
        bookData->SetLogInSession("reader@tolva.test", session);
        ok = !session.empty() && written;
    }
};

World& TheWorld() {
    static World w;
    return w;
}

void BM_UploadDriver(benchmark::State& state) {
    World& w = TheWorld();
    if (!uploadbench::Ready(state, w.ok)) return;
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
    state.counters["peak_rss_MiB"] = static_cast<double>(uploadbench::PeakRSSKiB()) / 1024.0;
}

// Reference 1: one `curl -T` of the whole file. The stand-in stores and hashes it as it
// arrives and answers the byte count it stored; anything short of the whole file fails.
void BM_CurlWholeFile(benchmark::State& state) {
    World& w = TheWorld();
    uploadbench::CurlWholeFile(state, w.ok, w.pages, w.standIn->Url() + "/raw/bench.pdf",
                               printservice::Options::Defaults().caFile, w.home.Root() / "raw-reply.txt");
}

// Reference 2: curl sends the same 5 MiB parts, in order, to the part addresses of a real
// upload plan, all on one connection: the plug-in's protocol without the plug-in. The part
// files are cut once beforehand; asking for the book and the plan is not timed.
void BM_CurlSameParts(benchmark::State& state) {
    World& w = TheWorld();
    if (!uploadbench::Ready(state, w.ok)) return;
    const uint64_t bytes = std::filesystem::file_size(w.pages);
    const uint64_t partSize = w.env.limits.chunkSize;
    const std::filesystem::path parts = w.home.Root() / "parts";
    std::vector<std::string> partFiles;
    {
        std::filesystem::create_directories(parts);
        std::ifstream in(w.pages, std::ios::binary);
        std::vector<char> buf(partSize);
        for (uint64_t i = 0; in; ++i) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            const std::streamsize n = in.gcount();
            if (n <= 0) break;
            partFiles.push_back((parts / ("part" + std::to_string(i + 1))).string());
            std::ofstream(partFiles.back(), std::ios::binary).write(buf.data(), n);
        }
    }
    const std::string ca = printservice::Options::Defaults().caFile;
    for (auto _ : state) {
        state.PauseTiming();
        PGXUploader up(w.env);
        std::string ids, reply;
        if (up.GetNewBookIDFromServerV2(w.session, "trade", "hard", "matte", "200", "Bench", "Bench", "none", false,
                                        false, ids) != 0) {
            state.SkipWithError("no book");
            return;
        }
        const size_t a = ids.find('\x07');
        const std::string guid = ids.substr(a + 1, ids.find('\x07', a + 1) - a - 1);
        if (up.GetChunkUploadInfoJSONFromServerV2(w.session, guid, IDFile(w.cover), IDFile(w.pages), "P", "bench",
                                                  reply) != 0) {
            state.SkipWithError("no upload plan");
            return;
        }
        PGXServerUploadData plan(reply);
        if (!plan.IsValid() || plan.LoadUploadPartsURLs("guts") != 0 ||
            plan.GetGutsUploadInfo()->GetNumParts() != partFiles.size()) {
            state.SkipWithError("upload plan does not match the parts");
            return;
        }
        std::vector<std::string> args = {"curl", "-s", "-S", "-f", "--cacert", ca};
        for (size_t i = 0; i < partFiles.size(); ++i) {
            args.insert(args.end(), {"-T", partFiles[i], "-o", "/dev/null", plan.GetGutsUploadInfo()->GetPartUploadURL(i)});
        }
        state.ResumeTiming();
        if (!uploadbench::RunCurl(args)) {
            state.SkipWithError("curl failed on a part (HTTP error or transfer error)");
            return;
        }
    }
    std::filesystem::remove_all(parts);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(BM_CurlWholeFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_CurlSameParts)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_UploadDriver)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
