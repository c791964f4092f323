#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

#include "base/exact.h"
#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "render/edge_light.h"
#include "render/rasteriser.h"
#include "render/shade_pixel.h"
#include "support/image_compare.h"

namespace quorix {
namespace {

using quorix::testing::sameImage;

constexpr ColorWord kGrey = makeColor(128, 128, 128);

struct Scene {
    Document doc;
    UndoHistory history;
    RenderSettings settings;

    Scene() { NewPicture(doc, kGrey); }

    void area(bool inner, bool outer) {
        settings.InnerArea = inner;
        settings.OuterArea = outer;
    }
    Status render(int x1, int y1, int x2, int y2, const Image* texture = nullptr) {
        return RenderShape(doc, history, settings, texture, x1, y1, x2, y2);
    }
};

// The colour a pixel of previous colour `previous` takes from ShadePixel with these values.
ColorWord shaded(const RenderSettings& s, ColorWord previous, const PixelShading& p) {
    Image row(1, 1, previous);
    ShadeContext ctx;
    ctx.settings = &s;
    ctx.documentRow = row.row(0);
    ShadePixel(ctx, 0, p);
    return row.pixel(0, 0);
}

TEST(RenderShape, ClickWithoutMovementMakesTheMinimumSquare) {
    Scene scene;
    ASSERT_TRUE(scene.render(50, 60, 50, 60).ok());
    EXPECT_EQ(scene.doc.UsedRect, (Rect{50, 60, 62, 72}));
    EXPECT_EQ(scene.history.UndoCount(), 1);
    EXPECT_EQ(scene.history.record(1).Area, (Rect{50, 60, 62, 72}));
    EXPECT_EQ(scene.history.record(1).SavedUsedRect, kEmptyUsedRect);
    // Outside the 12 x 12 outline nothing changes.
    for (int y = 58; y < 74; ++y) {
        for (int x = 48; x < 64; ++x) {
            const bool inside = x >= 50 && x < 62 && y >= 60 && y < 72;
            if (!inside) {
                EXPECT_EQ(scene.doc.WorkBitmap.pixel(x, y), kGrey) << x << "," << y;
            }
        }
    }
    // The top-left pixel ties between left and top: it belongs to the top edge, the outermost
    // pixel of the band; the innermost pixels are flat (the 12-pixel square has none).
    const RenderSettings& s = scene.settings;
    EXPECT_EQ(scene.doc.WorkBitmap.pixel(50, 60), shaded(s, kGrey, EdgeLight(s, 0.0f, -0.5f)));
    EXPECT_EQ(scene.doc.WorkBitmap.pixel(61, 71), shaded(s, kGrey, EdgeLight(s, kSinglePi, -0.5f)));
    EXPECT_EQ(scene.doc.WorkBitmap.pixel(55, 63), shaded(s, kGrey, EdgeLight(s, 0.0f, -3.5f)));
}

TEST(RenderShape, DragDirectionDoesNotMatter) {
    Scene reference;
    reference.settings.CornerRadius = 9;
    ASSERT_TRUE(reference.render(20, 30, 90, 70).ok());
    const int drags[3][4] = {{90, 70, 20, 30}, {90, 30, 20, 70}, {20, 70, 90, 30}};
    for (const auto& d : drags) {
        Scene scene;
        scene.settings.CornerRadius = 9;
        ASSERT_TRUE(scene.render(d[0], d[1], d[2], d[3]).ok());
        EXPECT_TRUE(sameImage(reference.doc.WorkBitmap, scene.doc.WorkBitmap));
        EXPECT_EQ(scene.doc.UsedRect, reference.doc.UsedRect);
    }
}

TEST(RenderShape, EffectiveRadiusMinimumSizeAndMargin) {
    Scene inner;
    inner.settings.CornerRadius = 3;  // below the depth 6: corners of radius 6
    ASSERT_TRUE(inner.render(100, 100, 101, 101).ok());
    EXPECT_EQ(inner.doc.UsedRect, (Rect{100, 100, 112, 112}));

    Scene outer;
    outer.settings.CornerRadius = 3;
    outer.area(false, true);
    ASSERT_TRUE(outer.render(100, 100, 101, 101).ok());
    // Minimum size 6, margin 6 on every side.
    EXPECT_EQ(outer.doc.UsedRect, (Rect{94, 94, 112, 112}));
}

TEST(RenderShape, OuterAreaLeavesTheInsideAlone) {
    Scene scene;
    scene.settings.CornerRadius = 3;
    scene.area(false, true);
    ASSERT_TRUE(scene.render(100, 100, 139, 139).ok());
    // Inside the outline only the corner squares beyond the arcs belong to the outer slope.
    for (int y = 100; y < 140; ++y) {
        for (int x = 100; x < 140; ++x) {
            const bool cornerSquare = (x < 103 || x > 136) && (y < 103 || y > 136);
            if (!cornerSquare) {
                EXPECT_EQ(scene.doc.WorkBitmap.pixel(x, y), kGrey) << x << "," << y;
            }
        }
    }
    EXPECT_NE(scene.doc.WorkBitmap.pixel(100, 100), kGrey);
}

TEST(RenderShape, MitresSwitchTablesOnlyWhereTheTiesSaySo) {
    Scene scene;
    scene.settings.Depth = 4;
    ASSERT_TRUE(scene.render(10, 10, 29, 29).ok());  // 20 x 20 outline, square corners
    const RenderSettings& s = scene.settings;
    const Image& img = scene.doc.WorkBitmap;
    for (int k = 0; k < 4; ++k) {
        const float d = -0.5f - static_cast<float>(k);
        // Top-left mitre: top edge, top-left table. Top-right mitre: right edge, bottom-right.
        EXPECT_EQ(img.pixel(10 + k, 10 + k), shaded(s, kGrey, EdgeLight(s, 0.0f, d))) << k;
        EXPECT_EQ(img.pixel(29 - k, 10 + k), shaded(s, kGrey, EdgeLight(s, kSinglePi, d))) << k;
        // Bottom-left mitre: bottom edge, bottom-right table.
        EXPECT_EQ(img.pixel(10 + k, 29 - k), shaded(s, kGrey, EdgeLight(s, kSinglePi, d))) << k;
        EXPECT_EQ(img.pixel(29 - k, 29 - k), shaded(s, kGrey, EdgeLight(s, kSinglePi, d))) << k;
    }
}

TEST(RenderShape, DepthZeroWithInnerAreaIsAFlatRectangle) {
    Scene scene;
    scene.settings.Depth = 0;
    scene.settings.CornerRadius = 5;
    ASSERT_TRUE(scene.render(10, 20, 12, 22).ok());
    EXPECT_EQ(scene.doc.UsedRect, (Rect{10, 20, 20, 30}));  // at least 2 * radius each way
    for (int y = 20; y < 30; ++y)
        for (int x = 10; x < 20; ++x)
            EXPECT_EQ(scene.doc.WorkBitmap.pixel(x, y), makeColor(128, 160, 192));
}

TEST(RenderShape, DepthZeroFrameChangesNoPixelButRecordsTheStep) {
    Scene scene;
    scene.settings.Depth = 0;
    scene.area(false, false);
    const Image before = scene.doc.WorkBitmap;
    ASSERT_TRUE(scene.render(10, 20, 40, 50).ok());
    EXPECT_TRUE(sameImage(before, scene.doc.WorkBitmap));
    EXPECT_EQ(scene.history.UndoCount(), 1);
    EXPECT_EQ(scene.doc.UsedRect, (Rect{10, 20, 41, 51}));
}

TEST(RenderShape, ShapeBeyondTheTopLeftClampsUsedRectButKeepsTheUndoArea) {
    Scene scene;
    scene.area(true, true);
    ASSERT_TRUE(scene.render(-20, -5, 30, 40).ok());
    EXPECT_EQ(scene.history.record(1).Area, (Rect{-26, -11, 37, 47}));
    EXPECT_EQ(scene.doc.UsedRect, (Rect{0, 0, 37, 47}));
}

TEST(RenderShape, GrowthFollowsTheSizeRule) {
    Scene wide;
    ASSERT_TRUE(wide.render(280, 10, 299, 40).ok());  // last column of the margin box 299
    EXPECT_EQ(wide.doc.UsedRect.Right, 300);
    EXPECT_EQ(wide.doc.WorkBitmap.width(), 320);
    EXPECT_EQ(wide.doc.WorkBitmap.height(), 256);
    // Added pixels are background, and the shape reaches into them.
    EXPECT_EQ(wide.doc.WorkBitmap.pixel(319, 100), kGrey);
    EXPECT_NE(wide.doc.WorkBitmap.pixel(299, 40), kGrey);

    Scene exact;
    ASSERT_TRUE(exact.render(236, 236, 255, 255).ok());
    EXPECT_EQ(exact.doc.UsedRect, (Rect{236, 236, 256, 256}));
    EXPECT_EQ(exact.doc.WorkBitmap.width(), 256);
    EXPECT_EQ(exact.doc.WorkBitmap.height(), 256);
}

TEST(RenderShape, TextureTilesFromTheDocumentOrigin) {
    Image texture(3, 2, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            texture.setPixel(x, y, makeColor(40 * x, 100 * y, 7));
    Scene scene;
    scene.settings.Depth = 0;
    scene.settings.UseTexture = true;
    ASSERT_TRUE(scene.render(5, 7, 20, 30, &texture).ok());
    for (int y = 7; y <= 30; ++y)
        for (int x = 5; x <= 20; ++x)
            ASSERT_EQ(scene.doc.WorkBitmap.pixel(x, y), texture.pixel(x % 3, y % 2))
                << x << "," << y;
}

TEST(RenderShape, AntiAliasOnlySoftensTheCorners) {
    Scene smooth;
    smooth.settings.CornerRadius = 20;
    ASSERT_TRUE(smooth.render(10, 10, 100, 80).ok());
    Scene hard;
    hard.settings.CornerRadius = 20;
    hard.settings.AntiAlias = false;
    ASSERT_TRUE(hard.render(10, 10, 100, 80).ok());
    int cornerDifferences = 0;
    for (int y = 10; y <= 80; ++y) {
        for (int x = 10; x <= 100; ++x) {
            const bool corner = (x < 30 || x > 80) && (y < 30 || y > 60);
            const bool same = smooth.doc.WorkBitmap.pixel(x, y) == hard.doc.WorkBitmap.pixel(x, y);
            if (!corner) {
                EXPECT_TRUE(same) << x << "," << y;
            }
            if (corner && !same)
                ++cornerDifferences;
        }
    }
    EXPECT_GT(cornerDifferences, 40);
    // Without anti-aliasing a corner pixel is either untouched or fully painted.
    EXPECT_EQ(hard.doc.WorkBitmap.pixel(10, 10), kGrey);
}

// The lights lie on the diagonal, so a square shape is its own mirror image in the diagonal:
// the left edge is lit like the top, the right like the bottom, and each corner like its mirror.
// Corner angles are rounded to single on both sides, which can move a byte by one.
TEST(RenderShape, SquareShapesAreSymmetricInTheDiagonal) {
    for (bool inner : {true, false}) {
        for (bool outer : {true, false}) {
            Scene scene;
            scene.area(inner, outer);
            scene.settings.Depth = 7;
            scene.settings.CornerRadius = 15;
            ASSERT_TRUE(scene.render(20, 20, 90, 90).ok());
            const Image& img = scene.doc.WorkBitmap;
            for (int y = 10; y < 100; ++y) {
                for (int x = 10; x < y; ++x) {
                    const ColorWord a = img.pixel(x, y);
                    const ColorWord b = img.pixel(y, x);
                    ASSERT_LE(std::abs(redOf(a) - redOf(b)), 1) << x << "," << y;
                    ASSERT_LE(std::abs(greenOf(a) - greenOf(b)), 1) << x << "," << y;
                    ASSERT_LE(std::abs(blueOf(a) - blueOf(b)), 1) << x << "," << y;
                }
            }
        }
    }
}

TEST(RenderShape, RefusesCoordinatesFarOutsideWithoutChangingAnything) {
    Scene scene;
    ASSERT_TRUE(scene.render(10, 10, 40, 40).ok());
    const Image before = scene.doc.WorkBitmap;
    const Rect used = scene.doc.UsedRect;
    EXPECT_FALSE(scene.render(0, 0, kMaxShapeCoordinate + 1, 10).ok());
    EXPECT_FALSE(scene.render(0, 0, 200000, 200000).ok());  // image over the memory bound
    EXPECT_EQ(scene.history.UndoCount(), 1);
    EXPECT_EQ(scene.doc.UsedRect, used);
    EXPECT_TRUE(sameImage(before, scene.doc.WorkBitmap));
}

// Seeded random shapes: every step keeps the document's invariants, touches nothing outside its
// margin box, and its undo brings back the exact previous state.
TEST(RenderShape, RandomShapesKeepInvariantsAndUndoExactly) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        Scene scene;
        for (int step = 0; step < 6; ++step) {
            scene.area(pick(0, 1) == 1, pick(0, 1) == 1);
            const Relief relief = pick(0, 1) ? Relief::Raised : Relief::Sunken;
            const Profile profile = (pick(0, 1) == 1) ? Profile::Arched : Profile::Bevel;
            scene.settings.AntiAlias = pick(0, 1) == 1;
            ShapeParameters controls;
            controls.setArea(scene.settings.InnerArea, scene.settings.OuterArea);
            controls.setRelief(relief);
            controls.setProfile(profile);
            controls.set(ShapeParameter::Depth, pick(0, 12));
            controls.set(ShapeParameter::Radius, pick(0, 20));
            controls.set(ShapeParameter::Contrast, pick(0, 90));
            controls.set(ShapeParameter::Gloss, pick(0, 255));
            controls.set(ShapeParameter::Opacity, pick(0, 100));
            controls.set(ShapeParameter::AntiAlias, (scene.settings.AntiAlias) ? 1 : 0);
            captureRenderSettings(scene.settings, controls);

            const Image before = scene.doc.WorkBitmap;
            const CoveragePlane coverageBefore = scene.doc.Coverage;
            const Rect usedBefore = scene.doc.UsedRect;
            ASSERT_TRUE(
                scene.render(pick(-40, 330), pick(-40, 330), pick(-40, 330), pick(-40, 330)).ok());
            const Rect area = scene.history.record(scene.history.UndoCount()).Area;
            const Image& after = scene.doc.WorkBitmap;
            const Rect& used = scene.doc.UsedRect;

            ASSERT_EQ(after.width(), documentSide(used.Right)) << "seed " << seed;
            ASSERT_EQ(after.height(), documentSide(used.Bottom)) << "seed " << seed;
            ASSERT_GE(used.Left, 0);
            ASSERT_GE(used.Top, 0);
            for (int y = 0; y < after.height(); ++y) {
                for (int x = 0; x < after.width(); ++x) {
                    const bool inArea =
                        x >= area.Left && x < area.Right && y >= area.Top && y < area.Bottom;
                    const bool inBefore = x < before.width() && y < before.height();
                    if (!inArea) {
                        ASSERT_EQ(after.pixel(x, y), inBefore ? before.pixel(x, y) : kGrey)
                            << "seed " << seed << " at " << x << "," << y;
                    }
                    const bool inUsed =
                        x >= used.Left && x < used.Right && y >= used.Top && y < used.Bottom;
                    if (!inUsed) {
                        ASSERT_EQ(after.pixel(x, y), kGrey) << "seed " << seed;
                    }
                }
            }
            if (pick(0, 3) == 0) {
                scene.history.PopUndo(scene.doc);
                ASSERT_TRUE(sameImage(before, scene.doc.WorkBitmap)) << "seed " << seed;
                ASSERT_TRUE(scene.doc.Coverage == coverageBefore) << "seed " << seed;
                ASSERT_EQ(scene.doc.UsedRect, usedBefore) << "seed " << seed;
            }
        }
    }
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// The fast scan against the plain one over seeded random shapes and settings, on a noisy
// picture so that every opacity mix and corner blend reads a different pixel. Bit-exact, with
// every shape's rows split into bands over 1, 2 and 3 threads however small it is.
class FastScanOnThreads : public ::testing::TestWithParam<int> {};

TEST_P(FastScanOnThreads, MatchesThePlainScanExactly) {
    const ScopedWorkerThreads threads(GetParam());
    for (unsigned seed = 1; seed <= 300; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        Document fast;
        NewPicture(fast, makeColor(pick(0, 255), pick(0, 255), pick(0, 255)));
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                if (pick(0, 3) == 0)
                    fast.WorkBitmap.setPixel(x, y,
                                             makeColor(pick(0, 255), pick(0, 255), pick(0, 255)));
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                fast.Coverage.row(y)[x] =
                    static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 0);
        Document plain = fast;
        UndoHistory fastHistory;
        UndoHistory plainHistory;

        Image texture(pick(1, 9), pick(1, 9), 0);
        for (int y = 0; y < texture.height(); ++y)
            for (int x = 0; x < texture.width(); ++x)
                texture.setPixel(x, y, makeColor(pick(0, 255), pick(0, 255), pick(0, 255)));

        RenderSettings s;
        for (int step = 0; step < 3; ++step) {
            const bool innerArea = pick(0, 1) == 1;
            const bool outerArea = pick(0, 1) == 1;
            const Relief relief = pick(0, 1) ? Relief::Raised : Relief::Sunken;
            const Profile profile = (pick(0, 1) == 1) ? Profile::Arched : Profile::Bevel;
            s.UseTexture = pick(0, 2) == 0;
            s.SurfaceColor = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
            ShapeParameters c;
            c.setArea(innerArea, outerArea);
            c.setRelief(relief);
            c.setProfile(profile);
            c.set(ShapeParameter::Depth, pick(0, 3) == 0 ? pick(0, 2) : pick(0, 30));
            c.set(ShapeParameter::Radius, pick(0, 2) == 0 ? 0 : pick(0, 60));
            c.set(ShapeParameter::Contrast, pick(0, 90));
            c.set(ShapeParameter::Gloss, pick(0, 2) == 0 ? 0 : pick(0, 255));
            c.set(ShapeParameter::Opacity, pick(0, 2) == 0 ? 100 : pick(0, 100));
            c.set(ShapeParameter::AntiAlias, (pick(0, 3) != 0) ? 1 : 0);
            captureRenderSettings(s, c);
            const int x1 = pick(-60, 320);
            const int y1 = pick(-60, 320);
            const int x2 = pick(0, 3) == 0 ? x1 : pick(-60, 320);
            const int y2 = pick(0, 3) == 0 ? y1 : pick(-60, 320);
            ASSERT_TRUE(RenderShape(fast, fastHistory, s, &texture, x1, y1, x2, y2).ok());
            ASSERT_TRUE(
                RenderShapeReference(plain, plainHistory, s, &texture, x1, y1, x2, y2).ok());
            ASSERT_TRUE(sameImage(plain.WorkBitmap, fast.WorkBitmap))
                << "seed " << seed << " step " << step;
            ASSERT_EQ(plain.UsedRect, fast.UsedRect);
            ASSERT_TRUE(plain.Coverage == fast.Coverage) << "seed " << seed << " step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(RenderShape, FastScanOnThreads, ::testing::Values(1, 2, 3));

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// A shape lit from `light` degrees, symmetric about x = 60 and y = 45.
Image litShape(int light, bool arched) {
    Scene scene;
    ShapeParameters p = ShapeParameters::with({{ShapeParameter::Depth, 9},
                                               {ShapeParameter::Radius, 14},
                                               {ShapeParameter::Gloss, 120},
                                               {ShapeParameter::Light, light}});
    p.setProfile(arched ? Profile::Arched : Profile::Bevel);
    captureRenderSettings(scene.settings, p);
    EXPECT_TRUE(scene.render(20, 20, 100, 70).ok());
    return scene.doc.WorkBitmap;
}

// Lights mirrored across an axis light a symmetric shape as its exact mirror image, and the flat
// middle keeps the surface colour from every direction.
TEST(RenderShape, MirroredLightsGiveMirroredShapes) {
    for (bool arched : {true, false}) {
        const Image upperLeft = litShape(135, arched);
        const Image upperRight = litShape(45, arched);
        const Image lowerLeft = litShape(225, arched);
        const Image lowerRight = litShape(315, arched);
        for (int y = 10; y <= 80; ++y) {
            for (int x = 10; x <= 110; ++x) {
                const ColorWord c = upperLeft.pixel(x, y);
                ASSERT_EQ(upperRight.pixel(120 - x, y), c) << x << "," << y;
                ASSERT_EQ(lowerLeft.pixel(x, 90 - y), c) << x << "," << y;
                ASSERT_EQ(lowerRight.pixel(120 - x, 90 - y), c) << x << "," << y;
            }
        }
    }
    for (int light : {0, 45, 90, 135, 200, 359}) {
        EXPECT_EQ(litShape(light, true).pixel(60, 45), RenderSettings().SurfaceColor) << light;
    }
}

// From any direction the fast scan gives the bytes of the plain one.
TEST(RenderShape, FastScanMatchesThePlainScanFromAnyDirection) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        ShapeParameters p;
        p.setArea(pick(0, 1) == 1, pick(0, 1) == 1);
        p.setRelief(pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken);
        p.setProfile(pick(0, 1) == 1 ? Profile::Arched : Profile::Bevel);
        p.set(ShapeParameter::Depth, pick(1, 20));
        p.set(ShapeParameter::Radius, pick(0, 2) == 0 ? 0 : pick(0, 40));
        p.set(ShapeParameter::Gloss, pick(0, 255));
        p.set(ShapeParameter::Light, pick(0, 359));
        RenderSettings settings;
        captureRenderSettings(settings, p);
        const int x1 = pick(-20, 200);
        const int y1 = pick(-20, 200);
        const int x2 = pick(-20, 200);
        const int y2 = pick(-20, 200);
        Scene fast;
        Scene plain;
        ASSERT_TRUE(RenderShape(fast.doc, fast.history, settings, nullptr, x1, y1, x2, y2).ok());
        ASSERT_TRUE(
            RenderShapeReference(plain.doc, plain.history, settings, nullptr, x1, y1, x2, y2).ok());
        ASSERT_TRUE(sameImage(fast.doc.WorkBitmap, plain.doc.WorkBitmap));
    }
}

// Shapes drawn one after another with the same corners and light read the corners' lighting
// kept from the shapes before: partly lit tables (a shape cut off at the picture's left and top
// edges lights only the rows it reaches), other colours and opacities over them, a shape with
// other settings in between, and every shape on one and on two threads. Each must give the
// plain scan's bytes on the same picture.
TEST(RenderShape, KeptCornerLightingGivesThePlainScansBytes) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        forgetCornerLighting();
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        ShapeParameters p;
        p.setArea(pick(0, 1) == 1, pick(0, 1) == 1);
        p.setRelief(pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken);
        p.setProfile(pick(0, 1) == 1 ? Profile::Arched : Profile::Bevel);
        p.set(ShapeParameter::Depth, pick(1, 12));
        p.set(ShapeParameter::Radius, pick(1, 40));
        p.set(ShapeParameter::Light, pick(0, 359));
        p.set(ShapeParameter::AntiAlias, pick(0, 4) == 0 ? 0 : 1);
        ShapeParameters other = p;
        other.set(ShapeParameter::Depth, p[ShapeParameter::Depth] + 1);
        Scene fast;
        Scene plain;
        for (int step = 0; step < 6; ++step) {
            const ScopedWorkerThreads threads(1 + step % 2);
            ShapeParameters now = step == 3 ? other : p;
            now.set(ShapeParameter::Opacity, pick(0, 1) == 0 ? 100 : pick(1, 100));
            now.set(ShapeParameter::Gloss, pick(0, 255));
            RenderSettings settings;
            captureRenderSettings(settings, now);
            settings.SurfaceColor = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
            const int x1 = pick(-60, 100);
            const int y1 = pick(-60, 100);
            const int x2 = x1 + pick(80, 160);
            const int y2 = y1 + pick(80, 160);
            ASSERT_TRUE(
                RenderShape(fast.doc, fast.history, settings, nullptr, x1, y1, x2, y2).ok());
            ASSERT_TRUE(
                RenderShapeReference(plain.doc, plain.history, settings, nullptr, x1, y1, x2, y2)
                    .ok());
            ASSERT_TRUE(sameImage(fast.doc.WorkBitmap, plain.doc.WorkBitmap)) << "step " << step;
            ASSERT_TRUE(fast.doc.Coverage == plain.doc.Coverage) << "step " << step;
        }
    }
}

// The kept lighting is counted against the memory budget, and forgetting it gives the memory
// back; the next shape lights its corners afresh to the same bytes.
TEST(RenderShape, KeptCornerLightingIsCountedAndCanBeForgotten) {
    forgetCornerLighting();
    Scene first;
    first.settings.CornerRadius = 30;
    first.settings.Depth = 10;
    ASSERT_TRUE(first.render(10, 10, 150, 120).ok());
    const std::int64_t kept = memoryInUse();
    forgetCornerLighting();
    EXPECT_LT(memoryInUse(), kept);
    Scene again;
    again.settings = first.settings;
    ASSERT_TRUE(again.render(10, 10, 150, 120).ok());
    EXPECT_TRUE(sameImage(again.doc.WorkBitmap, first.doc.WorkBitmap));
}

}  // namespace
}  // namespace quorix
