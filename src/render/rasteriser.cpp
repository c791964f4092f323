#include "render/rasteriser.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/exact.h"
#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "render/edge_light.h"
#include "render/hsl.h"
#include "render/outline_stroke.h"
#include "render/row_ops.h"
#include "render/shade_pixel.h"
#include "render/shape_effects.h"
#include "render/shape_geometry.h"

namespace quorix {

namespace {

// The first x in [from, end) where `predicate`, false and then true along the range, turns
// true; `end` when it never does.
template <class Predicate>
int firstTrue(int from, int end, Predicate predicate) {
    int lo = from;
    int hi = end;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (predicate(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

bool outOfRange(int v) {
    return v < -kMaxShapeCoordinate || v > kMaxShapeCoordinate;
}

// The plain scan: every pixel of the margin box classified by the first matching rule and shaded
// on its own, its coverage laid over the pixel's with the same weights.
void referenceScan(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                   const Image* texture, const ShapeGeometry& g, const EdgeTables& t,
                   const Rect& area) {
    const int D = g.D;
    const int tl = g.radius(Corner::TopLeft);
    const int tr = g.radius(Corner::TopRight);
    const int br = g.radius(Corner::BottomRight);
    const int bl = g.radius(Corner::BottomLeft);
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
    // The top-right and bottom-left corners take their angles from the mirror image.
    const RenderSettings mirrored = withLightsMirrored(s);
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
            if (D >= 1 && dl < tl && dt < tl) {
                shadeSample(x, cornerSample(s, tl, tl - dl - 0.5, tl - dt - 0.5, 0.0));
            } else if (D >= 1 && dl < bl && db < bl) {
                shadeSample(x, cornerSample(mirrored, bl, bl - dl - 0.5, bl - db - 0.5, -kPi / 2));
            } else if (D >= 1 && dr < tr && dt < tr) {
                shadeSample(x, cornerSample(mirrored, tr, tr - dr - 0.5, tr - dt - 0.5, kPi / 2));
            } else if (D >= 1 && dr < br && db < br) {
                shadeSample(x, cornerSample(s, br, br - dr - 0.5, br - db - 0.5, kPi));
            } else if (dl < D && dl < dr && dl < db && dl < dt) {
                shade(x, t.shadeAt(Side::Left, D + dl), t.highlightAt(Side::Left, D + dl), 0.0f);
            } else if (dt < D && dt < db && dt < dr) {
                shade(x, t.shadeAt(Side::Top, D + dt), t.highlightAt(Side::Top, D + dt), 0.0f);
            } else if (db < D && db < dr) {
                shade(x, t.shadeAt(Side::Bottom, D + db), t.highlightAt(Side::Bottom, D + db),
                      0.0f);
            } else if (dr < D) {
                shade(x, t.shadeAt(Side::Right, D + dr), t.highlightAt(Side::Right, D + dr), 0.0f);
            } else if (s.InnerArea) {
                shade(x, 1.0f, flat, 0.0f);
            }
        }
    }
}

// What a corner pixel's lighting needs besides the light: a pixel whose sides lie `side` and
// `row` pixels inward from its corner's two sides has its centre at (px, py) =
// (R - side - 0.5, R - row - 0.5) from the arc's centre in every corner, so corners of one radius
// share the arc angle atan(px / py) and the distance from the arc; only the angle offset
// differs. For each row of the margin box's corner rows (row -m .. R - 1) a radius's table holds
// the sides lit one by one (those within the corner zones' limits, a run because the distance
// falls as the side grows) with their angles and distances. Above kMaxArcPoints entries in all
// (very deep shapes with large radii) the corners left without a table work them out pixel by
// pixel instead.
constexpr std::size_t kMaxArcPoints = std::size_t{1} << 20;
struct ArcPoint {
    double angle;  // atan(px / py)
    float distance;
};
struct ArcRow {
    int first;  // sides [first, end) are lit
    int end;
    std::size_t offset;  // of side `first` in points
};

// Everything a corner's lighting depends on besides the arc point and the corner: the radius,
// the geometry's margin and depth, and the settings EdgeSample reads (the mirrored lights follow
// from these). Single values are compared by their bits.
struct ArcKey {
    int R = 0;
    int m = 0;
    int D = 0;
    int depth = 0;
    bool inner = false;
    bool outer = false;
    bool antiAlias = false;
    quorix::Relief relief = quorix::Relief::Raised;
    quorix::Profile profile = quorix::Profile::Arched;
    std::array<std::uint32_t, 8> singles{};  // contrast, norm, diffuse x y z, highlight x y z
    friend bool operator==(const ArcKey&, const ArcKey&) = default;
};

ArcKey arcKey(const RenderSettings& s, const ShapeGeometry& g, int R) {
    ArcKey key;
    key.R = R;
    key.m = g.m;
    key.D = g.D;
    key.depth = s.Depth;
    key.inner = s.InnerArea;
    key.outer = s.OuterArea;
    key.antiAlias = s.AntiAlias;
    key.relief = s.Relief;
    key.profile = s.Profile;
    const float singles[8] = {s.ContrastFactor,   s.ShadeNorm,       s.DiffuseLight.x,
                              s.DiffuseLight.y,   s.DiffuseLight.z,  s.HighlightLight.x,
                              s.HighlightLight.y, s.HighlightLight.z};
    for (std::size_t i = 0; i < 8; ++i)
        key.singles[i] = std::bit_cast<std::uint32_t>(singles[i]);
    return key;
}

// A PixelShading that EdgeSample never gives (its OutsideWeight lies in 0..1): a point of a
// corner not lit yet.
constexpr PixelShading kNotLit{0.0f, 0.0f, -1.0f};

struct ArcTable {
    ArcKey key;
    std::vector<ArcRow> rows;  // by row + m
    std::vector<ArcPoint> points;
    // Per corner (in the order of Corner) each point's lighting as EdgeSample gives it for that
    // corner, kNotLit until the scan first reaches the point; empty for a corner of another
    // radius. Scanners of one render write different elements (each row lies in one band).
    std::array<std::vector<PixelShading>, 4> lit;
    // While the table is kept between renders, its memory counted against the budget.
    MemoryReservation kept;

    std::int64_t bytes() const {
        std::int64_t n = static_cast<std::int64_t>(rows.size() * sizeof(ArcRow) +
                                                   points.size() * sizeof(ArcPoint));
        for (const auto& corner : lit)
            n += static_cast<std::int64_t>(corner.size() * sizeof(PixelShading));
        return n;
    }
};

// The arc tables of the last renders with their corners' lighting, so that a shape drawn again
// with the same corners and light (dragged to another size, given another colour, the next
// button of a recipe) reads its corners' lighting instead of working it out again. A render
// takes a matching table out while it uses it and puts its tables back when its scan is done;
// renders on several threads at once each go with their own. At most kKeptArcPoints points are
// kept, the newest first, and only while the memory budget has room for them.
constexpr std::size_t kKeptArcPoints = std::size_t{1} << 18;
struct KeptArcTables {
    std::mutex mutex;
    std::vector<std::shared_ptr<ArcTable>> tables;  // oldest first
};
KeptArcTables& keptArcTables() {
    static KeptArcTables kept;
    return kept;
}

std::shared_ptr<ArcTable> takeKeptArcTable(const ArcKey& key) {
    KeptArcTables& kept = keptArcTables();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    for (auto it = kept.tables.begin(); it != kept.tables.end(); ++it) {
        if ((*it)->key == key) {
            std::shared_ptr<ArcTable> table = std::move(*it);
            kept.tables.erase(it);
            return table;
        }
    }
    return nullptr;
}

// Never throws: a table that cannot be kept is let go, and the render it served stands.
void keepArcTables(const std::vector<std::shared_ptr<ArcTable>>& tables) noexcept {
    KeptArcTables& kept = keptArcTables();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    try {
        kept.tables.reserve(kept.tables.size() + tables.size());
    } catch (const std::bad_alloc&) {
        return;
    }
    for (const auto& table : tables) {
        if (table->points.size() > kKeptArcPoints)
            continue;
        // The same table may come back from two scanners of one render.
        if (std::find(kept.tables.begin(), kept.tables.end(), table) != kept.tables.end())
            continue;
        const std::int64_t more = table->bytes() - table->kept.bytes();
        if (more > 0 && !table->kept.add(more))
            continue;
        kept.tables.push_back(table);
    }
    std::size_t total = 0;
    for (const auto& table : kept.tables)
        total += table->points.size();
    auto oldest = kept.tables.begin();
    while (total > kKeptArcPoints) {
        total -= (*oldest)->points.size();
        ++oldest;
    }
    kept.tables.erase(kept.tables.begin(), oldest);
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
        : work_(work),
          coverage_(coverage),
          s_(s),
          mirrored_(withLightsMirrored(s)),
          texture_(texture),
          g_(g),
          t_(tables) {
        ctx_.settings = &s;
        ctx_.textureWidth = texture != nullptr ? texture->width() : 0;
        prepareFlat();
        prepareFixedEdges();
        prepareCornerZones();
        prepareArcTable();
    }

    // Scans the rows of `area`: in bands when the work is large enough, band i with scanner i,
    // where scanner 0 is this one and scanner k is helpers[k - 1], copies made before the
    // document changed. Each scanner keeps the rows it is on, so bands need their own.
    void run(const Rect& area, std::vector<FastScan>& helpers) {
        const int xs = std::max(area.Left, 0);
        const int xe = area.Right;
        const int top = std::max(area.Top, 0);
        // A pixel is read and written with its coverage.
        const std::int64_t workBytes =
            std::int64_t{std::max(xe - xs, 0)} * std::max(area.Bottom - top, 0) * 8;
        std::atomic<int> nextScanner{0};
        forEachBand(
            top, area.Bottom, workBytes,
            [&](int begin, int end) {
                const int k = nextScanner.fetch_add(1);
                FastScan& scan = k == 0 ? *this : helpers[static_cast<std::size_t>(k - 1)];
                for (int y = begin; y < end; ++y) {
                    scan.ctx_.documentRow = scan.work_.row(y);
                    scan.coverRow_ = scan.coverage_.row(y);
                    if (scan.texture_ != nullptr)
                        scan.ctx_.textureRow = scan.texture_->row(y % scan.texture_->height());
                    scan.scanRow(y - scan.g_.y0, xs, xe);
                }
            },
            static_cast<int>(helpers.size()) + 1);
        keepArcTables(arcTables_);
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
        const int db = g_.h - dt;
        // The corners the row's two ends lie in, if any. The minimum size keeps the corners
        // apart, so a row meets at most one corner at each end.
        using enum Corner;
        auto rowCorner = [&](Corner top, Corner bottom) -> std::optional<Corner> {
            if (D >= 1 && dt < g_.radius(top))
                return top;
            if (D >= 1 && db < g_.radius(bottom))
                return bottom;
            return std::nullopt;
        };
        const std::optional<Corner> left = rowCorner(TopLeft, BottomLeft);
        const std::optional<Corner> right = rowCorner(TopRight, BottomRight);
        int leftEnd = xs;
        int rightBegin = xe;
        if (left) {
            const int R = g_.radius(*left);
            const bool top = *left == TopLeft;
            leftEnd = std::clamp(g_.x0 + R, xs, xe);
            cornerColumns(xs, leftEnd, true, *left, top ? dt : db, top ? 0.0 : -kPi / 2);
        }
        if (right) {
            const int R = g_.radius(*right);
            const bool top = *right == TopRight;
            rightBegin = std::clamp(g_.x0 + g_.w - R + 1, leftEnd, xe);
            cornerColumns(rightBegin, xe, false, *right, top ? dt : db, top ? kPi / 2 : kPi);
        }
        // Straight part: the bands within D of the left and right sides are classified pixel by
        // pixel; between them every pixel of the row takes the same rule.
        const int bandLeftEnd = std::clamp(g_.x0 + D, leftEnd, rightBegin);
        const int middleEnd = std::clamp(g_.x0 + g_.w - D + 1, bandLeftEnd, rightBegin);
        for (int x = leftEnd; x < bandLeftEnd; ++x)
            straightPixel(x, dt, db);
        if (dt < D && dt < db) {
            edgeRun(bandLeftEnd, middleEnd, Side::Top, D + dt);
        } else if (db < D) {
            edgeRun(bandLeftEnd, middleEnd, Side::Bottom, D + db);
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
            edgePixel(x, Side::Left, D + dl);
        } else if (dt < D && dt < db && dt < dr) {
            edgePixel(x, Side::Top, D + dt);
        } else if (db < D && db < dr) {
            edgePixel(x, Side::Bottom, D + db);
        } else if (dr < D) {
            edgePixel(x, Side::Right, D + dr);
        } else if (s_.InnerArea) {
            fillFlat(x, x + 1);
        }
    }

    void edgePixel(int x, Side side, int k) {
        if (fixedEdges_) {
            const Fixed& f = fixed_[static_cast<std::size_t>(side)][static_cast<std::size_t>(k)];
            if (f.paint) {
                std::memcpy(pixel(x), f.bgr, 3);
                coverRow_[x] = 255;
            }
            return;
        }
        shade(x, t_.shadeAt(side, k), t_.highlightAt(side, k), 0.0f);
    }

    // ShadePixel and the coverage of its paint.
    void shade(int x, float shading, float highlight, float outside) {
        ShadePixel(ctx_, x, shading, highlight, outside);
        if (shading >= 0.0f)
            coverRow_[x] = coverOver(coverRow_[x], paintCoverage(shading, outside, s_.Opacity));
    }

    // shade() for a corner pixel. With a plain surface at full opacity the opacity mix gives the
    // surface colour whatever lies beneath, so its stretch to mid lightness, worked out once,
    // stands for ShadePixel's per pixel; the rest is ShadePixel's arithmetic step for step.
    void shadeCorner(int x, const PixelShading& p) {
        if (!fixedEdges_) {
            shade(x, p.Shading, p.Highlight, p.OutsideWeight);
            return;
        }
        if (!(p.Shading >= 0.0f))
            return;
        std::uint8_t* px = pixel(x);
        Rgb c = surface_;
        if (p.Shading != 1.0f) {
            const Rgb previous{px[2], px[1], px[0]};
            c = surfaceAtMid_;
            ApplyLightness(
                c, std::min(roundEven(surfaceLightness_ * static_cast<double>(p.Shading)), 2400));
            const double outside = p.OutsideWeight;
            const double inside = 1.0 - outside;
            c = {roundEven(inside * c.red + previous.red * outside),
                 roundEven(inside * c.green + previous.green * outside),
                 roundEven(inside * c.blue + previous.blue * outside)};
        }
        const std::int32_t gloss = glossSteps(p.Highlight, s_.Gloss);
        px[0] = static_cast<std::uint8_t>(std::min(c.blue + gloss, 255));
        px[1] = static_cast<std::uint8_t>(std::min(c.green + gloss, 255));
        px[2] = static_cast<std::uint8_t>(std::min(c.red + gloss, 255));
        coverRow_[x] =
            coverOver(coverRow_[x], paintCoverage(p.Shading, p.OutsideWeight, s_.Opacity));
    }

    void edgeRun(int a, int b, Side side, int k) {
        if (a >= b)
            return;
        if (fixedEdges_) {
            const Fixed& f = fixed_[static_cast<std::size_t>(side)][static_cast<std::size_t>(k)];
            if (f.paint) {
                fillColour(a, b, f.bgr);
                std::memset(coverRow_ + a, 255, static_cast<std::size_t>(b - a));
            }
            return;
        }
        for (int x = a; x < b; ++x)
            edgePixel(x, side, k);
    }

    // Columns [a, b) of a corner's row; `row` is the row's side distance from the corner's top or
    // bottom side. `left`: the corner joins the left side, where the distance from the arc falls
    // as x grows; on the right side it rises.
    // The top-right and bottom-left corners take their angles from the mirror image in the
    // diagonal, and so their light from mirrored_.
    const RenderSettings& cornerLight(bool left, double angleOffset) const {
        const bool top = angleOffset == 0.0 || angleOffset == kPi / 2;
        return left == top ? s_ : mirrored_;
    }

    void cornerColumns(int a, int b, bool left, Corner corner, int row, double angleOffset) {
        if (a >= b)
            return;
        const int table = cornerTable_[static_cast<std::size_t>(corner)];
        if (table >= 0) {
            arcColumns(a, b, left, *arcTables_[static_cast<std::size_t>(table)], corner, row,
                       angleOffset);
            return;
        }
        const int R = g_.radius(corner);
        const double py = R - row - 0.5;
        auto px = [&](int x) {
            const int side = left ? x - g_.x0 : g_.w - (x - g_.x0);
            return R - side - 0.5;
        };
        auto distance = [&](int x) { return cornerDistance(R, px(x), py); };
        auto low = [&](int x) { return distance(x) < lowLimit_; };
        auto high = [&](int x) { return distance(x) > highLimit_; };
        auto firstWhere = [b](int from, auto predicate) { return firstTrue(from, b, predicate); };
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
            shadeCorner(x, cornerSample(cornerLight(left, angleOffset), R, px(x), py, angleOffset));
        }
        zone(left ? lowZone_ : highZone_, q, b);
    }

    // cornerColumns with the arc table: the lit columns and their angles and distances come from
    // the row's entry, the same for all four corners; each point's lighting is worked out once
    // for the corner and read from the table after that.
    void arcColumns(int a, int b, bool left, ArcTable& table, Corner corner, int row,
                    double angleOffset) {
        const ArcRow& r = table.rows[static_cast<std::size_t>(row + g_.m)];
        // Sides [r.first, r.end) are lit; x = x0 + side on the left, x0 + w - side on the right.
        int p;
        int q;
        if (left) {
            p = std::clamp(g_.x0 + r.first, a, b);
            q = std::clamp(g_.x0 + r.end, p, b);
        } else {
            p = std::clamp(g_.x0 + g_.w - r.end + 1, a, b);
            q = std::clamp(g_.x0 + g_.w - r.first + 1, p, b);
        }
        zone(left ? highZone_ : lowZone_, a, p);
        const RenderSettings& light = cornerLight(left, angleOffset);
        PixelShading* lit = table.lit[static_cast<std::size_t>(corner)].data();
        for (int x = p; x < q; ++x) {
            const int side = left ? x - g_.x0 : g_.w - (x - g_.x0);
            const std::size_t i = r.offset + static_cast<std::size_t>(side - r.first);
            if (lit[i].OutsideWeight < 0.0f) {
                const ArcPoint& point = table.points[i];
                lit[i] = EdgeSample(light, toSingle(point.angle + angleOffset), point.distance);
            }
            shadeCorner(x, lit[i]);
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
            case FlatMode::ChannelTable:
                mixRun(pixel(a), static_cast<std::size_t>(b - a), *flatMix_);
                return;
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
            case FlatMode::PerPixel: {
                const int width = ctx_.textureWidth;
                int column = a % width;
                for (int x = a; x < b;) {
                    const int n = std::min(width - column, b - x);
                    mixTextureRun(pixel(x), ctx_.textureRow + 3 * static_cast<std::size_t>(column),
                                  static_cast<std::size_t>(n), *flatMix_);
                    x += n;
                    column = 0;
                }
                return;
            }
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
        coverRun(coverRow_ + a, static_cast<std::size_t>(b - a), flatCoverage_);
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
        const bool opaque = s_.Opacity == 1.0f;
        const bool noGloss = glossSteps(flatHighlight_, s_.Gloss) == 0;
        if (texture_ != nullptr) {
            flatMode_ = opaque && noGloss ? FlatMode::TextureCopy : FlatMode::PerPixel;
            // Each texel mixed over the pixel beneath, as ShadePixel does for a flat pixel.
            flatMix_.emplace(0, 0, 0, s_.Opacity, glossSteps(flatHighlight_, s_.Gloss));
            return;
        }
        if (opaque) {
            std::uint8_t previous[3] = {0, 0, 0};
            std::memcpy(flatColour_, probe(previous, nullptr, 1.0f, flatHighlight_), 3);
            flatMode_ = FlatMode::Colour;
            return;
        }
        // Without a texture each channel of the result depends on that channel beneath only.
        flatMix_.emplace(blueOf(s_.SurfaceColor), greenOf(s_.SurfaceColor), redOf(s_.SurfaceColor),
                         s_.Opacity, glossSteps(flatHighlight_, s_.Gloss));
        bool identity = true;
        for (int v = 0; v < 256; ++v) {
            for (int c = 0; c < 3; ++c)
                identity = identity && flatMix_->table[c][v] == v;
        }
        flatMode_ = identity ? FlatMode::Skip : FlatMode::ChannelTable;
    }

    // With a plain surface at full opacity a straight-edge pixel's colour depends on its table
    // entry alone.
    void prepareFixedEdges() {
        fixedEdges_ = texture_ == nullptr && s_.Opacity == 1.0f;
        if (!fixedEdges_)
            return;
        surface_ = {redOf(s_.SurfaceColor), greenOf(s_.SurfaceColor), blueOf(s_.SurfaceColor)};
        surfaceAtMid_ = surface_;
        surfaceLightness_ = NormalizeLightness(surfaceAtMid_);
        for (std::size_t side = 0; side < 4; ++side) {
            const auto n = t_.shade[side].size();
            fixed_[side].resize(n);
            for (std::size_t k = 0; k < n; ++k)
                fix(fixed_[side][k], t_.shade[side][k], t_.highlight[side][k]);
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

    // One table per radius among the corners, shared by the corners of that radius: one kept
    // from an earlier render when its key matches, else a new one.
    void prepareArcTable() {
        try {
            std::size_t total = 0;
            for (std::size_t corner = 0; corner < 4; ++corner) {
                const int R = g_.radius(static_cast<Corner>(corner));
                const ArcKey key = arcKey(s_, g_, R);
                for (std::size_t k = 0; k < arcTables_.size(); ++k) {
                    if (arcTables_[k]->key == key)
                        cornerTable_[corner] = static_cast<int>(k);
                }
                if (cornerTable_[corner] < 0) {
                    std::shared_ptr<ArcTable> table = takeKeptArcTable(key);
                    if (table == nullptr) {
                        table = std::make_shared<ArcTable>();
                        if (!fillArcTable(R, *table, total))
                            continue;
                        table->key = key;
                    } else {
                        total += table->points.size();
                    }
                    cornerTable_[corner] = static_cast<int>(arcTables_.size());
                    arcTables_.push_back(std::move(table));
                }
                ArcTable& table = *arcTables_[static_cast<std::size_t>(cornerTable_[corner])];
                if (table.lit[corner].empty())
                    table.lit[corner].assign(table.points.size(), kNotLit);
            }
        } catch (const std::bad_alloc&) {
            arcTables_.clear();  // the corners do without them
            cornerTable_ = {-1, -1, -1, -1};
        }
    }

    // Fills `table` for radius R and adds its points to `total`; false, with no table, when the
    // radius needs none or the points would pass kMaxArcPoints in all.
    bool fillArcTable(int R, ArcTable& table, std::size_t& total) {
        const int m = g_.m;
        if (g_.D < 1 || R < 1)
            return false;
        const std::size_t before = total;
        std::vector<ArcRow> rows(static_cast<std::size_t>(R + m));
        for (int row = -m; row < R; ++row) {
            const double py = R - row - 0.5;
            auto distance = [&](int side) { return cornerDistance(R, R - side - 0.5, py); };
            auto firstWhere = [R](int from, auto predicate) {
                return firstTrue(from, R, predicate);
            };
            ArcRow& r = rows[static_cast<std::size_t>(row + m)];
            r.first = firstWhere(-m, [&](int side) { return !(distance(side) > highLimit_); });
            r.end = firstWhere(r.first, [&](int side) { return distance(side) < lowLimit_; });
            r.offset = total - before;
            total += static_cast<std::size_t>(r.end - r.first);
            if (total > kMaxArcPoints) {
                total = before;
                return false;
            }
        }
        std::vector<ArcPoint> points(total - before);
        for (int row = -m; row < R; ++row) {
            const double py = R - row - 0.5;
            const ArcRow& r = rows[static_cast<std::size_t>(row + m)];
            for (int side = r.first; side < r.end; ++side) {
                const double px = R - side - 0.5;
                points[r.offset + static_cast<std::size_t>(side - r.first)] = {
                    std::atan(px / py), cornerDistance(R, px, py)};
            }
        }
        table.rows = std::move(rows);
        table.points = std::move(points);
        return true;
    }

    Image& work_;
    CoveragePlane& coverage_;
    std::uint8_t* coverRow_ = nullptr;
    const RenderSettings& s_;
    const RenderSettings mirrored_;  // s_ with its lights mirrored in the diagonal
    const Image* texture_;
    const ShapeGeometry& g_;
    const EdgeTables& t_;
    ShadeContext ctx_;

    float flatHighlight_ = 0.0f;
    FlatMode flatMode_ = FlatMode::PerPixel;
    std::uint8_t flatColour_[3] = {};
    std::optional<FlatMix> flatMix_;  // the flat area's rule with ChannelTable and PerPixel
    std::int32_t flatCoverage_ = 0;

    bool fixedEdges_ = false;
    std::array<std::vector<Fixed>, 4> fixed_;  // indexed by Side
    // With fixedEdges_: the surface colour, the same stretched to mid lightness, and its
    // lightness as NormalizeLightness gives them.
    Rgb surface_;
    Rgb surfaceAtMid_;
    std::int32_t surfaceLightness_ = 0;

    float lowLimit_ = 0.0f;
    float highLimit_ = 0.0f;
    Zone lowZone_ = Zone::Skip;
    Zone highZone_ = Zone::Skip;

    // Shared with the helper scanners of the render, which light their own rows' points.
    std::vector<std::shared_ptr<ArcTable>> arcTables_;
    // Per corner (in the order of Corner) its table in arcTables_; -1: it goes without.
    std::array<int, 4> cornerTable_ = {-1, -1, -1, -1};
};

// Geometry, tables, the undo step and the growth of UsedRect and the image, then the scan.
// `prepareScan` gives the scan of an area for the document's image and coverage; it may allocate
// and is called before the document changes.
template <class PrepareScan>
Status renderWithScan(Document& doc, UndoHistory& history, const RenderSettings& s,
                      const Image* texture, int x1, int y1, int x2, int y2,
                      PrepareScan prepareScan) {
    if (outOfRange(x1) || outOfRange(y1) || outOfRange(x2) || outOfRange(y2)) {
        return Status::failure(problemOf(ProblemKind::ShapeOutsidePicture));
    }
    const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);

    // The margin box, half-open, where the surface is shaded, and the box of everything drawn
    // (the stroke and the looks beyond the outline): the undo area.
    const Rect marginBox{g.x0 - g.m, g.y0 - g.m, g.x0 + g.w + g.m + 1, g.y0 + g.h + g.m + 1};
    const Rect area = withOuterEffects(shapeDrawnBox(g), s.Effects, g);

    StepGrowth growth;
    if (Status planned = planStep(doc, history, area, growth); !planned.ok())
        return planned;

    try {
        const EdgeTables tables(s, g.D);
        const bool useTexture = s.UseTexture && texture != nullptr && !texture->empty();
        // Everything the scan needs is had before the document changes, so that running out of
        // memory changes nothing.
        auto scanArea =
            prepareScan(doc.WorkBitmap, doc.Coverage, s, useTexture ? texture : nullptr, g, tables);
        const ShapeEffectLayers effects(s.Effects, g, s.AntiAlias);
        beginStep(doc, history, area, growth);
        effects.paintBeneath(doc.WorkBitmap, doc.Coverage);
        scanArea(marginBox);
        effects.paintInside(doc.WorkBitmap, doc.Coverage);
        strokeOutline(doc.WorkBitmap, doc.Coverage, s, g, area);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::ShapeOutOfMemory));
    }
    return Status::success();
}

}  // namespace

Status planStep(const Document& doc, UndoHistory& history, const Rect& area, StepGrowth& growth) {
    Rect used = doc.UsedRect;
    if (area.hasContent()) {
        used.Left = std::max(std::min(used.Left, area.Left), 0);
        used.Right = std::max(used.Right, area.Right);
        used.Top = std::max(std::min(used.Top, area.Top), 0);
        used.Bottom = std::max(used.Bottom, area.Bottom);
    }
    const int newWidth =
        used.Right > kMinimumDocumentSide ? documentSide(used.Right) : doc.WorkBitmap.width();
    const int newHeight =
        used.Bottom > kMinimumDocumentSide ? documentSide(used.Bottom) : doc.WorkBitmap.height();
    if (!imageSizeAllowed(newWidth, newHeight) || !imageSizeAllowed(area.width(), area.height())) {
        // The larger of the grown picture and the undo area is the size that was refused.
        const bool grown = !imageSizeAllowed(newWidth, newHeight);
        Problem problem = problemOf(ProblemKind::ShapeTooLarge);
        problem.width = grown ? newWidth : area.width();
        problem.height = grown ? newHeight : area.height();
        problem.limit = kMaxImageBytes;
        return Status::failure(std::move(problem));
    }

    // The undo record and, when the picture grows, its new image must fit the memory budget,
    // each with its coverage (one byte a pixel beside three); the oldest undo records make way.
    // Large blocks are held in whole huge pages, which the budget counts.
    auto held = [](std::int64_t width, std::int64_t height) {
        const auto pixels = static_cast<std::size_t>(width * height);
        return static_cast<std::int64_t>(pixelBlockHeld(pixels * 3) + pixelBlockHeld(pixels));
    };
    const std::int64_t grownBytes =
        newWidth != doc.WorkBitmap.width() || newHeight != doc.WorkBitmap.height()
            ? held(newWidth, newHeight)
            : 0;
    const std::int64_t needed = held(area.width(), area.height()) + grownBytes;
    if (memoryAvailable() < needed)
        forgetCornerLighting();
    if (!history.MakeRoom(needed))
        return Status::failure(overMemoryLimit(needed));
    growth = StepGrowth{used, newWidth, newHeight};
    return Status::success();
}

void beginStep(Document& doc, UndoHistory& history, const Rect& area, const StepGrowth& growth) {
    history.PushUndo(area, doc);
    try {
        // The coverage is had first, so that a failure to grow the image changes nothing.
        CoveragePlane coverage = doc.Coverage.sameSize(growth.width, growth.height)
                                     ? CoveragePlane()
                                     : doc.Coverage.resized(growth.width, growth.height);
        doc.WorkBitmap.resize(growth.width, growth.height, doc.BackColor);
        if (!doc.Coverage.sameSize(growth.width, growth.height))
            doc.Coverage = std::move(coverage);
    } catch (const std::bad_alloc&) {
        history.DropNewest();
        throw;
    }
    doc.UsedRect = growth.used;
}

Status RenderShape(Document& doc, UndoHistory& history, const RenderSettings& s,
                   const Image* texture, int x1, int y1, int x2, int y2) {
    return renderWithScan(doc, history, s, texture, x1, y1, x2, y2,
                          [](Image& work, CoveragePlane& coverage, const RenderSettings& settings,
                             const Image* tex, const ShapeGeometry& g, const EdgeTables& tables) {
                              // One scanner for each thread beyond the calling one.
                              FastScan scan(work, coverage, settings, tex, g, tables);
                              std::vector<FastScan> helpers(
                                  static_cast<std::size_t>(workerThreads() - 1), scan);
                              return [scan = std::move(scan), helpers = std::move(helpers)](
                                         const Rect& area) mutable { scan.run(area, helpers); };
                          });
}

Status RenderShapeReference(Document& doc, UndoHistory& history, const RenderSettings& s,
                            const Image* texture, int x1, int y1, int x2, int y2) {
    return renderWithScan(doc, history, s, texture, x1, y1, x2, y2,
                          [](Image& work, CoveragePlane& coverage, const RenderSettings& settings,
                             const Image* tex, const ShapeGeometry& g, const EdgeTables& tables) {
                              return [&work, &coverage, &settings, tex, &g,
                                      &tables](const Rect& area) {
                                  referenceScan(work, coverage, settings, tex, g, tables, area);
                              };
                          });
}

void forgetCornerLighting() {
    std::vector<std::shared_ptr<ArcTable>> forgotten;  // freed outside the lock
    KeptArcTables& kept = keptArcTables();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    forgotten.swap(kept.tables);
}

Rect ShapeMarginBox(const RenderSettings& s, int x1, int y1, int x2, int y2) {
    const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);
    return withOuterEffects(shapeDrawnBox(g), s.Effects, g);
}

