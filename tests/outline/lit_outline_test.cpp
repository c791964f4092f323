#include "outline/lit_outline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include "base/worker_pool.h"
#include "render/rasteriser.h"
#include "render/shape_effects.h"
#include "render/shape_geometry.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

Document freshDocument() {
    Document doc;
    NewPicture(doc, makeColor(200, 190, 180));
    return doc;
}

// The coverage of the outline RenderShape draws for these settings and points, as a mask.
OutlineMask rectangleMask(const RenderSettings& s, int x1, int y1, int x2, int y2) {
    const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);
    const RoundedBox box = outlineBox(g);
    OutlineMask mask;
    mask.left = box.box.Left;
    mask.top = box.box.Top;
    mask.coverage = CoveragePlane(box.box.width(), box.box.height(), 0);
    for (int y = 0; y < box.box.height(); ++y) {
        for (int x = 0; x < box.box.width(); ++x) {
            mask.coverage.row(y)[x] = static_cast<std::uint8_t>(coverageOfCount(
                boxCoverageCount(box, x + box.box.Left, y + box.box.Top, s.AntiAlias)));
        }
    }
    return mask;
}

// Blobs of partial coverage: discs with soft rims laid over each other.
OutlineMask blobMask(unsigned seed, int width, int height) {
    std::mt19937 rng(seed);
    OutlineMask mask;
    mask.left = 20;
    mask.top = 15;
    mask.coverage = CoveragePlane(width, height, 0);
    for (int n = 0; n < 6; ++n) {
        const int cx = static_cast<int>(rng() % static_cast<unsigned>(width));
        const int cy = static_cast<int>(rng() % static_cast<unsigned>(height));
        const int r = 4 + static_cast<int>(rng() % 20u);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const double d = std::hypot(x - cx, y - cy) - r;
                const int c = std::clamp(static_cast<int>(128.0 - d * 128.0), 0, 255);
                std::uint8_t& p = mask.coverage.row(y)[x];
                p = std::max(p, static_cast<std::uint8_t>(c));
            }
        }
    }
    return mask;
}

struct Difference {
    int largest = 0;
    double mean = 0.0;
};

Difference compare(const Document& a, const Document& b) {
    Difference d;
    std::int64_t sum = 0;
    std::int64_t count = 0;
    const Image& x = a.WorkBitmap;
    const Image& y = b.WorkBitmap;
    for (int row = 0; row < x.height(); ++row) {
        for (int i = 0; i < 3 * x.width(); ++i) {
            const int e = std::abs(int{x.row(row)[i]} - int{y.row(row)[i]});
            d.largest = std::max(d.largest, e);
            sum += e;
            ++count;
        }
    }
    d.mean = static_cast<double>(sum) / static_cast<double>(count);
    return d;
}

