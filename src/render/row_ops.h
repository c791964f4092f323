#pragma once

// Loops over runs of pixels, compiled once for each vector level and chosen at run time
// (render/vector_level.h). Integer arithmetic only, so every level gives the same bytes.

#include <cstddef>
#include <cstdint>

#include "render/vector_level.h"

namespace quorix {

// Lays paint of coverage n (0..255) over `count` coverage bytes: each becomes coverOver(a, n).
void coverRun(std::uint8_t* coverage, std::size_t count, int n);

// coverRun with the code of `level`, one of supportedVectorLevels().
void coverRunAt(VectorLevel level, std::uint8_t* coverage, std::size_t count, int n);

// The flat area of a plain surface laid over pixels with an opacity: each channel becomes
// min(Round(source * opacity + (1 - opacity) * previous) + gloss, 255), the products and the sum
// in double, rounded to nearest with ties to even, as ShadePixel works out a flat pixel.
struct FlatMix {
    double sourceShare[3] = {};  // blue, green, red of the surface, each times the opacity
    double opacity = 0.0;
    double keep = 0.0;                // 1 - opacity
    std::int32_t gloss = 0;           // colour steps added, 0..255
    std::uint8_t table[3][256] = {};  // the rule's result for every channel value

    // The rule for a surface colour's channels, the opacity and the gloss steps.
    FlatMix(std::int32_t blue, std::int32_t green, std::int32_t red, float layerOpacity,
            std::int32_t glossSteps);
};

// Applies `mix` to `pixels` pixels of blue, green, red bytes.
void mixRun(std::uint8_t* bgr, std::size_t pixels, const FlatMix& mix);

// mixRun with the code of `level`, one of supportedVectorLevels().
void mixRunAt(VectorLevel level, std::uint8_t* bgr, std::size_t pixels, const FlatMix& mix);

// The same rule with a texture for the surface: pixel i takes texel i of `texels` (blue, green,
// red bytes) as its source; the surface colour of `mix` is not used.
void mixTextureRun(std::uint8_t* bgr, const std::uint8_t* texels, std::size_t pixels,
                   const FlatMix& mix);

// mixTextureRun with the code of `level`, one of supportedVectorLevels().
void mixTextureRunAt(VectorLevel level, std::uint8_t* bgr, const std::uint8_t* texels,
                     std::size_t pixels, const FlatMix& mix);

}  // namespace quorix
