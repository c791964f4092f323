#pragma once

#include <cstdint>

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

inline void ShadePixel(const ShadeContext& context, int x, const PixelShading& shading) {
    ShadePixel(context, x, shading.Shading, shading.Highlight, shading.OutsideWeight);
}

}  // namespace quorix
