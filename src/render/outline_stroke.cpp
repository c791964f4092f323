#include "render/outline_stroke.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "base/color.h"
#include "base/exact.h"
#include "render/edge_light.h"
#include "render/shade_pixel.h"

namespace quorix {

float strokeShare(float distance, float from, float to, bool antiAlias) {
    if (!antiAlias)
        return distance >= from && distance < to ? 1.0f : 0.0f;
    // The sub-samples lie within 7/16 of the centre: a pixel half a pixel or more from both ends
    // of the stroke has them all on one side (the margin covers any rounding of their sums).
    const double d = distance;
    if (d + 0.5 < from || d - 0.5 >= to)
        return 0.0f;
    if (d - 0.5 >= from && d + 0.5 < to)
        return 1.0f;
    float painted = 0.0f;
    float outside = 0.0f;
    for (int k = 0; k < kEdgeSubSamples; ++k) {
        const double w = edgeSubSampleWeight(k);
        const float dk = toSingle(static_cast<double>(distance) + edgeSubSampleOffset(k));
        if (dk >= from && dk < to) {
            painted = toSingle(painted + w);
        } else {
            outside = toSingle(outside + w);
        }
    }
    if (painted == 0.0f)
        return 0.0f;
    return toSingle(static_cast<double>(painted) / (static_cast<double>(painted) + outside));
}

namespace {

// A corner's radius as drawn: a shape without depth is filled flat with square corners.
int drawnRadius(const ShapeGeometry& g, Corner corner) {
    return g.D >= 1 ? g.radius(corner) : 0;
}

}  // namespace

float outlineDistance(const ShapeGeometry& g, int dl, int dt, int dr, int db) {
    using enum Corner;
    // (side, row): the pixel's side distances from the corner's two sides.
    const struct {
        Corner corner;
        int side;
        int row;
    } corners[] = {
        {TopLeft, dl, dt}, {BottomLeft, dl, db}, {TopRight, dr, dt}, {BottomRight, dr, db}};
    for (const auto& [corner, side, row] : corners) {
        const int R = drawnRadius(g, corner);
        if (side < R && row < R)
            return cornerDistance(R, R - side - 0.5, R - row - 0.5);
    }
    return static_cast<float>(-std::min({dl, dt, dr, db})) - 0.5f;
}

void strokeOutline(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                   const ShapeGeometry& g, const Rect& area) {
    if (!g.hasStroke())
        return;
    // Nothing of the stroke lies more than strokeOut pixels beyond the outline: the rest of the
    // area (a shadow's or a glow's reach) is passed over.
    const int left = std::max({area.Left, g.x0 - g.strokeOut, 0});
    const int top = std::max({area.Top, g.y0 - g.strokeOut, 0});
    const int right = std::min({area.Right, g.x0 + g.w + g.strokeOut + 1, work.width()});
    const int bottom = std::min({area.Bottom, g.y0 + g.h + g.strokeOut + 1, work.height()});
    using enum Corner;
    // Rows this near the top or bottom side, inward, may meet a corner or the stroke anywhere
    // along them; the rows between meet the stroke only within strokeIn of the left and right
    // sides (and beyond them). Columns this near the left or right side may lie in a corner.
    const int topBand = std::max({drawnRadius(g, TopLeft), drawnRadius(g, TopRight), g.strokeIn});
    const int bottomBand =
        std::max({drawnRadius(g, BottomLeft), drawnRadius(g, BottomRight), g.strokeIn});
    const int leftBand =
        std::max({drawnRadius(g, TopLeft), drawnRadius(g, BottomLeft), g.strokeIn});
    const int rightBand =
        std::max({drawnRadius(g, TopRight), drawnRadius(g, BottomRight), g.strokeIn});
    const std::int32_t red = redOf(s.OutlineColor);
    const std::int32_t green = greenOf(s.OutlineColor);
    const std::int32_t blue = blueOf(s.OutlineColor);
    // Pixels along a straight side share their distance, and the rows along the left and right
    // sides repeat a few distances: the shares found are kept by distance, a few at a time.
    struct ShareEntry {
        float distance = 0.0f;
        float alpha = -1.0f;  // none yet
    };
    ShareEntry shares[16];
    auto alphaAt = [&](float d) {
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(d);
        ShareEntry& entry = shares[(bits ^ (bits >> 7) ^ (bits >> 15)) & 15u];
        if (entry.alpha < 0.0f || entry.distance != d) {
            entry.distance = d;
            entry.alpha = toSingle(
                static_cast<double>(strokeShare(d, g.strokeFrom, g.strokeTo, s.AntiAlias)) *
                s.Opacity);
        }
        return entry.alpha;
    };
    // A pixel in a corner's square whose distance from the arc lies surely outside
    // [strokeFrom - 0.5, strokeTo + 0.5) gets no paint with or without anti-aliasing; it is known
    // by its centre's squared distance from the corner's centre, in half pixels, which is exact:
    // (2R - 2 side - 1)^2 + (2R - 2 row - 1)^2. The limits keep a tenth of a half pixel to spare
    // for the rounding in outlineDistance. The corners are tried in outlineDistance's order.
    struct CornerLimits {
        int R;
        double inner;  // below this, surely inside the stroke's reach (-1: never)
        double outer;  // at or above this, surely beyond it
    };
    CornerLimits limits[4];
    {
        const Corner order[4] = {TopLeft, BottomLeft, TopRight, BottomRight};
        for (int i = 0; i < 4; ++i) {
            const int R = drawnRadius(g, order[i]);
            const double in = 2.0 * R + 2.0 * static_cast<double>(g.strokeFrom) - 1.0 - 0.1;
            const double out = 2.0 * R + 2.0 * static_cast<double>(g.strokeTo) + 1.0 + 0.1;
            limits[i] = {R, in > 0.0 ? in * in : -1.0, out * out};
        }
    }
    auto surelyUnpainted = [&limits](int dl, int dt, int dr, int db) {
        const int sides[4][2] = {{dl, dt}, {dl, db}, {dr, dt}, {dr, db}};
        for (int i = 0; i < 4; ++i) {
            const int side = sides[i][0];
            const int row = sides[i][1];
            const int R = limits[i].R;
            if (side < R && row < R) {
                const std::int64_t a = 2 * std::int64_t{R} - 2 * std::int64_t{side} - 1;
                const std::int64_t b = 2 * std::int64_t{R} - 2 * std::int64_t{row} - 1;
                const auto squared = static_cast<double>(a * a + b * b);
                return squared < limits[i].inner || squared >= limits[i].outer;
            }
        }
        return false;
    };
    // Pixels painted, by their channels, coverage and share: along a side the same pixel gets
    // the same share row after row, and its result is taken again.
    struct PaintEntry {
        float alpha = -1.0f;  // none yet
        std::uint8_t before[4] = {};
        std::uint8_t after[4] = {};
    };
    PaintEntry painted[64];
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* row = work.row(y);
        std::uint8_t* cover = coverage.row(y);
        const int dt = y - g.y0;
        const int db = g.h - dt;
        auto paint = [&](int x, float alpha) {
            if (!(alpha > 0.0f))
                return;
            std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
            std::uint8_t before[4] = {p[0], p[1], p[2], cover[x]};
            std::uint32_t key;
            std::memcpy(&key, before, 4);
            key ^= std::bit_cast<std::uint32_t>(alpha) * 0x9e3779b1u;
            PaintEntry& entry = painted[(key ^ (key >> 11) ^ (key >> 23)) & 63u];
            if (entry.alpha == alpha && std::memcmp(entry.before, before, 4) == 0) {
                std::memcpy(p, entry.after, 3);
                cover[x] = entry.after[3];
                return;
            }
            p[0] = static_cast<std::uint8_t>(mixChannel(blue, p[0], alpha));
            p[1] = static_cast<std::uint8_t>(mixChannel(green, p[1], alpha));
            p[2] = static_cast<std::uint8_t>(mixChannel(red, p[2], alpha));
            cover[x] = coverOver(cover[x], roundEven(255.0 * alpha));
            entry.alpha = alpha;
            std::memcpy(entry.before, before, 4);
            std::memcpy(entry.after, p, 3);
            entry.after[3] = cover[x];
        };
        auto paintAt = [&](int a, int b) {
            for (int x = a; x < b; ++x) {
                const int dl = x - g.x0;
                if (surelyUnpainted(dl, dt, g.w - dl, db))
                    continue;
                paint(x, alphaAt(outlineDistance(g, dl, dt, g.w - dl, db)));
            }
        };
        const bool band = dt < topBand || db < bottomBand;
        // Columns [leftEnd, rightBegin) lie outside every corner and at least strokeIn from
        // the left and right sides (at least the bands in a band row).
        const int leftEnd = std::clamp(g.x0 + (band ? leftBand : g.strokeIn), left, right);
        const int rightBegin =
            std::clamp(g.x0 + g.w - (band ? rightBand : g.strokeIn) + 1, leftEnd, right);
        paintAt(left, leftEnd);
        paintAt(rightBegin, right);
        // Between them a pixel is in the stroke only when its row is, nearer the top or bottom
        // side than strokeIn, and then its distance is the row's.
        const int side = std::min(dt, db);
        if (band && side < g.strokeIn) {
            const float alpha = alphaAt(static_cast<float>(-side) - 0.5f);
            // Along the side, a pixel that was what its left neighbour was (channels and
            // coverage) becomes what that one became.
            std::uint8_t was[4] = {};
            std::uint8_t became[4] = {};
            for (int x = leftEnd; x < rightBegin; ++x) {
                std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
                const std::uint8_t now[4] = {p[0], p[1], p[2], cover[x]};
                if (x > leftEnd && std::memcmp(now, was, 4) == 0) {
                    std::memcpy(p, became, 3);
                    cover[x] = became[3];
                    continue;
                }
                std::memcpy(was, now, 4);
                paint(x, alpha);
                std::memcpy(became, p, 3);
                became[3] = cover[x];
            }
        }
    }
}

}  // namespace quorix
