#include "render/rasteriser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "base/exact.h"
#include "base/memory_budget.h"
#include "render/edge_light.h"
#include "render/shade_pixel.h"
#include "render/shape_geometry.h"

namespace quorix {

namespace {

bool outOfRange(int v) {
    return v < -kMaxShapeCoordinate || v > kMaxShapeCoordinate;
}

// The plain scan: every pixel of the margin box classified by the first matching rule and shaded
// on its own, its coverage laid over the pixel's with the same weights.
void referenceScan(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                   const Image* texture, const ShapeGeometry& g, const EdgeTables& t,
                   const Rect& area) {
    const int D = g.D;
    const int R = g.R;
    const float flat = flatHighlight();
    ShadeContext ctx;
    ctx.settings = &s;
    ctx.textureWidth = texture != nullptr ? texture->width() : 0;
    std::uint8_t* cover = nullptr;
    auto shade = [&](int x, float shading, float highlight, float outside) {
        ShadePixel(ctx, x, shading, highlight, outside);
        if (shading >= 0.0f)
            cover[x] = coverOver(cover[x], paintCoverage(shading, outside, s.Opacity));
    };
    auto shadeSample = [&](int x, const PixelShading& p) {
        shade(x, p.Shading, p.Highlight, p.OutsideWeight);
    };
    for (int y = std::max(area.Top, 0); y < area.Bottom; ++y) {
        ctx.documentRow = work.row(y);
        cover = coverage.row(y);
        if (texture != nullptr)
            ctx.textureRow = texture->row(y % texture->height());
        const int dt = y - g.y0;
        const int db = g.h - dt;
        for (int x = std::max(area.Left, 0); x < area.Right; ++x) {
            const int dl = x - g.x0;
            const int dr = g.w - dl;
            if (D >= 1 && dl < R && dt < R) {
                shadeSample(x, cornerSample(s, R, R - dl - 0.5, R - dt - 0.5, 0.0));
            } else if (D >= 1 && dl < R && db < R) {
                shadeSample(x, cornerSample(s, R, R - dl - 0.5, R - db - 0.5, -kPi / 2));
            } else if (D >= 1 && dr < R && dt < R) {
                shadeSample(x, cornerSample(s, R, R - dr - 0.5, R - dt - 0.5, kPi / 2));
            } else if (D >= 1 && dr < R && db < R) {
                shadeSample(x, cornerSample(s, R, R - dr - 0.5, R - db - 0.5, kPi));
            } else if (dl < D && dl < dr && dl < db && dl < dt) {
                shade(x, t.topLeftShade[D + dl], t.topLeftHighlight[D + dl], 0.0f);
            } else if (dt < D && dt < db && dt < dr) {
                shade(x, t.topLeftShade[D + dt], t.topLeftHighlight[D + dt], 0.0f);
            } else if (db < D && db < dr) {
                shade(x, t.bottomRightShade[D + db], t.bottomRightHighlight[D + db], 0.0f);
            } else if (dr < D) {
                shade(x, t.bottomRightShade[D + dr], t.bottomRightHighlight[D + dr], 0.0f);
            } else if (s.InnerArea) {
                shade(x, 1.0f, flat, 0.0f);
            }
        }
    }
}

// The scan that gives the same bytes as referenceScan with work proportional to what varies:
// the flat area is filled per run (a colour, a per-channel table or texel copies), straight edges
// take colours worked out once per table entry when the surface does not depend on the pixel
// beneath, and in a corner only the columns whose distance from the arc lies near a region
// boundary are lit one by one; the columns beyond are found per row by bisection on the distance,
// which is monotonic along a corner's row. Coverage follows each colour write: a run of one
// coverage value over the previous is a fill or a 256-entry table, like the colours.
class FastScan {
  public:
    FastScan(Image& work, CoveragePlane& coverage, const RenderSettings& s, const Image* texture,
             const ShapeGeometry& g, const EdgeTables& tables)
        : work_(work), coverage_(coverage), s_(s), texture_(texture), g_(g), t_(tables) {
        ctx_.settings = &s;
        ctx_.textureWidth = texture != nullptr ? texture->width() : 0;
        prepareFlat();
        prepareFixedEdges();
        prepareCornerZones();
    }

    void run(const Rect& area) {
        const int xs = std::max(area.Left, 0);
        const int xe = area.Right;
        for (int y = std::max(area.Top, 0); y < area.Bottom; ++y) {
            ctx_.documentRow = work_.row(y);
            coverRow_ = coverage_.row(y);
            if (texture_ != nullptr)
                ctx_.textureRow = texture_->row(y % texture_->height());
            scanRow(y - g_.y0, xs, xe);
        }
    }

