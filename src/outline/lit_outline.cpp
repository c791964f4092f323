#include "outline/lit_outline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "base/exact.h"
#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "outline/signed_distance.h"
#include "render/box_blur.h"
#include "render/edge_light.h"
#include "render/outline_stroke.h"
#include "render/rasteriser.h"
#include "render/shade_pixel.h"
#include "render/shape_effects.h"
#include "render/shape_geometry.h"

namespace quorix {

namespace {

Rect grownRect(const Rect& r, int by) {
    return Rect{r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

Rect movedRect(const Rect& r, int x, int y) {
    return Rect{r.Left + x, r.Top + y, r.Right + x, r.Bottom + y};
}

Rect unite(const Rect& a, const Rect& b) {
    if (!a.hasContent())
        return b;
    if (!b.hasContent())
        return a;
    return Rect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
                std::max(a.Bottom, b.Bottom)};
}

Rect maskBox(const OutlineMask& mask) {
    return Rect{mask.left, mask.top, mask.left + mask.width(), mask.top + mask.height()};
}

// How far each part of a mask's shape reaches beyond the mask's box, in whole pixels. A pixel
// whose distance is d lies at least d - 1 pixels beyond the box (its distance is at most half a
// pixel short of its centre's, less a coverage correction under half a pixel), so what paints
// pixels up to a distance r reaches r + 1 pixels.
struct OutlineReach {
    int margin = 0;  // the shading: the outer area's band
    float strokeFrom = 0.0f;
    float strokeTo = 0.0f;
    int stroke = 0;  // the stroke beyond the outline
    int ring = 0;    // the focus ring; 0 without one
    int spread = 0;  // the drop shadow's outline grown

    explicit OutlineReach(const RenderSettings& s) {
        margin = (s.InnerArea && !s.OuterArea) ? 0 : s.Depth;
        // The stroke covers the distances the rectangle's stroke covers.
        const ShapeGeometry g = shapeGeometry(s, 0, 0, 0, 0);
        strokeFrom = g.strokeFrom;
        strokeTo = g.strokeTo;
        if (g.hasStroke())
            stroke = g.strokeOut + 1;
        const ShapeEffects& e = s.Effects;
        if (effectExtent(e.ring.width) > 0)
            ring = effectExtent(e.ring.gap) + effectExtent(e.ring.width) + 1;
        if (effectPercent(e.dropShadow.opacity) > 0)
            spread = std::max(effectLength(e.dropShadow.spread), 0) + 1;
    }

    bool hasStroke() const { return strokeTo > strokeFrom; }
    // The pixels around the box whose distances the shape reads, with one more for the normal's
    // neighbours.
    int field() const { return std::max({margin, stroke, ring, spread}) + 1; }
};

// The box of every pixel the looks around the shape paint beneath it.
Rect outerLookBox(const RenderSettings& s, const Rect& box, const OutlineReach& reach) {
    const ShapeEffects& e = s.Effects;
    Rect result{};
    if (effectPercent(e.dropShadow.opacity) > 0) {
        const int grow = std::max(effectLength(e.dropShadow.spread) + 1, 0);
        const Rect caster = movedRect(grownRect(box, grow), effectLength(e.dropShadow.x),
                                      effectLength(e.dropShadow.y));
        result = unite(result, grownRect(caster, std::clamp(e.dropShadow.blur, 0, kMaxBlur)));
    }
    if (effectPercent(e.glow.opacity) > 0)
        result = unite(result, grownRect(box, std::clamp(e.glow.size, 0, kMaxBlur)));
    if (reach.ring > 0)
        result = unite(result, grownRect(box, reach.ring));
    return result;
}

// The mask laid into a plane with `pad` empty pixels around it, the signed distances of every
// pixel of that plane, refined by the coverage, and the normals' lights worked out from them.
class DistanceField {
  public:
    // Throws MemoryBudgetExceeded or std::bad_alloc when the planes cannot be had; fails when the
    // transform refuses the plane.
    Status build(const OutlineMask& mask, int pad) {
        box_ = grownRect(maskBox(mask), pad);
        width_ = box_.width();
        height_ = box_.height();
        cover_ = CoveragePlane(width_, height_, 0);
        for (int y = 0; y < mask.height(); ++y) {
            const std::uint8_t* from = mask.coverage.row(y);
            std::copy(from, from + mask.width(), cover_.row(y + pad) + pad);
        }
        OutlineDistances distances;
        if (Status status = signedDistance(cover_, distances); !status.ok())
            return status;
        distance_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
                         0.0f);
        const std::int64_t workBytes = std::int64_t{width_} * height_ * 16;
        forEachBand(0, height_, workBytes, [&](int begin, int end) {
            for (int y = begin; y < end; ++y)
                refineRow(distances, y);
        });
        return Status::success();
    }

    const Rect& box() const { return box_; }
    // Document pixel (x, y), which must lie within box().
    float distance(int x, int y) const { return distance_[index(x - box_.Left, y - box_.Top)]; }
    // The mask's coverage at document pixel (x, y); 0 beyond box().
    int coverage(int x, int y) const {
        const int fx = x - box_.Left;
        const int fy = y - box_.Top;
        if (fx < 0 || fy < 0 || fx >= width_ || fy >= height_)
            return 0;
        return cover_.at(fx, fy);
    }

    // The angle the edge at document pixel (x, y) faces and whether it is lit by the lights
    // mirrored in the diagonal.
    struct Facing {
        float angle;
        bool mirrored;
        bool alongGrid;  // the edge runs along a row or a column of pixels
    };
    Facing facing(int x, int y) const {
        const int fx = x - box_.Left;
        const int fy = y - box_.Top;
        const int left = std::max(fx - 1, 0);
        const int right = std::min(fx + 1, width_ - 1);
        const int up = std::max(fy - 1, 0);
        const int down = std::min(fy + 1, height_ - 1);
        auto at = [this](int cx, int cy) -> double { return distance_[index(cx, cy)]; };
        const double gx = (at(right, up) + 2.0 * at(right, fy) + at(right, down)) -
                          (at(left, up) + 2.0 * at(left, fy) + at(left, down));
        const double gy = (at(left, down) + 2.0 * at(fx, down) + at(right, down)) -
                          (at(left, up) + 2.0 * at(fx, up) + at(right, up));
        // 0.0 - g turns a zero of either sign into +0, so that an edge facing straight up or
        // left takes the angle 0 and one facing down or right pi, as the rectangle's sides do.
        const bool alongGrid = gx == 0.0 || gy == 0.0;
        if (std::fabs(gy) >= std::fabs(gx))
            return {toSingle(std::atan2(0.0 - gx, 0.0 - gy)), false, alongGrid};
        return {toSingle(std::atan2(0.0 - gy, 0.0 - gx)), true, alongGrid};
    }

  private:
    std::size_t index(int fx, int fy) const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(fy) +
               static_cast<std::size_t>(fx);
    }

