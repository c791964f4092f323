#include "render/nine_slice.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace quorix {

namespace {

// The first and last column (or row) of the picture, counted from 0 at its first pixel, of the
// outline's span [origin, origin + extent] that lie at least `band` pixels from both of its
// ends; `usedStart` and `usedLength` place the exported rectangle, `frame` its border.
struct Span {
    int first;
    int last;
};

std::optional<Span> innerSpan(int origin, int extent, int bandBefore, int bandAfter, int usedStart,
                              int usedLength, int frame,
                              const StableSpan& stable = {INT_MIN, INT_MAX}) {
    const int first = std::max({origin + bandBefore, stable.first, usedStart}) - usedStart;
    const int last =
        std::min({origin + extent - bandAfter, stable.last, usedStart + usedLength - 1}) -
        usedStart;
    if (first > last)
        return std::nullopt;
    return Span{first + frame, last + frame};
}

void blackPixel(std::uint8_t* p) {
    p[0] = 0;
    p[1] = 0;
    p[2] = 0;
    p[3] = 255;
}

}  // namespace

NineSliceInsets shapeFixedBands(const ShapeGeometry& g) {
    // With no depth the rasteriser paints neither edges nor corners: the outline is flat but for
    // the stroke.
    if (g.D < 1)
        return {g.strokeIn, g.strokeIn, g.strokeIn, g.strokeIn};
    using enum Corner;
    auto band = [&](Corner a, Corner b) {
        return std::max({g.radius(a), g.radius(b), g.D, g.strokeIn});
    };
    return {band(TopLeft, BottomLeft), band(TopLeft, TopRight), band(TopRight, BottomRight),
            band(BottomLeft, BottomRight)};
}

int shapeFixedBand(const ShapeGeometry& g) {
    const NineSliceInsets bands = shapeFixedBands(g);
    return std::max({bands.left, bands.top, bands.right, bands.bottom});
}

Rect shapeContentBox(const ShapeGeometry& g) {
    // The same columns and rows as nineSliceFor's content: the outline spans x0 .. x0 + w.
    const int slope = std::max(g.D, g.strokeIn);
    return Rect{g.x0 + slope, g.y0 + slope, g.x0 + g.w - slope + 1, g.y0 + g.h - slope + 1};
}

std::optional<NineSlice> nineSliceFor(const ShapeGeometry& g, const ExportLayout& layout) {
    return nineSliceFor(g, ShapeEffects{}, layout);
}

std::optional<NineSlice> nineSliceFor(const ShapeGeometry& g, const ShapeEffects& effects,
                                      const ExportLayout& layout) {
    const int frame = layout.frame ? 1 : 0;
    const Rect& used = layout.used;
    const NineSliceInsets band = shapeFixedBands(g);
    const EffectStableSpans stable = effectStableSpans(effects, g);
    const auto columns =
        innerSpan(g.x0, g.w, band.left, band.right, used.Left, used.width(), frame, stable.columns);
    const auto rows =
        innerSpan(g.y0, g.h, band.top, band.bottom, used.Top, used.height(), frame, stable.rows);
    // The content lies inside the edge slope and the stroke; it holds the stretchable middle, as
    // that band is within every side's.
    const int slope = std::max(g.D, g.strokeIn);
    const auto contentColumns = innerSpan(g.x0, g.w, slope, slope, used.Left, used.width(), frame);
    const auto contentRows = innerSpan(g.y0, g.h, slope, slope, used.Top, used.height(), frame);
    if (!columns || !rows || !contentColumns || !contentRows)
        return std::nullopt;
    auto insets = [&layout](const Span& across, const Span& down) {
        return NineSliceInsets{across.first, down.first, layout.width - 1 - across.last,
                               layout.height - 1 - down.last};
    };
    return NineSlice{insets(*columns, *rows), insets(*contentColumns, *contentRows)};
}

