/*
 * Converts between 0..255 RGB channels and the integer 0..2400 hue-saturation-lightness scale in
 * truncating integer arithmetic. HSLToRGB builds a full-colour ramp from the hue, mixes it toward
 * grey 127 by the saturation, then hands it to ApplyLightness. RGBToHSL runs those steps
 * backwards: it measures lightness, stretches to mid lightness, undoes the grey mix and reads the
 * hue off the channel order. Most divisions with a divisor that varies per colour go through
 * `quotient`, which multiplies by a table of rounded-up reciprocals built at compile time.
 */
#include "render/hsl.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorix {

namespace {

// Division by a divisor that varies per colour, as a multiplication: floor(n / d) equals
// (n * ceil(2^40 / d)) >> 40 for 0 <= n < 2^20 and 1 <= d < 2^12, because the reciprocal's
// rounding adds less than 2^-20 to n / d, less than the 1 / d that separates n / d from the next
// integer when it is not one itself. Outside that range the processor divides.
constexpr int kReciprocalDivisors = 4096;
constexpr std::int32_t kReciprocalNumerators = 1 << 20;

// Entry 0 stays 0 and is never read, because `quotient` needs d >= 1.
constexpr std::array<std::uint64_t, kReciprocalDivisors> makeReciprocals() {
    std::array<std::uint64_t, kReciprocalDivisors> m{};
    for (std::uint64_t d = 1; d < kReciprocalDivisors; ++d)
        m[d] = ((std::uint64_t{1} << 40) + d - 1) / d;
    return m;
}
constexpr std::array<std::uint64_t, kReciprocalDivisors> kReciprocals = makeReciprocals();

// n div d, truncating toward zero, for d >= 1.
inline std::int32_t quotient(std::int32_t n, std::int32_t d) {
    // Large divisors or numerators of magnitude 2^20 or more leave the range where the reciprocal
    // is exact, so they take the plain division.
    if (d >= kReciprocalDivisors || n >= kReciprocalNumerators || n <= -kReciprocalNumerators) {
        return n / d;
    }
    if (n >= 0)
        return static_cast<std::int32_t>((static_cast<std::uint64_t>(n) * kReciprocals[d]) >> 40);
    // A negative numerator is negated, divided and negated back, which truncates toward zero like
    // `/`.
    return -static_cast<std::int32_t>((static_cast<std::uint64_t>(-n) * kReciprocals[d]) >> 40);
}

}  // namespace

void ApplyLightness(Rgb& color, std::int32_t lightness) {
    // Below 1200 the channel scales toward black, otherwise toward white: c = 200 gives 100 at 600
    // and 255 - 55 * 600 / 1200 = 228 at 1800.
    auto apply = [lightness](std::int32_t c) {
        if (lightness < 1200)
            return c * lightness / 1200;
        return 255 - (255 - c) * (2400 - lightness) / 1200;
    };
    color.red = apply(color.red);
    color.green = apply(color.green);
    color.blue = apply(color.blue);
}

Rgb HSLToRGB(std::int32_t h, std::int32_t s, std::int32_t l) {
    Rgb c;
    if (h < 400) {
        c = {255, h * 255 / 400, 0};
    } else if (h < 800) {
        c = {(800 - h) * 255 / 400, 255, 0};
    } else if (h < 1200) {
        c = {0, 255, (h - 800) * 255 / 400};
    } else if (h < 1600) {
        c = {0, (1600 - h) * 255 / 400, 255};
    } else if (h < 2000) {
        c = {(h - 1600) * 255 / 400, 0, 255};
    } else {
        c = {255, 0, (2400 - h) * 255 / 400};
    }
    // Mixes with grey 127: s = 2400 keeps the ramp, since k is then 127, and s = 0 gives 127 in
    // every channel.
    const std::int32_t k = s * 127 / 2400;
    c.red = c.red * s / 2400 + 127 - k;
    c.green = c.green * s / 2400 + 127 - k;
    c.blue = c.blue * s / 2400 + 127 - k;
    ApplyLightness(c, l);
    return c;
}

Hsl RGBToHSL(std::int32_t red, std::int32_t green, std::int32_t blue) {
    const std::int32_t mx = std::max({red, green, blue});
    const std::int32_t mn = std::min({red, green, blue});
    // Divides by 255, so black gives 0 and white gives 2400; both return early as grey.
    const std::int32_t l = (mx + mn) * 1200 / 255;
    if (l == 0 || l == 2400)
        return {0, 0, l};

    // Stretch to mid lightness.
    auto stretch = [l](std::int32_t c) {
        if (l < 1200)
            return quotient(c * 1200, l);
        return 255 - quotient((255 - c) * 1200, 2400 - l);
    };
    const std::int32_t s = (stretch(mx) - stretch(mn)) * 2400 / 255;
    if (s == 0)
        return {0, 0, l};

    // Remove the saturation; the results may be negative.
    const std::int32_t k = s * 127 / 2400;
    // Inverts the grey mix of HSLToRGB: c' = c s / 2400 + 127 - k solved for c.
    auto unsaturate = [k, s](std::int32_t c) { return quotient((k + c - 127) * 2400, s); };
    const std::int32_t r = unsaturate(stretch(red));
    const std::int32_t g = unsaturate(stretch(green));
    const std::int32_t b = unsaturate(stretch(blue));

    auto q = [](std::int32_t v) { return v * 400 / 256; };
    std::int32_t hue;
    // Each branch picks a sector by the order of r, g and b, and the middle channel places the hue
    // within it; ties fall through to the later branches.
    if (g > r && g < b) {
        hue = 1600 - q(g);
    } else if (g > r && r < b) {
        hue = 800 + q(b);
    } else if (g > r) {
        hue = 800 - q(r);
    } else if (r < b) {
        hue = 1600 + q(r);
    } else if (g < b) {
        hue = 2400 - q(b);
    } else {
        hue = q(g);
    }
    return {hue, s, l};
}

std::int32_t NormalizeLightness(Rgb& color) {
    const std::int32_t sum = std::max({color.red, color.green, color.blue}) +
                             std::min({color.red, color.green, color.blue});
    const std::int32_t l = sum * 1200 / 256;
    if (sum == 0) {
        color = {0, 0, 0};
        return 0;
    }
    // A sum of 255 or less gives l of at most 1195, so the colour is stretched from black,
    // otherwise from white.
    if (sum <= 255) {
        auto stretch = [l](std::int32_t c) { return std::min(quotient(c * 1200, l), 255); };
        color = {stretch(color.red), stretch(color.green), stretch(color.blue)};
    } else {
        auto stretch = [l](std::int32_t c) {
            return std::max(255 - quotient((255 - c) * 1200, 2400 - l), 0);
        };
        color = {stretch(color.red), stretch(color.green), stretch(color.blue)};
    }
    return l;
}

}  // namespace quorix
