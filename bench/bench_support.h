#pragma once

// Timing shared by the benchmarks: each round of a case is followed by memcpys of the bytes it
// concerns, on the same machine at the same moment, so that each round gives its own ratio to
// memory speed. A case reports the median of those per-round ratios (`x_memcpy`), the median
// time of a round (`us`), the median memcpy (`memcpy_us`) and pixels per second. The median of
// ratios taken side by side is steady where the machine's speed is not (other work on the cores,
// frequency changes), which a ratio to a memcpy measured once at start-up is not.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace quorix::bench {

using Clock = std::chrono::steady_clock;

inline double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 == 1)
        return *middle;
    const double upper = *middle;
    const double lower = *std::max_element(values.begin(), middle);
    return (lower + upper) / 2.0;
}

// Seconds of one memcpy of `bytes` between two warm buffers kept for the whole run (grown to
// the largest size asked for; both written once when they grow, so no page is fresh).
inline double memcpySeconds(std::size_t bytes) {
    static std::vector<std::uint8_t> from;
    static std::vector<std::uint8_t> to;
    if (from.size() < bytes) {
        from.assign(bytes, 1);
        to.assign(bytes, 2);
    }
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Times the body of each round manually, then memcpys of `bytes` beside it, and sets the
// counters from the medians of the rounds. A body that returns a double times itself: it returns
// the seconds of the part of the round that counts (work to set the round up is left out).
template <class Body>
void measure(benchmark::State& state, std::int64_t pixels, std::size_t bytes, Body body) {
    std::vector<double> rounds;
    std::vector<double> copies;
    std::vector<double> ratios;
    for (auto _ : state) {
        double seconds = 0.0;
        if constexpr (std::is_same_v<std::invoke_result_t<Body&>, double>) {
            seconds = body();
        } else {
            const auto start = Clock::now();
            body();
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
        state.SetIterationTime(seconds);
        // The median of three copies, so that one copy disturbed by other work on the machine
        // does not decide a round's ratio.
        double three[3] = {memcpySeconds(bytes), memcpySeconds(bytes), memcpySeconds(bytes)};
        std::sort(three, three + 3);
        const double copy = three[1];
        rounds.push_back(seconds);
        copies.push_back(copy);
        ratios.push_back(seconds / copy);
    }
    const double perRound = median(rounds);
    state.counters["Mpx/s"] = static_cast<double>(pixels) / perRound / 1e6;
    state.counters["x_memcpy"] = median(ratios);
    state.counters["us"] = perRound * 1e6;
    state.counters["memcpy_us"] = median(copies) * 1e6;
}

}  // namespace quorix::bench
