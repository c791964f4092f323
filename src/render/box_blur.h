#pragma once

#include <array>
#include <cstdint>
#include <optional>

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

// Round(sum / d) as BoxDivisor gives it, for the divisors whose sums fit 16 bits, in 16-bit
// arithmetic that a vector unit does eight or more at a time: with m = sum + (d - 1) / 2 the
// result is floor(m / d) (d odd: no ties), taken as floor(m M / 2^k) with M = ceil(2^k / d) and
// k = 16 + s, s >= 1, in two high halves of 16-bit products: h = (m M) >> 16, then
// (h 2^(16 - s)) >> 16. That is exact for every m up to 255 d + (d - 1) / 2 when that bound times
// M d - 2^k stays below 2^k; `forDivisor` finds the smallest such k with M within 16 bits and
// gives nothing when there is none (every odd d from 3 to 201 has one).
class NarrowBoxDivisor {
  public:
    static std::optional<NarrowBoxDivisor> forDivisor(int d);
    std::uint16_t half() const { return half_; }
    std::uint16_t multiplier() const { return multiplier_; }
    std::uint16_t scale() const { return scale_; }
    std::uint8_t operator()(std::uint16_t sum) const {
        return static_cast<std::uint8_t>(
            highHalf(highHalf(static_cast<std::uint16_t>(sum + half_), multiplier_), scale_));
    }
    // The high 16 bits of the 32-bit product a * b.
    static std::uint16_t highHalf(std::uint16_t a, std::uint16_t b) {
        return static_cast<std::uint16_t>((static_cast<std::uint32_t>(a) * b) >> 16);
    }

  private:
    NarrowBoxDivisor(std::uint16_t half, std::uint16_t multiplier, std::uint16_t scale)
        : half_(half), multiplier_(multiplier), scale_(scale) {}
    std::uint16_t half_;
    std::uint16_t multiplier_;
    std::uint16_t scale_;  // 2^(16 - s)
};

// Blurs `plane` in place by three box blurs along rows and then the same three along columns,
// their radii blurRadii(blur) in that order. Each box of radius r sets a pixel to the mean of the
// 2r + 1 pixels centred on it, rounded to nearest (no ties: the count is odd); pixels beyond the
// plane count as 0. Work is proportional to the plane's pixels whatever the radius: a running
// sum per row and per column. Repeats are worked out once: equal rows are blurred along the
// rows once, long runs of equal columns along the columns once, and a pixel whose box of
// `blur` reaches only one value (counting beyond the plane as 0) keeps that value. `scratch` is
// working memory, reshaped as needed. `blur` is clamped to 0..kMaxBlur. Throws std::bad_alloc or
// MemoryBudgetExceeded, leaving the plane as it was, when the scratch plane cannot be had.
void blurPlane(CoveragePlane& plane, int blur, CoveragePlane& scratch);

}  // namespace quorix
