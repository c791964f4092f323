/*
 * Drives UndoHistory through RenderShape on a Canvas that starts as a new black picture. Each
 * render pushes one record, and PopUndo and Redo move between the saved states. The tests compare
 * WorkBitmap and UsedRect with snapshots taken after each render, so undo and redo must restore
 * pixels and used rect exactly. This holds even when a shape grows the picture or crosses the left
 * and top edges. Records are read by 1-based index up to kCapacity, and ClearUndo and new renders
 * must leave dropped slots with no saved pixels.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/rasteriser.h"
#include "render/undo_history.h"
#include "support/image_compare.h"

namespace quorix {
namespace {

using quorix::testing::sameImage;

struct Canvas {
    Document doc;
    UndoHistory history;
    RenderSettings settings;
    Canvas() { NewPicture(doc, makeColor(0, 0, 0)); }
    void shape(int x1, int y1, int x2, int y2) {
        // An ASSERT inside a void helper returns only from the helper, so a failed render is
        // reported but the test body keeps running.
        ASSERT_TRUE(RenderShape(doc, history, settings, nullptr, x1, y1, x2, y2).ok());
    }
};

TEST(UndoHistory, SeventeenStepsAllowSixteenUndos) {
    Canvas c;
    c.shape(0, 0, 20, 20);
    const Image afterFirst = c.doc.WorkBitmap;
    const Rect usedAfterFirst = c.doc.UsedRect;
    for (int i = 1; i < 17; ++i)
        c.shape(10 * i, 5 * i, 10 * i + 30, 5 * i + 20);
    const Image afterLast = c.doc.WorkBitmap;
    EXPECT_EQ(c.history.UndoCount(), 16);
    // Seventeen renders left sixteen undos, so the first step's record was pushed out. Undoing all
    // of them lands on the picture after the first shape, not on the blank one.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(c.history.PopUndo(c.doc));
    EXPECT_EQ(c.history.UndoCount(), 0);
    EXPECT_EQ(c.history.RedoCount(), 16);
    EXPECT_TRUE(sameImage(afterFirst, c.doc.WorkBitmap));
    EXPECT_EQ(c.doc.UsedRect, usedAfterFirst);
    // Nothing more to undo: nothing changes.
    EXPECT_FALSE(c.history.PopUndo(c.doc));
    EXPECT_TRUE(sameImage(afterFirst, c.doc.WorkBitmap));
    EXPECT_EQ(c.history.RedoCount(), 16);
    // Every undone step can be done again.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(c.history.Redo(c.doc));
    EXPECT_FALSE(c.history.Redo(c.doc));
    EXPECT_TRUE(sameImage(afterLast, c.doc.WorkBitmap));
    EXPECT_EQ(c.history.UndoCount(), 16);
    EXPECT_EQ(c.history.RedoCount(), 0);
    // ClearUndo must release the saved pixels of every slot, not just reset the counts.
    c.history.ClearUndo();
    for (int n = 1; n <= UndoHistory::kCapacity; ++n)
        EXPECT_TRUE(c.history.record(n).SavedPixels.empty()) << n;
}

// Seeded shapes across every edge, growing and shrinking the picture: undoing any number of
// steps and redoing them gives back every state byte for byte.
TEST(UndoHistory, UndoAndRedoWalkThroughTheSameStates) {
    // Fixed seeds 1 to 12 make every run repeat exactly.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        const auto pick = [&rng](int lo, int hi) {
            return std::uniform_int_distribution<int>(lo, hi)(rng);
        };
        Canvas c;
        // images[k] is the state after k shapes, with index 0 the blank picture, so undoing k of
        // the ten steps must give images[10 - k].
        std::vector<Image> images{c.doc.WorkBitmap};
        std::vector<Rect> used{c.doc.UsedRect};
        for (int i = 0; i < 10; ++i) {
            c.settings.InnerArea = pick(0, 1) == 1;
            c.settings.OuterArea = pick(0, 1) == 1;
            c.settings.SurfaceColor = makeColor(pick(0, 255), pick(0, 255), pick(0, 255));
            // Corners from -60 to 420 reach past every edge of the 256 x 256 starting picture, so
            // shapes both grow it and get clipped.
            c.shape(pick(-60, 420), pick(-60, 420), pick(-60, 420), pick(-60, 420));
            images.push_back(c.doc.WorkBitmap);
            used.push_back(c.doc.UsedRect);
        }
        const int back = pick(1, 10);
        for (int k = 1; k <= back; ++k) {
            ASSERT_TRUE(c.history.PopUndo(c.doc));
            ASSERT_TRUE(sameImage(images[10 - k], c.doc.WorkBitmap)) << "undo " << k;
            ASSERT_EQ(c.doc.UsedRect, used[10 - k]);
        }
        // k runs from back - 1 down to 0, so each redo brings back images[10 - k] and the last one
        // reaches images[10].
        for (int k = back - 1; k >= 0; --k) {
            ASSERT_TRUE(c.history.Redo(c.doc));
            ASSERT_TRUE(sameImage(images[10 - k], c.doc.WorkBitmap)) << "redo to " << k;
            ASSERT_EQ(c.doc.UsedRect, used[10 - k]);
        }
    }
}

TEST(UndoHistory, ANewStepForgetsWhatCouldBeRedone) {
    Canvas c;
    c.shape(1, 1, 30, 30);
    c.shape(2, 2, 300, 40);
    c.shape(5, 5, 50, 70);
    c.history.PopUndo(c.doc);
    c.history.PopUndo(c.doc);
    EXPECT_EQ(c.history.RedoCount(), 2);
    const Image afterUndo = c.doc.WorkBitmap;
    // Rendering after two undos drops both redoable steps. The new step takes slot 2, and slot 3,
    // which held an undone step, must hold no pixels.
    c.shape(100, 100, 120, 130);
    EXPECT_EQ(c.history.UndoCount(), 2);
    EXPECT_EQ(c.history.RedoCount(), 0);
    EXPECT_FALSE(c.history.Redo(c.doc));
    EXPECT_TRUE(c.history.record(3).SavedPixels.empty());
    // The new step is undone to the state it was drawn on.
    c.history.PopUndo(c.doc);
    EXPECT_TRUE(sameImage(afterUndo, c.doc.WorkBitmap));
}

TEST(UndoHistory, UndoShrinksTheImageBackAfterGrowth) {
    Canvas c;
    // A shape reaching x 299 and y 330 grows the 256 x 256 picture to 320 x 384. Undo must shrink
    // it back and restore the empty used rect.
    c.shape(200, 200, 299, 330);
    EXPECT_EQ(c.doc.WorkBitmap.width(), 320);
    EXPECT_EQ(c.doc.WorkBitmap.height(), 384);
    c.history.PopUndo(c.doc);
    EXPECT_EQ(c.doc.WorkBitmap.width(), 256);
    EXPECT_EQ(c.doc.WorkBitmap.height(), 256);
    EXPECT_EQ(c.doc.UsedRect, kEmptyUsedRect);
    EXPECT_TRUE(sameImage(Image(256, 256, 0), c.doc.WorkBitmap));
}

TEST(UndoHistory, UndoAcrossTheLeftAndTopEdgesRestoresThePixelsInside) {
    Canvas c;
    c.settings.InnerArea = true;
    c.settings.OuterArea = true;
    c.shape(5, 5, 60, 60);
    const Image before = c.doc.WorkBitmap;
    const Rect usedBefore = c.doc.UsedRect;
    c.shape(-30, -30, 20, 20);
    // The saved area starts 6 left of the shape's -30, outside the picture, yet undo must still
    // restore exactly the pixels inside.
    EXPECT_EQ(c.history.record(2).Area.Left, -36);
    c.history.PopUndo(c.doc);
    EXPECT_TRUE(sameImage(before, c.doc.WorkBitmap));
    EXPECT_EQ(c.doc.UsedRect, usedBefore);
}

TEST(UndoHistory, ClearForgetsEverythingAndFreesThePixels) {
    Canvas c;
    c.shape(1, 1, 30, 30);
    c.shape(2, 2, 40, 40);
    c.history.ClearUndo();
    EXPECT_EQ(c.history.UndoCount(), 0);
    for (int n = 1; n <= UndoHistory::kCapacity; ++n)
        EXPECT_TRUE(c.history.record(n).SavedPixels.empty()) << n;
}

TEST(UndoHistory, RecordsHoldTheMarginBoxAndThePreviousUsedRect) {
    Canvas c;
    c.settings.InnerArea = false;  // frame mode: margin of the depth
    c.shape(40, 50, 70, 90);
    const TUndoRecord& r = c.history.record(1);
    // The frame margin is the depth, 6 by default, so left and top are 40 - 6 = 34 and 50 - 6 =
    // 44. The saved pixels span 77 - 34 = 43 by 97 - 44 = 53. The used rect saved is empty because
    // nothing had been drawn yet.
    EXPECT_EQ(r.Area, (Rect{34, 44, 77, 97}));
    EXPECT_EQ(r.SavedPixels.width(), 43);
    EXPECT_EQ(r.SavedPixels.height(), 53);
    EXPECT_EQ(r.SavedUsedRect, kEmptyUsedRect);
}

}  // namespace
}  // namespace quorix
