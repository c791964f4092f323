// The looks set on the shape itself: the light's elevation, a radius per corner and the
// outline's stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "base/exact.h"
#include "render/edge_light.h"
#include "render/outline_stroke.h"
#include "render/rasteriser.h"
#include "render/shade_pixel.h"
#include "render/shape_geometry.h"
#include "support/image_compare.h"

namespace quorix {
namespace {

using quorix::testing::sameImage;

constexpr ColorWord kGrey = makeColor(128, 128, 128);
constexpr ColorWord kRed = makeColor(200, 30, 40);

struct Drawn {
    Document doc;
    UndoHistory history;
    Status status = Status::success();
};

Drawn drawn(const RenderSettings& s, int x1, int y1, int x2, int y2, bool reference = false) {
    Drawn d;
    NewPicture(d.doc, kGrey);
    d.status = reference ? RenderShapeReference(d.doc, d.history, s, nullptr, x1, y1, x2, y2)
                         : RenderShape(d.doc, d.history, s, nullptr, x1, y1, x2, y2);
    return d;
}

RenderSettings captured(const ShapeParameters& p) {
    RenderSettings s;
    captureRenderSettings(s, p);
    return s;
}

// --- The light's elevation ---

// The default elevation keeps the light of 0.28 pi (and 0.14 pi) from the viewing axis, not
// the 50 degrees its whole number would give.
TEST(LightElevation, DefaultKeepsTheLightVectors) {
    const RenderSettings s = captured(ShapeParameters());
    const float diagonal = toSingle(std::sin(0.28 * kPi) / std::sqrt(2.0));
    EXPECT_EQ(s.DiffuseLight.x, -diagonal);
    EXPECT_EQ(s.DiffuseLight.y, -diagonal);
    EXPECT_EQ(s.DiffuseLight.z, toSingle(std::cos(0.28 * kPi)));
    EXPECT_EQ(s.HighlightLight.z, toSingle(std::cos(0.14 * kPi)));
    EXPECT_EQ(s.ShadeNorm, RenderSettings().ShadeNorm);
    EXPECT_NE(diffuseLightVector(135, 41).z, s.DiffuseLight.z);
}

// Other elevations turn both lights: the diffuse one 90 - e degrees from the viewing axis, the
// highlight half as far, toward the same azimuth.
TEST(LightElevation, TurnsBothLights) {
    for (int e : {0, 15, 39, 41, 60, 90}) {
        const Vec3 diffuse = diffuseLightVector(90, e);
        const Vec3 highlight = highlightLightVector(90, e);
        EXPECT_EQ(diffuse.z, toSingle(std::cos((90 - e) * kPi / 180.0))) << e;
        EXPECT_EQ(highlight.z, toSingle(std::cos((90 - e) * kPi / 360.0))) << e;
        EXPECT_EQ(diffuse.x, 0.0f) << e;
        EXPECT_EQ(diffuse.y, toSingle(-std::sin((90 - e) * kPi / 180.0))) << e;
    }
}

// The normaliser follows the elevation: a level slope (the inner edge of an arched band, where
// the normal points at the viewer) is shaded by 1 from every direction and elevation.
TEST(LightElevation, LevelSurfaceKeepsItsLightness) {
    for (int e = 0; e <= 90; e += 5) {
        for (int light : {0, 45, 135, 250}) {
            for (int contrast : {0, 45, 90}) {
                const RenderSettings s = captured(
                    ShapeParameters::with({{ShapeParameter::LightElevation, e},
                                           {ShapeParameter::Light, light},
                                           {ShapeParameter::Contrast, contrast}}));
                const PixelShading p = EdgeLight(s, 0.0f, -static_cast<float>(s.Depth));
                EXPECT_NEAR(p.Shading, 1.0f, 1e-5f) << e << " " << light << " " << contrast;
            }
        }
    }
}

// A shape lit from `light` degrees at `elevation`, symmetric about x = 60 and y = 45.
Image litShape(int light, int elevation, bool arched) {
    ShapeParameters p = ShapeParameters::with({{ShapeParameter::Depth, 9},
                                               {ShapeParameter::Radius, 14},
                                               {ShapeParameter::Gloss, 120},
                                               {ShapeParameter::Light, light},
                                               {ShapeParameter::LightElevation, elevation}});
    p.setProfile(arched ? Profile::Arched : Profile::Bevel);
    Drawn d = drawn(captured(p), 20, 20, 100, 70);
    EXPECT_TRUE(d.status.ok());
    return d.doc.WorkBitmap;
}

// From the four diagonals at any elevation a symmetric shape comes out as the mirror image of
// the one lit from the upper left, and its flat middle keeps the surface colour.
TEST(LightElevation, DiagonalLightsMirrorAtEveryElevation) {
    for (int elevation : {5, 25, 55, 75, 90}) {
        for (bool arched : {true, false}) {
            SCOPED_TRACE(::testing::Message() << elevation << (arched ? " arched" : " bevel"));
            const Image upperLeft = litShape(135, elevation, arched);
            const Image upperRight = litShape(45, elevation, arched);
            const Image lowerLeft = litShape(225, elevation, arched);
            const Image lowerRight = litShape(315, elevation, arched);
            for (int y = 10; y <= 80; ++y) {
                for (int x = 10; x <= 110; ++x) {
                    const ColorWord c = upperLeft.pixel(x, y);
                    ASSERT_EQ(upperRight.pixel(120 - x, y), c) << x << "," << y;
                    ASSERT_EQ(lowerLeft.pixel(x, 90 - y), c) << x << "," << y;
                    ASSERT_EQ(lowerRight.pixel(120 - x, 90 - y), c) << x << "," << y;
                }
            }
            EXPECT_EQ(upperLeft.pixel(60, 45), RenderSettings().SurfaceColor);
        }
    }
}

TEST(LightElevation, FlatAreaKeepsTheSurfaceColourFromAnywhere) {
    for (int elevation = 0; elevation <= 90; elevation += 10) {
        for (int light : {0, 90, 135, 200, 359}) {
            EXPECT_EQ(litShape(light, elevation, true).pixel(60, 45),
                      RenderSettings().SurfaceColor)
                << light << " " << elevation;
        }
    }
}

// --- A radius per corner ---

// Four equal corner radii draw the bytes of that one radius, whatever the shape's own radius.
TEST(CornerRadii, FourEqualRadiiAreTheOneRadius) {
    for (int radius : {0, 2, 5, 9, 17, 30}) {
        for (int area = 0; area < 4; ++area) {
            for (Profile profile : {Profile::Arched, Profile::Bevel}) {
                for (const auto& [w, h] : {std::pair{0, 0}, {70, 40}, {25, 90}}) {
                    SCOPED_TRACE(::testing::Message() << radius << " area " << area << " size "
                                                      << w << "x" << h);
                    ShapeParameters one = ShapeParameters::with(
                        {{ShapeParameter::Radius, radius}, {ShapeParameter::Gloss, 90}});
                    one.setArea(static_cast<ShapeArea>(area));
                    one.setProfile(profile);
                    ShapeParameters four = one;
                    four.set(ShapeParameter::Radius, radius == 5 ? 40 : 5);
                    for (int c = 0; c < 4; ++c)
                        four.set(static_cast<ShapeParameter>(
                                     static_cast<int>(ShapeParameter::RadiusTopLeft) + c),
                                 radius);
                    const Drawn a = drawn(captured(one), 30, 30, 30 + w, 30 + h);
                    const Drawn b = drawn(captured(four), 30, 30, 30 + w, 30 + h);
                    ASSERT_TRUE(a.status.ok());
                    ASSERT_TRUE(b.status.ok());
                    ASSERT_TRUE(sameImage(a.doc.WorkBitmap, b.doc.WorkBitmap));
                    ASSERT_TRUE(a.doc.Coverage == b.doc.Coverage);
                    ASSERT_EQ(a.history.record(1).Area, b.history.record(1).Area);
                }
            }
        }
    }
}

// The minimum size per corner: across, the larger left radius plus the larger right one; down,
// the larger top plus the larger bottom; without an outer area only, at least twice the depth,
// and a radius below the depth is drawn as the depth.
TEST(CornerRadii, MinimumSizeAndEffectiveRadius) {
    struct Row {
        const char* name;
        std::array<int, 4> radii;  // top left, top right, bottom right, bottom left
        int depth;
        ShapeArea area;
        std::array<int, 4> effective;
        int width;  // of the outline of a click, w + 1
        int height;
    };
    const Row rows[] = {
        {"OneLargeCorner", {20, 0, 0, 0}, 3, ShapeArea::Inner, {20, 0, 0, 0}, 20, 20},
        {"Diagonal", {20, 0, 12, 0}, 3, ShapeArea::Inner, {20, 0, 12, 0}, 32, 32},
        {"LeftAndBottom", {8, 0, 0, 10}, 2, ShapeArea::Inner, {8, 0, 0, 10}, 10, 18},
        {"BelowTheDepth", {2, 0, 9, 0}, 6, ShapeArea::Both, {6, 0, 9, 0}, 15, 15},
        {"DepthRules", {0, 0, 0, 0}, 7, ShapeArea::Frame, {0, 0, 0, 0}, 14, 14},
        {"OuterOnlyKeepsRadii", {2, 0, 3, 0}, 6, ShapeArea::Outer, {2, 0, 3, 0}, 5, 5},
    };
    for (const Row& r : rows) {
        RenderSettings s;
        s.Depth = r.depth;
        s.InnerArea = r.area == ShapeArea::Inner || r.area == ShapeArea::Both;
        s.OuterArea = r.area == ShapeArea::Outer || r.area == ShapeArea::Both;
        s.CornerRadius = 50;  // every corner has its own
        s.CornerRadii = r.radii;
        const ShapeGeometry g = shapeGeometry(s, 10, 10, 10, 10);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(g.radius(static_cast<Corner>(c)), r.effective[static_cast<std::size_t>(c)])
                << r.name << " corner " << c;
        EXPECT_EQ(g.w + 1, r.width) << r.name;
        EXPECT_EQ(g.h + 1, r.height) << r.name;
    }
}

// A square corner beside a round one: the square corner's outermost pixel is painted, the round
// one's is left alone, and the fast scan gives the plain scan's bytes.
TEST(CornerRadii, SquareAndRoundCornersSideBySide) {
    RenderSettings s;
    s.CornerRadii = {16, 0, 0, 0};
    const Drawn fast = drawn(s, 10, 10, 80, 50);
    const Drawn plain = drawn(s, 10, 10, 80, 50, true);
    ASSERT_TRUE(fast.status.ok());
    EXPECT_EQ(fast.doc.WorkBitmap.pixel(10, 10), kGrey);
    EXPECT_NE(fast.doc.WorkBitmap.pixel(80, 10), kGrey);
    EXPECT_NE(fast.doc.WorkBitmap.pixel(80, 50), kGrey);
    EXPECT_NE(fast.doc.WorkBitmap.pixel(10, 50), kGrey);
    EXPECT_TRUE(sameImage(plain.doc.WorkBitmap, fast.doc.WorkBitmap));
}

// --- The outline's stroke ---

TEST(OutlineStroke, ShareOfAPixel) {
    // Inside a stroke of [-2, 0): whole pixels are covered or not.
    EXPECT_EQ(strokeShare(-0.5f, -2.0f, 0.0f, true), 1.0f);
    EXPECT_EQ(strokeShare(-1.5f, -2.0f, 0.0f, true), 1.0f);
    EXPECT_EQ(strokeShare(-2.5f, -2.0f, 0.0f, true), 0.0f);
    EXPECT_EQ(strokeShare(0.5f, -2.0f, 0.0f, true), 0.0f);
    // A boundary through the centre splits the symmetric weights in half.
    EXPECT_NEAR(strokeShare(-0.5f, -0.5f, 0.5f, true), 0.5f, 1e-6f);
    EXPECT_NEAR(strokeShare(0.5f, -0.5f, 0.5f, true), 0.5f, 1e-6f);
    // A quarter in: the weights of the two outer sub-samples on that side.
    const double quarter = (std::cos(kPi * 7 / 16) + std::cos(kPi * 5 / 16)) /
                           (2 * (std::cos(kPi / 16) + std::cos(kPi * 3 / 16) +
                                 std::cos(kPi * 5 / 16) + std::cos(kPi * 7 / 16)));
    EXPECT_NEAR(strokeShare(0.75f, -2.0f, 0.5f, true), quarter, 1e-6);
    // Without anti-aliasing the centre decides, the far end left out.
    EXPECT_EQ(strokeShare(-0.5f, -0.5f, 0.5f, false), 1.0f);
    EXPECT_EQ(strokeShare(0.5f, -0.5f, 0.5f, false), 0.0f);
}

// The stroke's bytes along the middle of the left side of a 61 x 41 shape of depth 6 at
// (20, 20), for each place, against the same shape without it.
TEST(OutlineStroke, PlacesAlongAStraightSide) {
    struct Row {
        const char* name;
        OutlinePlace place;
        int width;
        int firstStroked;  // columns [first, last] are the stroke colour
        int lastStroked;
        int undoLeft;  // the undo area's left edge
    };
    const Row rows[] = {
        {"Inside", OutlinePlace::Inside, 3, 20, 22, 20},
        {"Outside", OutlinePlace::Outside, 3, 17, 19, 17},
        {"Centered", OutlinePlace::Centered, 4, 18, 21, 18},
    };
    RenderSettings plainSettings;
    const Drawn plain = drawn(plainSettings, 20, 20, 80, 60);
    for (const Row& r : rows) {
        RenderSettings s;
        s.OutlineWidth = r.width;
        s.OutlineColor = kRed;
        s.OutlinePlace = r.place;
        const Drawn d = drawn(s, 20, 20, 80, 60);
        ASSERT_TRUE(d.status.ok()) << r.name;
        EXPECT_EQ(d.history.record(1).Area.Left, r.undoLeft) << r.name;
        EXPECT_EQ(d.history.record(1).Area.Right, 81 + (20 - r.undoLeft)) << r.name;
        for (int x = 10; x < 40; ++x) {
            const ColorWord expected =
                x >= r.firstStroked && x <= r.lastStroked ? kRed : plain.doc.WorkBitmap.pixel(x, 40);
            EXPECT_EQ(d.doc.WorkBitmap.pixel(x, 40), expected) << r.name << " x " << x;
            const int coverage = x >= r.firstStroked && x <= r.lastStroked
                                     ? 255
                                     : plain.doc.Coverage.at(x, 40);
            EXPECT_EQ(d.doc.Coverage.at(x, 40), coverage) << r.name << " x " << x;
        }
    }
}

// An odd width centred on the outline halves the pixels at both ends; the shape's opacity
// mixes the stroke as it mixes the surface; undo takes back every pixel, also beyond the shape.
TEST(OutlineStroke, HalfPixelsOpacityAndUndo) {
    RenderSettings s;
    s.OutlineWidth = 3;
    s.OutlineColor = kRed;
    s.OutlinePlace = OutlinePlace::Centered;
    s.Opacity = toSingle(0.6);
    Drawn d = drawn(s, 20, 20, 80, 60);
    ASSERT_TRUE(d.status.ok());
    // Column 18 (1.5 outside) is half covered, 19 fully; both beyond the shape.
    const float half = toSingle(static_cast<double>(strokeShare(1.5f, -1.5f, 1.5f, true)) * s.Opacity);
    const auto mixed = [](ColorWord over, ColorWord under, float a) {
        return makeColor(mixChannel(redOf(over), redOf(under), a),
                         mixChannel(greenOf(over), greenOf(under), a),
                         mixChannel(blueOf(over), blueOf(under), a));
    };
    EXPECT_EQ(d.doc.WorkBitmap.pixel(18, 40), mixed(kRed, kGrey, half));
    EXPECT_EQ(d.doc.WorkBitmap.pixel(19, 40), mixed(kRed, kGrey, s.Opacity));
    EXPECT_EQ(d.doc.Coverage.at(18, 40), roundEven(255.0 * half));
    EXPECT_EQ(d.doc.WorkBitmap.pixel(17, 40), kGrey);
    EXPECT_EQ(d.doc.Coverage.at(17, 40), 0);

    Document before;
    NewPicture(before, kGrey);
    ASSERT_TRUE(d.history.PopUndo(d.doc));
    EXPECT_TRUE(sameImage(before.WorkBitmap, d.doc.WorkBitmap));
    EXPECT_TRUE(before.Coverage == d.doc.Coverage);
}

// A round corner's stroke is anti-aliased by the sub-samples across the arc, and the drawn box
// (the preview's area) holds everything the render changes.
TEST(OutlineStroke, RoundCornersAndTheDrawnBox) {
    RenderSettings s;
    s.CornerRadius = 12;
    s.OutlineWidth = 2;
    s.OutlinePlace = OutlinePlace::Outside;
    const Drawn d = drawn(s, 30, 30, 90, 70);
    ASSERT_TRUE(d.status.ok());
    const Rect box = ShapeMarginBox(s, 30, 30, 90, 70);
    EXPECT_EQ(box, (Rect{28, 28, 93, 73}));
    int partial = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 120; ++x) {
            const bool inBox = x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom;
            if (!inBox) {
                ASSERT_EQ(d.doc.WorkBitmap.pixel(x, y), kGrey) << x << "," << y;
            }
            const int c = d.doc.Coverage.at(x, y);
            partial += c > 0 && c < 255 ? 1 : 0;
        }
    }
    EXPECT_GT(partial, 8);
    // On the arc's diagonal, beyond the outline by one pixel or so, the stroke is partly drawn.
    const ShapeGeometry g = shapeGeometry(s, 30, 30, 90, 70);
    const float d0 = outlineDistance(g, -1, 3, g.w + 1, g.h - 3);
    EXPECT_GT(d0, 0.0f);
}