  private:
    enum class FlatMode { Skip, Colour, ChannelTable, TextureCopy, PerPixel };
    enum class Zone { Skip, Flat };
    struct Fixed {
        bool paint;
        std::uint8_t bgr[3];
    };

    void scanRow(int dt, int xs, int xe) {
        const int D = g_.D;
        const int R = g_.R;
        const int db = g_.h - dt;
        const bool top = D >= 1 && dt < R;
        const bool bottom = !top && D >= 1 && db < R;
        int leftEnd = xs;
        int rightBegin = xe;
        if (top || bottom) {
            leftEnd = std::clamp(g_.x0 + R, xs, xe);
            rightBegin = std::clamp(g_.x0 + g_.w - R + 1, leftEnd, xe);
            const double py = R - (top ? dt : db) - 0.5;
            cornerColumns(xs, leftEnd, true, py, top ? 0.0 : -kPi / 2);
            cornerColumns(rightBegin, xe, false, py, top ? kPi / 2 : kPi);
        }
        // Straight part: the bands within D of the left and right sides are classified pixel by
        // pixel; between them every pixel of the row takes the same rule.
        const int bandLeftEnd = std::clamp(g_.x0 + D, leftEnd, rightBegin);
        const int middleEnd = std::clamp(g_.x0 + g_.w - D + 1, bandLeftEnd, rightBegin);
        for (int x = leftEnd; x < bandLeftEnd; ++x)
            straightPixel(x, dt, db);
        if (dt < D && dt < db) {
            edgeRun(bandLeftEnd, middleEnd, true, D + dt);
        } else if (db < D) {
            edgeRun(bandLeftEnd, middleEnd, false, D + db);
        } else if (s_.InnerArea) {
            fillFlat(bandLeftEnd, middleEnd);
        }
        for (int x = middleEnd; x < rightBegin; ++x)
            straightPixel(x, dt, db);
    }

    // Rules of the straight edges and the flat inner area for a pixel outside the corners.
    void straightPixel(int x, int dt, int db) {
        const int D = g_.D;
        const int dl = x - g_.x0;
        const int dr = g_.w - dl;
        if (dl < D && dl < dr && dl < db && dl < dt) {
            edgePixel(x, true, D + dl);
        } else if (dt < D && dt < db && dt < dr) {
            edgePixel(x, true, D + dt);
        } else if (db < D && db < dr) {
            edgePixel(x, false, D + db);
        } else if (dr < D) {
            edgePixel(x, false, D + dr);
        } else if (s_.InnerArea) {
            fillFlat(x, x + 1);
        }
    }

    void edgePixel(int x, bool topLeft, int k) {
        if (fixedEdges_) {
            const Fixed& f = (topLeft ? topLeftFixed_ : bottomRightFixed_)[k];
            if (f.paint) {
                std::memcpy(pixel(x), f.bgr, 3);
                coverRow_[x] = 255;
            }
            return;
        }
        if (topLeft) {
            shade(x, t_.topLeftShade[k], t_.topLeftHighlight[k], 0.0f);
        } else {
            shade(x, t_.bottomRightShade[k], t_.bottomRightHighlight[k], 0.0f);
        }
    }

    // ShadePixel and the coverage of its paint.
    void shade(int x, float shading, float highlight, float outside) {
        ShadePixel(ctx_, x, shading, highlight, outside);
        if (shading >= 0.0f)
            coverRow_[x] = coverOver(coverRow_[x], paintCoverage(shading, outside, s_.Opacity));
    }

    void edgeRun(int a, int b, bool topLeft, int k) {
        if (a >= b)
            return;
        if (fixedEdges_) {
            const Fixed& f = (topLeft ? topLeftFixed_ : bottomRightFixed_)[k];
            if (f.paint) {
                fillColour(a, b, f.bgr);
                std::memset(coverRow_ + a, 255, static_cast<std::size_t>(b - a));
            }
            return;
        }
        for (int x = a; x < b; ++x)
            edgePixel(x, topLeft, k);
    }

