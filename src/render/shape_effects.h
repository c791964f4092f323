#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/coverage.h"
#include "base/image.h"
#include "base/rect.h"
#include "render/effect_settings.h"
#include "render/shape_geometry.h"

namespace quorix {

// How far an effect's lengths may reach, in pixels; longer ones are taken at this length, so
// that no coordinate arithmetic leaves 32 bits and every blur stays exact.
constexpr int kMaxEffectLength = 3 * 16383;

// An effect's offset or spread, its width or gap, and its opacity as the looks take them.
inline int effectLength(int value) {
    return std::clamp(value, -kMaxEffectLength, kMaxEffectLength);
}
inline int effectExtent(int value) {
    return std::clamp(value, 0, kMaxEffectLength);
}
inline int effectPercent(int value) {
    return std::clamp(value, 0, 100);
}

// A rectangle [Left, Right) x [Top, Bottom) with its four corners rounded to quarter circles of
// `radius` pixels, their centres `radius` pixels inside both sides.
struct RoundedBox {
    Rect box;
    int radius = 0;
};

// The outline of the shape of geometry `g` as the effects see it: columns x0 .. x0 + w and rows
// y0 .. y0 + h, the corners rounded with the shape's corner radius (square on a shape without
// depth, whose corners the rasteriser does not round).
RoundedBox outlineBox(const ShapeGeometry& g);

// How much of pixel (x, y) the box covers, in sixteenths of a pixel along each axis: 0..256. The
// straight sides run along pixel edges; a corner pixel counts its 16 x 16 sub-sample centres
// ((x + (2i + 1) / 32, y + (2j + 1) / 32)) that lie within the radius of the corner's centre
// (on the circle counts as within), worked out in 64-bit integers. Without anti-aliasing only
// the pixel's centre is tested and the count is 0 or 256.
int boxCoverageCount(const RoundedBox& box, int x, int y, bool antiAlias);

// The coverage (coverageOfCount of boxCoverageCount) of the pixels in a box's four corner
// squares, worked out for one corner only: the four are mirror images of one another to the
// last sub-sample (a pixel's sub-sample centres lie at the same distances from its corner's
// centre as its mirror images' from theirs), so one quarter serves them all.
class CornerCoverage {
  public:
    CornerCoverage(const RoundedBox& box, bool antiAlias);
    // The same for `box` with what `known` (of another box, anti-aliased or not alike) has
    // worked out: a box of the same radius has the same corners.
    CornerCoverage(const RoundedBox& box, const CornerCoverage& known);
    // Pixel (x, y) must lie in one of the corner squares: within the box, fewer than `radius`
    // columns from its left or right side and fewer than `radius` rows from its top or bottom.
    std::uint8_t at(int x, int y) const {
        const Rect& b = box_.box;
        const int rho = box_.radius;
        const int i = x < b.Left + rho ? b.Left + rho - 1 - x : x - (b.Right - rho);
        const int j = y < b.Top + rho ? b.Top + rho - 1 - y : y - (b.Bottom - rho);
        return quarter_[static_cast<std::size_t>(j) * static_cast<std::size_t>(rho) +
                        static_cast<std::size_t>(i)];
    }

  private:
    RoundedBox box_;
    bool antiAlias_;
    std::vector<std::uint8_t> quarter_;  // rows j, columns i counted outward from the centre
};

// A count 0..256 as a coverage 0..255: (count * 255 + 128) / 256 truncated, which rounds to
// nearest; the only tie (128) goes to 128, the even neighbour.
inline int coverageOfCount(int count) {
    return (count * 255 + 128) >> 8;
}

// The rectangle that the looks beyond the outline (drop shadow, glow, focus ring) reach; empty
// (Left == Right) when none of them is on.
Rect outerEffectBox(const ShapeEffects& effects, const ShapeGeometry& g);

// `marginBox` grown to hold outerEffectBox: everything a shape with these effects may change.
Rect withOuterEffects(const Rect& marginBox, const ShapeEffects& effects, const ShapeGeometry& g);

// The looks of one shape besides its surface, worked out before anything is painted: an alpha
// plane and a colour per look. Painting lays each colour over the pixels with its plane as
// alpha (composeChannel) and the alpha over the coverage (coverOver):
// - outside the outline, before the surface is shaded, in this order: the drop shadow (the
//   outline moved, grown and blurred), the glow (the outline blurred) and the focus ring; the
//   shadow and the glow are left out where the outline covers (scaled by what it leaves
//   uncovered in its anti-aliased corners), so a translucent surface does not show them through
//   it and a transparent save keeps the surface's own alpha;
// - inside the outline, after the surface: the inner shadow, cast by everything outside the
//   outline moved and shrunk, blurred, and limited to the outline's coverage.
class ShapeEffectLayers {
  public:
    // Throws std::bad_alloc or MemoryBudgetExceeded when the planes cannot be had.
    ShapeEffectLayers(const ShapeEffects& effects, const ShapeGeometry& g, bool antiAlias);

    bool empty() const { return beneath_.empty() && !inside_; }
    // Paint the layers into the pixels of `work` and `coverage` (of one size) that they cover;
    // parts beyond the picture are left out.
    void paintBeneath(Image& work, CoveragePlane& coverage) const;
    void paintInside(Image& work, CoveragePlane& coverage) const;

  private:
    struct Layer {
        Rect box;             // where alpha's pixel (0, 0) lies, and its size
        CoveragePlane alpha;  // 0..255 with the look's opacity applied
        ColorWord color = 0;
        Rect covered[2] = {};  // where alpha is known to be 0 and painting skips
    };
    // Leaves the layer only where the outline does not cover: alpha * (255 - o) / 255 for an
    // outline coverage o, rounded to nearest. `layer.covered` must hold the parts of the outline
    // that cover fully: its rows between the corners and its columns between them.
    static void keepOutside(Layer& layer, const RoundedBox& outline,
                            const CornerCoverage& outlineCorners);
    static void paint(const Layer& layer, Image& work, CoveragePlane& coverage);

    std::vector<Layer> beneath_;
    std::optional<Layer> inside_;
};

// Lays `color` over the pixels of `work` and `coverage` (of one size) with `alpha` as a look's
// layer is laid: alpha's pixel (0, 0) lies at the top-left of `box`, the colour is composed over
// each channel (composeChannel) and the alpha laid over the coverage (coverOver); parts beyond the
// picture are left out. In each row the widest run within `covered`, where the alpha is known to
// be 0, is passed over.
void layLook(const CoveragePlane& alpha, const Rect& box, ColorWord color,
             std::span<const Rect> covered, Image& work, CoveragePlane& coverage);

// Columns (or rows) first .. last, both included, in document coordinates.
struct StableSpan {
    int first;
    int last;
};

// The columns and rows where every effect that is on is the same from one column (row) to the
// next: a nine-slice's stretchable middle must lie within them. Without effects they span the
// whole coordinate range.
struct EffectStableSpans {
    StableSpan columns;
    StableSpan rows;
};
EffectStableSpans effectStableSpans(const ShapeEffects& effects, const ShapeGeometry& g);

}  // namespace quorix
