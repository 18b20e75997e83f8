// Start-up of Leafcraft in the headless host with a log of 20,001 lines (which start-up cuts
// to its last 10,000): load, register, Startup, Shutdown, unload.
#include <benchmark/benchmark.h>

#include <fstream>

#include "BenchHome.h"
#include "host/HostSession.h"

namespace {

void WriteLog(const std::filesystem::path& p, int lines) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    for (int i = 1; i <= lines; ++i)
        out << "2026-01-01 12:00:00 [2.10.7.0d0_w] line " << i << " of the benchmark log\r\r\n";
}

void BM_StartupWithLongLog(benchmark::State& state) {
    BenchHome home;
    const auto log = home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log";
    for (auto _ : state) {
        state.PauseTiming();
        WriteLog(log, static_cast<int>(state.range(0)));
        state.ResumeTiming();
        host::SessionSettings settings;
        host::Session session(settings);
        std::string err;
        if (!session.LoadPlugIn(LEAFCRAFT_LIBRARY, err)) {
            state.SkipWithError(err.c_str());
            break;
        }
        session.StartUp();
        session.ShutDown();
        session.UnloadPlugIns();
    }
}
BENCHMARK(BM_StartupWithLongLog)->Arg(20001)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
