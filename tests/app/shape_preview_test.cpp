/*
 * Checks that the editor's preview of a drag or of a placed label holds exactly the pixels that
 * the following release or click writes, and that previewing leaves the document, its history and
 * the view untouched. Random pictures and textures are made from seeded noise so that every
 * opacity mix reads a different pixel beneath. After each release, the newest undo record's area,
 * clipped at the left and top edges, is compared with the preview's block, and that block of the
 * released picture, filled with the background colour beyond its edges, is compared with the
 * preview's pixels. Further tests cover shapes wholly off the picture, refused coordinates and
 * sizes, and ending the preview.
 */
#include <gtest/gtest.h>

#include <random>

#include "app/editor.h"
#include "app/outline_steps.h"
#include "render/rasteriser.h"
#include "support/fake_user_interface.h"
#include "support/image_compare.h"

namespace quorix {
namespace {

using quorix::testing::FakeUserInterface;
using quorix::testing::sameImage;

// A picture of noise, so that every opacity mix reads a different pixel beneath.
Image noise(std::mt19937& rng, int width, int height) {
    Image image(width, height, 0);
    std::uniform_int_distribution<int> channel(0, 255);
    // Rows then columns, each pixel taking three draws in red, green, blue order, so a seed always
    // yields the same picture.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, makeColor(channel(rng), channel(rng), channel(rng)));
    return image;
}

// The block of `image` at (left, top), `width` x `height`, with `fill` beyond the image.
Image blockOf(const Image& image, int left, int top, int width, int height, ColorWord fill) {
    Image block(width, height, fill);
    // Copies the overlap of the source at (left, top) to (0, 0) of the block.
    block.copyFrom(image, left, top, 0, 0, width, height);
    return block;
}

// The preview of each drag is, byte for byte, the block that the release of the same drag then
// changes, with the document and the history untouched until the release: seeded random shapes
// on noisy pictures, textures of many sizes (so that blocks start at every texture phase),
// shapes beyond every edge and ones that grow the picture.
TEST(ShapePreview, ShowsExactlyWhatTheReleaseRenders) {
    // A fresh editor per seed, so a failing seed can be read on its own.
    for (unsigned seed = 1; seed <= 60; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        FakeUserInterface ui;
        Editor editor(ui);
        editor.placeImage(noise(rng, pick(1, 300), pick(1, 300)));
        for (int step = 0; step < 4; ++step) {
            // About one step in three gets a new texture of 1 to 70 pixels a side, so blocks meet
            // it at many phases.
            if (pick(0, 2) == 0)
                editor.placeTexture(noise(rng, pick(1, 70), pick(1, 70)));
            if (pick(0, 3) == 0)
                editor.setColorizeTexture(pick(0, 1) == 1);
            const bool inner = pick(0, 1) == 1;
            const bool outer = pick(0, 1) == 1;
            const Relief relief = pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken;
            const Profile profile = pick(0, 1) == 1 ? Profile::Arched : Profile::Bevel;
            ShapeParameters c;
            c.setArea(inner, outer);
            c.setRelief(relief);
            c.setProfile(profile);
            // One in four depths is 0 to 2, to reach the thinnest shapes.
            c.set(ShapeParameter::Depth, pick(0, 3) == 0 ? pick(0, 2) : pick(0, 30));
            c.set(ShapeParameter::Radius, pick(0, 2) == 0 ? 0 : pick(0, 60));
            c.set(ShapeParameter::Contrast, pick(0, 90));
            c.set(ShapeParameter::Gloss, pick(0, 2) == 0 ? 0 : pick(0, 255));
            c.set(ShapeParameter::Opacity, pick(0, 2) == 0 ? 100 : pick(0, 100));
            c.set(ShapeParameter::AntiAlias, (pick(0, 3) != 0) ? 1 : 0);
            const int x1 = pick(-60, 400);
            const int y1 = pick(-60, 400);
            // One in four drags ends where it starts, giving a zero-width or zero-height shape.
            const int x2 = pick(0, 3) == 0 ? x1 : pick(-60, 400);
            const int y2 = pick(0, 3) == 0 ? y1 : pick(-60, 400);

            // Emptied so that the check below sees only what previewing refreshed.
            ui.refreshed.clear();
            // A copy, so the comparisons below see the document as it was before previewing.
            const Document before = editor.document();
            const int undoBefore = editor.undoHistory().UndoCount();
            // A few moves of the drag first, as the window shows them, then its last point.
            for (int move = 0; move < 2; ++move)
                ASSERT_TRUE(editor.previewDrag(c, x1, y1, pick(-60, 400), pick(-60, 400)).ok());
            ASSERT_TRUE(editor.previewDrag(c, x1, y1, x2, y2).ok());
            ASSERT_TRUE(sameImage(before.WorkBitmap, editor.document().WorkBitmap))
                << "seed " << seed << " step " << step;
            ASSERT_TRUE(before.Coverage == editor.document().Coverage);
            ASSERT_EQ(before.UsedRect, editor.document().UsedRect);
            ASSERT_EQ(before.Modified, editor.document().Modified);
            ASSERT_EQ(undoBefore, editor.undoHistory().UndoCount());
            ASSERT_TRUE(ui.refreshed.empty());

            const ShapePreview& preview = editor.preview();
            const Rect block = preview.block();
            // Taken before the release, which replaces the preview.
            const Image shown = preview.pixels();
            ASSERT_TRUE(editor.renderDrag(c, x1, y1, x2, y2).ok());
            editor.endPreview();
            // The newest record's area can start left of or above the picture, so only its left
            // and top are clipped to zero.
            const Rect undoArea =
                editor.undoHistory().record(editor.undoHistory().UndoCount()).Area;
            const Rect clipped{std::max(undoArea.Left, 0), std::max(undoArea.Top, 0),
                               undoArea.Right, undoArea.Bottom};
            // A shape wholly left of or above the picture changes nothing, so the preview must
            // show no block.
            if (!clipped.hasContent()) {
                EXPECT_FALSE(block.hasContent());
                continue;
            }
            ASSERT_EQ(block, clipped) << "seed " << seed << " step " << step;
            const Image& after = editor.document().WorkBitmap;
            ASSERT_TRUE(sameImage(blockOf(after, block.Left, block.Top, block.width(),
                                          block.height(), editor.document().BackColor),
                                  shown))
                << "seed " << seed << " step " << step;
        }
    }
}

// The same for labels placed by a click, as the window previews them under the pointer: the
// preview is the block the click then changes, with a texture anchored at the label or the
// picture, and nothing changes before the click.
TEST(ShapePreview, ShowsExactlyWhatAPlacedLabelRenders) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 rng(seed);
        auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        FakeUserInterface ui;
        Editor editor(ui);
        // Pictures of at least 20 pixels a side, so labels near the origin overlap them.
        editor.placeImage(noise(rng, pick(20, 200), pick(20, 200)));
        if (pick(0, 1) == 1)
            editor.placeTexture(noise(rng, pick(1, 40), pick(1, 40)));
        ShapeParameters c;
        c.setArea(pick(0, 3) != 0, pick(0, 2) == 0);
        c.set(ShapeParameter::Depth, pick(0, 4));
        c.set(ShapeParameter::Gloss, pick(0, 255));
        c.set(ShapeParameter::Opacity, pick(0, 2) == 0 ? 100 : pick(0, 100));
        // Either no shadow or a shadow at 60.
        c.set(ShapeParameter::ShadowOpacity, pick(0, 1) * 60);
        if (pick(0, 1) == 1)
            c.set(ShapeParameter::Anchor, static_cast<int>(TextureAnchor::Shape));
        TextStep text;
        text.text = "Ok";
        text.font = "DejaVu Sans";
        text.size = pick(8, 40);
        const int x = pick(-20, 220);
        const int y = pick(-20, 220);

