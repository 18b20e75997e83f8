// Installing a 50 MB data archive from the stand-in (in its own process) through the update
// handler (companion, archive, check, unpack into staging, swap), in pairs with `curl`
// downloading the same archive plus `unzip` extracting it. Every run starts without the
// installed folder and is checked: the handler's result is success and the installed folder
// (the unzipped one for the reference) holds the archive's files with their hashes.
//
//   scripts/bench data_install          (PGX_BENCH_DATA_MIB=200 for a larger archive)
#include <zip.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "BenchHome.h"
#include "BenchKit.h"
#include "PrintService.h"
#include "book/service/PGXUpdateHandler.h"
#include "testing/StandIn.h"

namespace {

using benchkit::Require;

uint64_t ArchiveMiB() {
    const char* v = std::getenv("PGX_BENCH_DATA_MIB");
    return v ? std::strtoull(v, nullptr, 10) : 50;
}

struct World {
    BenchHome home;
    std::unique_ptr<printservice::testing::StandInProcess> standIn;
    std::string url;
    std::string ca = printservice::Options::Defaults().caFile;
    std::vector<benchkit::ExpectedFile> files;  // relative to the archive's top folder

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
        files = {{"version.txt", 1, benchkit::BytesSHA256("9", 1)},
                 {"big.bin", data.size(), benchkit::BytesSHA256(data.data(), data.size())}};
        int err = 0;
        zip_t* za = zip_open((downloads / "Tolva_Data.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        Require(za != nullptr, "cannot make the archive");
        zip_dir_add(za, "Tolva Data", 0);
        zip_file_add(za, "Tolva Data/version.txt", zip_source_buffer(za, "9", 1, 0), 0);
        zip_file_add(za, "Tolva Data/big.bin", zip_source_buffer(za, data.data(), data.size(), 0), 0);
        Require(zip_close(za) == 0, "cannot write the archive");
        standIn = std::make_unique<printservice::testing::StandInProcess>(home.Root() / "standin");
        Require(standIn->Start(), "the stand-in did not start");
        url = standIn->Url() + "/downloads/Tolva_Data.zip";
    }

    std::filesystem::path Support() const { return home.LocalAppData() / "Leafcraft"; }

    PGXUpdateEnv Env() {
        PGXUpdateEnv env;
        const std::filesystem::path support = Support();
        env.supportFolder = [support](std::string& p) {
            std::filesystem::create_directories(support);
            p = support.string();
            return 0;
        };
        env.dataFolder = [support](std::string& p) {
            p = (support / "Tolva Data").string();
            return 0;
        };
        env.caFile = [this] { return ca; };
        return env;
    }

    double Install() {
        const auto installed = Support() / "Tolva Data";
        std::filesystem::remove_all(installed);
        PGXUpdateHandler handler(Env());  // no book data: no feed request, just the downloads
        benchkit::Stopwatch sw;
        const int rc = handler.DownloadTolvaDataUpdateAndInstall(url);
        const double seconds = sw.Seconds();
        benchkit::RequireInstalled(rc, installed, files);
        return seconds;
    }

    double CurlAndUnzip() {
        const std::string zip = (home.Root() / "curl.zip").string();
        const auto out = home.Root() / "unzipped";
        std::filesystem::remove_all(out);
        std::filesystem::remove(zip);
        benchkit::Stopwatch sw;
        const auto curl = benchkit::RunProgram({"curl", "-s", "-S", "-f", "--cacert", ca, "-o", zip, url});
        const auto unzip = benchkit::RunProgram({"unzip", "-q", "-o", zip, "-d", out.string()});
        const double seconds = sw.Seconds();
        Require(curl.exited && curl.exitCode == 0,
                "curl failed (exit " + std::to_string(curl.exitCode) + ")");
        Require(unzip.exited && unzip.exitCode == 0,
                "unzip failed (exit " + std::to_string(unzip.exitCode) + ")");
        benchkit::RequireFolderHolds(out / "Tolva Data", files);
        return seconds;
    }
};

void Bench() {
    World w;
    const benchkit::Figure figure{
        "data-folder install, " + std::to_string(ArchiveMiB()) + " MiB, vs curl download + unzip", false,
        1.5};
    const auto ratios = benchkit::RunPairs({figure}, benchkit::PairCount(), 1, [&] { return w.Install(); },
                                           {[&] { return w.CurlAndUnzip(); }});
    benchkit::Report(std::cout, figure, ratios[0], benchkit::SecondsText);
}

}  // namespace

int main() {
    return benchkit::Main("bench_data_install", Bench);
}
