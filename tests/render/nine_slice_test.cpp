#include "render/nine_slice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document/export.h"
#include "document/transparent_export.h"
#include "render/rasteriser.h"
#include "render/render_settings.h"
#include "render/undo_history.h"
#include "support/nine_slice_pictures.h"

namespace quorix {
namespace {

using Picture = quorix::testing::Pixels;
using quorix::testing::stretched;

Picture exported(const Document& doc, const ExportLayout& layout, bool transparent) {
    Picture p{layout.width, layout.height, transparent ? 4 : 3, {}};
    const auto rowBytes = static_cast<std::size_t>(p.width * p.channels);
    p.bytes.resize(rowBytes * static_cast<std::size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* out = p.bytes.data() + rowBytes * static_cast<std::size_t>(y);
        if (transparent) {
            exportRowTransparent(doc, layout, y, out);
        } else {
            exportRow(doc, layout, y, out);
        }
    }
    return p;
}

struct Drawn {
    Document doc;
    ShapeGeometry geometry{};
};

Drawn draw(const RenderSettings& base, const ShapeParameters& controls, ColorWord background,
           int x1, int y1, int x2, int y2) {
    Drawn d;
    NewPicture(d.doc, background);
    UndoHistory history;
    RenderSettings s = base;
    captureRenderSettings(s, controls);
    EXPECT_TRUE(RenderShape(d.doc, history, s, nullptr, x1, y1, x2, y2).ok());
    d.geometry = shapeGeometry(s, x1, y1, x2, y2);
    return d;
}

// The larger button's saves, opaque and transparent, are `wider` and `taller` than the smaller
// one's, and are the smaller one's stretched by its fixed insets.
void expectStretchesTo(const Drawn& small, const ExportLayout& layout, const Drawn& large,
                       const ExportLayout& largeLayout, const NineSliceInsets& fixed, int wider,
                       int taller, int round) {
    for (const bool transparent : {false, true}) {
        const Picture p = exported(small.doc, layout, transparent);
        const Picture q = exported(large.doc, largeLayout, transparent);
        ASSERT_EQ(q.width, p.width + wider) << "round " << round;
        ASSERT_EQ(q.height, p.height + taller) << "round " << round;
        EXPECT_TRUE(stretched(p, fixed, q.width, q.height) == q)
            << "round " << round << " transparent " << transparent;
    }
}

// Seeded random buttons of every kind on a plain picture: the insets leave a middle whose
// columns are one column and whose rows are one row, and the same button drawn wider and taller
// is that picture stretched, in the opaque and in the transparent export. `looks`: the buttons
// also take corners of their own radii and an outline. More than `leastChecked` of the 300
// rounds must draw a button with a middle.
void randomButtonsStretchExactly(bool looks, unsigned seed, int leastChecked) {
    std::mt19937 random(seed);
    auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    int checked = 0;
    for (int round = 0; round < 300; ++round) {
        RenderSettings base;
        const bool innerArea = pick(0, 1) == 1;
        const bool outerArea = pick(0, 1) == 1;
        const Relief relief = pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken;
        const Profile profile = (pick(0, 1) == 1) ? Profile::Arched : Profile::Bevel;
        base.SurfaceColor = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
        ShapeParameters controls;
        controls.setArea(innerArea, outerArea);
        controls.setRelief(relief);
        controls.setProfile(profile);
        controls.set(ShapeParameter::Depth, pick(0, 12));
        controls.set(ShapeParameter::Radius, pick(0, 3) == 0 ? 0 : pick(1, 18));
        controls.set(ShapeParameter::Contrast, pick(0, 90));
        controls.set(ShapeParameter::Gloss, pick(0, 3) == 0 ? 0 : pick(1, 255));
        controls.set(ShapeParameter::Opacity, pick(1, 100));
        controls.set(ShapeParameter::AntiAlias, (pick(0, 1) == 1) ? 1 : 0);
        if (looks) {
            for (int c = 0; c < 4; ++c) {
                controls.set(static_cast<ShapeParameter>(
                                 static_cast<int>(ShapeParameter::RadiusTopLeft) + c),
                             pick(0, 2) == 0 ? -1 : pick(0, 20));
            }
            controls.set(ShapeParameter::OutlineWidth, pick(0, 2) == 0 ? 0 : pick(1, 6));
            controls.set(ShapeParameter::OutlinePlace, pick(0, 2));
            controls.set(ShapeParameter::OutlineColor,
                         static_cast<int>(makeColor(pick(0, 255), pick(0, 255), pick(0, 255))));
        }
        const ColorWord background = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
        const bool border = pick(0, 1) == 1;
        const int x1 = pick(-8, 30);
        const int y1 = pick(-8, 30);

        const Drawn small =
            draw(base, controls, background, x1, y1, x1 + pick(0, 70), y1 + pick(0, 50));
        const ShapeGeometry& g = small.geometry;
        const ExportLayout layout = exportLayout(small.doc, border);
        const std::optional<NineSlice> slice = nineSliceFor(g, layout);
        const int band = shapeFixedBand(g);
        // A button of one shape has that shape's nine-slice.
        const std::optional<NineSlice> ofShapes = nineSliceForShapes({&g, 1}, layout);
        ASSERT_EQ(ofShapes.has_value(), slice.has_value()) << "round " << round;
        if (slice) {
            EXPECT_EQ(ofShapes->fixed, slice->fixed) << "round " << round;
            EXPECT_EQ(ofShapes->content, slice->content) << "round " << round;
        }
        if (!slice) {
            // Only a button without a middle, or with it cut off, has none.
            const NineSliceInsets bands = shapeFixedBands(g);
            EXPECT_TRUE(g.w < bands.left + bands.right || g.h < bands.top + bands.bottom ||
                        g.x0 + g.w - band < 0 || g.y0 + g.h - band < 0)
                << "round " << round;
            continue;
        }
        const int wider = pick(1, 25);
        const int taller = pick(1, 25);
        const Drawn large =
            draw(base, controls, background, g.x0, g.y0, g.x0 + g.w + wider, g.y0 + g.h + taller);
        const ExportLayout largeLayout = exportLayout(large.doc, border);
        const std::optional<NineSlice> largeSlice = nineSliceFor(large.geometry, largeLayout);
        ASSERT_TRUE(largeSlice) << "round " << round;
        EXPECT_EQ(largeSlice->fixed, slice->fixed) << "round " << round;
        EXPECT_EQ(largeSlice->content, slice->content) << "round " << round;
        expectStretchesTo(small, layout, large, largeLayout, slice->fixed, wider, taller, round);
        ++checked;
    }
    // Most rounds draw a button with a middle.
    EXPECT_GT(checked, leastChecked);
}

TEST(NineSlice, RandomButtonsStretchExactly) {
    randomButtonsStretchExactly(false, 20261217, 150);
}

TEST(NineSlice, RandomButtonsWithCornersAndOutlinesStretchExactly) {
    randomButtonsStretchExactly(true, 20261218, 100);
}

// The same with drop shadows, inner shadows, glows and focus rings of random sizes: their
// margins and corners are fixed and the middle still stretches exactly.
TEST(NineSlice, RandomButtonsWithLooksAroundThemStretchExactly) {
    std::mt19937 random(1217);
    auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    int checked = 0;
    for (int round = 0; round < 120; ++round) {
        using enum ShapeParameter;
        ShapeParameters controls =
            ShapeParameters::with({{Depth, pick(0, 8)},
                                   {Radius, pick(0, 2) == 0 ? 0 : pick(1, 12)},
                                   {Opacity, pick(40, 100)},
                                   {AntiAlias, pick(0, 1)},
                                   {ShadowX, pick(-6, 6)},
                                   {ShadowY, pick(-6, 6)},
                                   {ShadowBlur, pick(0, 8)},
                                   {ShadowSpread, pick(-2, 3)},
                                   {ShadowOpacity, pick(0, 1) * pick(1, 100)},
                                   {InnerShadowX, pick(-3, 3)},
                                   {InnerShadowY, pick(-3, 3)},
                                   {InnerShadowBlur, pick(0, 5)},
                                   {InnerShadowOpacity, pick(0, 1) * pick(1, 100)},
                                   {GlowSize, pick(0, 8)},
                                   {GlowOpacity, pick(0, 1) * pick(1, 100)},
                                   {RingGap, pick(0, 3)},
                                   {RingWidth, pick(0, 1) * pick(1, 3)}});
        controls.setArea(pick(0, 1) == 1, pick(0, 1) == 1);
        RenderSettings base;
        base.SurfaceColor = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
        RenderSettings captured = base;
        captureRenderSettings(captured, controls);
        const ColorWord background = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
        const bool border = pick(0, 1) == 1;
        const int x1 = pick(0, 30);
        const int y1 = pick(0, 30);
        const Drawn small =
            draw(base, controls, background, x1, y1, x1 + pick(30, 70), y1 + pick(25, 50));
        const ExportLayout layout = exportLayout(small.doc, border);
        const std::optional<NineSlice> slice =
            nineSliceFor(small.geometry, captured.Effects, layout);
        if (!slice)
            continue;
        const ShapeGeometry& g = small.geometry;
        const int wider = pick(1, 25);
        const int taller = pick(1, 25);
        const Drawn large =
            draw(base, controls, background, g.x0, g.y0, g.x0 + g.w + wider, g.y0 + g.h + taller);
        const ExportLayout largeLayout = exportLayout(large.doc, border);
        const std::optional<NineSlice> largeSlice =
            nineSliceFor(large.geometry, captured.Effects, largeLayout);
        ASSERT_TRUE(largeSlice) << "round " << round;
        EXPECT_EQ(largeSlice->fixed, slice->fixed) << "round " << round;
        expectStretchesTo(small, layout, large, largeLayout, slice->fixed, wider, taller, round);
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

// The insets count the outline's band, the margin of an outer area, a cut at the picture's edge
// and the border; the content lies inside the edge slope.
TEST(NineSlice, InsetsFromTheGeometry) {
    struct Row {
        ShapeGeometry g;  // x0, y0, w, h, D, R, m
        Rect used;
        bool frame;
        NineSlice expected;
        ShapeEffects effects{};
    };
    const Row rows[] = {
        // A 61 x 31 button of depth 6 in a bordered picture.
        {{20, 20, 60, 30, 6, 0, 0}, {20, 20, 81, 51}, true, {{7, 7, 7, 7}, {7, 7, 7, 7}}},
        // The radius over the depth sets the band; the content stays inside the slope.
        {{20, 20, 60, 30, 4, 12, 0}, {20, 20, 81, 51}, false, {{12, 12, 12, 12}, {4, 4, 4, 4}}},
        // An outer margin of 5 lies outside the outline.
        {{20, 20, 60, 30, 5, 5, 5}, {15, 15, 86, 56}, false, {{10, 10, 10, 10}, {10, 10, 10, 10}}},
        // No depth: the whole outline is flat.
        {{20, 20, 60, 30, 0, 9, 0}, {20, 20, 81, 51}, true, {{1, 1, 1, 1}, {1, 1, 1, 1}}},
        // Cut at the picture's left and top edges.
        {{-10, -4, 70, 40, 6, 0, 0}, {0, 0, 61, 37}, false, {{0, 2, 6, 6}, {0, 2, 6, 6}}},
        // A picture larger than the button: the rest is fixed too.
        {{50, 40, 60, 30, 6, 0, 0}, {0, 0, 200, 150}, false, {{56, 46, 95, 85}, {56, 46, 95, 85}}},
        // The smallest button of a band has one column and row of middle.
        {{0, 0, 12, 12, 6, 6, 0}, {0, 0, 13, 13}, false, {{6, 6, 6, 6}, {6, 6, 6, 6}}},
        // Each side's band takes the larger radius of its two corners.
        {{20, 20, 60, 30, 4, 0, 0, {12, 0, 5, 8}},
         {20, 20, 81, 51},
         false,
         {{12, 12, 5, 8}, {4, 4, 4, 4}}},
        // An inside stroke wider than the depth: the band and the content go past it.
        {{20, 20, 60, 30, 3, 0, 0, {}, -5.0f, 0.0f, 5, 0},
         {20, 20, 81, 51},
         false,
         {{5, 5, 5, 5}, {5, 5, 5, 5}}},
        // An outside stroke lies in the fixed margin.
        {{20, 20, 60, 30, 6, 0, 0, {}, 0.0f, 3.0f, 0, 3},
         {17, 17, 84, 54},
         false,
         {{9, 9, 9, 9}, {9, 9, 9, 9}}},
        // No depth and a centred stroke of 3: it reaches 2 pixels each way.
        {{20, 20, 60, 30, 0, 9, 0, {}, -1.5f, 1.5f, 2, 2},
         {18, 18, 83, 53},
         true,
         {{5, 5, 5, 5}, {5, 5, 5, 5}}},
        // A drop shadow moved by (4, 3) and blurred by 5: fixed up to 5 beyond its own outline's
        // side, [24, 85) x [23, 54), which is further in than the band on the right and bottom;
        // the content stays inside the slope.
        {{20, 20, 60, 30, 6, 0, 0},
         {19, 18, 90, 59},
         false,
         {{10, 10, 15, 14}, {7, 8, 15, 14}},
         {{4, 3, 5, 0, 0, 50}, {}, {}, {}}},
        // A focus ring 2 pixels out and 3 wide round corners of radius 12: its corners are
        // concentric with the outline's, so the band is the radius, counted from the ring's
        // outer edge 5 pixels further out.
        {{20, 20, 60, 30, 4, 12, 0},
         {15, 15, 86, 56},
         false,
         {{17, 17, 17, 17}, {9, 9, 9, 9}},
         {{}, {}, {}, {2, 3, 0}}},
        // A glow of 7 around square corners: 7 into the outline beyond the band of 6.
        {{20, 20, 60, 30, 6, 0, 0},
         {13, 13, 88, 58},
         false,
         {{14, 14, 14, 14}, {13, 13, 13, 13}},
         {{}, {}, {7, 0, 60}, {}}},
    };
    for (const Row& r : rows) {
        ExportLayout layout{r.used, r.frame, r.used.width() + (r.frame ? 2 : 0),
                            r.used.height() + (r.frame ? 2 : 0)};
        const std::optional<NineSlice> slice = nineSliceFor(r.g, r.effects, layout);
        ASSERT_TRUE(slice) << r.g.x0 << ", " << r.g.y0;
        EXPECT_EQ(slice->fixed, r.expected.fixed) << r.g.x0 << ", " << r.g.y0;
        EXPECT_EQ(slice->content, r.expected.content) << r.g.x0 << ", " << r.g.y0;
    }
    // One pixel short of a middle, and a middle wholly cut off.
    EXPECT_FALSE(nineSliceFor({0, 0, 11, 40, 6, 0, 0}, {{0, 0, 12, 41}, false, 12, 41}));
    EXPECT_FALSE(nineSliceFor({-40, 0, 45, 40, 6, 0, 0}, {{0, 0, 6, 41}, false, 6, 41}));
}

// Boxes that change in every column and row they cover (a label's, an icon's drawn box) keep
// out of the middle: a 160 x 48 button of depth 4 (middle 4..155 across, 4..43 down) with a
// label box over columns 60..99 and rows 12..35 leaves two runs each way.
TEST(NineSlice, ChangingBoxesKeepOutOfTheMiddle) {
    const ShapeGeometry g{0, 0, 159, 47, 4, 0, 0};
    const ExportLayout layout{{0, 0, 160, 48}, false, 160, 48};
    const ShapeEffects none{};
    struct Row {
        const char* name;
        std::vector<Rect> boxes;
        std::optional<NineSliceInsets> fixed;
    };
    const Row rows[] = {
        {"none", {}, NineSliceInsets{4, 4, 4, 4}},
        // Runs 4..59 and 100..155 across, 4..11 and 36..43 down, equally wide: the first.
        {"centred", {{60, 12, 100, 36}}, NineSliceInsets{4, 4, 100, 36}},
        // Moved right and down: the runs before it are the wider.
        {"off centre", {{90, 20, 130, 40}}, NineSliceInsets{4, 4, 70, 28}},
        // Two boxes: the run between them across, below them down.
        {"two", {{20, 4, 40, 20}, {120, 4, 140, 20}}, NineSliceInsets{40, 20, 40, 4}},
        // Outside the picture's columns and rows it leaves them.
        {"outside", {{-30, -30, -10, -10}}, NineSliceInsets{4, 4, 4, 4}},
        // Empty: no pixels, no change.
        {"empty", {{70, 20, 70, 30}}, NineSliceInsets{4, 4, 4, 4}},
        // Over the whole middle across: no column is left.
        {"too wide", {{2, 20, 158, 30}}, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const std::vector<ShapeEffects> effects(1, none);
        const std::optional<NineSlice> slice =
            nineSliceForShapes({&g, 1}, effects, r.boxes, layout);
        ASSERT_EQ(slice.has_value(), r.fixed.has_value());
        if (!slice)
            continue;
        EXPECT_EQ(slice->fixed, *r.fixed);
        // The content is the shape's, whatever lies on it.
        EXPECT_EQ(slice->content, (NineSliceInsets{4, 4, 4, 4}));
    }
}

// A nine-patch row: transparent but for the markers, the picture's pixels between them made
// opaque when they carry no alpha.
// Flat: every row the same across the middle columns, top to bottom, and every column the same
// down the middle rows; pixels of alpha 0 alike whatever their colour.
TEST(NineSlice, MiddleIsFlatChecksEveryRowAndColumn) {
    // A 5 x 4 picture of one value per pixel, 4 channels, with the insets 2, 1, 1, 1: middle
    // columns 2..3, middle rows 1..2.
    const NineSliceInsets insets{2, 1, 1, 1};
    struct Case {
        const char* name;
        std::vector<std::string> rows;  // one letter a pixel; '.' clear with its own colour
        bool flat;
    };
    const Case cases[] = {
        {"flat", {"abccd", "efggh", "efggh", "ijkkl"}, true},
        {"a top row differs across the middle", {"abcxd", "efggh", "efggh", "ijkkl"}, false},
        {"a bottom row differs across the middle", {"abccd", "efggh", "efggh", "ijkxl"}, false},
        {"a column differs down the middle rows", {"abccd", "efggh", "xfggh", "ijkkl"}, false},
        {"clear pixels of other colours are alike", {"ab..d", "efggh", "efggh", "ij..l"}, true},
        {"the fixed rows may differ down", {"xbccd", "efggh", "efggh", "yjkkl"}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> pixels;
        int clear = 0;
        for (const std::string& row : c.rows) {
            for (const char p : row) {
                const auto v = static_cast<std::uint8_t>(p == '.' ? 50 + clear++ : p);
                pixels.insert(pixels.end(),
                              {v, v, v, p == '.' ? std::uint8_t{0} : std::uint8_t{255}});
            }
        }
        EXPECT_EQ(middleIsFlat(insets, 5, 4, pixels.data(), 4, 20), c.flat) << c.name;
    }
    // Insets that leave no middle are not flat.
    const std::vector<std::uint8_t> plain(3 * 5 * 4, 7);
    EXPECT_TRUE(middleIsFlat({2, 1, 2, 2}, 5, 4, plain.data(), 3, 15));
    EXPECT_FALSE(middleIsFlat({3, 1, 2, 1}, 5, 4, plain.data(), 3, 15));
    EXPECT_FALSE(middleIsFlat({2, 2, 2, 2}, 5, 4, plain.data(), 3, 15));
}

TEST(NineSlice, NinePatchRows) {
    const NineSlice slice{{1, 0, 2, 1}, {0, 1, 1, 0}};
    const std::uint8_t opaque[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 4 pixels
    std::vector<std::uint8_t> out(4 * 6);
    using Row = std::vector<std::uint8_t>;
    const Row k{0, 0, 0, 255};  // a marker
    const Row o{0, 0, 0, 0};    // no marker
    auto cat = [](std::initializer_list<Row> pixels) {
        Row row;
        for (const Row& p : pixels)
            row.insert(row.end(), p.begin(), p.end());
        return row;
    };
    // A 4 x 3 picture: stretchable columns 1, rows 0 .. 1; content columns 0 .. 2, rows 1 .. 2.
    ninePatchRow(slice, 4, 3, 0, nullptr, false, out.data());
    EXPECT_EQ(out, cat({o, o, k, o, o, o}));
    ninePatchRow(slice, 4, 3, 4, nullptr, false, out.data());
    EXPECT_EQ(out, cat({o, k, k, k, o, o}));
    ninePatchRow(slice, 4, 3, 1, opaque, false, out.data());
    EXPECT_EQ(out, cat({k, {1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}, o}));
    ninePatchRow(slice, 4, 3, 2, opaque, false, out.data());
    EXPECT_EQ(out.front(), 0);
    EXPECT_EQ(out[3], 255);
    EXPECT_EQ(Row(out.end() - 4, out.end()), k);
    const std::uint8_t clear[] = {1, 2, 3, 0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 255};
    ninePatchRow(slice, 4, 3, 3, clear, true, out.data());
    EXPECT_EQ(out, cat({o, {1, 2, 3, 0}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 255}, k}));
}

}  // namespace
}  // namespace quorix
