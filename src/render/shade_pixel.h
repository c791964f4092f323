#pragma once

#include <cstdint>

#include "base/exact.h"
#include "render/edge_light.h"
#include "render/render_settings.h"

namespace quorix {

// What ShadePixel reads besides its arguments: the settings of the render and the current rows.
// The rasteriser sets the rows once per document row.
struct ShadeContext {
    const RenderSettings* settings = nullptr;
    std::uint8_t* documentRow = nullptr;       // row y of the document, blue, green, red bytes
    const std::uint8_t* textureRow = nullptr;  // row (y mod TexHeight) of the texture, if in use
    int textureWidth = 0;
};

// Writes pixel x of the current document row: the surface colour or texel laid over the pixel
// with the opacity, its lightness scaled by Shading, blended back with the previous colour by
// OutsideWeight, plus the gloss. A negative or NaN Shading leaves the pixel alone.
void ShadePixel(const ShadeContext& context, int x, float Shading, float Highlight,
                float OutsideWeight);

// The opacity mix of one channel: Round(source * opacity + (1 - opacity) * previous), ties to
// even. Exact in double for channels 0..255 and any single opacity.
inline std::int32_t mixChannel(std::int32_t source, std::int32_t previous, float opacity) {
    const double o = opacity;
    return roundEven(source * o + (1.0 - o) * previous);
}

// Colour steps the gloss adds for a highlight value: Round(h * Gloss) with h = (Highlight - 1)
// * 16 + 1 held as a single and raised to 0, so only highlights above 15/16 add anything.
inline std::int32_t glossSteps(float Highlight, float Gloss) {
    float h = toSingle((static_cast<double>(Highlight) - 1.0) * 16.0 + 1.0);
    if (h < 0.0f)
        h = 0.0f;
    return roundEven(static_cast<double>(h) * Gloss);
}

// The coverage 0..255 that ShadePixel's paint lays over a pixel, from the weights its colour
// arithmetic gives the previous colour: a flat pixel (Shading exactly 1) keeps 1 - Opacity of
// it, any other pixel of the shape keeps OutsideWeight + (1 - OutsideWeight) * (1 - Opacity).
// The paint's share is scaled to 255 and rounded, ties to even. Requires Shading >= 0.
inline std::int32_t paintCoverage(float Shading, float OutsideWeight, float Opacity) {
    const double o = Opacity;
    if (Shading == 1.0f)
        return roundEven(255.0 * o);
    return roundEven(255.0 * ((1.0 - static_cast<double>(OutsideWeight)) * o));
}

inline void ShadePixel(const ShadeContext& context, int x, const PixelShading& shading) {
    ShadePixel(context, x, shading.Shading, shading.Highlight, shading.OutsideWeight);
}

}  // namespace quorix
