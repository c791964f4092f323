#include "render/box_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace quorix {
namespace {

using Values = std::vector<int>;

// One box of radius r along a line, the long way: every output sums its 2r + 1 inputs afresh
// and divides in double precision.
Values boxByHand(const Values& in, int r) {
    const int n = static_cast<int>(in.size());
    Values out(in.size());
    for (int i = 0; i < n; ++i) {
        long sum = 0;
        for (int j = i - r; j <= i + r; ++j)
            sum += (j >= 0 && j < n) ? in[static_cast<std::size_t>(j)] : 0;
        out[static_cast<std::size_t>(i)] =
            static_cast<int>(std::lround(static_cast<double>(sum) / (2 * r + 1)));
    }
    return out;
}

// The three boxes along every row, then along every column.
std::vector<Values> blurByHand(std::vector<Values> rows, const std::array<int, 3>& radii) {
    const std::size_t height = rows.size();
    const std::size_t width = rows[0].size();
    for (const int r : radii) {
        for (Values& row : rows)
            row = boxByHand(row, r);
    }
    for (const int r : radii) {
        for (std::size_t x = 0; x < width; ++x) {
            Values column(height);
            for (std::size_t y = 0; y < height; ++y)
                column[y] = rows[y][x];
            column = boxByHand(column, r);
            for (std::size_t y = 0; y < height; ++y)
                rows[y][x] = column[y];
        }
    }
    return rows;
}

TEST(BoxBlur, MatchesTheLongWayOnRandomPlanes) {
    std::mt19937 random(20261217);
    auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int round = 0; round < 200; ++round) {
        const int width = pick(1, 40);
        const int height = pick(1, 40);
        // Blurs up to well past the plane's size, so that windows reach beyond both ends.
        const int blur = pick(0, 3) == 0 ? pick(40, 150) : pick(0, 30);
        CoveragePlane plane(width, height, 0);
        std::vector<Values> rows(static_cast<std::size_t>(height), Values(width));
        const bool sparse = pick(0, 1) == 1;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const int v = sparse ? (pick(0, 4) == 0 ? 255 : 0) : pick(0, 255);
                plane.row(y)[x] = static_cast<std::uint8_t>(v);
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = v;
            }
        }
        CoveragePlane scratch;
        blurPlane(plane, blur, scratch);
        const std::vector<Values> expected = blurByHand(rows, blurRadii(blur));
        ASSERT_EQ(plane.width(), width);
        ASSERT_EQ(plane.height(), height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                ASSERT_EQ(plane.at(x, y),
                          expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                    << "round " << round << " blur " << blur << " at " << x << "," << y;
            }
        }
    }
}

// The multiplication that stands for the division, for every sum of every divisor up to 1001
// and of the largest ones.
TEST(BoxBlur, DivisorRoundsEverySumLikeDivision) {
    std::vector<int> divisors;
    for (int d = 1; d <= 1001; d += 2)
        divisors.push_back(d);
    for (const int d : {4095, 16383, 32765, 32767})
        divisors.push_back(d);
    for (const int d : divisors) {
        const BoxDivisor mean(d);
        for (std::int32_t sum = 0; sum <= 255 * d; ++sum) {
            const std::int32_t expected = (sum + d / 2) / d;  // no ties: d is odd
            if (mean(sum) != expected) {
                FAIL() << sum << " / " << d << " gave " << int{mean(sum)};
            }
        }
    }
}

TEST(BoxBlur, RadiiAddUpToTheBlurAndDifferByAtMostOne) {
    for (int blur = 0; blur <= 300; ++blur) {
        const std::array<int, 3> r = blurRadii(blur);
        EXPECT_EQ(r[0] + r[1] + r[2], blur);
        EXPECT_LE(r[0] - r[2], 1);
        EXPECT_GE(r[0], r[1]);
        EXPECT_GE(r[1], r[2]);
    }
    EXPECT_EQ(blurRadii(-5), (std::array<int, 3>{0, 0, 0}));
    const std::array<int, 3> largest = blurRadii(kMaxBlur + 1000);
    EXPECT_EQ(2 * largest[0] + 1, 32767);
}

// A bright 3 x 3 block reaches no further than `blur` pixels beyond itself along either axis,
// and spreads symmetrically across both axes. (Not across the diagonal: the rows are blurred and
// rounded before the columns.)
TEST(BoxBlur, ABlockSpreadsNoFurtherThanTheBlur) {
    for (const int blur : {1, 2, 5, 9}) {
        const int side = 2 * blur + 9;
        const int centre = side / 2;
        CoveragePlane plane(side, side, 0);
        for (int y = centre - 1; y <= centre + 1; ++y) {
            for (int x = centre - 1; x <= centre + 1; ++x)
                plane.row(y)[x] = 255;
        }
        CoveragePlane scratch;
        blurPlane(plane, blur, scratch);
        EXPECT_GT(plane.at(centre, centre), 0);
        if (blur > 1) {
            EXPECT_LT(plane.at(centre, centre), 255);
        }
        EXPECT_GT(plane.at(centre + 1 + blur / 2, centre), 0) << blur;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (std::abs(x - centre) > blur + 1 || std::abs(y - centre) > blur + 1) {
                    EXPECT_EQ(plane.at(x, y), 0) << blur << " at " << x << "," << y;
                }
                EXPECT_EQ(plane.at(x, y), plane.at(side - 1 - x, y));
                EXPECT_EQ(plane.at(x, y), plane.at(x, side - 1 - y));
            }
        }
    }
}

}  // namespace
}  // namespace quorix
