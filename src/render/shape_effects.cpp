#include "render/shape_effects.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "base/exact.h"
#include "document/transparent_export.h"
#include "render/box_blur.h"
#include "render/vector_level.h"

#if defined(QUORIX_X86_LANES)
#include <immintrin.h>
#endif

namespace quorix {

namespace {

bool emptyRect(const Rect& r) {
    return r.Left >= r.Right || r.Top >= r.Bottom;
}

Rect grown(const Rect& r, int by) {
    return Rect{r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

Rect moved(const Rect& r, int x, int y) {
    return Rect{r.Left + x, r.Top + y, r.Right + x, r.Bottom + y};
}

Rect unite(const Rect& a, const Rect& b) {
    if (emptyRect(a))
        return b;
    if (emptyRect(b))
        return a;
    return Rect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom)};
}

// The box grown by `by` pixels on each side (shrunk when negative); its corners stay concentric
// with the original's, so a rounded corner's radius grows with it, and a square one stays square.
RoundedBox grownBox(const RoundedBox& b, int by) {
    RoundedBox result{grown(b.box, by), b.radius > 0 ? std::max(b.radius + by, 0) : 0};
    if (emptyRect(result.box))
        return RoundedBox{};
    const int widest = std::min(result.box.width(), result.box.height()) / 2;
    result.radius = std::min(result.radius, widest);
    return result;
}

// The coverage of `box` over the pixels of plane `at` (the plane's size), 0..255.
void maskInto(CoveragePlane& plane, const Rect& at, const RoundedBox& box,
              const CornerCoverage& corners) {
    const Rect& b = box.box;
    const int rho = box.radius;
    for (int y = at.Top; y < at.Bottom; ++y) {
        std::uint8_t* row = plane.row(y - at.Top);
        std::memset(row, 0, static_cast<std::size_t>(at.width()));
        if (y < b.Top || y >= b.Bottom)
            continue;
        const int from = std::max(b.Left, at.Left);
        const int to = std::min(b.Right, at.Right);
        if (from >= to)
            continue;
        std::memset(row + (from - at.Left), 255, static_cast<std::size_t>(to - from));
        const bool cornerRow = y < b.Top + rho || y >= b.Bottom - rho;
        if (!cornerRow)
            continue;
        // The corner columns of this row, from the corners' coverage.
        auto corner = [&](int a, int e) {
            for (int x = std::max(a, at.Left); x < std::min(e, at.Right); ++x)
                row[x - at.Left] = corners.at(x, y);
        };
        corner(b.Left, std::min(b.Left + rho, b.Right));
        corner(std::max(b.Right - rho, b.Left + rho), b.Right);
    }
}

void maskInto(CoveragePlane& plane, const Rect& at, const RoundedBox& box, bool antiAlias) {
    maskInto(plane, at, box, CornerCoverage(box, antiAlias));
}

// Scales a plane's values by `percent` / 100, rounded to nearest, ties to even. The plane's pixel
// (0, 0) lies at `at`; in each row the widest run within `skip` (document coordinates), whose
// values the caller sets afresh afterwards, is left as it is.
void applyOpacity(CoveragePlane& plane, const Rect& at, int percent, const Rect (&skip)[2]) {
    if (percent == 100)
        return;
    std::uint8_t table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = static_cast<std::uint8_t>(roundedQuotient(v * percent, 100));
    for (int y = 0; y < plane.height(); ++y) {
        std::uint8_t* row = plane.row(y);
        int skipFrom = plane.width();
        int skipTo = plane.width();
        for (const Rect& hole : skip) {
            const int from = std::clamp(hole.Left - at.Left, 0, plane.width());
            const int to = std::clamp(hole.Right - at.Left, 0, plane.width());
            if (y + at.Top >= hole.Top && y + at.Top < hole.Bottom &&
                to - from > skipTo - skipFrom) {
                skipFrom = from;
                skipTo = to;
            }
        }
        for (int x = 0; x < skipFrom; ++x)
            row[x] = table[row[x]];
        for (int x = skipTo; x < plane.width(); ++x)
            row[x] = table[row[x]];
    }
}

// The span of columns [first, last] (or rows) over which a box's edge, blurred by `blur`, is the
// same from one to the next: beyond its corners' reach, widened by the blur on each side.
StableSpan stableSpanOf(int begin, int end, int radius, int blur) {
    return StableSpan{begin + radius + blur, end - 1 - radius - blur};
}

StableSpan intersect(const StableSpan& a, const StableSpan& b) {
    return StableSpan{std::max(a.first, b.first), std::min(a.last, b.last)};
}

struct ShadowBoxes {
    RoundedBox caster;  // the outline moved and grown; empty when nothing is left of it
    int blur = 0;
};

ShadowBoxes shadowBoxes(const ShadowLook& look, const RoundedBox& outline) {
    RoundedBox caster = grownBox(outline, effectLength(look.spread));
    caster.box = moved(caster.box, effectLength(look.x), effectLength(look.y));
    return ShadowBoxes{caster, std::clamp(look.blur, 0, kMaxBlur)};
}

bool dropShadowOn(const ShapeEffects& e) {
    return effectPercent(e.dropShadow.opacity) > 0;
}
bool innerShadowOn(const ShapeEffects& e) {
    return effectPercent(e.innerShadow.opacity) > 0;
}
bool glowOn(const ShapeEffects& e) {
    return effectPercent(e.glow.opacity) > 0;
}
bool ringOn(const ShapeEffects& e) {
    return effectExtent(e.ring.width) > 0;
}

struct RingBoxes {
    RoundedBox inner;  // the outline grown by the gap
    RoundedBox outer;  // and by the width beyond it
};

RingBoxes ringBoxes(const RingLook& ring, const RoundedBox& outline) {
    const int gap = effectExtent(ring.gap);
    return RingBoxes{grownBox(outline, gap), grownBox(outline, gap + effectExtent(ring.width))};
}

// Three copies of each of `count` alphas, one per channel of its pixel, into `out` (which holds
// 3 count + 1 bytes): four bytes stored at a time, the fourth overwritten by the next pixel's or
// landing in the spare byte.
void tripleAlphaPortable(const std::uint8_t* a, std::uint8_t* out, std::size_t count) {
    for (std::size_t x = 0; x < count; ++x) {
        const std::uint32_t copies = a[x] * 0x01010101u;
        std::memcpy(out + 3 * x, &copies, 4);
    }
}

#if defined(QUORIX_X86_LANES)
// The same sixteen alphas at a time by byte shuffles.
[[gnu::target("ssse3")]] void tripleAlphaSsse3(const std::uint8_t* a, std::uint8_t* out,
                                               std::size_t count) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    std::size_t x = 0;
    for (; x + 16 <= count; x += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
        auto* o = reinterpret_cast<__m128i*>(out + 3 * x);
        _mm_storeu_si128(o, _mm_shuffle_epi8(v, first));
        _mm_storeu_si128(o + 1, _mm_shuffle_epi8(v, second));
        _mm_storeu_si128(o + 2, _mm_shuffle_epi8(v, third));
    }
    tripleAlphaPortable(a + x, out + 3 * x, count - x);
}
#endif

using TripleAlpha = void (*)(const std::uint8_t*, std::uint8_t*, std::size_t);

TripleAlpha tripleAlphaFor(VectorLevel level) {
#if defined(QUORIX_X86_LANES)
    if (level != VectorLevel::Portable)
        return tripleAlphaSsse3;
#else
    (void)level;
#endif
    return tripleAlphaPortable;
}

const TripleAlpha kTripleAlpha = tripleAlphaFor(vectorLevel());

}  // namespace

