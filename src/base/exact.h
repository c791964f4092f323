#pragma once

// The few numeric rules that decide rendered bytes. Render quantities are single-precision
// values, rounded to single at every store; the arithmetic that produces them runs in double.
// Conversions to integers round to nearest with ties to even.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorix {

// Rounds a double-precision result to the single value that is stored.
inline float toSingle(double value) {
    return static_cast<float>(value);
}

// Round to nearest, ties to even (190.5 -> 190, 191.5 -> 192): the default rounding mode.
// Defined for results within the 32-bit range. On x86-64 one conversion instruction does it
// (cvtsd2si rounds by the current mode, as nearbyint does), which keeps the pixel loops free of
// library calls; elsewhere the library's rounding.
inline std::int32_t roundEven(double value) {
#if defined(__SSE2__)
    return _mm_cvtsd_si32(_mm_set_sd(value));
#else
    return static_cast<std::int32_t>(std::nearbyint(value));
#endif
}

// pi as the single that the edge tables receive for the bottom and right edges.
// Round(n / d) for n >= 0 and d > 0, ties to even, in integers.
inline std::int32_t roundedQuotient(std::int32_t n, std::int32_t d) {
    std::int32_t q = n / d;
    const std::int32_t r = n % d;
    if (2 * r > d || (2 * r == d && (q & 1) != 0))
        ++q;
    return q;
}

constexpr float kSinglePi = 3.14159274f;
constexpr double kPi = 3.14159265358979323846;

}  // namespace quorix
