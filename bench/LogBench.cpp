// Appending log lines (open, append one whole line, close), from one and from two threads.
#include <benchmark/benchmark.h>

#include "BenchHome.h"
#include "book/foundation/LogMessage.h"

namespace {

BenchHome* gHome = nullptr;

void BM_LogLineAppend(benchmark::State& state) {
    const std::string message = "PGXAppendPath error in PGXFileUtils::GetCurrentDataVersionStr() appending "
                                "\"version.txt\". [Err: 2]";
    for (auto _ : state) LogMessage(message);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogLineAppend)->Threads(1)->Threads(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    gHome = new BenchHome();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete gHome;
    return 0;
}
