// The undo history within the process's memory budget: the oldest records make way for new
// ones, and a render that cannot fit even then is refused with nothing changed.

#include <gtest/gtest.h>

#include <vector>

#include "base/memory_budget.h"
#include "render/rasteriser.h"
#include "render/undo_history.h"
#include "support/image_compare.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

using quorix::testing::sameImage;
using quorix::testing::ScopedMemoryLimit;

struct Canvas {
    Document doc;
    UndoHistory history;
    RenderSettings settings;
    Canvas() { NewPicture(doc, makeColor(0, 0, 0)); }
    Status shape(int i) {
        return RenderShape(doc, history, settings, nullptr, 4 * i, 3 * i, 4 * i + 150, 3 * i + 150);
    }
    // The bytes a record holds: its pixels and their coverage.
    std::int64_t heldByRecord(int n) const {
        const TUndoRecord& r = history.record(n);
        return static_cast<std::int64_t>(r.SavedPixels.byteSize()) +
               std::int64_t{r.SavedCoverage.width()} * r.SavedCoverage.height();
    }
    std::int64_t heldByHistory() const {
        std::int64_t held = 0;
        for (int n = 1; n <= history.UndoCount(); ++n)
            held += heldByRecord(n);
        return held;
    }
};

TEST(UndoWithinTheBudget, OldestRecordsMakeWayAndThePictureStaysExact) {
    // The same seventeen shapes without a limit, and with room for only a few undo records.
    Canvas free;
    std::vector<Image> expected;
    for (int i = 0; i < 17; ++i) {
        ASSERT_TRUE(free.shape(i).ok());
        expected.push_back(free.doc.WorkBitmap);
    }
    ASSERT_EQ(free.history.UndoCount(), 16);
    const std::int64_t recordBytes = free.heldByRecord(16);

    Canvas tight;
    const ScopedMemoryLimit limit(memoryInUse() + 3 * recordBytes + recordBytes / 2);
    for (int i = 0; i < 17; ++i) {
        SCOPED_TRACE(i);
        const Status s = tight.shape(i);
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_TRUE(sameImage(tight.doc.WorkBitmap, expected[static_cast<std::size_t>(i)]));
        EXPECT_LE(tight.history.UndoCount(), 3);
        EXPECT_GE(tight.history.UndoCount(), 1);
        EXPECT_LE(memoryInUse(), memoryLimit());
    }
    // What is left undoes the newest steps exactly.
    const int left = tight.history.UndoCount();
    for (int n = 1; n <= left; ++n) {
        tight.history.PopUndo(tight.doc);
        EXPECT_TRUE(sameImage(tight.doc.WorkBitmap, expected[static_cast<std::size_t>(16 - n)]));
    }
}

TEST(UndoWithinTheBudget, ARenderThatCannotFitIsRefusedAndChangesNothing) {
    Canvas c;
    ASSERT_TRUE(c.shape(0).ok());
    ASSERT_TRUE(c.shape(1).ok());
    const Image before = c.doc.WorkBitmap;
    const Rect usedBefore = c.doc.UsedRect;
    // Room for a little more than what is held now: dropping both records cannot make room for
    // a shape that grows the picture to 2048 x 2048.
    const ScopedMemoryLimit limit(memoryInUse() + (1 << 20));
    const Status s = RenderShape(c.doc, c.history, c.settings, nullptr, 10, 10, 2000, 2000);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find("more than is left of the"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(kMemoryLimitVariable), std::string::npos) << s.message();
    EXPECT_EQ(c.history.UndoCount(), 2);
    EXPECT_TRUE(sameImage(c.doc.WorkBitmap, before));
    EXPECT_EQ(c.doc.UsedRect, usedBefore);
}

TEST(UndoWithinTheBudget, MakeRoomDropsOnlyWhatIsNeeded) {
    Canvas c;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(c.shape(i).ok());
    const std::int64_t held = c.heldByHistory();
    const std::int64_t oldest = c.heldByRecord(1);
    const ScopedMemoryLimit limit(memoryInUse() + 100);
    EXPECT_TRUE(c.history.MakeRoom(100));
    EXPECT_EQ(c.history.UndoCount(), 4);
    EXPECT_TRUE(c.history.MakeRoom(100 + oldest));
    EXPECT_EQ(c.history.UndoCount(), 3);
    // Dropping the oldest gave its bytes back: everything held now plus 100 bytes is the most.
    EXPECT_FALSE(c.history.MakeRoom(100 + held + 1));
    EXPECT_EQ(c.history.UndoCount(), 3);
    EXPECT_TRUE(c.history.MakeRoom(100 + held));
    EXPECT_EQ(c.history.UndoCount(), 0);
}

}  // namespace
}  // namespace quorix
