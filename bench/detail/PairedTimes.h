// Reporting two code paths timed side by side in one benchmark loop: microseconds per
// iteration for each, and their ratio (first over second), so both figures come from the
// same machine state.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace sky::bench {

inline void ReportPair(benchmark::State& state, const std::string& firstName, std::chrono::steady_clock::duration first,
                       const std::string& secondName, std::chrono::steady_clock::duration second) {
    const double n = static_cast<double>(state.iterations());
    state.counters[firstName + "_us"] = std::chrono::duration<double, std::micro>(first).count() / n;
    state.counters[secondName + "_us"] = std::chrono::duration<double, std::micro>(second).count() / n;
    state.counters["ratio"] = std::chrono::duration<double>(first).count() / std::chrono::duration<double>(second).count();
}

}  // namespace sky::bench