        const Document before = editor.document();
        // A first preview at another point, then the real one, so the shown block must come from
        // the last only.
        ASSERT_TRUE(editor.previewOutline(placedAt(text, pick(0, 99), pick(0, 99)), c).ok());
        ASSERT_TRUE(editor.previewOutline(placedAt(text, x, y), c).ok());
        ASSERT_TRUE(sameImage(before.WorkBitmap, editor.document().WorkBitmap));
        // The fresh editor has no record, so previewing must not have added one.
        ASSERT_EQ(editor.undoHistory().UndoCount(), 0);
        const Rect block = editor.preview().block();
        const Image shown = editor.preview().pixels();
        ASSERT_TRUE(editor.drawOutline(placedAt(text, x, y), c).ok());
        editor.endPreview();
        const Rect undoArea = editor.undoHistory().record(editor.undoHistory().UndoCount()).Area;
        const Rect clipped{std::max(undoArea.Left, 0), std::max(undoArea.Top, 0), undoArea.Right,
                           undoArea.Bottom};
        if (!clipped.hasContent()) {
            EXPECT_FALSE(block.hasContent());
            continue;
        }
        ASSERT_EQ(block, clipped) << "seed " << seed;
        const Image& after = editor.document().WorkBitmap;
        ASSERT_TRUE(sameImage(blockOf(after, block.Left, block.Top, block.width(), block.height(),
                                      editor.document().BackColor),
                              shown))
            << "seed " << seed;
    }
}

