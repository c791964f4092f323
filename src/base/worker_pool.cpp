/*
 * Splits a range of rows into bands and runs them on a shared pool of threads, falling back to the
 * calling thread. runBands asks bandCount how many bands the work deserves, from the thread count,
 * the rows, a cap and a minimum work size, then hands them to the process-wide Pool. The thread
 * count comes from a scoped override if one is set, else from the environment variable read once,
 * else from the cores. The Pool runs one job at a time; any second caller does its work inline.
 */
#include "base/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "base/shown_text.h"

namespace quorix {

namespace {

int coreCount() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may report 0 when the count is unknown; the clamp turns that into 1.
    return std::clamp(static_cast<int>(cores), 1, kMaxWorkerThreads);
}

int environmentThreads() {
    // Read once per process and kept; the warning text is dropped here, and later changes to the
    // variable are not seen.
    static const int threads = [] {
        std::string problem;
        return threadCountFromEnvironment(problem);
    }();
    return threads;
}

std::atomic<int> gThreadsOverride{0};  // 0: the environment's or the cores' count
std::atomic<std::int64_t> gMinimumBytes{kMinimumBandWorkBytes};

// The threads of the pool wait for a job, take bands from it until none is left, and wait
// again. The calling thread takes bands as well, so a job finishes even when a thread could
// not be started. One job runs at a time.
class Pool {
  public:
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_)
            t.join();
    }

    // False when the pool is already running a job; the caller then does the work itself.
    bool tryRun(int first, int last, int bands, detail::BandFunction function, void* body) {
        // A try-lock rather than a wait: a band that calls runBands again, or another thread's
        // job, would otherwise wait on the job that is running.
        std::unique_lock busy(busy_, std::try_to_lock);
        if (!busy.owns_lock())
            return false;
        // Asks for one thread fewer than bands, since the calling thread works too; if some
        // threads cannot start, it takes their bands.
        startThreads(bands - 1);
        std::unique_lock lock(mutex_);
        first_ = first;
        last_ = last;
        bands_ = bands;
        nextBand_ = 0;
        unfinished_ = bands;
        function_ = function;
        body_ = body;
        error_ = nullptr;
        // A new job number is what wakes each waiting thread in serve, since each one compares it
        // with the last number it saw.
        ++job_;
        lock.unlock();
        wake_.notify_all();
        lock.lock();
        workOnBands(lock);
        // Waits for bands still running on pool threads after the caller has no more bands to
        // take.
        finished_.wait(lock, [this] { return unfinished_ == 0; });
        function_ = nullptr;
        body_ = nullptr;
        // Only the first band's exception is kept; it is rethrown after the job's pointers are
        // cleared and the lock is released.
        std::exception_ptr error = std::exchange(error_, nullptr);
        lock.unlock();
        if (error)
            std::rethrow_exception(error);
        return true;
    }

  private:
    // Starts threads until there are `count`, as far as the system allows: the calling thread
    // takes the bands that no thread takes.
    void startThreads(int count) {
        while (static_cast<int>(threads_.size()) < count) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (...) {
                return;
            }
        }
    }

    void serve() {
        std::unique_lock lock(mutex_);
        std::uint64_t seen = 0;
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || job_ != seen; });
            if (stopping_)
                return;
            seen = job_;
            workOnBands(lock);
        }
    }

    // Runs bands of the current job, with `lock` released while each runs.
    void workOnBands(std::unique_lock<std::mutex>& lock) {
        while (nextBand_ < bands_) {
            const int band = nextBand_++;
            const std::int64_t rows = last_ - first_;
            // The 64-bit products keep rows * band from overflowing. For 10 rows in 3 bands, the
            // bands cover rows 0..3, 3..6 and 6..10.
            const int begin = first_ + static_cast<int>(rows * band / bands_);
            const int end = first_ + static_cast<int>(rows * (band + 1) / bands_);
            const detail::BandFunction function = function_;
            void* const body = body_;
            // The lock is released while the band runs so that other threads can take the next
            // bands.
            lock.unlock();
            std::exception_ptr error;
            try {
                function(body, begin, end);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            if (error && !error_)
                error_ = error;
            if (--unfinished_ == 0)
                finished_.notify_all();
        }
    }

    std::mutex busy_;  // held by the thread whose job runs
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
    std::uint64_t job_ = 0;
    int first_ = 0;
    int last_ = 0;
    int bands_ = 0;
    int nextBand_ = 0;
    int unfinished_ = 0;
    detail::BandFunction function_ = nullptr;
    void* body_ = nullptr;
    std::exception_ptr error_;
};

Pool& pool() {
    static Pool shared;
    return shared;
}

}  // namespace

bool parseThreadCount(const std::string& text, int& threads) {
    // At most two decimal digits are allowed, so the value cannot overflow; 07 is accepted as 7.
    if (text.empty() || text.size() > 2)
        return false;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    if (value < 1 || value > kMaxWorkerThreads)
        return false;
    threads = value;
    return true;
}

int threadCountFromEnvironment(std::string& problem) {
    const char* setting = std::getenv(kThreadsVariable);
    if (setting == nullptr || *setting == '\0')
        return coreCount();
    int threads = 0;
    if (parseThreadCount(setting, threads))
        return threads;
    problem = std::string("ignoring ") + kThreadsVariable + "=" + shownText(setting) +
              ": it must be a whole number from 1 to " + std::to_string(kMaxWorkerThreads) +
              "; using " + std::to_string(coreCount()) + " threads, one per core";
    return coreCount();
}

int workerThreads() {
    const int chosen = gThreadsOverride.load();
    return chosen != 0 ? chosen : environmentThreads();
}

// Keeps the previous override and minimum and puts them back on destruction, so scopes ended in
// reverse order restore each earlier setting.
ScopedWorkerThreads::ScopedWorkerThreads(int threads, std::int64_t minimumBandWorkBytes)
    : threads_(gThreadsOverride.exchange(std::clamp(threads, 1, kMaxWorkerThreads))),
      minimumBytes_(gMinimumBytes.exchange(minimumBandWorkBytes)) {}

ScopedWorkerThreads::~ScopedWorkerThreads() {
    gThreadsOverride.store(threads_);
    gMinimumBytes.store(minimumBytes_);
}

int bandCount(int first, int last, std::int64_t workBytes, int maxBands) {
    // No rows, or too little work, stays one band on the calling thread.
    if (first >= last || workBytes < gMinimumBytes.load())
        return 1;
    // The max with 1 covers a maxBands of 0 or less.
    return std::max(1, std::min({workerThreads(), last - first, maxBands}));
}

namespace detail {

void runBands(int first, int last, std::int64_t workBytes, int maxBands, BandFunction function,
              void* body) {
    if (first >= last)
        return;
    const int bands = bandCount(first, last, workBytes, maxBands);
    // When bands is 1 or the pool is busy, the whole range runs here in one call.
    if (bands > 1 && pool().tryRun(first, last, bands, function, body))
        return;
    function(body, first, last);
}

}  // namespace detail

}  // namespace quorix
