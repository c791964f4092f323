// Pixel memory: large blocks are whole huge pages, aligned and advised for huge pages, and the
// budget counts what they hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "base/image.h"
#include "base/memory_budget.h"

namespace quorix {
namespace {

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
        EXPECT_EQ(memoryInUse(), before + static_cast<std::int64_t>(c.held));
        const auto address = reinterpret_cast<std::uintptr_t>(block);
        EXPECT_EQ(address % (c.bytes >= kLargePixelBlock ? kHugePageBytes : 16), 0u);
        // Every byte is there to be written.
        static_cast<std::uint8_t*>(block)[0] = 1;
        static_cast<std::uint8_t*>(block)[c.bytes - 1] = 2;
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
        const std::int64_t old = setMemoryLimit(memoryInUse() + 6000000);
        EXPECT_THROW(Image(2000, 1000, 0), MemoryBudgetExceeded);
        setMemoryLimit(old);
    }
    EXPECT_EQ(memoryInUse(), before);
}

// The VmFlags of the mapping that holds `address`, from /proc/self/smaps.
std::string mappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    bool inside = false;
    std::string line;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream fields(line);
        if (fields >> std::hex >> start >> dash >> end && dash == '-') {
            inside = a >= start && a < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return "";
}

TEST(PixelBlock, LargeBlocksAreAdvisedForHugePages) {
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    if (!setting)
        GTEST_SKIP() << "this kernel has no transparent huge pages";
    void* large = allocatePixelBlock(kLargePixelBlock);
    const std::string flags = mappingFlags(large);
    freePixelBlock(large, kLargePixelBlock);
    EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

}  // namespace
}  // namespace quorix
