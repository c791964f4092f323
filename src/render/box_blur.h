#pragma once

#include <array>
#include <cstdint>

#include "base/coverage.h"

namespace quorix {

// The largest blur a plane takes: each of the three boxes then spans at most 32767 pixels, the
// range over which BoxDivisor is exact.
constexpr int kMaxBlur = 3 * 16383;

// The radii of the three boxes of a blur that reaches `blur` pixels: blur / 3 each, the first
// and then the second one pixel wider while the remainder lasts, so that they add up to `blur`.
// A pixel's blurred value depends on the pixels within `blur` of it along each axis.
std::array<int, 3> blurRadii(int blur);

// Round(sum / d) for an odd divisor d (1..32767) and a sum 0..255 * d, by one multiplication
// and a shift instead of a division: q = ((2 sum + d) * M) >> 40 with M = floor(2^40 / 2d) + 1,
// which is floor((2 sum + d) / 2d) exactly while (2 sum + d) * 2d stays below 2^40. An odd d
// leaves no ties.
class BoxDivisor {
  public:
    explicit BoxDivisor(int d)
        : d_(d), multiplier_((std::uint64_t{1} << 40) / (2 * static_cast<std::uint64_t>(d)) + 1) {}
    std::uint8_t operator()(std::int32_t sum) const {
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(2 * sum + d_) * multiplier_) >>
                                         40);
    }

  private:
    std::int32_t d_;
    std::uint64_t multiplier_;
};

// Blurs `plane` in place by three box blurs along rows and then the same three along columns,
// their radii blurRadii(blur) in that order. Each box of radius r sets a pixel to the mean of the
// 2r + 1 pixels centred on it, rounded to nearest (no ties: the count is odd); pixels beyond the
// plane count as 0. Work is proportional to the plane's pixels whatever the radius: a running
// sum per row and per column. `scratch` is working memory, reshaped as needed. `blur` is clamped
// to 0..kMaxBlur. Throws std::bad_alloc or MemoryBudgetExceeded, leaving the plane as it was,
// when the scratch plane cannot be had.
void blurPlane(CoveragePlane& plane, int blur, CoveragePlane& scratch);

}  // namespace quorix
