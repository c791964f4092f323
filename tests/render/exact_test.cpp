/*
 * Tests roundEven, which turns a double into a 32-bit integer with halves going to the even
 * neighbour. It is checked first on hand-picked rows, then against the library's default rounding
 * over seeded random inputs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "base/exact.h"

namespace quorix {
namespace {

// std::nearbyint rounds in the current floating-point mode, which is round-half-to-even by
// default; nothing here changes the mode, so it serves as the reference.
std::int32_t libraryRound(double v) {
    return static_cast<std::int32_t>(std::nearbyint(v));
}

TEST(RoundEven, WorkedValues) {
    struct Row {
        double in;
        std::int32_t out;
    };
    // Rows cover ties rounding up and down, values one step either side of a half, both ends of
    // the 32-bit range, a tiny value and negative zero.
    const Row rows[] = {{190.5, 190},
                        {191.5, 192},
                        {-0.5, 0},
                        {-1.5, -2},
                        {-2.5, -2},
                        {0.49999999999999994, 0},
                        {2.5000000000000004, 3},
                        {2147483647.0, 2147483647},
                        {-2147483648.0, -2147483647 - 1},
                        {2147483646.5, 2147483646},
                        {-2147483647.5, -2147483647 - 1},
                        {1e-300, 0},
                        {-0.0, 0}};
    for (const Row& r : rows)
        EXPECT_EQ(roundEven(r.in), r.out) << r.in;
}

// Random doubles of every magnitude within the 32-bit range, halves (ties) and values one step
// either side of them, all against the library's rounding in the default mode.
TEST(RoundEven, MatchesTheLibraryOverSeededRandomDoubles) {
    std::mt19937_64 random(20261217);
    std::uniform_real_distribution<double> exponent(-40.0, 31.0);
    std::uniform_int_distribution<std::int32_t> whole(-2147483647, 2147483646);
    for (int i = 0; i < 400000; ++i) {
        const double sign = (random() & 1) != 0 ? -1.0 : 1.0;
        double v = sign * std::exp2(exponent(random));
        // Clamping keeps the value inside the 32-bit range, where the conversion in libraryRound
        // is defined.
        if (std::fabs(v) >= 2147483647.0)
            v = sign * 2147483647.0;
        const double tie = whole(random) + 0.5;
        // Each round checks the random value, the tie, and the tie's neighbours toward zero,
        // upward and downward.
        for (double x : {v, tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300),
                         std::nextafter(tie, -1e300)}) {
            ASSERT_EQ(roundEven(x), libraryRound(x)) << std::hexfloat << x;
        }
    }
}

}  // namespace
}  // namespace quorix
