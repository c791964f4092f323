#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "base/exact.h"
#include "base/rect.h"
#include "render/edge_light.h"
#include "render/render_settings.h"

namespace quorix {

// The outline and its margin: the outline covers columns x0 .. x0 + w and rows y0 .. y0 + h.
// Side distances of a pixel are whole pixels counted inward from the outline: dl = x - x0,
// dt = y - y0, dr = w - dl, db = h - dt; 0 on the outline's outermost pixels, negative in the
// margin.
struct ShapeGeometry {
    int x0, y0, w, h;
    int D;  // depth
    int R;  // effective corner radius
    int m;  // margin: how far the shape's shading reaches beyond the outline
    // Each corner's effective radius in the order of Corner; negative: R.
    std::array<int, 4> corners = {-1, -1, -1, -1};
    // The outline's stroke: it covers signed distances from the outline (negative inside)
    // strokeFrom .. strokeTo, and so reaches strokeIn whole pixels inward and strokeOut outward.
    // No stroke: all 0.
    float strokeFrom = 0.0f;
    float strokeTo = 0.0f;
    int strokeIn = 0;
    int strokeOut = 0;

    int radius(Corner corner) const {
        const int own = corners[static_cast<std::size_t>(corner)];
        return own < 0 ? R : own;
    }
    bool hasStroke() const { return strokeTo > strokeFrom; }
    // How far beyond the outline anything is drawn: the shape's margin or the stroke.
    int reach() const { return m > strokeOut ? m : strokeOut; }
};

// The outline grows to the right and downward to its minimum size: across, the larger left
// corner's radius plus the larger right one's (down, the larger top plus the larger bottom), and
// without an outer area only also twice the depth; so no two corners overlap. Without an outer
// area only, a corner radius between 0 and the depth is drawn as the depth.
ShapeGeometry shapeGeometry(const RenderSettings& s, int x1, int y1, int x2, int y2);

// The half-open box of everything a shape of geometry `g` draws: its margin box, grown by the
// outline's stroke where that reaches farther.
inline Rect shapeDrawnBox(const ShapeGeometry& g) {
    const int r = g.reach();
    return Rect{g.x0 - r, g.y0 - r, g.x0 + g.w + r + 1, g.y0 + g.h + r + 1};
}

// The settings with both lights mirrored in the diagonal (x and y exchanged). A side or corner
// whose angles are those of its mirror image in the diagonal (the left and right sides, the
// top-right and bottom-left corners) is lit by these as it is by the real lights, to the last
// bit; with the light from the upper left they are the settings themselves.
RenderSettings withLightsMirrored(const RenderSettings& s);

// The straight sides of the outline.
enum class Side { Top, Left, Bottom, Right };

// The straight-edge profile tables of the four sides, 2 * D entries each. Entry k belongs to the
// pixel whose centre lies D - k - 0.5 pixels outside the outline; a pixel with side distance s
// takes D + s. The left and right sides are lit as the top and bottom are by the light mirrored
// in the diagonal, so that with the light from the upper left (equal x and y) the left side's
// table is the top's and the right side's the bottom's, to the last bit.
struct EdgeTables {
    std::array<std::vector<float>, 4> shade, highlight;  // indexed by Side
    EdgeTables(const RenderSettings& s, int D);

    float shadeAt(Side side, int k) const { return shade[static_cast<std::size_t>(side)][k]; }
    float highlightAt(Side side, int k) const {
        return highlight[static_cast<std::size_t>(side)][k];
    }
};

// Distance from the outline of a corner pixel whose centre lies (px, py) from the arc's centre.
inline float cornerDistance(int R, double px, double py) {
    return toSingle(std::sqrt(px * px + py * py) - R);
}

// The lighting of a corner pixel; `angleOffset` turns the corner's angle into place.
inline PixelShading cornerSample(const RenderSettings& s, int R, double px, double py,
                                 double angleOffset) {
    return EdgeSample(s, toSingle(std::atan(px / py) + angleOffset), cornerDistance(R, px, py));
}

// Highlight of the flat inner area: cos(0.14 pi) as a single, whatever the light's direction and
// elevation, so that the flat face keeps the surface colour (the gloss belongs to the slopes).
inline float flatHighlight() {
    return toSingle(std::cos(0.14 * kPi));
}

}  // namespace quorix