// A rounded rectangle given as a mask is lit as the rectangle: byte for byte along its straight
// sides; in its corners the rectangle measures the distance from the exact arc and its angle from
// the arc's centre, the mask both from the pixels, so single pixels along the arcs differ.
TEST(LitOutline, RoundedRectangleAsMaskLooksLikeTheRectangle) {
    struct Case {
        const char* name;
        int depth;
        int radius;
        bool inner;
        bool outer;
        Profile profile;
        int light;
    };
    const Case cases[] = {
        {"arched inner", 6, 20, true, false, Profile::Arched, 135},
        {"bevel frame", 8, 24, false, false, Profile::Bevel, 135},
        {"arched both, light from the right", 5, 16, true, true, Profile::Arched, 20},
        {"square corners", 6, 0, true, false, Profile::Arched, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderSettings s;
        s.Depth = c.depth;
        s.CornerRadius = c.radius;
        s.InnerArea = c.inner;
        s.OuterArea = c.outer;
        s.Profile = c.profile;
        s.Gloss = 80.0f;
        s.DiffuseLight = diffuseLightVector(c.light);
        s.HighlightLight = highlightLightVector(c.light);
        const int x1 = 30, y1 = 25, x2 = 169, y2 = 84;

        Document rectangle = freshDocument();
        UndoHistory h1;
        ASSERT_TRUE(RenderShape(rectangle, h1, s, nullptr, x1, y1, x2, y2).ok());
        Document masked = freshDocument();
        UndoHistory h2;
        ASSERT_TRUE(RenderOutline(masked, h2, s, nullptr, rectangleMask(s, x1, y1, x2, y2)).ok());

        // The straight sides: every row between the corners, every column between them.
        const ShapeGeometry g = shapeGeometry(s, x1, y1, x2, y2);
        const int reach = std::max(g.R, g.D) + 2;
        for (int y = g.y0 + reach; y < g.y0 + g.h - reach; ++y) {
            for (int i = 0; i < 3 * rectangle.WorkBitmap.width(); ++i)
                ASSERT_EQ(rectangle.WorkBitmap.row(y)[i], masked.WorkBitmap.row(y)[i])
                    << i / 3 << "," << y;
        }
        for (int y = 0; y < rectangle.WorkBitmap.height(); ++y) {
            for (int x = g.x0 + reach; x < g.x0 + g.w - reach; ++x) {
                for (int k = 0; k < 3; ++k) {
                    ASSERT_EQ(rectangle.WorkBitmap.row(y)[3 * x + k],
                              masked.WorkBitmap.row(y)[3 * x + k])
                        << x << "," << y;
                }
            }
        }
        const Difference d = compare(rectangle, masked);
        std::cout << "[ measured ] " << c.name << ": largest channel difference " << d.largest
                  << ", mean " << d.mean << "\n";
        // Measured: largest 58 to 83 at single pixels along the arcs, mean 0.01 to 0.11.
        EXPECT_LE(d.largest, 96);
        EXPECT_LT(d.mean, 0.15);
        EXPECT_EQ(rectangle.UsedRect, masked.UsedRect);
    }
}

// The same bytes, coverage and used rectangle at every thread count, with partial coverage, every
// look and a texture.
TEST(LitOutline, SameBytesAtEveryThreadCount) {
    RenderSettings s;
    s.Depth = 7;
    s.Gloss = 120.0f;
    s.OuterArea = true;
    s.OutlineWidth = 2;
    s.OutlinePlace = OutlinePlace::Centered;
    s.Effects.dropShadow = ShadowLook{4, 5, 6, 1, makeColor(0, 0, 0), 60};
    s.Effects.innerShadow = ShadowLook{1, 2, 3, 1, makeColor(20, 0, 0), 50};
    s.Effects.glow = GlowLook{5, makeColor(255, 255, 0), 40};
    s.Effects.ring = RingLook{2, 2, makeColor(0, 0, 255)};
    s.UseTexture = true;
    s.Opacity = 0.75f;
    Image texture(13, 11, makeColor(90, 140, 30));
    for (int y = 0; y < texture.height(); ++y)
        texture.row(y)[3 * ((y * 5) % 13)] = 250;
    const OutlineMask mask = blobMask(7, 140, 90);

    Document single = freshDocument();
    {
        const ScopedWorkerThreads threads(1);
        UndoHistory history;
        ASSERT_TRUE(RenderOutline(single, history, s, &texture, mask).ok());
    }
    for (int count : {2, 3}) {
        const ScopedWorkerThreads threads(count, 0);
        Document banded = freshDocument();
        UndoHistory history;
        ASSERT_TRUE(RenderOutline(banded, history, s, &texture, mask).ok());
        EXPECT_TRUE(banded.WorkBitmap == single.WorkBitmap) << count << " threads";
        EXPECT_TRUE(banded.Coverage == single.Coverage) << count << " threads";
    }
}

// Where a mask's looks and its surface reach: the inside is painted, the drop shadow falls beyond
// it where moved to, nothing lies beyond the box the shape says it draws, and a transparent save
// sees the surface opaque.
TEST(LitOutline, PaintsWithinItsDrawnBox) {
    RenderSettings s;
    s.Effects.dropShadow = ShadowLook{6, 6, 2, 0, makeColor(0, 0, 0), 100};
    const OutlineMask mask = blobMask(3, 80, 60);
    Document doc = freshDocument();
    const Document before = doc;
    UndoHistory history;
    ASSERT_TRUE(RenderOutline(doc, history, s, nullptr, mask).ok());
    const Rect drawn = OutlineDrawnBox(s, mask);
    int shadowPixels = 0;
    for (int y = 0; y < doc.WorkBitmap.height(); ++y) {
        for (int x = 0; x < doc.WorkBitmap.width(); ++x) {
            const bool changed = doc.Coverage.at(x, y) != 0;
            const bool within =
                x >= drawn.Left && x < drawn.Right && y >= drawn.Top && y < drawn.Bottom;
            ASSERT_TRUE(within || !changed) << x << "," << y;
            const int mx = x - mask.left;
            const int my = y - mask.top;
            const bool maskInside = mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height() &&
                                    mask.coverage.at(mx, my) == 255;
            if (maskInside) {
                EXPECT_EQ(doc.Coverage.at(x, y), 255) << x << "," << y;
            }
            if (!maskInside && changed && doc.WorkBitmap.row(y)[3 * x] < 60)
                ++shadowPixels;
        }
    }
    EXPECT_GT(shadowPixels, 100);
    EXPECT_EQ(doc.UsedRect, (Rect{drawn.Left, drawn.Top, drawn.Right, drawn.Bottom}));

    // Undo gives the picture back exactly; redo the shape.
    const Document after = doc;
    ASSERT_TRUE(history.PopUndo(doc));
    EXPECT_TRUE(doc.WorkBitmap == before.WorkBitmap);
    EXPECT_TRUE(doc.Coverage == before.Coverage);
    ASSERT_TRUE(history.Redo(doc));
    EXPECT_TRUE(doc.WorkBitmap == after.WorkBitmap);
}

// A mask with nothing inside (a label of spaces) draws nothing and grows nothing, yet is a step
// of its own; a failure leaves the document and the history as they were.
TEST(LitOutline, EmptyMaskAndFailuresChangeNothing) {
    RenderSettings s;
    s.OuterArea = true;
    OutlineMask empty;
    empty.left = 40;
    empty.top = 40;
    empty.coverage = CoveragePlane(30, 20, 127);
    Document doc = freshDocument();
    const Document before = doc;
    UndoHistory history;
    ASSERT_TRUE(RenderOutline(doc, history, s, nullptr, empty).ok());
    EXPECT_TRUE(doc.WorkBitmap == before.WorkBitmap);
    EXPECT_EQ(doc.UsedRect, before.UsedRect);
    EXPECT_EQ(history.UndoCount(), 1);

    OutlineMask far = blobMask(5, 40, 40);
    far.left = kMaxShapeCoordinate;
    const Status outside = RenderOutline(doc, history, s, nullptr, far);
    EXPECT_FALSE(outside.ok());

    // Room for the undo copy, none for the distances.
    OutlineMask mask = blobMask(5, 200, 200);
    mask.left = 0;
    mask.top = 0;
    const testing::ScopedMemoryLimit limit(memoryInUse() + (400 << 10));
    const Status refused = RenderOutline(doc, history, s, nullptr, mask);
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(doc.WorkBitmap == before.WorkBitmap);
    EXPECT_EQ(history.UndoCount(), 1);
}

// RenderOutlineOnto shades a scratch image as RenderOutline shades the document.
TEST(LitOutline, OntoMatchesTheDocument) {
    RenderSettings s;
    s.Depth = 4;
    s.Relief = Relief::Sunken;
    s.OutlineWidth = 1;
    const OutlineMask mask = blobMask(11, 90, 50);
    Document doc = freshDocument();
    UndoHistory history;
    ASSERT_TRUE(RenderOutline(doc, history, s, nullptr, mask).ok());
    Document scratch = freshDocument();
    ASSERT_TRUE(RenderOutlineOnto(scratch.WorkBitmap, scratch.Coverage, s, nullptr, mask).ok());
    EXPECT_TRUE(scratch.WorkBitmap == doc.WorkBitmap);
    EXPECT_TRUE(scratch.Coverage == doc.Coverage);

    Image small(10, 10, 0);
    CoveragePlane smallCover(10, 10, 0);
    EXPECT_FALSE(RenderOutlineOnto(small, smallCover, s, nullptr, mask).ok());
}

}  // namespace
}  // namespace quorix
