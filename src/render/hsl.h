#pragma once

#include <cstdint>

namespace quorix {

// The integer hue-saturation-lightness scale, every value a signed 32-bit integer on 0..2400:
// hue in six sectors of 400 (0 red, 400 yellow, 800 green, 1200 cyan, 1600 blue, 2000 magenta),
// saturation 0 grey .. 2400 full, lightness 0 black .. 1200 full colour .. 2400 white.
// Every division truncates toward zero; the divisors decide the output bytes.
struct Hsl {
    std::int32_t hue = 0;
    std::int32_t saturation = 0;
    std::int32_t lightness = 0;
    friend constexpr bool operator==(const Hsl&, const Hsl&) = default;
};

struct Rgb {
    std::int32_t red = 0;
    std::int32_t green = 0;
    std::int32_t blue = 0;
    friend constexpr bool operator==(const Rgb&, const Rgb&) = default;
};

// Channels 0..255 to the scale. Saturation is not clamped (very dark colours exceed 2400) and the
// hue can be -1.
Hsl RGBToHSL(std::int32_t red, std::int32_t green, std::int32_t blue);

Rgb HSLToRGB(std::int32_t hue, std::int32_t saturation, std::int32_t lightness);

// Stretches the colour to mid lightness in place and returns its lightness, measured with the
// divisor 256 (white gives 2390). Results are clamped to 0..255.
std::int32_t NormalizeLightness(Rgb& color);

// Gives a mid-lightness colour the lightness L in place; no clamping.
void ApplyLightness(Rgb& color, std::int32_t lightness);

}  // namespace quorix