    void refineRow(const OutlineDistances& distances, int y) {
        const std::int32_t* squared = distances.squaredRow(y);
        const OutlineOffset* nearest = distances.nearestRow(y);
        float* out = distance_.data() + index(0, y);
        for (int x = 0; x < width_; ++x) {
            const std::int32_t s = squared[x];
            const float binary = distanceFromSquared(s);
            if (s == kNoOutline || s == -kNoOutline) {
                out[x] = binary;
                continue;
            }
            // The pair of pixels that straddles the outline along the offset: the nearest pixel
            // of the other side, q, and the pixel before it, i, one step back toward this one
            // along each axis on which the offset leans more than half its length.
            const int dx = nearest[x].dx;
            const int dy = nearest[x].dy;
            const std::int64_t length = s < 0 ? -std::int64_t{s} : s;
            const int stepX = 4 * std::int64_t{dx} * dx > length ? (dx > 0 ? 1 : -1) : 0;
            const int stepY = 4 * std::int64_t{dy} * dy > length ? (dy > 0 ? 1 : -1) : 0;
            const int q = cover_.at(x + dx, y + dy);
            const int i = cover_.at(x + dx - stepX, y + dy - stepY);
            int inside;
            int outside;
            if (s < 0) {
                inside = i >= 128 ? i : 255;
                outside = q;
            } else {
                inside = q;
                outside = i < 128 ? i : 0;
            }
            const float shift = toSingle((inside + outside - 255) / 255.0);
            out[x] = toSingle(static_cast<double>(binary) - shift);
        }
    }

