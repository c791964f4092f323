#include "render/undo_history.h"

#include <new>
#include <utility>

#include "base/memory_budget.h"

namespace quorix {

namespace {

// Exchanges the record's pixels and their coverage with the area of the image; the image keeps
// only what lies inside it.
void swapPixels(TUndoRecord& r, Document& document) {
    document.WorkBitmap.swapBlock(r.SavedPixels, 0, 0, r.Area.Left, r.Area.Top, r.Area.width(),
                                  r.Area.height());
    document.Coverage.swapBlock(r.SavedCoverage, 0, 0, r.Area.Left, r.Area.Top, r.Area.width(),
                                r.Area.height());
}

}  // namespace

void UndoHistory::clearRedo() {
    for (int i = count_; i < count_ + redoCount_; ++i) {
        records_[i].SavedPixels.clear();
        records_[i].SavedCoverage = CoveragePlane();
    }
    redoCount_ = 0;
}

void UndoHistory::PushUndo(const Rect& area, const Document& document) {
    // When the history is full the oldest record's pixel memory is reused for the new one, so
    // steady rendering copies into warm memory; otherwise the memory of the first redoable
    // record is. The memory is had before anything moves, so that a failure leaves the history
    // as it was.
    const bool full = count_ == kCapacity;
    TUndoRecord& donor = full ? records_[0] : records_[count_];
    Image saved = std::move(donor.SavedPixels);
    CoveragePlane savedCoverage = std::move(donor.SavedCoverage);
    try {
        saved.reshape(area.width(), area.height());
        savedCoverage.reshape(area.width(), area.height());
    } catch (...) {
        donor.SavedPixels = std::move(saved);
        donor.SavedCoverage = std::move(savedCoverage);
        throw;
    }
    // Pixels of the area outside the image keep whatever the memory held: undo writes them
    // only to places outside the image, which it skips.
    const Image& work = document.WorkBitmap;
    saved.copyFrom(work, area.Left, area.Top, 0, 0, area.width(), area.height());
    savedCoverage.copyFrom(document.Coverage, area.Left, area.Top, 0, 0, area.width(),
                           area.height());

    if (full) {
        for (int i = 1; i < kCapacity; ++i)
            records_[i - 1] = std::move(records_[i]);
    } else {
        // The donor was the first redoable record, if any; the other redoable ones are freed.
        const int otherRedoable = redoCount_ > 0 ? redoCount_ - 1 : 0;
        ++count_;
        redoCount_ = otherRedoable;
        clearRedo();
    }
    TUndoRecord& r = records_[count_ - 1];
    r.SavedUsedRect = document.UsedRect;
    r.Area = area;
    r.SavedPixels = std::move(saved);
    r.SavedCoverage = std::move(savedCoverage);
    r.Shape = DrawnShape();
}

void UndoHistory::DescribeNewest(const DrawnShape& shape) {
    if (count_ > 0)
        records_[count_ - 1].Shape = shape;
}

const DrawnShape* UndoHistory::NewestShape() const {
    return count_ > 0 ? &records_[count_ - 1].Shape : nullptr;
}

bool UndoHistory::PopUndo(Document& document) {
    if (count_ == 0)
        return false;
    TUndoRecord& r = records_[count_ - 1];
    // The swap happens in the image as the step left it, so the record takes every pixel the
    // step drew; shrinking the image afterwards drops only pixels the redo regrows.
    swapPixels(r, document);
    std::swap(document.UsedRect, r.SavedUsedRect);
    try {
        FitWorkBitmap(document);
    } catch (const std::bad_alloc&) {
        std::swap(document.UsedRect, r.SavedUsedRect);
        swapPixels(r, document);
        return false;
    }
    --count_;
    ++redoCount_;
    return true;
}

bool UndoHistory::Redo(Document& document) {
    if (redoCount_ == 0)
        return false;
    TUndoRecord& r = records_[count_];
    std::swap(document.UsedRect, r.SavedUsedRect);
    try {
        FitWorkBitmap(document);
    } catch (const std::bad_alloc&) {
        std::swap(document.UsedRect, r.SavedUsedRect);
        return false;
    }
    swapPixels(r, document);
    ++count_;
    --redoCount_;
    return true;
}

void UndoHistory::DropNewest() {
    if (count_ == 0)
        return;
    records_[count_ - 1].SavedPixels.clear();
    records_[count_ - 1].SavedCoverage = CoveragePlane();
    --count_;
}

void UndoHistory::ClearUndo() {
    clearRedo();
    for (int i = 0; i < count_; ++i) {
        records_[i].SavedPixels.clear();
        records_[i].SavedCoverage = CoveragePlane();
    }
    count_ = 0;
}

namespace {

// The memory a record holds: its pixels and their coverage.
std::int64_t recordBytes(const TUndoRecord& record) {
    return static_cast<std::int64_t>(record.SavedPixels.byteSize()) +
           std::int64_t{record.SavedCoverage.width()} * record.SavedCoverage.height();
}

}  // namespace

bool UndoHistory::MakeRoom(std::int64_t bytes) {
    std::int64_t held = 0;
    for (int i = 0; i < count_ + redoCount_; ++i)
        held += recordBytes(records_[i]);
    if (memoryAvailable() + held < bytes)
        return false;
    // The new step forgets the steps that could be redone anyway; they go first.
    clearRedo();
    int dropped = 0;
    while (memoryAvailable() < bytes && dropped < count_) {
        records_[dropped].SavedPixels.clear();
        records_[dropped++].SavedCoverage = CoveragePlane();
    }
    if (dropped > 0) {
        for (int i = dropped; i < count_; ++i)
            records_[i - dropped] = std::move(records_[i]);
        count_ -= dropped;
    }
    return true;
}

}  // namespace quorix
