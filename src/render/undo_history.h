#pragma once

#include <array>

#include "base/image.h"
#include "base/rect.h"
#include "document/document.h"
#include "render/drawn_shape.h"

namespace quorix {

// One rendering step: the rectangle of pixels it may change (not clipped to the image, possibly
// at negative coordinates) and the state of that rectangle on the other side of the step. While
// the step can be undone the record holds the pixels and the used rectangle from before it;
// once undone it holds those from after it, ready to be redone. Undo and redo swap the two.
struct TUndoRecord {
    Rect SavedUsedRect = kEmptyUsedRect;
    Rect Area;
    Image SavedPixels;            // Area's width x height; 0 x 0 while the record is not in use
    CoveragePlane SavedCoverage;  // the coverage of the same pixels
    DrawnShape Shape;             // the shape the step drew, as it was asked for
};

// A bounded stack of the last 16 rendering steps, newest last, with the steps undone since the
// last new step above them for redo. When full, a new step forgets the oldest; a new step
// forgets every step that could be redone. Records move by reference; their pixels are never
// copied around.
class UndoHistory {
  public:
    static constexpr int kCapacity = 16;

    int UndoCount() const { return count_; }
    int RedoCount() const { return redoCount_; }
    // Record `number`, 1 (oldest) .. kCapacity. The next step to redo is UndoCount() + 1.
    const TUndoRecord& record(int number) const { return records_[number - 1]; }

    // Saves `area` of the document's image and coverage and the document's UsedRect before a step
    // changes them, and forgets the steps that could be redone. Pixels of `area` outside the image
    // are left undefined; they are never written back into the image. Throws std::bad_alloc with
    // the history unchanged when the memory for the saved pixels cannot be had.
    void PushUndo(const Rect& area, const Document& document);

    // Takes back the newest step: swaps its pixels and their coverage with the image (clipped to
    // the image as the step left it), restores UsedRect and refits the image; the step can then be
    // redone. Returns false and changes nothing when there is nothing to undo or the refitted
    // image's memory cannot be had.
    bool PopUndo(Document& document);

    // Does the newest undone step again, at the cost of its undo: regrows the image for the
    // step's UsedRect and swaps the pixels back. Returns false and changes nothing when there is
    // nothing to redo or the image's memory cannot be had.
    bool Redo(Document& document);

    // Notes the shape the newest step drew; it stays with the step through undo and redo.
    void DescribeNewest(const DrawnShape& shape);
    // The shape of the newest step that can be undone, or nullptr when there is none.
    const DrawnShape* NewestShape() const;

    // Forgets the newest step without touching the document, for a step that failed before it
    // changed anything. The steps that could be redone were already forgotten by PushUndo.
    void DropNewest();

    // Forgets every step, undoable and redoable.
    void ClearUndo();

    // Makes `bytes` available in the process's memory budget for a new step: forgets the steps
    // that could be redone, then the oldest steps as far as needed. False, with nothing
    // forgotten, when even an empty history would not make room.
    bool MakeRoom(std::int64_t bytes);

  private:
    void clearRedo();

    std::array<TUndoRecord, kCapacity> records_;
    int count_ = 0;      // steps that can be undone: records_[0 .. count_ - 1]
    int redoCount_ = 0;  // steps that can be redone: records_[count_ .. count_ + redoCount_ - 1]
};

}  // namespace quorix
