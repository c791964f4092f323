#include "render/undo_history.h"

#include <utility>

namespace quorix {

void UndoHistory::PushUndo(const Rect& area, const Document& document) {
    // Take the memory first, so that a failure leaves the history as it was.
    Image saved(area.width(), area.height(), document.BackColor);
    saved.copyFrom(document.WorkBitmap, area.Left, area.Top, 0, 0, area.width(), area.height());

    if (count_ == kCapacity) {
        records_[0].SavedPixels.clear();
        for (int i = 1; i < kCapacity; ++i)
            records_[i - 1] = std::move(records_[i]);
    } else {
        ++count_;
    }
    TUndoRecord& r = records_[count_ - 1];
    r.SavedUsedRect = document.UsedRect;
    r.Area = area;
    r.SavedPixels = std::move(saved);
}

void UndoHistory::PopUndo(Document& document) {
    if (count_ == 0)
        return;
    TUndoRecord& r = records_[count_ - 1];
    --count_;
    document.WorkBitmap.copyFrom(r.SavedPixels, 0, 0, r.Area.Left, r.Area.Top, r.Area.width(),
                                 r.Area.height());
    r.SavedPixels.clear();
    document.UsedRect = r.SavedUsedRect;
    FitWorkBitmap(document);
}

void UndoHistory::DropNewest() {
    if (count_ == 0)
        return;
    records_[count_ - 1].SavedPixels.clear();
    --count_;
}

void UndoHistory::ClearUndo() {
    for (int i = 0; i < count_; ++i)
        records_[i].SavedPixels.clear();
    count_ = 0;
}

}  // namespace quorix
