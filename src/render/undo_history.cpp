#include "render/undo_history.h"

#include <utility>

#include "base/memory_budget.h"

namespace quorix {

void UndoHistory::PushUndo(const Rect& area, const Document& document) {
    // When the history is full the oldest record's pixel memory is reused for the new one, so
    // steady rendering copies into warm memory. The memory is had before anything moves, so that
    // a failure leaves the history as it was.
    const bool full = count_ == kCapacity;
    Image saved = full ? std::move(records_[0].SavedPixels) : Image();
    CoveragePlane savedCoverage = full ? std::move(records_[0].SavedCoverage) : CoveragePlane();
    try {
        saved.reshape(area.width(), area.height());
        savedCoverage.reshape(area.width(), area.height());
    } catch (...) {
        if (full) {
            records_[0].SavedPixels = std::move(saved);
            records_[0].SavedCoverage = std::move(savedCoverage);
        }
        throw;
    }
    // Pixels of the area outside the image keep whatever the memory held: PopUndo writes them
    // only to places outside the image, which it skips.
    const Image& work = document.WorkBitmap;
    saved.copyFrom(work, area.Left, area.Top, 0, 0, area.width(), area.height());
    savedCoverage.copyFrom(document.Coverage, area.Left, area.Top, 0, 0, area.width(),
                           area.height());

    if (full) {
        for (int i = 1; i < kCapacity; ++i)
            records_[i - 1] = std::move(records_[i]);
    } else {
        ++count_;
    }
    TUndoRecord& r = records_[count_ - 1];
    r.SavedUsedRect = document.UsedRect;
    r.Area = area;
    r.SavedPixels = std::move(saved);
    r.SavedCoverage = std::move(savedCoverage);
}

void UndoHistory::PopUndo(Document& document) {
    if (count_ == 0)
        return;
    TUndoRecord& r = records_[count_ - 1];
    --count_;
    document.WorkBitmap.copyFrom(r.SavedPixels, 0, 0, r.Area.Left, r.Area.Top, r.Area.width(),
                                 r.Area.height());
    document.Coverage.copyFrom(r.SavedCoverage, 0, 0, r.Area.Left, r.Area.Top, r.Area.width(),
                               r.Area.height());
    r.SavedPixels.clear();
    r.SavedCoverage = CoveragePlane();
    document.UsedRect = r.SavedUsedRect;
    FitWorkBitmap(document);
}

void UndoHistory::DropNewest() {
    if (count_ == 0)
        return;
    records_[count_ - 1].SavedPixels.clear();
    records_[count_ - 1].SavedCoverage = CoveragePlane();
    --count_;
}

void UndoHistory::ClearUndo() {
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
    for (int i = 0; i < count_; ++i)
        held += recordBytes(records_[i]);
    if (memoryAvailable() + held < bytes)
        return false;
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
