#include "render/shape_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace quorix {

ShapeGeometry shapeGeometry(const RenderSettings& s, int x1, int y1, int x2, int y2) {
    ShapeGeometry g{};
    g.x0 = std::min(x1, x2);
    g.w = std::abs(x2 - x1);
    g.y0 = std::min(y1, y2);
    g.h = std::abs(y2 - y1);
    g.D = s.Depth;

    int minimumSize;
    if (s.OuterArea && !s.InnerArea) {
        minimumSize = 2 * s.CornerRadius;
        g.R = s.CornerRadius;
    } else {
        minimumSize = 2 * std::max(s.CornerRadius, g.D);
        g.R = (s.CornerRadius > 0 && s.CornerRadius < g.D) ? g.D : s.CornerRadius;
    }
    // The top-left pixel stays; the outline grows to the right and downward.
    if (g.w + 1 < minimumSize)
        g.w = minimumSize - 1;
    if (g.h + 1 < minimumSize)
        g.h = minimumSize - 1;

    g.m = (s.InnerArea && !s.OuterArea) ? 0 : g.D;
    return g;
}

EdgeTables::EdgeTables(const RenderSettings& s, int D) {
    const auto n = static_cast<std::size_t>(2 * D);
    topLeftShade.resize(n);
    topLeftHighlight.resize(n);
    bottomRightShade.resize(n);
    bottomRightHighlight.resize(n);
    for (int k = 0; k < 2 * D; ++k) {
        const float d = static_cast<float>(D - k) - 0.5f;
        const PixelShading top = EdgeLight(s, 0.0f, d);
        const PixelShading bottom = EdgeLight(s, kSinglePi, d);
        topLeftShade[k] = top.Shading;
        topLeftHighlight[k] = top.Highlight;
        bottomRightShade[k] = bottom.Shading;
        bottomRightHighlight[k] = bottom.Highlight;
    }
}

}  // namespace quorix
