#include "render/box_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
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

// The 16-bit form of the division, for every sum of every divisor it takes, against plain
// integer division; and it must take every divisor of a blur up to 300.
TEST(BoxBlur, NarrowDivisorRoundsEverySumLikeDivision) {
    for (int d = 1; d <= 257; d += 2) {
        const std::optional<NarrowBoxDivisor> mean = NarrowBoxDivisor::forDivisor(d);
        if (d >= 3 && d <= 201) {
            ASSERT_TRUE(mean.has_value()) << d;
        }
        if (!mean)
            continue;
        for (std::int32_t sum = 0; sum <= 255 * d; ++sum) {
            const std::int32_t expected = (2 * sum + d) / (2 * d);  // no ties: d is odd
            if ((*mean)(static_cast<std::uint16_t>(sum)) != expected) {
                FAIL() << sum << " / " << d << " gave "
                       << int{(*mean)(static_cast<std::uint16_t>(sum))};
            }
        }
    }
    EXPECT_FALSE(NarrowBoxDivisor::forDivisor(259).has_value());  // 255 * 259 needs 17 bits
    EXPECT_FALSE(NarrowBoxDivisor::forDivisor(8).has_value());
}

// Planes that repeat as a shadow's do: rounded boxes, rows and columns of one value touching the
// plane's edges, a ramp; blurs small and large, with and without 16-bit sums. Each against the
// long way.
TEST(BoxBlur, MatchesTheLongWayOnPlanesThatRepeat) {
    struct Case {
        const char* name;
        int width;
        int height;
        int blur;
    };
    const Case cases[] = {{"small blur", 60, 40, 5},  {"blur 1", 30, 20, 1},
                          {"blur 2", 30, 20, 2},      {"wide plane", 90, 12, 8},
                          {"tall plane", 12, 90, 8},  {"blur past the plane", 40, 30, 70},
                          {"wide sums", 70, 50, 330}, {"blur 300", 45, 35, 300}};
    std::mt19937 random(20261218);
    auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (const Case& c : cases) {
        for (int shape = 0; shape < 6; ++shape) {
            std::vector<Values> rows(static_cast<std::size_t>(c.height), Values(c.width, 0));
            auto set = [&](int x, int y, int v) {
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = v;
            };
            // A box with rounded corners somewhere in the plane, possibly cut by its edges.
            const int left = pick(-5, c.width / 2);
            const int top = pick(-5, c.height / 2);
            const int right = pick(c.width / 2 + 1, c.width + 5);
            const int bottom = pick(c.height / 2 + 1, c.height + 5);
            const int radius = pick(0, 6);
            const int value = shape % 3 == 0 ? 255 : pick(1, 255);
            for (int y = std::max(top, 0); y < std::min(bottom, c.height); ++y) {
                for (int x = std::max(left, 0); x < std::min(right, c.width); ++x) {
                    const int dx = std::max({left + radius - x, x - (right - 1 - radius), 0});
                    const int dy = std::max({top + radius - y, y - (bottom - 1 - radius), 0});
                    if (dx * dx + dy * dy <= radius * radius)
                        set(x, y, dx * dy > 0 ? value / 2 : value);
                }
            }
            if (shape == 4) {
                // A ramp across the columns over the box.
                for (int y = 0; y < c.height; ++y)
                    for (int x = 0; x < c.width; ++x)
                        if (rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] != 0)
                            set(x, y, (x * 255) / c.width);
            }
            if (shape == 5) {
                // A full row and a full column of one value.
                const int y0 = pick(0, c.height - 1);
                const int x0 = pick(0, c.width - 1);
                for (int x = 0; x < c.width; ++x)
                    set(x, y0, 200);
                for (int y = 0; y < c.height; ++y)
                    set(x0, y, 100);
            }
            CoveragePlane plane(c.width, c.height, 0);
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    plane.row(y)[x] = static_cast<std::uint8_t>(
                        rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]);
            CoveragePlane scratch;
            blurPlane(plane, c.blur, scratch);
            const std::vector<Values> expected = blurByHand(rows, blurRadii(c.blur));
            for (int y = 0; y < c.height; ++y) {
                for (int x = 0; x < c.width; ++x) {
                    ASSERT_EQ(plane.at(x, y),
                              expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                        << c.name << ", shape " << shape << ", at " << x << "," << y;
                }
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