    Rect box_{};
    int width_ = 0;
    int height_ = 0;
    CoveragePlane cover_;
    std::vector<float, BudgetAllocator<float>> distance_;
};

// The coverage 0..255 of the mask's outline moved outward by `grow` pixels (inward when negative)
// at a pixel of distance d: how much of the pixel lies within, 1/2 - (d - grow) clamped to 0..1,
// or by the centre alone without anti-aliasing.
int grownCoverage(float d, int grow, bool antiAlias) {
    const double beyond = static_cast<double>(d) - grow;
    if (!antiAlias)
        return beyond < 0.0 ? 255 : 0;
    const float share = toSingle(std::clamp(0.5 - beyond, 0.0, 1.0));
    return roundEven(255.0 * share);
}

// One look: its alpha plane laid in its colour.
struct LookLayer {
    Rect box{};
    CoveragePlane alpha;
    ColorWord color = 0;

    void paint(Image& work, CoveragePlane& coverage) const {
        layLook(alpha, box, color, {}, work, coverage);
    }
};

// The looks of a mask's shape besides its surface, as the rectangle's looks are made: the
// shadows and the glow cast by the mask's coverage, the ring over distances beyond the outline.
class OutlineLooks {
  public:
    // Throws MemoryBudgetExceeded or std::bad_alloc when the planes cannot be had.
    void build(const RenderSettings& s, const OutlineMask& mask, const DistanceField& field) {
        const ShapeEffects& e = s.Effects;
        const Rect box = maskBox(mask);
        CoveragePlane scratch;
        // The caster's coverage at document pixel (x, y): the mask's own, or grown by the
        // distances where it is grown or shrunk.
        auto caster = [&](int x, int y, int grow) {
            if (grow == 0)
                return field.coverage(x, y);
            const Rect& f = field.box();
            if (x < f.Left || y < f.Top || x >= f.Right || y >= f.Bottom)
                return 0;
            return grownCoverage(field.distance(x, y), grow, s.AntiAlias);
        };
        auto keepOutside = [&](LookLayer& layer) {
            for (int y = 0; y < layer.alpha.height(); ++y) {
                std::uint8_t* a = layer.alpha.row(y);
                for (int x = 0; x < layer.alpha.width(); ++x) {
                    const int o = field.coverage(x + layer.box.Left, y + layer.box.Top);
                    a[x] = static_cast<std::uint8_t>(roundedQuotient(a[x] * (255 - o), 255));
                }
            }
        };
        auto scaleBy = [](LookLayer& layer, int percent) {
            for (int y = 0; y < layer.alpha.height(); ++y) {
                std::uint8_t* a = layer.alpha.row(y);
                for (int x = 0; x < layer.alpha.width(); ++x)
                    a[x] = static_cast<std::uint8_t>(roundedQuotient(a[x] * percent, 100));
            }
        };
        // A look cast by the mask grown by `grow` and moved by (dx, dy), blurred.
        auto cast = [&](int grow, int dx, int dy, int blur, ColorWord color) {
            LookLayer layer;
            layer.box = grownRect(movedRect(grownRect(box, std::max(grow + 1, 0)), dx, dy), blur);
            layer.color = color;
            layer.alpha.reshape(layer.box.width(), layer.box.height());
            for (int y = 0; y < layer.alpha.height(); ++y) {
                std::uint8_t* a = layer.alpha.row(y);
                for (int x = 0; x < layer.alpha.width(); ++x) {
                    a[x] = static_cast<std::uint8_t>(
                        caster(x + layer.box.Left - dx, y + layer.box.Top - dy, grow));
                }
            }
            blurPlane(layer.alpha, blur, scratch);
            return layer;
        };
        if (const int opacity = effectPercent(e.dropShadow.opacity); opacity > 0) {
            const ShadowLook& look = e.dropShadow;
            LookLayer layer =
                cast(effectLength(look.spread), effectLength(look.x), effectLength(look.y),
                     std::clamp(look.blur, 0, kMaxBlur), look.color);
            scaleBy(layer, opacity);
            keepOutside(layer);
            beneath_.push_back(std::move(layer));
        }
        if (const int opacity = effectPercent(e.glow.opacity); opacity > 0) {
            LookLayer layer = cast(0, 0, 0, std::clamp(e.glow.size, 0, kMaxBlur), e.glow.color);
            scaleBy(layer, opacity);
            keepOutside(layer);
            beneath_.push_back(std::move(layer));
        }
        if (const int width = effectExtent(e.ring.width); width > 0) {
            const auto gap = static_cast<float>(effectExtent(e.ring.gap));
            LookLayer layer;
            layer.box = grownRect(box, effectExtent(e.ring.gap) + width + 1);
            layer.color = e.ring.color;
            layer.alpha.reshape(layer.box.width(), layer.box.height());
            for (int y = 0; y < layer.alpha.height(); ++y) {
                std::uint8_t* a = layer.alpha.row(y);
                for (int x = 0; x < layer.alpha.width(); ++x) {
                    const float d = field.distance(x + layer.box.Left, y + layer.box.Top);
                    a[x] = static_cast<std::uint8_t>(roundEven(
                        255.0 * strokeShare(d, gap, gap + static_cast<float>(width), s.AntiAlias)));
                }
            }
            beneath_.push_back(std::move(layer));
        }
        if (const int opacity = effectPercent(e.innerShadow.opacity); opacity > 0) {
            // Everything outside the moved and shrunk outline casts the shadow, limited to the
            // outline's coverage: shadow * coverage * opacity / (255 * 100), ties to even.
            const ShadowLook& look = e.innerShadow;
            const int blur = std::clamp(look.blur, 0, kMaxBlur);
            const int dx = effectLength(look.x);
            const int dy = effectLength(look.y);
            const int shrink = -effectExtent(look.spread);
            LookLayer layer;
            layer.box = grownRect(box, blur);
            layer.color = look.color;
            layer.alpha.reshape(layer.box.width(), layer.box.height());
            for (int y = 0; y < layer.alpha.height(); ++y) {
                std::uint8_t* a = layer.alpha.row(y);
                for (int x = 0; x < layer.alpha.width(); ++x) {
                    a[x] = static_cast<std::uint8_t>(
                        255 - caster(x + layer.box.Left - dx, y + layer.box.Top - dy, shrink));
                }
            }
            blurPlane(layer.alpha, blur, scratch);
            for (int y = 0; y < layer.alpha.height(); ++y) {
                std::uint8_t* a = layer.alpha.row(y);
                for (int x = 0; x < layer.alpha.width(); ++x) {
                    const int w = field.coverage(x + layer.box.Left, y + layer.box.Top);
                    a[x] = static_cast<std::uint8_t>(roundedQuotient(a[x] * w * opacity, 25500));
                }
            }
            inside_.push_back(std::move(layer));
        }
    }

