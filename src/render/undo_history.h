#pragma once

#include <array>

#include "base/image.h"
#include "base/rect.h"
#include "document/document.h"

namespace quorix {

// One rendering step: the used rectangle before it, the rectangle of pixels it may change (not
// clipped to the image, possibly at negative coordinates) and those pixels before the change.
struct TUndoRecord {
    Rect SavedUsedRect = kEmptyUsedRect;
    Rect Area;
    Image SavedPixels;            // Area's width x height; 0 x 0 while the record is not in use
    CoveragePlane SavedCoverage;  // the coverage of the same pixels
};

// A bounded stack of the last 16 rendering steps, newest last. When full, a new step forgets
// the oldest. Records move by reference; their pixels are never copied around.
class UndoHistory {
  public:
    static constexpr int kCapacity = 16;

    int UndoCount() const { return count_; }
    // Record `number`, 1 (oldest) .. kCapacity.
    const TUndoRecord& record(int number) const { return records_[number - 1]; }

    // Saves `area` of the document's image and coverage and the document's UsedRect before a
    // step changes them. Pixels of `area` outside the image are left undefined; they are never
    // written back into the image. Throws std::bad_alloc with the history unchanged when the
    // memory for the saved pixels cannot be had.
    void PushUndo(const Rect& area, const Document& document);

    // Takes back the newest step: writes its pixels and their coverage back (clipped to the image
    // as the step left it), restores UsedRect and refits the image. Does nothing when the history
    // is empty.
    void PopUndo(Document& document);

    // Forgets the newest step without touching the document, for a step that failed before it
    // changed anything.
    void DropNewest();

    // Forgets every step.
    void ClearUndo();

    // Makes `bytes` available in the process's memory budget by forgetting the oldest steps as
    // far as needed. False, with nothing forgotten, when even an empty history would not make
    // room.
    bool MakeRoom(std::int64_t bytes);

  private:
    std::array<TUndoRecord, kCapacity> records_;
    int count_ = 0;
};

}  // namespace quorix
