/*
 * Keeps one process-wide count of reserved bytes in an atomic and checks each reservation against
 * a limit read from QUORIX_MEMORY_LIMIT on first use. In this file the count changes only in
 * tryReserveMemory and releaseMemory; MemoryReservation and the pixel-block functions pair these
 * two calls. allocatePixelBlock reserves before it allocates and gives the reservation back if the
 * allocation fails. freePixelBlock recomputes the held size from the byte count, so a block must
 * be freed with the count it was allocated with. Large blocks are mapped on their own and aligned
 * for huge pages; small ones come from the heap.
 */
#include "base/memory_budget.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

#include "base/shown_text.h"

namespace quorix {

namespace {

// These bound the accepted setting: 64 MiB up to 1024 GiB.
constexpr std::int64_t kMinimumLimit = std::int64_t{64} << 20;
constexpr std::int64_t kMaximumLimit = std::int64_t{1024} << 30;

std::atomic<std::int64_t> gInUse{0};
std::atomic<std::int64_t> gLimit{0};  // 0 until first read
std::once_flag gLimitRead;
std::atomic<std::uint64_t> gRefusals{0};

void readLimitOnce() {
    // The limit is read once per process. A bad setting falls back to the default, and its problem
    // text is dropped here.
    std::call_once(gLimitRead, [] {
        std::int64_t limit = kDefaultMemoryLimit;
        std::string problem;
        if (!memoryLimitFromEnvironment(limit, problem))
            limit = kDefaultMemoryLimit;
        std::int64_t unset = 0;
        // The value is stored only if gLimit is still 0.
        gLimit.compare_exchange_strong(unset, limit);
    });
}

std::string sizeText(std::int64_t bytes) {
    char text[64];
    // Whole GiB multiples print as GiB, other sizes from 1 MiB up as MiB rounded up, and smaller
    // ones as bytes. For example, 3 GiB gives "3 GiB", and 1 GiB plus one byte gives "1025 MiB".
    if (bytes >= (std::int64_t{1} << 30) && bytes % (std::int64_t{1} << 30) == 0) {
        std::snprintf(text, sizeof text, "%lld GiB", static_cast<long long>(bytes >> 30));
    } else if (bytes >= (std::int64_t{1} << 20)) {
        std::snprintf(text, sizeof text, "%lld MiB",
                      static_cast<long long>((bytes + (1 << 20) - 1) >> 20));
    } else {
        std::snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
    }
    return text;
}

}  // namespace

bool parseMemoryLimit(const std::string& text, std::int64_t& bytes) {
    std::size_t i = 0;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Stopping as soon as the value passes 2^40 keeps value * 10 far from int64 overflow.
        if (value > kMaximumLimit)
            return false;
        ++i;
    }
    // Text with no leading digit, such as an empty string, a sign or a space, is refused.
    if (i == 0)
        return false;
    int shift = 0;
    if (i < text.size()) {
        const char unit = text[i++];
        if (unit == 'K' || unit == 'k') {
            shift = 10;
        } else if (unit == 'M' || unit == 'm') {
            shift = 20;
        } else if (unit == 'G' || unit == 'g') {
            shift = 30;
        } else {
            return false;
        }
        // "4G", "4GiB" and "4GB" all mean 4 GiB.
        const std::string rest = text.substr(i);
        // "B" and "iB" are accepted only after a unit letter. A bare number with no unit is a
        // count of bytes, and it still has to reach 64 MiB.
        if (!rest.empty() && rest != "B" && rest != "iB")
            return false;
    }
    // Checking against the shifted-down maximum first keeps the shift from overflowing. "1536M"
    // passes (1536 <= 2^20) and becomes 1610612736 bytes; "32M" passes this check but is refused
    // below as under 64 MiB.
    if (value > (kMaximumLimit >> shift))
        return false;
    value <<= shift;
    if (value < kMinimumLimit)
        return false;
    bytes = value;
    return true;
}

bool memoryLimitFromEnvironment(std::int64_t& limit, std::string& problem) {
    const char* setting = std::getenv(kMemoryLimitVariable);
    // An unset or empty variable is not an error.
    if (setting == nullptr || *setting == '\0') {
        limit = kDefaultMemoryLimit;
        return true;
    }
    if (parseMemoryLimit(setting, limit))
        return true;
    problem = std::string("ignoring ") + kMemoryLimitVariable + "=" + shownText(setting) +
              ": it must be a size from 64M to 1024G, such as 4G or 1536M; the limit stays " +
              sizeText(kDefaultMemoryLimit);
    limit = kDefaultMemoryLimit;
    return false;
}

std::int64_t memoryLimit() {
    readLimitOnce();
    return gLimit.load();
}

std::int64_t memoryInUse() {
    return gInUse.load();
}

std::int64_t memoryAvailable() {
    const std::int64_t free = memoryLimit() - gInUse.load();
    // Lowering the limit below the bytes in use would make the difference negative, so it is
    // reported as 0.
    return free > 0 ? free : 0;
}

std::int64_t setMemoryLimit(std::int64_t bytes) {
    readLimitOnce();
    // readLimitOnce runs first so that the old limit returned is the one in force, not the unread
    // 0.
    return gLimit.exchange(bytes);
}

std::string memoryLimitMessage(std::int64_t bytes) {
    return memoryLimitMessage(bytes, memoryLimit());
}

