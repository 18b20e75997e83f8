// A wall-art JPEG and its report uploaded through the wall-art upload driver to the stand-in
// (in its own process): upload IDs, announcement, 5 MiB chunks of both files, finish and
// status; beside it one `curl -T` of the same bytes to the stand-in, which stores and hashes
// them as they arrive and fails on any HTTP error. The driver's run reports its throughput
// and the peak resident memory of this process (the book upload's is in bench_upload).
//
//   scripts/bench upload-wallart              (300 MiB; PGX_BENCH_UPLOAD_MIB=1024 for 1 GiB)
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "UploadBenchKit.h"
#include "PrintService.h"
#include "UrlOverrides.h"
#include "endpoints/WallArtService.h"
#include "shared/request/PGXRequestCore.h"
#include "shared/service/PGXLogInReply.h"
#include "testing/StandIn.h"
#include "tests/support/DataBoss.h"
#include "wallart/products/PGXBookData.h"
#include "wallart/service/PGXWallArtUpload.h"

namespace {

using testsupport::NoBoss;

// Logs in as the stand-in's user; the session id, or empty.
std::string LogIn(const std::string& loginURL, const std::string& ca) {
    PGXRequestContext ctx;
    ctx.now = [] { return static_cast<int64_t>(std::time(nullptr)); };
    const PGXServiceSecrets secrets = PGXServiceSecrets::Defaults();
    const std::string url = loginURL + "?api_key=" + secrets.apiKey + "&sig=" +
                            PGXRequestCore::BuildRequestSignature(secrets.apiKey, secrets.signingValue, ctx);
    PGXCurlHandle curl = PGXMakeCurlHandle();
    if (!curl) return {};
    std::string reply;
    const std::string body = "username=reader%40tolva.test&password=open%20sesame";
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &PGXRequestCore::WriteStringCallback);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
    if (curl_easy_perform(curl.get()) != CURLE_OK) return {};
    return PGXLogInReply::Parse(reply).sessionID;
}

struct World {
    BenchHome home;
    std::unique_ptr<printservice::testing::StandInProcess> standIn;
    NoBoss boss;
    std::unique_ptr<PGXBookData> data;
    PGXServiceEnv env;
    std::filesystem::path jpeg, report;
    std::string session;
    bool ok = false;

    World() {
        standIn = std::make_unique<printservice::testing::StandInProcess>(home.Root() / "standin");
        if (!standIn->Start()) return;
        printservice::WriteWallArtUrlOverrides(home.Root() / "Desktop", standIn->Url());
        data = std::make_unique<PGXBookData>(&boss);
        env = PGXMakeWallArtServiceEnv();
        uploadbench::QuietServiceEnv(env);
        env.bookData = [this]() -> IPGXBookData* { return data.get(); };
        env.progress = nullptr;
        env.event = nullptr;
        jpeg = home.Root() / "art.jpg";
        report = home.Root() / "report.xml";
        // portrait_8x10 at 150 ppi, so the stand-in's pixel check passes
        const bool written = uploadbench::WriteBenchFile(jpeg, printservice::wallart::JPEGHeadWithPixelSize(1238, 1538),
                                                         uploadbench::FileMiB(300)) &&
                             uploadbench::WriteBenchFile(report, "<?xml version=\"1.0\"?><report/>\n", 0);
        session = LogIn(data->GetLogInURL(), printservice::Options::Defaults().caFile);
        ok = !session.empty() && written;
    }
};

World& TheWorld() {
    static World w;
    return w;
}

void BM_WallArtUploadDriver(benchmark::State& state) {
    World& w = TheWorld();
    if (!uploadbench::Ready(state, w.ok)) return;
    const uint64_t bytes = std::filesystem::file_size(w.jpeg);
    for (auto _ : state) {
        PGXUploadOutcome outcome{};
        if (PGXUploadWallArtFiles(w.env, w.session, IDFile(w.jpeg), IDFile(w.report),
                                  {"bench", "acrylic_gloss", "portrait_8x10", "Bench"}, &outcome) != 0) {
            state.SkipWithError("upload failed");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["peak_rss_MiB"] = static_cast<double>(uploadbench::PeakRSSKiB()) / 1024.0;
}

// The reference: one request of the whole JPEG; the stand-in stores and hashes it and
// answers the byte count it stored.
void BM_CurlWholeFile(benchmark::State& state) {
    World& w = TheWorld();
    uploadbench::CurlWholeFile(state, w.ok, w.jpeg, w.standIn->Url() + "/raw/art.jpg",
                               printservice::Options::Defaults().caFile, w.home.Root() / "raw-reply.txt");
}

}  // namespace

BENCHMARK(BM_CurlWholeFile)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_WallArtUploadDriver)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

BENCHMARK_MAIN();