    void paintBeneath(Image& work, CoveragePlane& coverage) const {
        for (const LookLayer& layer : beneath_)
            layer.paint(work, coverage);
    }
    void paintInside(Image& work, CoveragePlane& coverage) const {
        for (const LookLayer& layer : inside_)
            layer.paint(work, coverage);
    }

  private:
    std::vector<LookLayer> beneath_;
    std::vector<LookLayer> inside_;
};

// Shades the pixels of `area` (clipped to the picture) by their distances.
void shadeOutline(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                  const Image* texture, const DistanceField& field, const Rect& area) {
    const RenderSettings mirrored = withLightsMirrored(s);
    const float flat = flatHighlight();
    const int D = s.Depth;
    const float far = static_cast<float>(D + 1);
    const int top = std::max(area.Top, 0);
    const int bottom = std::min(area.Bottom, work.height());
    const int left = std::max(area.Left, 0);
    const int right = std::min(area.Right, work.width());
    if (left >= right || top >= bottom)
        return;
    // Lighting a pixel of the slope costs about as much as a few hundred bytes of copying.
    const std::int64_t workBytes = std::int64_t{right - left} * (bottom - top) * 64;
    forEachBand(top, bottom, workBytes, [&](int begin, int end) {
        ShadeContext ctx;
        ctx.settings = &s;
        ctx.textureWidth = texture != nullptr ? texture->width() : 0;
        for (int y = begin; y < end; ++y) {
            ctx.documentRow = work.row(y);
            if (texture != nullptr)
                ctx.textureRow = texture->row(y % texture->height());
            std::uint8_t* cover = coverage.row(y);
            auto shade = [&](int x, float shading, float highlight, float outside) {
                ShadePixel(ctx, x, shading, highlight, outside);
                if (shading >= 0.0f)
                    cover[x] = coverOver(cover[x], paintCoverage(shading, outside, s.Opacity));
            };
            for (int x = left; x < right; ++x) {
                const float d = field.distance(x, y);
                if (D < 1) {
                    if (d < 0.0f ? s.InnerArea : s.OuterArea)
                        shade(x, 1.0f, flat, 0.0f);
                    continue;
                }
                if (d < -far || d > far) {
                    if (d < 0.0f ? s.InnerArea : s.OuterArea)
                        shade(x, 1.0f, flat, 0.0f);
                    continue;
                }
                const DistanceField::Facing facing = field.facing(x, y);
                const RenderSettings& light = facing.mirrored ? mirrored : s;
                // An outline along the pixels' sides, a whole number of pixels and a half away,
                // leaves nothing to smooth: such a pixel is lit at its centre, as the
                // rectangle's straight sides are.
                const bool onGrid = facing.alongGrid && std::fmod(d + 0.5f, 1.0f) == 0.0f;
                const PixelShading p =
                    onGrid ? EdgeLight(light, facing.angle, d) : EdgeSample(light, facing.angle, d);
                shade(x, p.Shading, p.Highlight, p.OutsideWeight);
            }
        }
    });
}

// The stroke over distances [strokeFrom, strokeTo), as the rectangle's stroke is laid.
void strokeOutline(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                   const DistanceField& field, const OutlineReach& reach, const Rect& area) {
    if (!reach.hasStroke())
        return;
    const std::int32_t red = redOf(s.OutlineColor);
    const std::int32_t green = greenOf(s.OutlineColor);
    const std::int32_t blue = blueOf(s.OutlineColor);
    for (int y = std::max(area.Top, 0); y < std::min(area.Bottom, work.height()); ++y) {
        std::uint8_t* row = work.row(y);
        std::uint8_t* cover = coverage.row(y);
        for (int x = std::max(area.Left, 0); x < std::min(area.Right, work.width()); ++x) {
            const float share =
                strokeShare(field.distance(x, y), reach.strokeFrom, reach.strokeTo, s.AntiAlias);
            const float alpha = toSingle(static_cast<double>(share) * s.Opacity);
            if (!(alpha > 0.0f))
                continue;
            std::uint8_t* p = row + 3 * static_cast<std::ptrdiff_t>(x);
            p[0] = static_cast<std::uint8_t>(mixChannel(blue, p[0], alpha));
            p[1] = static_cast<std::uint8_t>(mixChannel(green, p[1], alpha));
            p[2] = static_cast<std::uint8_t>(mixChannel(red, p[2], alpha));
            cover[x] = coverOver(cover[x], roundEven(255.0 * alpha));
        }
    }
}

bool outOfRange(const Rect& r) {
    auto out = [](std::int64_t v) { return v < -kMaxShapeCoordinate || v > kMaxShapeCoordinate; };
    return out(r.Left) || out(r.Top) || out(r.Right) || out(r.Bottom);
}

// Everything worked out before the document changes: the distances and the looks.
struct PreparedOutline {
    OutlineReach reach;
    Rect shading{};  // the mask's box grown by the margin
    Rect stroked{};  // the mask's box grown by the stroke
    Rect drawn{};    // everything the shape may change; empty when nothing lies inside the mask
    bool inside = false;
    DistanceField field;
    OutlineLooks looks;
    bool prepared = false;