TEST(ShapePreview, ShapeWhollyLeftOfOrAboveThePictureShowsNothing) {
    FakeUserInterface ui;
    Editor editor(ui);
    ShapeParameters c;
    c.set(ShapeParameter::Depth, 4);
    // Right edge at -20, then bottom edge at -20, so neither shape reaches the picture.
    ASSERT_TRUE(editor.previewDrag(c, -50, 10, -20, 40).ok());
    EXPECT_FALSE(editor.preview().shown());
    ASSERT_TRUE(editor.previewDrag(c, 10, -50, 40, -20).ok());
    EXPECT_FALSE(editor.preview().shown());
}

TEST(ShapePreview, RefusesWhatTheReleaseRefusesAndShowsNothing) {
    FakeUserInterface ui;
    Editor editor(ui);
    ShapeParameters c;
    ASSERT_TRUE(editor.previewDrag(c, 10, 10, 60, 60).ok());
    ASSERT_TRUE(editor.preview().shown());
    // A refused preview also hides the one shown before it.
    EXPECT_FALSE(editor.previewDrag(c, 0, 0, kMaxShapeCoordinate + 1, 10).ok());
    EXPECT_FALSE(editor.preview().shown());
    // Too large for one image: 1 GiB of pixels.
    EXPECT_FALSE(editor.previewDrag(c, 0, 0, 40000, 40000).ok());
    EXPECT_FALSE(editor.preview().shown());
    // Refusals come back only through the returned status, never as a reported failure.
    EXPECT_TRUE(ui.failures.empty());
}

TEST(ShapePreview, EndingThePreviewGivesItsMemoryBack) {
    FakeUserInterface ui;
    Editor editor(ui);
    ShapeParameters c;
    // From 10 to 209 and 10 to 109 inclusive, which gives a 200 by 100 block.
    ASSERT_TRUE(editor.previewDrag(c, 10, 10, 209, 109).ok());
    EXPECT_EQ(editor.preview().pixels().width(), 200);
    EXPECT_EQ(editor.preview().pixels().height(), 100);
    editor.endPreview();
    EXPECT_FALSE(editor.preview().shown());
    EXPECT_TRUE(editor.preview().pixels().empty());
}

}  // namespace
}  // namespace quorix