// Seeded strokes laid over an area much wider than the stroke (as a shadow's reach makes it),
// on pictures of repeating and of scattered pixels, against the stroke worked out pixel by
// pixel over the whole area: alpha = the share at the pixel's distance times the opacity, mixed
// as the opacity mix does.
TEST(OutlineStroke, MatchesThePixelByPixelStrokeOverAWideArea) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        RenderSettings s;
        s.Depth = pick(0, 4) == 0 ? 0 : pick(1, 10);
        s.CornerRadius = pick(0, 20);
        for (int& own : s.CornerRadii)
            own = pick(0, 2) == 0 ? pick(0, 25) : -1;
        s.OutlineWidth = pick(1, 7);
        s.OutlinePlace = static_cast<OutlinePlace>(pick(0, 2));
        s.OutlineColor = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
        s.AntiAlias = pick(0, 3) != 0;
        s.Opacity = pick(0, 1) == 0 ? 1.0f : toSingle(pick(5, 100) / 100.0);
        const ShapeGeometry g = shapeGeometry(s, 30, 25, 30 + pick(0, 70), 25 + pick(0, 50));
        Image before(140, 110, kGrey);
        CoveragePlane coverage(140, 110, 0);
        const bool scattered = pick(0, 1) == 1;
        for (int y = 0; y < before.height(); ++y) {
            for (int x = 0; x < before.width(); ++x) {
                // Bands of one colour per row, or a colour and coverage per pixel.
                const int v = scattered ? pick(0, 255) : (y * 37) % 256;
                before.setPixel(x, y, makeColor(v, 255 - v, (v * 7) % 256));
                coverage.row(y)[x] = static_cast<std::uint8_t>(scattered ? pick(0, 255) : v);
            }
        }
        const CoveragePlane coverageBefore = coverage;
        Image work = before;
        const Rect area{0, 0, 140, 110};
        strokeOutline(work, coverage, s, g, area);
        for (int y = 0; y < 110; ++y) {
            for (int x = 0; x < 140; ++x) {
                const int dl = x - g.x0;
                const int dt = y - g.y0;
                const float alpha = toSingle(
                    static_cast<double>(strokeShare(outlineDistance(g, dl, dt, g.w - dl, g.h - dt),
                                                    g.strokeFrom, g.strokeTo, s.AntiAlias)) *
                    s.Opacity);
                const ColorWord under = before.pixel(x, y);
                ColorWord expected = under;
                int expectedCoverage = coverageBefore.at(x, y);
                if (alpha > 0.0f) {
                    expected = makeColor(mixChannel(redOf(s.OutlineColor), redOf(under), alpha),
                                         mixChannel(greenOf(s.OutlineColor), greenOf(under), alpha),
                                         mixChannel(blueOf(s.OutlineColor), blueOf(under), alpha));
                    expectedCoverage = coverOver(coverageBefore.at(x, y), roundEven(255.0 * alpha));
                }
                ASSERT_EQ(work.pixel(x, y), expected) << x << "," << y;
                ASSERT_EQ(coverage.at(x, y), expectedCoverage) << x << "," << y;
            }
        }
    }
}

