// For the benches that time with Google Benchmark (throughput of one call, no reference):
// a run whose work was not done reports the error in place of its figure and the program
// exits 1.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <iostream>
#include <string>

namespace gbenchfail {

inline bool& Failed() {
    static bool failed = false;
    return failed;
}

// Ends the benchmark's run with message (SkipWithError: no figure) and marks the program failed.
inline void Fail(benchmark::State& state, const std::string& message) {
    Failed() = true;
    state.SkipWithError(message.c_str());
}

// Runs the registered benchmarks; 1 when one of them failed (or check, run after them, says so).
inline int Run(int argc, char** argv, const char* name, const std::function<std::string()>& check = {}) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string problem = check ? check() : std::string();
    if (!problem.empty()) {
        std::cerr << name << ": FAILED: " << problem << "\n";
        Failed() = true;
    }
    if (Failed()) std::cerr << name << ": FAILED (see the errors above; no figure)\n";
    return Failed() ? 1 : 0;
}

}  // namespace gbenchfail