    // Columns [a, b) of a corner's row. `left`: the corner joins the left side, where the
    // distance from the arc falls as x grows; on the right side it rises.
    void cornerColumns(int a, int b, bool left, double py, double angleOffset) {
        if (a >= b)
            return;
        const int R = g_.R;
        auto px = [&](int x) {
            const int side = left ? x - g_.x0 : g_.w - (x - g_.x0);
            return R - side - 0.5;
        };
        auto distance = [&](int x) { return cornerDistance(R, px(x), py); };
        auto low = [&](int x) { return distance(x) < lowLimit_; };
        auto high = [&](int x) { return distance(x) > highLimit_; };
        // First x in [from, b) where a predicate that is false, then true, turns true.
        auto firstWhere = [b](int from, auto predicate) {
            int lo = from;
            int hi = b;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (predicate(mid)) {
                    hi = mid;
                } else {
                    lo = mid + 1;
                }
            }
            return lo;
        };
        int p;
        int q;
        if (left) {
            p = firstWhere(a, [&](int x) { return !high(x); });
            q = firstWhere(p, low);
            zone(highZone_, a, p);
        } else {
            p = firstWhere(a, [&](int x) { return !low(x); });
            q = firstWhere(p, high);
            zone(lowZone_, a, p);
        }
        for (int x = p; x < q; ++x) {
            const PixelShading sample = cornerSample(s_, R, px(x), py, angleOffset);
            shade(x, sample.Shading, sample.Highlight, sample.OutsideWeight);
        }
        zone(left ? lowZone_ : highZone_, q, b);
    }

    void zone(Zone z, int a, int b) {
        if (z == Zone::Flat)
            fillFlat(a, b);
    }

    void fillFlat(int a, int b) {
        if (a >= b)
            return;
        coverFlat(a, b);
        switch (flatMode_) {
            case FlatMode::Skip:
                return;
            case FlatMode::Colour:
                fillColour(a, b, flatColour_);
                return;
            case FlatMode::ChannelTable: {
                // Local copies: stores through a byte pointer could alias the members, which
                // would make the compiler reload them for every pixel.
                const std::uint8_t* blue = channelTable_[0];
                const std::uint8_t* green = channelTable_[1];
                const std::uint8_t* red = channelTable_[2];
                std::uint8_t* const end = pixel(b);
                for (std::uint8_t* p = pixel(a); p < end; p += 3) {
                    const std::uint8_t b0 = blue[p[0]];
                    const std::uint8_t g0 = green[p[1]];
                    const std::uint8_t r0 = red[p[2]];
                    p[0] = b0;
                    p[1] = g0;
                    p[2] = r0;
                }
                return;
            }
            case FlatMode::TextureCopy: {
                const int width = ctx_.textureWidth;
                int column = a % width;
                for (int x = a; x < b;) {
                    const int n = std::min(width - column, b - x);
                    std::memcpy(pixel(x), ctx_.textureRow + 3 * static_cast<std::size_t>(column),
                                3 * static_cast<std::size_t>(n));
                    x += n;
                    column = 0;
                }
                return;
            }
            case FlatMode::PerPixel:
                for (int x = a; x < b; ++x)
                    ShadePixel(ctx_, x, 1.0f, flatHighlight_, 0.0f);
                return;
        }
    }

    // The flat area's coverage over columns [a, b): every pixel gets the same paint coverage.
    void coverFlat(int a, int b) {
        if (flatCoverage_ == 0)
            return;
        if (flatCoverage_ == 255) {
            std::memset(coverRow_ + a, 255, static_cast<std::size_t>(b - a));
            return;
        }
        const std::uint8_t* table = flatCoverTable_;
        for (std::uint8_t* p = coverRow_ + a; p < coverRow_ + b; ++p)
            *p = table[*p];
    }

    void fillColour(int a, int b, const std::uint8_t bgr[3]) {
        std::uint8_t block[48];
        for (int i = 0; i < 16; ++i)
            std::memcpy(block + 3 * i, bgr, 3);
        std::uint8_t* p = pixel(a);
        int n = b - a;
        for (; n >= 16; n -= 16, p += 48)
            std::memcpy(p, block, 48);
        std::memcpy(p, block, 3 * static_cast<std::size_t>(n));
    }

    std::uint8_t* pixel(int x) { return ctx_.documentRow + 3 * static_cast<std::ptrdiff_t>(x); }

    // One pixel shaded by ShadePixel on its own, from a previous colour and a texel of grey v.
    std::uint8_t* probe(std::uint8_t previous[3], std::uint8_t texel[3], float shading,
                        float highlight) {
        ShadeContext c = ctx_;
        c.documentRow = previous;
        c.textureRow = texel;
        c.textureWidth = 1;
        ShadePixel(c, 0, shading, highlight, 0.0f);
        return previous;
    }

