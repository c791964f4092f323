// Pixel memory: large blocks are whole huge pages, aligned and advised for huge pages, and the
// budget counts what they hold; images and coverage planes give the same bytes for every thread
// count.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/coverage.h"
#include "base/image.h"
#include "base/memory_budget.h"
#include "base/worker_pool.h"

namespace quorix {
namespace {

// The cases fix the rounding: below the large-block size a block holds exactly what was asked,
// while 4 MiB + 1 bytes are held as 6 MiB and 48,000,000 bytes (about 45.8 MiB) as 46 MiB, whole
// multiples of 2 MiB.
TEST(PixelBlock, LargeBlocksHoldWholeHugePagesAndTheBudgetCountsThem) {
    struct Case {
        std::size_t bytes, held;
    };
    const std::size_t mib = std::size_t{1} << 20;
    for (const Case c :
         {Case{1, 1}, Case{30000, 30000}, Case{4 * mib - 1, 4 * mib - 1}, Case{4 * mib, 4 * mib},
          Case{4 * mib + 1, 6 * mib}, Case{48000000, 46 * mib}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(pixelBlockHeld(c.bytes), c.held);
        const std::int64_t before = memoryInUse();
        void* block = allocatePixelBlock(c.bytes);
        ASSERT_NE(block, nullptr);
        // The budget counts the bytes held, not those asked for.
        EXPECT_EQ(memoryInUse(), before + static_cast<std::int64_t>(c.held));
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        // Large blocks start on a huge-page boundary, smaller ones on a 16-byte boundary.
        EXPECT_EQ(address % (c.bytes >= kLargePixelBlock ? kHugePageBytes : 16), 0u);
        // Every byte is there to be written.
        static_cast<std::uint8_t*>(block)[0] = 1;
        // Writing the first and last byte checks that the whole requested size is usable.
        static_cast<std::uint8_t*>(block)[c.bytes - 1] = 2;
        // Freed with the size it was asked for; the budget still drops by the full held amount.
        freePixelBlock(block, c.bytes);
        EXPECT_EQ(memoryInUse(), before);
    }
}

TEST(PixelBlock, ALargeImageIsCountedInWholeHugePagesAndRefusedBeyondTheLimit) {
    const std::int64_t before = memoryInUse();
    {
        Image image(2000, 1000, makeColor(1, 2, 3));  // 6,000,000 bytes: three huge pages
        EXPECT_EQ(memoryInUse(), before + (std::int64_t{6} << 20));
        EXPECT_EQ(image.pixel(1999, 999), makeColor(1, 2, 3));
        // A limit of current use plus 6,000,000 bytes fits the request as asked but not the 6 MiB
        // it is held in, so the second image is refused; setMemoryLimit returns the old limit, put
        // back just after.
        const std::int64_t old = setMemoryLimit(memoryInUse() + 6000000);
        EXPECT_THROW(Image(2000, 1000, 0), MemoryBudgetExceeded);
        setMemoryLimit(old);
    }
    // Leaving the scope frees the image and returns its whole held amount.
    EXPECT_EQ(memoryInUse(), before);
}

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
std::string mappingFlags(const void* address) {
    // Each mapping in smaps starts with a hex start-end range followed by field lines, so a
    // VmFlags line belongs to the range read most recently.
    std::ifstream smaps("/proc/self/smaps");
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream fields(line);
        // Only a range header reads as hex, a dash and hex; field lines fail here and fall through
        // to the VmFlags check.
        if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            inside = a >= start && a < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    // Empty when no mapping holds the address or the file cannot be read.
    return "";
}

TEST(PixelBlock, LargeBlocksAreAdvisedForHugePages) {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    // Without this sysfs file the kernel has no transparent huge pages, and the flag could not
    // appear.
    if (!setting)
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    void* large = allocatePixelBlock(kLargePixelBlock);
    const std::string flags = mappingFlags(large);
    freePixelBlock(large, kLargePixelBlock);
    // " hg" is the smaps flag of memory advised with MADV_HUGEPAGE.
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

TEST(PixelBlock, BuffersFromElsewhereCanBeAdvisedForHugePages) {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    if (!setting)
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    std::vector<std::uint8_t> bytes;
    // Three huge pages of capacity leave at least one whole aligned huge page inside, wherever the
    // buffer lands.
    bytes.reserve(3 * kHugePageBytes);
    adviseHugePages(bytes.data(), bytes.capacity());
    // The whole huge page inside the buffer: it starts within the first huge page's bytes.
    const auto start = reinterpret_cast<std::uintptr_t>(bytes.data());
    // Rounds the start up to a huge-page boundary; a start 4 KiB past a boundary moves up by one
    // huge page less 4 KiB, still inside the buffer.
    const std::uintptr_t inside = (start + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    const std::string flags = mappingFlags(reinterpret_cast<const void*>(inside));
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

// A noisy picture of width x height.
Image noise(int width, int height, unsigned seed) {
    // A fixed seed gives the same noise on every call, so results from different thread counts
    // compare byte for byte.
    std::mt19937 rng(seed);
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < image.rowBytes(); ++i)
            image.row(y)[i] = static_cast<std::uint8_t>(rng());
    return image;
}

CoveragePlane noisePlane(int width, int height, unsigned seed) {
    std::mt19937 rng(seed);
    CoveragePlane plane(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane.row(y)[x] = static_cast<std::uint8_t>(rng());
    return plane;
}

// The row operations of images and coverage planes, split into bands with any thread count and
// any amount of work, change the same bytes as on one thread.
TEST(BandedPixels, EveryThreadCountGivesTheSameBytes) {
    struct Result {
        Image a, b, grown, filled;
        CoveragePlane p, q, planeGrown;
    };
    // The same operations run for each thread count, including a copy of an image onto itself, so
    // any difference comes from how rows were split into bands.
    auto work = [] {
        Result r{noise(97, 53, 1),     noise(61, 70, 2),      noise(40, 30, 3),
                 noise(33, 9, 4),      noisePlane(97, 53, 5), noisePlane(61, 70, 6),
                 noisePlane(40, 30, 7)};
        r.a.copyFrom(r.b, 5, 3, -4, 10, 80, 60);
        r.b.swapBlock(r.a, 20, 7, 1, 2, 50, 66);
        r.a.copyFrom(r.a, 0, 0, 3, 2, 90, 50);  // overlapping, within one image
        r.grown.resize(75, 90, makeColor(9, 8, 7));
        r.grown.resize(60, 95, makeColor(1, 2, 3));
        r.filled.fill(makeColor(200, 100, 50));
        r.p.copyFrom(r.q, 5, 3, -4, 10, 80, 60);
        r.q.swapBlock(r.p, 20, 7, 1, 2, 50, 66);
        r.p.copyFrom(r.p, 0, 0, 3, 2, 90, 50);
        // resized returns a new plane, assigned back to the same member.
        r.planeGrown = r.planeGrown.resized(55, 44);
        return r;
    };
    Result one;
    {
        // One thread gives the reference result; the scope restores the previous setting when it
        // ends.
        const ScopedWorkerThreads single(1);
        one = work();
    }
    // Spot checks on the reference: (59, 94) lies in rows only the second resize added, and (45,
    // 10) in columns the first resize added and the second kept, 45 being under 60.
    EXPECT_EQ(one.filled.pixel(32, 8), makeColor(200, 100, 50));
    EXPECT_EQ(one.grown.pixel(59, 94), makeColor(1, 2, 3));
    EXPECT_EQ(one.grown.pixel(45, 10), makeColor(9, 8, 7));
    for (const int threads : {2, 3, 4, 7}) {
        SCOPED_TRACE(threads);
        const ScopedWorkerThreads split(threads);
        const Result r = work();
        EXPECT_TRUE(r.a == one.a);
        EXPECT_TRUE(r.b == one.b);
        EXPECT_TRUE(r.grown == one.grown);
        EXPECT_TRUE(r.filled == one.filled);
        EXPECT_TRUE(r.p == one.p);
        EXPECT_TRUE(r.q == one.q);
        EXPECT_TRUE(r.planeGrown == one.planeGrown);
    }
}

}  // namespace
}  // namespace quorix
