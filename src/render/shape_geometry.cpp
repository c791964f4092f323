/*
 * Builds a shape's geometry from its settings and two opposite corner points, and its
 * straight-edge lighting tables. shapeGeometry orders the points, picks each corner's effective
 * radius, grows the outline to its minimum size, then sets the margin and the stroke's reach.
 * EdgeTables fills the top and bottom from the real lights and the left and right from
 * withLightsMirrored's, sampling EdgeLight at each pixel centre's distance from the outline.
 */
#include "render/shape_geometry.h"

#include <utility>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quorix {

ShapeGeometry shapeGeometry(const RenderSettings& s, int x1, int y1, int x2, int y2) {
    ShapeGeometry g{};
    g.x0 = std::min(x1, x2);
    g.w = std::abs(x2 - x1);
    g.y0 = std::min(y1, y2);
    g.h = std::abs(y2 - y1);
    g.D = s.Depth;

    const bool outerOnly = s.OuterArea && !s.InnerArea;
    // A radius of 0 stays square; one between 0 and the depth becomes the depth unless the shape
    // has only an outer area.
    auto effective = [&](int radius) {
        return (!outerOnly && radius > 0 && radius < g.D) ? g.D : radius;
    };
    g.R = effective(s.CornerRadius);
    for (std::size_t i = 0; i < g.corners.size(); ++i)
        g.corners[i] = effective(s.cornerRadius(static_cast<Corner>(i)));
    using enum Corner;
    const int left = std::max(g.radius(TopLeft), g.radius(BottomLeft));
    const int right = std::max(g.radius(TopRight), g.radius(BottomRight));
    const int top = std::max(g.radius(TopLeft), g.radius(TopRight));
    const int bottom = std::max(g.radius(BottomLeft), g.radius(BottomRight));
    // Opposite slopes of depth D must both fit across and down, which an outer-only shape does not
    // need.
    const int slopes = outerOnly ? 0 : 2 * g.D;
    const int minimumWidth = std::max(left + right, slopes);
    const int minimumHeight = std::max(top + bottom, slopes);
    // The top-left pixel stays; the outline grows to the right and downward.
    if (g.w + 1 < minimumWidth)
        g.w = minimumWidth - 1;
    if (g.h + 1 < minimumHeight)
        g.h = minimumHeight - 1;

    // An inner-only shape shades nothing beyond its outline.
    g.m = (s.InnerArea && !s.OuterArea) ? 0 : g.D;

    if (s.OutlineWidth > 0) {
        const float width = static_cast<float>(s.OutlineWidth);
        switch (s.OutlinePlace) {
            case OutlinePlace::Inside:
                g.strokeFrom = -width;
                break;
            case OutlinePlace::Centered:
                g.strokeFrom = -width / 2.0f;
                break;
            case OutlinePlace::Outside:
                g.strokeFrom = 0.0f;
                break;
        }
        g.strokeTo = g.strokeFrom + width;
        // Example: a centred stroke of width 3 covers -1.5 .. 1.5, so strokeIn and strokeOut are
        // both 2.
        g.strokeIn = static_cast<int>(std::ceil(-g.strokeFrom));
        g.strokeOut = static_cast<int>(std::ceil(g.strokeTo));
    }
    return g;
}

RenderSettings withLightsMirrored(const RenderSettings& s) {
    RenderSettings mirrored = s;
    for (Vec3* light : {&mirrored.DiffuseLight, &mirrored.HighlightLight})
        std::swap(light->x, light->y);
    return mirrored;
}

EdgeTables::EdgeTables(const RenderSettings& s, int D) {
    const auto n = static_cast<std::size_t>(2 * D);
    for (std::size_t side = 0; side < 4; ++side) {
        shade[side].resize(n);
        highlight[side].resize(n);
    }
    // The left side's normal is the top's with x and y exchanged, and so is the right side's of
    // the bottom's: lit by the light with x and y exchanged, the top and bottom give them.
    const RenderSettings mirrored = withLightsMirrored(s);
    const struct {
        Side side;
        const RenderSettings* settings;
        float angle;
    } sides[] = {{Side::Top, &s, 0.0f},
                 {Side::Bottom, &s, kSinglePi},
                 {Side::Left, &mirrored, 0.0f},
                 {Side::Right, &mirrored, kSinglePi}};
    for (const auto& [side, settings, angle] : sides) {
        const auto i = static_cast<std::size_t>(side);
        for (int k = 0; k < 2 * D; ++k) {
            // k = 0 gives D - 0.5 (outermost pixel of the margin); k = 2D - 1 gives -D + 0.5, the
            // innermost slope pixel.
            const float d = static_cast<float>(D - k) - 0.5f;
            const PixelShading p = EdgeLight(*settings, angle, d);
            shade[i][static_cast<std::size_t>(k)] = p.Shading;
            highlight[i][static_cast<std::size_t>(k)] = p.Highlight;
        }
    }
}

}  // namespace quorix
