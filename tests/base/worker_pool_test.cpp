// Band work: every row is worked on exactly once, in at most one band per thread; small work and
// one thread stay on the calling thread; an exception in a band reaches the caller.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "base/worker_pool.h"

namespace quorix {
namespace {

TEST(ThreadCount, IsAWholeNumberFromOneToTheMaximum) {
    struct Case {
        const char* text;
        bool valid;
        int threads;
    };
    // Only plain decimal numbers from 1 to 64 are taken; zero, 65, empty text, signs, spaces on
    // either side, trailing letters and a number too large for int are refused.
    for (const Case c :
         {Case{"1", true, 1}, Case{"2", true, 2}, Case{"3", true, 3}, Case{"64", true, 64},
          Case{"0", false, 0}, Case{"65", false, 0}, Case{"", false, 0}, Case{"-1", false, 0},
          Case{" 2", false, 0}, Case{"2 ", false, 0}, Case{"2x", false, 0}, Case{"four", false, 0},
          Case{"1000000000000", false, 0}, Case{"+2", false, 0}}) {
        SCOPED_TRACE(c.text);
        // Seeded with -1 to show that a refused text leaves the output untouched.
        int threads = -1;
        EXPECT_EQ(parseThreadCount(c.text, threads), c.valid);
        EXPECT_EQ(threads, c.valid ? c.threads : -1);
    }
}

TEST(ThreadCount, ComesFromTheEnvironmentAndFallsBackToTheCores) {
    // The variable's old value is kept so it can be restored, or unset again, at the end.
    const char* old = std::getenv(kThreadsVariable);
    const std::string saved = old != nullptr ? old : "";
    // std::thread::hardware_concurrency may return 0, which the clamp turns into 1; large counts
    // are cut to kMaxWorkerThreads.
    const int cores =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxWorkerThreads);
    std::string problem;
    ::setenv(kThreadsVariable, "3", 1);
    EXPECT_EQ(threadCountFromEnvironment(problem), 3);
    EXPECT_EQ(problem, "");
    ::unsetenv(kThreadsVariable);
    EXPECT_EQ(threadCountFromEnvironment(problem), cores);
    EXPECT_EQ(problem, "");
    ::setenv(kThreadsVariable, "many", 1);
    EXPECT_EQ(threadCountFromEnvironment(problem), cores);
    // A value that does not parse is ignored with a message naming the variable, and the cores are
    // used instead.
    EXPECT_NE(problem.find("ignoring QUORIX_THREADS="), std::string::npos) << problem;
    if (old != nullptr) {
        ::setenv(kThreadsVariable, saved.c_str(), 1);
    } else {
        ::unsetenv(kThreadsVariable);
    }
}

// The bands one call made, in the order they began.
struct Bands {
    // Guards both vectors, since bands call add from several threads at once.
    std::mutex mutex;
    std::vector<std::pair<int, int>> ranges;
    std::vector<std::thread::id> threads;

    void add(int begin, int end) {
        std::lock_guard lock(mutex);
        ranges.emplace_back(begin, end);
        threads.push_back(std::this_thread::get_id());
    }
    // True when the bands, sorted, cover [first, last) exactly once.
    bool cover(int first, int last) {
        // Sorted by begin, the bands must follow on without gaps or overlap, each non-empty,
        // ending exactly at last; with first equal to last and no bands the result is true.
        std::sort(ranges.begin(), ranges.end());
        int next = first;
        for (const auto& [begin, end] : ranges) {
            if (begin != next || end <= begin)
                return false;
            next = end;
        }
        return next == last;
    }
};

TEST(BandWork, CoversEveryRowOnceWithAtMostOneBandPerThread) {
    struct Case {
        int threads, first, last, maxBands, bands;
    };
    // 5 threads over 3 rows give 3 bands, one row gives 1 band, a maximum of 2 caps 3 threads at 2
    // bands, and a negative first row works like any other.
    for (const Case c : {Case{1, 0, 100, 64, 1}, Case{2, 0, 100, 64, 2}, Case{3, -7, 1000, 64, 3},
                         Case{5, 10, 13, 64, 3}, Case{4, 0, 1, 64, 1}, Case{3, 0, 100, 2, 2},
                         Case{8, 5, 6000, 64, 8}}) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads over " << c.first << ".."
                                          << c.last << ", at most " << c.maxBands);
        const ScopedWorkerThreads threads(c.threads);
        Bands bands;
        // One atomic counter per row; every row must be visited exactly once.
        std::vector<std::atomic<int>> visits(static_cast<std::size_t>(c.last - c.first));
        forEachBand(
            c.first, c.last, 1,
            [&](int begin, int end) {
                bands.add(begin, end);
                for (int y = begin; y < end; ++y)
                    visits[static_cast<std::size_t>(y - c.first)].fetch_add(1);
            },
            c.maxBands);
        EXPECT_EQ(static_cast<int>(bands.ranges.size()), c.bands);
        EXPECT_TRUE(bands.cover(c.first, c.last));
        for (const auto& v : visits)
            ASSERT_EQ(v.load(), 1);
    }
}