    // How the flat area is painted. It mixes the surface into the pixel beneath with the
    // opacity; its highlight adds no gloss.
    void prepareFlat() {
        flatHighlight_ = flatHighlight();
        flatCoverage_ = paintCoverage(1.0f, 0.0f, s_.Opacity);
        for (int a = 0; a < 256; ++a)
            flatCoverTable_[a] = coverOver(static_cast<std::uint8_t>(a), flatCoverage_);
        const bool opaque = s_.Opacity == 1.0f;
        const bool noGloss = glossSteps(flatHighlight_, s_.Gloss) == 0;
        if (texture_ != nullptr) {
            flatMode_ = opaque && noGloss ? FlatMode::TextureCopy : FlatMode::PerPixel;
            return;
        }
        if (opaque) {
            std::uint8_t previous[3] = {0, 0, 0};
            std::memcpy(flatColour_, probe(previous, nullptr, 1.0f, flatHighlight_), 3);
            flatMode_ = FlatMode::Colour;
            return;
        }
        // Without a texture each channel of the result depends on that channel beneath only.
        bool identity = true;
        for (int v = 0; v < 256; ++v) {
            const auto b = static_cast<std::uint8_t>(v);
            std::uint8_t previous[3] = {b, b, b};
            probe(previous, nullptr, 1.0f, flatHighlight_);
            for (int c = 0; c < 3; ++c) {
                channelTable_[c][v] = previous[c];
                identity = identity && previous[c] == b;
            }
        }
        flatMode_ = identity ? FlatMode::Skip : FlatMode::ChannelTable;
    }

    // With a plain surface at full opacity a straight-edge pixel's colour depends on its table
    // entry alone.
    void prepareFixedEdges() {
        fixedEdges_ = texture_ == nullptr && s_.Opacity == 1.0f;
        if (!fixedEdges_)
            return;
        const auto n = t_.topLeftShade.size();
        topLeftFixed_.resize(n);
        bottomRightFixed_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            fix(topLeftFixed_[k], t_.topLeftShade[k], t_.topLeftHighlight[k]);
            fix(bottomRightFixed_[k], t_.bottomRightShade[k], t_.bottomRightHighlight[k]);
        }
    }

    void fix(Fixed& f, float shading, float highlight) {
        f.paint = shading >= 0.0f;
        std::uint8_t previous[3] = {0, 0, 0};
        std::memcpy(f.bgr, probe(previous, nullptr, shading, highlight), 3);
    }

    // Distances from a corner's arc beyond which the lighting is constant. Past them a pixel is
    // neither supersampled (it lies more than one pixel from every region boundary) nor on the
    // slope, so it is flat or untouched; a pixel whose supersampling finds every sub-sample
    // outside comes out unchanged as well.
    void prepareCornerZones() {
        const float far = static_cast<float>(g_.D + 1);
        const bool inner = s_.InnerArea;
        const bool outer = s_.OuterArea;
        lowLimit_ = (outer && !inner) ? -1.0f : -far;
        highLimit_ = (inner && !outer) ? 1.0f : far;
        lowZone_ = inner ? Zone::Flat : Zone::Skip;
        highZone_ = outer ? Zone::Flat : Zone::Skip;
    }

    Image& work_;
    CoveragePlane& coverage_;
    std::uint8_t* coverRow_ = nullptr;
    const RenderSettings& s_;
    const Image* texture_;
    const ShapeGeometry& g_;
    const EdgeTables& t_;
    ShadeContext ctx_;

    float flatHighlight_ = 0.0f;
    FlatMode flatMode_ = FlatMode::PerPixel;
    std::uint8_t flatColour_[3] = {};
    std::uint8_t channelTable_[3][256] = {};
    std::int32_t flatCoverage_ = 0;
    std::uint8_t flatCoverTable_[256] = {};

    bool fixedEdges_ = false;
    std::vector<Fixed> topLeftFixed_;
    std::vector<Fixed> bottomRightFixed_;

    float lowLimit_ = 0.0f;
    float highLimit_ = 0.0f;
    Zone lowZone_ = Zone::Skip;
    Zone highZone_ = Zone::Skip;
};