    PreparedOutline(const RenderSettings& s, const OutlineMask& mask)
        : reach(s), inside(hasInside(mask)) {
        const Rect box = maskBox(mask);
        shading = grownRect(box, reach.margin);
        stroked = grownRect(box, reach.stroke);
        drawn = inside ? unite(unite(shading, stroked), outerLookBox(s, box, reach))
                       : Rect{box.Left, box.Top, box.Left, box.Top};
    }

    static bool hasInside(const OutlineMask& mask) {
        for (int y = 0; y < mask.height(); ++y) {
            const std::uint8_t* row = mask.coverage.row(y);
            if (std::any_of(row, row + mask.width(), [](std::uint8_t c) { return c >= 128; }))
                return true;
        }
        return false;
    }

    // Throws MemoryBudgetExceeded or std::bad_alloc.
    Status prepare(const RenderSettings& s, const OutlineMask& mask) {
        if (!inside)
            return Status::success();
        if (Status status = field.build(mask, reach.field()); !status.ok())
            return status;
        looks.build(s, mask, field);
        prepared = true;
        return Status::success();
    }

    void paint(Image& work, CoveragePlane& coverage, const RenderSettings& s,
               const Image* texture) const {
        if (!prepared)
            return;  // nothing inside: nothing to draw
        looks.paintBeneath(work, coverage);
        shadeOutline(work, coverage, s, texture, field, shading);
        looks.paintInside(work, coverage);
        strokeOutline(work, coverage, s, field, reach, stroked);
    }
};

}  // namespace

