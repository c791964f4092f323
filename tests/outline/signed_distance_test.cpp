#include "outline/signed_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/worker_pool.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

bool inside(const CoveragePlane& mask, int x, int y) { return mask.at(x, y) >= 128; }

// The rule by exhaustive search: for each pixel, every pixel of the other side, columns left to
// right and rows top to bottom within each, keeping the first of the smallest squared distance.
struct Reference {
    std::int32_t signedSquared;
    OutlineOffset nearest;
};
Reference bruteForce(const CoveragePlane& mask, int x, int y) {
    const bool side = inside(mask, x, y);
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    OutlineOffset offset;
    for (int qx = 0; qx < mask.width(); ++qx) {
        for (int qy = 0; qy < mask.height(); ++qy) {
            if (inside(mask, qx, qy) == side)
                continue;
            const std::int64_t d = std::int64_t{qx - x} * (qx - x) + std::int64_t{qy - y} * (qy - y);
            if (d < best) {
                best = d;
                offset = OutlineOffset{static_cast<std::int16_t>(qx - x),
                                       static_cast<std::int16_t>(qy - y)};
            }
        }
    }
    if (best == std::numeric_limits<std::int64_t>::max())
        return {side ? -kNoOutline : kNoOutline, OutlineOffset{}};
    const auto d = static_cast<std::int32_t>(best);
    return {side ? -d : d, offset};
}

// Seeded masks. Raw mt19937 numbers only, so that a seed gives the same mask everywhere.
using MaskMaker = std::function<CoveragePlane(std::mt19937&)>;

int below(std::mt19937& rng, int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); }

// Discs of random radius, coverage falling from 255 to 0 across their rim, laid over each other
// with partial values on both sides of 128.
CoveragePlane blobs(std::mt19937& rng, int width, int height) {
    CoveragePlane mask(width, height, 0);
    const int count = 1 + below(rng, 5);
    for (int i = 0; i < count; ++i) {
        const double cx = below(rng, width * 4) / 4.0;
        const double cy = below(rng, height * 4) / 4.0;
        const double r = 0.5 + below(rng, 40) / 4.0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                const double c = std::clamp((r + 0.5 - d) * 255.0, 0.0, 255.0);
                mask.row(y)[x] = coverOver(mask.at(x, y), static_cast<int>(c));
            }
        }
    }
    return mask;
}

// Lines one pixel wide from one random point to another, inside on empty (or, inverted,
// outside on full).
CoveragePlane thinLines(std::mt19937& rng, int width, int height, bool inverted) {
    CoveragePlane mask(width, height, inverted ? 255 : 0);
    const int count = 1 + below(rng, 4);
    for (int i = 0; i < count; ++i) {
        const int x0 = below(rng, width), y0 = below(rng, height);
        const int x1 = below(rng, width), y1 = below(rng, height);
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int s = 0; s <= steps; ++s) {
            const int x = steps == 0 ? x0 : x0 + (x1 - x0) * s / steps;
            const int y = steps == 0 ? y0 : y0 + (y1 - y0) * s / steps;
            mask.row(y)[x] = inverted ? 0 : 255;
        }
    }
    return mask;
}

// A few single pixels of the other side, with coverage just across the threshold.
CoveragePlane singlePixels(std::mt19937& rng, int width, int height, bool onFull) {
    CoveragePlane mask(width, height, onFull ? 128 : 127);
    const int count = 1 + below(rng, 3);
    for (int i = 0; i < count; ++i)
        mask.row(below(rng, height))[below(rng, width)] = onFull ? 127 : 128;
    return mask;
}