// Seeded shapes with a radius per corner and a stroke: the fast scan gives the plain scan's
// bytes and coverage, and undo restores the picture.
TEST(ShapeLooks, FastScanMatchesThePlainScan) {
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        ShapeParameters p;
        p.setArea(pick(0, 1) == 1, pick(0, 1) == 1);
        p.setRelief(pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken);
        p.setProfile(pick(0, 1) == 1 ? Profile::Arched : Profile::Bevel);
        p.set(ShapeParameter::Depth, pick(0, 14));
        p.set(ShapeParameter::Radius, pick(0, 30));
        for (int c = 0; c < 4; ++c) {
            p.set(static_cast<ShapeParameter>(static_cast<int>(ShapeParameter::RadiusTopLeft) + c),
                  pick(0, 2) == 0 ? -1 : pick(0, 35));
        }
        p.set(ShapeParameter::Gloss, pick(0, 255));
        p.set(ShapeParameter::Opacity, pick(1, 100));
        p.set(ShapeParameter::AntiAlias, pick(0, 3) == 0 ? 0 : 1);
        p.set(ShapeParameter::Light, pick(0, 359));
        p.set(ShapeParameter::LightElevation, pick(0, 90));
        p.set(ShapeParameter::OutlineWidth, pick(0, 1) == 0 ? 0 : pick(1, 9));
        p.set(ShapeParameter::OutlineColor,
              static_cast<int>(makeColor(pick(0, 255), pick(0, 255), pick(0, 255))));
        p.set(ShapeParameter::OutlinePlace, pick(0, 2));
        const RenderSettings s = captured(p);
        const int x1 = pick(-20, 150);
        const int y1 = pick(-20, 150);
        const int x2 = pick(-20, 150);
        const int y2 = pick(-20, 150);
        Drawn fast = drawn(s, x1, y1, x2, y2);
        const Drawn plain = drawn(s, x1, y1, x2, y2, true);
        ASSERT_TRUE(fast.status.ok());
        ASSERT_TRUE(plain.status.ok());
        ASSERT_TRUE(sameImage(plain.doc.WorkBitmap, fast.doc.WorkBitmap));
        ASSERT_TRUE(plain.doc.Coverage == fast.doc.Coverage);
        ASSERT_EQ(plain.doc.UsedRect, fast.doc.UsedRect);
        // Nothing beyond the drawn box changes.
        const Rect box = ShapeMarginBox(s, x1, y1, x2, y2);
        const Image& image = fast.doc.WorkBitmap;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) {
                    ASSERT_EQ(image.pixel(x, y), kGrey) << x << "," << y;
                }
            }
        }
        Document before;
        NewPicture(before, kGrey);
        ASSERT_TRUE(fast.history.PopUndo(fast.doc));
        ASSERT_TRUE(sameImage(before.WorkBitmap, fast.doc.WorkBitmap));
    }
}

}  // namespace
}  // namespace quorix
