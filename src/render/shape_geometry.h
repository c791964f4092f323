#pragma once

#include <cmath>
#include <vector>

#include "base/exact.h"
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
    int m;  // margin: how far the shape reaches beyond the outline
};

ShapeGeometry shapeGeometry(const RenderSettings& s, int x1, int y1, int x2, int y2);

// The four straight-edge profile tables, 2 * D entries each. Entry k belongs to the pixel whose
// centre lies D - k - 0.5 pixels outside the outline; a pixel with side distance s takes D + s.
struct EdgeTables {
    std::vector<float> topLeftShade, topLeftHighlight, bottomRightShade, bottomRightHighlight;
    EdgeTables(const RenderSettings& s, int D);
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

// Highlight of the flat inner area: cos(0.14 pi) as a single.
inline float flatHighlight() {
    return toSingle(std::cos(0.14 * kPi));
}

}  // namespace quorix
