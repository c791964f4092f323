#include "render/rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "base/exact.h"
#include "render/edge_light.h"
#include "render/shade_pixel.h"

namespace quorix {

namespace {

// The outline and its margin: the outline covers columns x0 .. x0 + w and rows y0 .. y0 + h.
struct Geometry {
    int x0, y0, w, h;
    int D;  // depth
    int R;  // effective corner radius
    int m;  // margin: how far the shape reaches beyond the outline
};

Geometry shapeGeometry(const RenderSettings& s, int x1, int y1, int x2, int y2) {
    Geometry g{};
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
    if (g.w + 1 < minimumSize) g.w = minimumSize - 1;
    if (g.h + 1 < minimumSize) g.h = minimumSize - 1;

    g.m = (s.InnerArea && !s.OuterArea) ? 0 : g.D;
    return g;
}

// The four straight-edge profile tables, 2 * D entries each. Entry k belongs to the pixel whose
// centre lies D - k - 0.5 pixels outside the outline; a pixel with side distance s takes D + s.
struct EdgeTables {
    std::vector<float> topLeftShade, topLeftHighlight, bottomRightShade, bottomRightHighlight;

    EdgeTables(const RenderSettings& s, int D) {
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
};

// A pixel of a corner region: (px, py) is its centre's offset from the arc's centre, both
// positive half-integers; `angleOffset` turns the corner's angle into place.
PixelShading cornerSample(const RenderSettings& s, int R, double px, double py,
                          double angleOffset) {
    const float d = toSingle(std::sqrt(px * px + py * py) - R);
    const float a = toSingle(std::atan(px / py) + angleOffset);
    return EdgeSample(s, a, d);
}

bool outOfRange(int v) { return v < -kMaxShapeCoordinate || v > kMaxShapeCoordinate; }

}  // namespace

Status RenderShape(Document& doc, UndoHistory& history, const RenderSettings& s,
                   const Image* texture, int x1, int y1, int x2, int y2) {
    if (outOfRange(x1) || outOfRange(y1) || outOfRange(x2) || outOfRange(y2)) {
        return Status::failure("The shape lies too far outside the picture.");
    }
    const Geometry g = shapeGeometry(s, x1, y1, x2, y2);
    const int D = g.D;
    const int R = g.R;
    const int m = g.m;

    // The margin box, half-open: the undo area.
    const Rect area{g.x0 - m, g.y0 - m, g.x0 + g.w + m + 1, g.y0 + g.h + m + 1};

    Rect used = doc.UsedRect;
    used.Left = std::min(used.Left, area.Left);
    used.Right = std::max(used.Right, area.Right);
    used.Top = std::min(used.Top, area.Top);
    used.Bottom = std::max(used.Bottom, area.Bottom);
    if (used.Left < 0) used.Left = 0;
    if (used.Top < 0) used.Top = 0;

    const int newWidth = used.Right > kMinimumDocumentSide ? documentSide(used.Right)
                                                           : doc.WorkBitmap.width();
    const int newHeight = used.Bottom > kMinimumDocumentSide ? documentSide(used.Bottom)
                                                             : doc.WorkBitmap.height();
    if (!imageSizeAllowed(newWidth, newHeight) || !imageSizeAllowed(area.width(), area.height())) {
        return Status::failure("The shape would make the picture too large.");
    }

    try {
        const EdgeTables tables(s, D);
        history.PushUndo(area, doc);
        try {
            doc.WorkBitmap.resize(newWidth, newHeight, doc.BackColor);
        } catch (const std::bad_alloc&) {
            history.DropNewest();
            throw;
        }
        doc.UsedRect = used;

        const float flatHighlight = toSingle(std::cos(0.14 * kPi));
        const bool useTexture = s.UseTexture && texture != nullptr && !texture->empty();
        ShadeContext ctx;
        ctx.settings = &s;
        ctx.textureWidth = useTexture ? texture->width() : 0;

        for (int y = std::max(area.Top, 0); y < area.Bottom; ++y) {
            ctx.documentRow = doc.WorkBitmap.row(y);
            if (useTexture) ctx.textureRow = texture->row(y % texture->height());
            const int dt = y - g.y0;
            const int db = g.h - dt;
            for (int x = std::max(area.Left, 0); x < area.Right; ++x) {
                const int dl = x - g.x0;
                const int dr = g.w - dl;
                if (D >= 1 && dl < R && dt < R) {
                    ShadePixel(ctx, x, cornerSample(s, R, R - dl - 0.5, R - dt - 0.5, 0.0));
                } else if (D >= 1 && dl < R && db < R) {
                    ShadePixel(ctx, x, cornerSample(s, R, R - dl - 0.5, R - db - 0.5, -kPi / 2));
                } else if (D >= 1 && dr < R && dt < R) {
                    ShadePixel(ctx, x, cornerSample(s, R, R - dr - 0.5, R - dt - 0.5, kPi / 2));
                } else if (D >= 1 && dr < R && db < R) {
                    ShadePixel(ctx, x, cornerSample(s, R, R - dr - 0.5, R - db - 0.5, kPi));
                } else if (dl < D && dl < dr && dl < db && dl < dt) {
                    ShadePixel(ctx, x, tables.topLeftShade[D + dl], tables.topLeftHighlight[D + dl], 0.0f);
                } else if (dt < D && dt < db && dt < dr) {
                    ShadePixel(ctx, x, tables.topLeftShade[D + dt], tables.topLeftHighlight[D + dt], 0.0f);
                } else if (db < D && db < dr) {
                    ShadePixel(ctx, x, tables.bottomRightShade[D + db],
                               tables.bottomRightHighlight[D + db], 0.0f);
                } else if (dr < D) {
                    ShadePixel(ctx, x, tables.bottomRightShade[D + dr],
                               tables.bottomRightHighlight[D + dr], 0.0f);
                } else if (s.InnerArea) {
                    ShadePixel(ctx, x, 1.0f, flatHighlight, 0.0f);
                }
            }
        }
    } catch (const std::bad_alloc&) {
        return Status::failure("There is not enough memory for this shape.");
    }
    return Status::success();
}

}  // namespace quorix