namespace {

// One shape along one axis, in document pixels: its outline from `origin` to origin + extent,
// the bands inside its two sides where pixels depend on the distance from the side, its margin
// outside (the outer area's and a stroke's reach) and its slope (the content lies that far
// inside).
struct AxisShape {
    int origin;
    int extent;
    int middleFirst;  // the first and last pixel that may stretch, in document pixels
    int middleLast;
    int reachBefore;  // how far the shape's pixels reach beyond its outline on each side
    int reachAfter;
    int slope;
};

struct AxisSlice {
    Span fixed;
    Span content;
};

// The stretchable middle along one axis of the exported rectangle [usedStart, usedStart +
// usedLength), in its own pixels (0 at usedStart). A shape changes from one column to the next
// at every boundary from just outside its margin to the end of its band, on both sides; the
// middle is the widest run of columns with no such boundary inside that lies in some shape's
// middle (the leftmost of equally wide runs). The content is the part common to the content of
// every shape whose middle holds it.
// `changing` holds runs of pixels (first, last; document pixels, both included) that change
// from one to the next anywhere: no boundary at or inside either end of one lies in the middle.
std::optional<AxisSlice> axisSlice(const std::vector<AxisShape>& shapes,
                                   const std::vector<std::pair<int, int>>& changing,
                                   int usedStart, int usedLength) {
    // Boundary c lies between pixels c and c + 1; each entry a run of them, both ends included.
    std::vector<std::pair<std::int64_t, std::int64_t>> cuts;
    for (const auto& [first, last] : changing)
        cuts.emplace_back(std::int64_t{first} - usedStart - 1, std::int64_t{last} - usedStart);
    for (const AxisShape& s : shapes) {
        const std::int64_t origin = std::int64_t{s.origin} - usedStart;
        cuts.emplace_back(origin - s.reachBefore - 1, std::int64_t{s.middleFirst} - usedStart - 1);
        cuts.emplace_back(std::int64_t{s.middleLast} - usedStart, origin + s.extent + s.reachAfter);
    }
    std::sort(cuts.begin(), cuts.end());
    const auto middleOf = [usedStart](const AxisShape& s) {
        return std::pair{std::int64_t{s.middleFirst} - usedStart,
                         std::int64_t{s.middleLast} - usedStart};
    };
    std::optional<std::pair<std::int64_t, std::int64_t>> best;
    const auto consider = [&](std::int64_t first, std::int64_t last) {
        first = std::max<std::int64_t>(first, 0);
        last = std::min<std::int64_t>(last, usedLength - 1);
        if (first > last || (best && last - first <= best->second - best->first))
            return;
        const bool inAMiddle = std::any_of(shapes.begin(), shapes.end(), [&](const AxisShape& s) {
            const auto [from, to] = middleOf(s);
            return first >= from && last <= to;
        });
        if (inAMiddle)
            best = std::pair{first, last};
    };
    std::int64_t next = std::numeric_limits<std::int32_t>::min();  // the first pixel after a cut
    for (const auto& [from, to] : cuts) {
        consider(next, from);
        next = std::max(next, to + 1);
    }
    consider(next, usedLength - 1);
    if (!best)
        return std::nullopt;
    std::int64_t contentFirst = 0;
    std::int64_t contentLast = usedLength - 1;
    for (const AxisShape& s : shapes) {
        const auto [from, to] = middleOf(s);
        if (best->first < from || best->second > to)
            continue;
        const std::int64_t origin = std::int64_t{s.origin} - usedStart;
        contentFirst = std::max(contentFirst, origin + s.slope);
        contentLast = std::min(contentLast, origin + s.extent - s.slope);
    }
    return AxisSlice{{static_cast<int>(best->first), static_cast<int>(best->second)},
                     {static_cast<int>(contentFirst), static_cast<int>(contentLast)}};
}

}  // namespace

std::optional<NineSlice> nineSliceForShapes(std::span<const ShapeGeometry> shapes,
                                            const ExportLayout& layout) {
    const std::vector<ShapeEffects> none(shapes.size());
    return nineSliceForShapes(shapes, none, layout);
}

std::optional<NineSlice> nineSliceForShapes(std::span<const ShapeGeometry> shapes,
                                            std::span<const ShapeEffects> effects,
                                            const ExportLayout& layout) {
    return nineSliceForShapes(shapes, effects, {}, layout);
}

