#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

namespace quorix {

// One memory budget for the whole process. Every image's pixels (the document, the undo
// records, staging and export images, loaded textures) and the decoders' working memory are
// counted against it; an allocation that would take the total over the limit fails with
// MemoryBudgetExceeded, before anything is allocated.
//
// The limit is 2 GiB unless the environment variable QUORIX_MEMORY_LIMIT gives another: a whole
// number of bytes with an optional binary suffix K, M or G ("4G", "1536M"), from 64M to 1024G.
constexpr std::int64_t kDefaultMemoryLimit = std::int64_t{2} << 30;
constexpr const char* kMemoryLimitVariable = "QUORIX_MEMORY_LIMIT";

// The limit in force; read from the environment on first use.
std::int64_t memoryLimit();
// Bytes counted now.
std::int64_t memoryInUse();
// Bytes that can still be had.
std::int64_t memoryAvailable();

// Replaces the limit (tests, and a front end that reports a bad setting). Returns the old one.
std::int64_t setMemoryLimit(std::int64_t bytes);

// The limit's setting from the environment: true with the limit, or false with `problem` saying
// what is wrong with the variable's value (the default is then in force).
bool memoryLimitFromEnvironment(std::int64_t& limit, std::string& problem);

// Parses a limit as QUORIX_MEMORY_LIMIT is written; false for anything else.
bool parseMemoryLimit(const std::string& text, std::int64_t& bytes);

// A message for a refused allocation: how much was asked, and the limit (the one in force now,
// or the one given).
std::string memoryLimitMessage(std::int64_t bytes);
std::string memoryLimitMessage(std::int64_t bytes, std::int64_t limit);

// Thrown when an allocation would go over the budget. It is a std::bad_alloc, so every place
// that survives running out of memory survives this too; places that can say more catch it first.
class MemoryBudgetExceeded : public std::bad_alloc {
  public:
    explicit MemoryBudgetExceeded(std::int64_t bytes);
    const char* what() const noexcept override { return message_; }
    std::int64_t requested() const { return requested_; }
    // The limit in force when the allocation was refused.
    std::int64_t limit() const { return limit_; }

  private:
    std::int64_t requested_;
    std::int64_t limit_;
    char message_[160];
};

// Counts `bytes` against the budget; false (and nothing counted) when they do not fit.
bool tryReserveMemory(std::int64_t bytes);
// Gives back bytes counted by tryReserveMemory.
void releaseMemory(std::int64_t bytes);

// How many reservations have been refused so far: a caller compares the count before and after
// an operation to tell a failure for want of memory from other failures.
std::uint64_t memoryRefusals();

// Bytes counted for as long as the object lives.
class MemoryReservation {
  public:
    MemoryReservation() = default;
    MemoryReservation(const MemoryReservation&) = delete;
    MemoryReservation& operator=(const MemoryReservation&) = delete;
    ~MemoryReservation() { releaseMemory(bytes_); }

    // Adds `bytes` to the reservation; false (and nothing added) when they do not fit.
    bool add(std::int64_t bytes);
    std::int64_t bytes() const { return bytes_; }

  private:
    std::int64_t bytes_ = 0;
};

// Pixel memory: the blocks that hold images and coverage planes, counted against the budget.
// A block of kLargePixelBlock bytes or more is mapped on its own, aligned to kHugePageBytes and
// advised to the kernel for huge pages, so that touching it first costs one fault per 2 MiB
// instead of one per 4 KiB; it then holds whole huge pages, and the budget counts them. Smaller
// blocks come from the ordinary heap.
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t kLargePixelBlock = std::size_t{4} << 20;

// The bytes a block of `bytes` holds and the budget counts.
std::size_t pixelBlockHeld(std::size_t bytes);

// A block of at least `bytes` bytes with undefined contents (aligned to 16 bytes, large blocks
// to kHugePageBytes), or nullptr for 0 bytes. Throws MemoryBudgetExceeded when it would go over
// the budget and std::bad_alloc when the system has no memory; nothing is counted then.
void* allocatePixelBlock(std::size_t bytes);
// Frees a block of allocatePixelBlock(bytes) and gives its memory back to the budget.
void freePixelBlock(void* block, std::size_t bytes) noexcept;

// Advises the kernel to back the whole huge pages inside [block, block + bytes) with huge pages,
// for a buffer of kLargePixelBlock bytes or more that comes from elsewhere (a file's bytes in a
// std::vector) and has not been touched yet. Only advice: nothing changes where it is not taken.
void adviseHugePages(void* block, std::size_t bytes) noexcept;

// A standard allocator whose allocations are pixel blocks counted against the budget, for
// containers that hold picture data (a coverage plane). It throws MemoryBudgetExceeded like an
// image does.
template <typename T>
struct BudgetAllocator {
    using value_type = T;
    static_assert(alignof(T) <= 16);

    BudgetAllocator() = default;
    template <typename U>
    BudgetAllocator(const BudgetAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) {
        if (count > static_cast<std::size_t>(PTRDIFF_MAX) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(allocatePixelBlock(count * sizeof(T)));
    }
    void deallocate(T* p, std::size_t count) noexcept { freePixelBlock(p, count * sizeof(T)); }

    friend bool operator==(const BudgetAllocator&, const BudgetAllocator&) { return true; }
};

}  // namespace quorix