CornerCoverage::CornerCoverage(const RoundedBox& box, const CornerCoverage& known)
    : box_(box), antiAlias_(known.antiAlias_) {
    if (box.radius == known.box_.radius) {
        quarter_ = known.quarter_;
    } else {
        *this = CornerCoverage(box, known.antiAlias_);
    }
}

CornerCoverage::CornerCoverage(const RoundedBox& box, bool antiAlias)
    : box_(box), antiAlias_(antiAlias) {
    const int rho = box.radius;
    quarter_.resize(static_cast<std::size_t>(rho) * static_cast<std::size_t>(rho));
    // The top-left corner, from its centre outward.
    for (int j = 0; j < rho; ++j) {
        for (int i = 0; i < rho; ++i) {
            const int x = box.box.Left + rho - 1 - i;
            const int y = box.box.Top + rho - 1 - j;
            quarter_[static_cast<std::size_t>(j) * static_cast<std::size_t>(rho) +
                     static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(coverageOfCount(boxCoverageCount(box, x, y, antiAlias)));
        }
    }
}

RoundedBox outlineBox(const ShapeGeometry& g) {
    return RoundedBox{Rect{g.x0, g.y0, g.x0 + g.w + 1, g.y0 + g.h + 1}, g.D >= 1 ? g.R : 0};
}

int boxCoverageCount(const RoundedBox& rb, int x, int y, bool antiAlias) {
    const Rect& b = rb.box;
    if (x < b.Left || x >= b.Right || y < b.Top || y >= b.Bottom)
        return 0;
    const int rho = rb.radius;
    int cx;
    int cy;
    if (x < b.Left + rho) {
        cx = b.Left + rho;
    } else if (x >= b.Right - rho) {
        cx = b.Right - rho;
    } else {
        return 256;
    }
    if (y < b.Top + rho) {
        cy = b.Top + rho;
    } else if (y >= b.Bottom - rho) {
        cy = b.Bottom - rho;
    } else {
        return 256;
    }
    // In 1/32 pixel: the pixel spans [32x, 32x + 32), its sub-sample centres lie at 32x + 2i + 1.
    const std::int64_t limit = std::int64_t{32 * std::int64_t{rho}} * (32 * std::int64_t{rho});
    const std::int64_t left = 32 * (std::int64_t{x} - cx);
    const std::int64_t top = 32 * (std::int64_t{y} - cy);
    auto within = [limit](std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy <= limit; };
    if (!antiAlias)
        return within(left + 16, top + 16) ? 256 : 0;
    // The pixel lies wholly on one side of the centre along each axis, so its nearest and
    // farthest points from the centre are two of its corners.
    const std::int64_t nearX = std::min(std::abs(left), std::abs(left + 32));
    const std::int64_t farX = std::max(std::abs(left), std::abs(left + 32));
    const std::int64_t nearY = std::min(std::abs(top), std::abs(top + 32));
    const std::int64_t farY = std::max(std::abs(top), std::abs(top + 32));
    if (within(farX, farY))
        return 256;
    if (!within(nearX, nearY))
        return 0;
    // Along a sub-sample row the distance from the centre only falls (left of the centre) or
    // only rises (right of it), so the sub-samples within form a run from one end, found by
    // bisection.
    const bool leftOfCentre = left < 0;
    int count = 0;
    for (int j = 0; j < 16; ++j) {
        const std::int64_t dy = top + 2 * j + 1;
        int lo = 0;  // the run's length lies in [lo, hi]
        int hi = 16;
        while (lo < hi) {
            const int n = (lo + hi + 1) / 2;
            // The n-th sub-sample from the near end.
            const int i = leftOfCentre ? 16 - n : n - 1;
            if (within(left + 2 * i + 1, dy)) {
                lo = n;
            } else {
                hi = n - 1;
            }
        }
        count += lo;
    }
    return count;
}

Rect outerEffectBox(const ShapeEffects& e, const ShapeGeometry& g) {
    const RoundedBox outline = outlineBox(g);
    Rect reach{};
    if (dropShadowOn(e)) {
        const ShadowBoxes s = shadowBoxes(e.dropShadow, outline);
        if (!emptyRect(s.caster.box))
            reach = unite(reach, grown(s.caster.box, s.blur));
    }
    if (glowOn(e))
        reach = unite(reach, grown(outline.box, std::clamp(e.glow.size, 0, kMaxBlur)));
    if (ringOn(e))
        reach = unite(reach, ringBoxes(e.ring, outline).outer.box);
    return reach;
}

Rect withOuterEffects(const Rect& marginBox, const ShapeEffects& effects, const ShapeGeometry& g) {
    return unite(marginBox, outerEffectBox(effects, g));
}

ShapeEffectLayers::ShapeEffectLayers(const ShapeEffects& e, const ShapeGeometry& g,
                                     bool antiAlias) {
    const RoundedBox outline = outlineBox(g);
    CoveragePlane scratch;
    // The outline's corners, worked out for the first look that needs them: a large radius
    // costs many pixels of sub-samples, which a shape without a shadow or glow never pays.
    std::optional<CornerCoverage> corners;
    // A look cast by `caster`, blurred, scaled by its opacity and left only where the outline
    // does not cover.
    auto blurredLayer = [&](const RoundedBox& caster, int blur, int opacity, ColorWord color) {
        if (!corners)
            corners.emplace(outline, antiAlias);
        const CornerCoverage& outlineCorners = *corners;
        Layer layer;
        layer.box = grown(caster.box, blur);
        layer.color = color;
        layer.alpha.reshape(layer.box.width(), layer.box.height());
        maskInto(layer.alpha, layer.box, caster, CornerCoverage(caster, outlineCorners));
        blurPlane(layer.alpha, blur, scratch);
        layer.covered[0] = Rect{outline.box.Left + outline.radius, outline.box.Top,
                                outline.box.Right - outline.radius, outline.box.Bottom};
        layer.covered[1] = Rect{outline.box.Left, outline.box.Top + outline.radius,
                                outline.box.Right, outline.box.Bottom - outline.radius};
        applyOpacity(layer.alpha, layer.box, opacity, layer.covered);
        keepOutside(layer, outline, outlineCorners);
        return layer;
    };
    if (dropShadowOn(e)) {
        const ShadowBoxes s = shadowBoxes(e.dropShadow, outline);
        if (!emptyRect(s.caster.box)) {
            beneath_.push_back(blurredLayer(s.caster, s.blur, effectPercent(e.dropShadow.opacity),
                                            e.dropShadow.color));
        }
    }
    if (glowOn(e)) {
        beneath_.push_back(blurredLayer(outline, std::clamp(e.glow.size, 0, kMaxBlur),
                                        effectPercent(e.glow.opacity), e.glow.color));
    }
    if (ringOn(e)) {
        const RingBoxes ring = ringBoxes(e.ring, outline);
        Layer layer;
        layer.box = ring.outer.box;
        layer.color = e.ring.color;
        layer.alpha.reshape(layer.box.width(), layer.box.height());
        maskInto(layer.alpha, layer.box, ring.outer, antiAlias);
        CoveragePlane hole;
        hole.reshape(layer.box.width(), layer.box.height());
        maskInto(hole, layer.box, ring.inner, antiAlias);
        for (int y = 0; y < hole.height(); ++y) {
            std::uint8_t* a = layer.alpha.row(y);
            const std::uint8_t* h = hole.row(y);
            for (int x = 0; x < hole.width(); ++x)
                a[x] = static_cast<std::uint8_t>(a[x] - h[x]);  // the hole lies within the ring
        }
        beneath_.push_back(std::move(layer));
    }
    if (innerShadowOn(e)) {
        // Everything outside the moved and shrunk outline casts the shadow. The plane reaches the
        // blur beyond the outline, so that the outline's pixels see all they depend on; beyond
        // the plane the blur counts 0, which only the margin it adds can see.
        const ShadowLook& look = e.innerShadow;
        const int blur = std::clamp(look.blur, 0, kMaxBlur);
        RoundedBox hole = grownBox(outline, -effectExtent(look.spread));
        hole.box = moved(hole.box, effectLength(look.x), effectLength(look.y));
        Layer layer;
        layer.box = grown(outline.box, blur);
        layer.color = look.color;
        layer.alpha.reshape(layer.box.width(), layer.box.height());
        maskInto(layer.alpha, layer.box, hole, antiAlias);
        for (int y = 0; y < layer.alpha.height(); ++y) {
            std::uint8_t* a = layer.alpha.row(y);
            for (int x = 0; x < layer.alpha.width(); ++x)
                a[x] = static_cast<std::uint8_t>(255 - a[x]);
        }
        blurPlane(layer.alpha, blur, scratch);
        // Limited to the outline: shadow * outline * opacity / (255 * 100), ties to even.
        CoveragePlane within;
        within.reshape(layer.box.width(), layer.box.height());
        maskInto(within, layer.box, outline, antiAlias);
        const int opacity = effectPercent(look.opacity);
        for (int y = 0; y < within.height(); ++y) {
            std::uint8_t* a = layer.alpha.row(y);
            const std::uint8_t* w = within.row(y);
            for (int x = 0; x < within.width(); ++x)
                a[x] = static_cast<std::uint8_t>(roundedQuotient(a[x] * w[x] * opacity, 25500));
        }
        inside_ = std::move(layer);
    }
}

void ShapeEffectLayers::keepOutside(Layer& layer, const RoundedBox& outline,
                                    const CornerCoverage& outlineCorners) {
    const Rect& b = outline.box;
    const int rho = outline.radius;
    const Rect& at = layer.box;
    // Inside the outline's corners' reach pixels are covered fully along a row's middle, and
    // fully across the rows between the corners (layer.covered); the corners are taken pixel by
    // pixel.
    for (int y = std::max(b.Top, at.Top); y < std::min(b.Bottom, at.Bottom); ++y) {
        std::uint8_t* row = layer.alpha.row(y - at.Top) - at.Left;
        const bool cornerRow = y < b.Top + rho || y >= b.Bottom - rho;
        const int coveredFrom = cornerRow ? b.Left + rho : b.Left;
        const int coveredTo = cornerRow ? b.Right - rho : b.Right;
        const int from = std::max(coveredFrom, at.Left);
        const int to = std::min(coveredTo, at.Right);
        if (from < to)
            std::memset(row + from, 0, static_cast<std::size_t>(to - from));
        if (!cornerRow)
            continue;
        // The corner columns: what the outline leaves uncovered, a * (255 - o) / 255 rounded.
        auto corner = [&](int a, int e) {
            for (int x = std::max(a, at.Left); x < std::min(e, at.Right); ++x) {
                const int o = outlineCorners.at(x, y);
                row[x] = static_cast<std::uint8_t>(roundedQuotient(row[x] * (255 - o), 255));
            }
        };
        corner(b.Left, std::min(b.Left + rho, b.Right));
        corner(std::max(b.Right - rho, b.Left + rho), b.Right);
    }
}

void ShapeEffectLayers::paint(const Layer& layer, Image& work, CoveragePlane& coverage) {
    layLook(layer.alpha, layer.box, layer.color, layer.covered, work, coverage);
}

void layLook(const CoveragePlane& alpha, const Rect& box, ColorWord color,
             std::span<const Rect> covered, Image& work, CoveragePlane& coverage) {
    const std::uint8_t solid[3] = {static_cast<std::uint8_t>(blueOf(color)),
                                   static_cast<std::uint8_t>(greenOf(color)),
                                   static_cast<std::uint8_t>(redOf(color))};
    const int top = std::max(box.Top, 0);
    const int bottom = std::min(box.Bottom, work.height());
    const int left = std::max(box.Left, 0);
    const int right = std::min(box.Right, work.width());
    if (left >= right)
        return;
    // A row's colour and alpha byte for byte beside its pixels' channels.
    const auto span = static_cast<std::size_t>(right - left);
    std::vector<std::uint8_t> colorBytes(3 * span);
    std::vector<std::uint8_t> alphaBytes(3 * span + 1);  // one spare byte for tripleAlpha
    for (std::size_t i = 0; i < span; ++i)
        std::memcpy(&colorBytes[3 * i], solid, 3);
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* a = alpha.row(y - box.Top) - box.Left;
        std::uint8_t* p = work.row(y);
        std::uint8_t* c = coverage.row(y);
        // composeChannel and coverOver over columns [from, to), in 16-bit steps the compiler
        // does many at a time. Alpha 0 leaves a pixel and its coverage as they are and alpha
        // 255 lays the colour and full coverage: the formulas give exactly that, so no pixel is
        // singled out.
        auto lay = [&](int from, int to) {
            if (from >= to)
                return;
            const std::size_t n = 3 * static_cast<std::size_t>(to - from);
            std::uint8_t* q = p + 3 * static_cast<std::ptrdiff_t>(from);
            const std::uint8_t* paint = colorBytes.data();
            std::uint8_t* tripled = alphaBytes.data();
            kTripleAlpha(a + from, tripled, static_cast<std::size_t>(to - from));
            for (std::size_t k = 0; k < n; ++k) {
                const auto w = static_cast<std::uint16_t>(tripled[k]);
                const auto mixed = static_cast<std::uint16_t>(
                    paint[k] * w + q[k] * static_cast<std::uint16_t>(255 - w) + 127);
                q[k] = static_cast<std::uint8_t>(mixed / 255);
            }
            for (int x = from; x < to; ++x) {
                const auto w = static_cast<std::uint16_t>(a[x]);
                const auto kept =
                    static_cast<std::uint16_t>(c[x] * static_cast<std::uint16_t>(255 - w) + 127);
                c[x] = static_cast<std::uint8_t>(w + kept / 255);
            }
        };
        // The widest run of this row known to have alpha 0 is passed over.
        int skipFrom = right;
        int skipTo = right;
        for (const Rect& hole : covered) {
            if (y >= hole.Top && y < hole.Bottom && hole.Right - hole.Left > skipTo - skipFrom) {
                skipFrom = hole.Left;
                skipTo = hole.Right;
            }
        }
        lay(left, std::clamp(skipFrom, left, right));
        lay(std::clamp(skipTo, left, right), right);
    }
}

