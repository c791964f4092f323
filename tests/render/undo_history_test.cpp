#include <gtest/gtest.h>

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
    EXPECT_EQ(c.history.UndoCount(), 16);
    for (int i = 0; i < 16; ++i)
        c.history.PopUndo(c.doc);
    EXPECT_EQ(c.history.UndoCount(), 0);
    EXPECT_TRUE(sameImage(afterFirst, c.doc.WorkBitmap));
    EXPECT_EQ(c.doc.UsedRect, usedAfterFirst);
    // Nothing more to undo: nothing changes.
    c.history.PopUndo(c.doc);
    EXPECT_TRUE(sameImage(afterFirst, c.doc.WorkBitmap));
    for (int n = 1; n <= UndoHistory::kCapacity; ++n)
        EXPECT_TRUE(c.history.record(n).SavedPixels.empty()) << n;
}

TEST(UndoHistory, UndoShrinksTheImageBackAfterGrowth) {
    Canvas c;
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
    EXPECT_EQ(r.Area, (Rect{34, 44, 77, 97}));
    EXPECT_EQ(r.SavedPixels.width(), 43);
    EXPECT_EQ(r.SavedPixels.height(), 53);
    EXPECT_EQ(r.SavedUsedRect, kEmptyUsedRect);
}

}  // namespace
}  // namespace quorix
