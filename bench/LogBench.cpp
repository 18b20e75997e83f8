// Appending log lines (open, append one whole line, close), from one and from two threads.
// The run fails (no figure) unless the log holds one whole line for every call.
#include <benchmark/benchmark.h>

#include <atomic>

#include "BenchHome.h"
#include "BenchKit.h"
#include "GBenchFail.h"
#include "book/foundation/LogMessage.h"

namespace {

const std::string kMessage =
    "PGXAppendPath error in PGXFileUtils::GetCurrentDataVersionStr() appending "
    "\"version.txt\". [Err: 2]";
std::atomic<long> gCalls{0};

void BM_LogLineAppend(benchmark::State& state) {
    for (auto _ : state) LogMessage(kMessage);
    gCalls += static_cast<long>(state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineAppend)->Threads(1)->Threads(2)->UseRealTime();

// Empty when the log holds exactly one whole line of the message per call.
std::string CheckLog(const std::filesystem::path& log) {
    try {
        benchkit::RequireLogLines(log, kMessage, gCalls);
    } catch (const benchkit::WorkNotDone& e) {
        return e.what();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    BenchHome home;
    return gbenchfail::Run(argc, argv, "bench_log", [&home] {
        return CheckLog(home.LocalAppData() / "Leafcraft" / "Leafcraft_2024.log");
    });
}