// Geometry, tables, the undo step and the growth of UsedRect and the image, then the scan.
template <class Scan>
Status renderShape(Document& doc, UndoHistory& history, const RenderSettings& s,
                   const Image* texture, int x1, int y1, int x2, int y2, Scan scan) {
    if (outOfRange(x1) || outOfRange(y1) || outOfRange(x2) || outOfRange(y2)) {
        return Status::failure("The shape lies too far outside the picture.");
    }
    const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);
    const int m = g.m;

    // The margin box, half-open: the undo area.
    const Rect area{g.x0 - m, g.y0 - m, g.x0 + g.w + m + 1, g.y0 + g.h + m + 1};

    Rect used = doc.UsedRect;
    used.Left = std::min(used.Left, area.Left);
    used.Right = std::max(used.Right, area.Right);
    used.Top = std::min(used.Top, area.Top);
    used.Bottom = std::max(used.Bottom, area.Bottom);
    if (used.Left < 0)
        used.Left = 0;
    if (used.Top < 0)
        used.Top = 0;

    const int newWidth =
        used.Right > kMinimumDocumentSide ? documentSide(used.Right) : doc.WorkBitmap.width();
    const int newHeight =
        used.Bottom > kMinimumDocumentSide ? documentSide(used.Bottom) : doc.WorkBitmap.height();
    if (!imageSizeAllowed(newWidth, newHeight) || !imageSizeAllowed(area.width(), area.height())) {
        return Status::failure("The shape would make the picture too large.");
    }

    // The undo record and, when the picture grows, its new image must fit the memory budget,
    // each with its coverage (one byte a pixel beside three); the oldest undo records make way.
    const std::int64_t growth =
        newWidth != doc.WorkBitmap.width() || newHeight != doc.WorkBitmap.height()
            ? std::int64_t{newWidth} * newHeight * 4
            : 0;
    const std::int64_t needed = std::int64_t{area.width()} * area.height() * 4 + growth;
    if (!history.MakeRoom(needed))
        return Status::failure(memoryLimitMessage(needed));

    try {
        const EdgeTables tables(s, g.D);
        history.PushUndo(area, doc);
        try {
            // The coverage is had first, so that a failure to grow the image changes nothing.
            CoveragePlane coverage = doc.Coverage.sameSize(newWidth, newHeight)
                                         ? CoveragePlane()
                                         : doc.Coverage.resized(newWidth, newHeight);
            doc.WorkBitmap.resize(newWidth, newHeight, doc.BackColor);
            if (!doc.Coverage.sameSize(newWidth, newHeight))
                doc.Coverage = std::move(coverage);
        } catch (const std::bad_alloc&) {
            history.DropNewest();
            throw;
        }
        doc.UsedRect = used;
        const bool useTexture = s.UseTexture && texture != nullptr && !texture->empty();
        scan(doc.WorkBitmap, doc.Coverage, s, useTexture ? texture : nullptr, g, tables, area);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(e.what());
    } catch (const std::bad_alloc&) {
        return Status::failure("There is not enough memory for this shape.");
    }
    return Status::success();
}

}  // namespace

Status RenderShape(Document& doc, UndoHistory& history, const RenderSettings& s,
                   const Image* texture, int x1, int y1, int x2, int y2) {
    return renderShape(
        doc, history, s, texture, x1, y1, x2, y2,
        [](Image& work, CoveragePlane& coverage, const RenderSettings& settings, const Image* tex,
           const ShapeGeometry& g, const EdgeTables& tables,
           const Rect& area) { FastScan(work, coverage, settings, tex, g, tables).run(area); });
}

Status RenderShapeReference(Document& doc, UndoHistory& history, const RenderSettings& s,
                            const Image* texture, int x1, int y1, int x2, int y2) {
    return renderShape(doc, history, s, texture, x1, y1, x2, y2, referenceScan);
}

Rect ShapeMarginBox(const RenderSettings& s, int x1, int y1, int x2, int y2) {
    const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);
    return Rect{g.x0 - g.m, g.y0 - g.m, g.x0 + g.w + g.m + 1, g.y0 + g.h + g.m + 1};
}

Status RenderShapeOnto(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                       const Image* texture, int x1, int y1, int x2, int y2) {
    if (outOfRange(x1) || outOfRange(y1) || outOfRange(x2) || outOfRange(y2)) {
        return Status::failure("The shape lies too far outside the picture.");
    }
    const Rect area = ShapeMarginBox(s, x1, y1, x2, y2);
    if (!coverage.sameSize(work.width(), work.height()) || area.Right > work.width() ||
        area.Bottom > work.height()) {
        return Status::failure("The shape does not fit the image it is drawn into.");
    }
    try {
        const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);
        const EdgeTables tables(s, g.D);
        const bool useTexture = s.UseTexture && texture != nullptr && !texture->empty();
        FastScan(work, coverage, s, useTexture ? texture : nullptr, g, tables).run(area);
    } catch (const std::bad_alloc&) {
        return Status::failure("There is not enough memory for this shape.");
    }
    return Status::success();
}

}  // namespace quorix