Rect OutlineDrawnBox(const RenderSettings& settings, const OutlineMask& mask) {
    return PreparedOutline(settings, mask).drawn;
}

Status RenderOutline(Document& doc, UndoHistory& history, const RenderSettings& s,
                     const Image* texture, const OutlineMask& mask) {
    PreparedOutline prepared(s, mask);
    const Rect area = prepared.drawn;
    if (outOfRange(area))
        return Status::failure(problemOf(ProblemKind::ShapeOutsidePicture));

    StepGrowth growth;
    if (Status planned = planStep(doc, history, area, growth); !planned.ok())
        return planned;

    try {
        if (Status status = prepared.prepare(s, mask); !status.ok())
            return status;
        const bool useTexture = s.UseTexture && texture != nullptr && !texture->empty();
        beginStep(doc, history, area, growth);
        prepared.paint(doc.WorkBitmap, doc.Coverage, s, useTexture ? texture : nullptr);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::ShapeOutOfMemory));
    }
    return Status::success();
}

Status RenderOutlineOnto(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                         const Image* texture, const OutlineMask& mask) {
    PreparedOutline prepared(s, mask);
    const Rect& area = prepared.drawn;
    if (outOfRange(area))
        return Status::failure(problemOf(ProblemKind::ShapeOutsidePicture));
    if (!coverage.sameSize(work.width(), work.height()) || area.Right > work.width() ||
        area.Bottom > work.height()) {
        return Status::failure(problemOf(ProblemKind::ShapeDoesNotFit));
    }
    try {
        if (Status status = prepared.prepare(s, mask); !status.ok())
            return status;
        const bool useTexture = s.UseTexture && texture != nullptr && !texture->empty();
        prepared.paint(work, coverage, s, useTexture ? texture : nullptr);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::ShapeOutOfMemory));
    }
    return Status::success();
}

}  // namespace quorix