// Every pixel a random coverage: edges everywhere, many ties.
CoveragePlane noise(std::mt19937& rng, int width, int height) {
    CoveragePlane mask(width, height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask.row(y)[x] = static_cast<std::uint8_t>(below(rng, 256));
    return mask;
}

struct MaskCase {
    const char* name;
    MaskMaker make;
};

void PrintTo(const MaskCase& maskCase, std::ostream* out) { *out << maskCase.name; }

const MaskCase kMaskCases[] = {
    {"blobs", [](std::mt19937& r) { return blobs(r, 37, 29); }},
    {"wide_blobs", [](std::mt19937& r) { return blobs(r, 61, 7); }},
    {"thin_lines", [](std::mt19937& r) { return thinLines(r, 33, 31, false); }},
    {"thin_gaps", [](std::mt19937& r) { return thinLines(r, 33, 31, true); }},
    {"single_pixels", [](std::mt19937& r) { return singlePixels(r, 35, 27, false); }},
    {"single_holes", [](std::mt19937& r) { return singlePixels(r, 35, 27, true); }},
    {"noise", [](std::mt19937& r) { return noise(r, 23, 19); }},
    {"empty", [](std::mt19937& r) { return CoveragePlane(1 + below(r, 30), 1 + below(r, 30), 0); }},
    {"full", [](std::mt19937& r) { return CoveragePlane(1 + below(r, 30), 1 + below(r, 30), 255); }},
    {"one_wide", [](std::mt19937& r) { return noise(r, 1, 1 + below(r, 60)); }},
    {"one_tall", [](std::mt19937& r) { return noise(r, 1 + below(r, 60), 1); }},
    {"one_wide_line", [](std::mt19937& r) { return thinLines(r, 1, 50, false); }},
    {"one_tall_line", [](std::mt19937& r) { return thinLines(r, 50, 1, true); }},
    {"single_pixel_mask", [](std::mt19937& r) { return noise(r, 1, 1); }},
};

class SignedDistanceAgainstSearch : public ::testing::TestWithParam<MaskCase> {};

TEST_P(SignedDistanceAgainstSearch, GivesTheNearestPixelAcrossExactly) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        const CoveragePlane mask = GetParam().make(rng);
        OutlineDistances result;
        ASSERT_TRUE(signedDistance(mask, result).ok());
        ASSERT_EQ(result.width(), mask.width());
        ASSERT_EQ(result.height(), mask.height());
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const Reference expected = bruteForce(mask, x, y);
                ASSERT_EQ(result.signedSquared(x, y), expected.signedSquared)
                    << "seed " << seed << " at (" << x << ", " << y << ")";
                ASSERT_EQ(result.nearest(x, y), expected.nearest)
                    << "seed " << seed << " at (" << x << ", " << y << "): got ("
                    << result.nearest(x, y).dx << ", " << result.nearest(x, y).dy
                    << "), expected (" << expected.nearest.dx << ", " << expected.nearest.dy
                    << ")";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, SignedDistanceAgainstSearch, ::testing::ValuesIn(kMaskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& p) { return std::string(p.param.name); });

// On masks too large to search, every offset leads to a pixel of the other side, at the squared
// distance given, and no nearest pixel of a neighbour of the same side is nearer to this one
// than its own.
TEST(SignedDistance, OffsetsAgreeWithTheDistancesOnLargeMasks) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed);
        const CoveragePlane mask = blobs(rng, 301, 203);
        OutlineDistances result;
        ASSERT_TRUE(signedDistance(mask, result).ok());
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const std::int32_t s = result.signedSquared(x, y);
                ASSERT_EQ(s < 0, inside(mask, x, y));
                if (std::abs(s) == kNoOutline)
                    continue;
                const OutlineOffset o = result.nearest(x, y);
                const int qx = x + o.dx, qy = y + o.dy;
                ASSERT_TRUE(qx >= 0 && qx < mask.width() && qy >= 0 && qy < mask.height());
                ASSERT_NE(inside(mask, qx, qy), inside(mask, x, y));
                ASSERT_EQ(std::abs(s), o.dx * o.dx + o.dy * o.dy);
                // A neighbour of the same side: its nearest pixel, seen from here.
                for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1},
                                            std::pair{x - 1, y}, std::pair{x, y - 1}}) {
                    if (nx < 0 || ny < 0 || nx >= mask.width() || ny >= mask.height() ||
                        inside(mask, nx, ny) != inside(mask, x, y))
                        continue;
                    const OutlineOffset n = result.nearest(nx, ny);
                    const int ex = nx + n.dx - x, ey = ny + n.dy - y;
                    ASSERT_LE(std::abs(s), ex * ex + ey * ey) << "at (" << x << ", " << y << ")";
                }
            }
        }
    }
}

// Worked by hand: a 3 x 3 square inside a 5 x 5 mask.
TEST(SignedDistance, FollowsTheRuleOnASquare) {
    CoveragePlane mask(5, 5, 0);
    mask.fillRect(1, 1, 4, 4, 255);
    mask.row(2)[3] = 128;  // partly covered, still inside: the same distances
    OutlineDistances result;
    ASSERT_TRUE(signedDistance(mask, result).ok());
    struct Row {
        int x, y;
        std::int32_t signedSquared;
        float distance;
        OutlineOffset nearest;
    };
    const float diagonal = static_cast<float>(std::sqrt(2.0) - 0.5);
    const Row rows[] = {
        {2, 2, -4, -1.5f, {-2, 0}},     // the centre: four equally near, the leftmost taken
        {1, 1, -1, -0.5f, {-1, 0}},     // an inside corner: left before up (smaller column)
        {3, 2, -1, -0.5f, {1, 0}},      // coverage 128 is inside
        {2, 0, 1, 0.5f, {0, 1}},        // beside the top edge
        {0, 0, 2, diagonal, {1, 1}},    // the outside corner, diagonally
        {4, 4, 2, diagonal, {-1, -1}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(result.signedSquared(row.x, row.y), row.signedSquared) << row.x << "," << row.y;
        EXPECT_EQ(result.distance(row.x, row.y), row.distance) << row.x << "," << row.y;
        EXPECT_EQ(result.nearest(row.x, row.y), row.nearest) << row.x << "," << row.y;
    }
}

TEST(SignedDistance, AMaskOnOneSideHasNoOutline) {
    for (const std::uint8_t value : {std::uint8_t{0}, std::uint8_t{127}, std::uint8_t{128},
                                     std::uint8_t{255}}) {
        const CoveragePlane mask(7, 4, value);
        OutlineDistances result;
        ASSERT_TRUE(signedDistance(mask, result).ok());
        const bool full = value >= 128;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 7; ++x) {
                EXPECT_EQ(result.signedSquared(x, y), full ? -kNoOutline : kNoOutline);
                EXPECT_EQ(result.distance(x, y), full ? -std::numeric_limits<float>::infinity()
                                                      : std::numeric_limits<float>::infinity());
                EXPECT_EQ(result.nearest(x, y), OutlineOffset{});
            }
        }
    }
}