std::string memoryLimitMessage(std::int64_t bytes, std::int64_t limit) {
    return "This needs " + sizeText(bytes) + " of memory, more than is left of the " +
           sizeText(limit) + " limit (" + kMemoryLimitVariable + " sets the limit).";
}

MemoryBudgetExceeded::MemoryBudgetExceeded(std::int64_t bytes)
    : requested_(bytes), limit_(memoryLimit()) {
    const std::string text = memoryLimitMessage(bytes, limit_);
    // The message is copied into a fixed array, truncated to fit, so what() returns it without
    // allocating.
    std::snprintf(message_, sizeof message_, "%s", text.c_str());
}

bool tryReserveMemory(std::int64_t bytes) {
    // A zero or negative request succeeds without counting anything. This matches releaseMemory,
    // which ignores such amounts too.
    if (bytes <= 0)
        return true;
    const std::int64_t limit = memoryLimit();
    std::int64_t used = gInUse.load();
    do {
        // Writing the test as bytes > limit - used keeps the sum from overflowing. On a lost race,
        // compare_exchange_weak reloads used, and the test runs again against the new total before
        // anything is added.
        if (bytes > limit - used) {
            gRefusals.fetch_add(1);
            return false;
        }
    } while (!gInUse.compare_exchange_weak(used, used + bytes));
    return true;
}

std::uint64_t memoryRefusals() {
    return gRefusals.load();
}

void releaseMemory(std::int64_t bytes) {
    if (bytes > 0)
        gInUse.fetch_sub(bytes);
}

bool MemoryReservation::add(std::int64_t bytes) {
    if (!tryReserveMemory(bytes))
        return false;
    // Only positive amounts are added, so the destructor gives back exactly what was counted.
    bytes_ += bytes > 0 ? bytes : 0;
    return true;
}

std::size_t pixelBlockHeld(std::size_t bytes) {
    if (bytes < kLargePixelBlock)
        return bytes;
    // Large blocks round up to whole 2 MiB pages, so 10,000,000 bytes hold 10,485,760. Anything
    // under 4 MiB is held exactly.
    return (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

namespace {

// Maps `held` bytes (a multiple of kHugePageBytes) at an address aligned to kHugePageBytes: a
// mapping one huge page longer is trimmed at both ends.
void* mapHugePageBlock(std::size_t held) {
    // This keeps the addition below from wrapping.
    if (held > SIZE_MAX - kHugePageBytes)
        return nullptr;
    const std::size_t mapped = held + kHugePageBytes;
    void* start =
        ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t aligned =
        (address + kHugePageBytes - 1) & ~(std::uintptr_t{kHugePageBytes} - 1);
    // For example, a mapping that starts 0.5 MiB past a 2 MiB boundary loses 1.5 MiB in front and
    // 0.5 MiB at the end, together the one extra huge page.
    const std::size_t before = aligned - address;
    const std::size_t after = mapped - before - held;
    if (before != 0)
        ::munmap(start, before);
    if (after != 0)
        ::munmap(reinterpret_cast<void*>(aligned + held), after);
    void* block = reinterpret_cast<void*>(aligned);
    // Only advice: where the kernel has no huge pages to give, the block keeps small ones.
    ::madvise(block, held, MADV_HUGEPAGE);
    return block;
}

}  // namespace

void adviseHugePages(void* block, std::size_t bytes) noexcept {
    if (block == nullptr || bytes < kLargePixelBlock)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t mask = std::uintptr_t{kHugePageBytes} - 1;
    // The start rounds up and the end rounds down, so only whole huge pages inside the buffer are
    // advised. A 6 MiB buffer running from 1 MiB to 7 MiB gets advice for 2 MiB to 6 MiB.
    const std::uintptr_t first = (start + mask) & ~mask;
    const std::uintptr_t last = (start + bytes) & ~mask;
    if (first < last)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

void* allocatePixelBlock(std::size_t bytes) {
    if (bytes == 0)
        return nullptr;
    const std::size_t held = pixelBlockHeld(bytes);
    // The held size, not the requested one, is counted, and it is reserved before any memory is
    // taken. The exception reports the held size.
    if (held > static_cast<std::size_t>(INT64_MAX) ||
        !tryReserveMemory(static_cast<std::int64_t>(held)))
        throw MemoryBudgetExceeded(
            static_cast<std::int64_t>(std::min<std::size_t>(held, INT64_MAX)));
    void* block = nullptr;
    if (held >= kLargePixelBlock) {
        block = mapHugePageBlock(held);
    } else {
        block = ::operator new(held, std::nothrow);
    }
    // Both the mapping and nothrow new report failure as null. The reservation is given back
    // before throwing so that the count matches the memory actually held.
    if (block == nullptr) {
        releaseMemory(static_cast<std::int64_t>(held));
        throw std::bad_alloc();
    }
    return block;
}

void freePixelBlock(void* block, std::size_t bytes) noexcept {
    if (block == nullptr)
        return;
    // The held size and the kind of block are worked out again from bytes, so this must get the
    // count that was given to allocatePixelBlock. Another count could unmap the wrong length or
    // release the wrong amount.
    const std::size_t held = pixelBlockHeld(bytes);
    if (held >= kLargePixelBlock) {
        ::munmap(block, held);
    } else {
        ::operator delete(block);
    }
    releaseMemory(static_cast<std::int64_t>(held));
}

}  // namespace quorix
