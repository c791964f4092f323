#include "render/undo_history.h"

#include <new>
#include <utility>

namespace quorix {

namespace {

// Exchanges the record's pixels with the area of the image; the image keeps only what lies
// inside it.
void swapPixels(TUndoRecord& r, Document& document) {
    document.WorkBitmap.swapBlock(r.SavedPixels, 0, 0, r.Area.Left, r.Area.Top, r.Area.width(),
                                  r.Area.height());
}

}  // namespace

void UndoHistory::clearRedo() {
    for (int i = count_; i < count_ + redoCount_; ++i)
        records_[i].SavedPixels.clear();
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
    try {
        saved.reshape(area.width(), area.height());
    } catch (...) {
        donor.SavedPixels = std::move(saved);
        throw;
    }
    // Pixels of the area outside the image keep whatever the memory held: undo writes them
    // only to places outside the image, which it skips.
    const Image& work = document.WorkBitmap;
    saved.copyFrom(work, area.Left, area.Top, 0, 0, area.width(), area.height());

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
    --count_;
}

void UndoHistory::ClearUndo() {
    clearRedo();
    for (int i = 0; i < count_; ++i)
        records_[i].SavedPixels.clear();
    count_ = 0;
}

}  // namespace quorix
