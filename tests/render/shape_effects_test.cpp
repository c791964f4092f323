#include "render/shape_effects.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "document/export.h"
#include "document/transparent_export.h"
#include "render/rasteriser.h"
#include "render/render_settings.h"
#include "render/undo_history.h"
#include "support/image_compare.h"

namespace quorix {
namespace {

using quorix::testing::sameImage;
using enum ShapeParameter;

constexpr ColorWord kWhite = makeColor(255, 255, 255);
constexpr ColorWord kPage = makeColor(200, 210, 220);

RenderSettings settingsWith(std::initializer_list<std::pair<ShapeParameter, int>> values) {
    RenderSettings s;
    captureRenderSettings(s, ShapeParameters::with(values));
    return s;
}

struct Drawn {
    Document doc;
    UndoHistory history;
};

void drawInto(Drawn& d, const RenderSettings& s, int x1, int y1, int x2, int y2,
              ColorWord page = kPage) {
    NewPicture(d.doc, page);
    ASSERT_TRUE(RenderShape(d.doc, d.history, s, nullptr, x1, y1, x2, y2).ok());
}

// The initial values of the effect rows draw nothing: no reach, no layers, no change to any
// byte beside a render without the rows at all.
TEST(ShapeEffects, InitialValuesDrawNothing) {
    const RenderSettings initial = settingsWith({{Radius, 8}, {Depth, 5}});
    RenderSettings bare = initial;
    bare.Effects = ShapeEffects{};
    const ShapeGeometry g = shapeGeometry(initial, 10, 12, 90, 50);
    EXPECT_FALSE(outerEffectBox(initial.Effects, g).hasContent());
    EXPECT_TRUE(ShapeEffectLayers(initial.Effects, g, true).empty());
    EXPECT_EQ(ShapeMarginBox(initial, 10, 12, 90, 50), (Rect{10, 12, 91, 51}));
    const EffectStableSpans spans = effectStableSpans(initial.Effects, g);
    EXPECT_EQ(spans.columns.first, INT_MIN);
    EXPECT_EQ(spans.rows.last, INT_MAX);
    Drawn a;
    Drawn b;
    drawInto(a, initial, 10, 12, 90, 50);
    drawInto(b, bare, 10, 12, 90, 50);
    EXPECT_TRUE(sameImage(b.doc.WorkBitmap, a.doc.WorkBitmap));
    EXPECT_TRUE(a.doc.Coverage == b.doc.Coverage);
    EXPECT_EQ(a.doc.UsedRect, b.doc.UsedRect);
}

// The outline's coverage: crisp along the sides, a quarter circle's area in each corner, and
// without anti-aliasing only whole pixels.
TEST(ShapeEffects, BoxCoverageCountsSubSamples) {
    const RoundedBox disc{{0, 0, 40, 40}, 20};
    long total = 0;
    for (int y = -1; y <= 40; ++y) {
        for (int x = -1; x <= 40; ++x) {
            const int count = boxCoverageCount(disc, x, y, true);
            ASSERT_GE(count, 0);
            ASSERT_LE(count, 256);
            total += count;
            // The four quadrants mirror one another.
            EXPECT_EQ(count, boxCoverageCount(disc, 39 - x, y, true));
            EXPECT_EQ(count, boxCoverageCount(disc, x, 39 - y, true));
            EXPECT_EQ(count, boxCoverageCount(disc, y, x, true));
            const int crisp = boxCoverageCount(disc, x, y, false);
            EXPECT_TRUE(crisp == 0 || crisp == 256);
        }
    }
    // pi * 20^2 pixels of 256 sub-samples each, within a sub-sample row around the circle.
    const double area = 3.14159265358979 * 400.0 * 256.0;
    EXPECT_NEAR(static_cast<double>(total), area, 2.0 * 3.1416 * 20 * 16);
    EXPECT_EQ(boxCoverageCount(disc, 20, 0, true), 256);   // the top side's middle
    EXPECT_EQ(boxCoverageCount(disc, 0, 0, true), 0);      // beyond the corner's arc
    EXPECT_EQ(boxCoverageCount(disc, 40, 20, true), 0);    // right of the box
    const RoundedBox square{{0, 0, 10, 10}, 0};
    EXPECT_EQ(boxCoverageCount(square, 0, 0, true), 256);
    EXPECT_EQ(boxCoverageCount(square, 9, 9, true), 256);
    EXPECT_EQ(boxCoverageCount(square, 10, 9, true), 0);
    EXPECT_EQ(coverageOfCount(0), 0);
    EXPECT_EQ(coverageOfCount(128), 128);
    EXPECT_EQ(coverageOfCount(256), 255);
}

// Each look without offset around a symmetric outline comes out symmetric across both axes.
// The corners' coverage read from one quarter is each corner pixel's own count, for every
// corner of boxes of several radii, with and without anti-aliasing; a box of the same radius
// elsewhere may take it over, one of another radius works out its own.
TEST(ShapeEffects, CornerCoverageIsEveryCornerPixelsOwn) {
    for (const bool antiAlias : {true, false}) {
        for (const int radius : {1, 2, 5, 12, 31}) {
            const RoundedBox box{Rect{-7, 11, -7 + 2 * radius + 9, 11 + 2 * radius + 4}, radius};
            const CornerCoverage own(box, antiAlias);
            const RoundedBox moved{Rect{40, -3, 40 + 2 * radius + 1, -3 + 2 * radius + 20},
                                   radius};
            const CornerCoverage taken(moved, own);
            const RoundedBox wider{Rect{0, 0, 90, 90}, radius + 3};
            const CornerCoverage other(wider, own);
            auto check = [&](const RoundedBox& b, const CornerCoverage& c) {
                const Rect& r = b.box;
                for (int y = r.Top; y < r.Bottom; ++y) {
                    for (int x = r.Left; x < r.Right; ++x) {
                        const bool cornerColumn = x < r.Left + b.radius || x >= r.Right - b.radius;
                        const bool cornerRow = y < r.Top + b.radius || y >= r.Bottom - b.radius;
                        if (!cornerColumn || !cornerRow)
                            continue;
                        ASSERT_EQ(c.at(x, y),
                                  coverageOfCount(boxCoverageCount(b, x, y, antiAlias)))
                            << "radius " << b.radius << " anti-alias " << antiAlias << " at " << x
                            << "," << y;
                    }
                }
            };
            check(box, own);
            check(moved, taken);
            check(wider, other);
        }
    }
}

TEST(ShapeEffects, CentredLooksOfASymmetricShapeAreSymmetric) {
    const struct {
        const char* name;
        std::initializer_list<std::pair<ShapeParameter, int>> values;
    } looks[] = {
        {"shadow", {{ShadowX, 0}, {ShadowY, 0}, {ShadowBlur, 7}, {ShadowSpread, 2},
                    {ShadowOpacity, 80}}},
        {"glow", {{GlowSize, 9}, {GlowOpacity, 100}}},
        {"ring", {{RingGap, 3}, {RingWidth, 2}}},
        {"inner shadow", {{InnerShadowX, 0}, {InnerShadowY, 0}, {InnerShadowBlur, 5},
                          {InnerShadowSpread, 1}, {InnerShadowOpacity, 90}}},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.name);
        ShapeParameters p = ShapeParameters::with(look.values);
        p.set(Radius, 9);
        p.set(Depth, 4);
        RenderSettings s;
        captureRenderSettings(s, p);
        const ShapeGeometry g = shapeGeometry(s, 40, 45, 80, 75);  // 41 x 31 pixels
        const ShapeEffectLayers layers(s.Effects, g, true);
        ASSERT_FALSE(layers.empty());
        Image work(121, 121, kWhite);
        CoveragePlane coverage(121, 121, 0);
        layers.paintBeneath(work, coverage);
        layers.paintInside(work, coverage);
        bool changed = false;
        for (int y = 0; y < 121; ++y) {
            for (int x = 0; x < 121; ++x) {
                changed = changed || work.pixel(x, y) != kWhite;
                ASSERT_EQ(work.pixel(x, y), work.pixel(120 - x, y)) << x << "," << y;
                ASSERT_EQ(work.pixel(x, y), work.pixel(x, 120 - y)) << x << "," << y;
                ASSERT_EQ(coverage.at(x, y), coverage.at(120 - x, 120 - y)) << x << "," << y;
            }
        }
        EXPECT_TRUE(changed);
    }
}

// A drop shadow grows the used rectangle and the undo area as far as it reaches, paints there,
// and the undo step gives every byte back.
TEST(ShapeEffects, DropShadowGrowsTheUsedRectangleAndUndoesExactly) {
    const RenderSettings s = settingsWith({{ShadowX, 5}, {ShadowY, 6}, {ShadowBlur, 4},
                                           {ShadowSpread, 1}, {ShadowOpacity, 60}});
    Drawn d;
    NewPicture(d.doc, kPage);
    const Image before = d.doc.WorkBitmap;
    const CoveragePlane coverageBefore = d.doc.Coverage;
    const Rect usedBefore = d.doc.UsedRect;
    ASSERT_TRUE(RenderShape(d.doc, d.history, s, nullptr, 10, 10, 50, 30).ok());
    // The outline [10, 51) x [10, 31) moved by (5, 6), grown by 1 and blurred by 4.
    const Rect expected{10, 10, 51 + 5 + 1 + 4, 31 + 6 + 1 + 4};
    EXPECT_EQ(d.doc.UsedRect, expected);
    EXPECT_EQ(d.history.record(d.history.UndoCount()).Area, expected);
    EXPECT_EQ(ShapeMarginBox(s, 10, 10, 50, 30), expected);
    // Under the shadow's middle beyond the shape: the page darkened, partly covered.
    EXPECT_NE(d.doc.WorkBitmap.pixel(54, 33), kPage);
    EXPECT_GT(d.doc.Coverage.at(54, 33), 0);
    EXPECT_LT(d.doc.Coverage.at(54, 33), 255);
    // Beyond the reach nothing changes.
    EXPECT_EQ(d.doc.WorkBitmap.pixel(expected.Right, 20), kPage);
    EXPECT_EQ(d.doc.WorkBitmap.pixel(30, expected.Bottom), kPage);
    d.history.PopUndo(d.doc);
    EXPECT_TRUE(sameImage(before, d.doc.WorkBitmap));
    EXPECT_TRUE(d.doc.Coverage == coverageBefore);
    EXPECT_EQ(d.doc.UsedRect, usedBefore);
}

// The plain scan, the fast scan and the preview's render into a block lay the looks the same.
TEST(ShapeEffects, EveryRenderPathLaysTheSameLooks) {
    std::mt19937 random(7);
    auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    for (int round = 0; round < 30; ++round) {
        ShapeParameters p = ShapeParameters::with(
            {{Depth, pick(0, 8)}, {Radius, pick(0, 12)}, {Opacity, pick(30, 100)},
             {ShadowX, pick(-6, 6)}, {ShadowY, pick(-6, 6)}, {ShadowBlur, pick(0, 9)},
             {ShadowSpread, pick(-3, 4)}, {ShadowOpacity, pick(0, 100)},
             {InnerShadowX, pick(-4, 4)}, {InnerShadowY, pick(-4, 4)},
             {InnerShadowBlur, pick(0, 6)}, {InnerShadowOpacity, pick(0, 100)},
             {GlowSize, pick(0, 8)}, {GlowOpacity, pick(0, 1) * pick(0, 100)},
             {RingGap, pick(0, 4)}, {RingWidth, pick(0, 3)}, {AntiAlias, pick(0, 1)}});
        p.setArea(pick(0, 1) == 1, pick(0, 1) == 1);
        RenderSettings s;
        captureRenderSettings(s, p);
        const int x1 = pick(20, 40);
        const int y1 = pick(20, 40);
        const int x2 = x1 + pick(0, 50);
        const int y2 = y1 + pick(0, 30);
        Drawn fast;
        Drawn plain;
        drawInto(fast, s, x1, y1, x2, y2);
        NewPicture(plain.doc, kPage);
        ASSERT_TRUE(RenderShapeReference(plain.doc, plain.history, s, nullptr, x1, y1, x2, y2).ok());
        ASSERT_TRUE(sameImage(plain.doc.WorkBitmap, fast.doc.WorkBitmap)) << "round " << round;
        ASSERT_TRUE(plain.doc.Coverage == fast.doc.Coverage) << "round " << round;

        Image block(fast.doc.WorkBitmap.width(), fast.doc.WorkBitmap.height(), kPage);
        CoveragePlane blockCoverage(block.width(), block.height(), 0);
        ASSERT_TRUE(RenderShapeOnto(block, blockCoverage, s, nullptr, x1, y1, x2, y2).ok());
        ASSERT_TRUE(sameImage(fast.doc.WorkBitmap, block)) << "round " << round;
        ASSERT_TRUE(blockCoverage == fast.doc.Coverage) << "round " << round;
    }
}

// A focus ring of a square outline is crisp: whole pixels of its colour from gap to gap +
// width outside the outline, the gap and the rest untouched.
TEST(ShapeEffects, FocusRingIsCrispAtItsDistance) {
    const ColorWord blue = makeColor(58, 110, 230);
    const RenderSettings s = settingsWith({{Depth, 3}, {RingGap, 2}, {RingWidth, 3},
                                           {RingColor, static_cast<int>(blue)}});
    Drawn d;
    drawInto(d, s, 20, 20, 60, 40);
    const int middle = 30;
    for (int x = 10; x < 20; ++x) {
        // Columns 15 .. 17 lie 3 .. 5 pixels left of the outline's first column, 20.
        const bool ring = x >= 15 && x <= 17;
        EXPECT_EQ(d.doc.WorkBitmap.pixel(x, middle), ring ? blue : kPage) << x;
        EXPECT_EQ(d.doc.Coverage.at(x, middle), ring ? 255 : 0) << x;
    }
    // The corner of a square outline's ring is square.
    EXPECT_EQ(d.doc.WorkBitmap.pixel(15, 15), blue);
    EXPECT_EQ(d.doc.UsedRect, (Rect{15, 15, 66, 46}));
}

// A rounded outline's ring is anti-aliased in its corners as the outline's coverage says.
TEST(ShapeEffects, FocusRingCornersFollowTheCoverage) {
    const ColorWord black = makeColor(0, 0, 0);
    const RenderSettings s = settingsWith({{Depth, 3}, {Radius, 8}, {RingGap, 2}, {RingWidth, 2},
                                           {RingColor, static_cast<int>(black)}});
    Drawn d;
    drawInto(d, s, 20, 20, 60, 40);
    const RoundedBox outer{{16, 16, 65, 45}, 12};
    const RoundedBox inner{{18, 18, 63, 43}, 10};
    const RoundedBox outline{{20, 20, 61, 41}, 8};
    int partial = 0;
    for (int y = 16; y < 28; ++y) {
        for (int x = 16; x < 28; ++x) {
            if (boxCoverageCount(outline, x, y, true) > 0)
                continue;  // the shape's own corner
            const int alpha = coverageOfCount(boxCoverageCount(outer, x, y, true)) -
                              coverageOfCount(boxCoverageCount(inner, x, y, true));
            ASSERT_EQ(d.doc.Coverage.at(x, y), alpha) << x << "," << y;
            // Black laid over the page with that alpha.
            ASSERT_EQ(redOf(d.doc.WorkBitmap.pixel(x, y)), composeChannel(0, redOf(kPage), alpha));
            partial += alpha > 0 && alpha < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 4);
}

// The inner shadow changes pixels inside the outline only, and darkens the side it comes from.
TEST(ShapeEffects, InnerShadowStaysInsideTheOutline) {
    const RenderSettings plainLook = settingsWith({{Depth, 2}, {Radius, 6}});
    const RenderSettings shadowed =
        settingsWith({{Depth, 2}, {Radius, 6}, {InnerShadowY, 3}, {InnerShadowBlur, 4},
                      {InnerShadowOpacity, 100}});
    Drawn a;
    Drawn b;
    drawInto(a, plainLook, 20, 20, 80, 50);
    drawInto(b, shadowed, 20, 20, 80, 50);
    EXPECT_EQ(a.doc.UsedRect, b.doc.UsedRect);
    const RoundedBox outline{{20, 20, 81, 51}, 6};
    int darker = 0;
    for (int y = 0; y < a.doc.WorkBitmap.height(); ++y) {
        for (int x = 0; x < a.doc.WorkBitmap.width(); ++x) {
            if (boxCoverageCount(outline, x, y, true) == 0) {
                ASSERT_EQ(a.doc.WorkBitmap.pixel(x, y), b.doc.WorkBitmap.pixel(x, y)) << x << "," << y;
            } else if (a.doc.WorkBitmap.pixel(x, y) != b.doc.WorkBitmap.pixel(x, y)) {
                ++darker;
            }
        }
    }
    EXPECT_GT(darker, 0);
    // Shadow from above: the top row inside is darker than the bottom row inside.
    EXPECT_LT(greenOf(b.doc.WorkBitmap.pixel(50, 23)), greenOf(a.doc.WorkBitmap.pixel(50, 23)));
    EXPECT_EQ(b.doc.WorkBitmap.pixel(50, 47), a.doc.WorkBitmap.pixel(50, 47));
}

// A shadow saved transparent and laid over any page colour gives what drawing it on that page
// gives, to the step the 8-bit alpha allows; its alpha is its coverage.
TEST(ShapeEffects, TransparentShadowOverAnyPageMatchesDrawingOnIt) {
    const RenderSettings s = settingsWith({{Radius, 10}, {ShadowX, 4}, {ShadowY, 5},
                                           {ShadowBlur, 8}, {ShadowOpacity, 70},
                                           {ShadowColor, static_cast<int>(makeColor(20, 0, 60))}});
    Drawn saved;
    drawInto(saved, s, 20, 20, 90, 50, kPage);
    const ExportLayout layout = exportLayout(saved.doc, false);
    const Rect shape = Rect{20, 20, 91, 51};
    for (const ColorWord page : {makeColor(0, 0, 0), makeColor(255, 255, 255),
                                 makeColor(30, 140, 70), makeColor(250, 20, 200)}) {
        Drawn direct;
        drawInto(direct, s, 20, 20, 90, 50, page);
        ASSERT_EQ(exportLayout(direct.doc, false).used, layout.used);
        std::vector<std::uint8_t> row(4 * static_cast<std::size_t>(layout.width));
        int shadowed = 0;
        for (int y = 0; y < layout.height; ++y) {
            exportRowTransparent(saved.doc, layout, y, row.data());
            const int docY = layout.used.Top + y;
            for (int x = 0; x < layout.width; ++x) {
                const int docX = layout.used.Left + x;
                if (docX >= shape.Left && docX < shape.Right && docY >= shape.Top &&
                    docY < shape.Bottom)
                    continue;  // the shape's own pixels are the surface's business
                const std::uint8_t* p = row.data() + 4 * static_cast<std::size_t>(x);
                ASSERT_EQ(p[3], saved.doc.Coverage.at(docX, docY));
                const ColorWord want = direct.doc.WorkBitmap.pixel(docX, docY);
                const int laid[3] = {composeChannel(p[0], blueOf(page), p[3]),
                                     composeChannel(p[1], greenOf(page), p[3]),
                                     composeChannel(p[2], redOf(page), p[3])};
                ASSERT_LE(std::abs(laid[0] - blueOf(want)), 1) << docX << "," << docY;
                ASSERT_LE(std::abs(laid[1] - greenOf(want)), 1) << docX << "," << docY;
                ASSERT_LE(std::abs(laid[2] - redOf(want)), 1) << docX << "," << docY;
                shadowed += p[3] > 0 ? 1 : 0;
            }
        }
        EXPECT_GT(shadowed, 500);
    }
}

// Under a blur-free shadow's middle the alpha is the opacity's share of 255, rounded.
TEST(ShapeEffects, ShadowOpacityScalesItsAlpha) {
    for (const int opacity : {1, 33, 50, 99, 100}) {
        const RenderSettings s = settingsWith({{ShadowX, 30}, {ShadowY, 0}, {ShadowBlur, 0},
                                               {ShadowOpacity, opacity}});
        Drawn d;
        drawInto(d, s, 10, 10, 40, 30);
        EXPECT_EQ(d.doc.Coverage.at(65, 20), (255 * opacity + 50) / 100) << opacity;
    }
}

}  // namespace
}  // namespace quorix
