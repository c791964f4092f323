#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/coverage.h"
#include "render/row_ops.h"
#include "render/vector_level.h"

namespace quorix {
namespace {

TEST(VectorLevel, TheEnvironmentCanForceThePortableCode) {
    const char* setting = std::getenv("QUORIX_SIMD");
    const bool forced = setting != nullptr && std::string(setting) == "0";
    const VectorLevel expected = forced ? VectorLevel::Portable : supportedVectorLevels().back();
    EXPECT_EQ(vectorLevel(), expected) << vectorLevelName(vectorLevel());
    EXPECT_EQ(supportedVectorLevels().front(), VectorLevel::Portable);
}

// Every coverage and paint value, in runs long enough for every vector width and its tail.
TEST(CoverRun, EveryLevelLaysEveryCoverageLikeCoverOver) {
    std::vector<std::uint8_t> run(256 + 77);
    for (VectorLevel level : supportedVectorLevels()) {
        for (int n = 0; n < 256; ++n) {
            for (std::size_t i = 0; i < run.size(); ++i)
                run[i] = static_cast<std::uint8_t>(i * 7);
            coverRunAt(level, run.data(), run.size(), n);
            for (std::size_t i = 0; i < run.size(); ++i) {
                ASSERT_EQ(run[i], coverOver(static_cast<std::uint8_t>(i * 7), n))
                    << vectorLevelName(level) << " n " << n << " a " << (i * 7) % 256;
            }
        }
    }
}

// Seeded random runs at every alignment: bytes outside the run stay as they were.
TEST(CoverRun, RunsOfAnyLengthAndAlignmentTouchOnlyTheirBytes) {
    std::mt19937 random(77);
    for (VectorLevel level : supportedVectorLevels()) {
        for (int round = 0; round < 2000; ++round) {
            std::vector<std::uint8_t> bytes(200);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            const std::vector<std::uint8_t> before = bytes;
            const std::size_t from = random() % 70;
            const std::size_t count = random() % 130;
            const int n = static_cast<int>(random() % 256);
            coverRunAt(level, bytes.data() + from, count, n);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const bool inside = i >= from && i < from + count;
                ASSERT_EQ(bytes[i], inside ? coverOver(before[i], n) : before[i])
                    << vectorLevelName(level) << " round " << round << " byte " << i;
            }
        }
    }
}

}  // namespace
}  // namespace quorix
