#pragma once

// Timing shared by the benchmarks: each case reports its time per iteration, pixels per second
// and the time as a multiple of a memcpy of the bytes it concerns, measured in the same run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

namespace quorix::bench {

using Clock = std::chrono::steady_clock;

// Seconds of the fastest of several warm memcpy calls of `bytes`, remembered per size.
inline double memcpySeconds(std::size_t bytes) {
    static std::map<std::size_t, double> known;
    auto found = known.find(bytes);
    if (found != known.end())
        return found->second;
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<std::uint8_t> to(bytes, 2);
    double best = 1e9;
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    known[bytes] = best;
    return best;
}

// Times the body manually so that the counters can relate it to a memcpy of `bytes`.
template <class Body>
void measure(benchmark::State& state, std::int64_t pixels, std::size_t bytes, Body body) {
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        body();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    const double perIteration = total / static_cast<double>(state.iterations());
    state.counters["Mpx/s"] = static_cast<double>(pixels) / perIteration / 1e6;
    state.counters["x_memcpy"] = perIteration / memcpySeconds(bytes);
    state.counters["us"] = perIteration * 1e6;
}

}  // namespace quorix::bench