std::optional<NineSlice> nineSliceForShapes(std::span<const ShapeGeometry> shapes,
                                            std::span<const ShapeEffects> effects,
                                            std::span<const Rect> changingBoxes,
                                            const ExportLayout& layout) {
    const int frame = layout.frame ? 1 : 0;
    const Rect& used = layout.used;
    std::vector<AxisShape> across;
    std::vector<AxisShape> down;
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const ShapeGeometry& g = shapes[i];
        const NineSliceInsets bands = shapeFixedBands(g);
        const EffectStableSpans stable = effectStableSpans(effects[i], g);
        // Everything the shape draws, its looks beyond the outline included.
        const Rect drawn = withOuterEffects(shapeDrawnBox(g), effects[i], g);
        const int slope = std::max(g.D, g.strokeIn);
        across.push_back({g.x0, g.w, std::max(g.x0 + bands.left, stable.columns.first),
                          std::min(g.x0 + g.w - bands.right, stable.columns.last),
                          g.x0 - drawn.Left, drawn.Right - 1 - (g.x0 + g.w), slope});
        down.push_back({g.y0, g.h, std::max(g.y0 + bands.top, stable.rows.first),
                        std::min(g.y0 + g.h - bands.bottom, stable.rows.last), g.y0 - drawn.Top,
                        drawn.Bottom - 1 - (g.y0 + g.h), slope});
    }
    std::vector<std::pair<int, int>> changingColumns;
    std::vector<std::pair<int, int>> changingRows;
    for (const Rect& box : changingBoxes) {
        if (!box.hasContent())
            continue;
        changingColumns.emplace_back(box.Left, box.Right - 1);
        changingRows.emplace_back(box.Top, box.Bottom - 1);
    }
    const std::optional<AxisSlice> columns =
        axisSlice(across, changingColumns, used.Left, used.width());
    const std::optional<AxisSlice> rows = axisSlice(down, changingRows, used.Top, used.height());
    if (!columns || !rows)
        return std::nullopt;
    auto insets = [&layout, frame](const Span& c, const Span& r) {
        return NineSliceInsets{c.first + frame, r.first + frame, layout.width - 1 - c.last - frame,
                               layout.height - 1 - r.last - frame};
    };
    return NineSlice{insets(columns->fixed, rows->fixed), insets(columns->content, rows->content)};
}

bool middleIsFlat(const NineSliceInsets& fixed, int width, int height, const std::uint8_t* pixels,
                  int channels, std::size_t rowBytes) {
    const int left = fixed.left;
    const int right = width - fixed.right;  // one past the last middle column
    const int top = fixed.top;
    const int bottom = height - fixed.bottom;
    if (left < 0 || top < 0 || left >= right || top >= bottom || right > width || bottom > height)
        return false;
    const auto size = static_cast<std::size_t>(channels);
    const auto at = [&](int x, int y) {
        return pixels + rowBytes * static_cast<std::size_t>(y) + size * static_cast<std::size_t>(x);
    };
    const auto alike = [size](const std::uint8_t* a, const std::uint8_t* b) {
        if (size == 4 && a[3] == 0 && b[3] == 0)
            return true;
        return std::equal(a, a + size, b);
    };
    for (int y = 0; y < height; ++y) {
        for (int x = left + 1; x < right; ++x) {
            if (!alike(at(left, y), at(x, y)))
                return false;
        }
    }
    for (int y = top + 1; y < bottom; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!alike(at(x, top), at(x, y)))
                return false;
        }
    }
    return true;
}

void ninePatchRow(const NineSlice& slice, int width, int height, int y, const std::uint8_t* inner,
                  bool innerAlpha, std::uint8_t* out) {
    const auto rowBytes = 4 * static_cast<std::size_t>(width + 2);
    std::memset(out, 0, rowBytes);
    // A marker covers the picture's pixels from `before` to its size less `after`; frame pixel
    // i + 1 stands beside picture pixel i.
    auto marks = [](const NineSliceInsets& n, bool across, int size, int i) {
        const int before = across ? n.left : n.top;
        const int after = across ? n.right : n.bottom;
        return i >= before && i < size - after;
    };
    if (y == 0 || y == height + 1) {
        const NineSliceInsets& n = y == 0 ? slice.fixed : slice.content;
        for (int x = 0; x < width; ++x) {
            if (marks(n, true, width, x))
                blackPixel(out + 4 * static_cast<std::size_t>(x + 1));
        }
        return;
    }
    const int row = y - 1;
    if (marks(slice.fixed, false, height, row))
        blackPixel(out);
    if (marks(slice.content, false, height, row))
        blackPixel(out + 4 * static_cast<std::size_t>(width + 1));
    std::uint8_t* p = out + 4;
    if (innerAlpha) {
        std::memcpy(p, inner, 4 * static_cast<std::size_t>(width));
        return;
    }
    for (int x = 0; x < width; ++x, p += 4, inner += 3) {
        std::memcpy(p, inner, 3);
        p[3] = 255;
    }
}

}  // namespace quorix
