#include "render/nine_slice.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quorix {

namespace {

// The first and last column (or row) of the picture, counted from 0 at its first pixel, of the
// outline's span [origin, origin + extent] that lie at least `band` pixels from both of its
// ends; `usedStart` and `usedLength` place the exported rectangle, `frame` its border.
struct Span {
    int first;
    int last;
};

std::optional<Span> innerSpan(int origin, int extent, int band, int usedStart, int usedLength,
                              int frame, const StableSpan& stable = {INT_MIN, INT_MAX}) {
    const int first = std::max({origin + band, stable.first, usedStart}) - usedStart;
    const int last = std::min({origin + extent - band, stable.last, usedStart + usedLength - 1}) -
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

int shapeFixedBand(const ShapeGeometry& g) {
    // With no depth the rasteriser paints neither edges nor corners: the outline is flat.
    if (g.D < 1)
        return 0;
    return std::max(g.R, g.D);
}

std::optional<NineSlice> nineSliceFor(const ShapeGeometry& g, const ExportLayout& layout) {
    return nineSliceFor(g, ShapeEffects{}, layout);
}

std::optional<NineSlice> nineSliceFor(const ShapeGeometry& g, const ShapeEffects& effects,
                                      const ExportLayout& layout) {
    const int frame = layout.frame ? 1 : 0;
    const Rect& used = layout.used;
    const int band = shapeFixedBand(g);
    const EffectStableSpans stable = effectStableSpans(effects, g);
    const auto columns =
        innerSpan(g.x0, g.w, band, used.Left, used.width(), frame, stable.columns);
    const auto rows = innerSpan(g.y0, g.h, band, used.Top, used.height(), frame, stable.rows);
    // The content lies inside the edge slope; it holds the stretchable middle, as g.D <= band.
    const auto contentColumns = innerSpan(g.x0, g.w, g.D, used.Left, used.width(), frame);
    const auto contentRows = innerSpan(g.y0, g.h, g.D, used.Top, used.height(), frame);
    if (!columns || !rows || !contentColumns || !contentRows)
        return std::nullopt;
    auto insets = [&layout](const Span& across, const Span& down) {
        return NineSliceInsets{across.first, down.first, layout.width - 1 - across.last,
                               layout.height - 1 - down.last};
    };
    return NineSlice{insets(*columns, *rows), insets(*contentColumns, *contentRows)};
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