Status RenderShapeOnto(Image& work, CoveragePlane& coverage, const RenderSettings& s,
                       const Image* texture, int x1, int y1, int x2, int y2) {
    if (outOfRange(x1) || outOfRange(y1) || outOfRange(x2) || outOfRange(y2)) {
        return Status::failure(problemOf(ProblemKind::ShapeOutsidePicture));
    }
    const Rect area = ShapeMarginBox(s, x1, y1, x2, y2);
    if (!coverage.sameSize(work.width(), work.height()) || area.Right > work.width() ||
        area.Bottom > work.height()) {
        return Status::failure(problemOf(ProblemKind::ShapeDoesNotFit));
    }
    try {
        const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);
        const EdgeTables tables(s, g.D);
        const bool useTexture = s.UseTexture && texture != nullptr && !texture->empty();
        FastScan scan(work, coverage, s, useTexture ? texture : nullptr, g, tables);
        std::vector<FastScan> helpers(static_cast<std::size_t>(workerThreads() - 1), scan);
        const ShapeEffectLayers effects(s.Effects, g, s.AntiAlias);
        effects.paintBeneath(work, coverage);
        scan.run(Rect{g.x0 - g.m, g.y0 - g.m, g.x0 + g.w + g.m + 1, g.y0 + g.h + g.m + 1}, helpers);
        effects.paintInside(work, coverage);
        strokeOutline(work, coverage, s, g, area);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::ShapeOutOfMemory));
    }
    return Status::success();
}

}  // namespace quorix
