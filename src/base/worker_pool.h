#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace quorix {

// Band work: rows of a picture split into consecutive bands, one per thread, worked on by a
// small pool of threads made once for the whole process and by the calling thread. Each band
// writes only its own rows, so the result is the same bytes for every number of threads.
//
// The pool has one thread per core unless the environment variable QUORIX_THREADS gives
// another number, from 1 to kMaxWorkerThreads; 1 does all work on the calling thread. Other
// values are ignored.
constexpr const char* kThreadsVariable = "QUORIX_THREADS";
constexpr int kMaxWorkerThreads = 64;

// Work smaller than this many bytes (read and written) stays on the calling thread. Waking the
// pool and waiting for it costs about 10 µs, the time one thread takes to copy about a third of
// this; below about half of it two bands gain nothing even with the second core free.
constexpr std::int64_t kMinimumBandWorkBytes = std::int64_t{1} << 20;

// Parses a thread count as QUORIX_THREADS is written: a whole number from 1 to
// kMaxWorkerThreads, nothing else. False for anything else.
bool parseThreadCount(const std::string& text, int& threads);

// The thread count from the environment, or the number of cores (at least 1) when
// QUORIX_THREADS is unset or invalid; `problem` then says what was wrong with its value.
int threadCountFromEnvironment(std::string& problem);

// How many threads band work uses now.
int workerThreads();

// Sets the thread count and the smallest work that is split for as long as it lives, for tests
// that check that every thread count gives the same bytes.
class ScopedWorkerThreads {
  public:
    explicit ScopedWorkerThreads(int threads, std::int64_t minimumBandWorkBytes = 0);
    ~ScopedWorkerThreads();
    ScopedWorkerThreads(const ScopedWorkerThreads&) = delete;
    ScopedWorkerThreads& operator=(const ScopedWorkerThreads&) = delete;

  private:
    int threads_;
    std::int64_t minimumBytes_;
};

// How many bands forEachBand splits [first, last) into for work of `workBytes`, when the pool is
// free: 1 when the work stays on the calling thread.
int bandCount(int first, int last, std::int64_t workBytes, int maxBands = kMaxWorkerThreads);

namespace detail {
using BandFunction = void (*)(void* body, int begin, int end);
void runBands(int first, int last, std::int64_t workBytes, int maxBands, BandFunction function,
              void* body);
}  // namespace detail

// Calls body(begin, end) for bands of rows covering [first, last) once each, on the pool's
// threads and the calling thread, and returns when every band is done: at most one band per
// thread, and at most `maxBands`. With one thread, or when
// `workBytes` is below the threshold, it is a single call body(first, last) on the calling
// thread. A call made while the pool is busy (from a band, or from another thread) runs the same
// way on its own thread.
//
// An exception thrown in a band does not cross threads: the remaining bands still run, and the
// first exception caught is rethrown here once all have finished.
template <typename Body>
void forEachBand(int first, int last, std::int64_t workBytes, Body&& body,
                 int maxBands = kMaxWorkerThreads) {
    using Stored = std::remove_reference_t<Body>;
    detail::runBands(
        first, last, workBytes, maxBands,
        [](void* b, int begin, int end) { (*static_cast<Stored*>(b))(begin, end); },
        const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace quorix
