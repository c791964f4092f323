/*
 * Tests the coverage plane that rendering keeps beside the work bitmap, and the transparent export
 * that turns coverage and colour into alpha. Scene holds one document, its undo history and its
 * settings; each render call first captures the given shape parameters into those settings, then
 * draws, so fields set directly on the settings carry into every later render. paintedOver and
 * composed work in real numbers and rounding, giving the expected results that coverOver, the
 * coverage of layered shapes and the exported pixels are checked against. Two tests also sweep
 * every colour, alpha and background to check transparentPixel's chosen alpha.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cstdint>
#include <cstdlib>
#include <random>

#include "document/export.h"
#include "document/transparent_export.h"
#include "render/rasteriser.h"
#include "render/shade_pixel.h"

namespace quorix {
namespace {

constexpr ColorWord kGrey = makeColor(128, 128, 128);

// The document, history and settings live as long as the Scene, so successive renders layer onto
// one picture and each one can be undone in turn.
struct Scene {
    Document doc;
    UndoHistory history;
    RenderSettings settings;

    // As the undo test below shows, a new picture starts with a 256 × 256 coverage plane of zeros.
    explicit Scene(ColorWord back = kGrey) { NewPicture(doc, back); }

    Status render(const ShapeParameters& controls, int x1, int y1, int x2, int y2,
                  const Image* texture = nullptr) {
        captureRenderSettings(settings, controls);
        return RenderShape(doc, history, settings, texture, x1, y1, x2, y2);
    }
    int coverage(int x, int y) const { return doc.Coverage.at(x, y); }
};

// Painting n over a, worked out in real numbers: n + a (1 - n / 255), rounded.
int paintedOver(int a, int n) {
    // For a = 128 and n = 128: 128 + 128 × (1 − 0.502) ≈ 191.75, which rounds to 192.
    const double exact = n + a * (1.0 - n / 255.0);
    return static_cast<int>(exact + 0.5);
}

// Every one of the 65,536 pairs is compared, so a rounding difference at even one pair fails.
TEST(Coverage, CoverOverIsPaintingOneLayerOverAnotherForEveryPair) {
    for (int a = 0; a < 256; ++a) {
        for (int n = 0; n < 256; ++n) {
            ASSERT_EQ(coverOver(static_cast<std::uint8_t>(a), n), paintedOver(a, n))
                << a << " under " << n;
        }
    }
}

TEST(Coverage, PaintCoverageFollowsTheWeightsOfTheColourMix) {
    struct Row {
        const char* name;
        float shading;
        float outside;
        float opacity;
        int expected;
    };
    // A shading of 1 disregards the outside weight; below 1, the outside fraction takes coverage
    // away: a quarter outside gives 255 × 0.75 = 191.25, stored as 191.
    const Row rows[] = {
        {"flat opaque", 1.0f, 0.0f, 1.0f, 255},
        {"flat half: 127.5 ties to even", 1.0f, 0.0f, 0.5f, 128},
        {"flat ignores the outside weight", 1.0f, 0.75f, 1.0f, 255},
        {"slope opaque", 0.8f, 0.0f, 1.0f, 255},
        {"rim a quarter outside", 0.8f, 0.25f, 1.0f, 191},
        {"rim a quarter outside at 40 %", 0.8f, 0.25f, 0.4f, 77},
        {"every sub-sample outside", 0.0f, 1.0f, 1.0f, 0},
        {"opacity 0", 0.9f, 0.0f, 0.0f, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(paintCoverage(r.shading, r.outside, r.opacity), r.expected) << r.name;
}

TEST(Coverage, UntouchedIsZeroSolidInsideIsOpaqueTheRimIsPartlyCovered) {
    Scene scene;
    ShapeParameters c;
    c.set(ShapeParameter::Depth, 4);
    c.set(ShapeParameter::Radius, 30);
    c.set(ShapeParameter::AntiAlias, 1);
    ASSERT_TRUE(scene.render(c, 20, 20, 120, 100).ok());
    EXPECT_EQ(scene.coverage(5, 5), 0);
    EXPECT_EQ(scene.coverage(200, 200), 0);
    EXPECT_EQ(scene.coverage(70, 60), 255);  // the flat inside
    // Pixel row 21 lies one row inside the top edge at 20, on the slope of depth 4, and is still
    // fully covered.
    EXPECT_EQ(scene.coverage(70, 21), 255);  // the slope of the top edge
    // Along the diagonal into the rounded corner, coverage rises from 0 through partial values
    // to 255; the partly covered pixels are the anti-aliased rim.
    int partial = 0;
    int previous = 0;
    // The walk runs as many steps as the corner's radius of 30, from the outer corner inward;
    // coverage must never fall along it and must reach 255 by its end.
    for (int d = 0; d < 30; ++d) {
        const int v = scene.coverage(20 + d, 20 + d);
        EXPECT_GE(v, previous) << d;
        previous = v;
        partial += v > 0 && v < 255 ? 1 : 0;
    }
    EXPECT_GE(partial, 1);
    EXPECT_EQ(previous, 255);
}

TEST(Coverage, LayeredPartialOpacityCombinesAsPaintingOver) {
    Scene scene;
    ShapeParameters c;
    c.set(ShapeParameter::Depth, 0);
    c.set(ShapeParameter::Radius, 0);
    // Opacity 50 gives 127.5, which the row "flat half" above shows is stored as 128.
    c.set(ShapeParameter::Opacity, 50);
    ASSERT_TRUE(scene.render(c, 10, 10, 60, 60).ok());
    EXPECT_EQ(scene.coverage(30, 30), 128);
    ASSERT_TRUE(scene.render(c, 30, 30, 90, 90).ok());
    // Where the layers overlap, 128 painted over 128 gives 192, not a sum or a maximum.
    EXPECT_EQ(scene.coverage(40, 40), paintedOver(128, 128));  // both layers
    EXPECT_EQ(scene.coverage(80, 80), 128);                    // the second alone
    c.set(ShapeParameter::Opacity, 100);
    // A fully opaque layer covers 255 whatever lies beneath it.
    ASSERT_TRUE(scene.render(c, 35, 35, 45, 45).ok());
    EXPECT_EQ(scene.coverage(40, 40), 255);
}

TEST(Coverage, UndoRestoresCoverageWithThePixelsAndShrinkingDropsIt) {
    Scene scene;
    ShapeParameters c;
    c.set(ShapeParameter::Opacity, 30);
    ASSERT_TRUE(scene.render(c, 10, 10, 100, 100).ok());
    const CoveragePlane first = scene.doc.Coverage;
    // The second shape reaches past the 256-pixel picture, so the coverage plane must grow to the
    // work bitmap's new size.
    ASSERT_TRUE(scene.render(c, 50, 50, 400, 300).ok());  // grows the document
    EXPECT_EQ(scene.doc.Coverage.width(), scene.doc.WorkBitmap.width());
    EXPECT_EQ(scene.doc.Coverage.height(), scene.doc.WorkBitmap.height());
    // The first undo brings back the plane exactly as it was after the first render; the second
    // goes back to the new picture's empty plane.
    scene.history.PopUndo(scene.doc);
    EXPECT_TRUE(scene.doc.Coverage == first);
    scene.history.PopUndo(scene.doc);
    EXPECT_TRUE(scene.doc.Coverage == CoveragePlane(256, 256, 0));
}

// One channel of the transparent export laid over the background, as a viewer composes it.
int composed(int colour, int back, int alpha) {
    // For colour 255 over background 0 at alpha 128: (255 × 128 + 0) / 255 = 128.
    const double exact = (colour * alpha + back * (255.0 - alpha)) / 255.0;
    return static_cast<int>(exact + 0.5);
}

// The transparent export over seeded random recipes: laid over the background it gives back the
// opaque export within 1 per channel; untouched pixels and the border are transparent; opaque
// pixels keep exactly their colour; alpha never falls below the coverage.
TEST(TransparentExport, ComposedOverTheBackgroundItGivesBackTheOpaqueExport) {
    // Each seed builds its own background, texture and up to five random renders, so a failing
    // seed can be rerun alone.
    for (unsigned seed = 1; seed <= 150; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        const ColorWord back = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
        Scene scene(back);
        Image texture(pick(1, 9), pick(1, 9), 0);
        for (int y = 0; y < texture.height(); ++y)
            for (int x = 0; x < texture.width(); ++x)
                texture.setPixel(x, y, makeColor(pick(0, 255), pick(0, 255), pick(0, 255)));
        const int steps = pick(1, 5);
        for (int step = 0; step < steps; ++step) {
            RenderSettings& s = scene.settings;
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
            c.set(ShapeParameter::Depth, pick(0, 20));
            c.set(ShapeParameter::Radius, pick(0, 50));
            c.set(ShapeParameter::Contrast, pick(0, 90));
            c.set(ShapeParameter::Gloss, pick(0, 1) == 0 ? 0 : pick(0, 255));
            c.set(ShapeParameter::Opacity, pick(0, 1) == 0 ? 100 : pick(0, 100));
            c.set(ShapeParameter::AntiAlias, (pick(0, 3) != 0) ? 1 : 0);
            ASSERT_TRUE(
                scene.render(c, pick(0, 200), pick(0, 200), pick(0, 200), pick(0, 200), &texture)
                    .ok());
            // About one step in five is undone, so the export is also checked on documents whose
            // coverage came back through undo.
            if (pick(0, 4) == 0)
                scene.history.PopUndo(scene.doc);
        }
        const Document& doc = scene.doc;
        // A document with nothing in its used rect has nothing to compare, so the seed is skipped.
        if (!doc.UsedRect.hasContent())
            continue;
        // The background's channels in blue, green, red order, the order of the bytes in both
        // export rows.
        const int b[3] = {blueOf(back), greenOf(back), redOf(back)};
        for (const bool border : {false, true}) {
            const ExportLayout layout = exportLayout(doc, border);
            std::vector<std::uint8_t> opaque(3 * static_cast<std::size_t>(layout.width));
            std::vector<std::uint8_t> clear(4 * static_cast<std::size_t>(layout.width));
            // With a border the layout adds a frame one pixel wide, so inside pixels read coverage
            // one pixel up and left of their export position.
            const int frame = layout.frame ? 1 : 0;
            for (int y = 0; y < layout.height; ++y) {
                exportRow(doc, layout, y, opaque.data());
                exportRowTransparent(doc, layout, y, clear.data());
                for (int x = 0; x < layout.width; ++x) {
                    const std::uint8_t* o = &opaque[3 * static_cast<std::size_t>(x)];
                    const std::uint8_t* t = &clear[4 * static_cast<std::size_t>(x)];
                    const int alpha = t[3];
                    const bool inside = x >= frame && x < layout.width - frame && y >= frame &&
                                        y < layout.height - frame;
                    const int coverage = inside ? doc.Coverage.at(layout.used.Left + x - frame,
                                                                  layout.used.Top + y - frame)
                                                : 0;
                    // Only a pixel with no coverage that still shows exactly the background colour
                    // counts as untouched.
                    const bool untouched =
                        coverage == 0 && o[0] == b[0] && o[1] == b[1] && o[2] == b[2];
#define AT "seed " << seed << " border " << border << " at " << x << "," << y
                    // Alpha may rise above coverage to carry a colour, but never fall below it.
                    ASSERT_GE(alpha, coverage) << AT;
                    if (untouched || !inside) {
                        ASSERT_EQ(alpha, 0) << AT;
                    }
                    if (coverage == 255) {
                        ASSERT_EQ(alpha, 255) << AT;
                        ASSERT_TRUE(t[0] == o[0] && t[1] == o[1] && t[2] == o[2]) << AT;
                    }
                    // The transparent colour is rounded to whole channel values, so composing it
                    // back may miss the opaque colour by 1.
                    for (int i = 0; i < 3; ++i) {
                        ASSERT_LE(std::abs(composed(t[i], b[i], alpha) - o[i]), 1)
                            << AT << " channel " << i;
                    }
#undef AT
                }
            }
        }
    }
}

// Colours that only a larger alpha can carry: gloss brightens a rim beyond what its coverage
// could give over the background. The alpha is raised just enough, and no further.
TEST(TransparentExport, AlphaRisesOnlyAsFarAsTheColourNeeds) {
    const std::uint8_t white[3] = {255, 255, 255};
    const ColorWord black = makeColor(0, 0, 0);
    // No alpha below 255 can give white over black, so coverage 10 is overridden.
    EXPECT_EQ(transparentPixel(white, 10, black).bgra[3], 255);
    const std::uint8_t grey[3] = {100, 100, 100};
    // Grey 100 over black at coverage 64 cannot be reached (255 × 64 / 255 = 64 at most), so alpha
    // rises to 100 with colour 255.
    const TransparentPixel p = transparentPixel(grey, 64, black);
    EXPECT_EQ(p.bgra[3], 100);  // 100 over black needs at least alpha 100
    EXPECT_EQ(p.bgra[0], 255);
    // Coverage 200 already suffices, so alpha stays 200 and the colour is scaled up to 128.
    const TransparentPixel q = transparentPixel(grey, 200, black);
    EXPECT_EQ(q.bgra[3], 200);
    EXPECT_EQ(q.bgra[0], 128);  // (128 * 200 + 127) / 255 = 100
    const std::uint8_t same[3] = {9, 9, 9};
    // A pixel the colour of its background needs no alpha at all.
    const TransparentPixel r = transparentPixel(same, 0, makeColor(9, 9, 9));
    EXPECT_EQ(r.bgra[3], 0);
}

// The alpha of an uncovered pixel is the smallest with which some colour laid over the
// background (with composeChannel's rounding) gives the pixel's colour: found here by trying
// every colour and alpha over every background.
TEST(TransparentExport, AlphaIsTheSmallestAnyColourNeeds) {
    // Indexed by output o and background b; 256 marks a pair no colour and alpha reached.
    std::vector<int> smallest(256 * 256, 256);  // [o * 256 + b]
    for (int b = 0; b < 256; ++b) {
        // Alphas run downward, so the last write for each pair is the smallest alpha that produces
        // it.
        for (int a = 255; a >= 0; --a) {
            for (int c = 0; c < 256; ++c)
                smallest[composeChannel(c, b, a) * 256 + b] = a;
        }
    }
    for (int b = 0; b < 256; ++b) {
        for (int o = 0; o < 256; ++o) {
            const std::uint8_t opaque[3] = {static_cast<std::uint8_t>(o),
                                            static_cast<std::uint8_t>(o),
                                            static_cast<std::uint8_t>(o)};
            const TransparentPixel p = transparentPixel(opaque, 0, makeColor(b, b, b));
            ASSERT_EQ(p.bgra[3], smallest[o * 256 + b]) << "o " << o << ", b " << b;
            // The colour chosen at that alpha must compose back to the opaque value exactly, not
            // just within 1.
            ASSERT_EQ(composeChannel(p.bgra[0], b, p.bgra[3]), o) << "o " << o << ", b " << b;
        }
    }
}

}  // namespace
}  // namespace quorix