TEST(SignedDistance, TakesAnEmptyMask) {
    OutlineDistances result;
    ASSERT_TRUE(signedDistance(CoveragePlane(), result).ok());
    EXPECT_EQ(result.width(), 0);
    EXPECT_EQ(result.height(), 0);
}

// Bands of columns and of rows over 1, 2 and 3 threads, split however small the mask is.
TEST(SignedDistance, GivesTheSameBytesAtEveryThreadCount) {
    std::mt19937 rng(7);
    const CoveragePlane mask = blobs(rng, 257, 190);
    OutlineDistances single;
    {
        const ScopedWorkerThreads threads(1);
        ASSERT_TRUE(signedDistance(mask, single).ok());
    }
    for (const int count : {2, 3}) {
        const ScopedWorkerThreads threads(count, 0);
        OutlineDistances banded;
        ASSERT_TRUE(signedDistance(mask, banded).ok());
        EXPECT_TRUE(banded == single) << count << " threads";
    }
}

// The result of an earlier call, to show that a refusal leaves it as it was.
OutlineDistances distancesOfASquare() {
    CoveragePlane mask(6, 6, 0);
    mask.fillRect(2, 2, 4, 4, 255);
    OutlineDistances result;
    EXPECT_TRUE(signedDistance(mask, result).ok());
    return result;
}

TEST(SignedDistance, RefusesAHugeMaskWithinTheBudget) {
    const CoveragePlane mask(30000, 30000, 0);
    OutlineDistances result = distancesOfASquare();
    const OutlineDistances before = result;
    const std::int64_t inUse = memoryInUse();
    const Status status = signedDistance(mask, result);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.problem().kind, ProblemKind::OverMemoryLimit);
    EXPECT_NE(status.message().find("memory"), std::string::npos) << status.message();
    EXPECT_TRUE(result == before);
    EXPECT_EQ(memoryInUse(), inUse);
}

TEST(SignedDistance, RefusesWhatTheBudgetCannotHoldPartWay) {
    std::mt19937 rng(3);
    const CoveragePlane mask = blobs(rng, 400, 300);
    OutlineDistances result = distancesOfASquare();
    const OutlineDistances before = result;
    const std::int64_t inUse = memoryInUse();
    // Room for the first result plane but not for the second.
    const testing::ScopedMemoryLimit limit(inUse + signedDistanceBytes(400, 300) * 9 / 10);
    const Status status = signedDistance(mask, result);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.problem().kind, ProblemKind::OverMemoryLimit);
    EXPECT_TRUE(result == before);
    EXPECT_EQ(memoryInUse(), inUse);
}

// A result of the same size is written over in place: what it held before changes nothing, and a
// refusal for want of working memory comes before any of it is written.
TEST(SignedDistance, WritesOverAnEarlierResultOfTheSameSize) {
    std::mt19937 rng(11);
    const CoveragePlane first = blobs(rng, 90, 70);
    const CoveragePlane second = thinLines(rng, 90, 70, true);
    OutlineDistances fresh;
    ASSERT_TRUE(signedDistance(second, fresh).ok());
    OutlineDistances reused;
    ASSERT_TRUE(signedDistance(first, reused).ok());
    ASSERT_FALSE(reused == fresh);
    ASSERT_TRUE(signedDistance(second, reused).ok());
    EXPECT_TRUE(reused == fresh);
}

TEST(SignedDistance, RefusesWorkingMemoryBeforeWritingOverAResult) {
    std::mt19937 rng(5);
    const CoveragePlane first = blobs(rng, 400, 300);
    const CoveragePlane second = blobs(rng, 400, 300);
    OutlineDistances result;
    ASSERT_TRUE(signedDistance(first, result).ok());
    const OutlineDistances before = result;
    const std::int64_t inUse = memoryInUse();
    // Room for no band's working memory (about 100 bytes a column).
    const testing::ScopedMemoryLimit limit(inUse + 400);
    const Status status = signedDistance(second, result);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.problem().kind, ProblemKind::OverMemoryLimit);
    EXPECT_TRUE(result == before);
    EXPECT_EQ(memoryInUse(), inUse);
}

TEST(SignedDistance, RefusesAMaskWiderThanOffsetsReach) {
    const CoveragePlane mask(kMaxOutlineSide + 1, 1, 255);
    OutlineDistances result = distancesOfASquare();
    const OutlineDistances before = result;
    const Status status = signedDistance(mask, result);
    ASSERT_FALSE(status.ok());
    EXPECT_NE(status.message().find("32767"), std::string::npos) << status.message();
    EXPECT_TRUE(result == before);
}

}  // namespace
}  // namespace quorix