void ShapeEffectLayers::paintBeneath(Image& work, CoveragePlane& coverage) const {
    for (const Layer& layer : beneath_)
        paint(layer, work, coverage);
}

void ShapeEffectLayers::paintInside(Image& work, CoveragePlane& coverage) const {
    if (inside_)
        paint(*inside_, work, coverage);
}

EffectStableSpans effectStableSpans(const ShapeEffects& e, const ShapeGeometry& g) {
    EffectStableSpans spans{{INT_MIN, INT_MAX}, {INT_MIN, INT_MAX}};
    auto narrow = [&spans](const RoundedBox& box, int blur) {
        const Rect& b = box.box;
        spans.columns = intersect(spans.columns, stableSpanOf(b.Left, b.Right, box.radius, blur));
        spans.rows = intersect(spans.rows, stableSpanOf(b.Top, b.Bottom, box.radius, blur));
    };
    const RoundedBox outline = outlineBox(g);
    if (dropShadowOn(e)) {
        const ShadowBoxes s = shadowBoxes(e.dropShadow, outline);
        if (!emptyRect(s.caster.box))
            narrow(s.caster, s.blur);
    }
    if (glowOn(e))
        narrow(outline, std::clamp(e.glow.size, 0, kMaxBlur));
    if (ringOn(e)) {
        const RingBoxes ring = ringBoxes(e.ring, outline);
        narrow(ring.outer, 0);
        if (!emptyRect(ring.inner.box))
            narrow(ring.inner, 0);
    }
    if (innerShadowOn(e)) {
        const ShadowLook& look = e.innerShadow;
        RoundedBox hole = grownBox(outline, -effectExtent(look.spread));
        hole.box = moved(hole.box, effectLength(look.x), effectLength(look.y));
        narrow(outline, 0);
        if (!emptyRect(hole.box))
            narrow(hole, std::clamp(look.blur, 0, kMaxBlur));
    }
    return spans;
}

}  // namespace quorix