TEST(BandWork, SmallWorkAndOneThreadStayOnTheCallingThread) {
    struct Case {
        int threads;
        std::int64_t minimum, work;
        bool split;
    };
    // With a minimum of 1000 bytes, 999 bytes of work stay in one band and 1000 split into 4; one
    // thread never splits, even for 2^40 bytes.
    for (const Case c : {Case{4, 1000, 999, false}, Case{4, 1000, 1000, true},
                         Case{1, 0, std::int64_t{1} << 40, false}}) {
        SCOPED_TRACE(::testing::Message() << c.threads << " threads, " << c.work << " bytes");
        const ScopedWorkerThreads threads(c.threads, c.minimum);
        Bands bands;
        forEachBand(0, 400, c.work, [&](int begin, int end) { bands.add(begin, end); });
        ASSERT_TRUE(bands.cover(0, 400));
        // bandCount gives the same count forEachBand acts on.
        EXPECT_EQ(bandCount(0, 400, c.work), c.split ? 4 : 1);
        if (c.split) {
            EXPECT_EQ(bands.ranges.size(), 4u);
        } else {
            ASSERT_EQ(bands.ranges.size(), 1u);
            // A single band runs on the calling thread itself.
            EXPECT_EQ(bands.threads[0], std::this_thread::get_id());
        }
    }
}

TEST(BandWork, TheDefaultThresholdKeepsATypicalButtonOnTheCallingThread) {
    const ScopedWorkerThreads threads(4, kMinimumBandWorkBytes);
    Bands bands;
    // A 300 x 120 button: three bytes of colour and one of coverage a pixel, read and written.
    forEachBand(0, 120, 300 * 120 * 8, [&](int begin, int end) { bands.add(begin, end); });
    EXPECT_EQ(bands.ranges.size(), 1u);
}

TEST(BandWork, AnExceptionInABandReachesTheCallerAfterEveryBandRan) {
    const ScopedWorkerThreads threads(3);
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        std::atomic<int> ran{0};
        // The test takes 3 threads over 300 rows to begin bands at 0, 100 and 200, so begin / 100
        // picks the one band that throws on each pass.
        auto body = [&](int begin, int) {
            ran.fetch_add(1);
            if (begin / 100 == failing)
                throw MemoryBudgetExceeded(12345);
        };
        try {
            forEachBand(0, 300, 1, body);
            ADD_FAILURE() << "no exception";
        } catch (const MemoryBudgetExceeded& e) {
            // The caller gets the band's own exception, value included.
            EXPECT_EQ(e.requested(), 12345);
        }
        // All three bands ran although one threw.
        EXPECT_EQ(ran.load(), 3);
        // The pool is usable again.
        Bands bands;
        forEachBand(0, 300, 1, [&](int begin, int end) { bands.add(begin, end); });
        EXPECT_TRUE(bands.cover(0, 300));
    }
}

TEST(BandWork, CallsFromABandAndFromOtherThreadsRunOnTheirOwnThread) {
    const ScopedWorkerThreads threads(3);
    std::atomic<int> rows{0};
    auto inner = [&](int begin, int end) { rows.fetch_add(end - begin); };
    auto outer = [&](int begin, int end) {
        // Each outer row starts a nested band run from inside a band.
        for (int y = begin; y < end; ++y)
            forEachBand(0, 50, 1, inner);
    };
    std::vector<std::thread> callers;
    // Three more threads call alongside the main thread, so four callers use the pool at once.
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&] { forEachBand(0, 30, 1, outer); });
    forEachBand(0, 30, 1, outer);
    for (std::thread& t : callers)
        t.join();
    // 4 callers x 30 outer rows x 50 inner rows = 6000: no nested or concurrent call lost or
    // repeated work.
    EXPECT_EQ(rows.load(), 4 * 30 * 50);
}

}  // namespace
}  // namespace quorix
