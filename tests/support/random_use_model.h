#pragma once

// The expected behaviour that the random-use runs of the core and of the window share: what undo
// and redo must bring back, the command states that follow from the document and the history,
// and the invariants every document keeps. Each check returns an empty string when all is well,
// otherwise what is wrong.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "app/editor.h"
#include "base/color.h"
#include "base/image.h"
#include "base/rect.h"
#include "document/document.h"
#include "render/undo_history.h"
#include "support/describe_color.h"

namespace quorix::testing {

// The parts written one after the other, as a message.
template <class... Parts>
std::string text(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// The document's pixels and used rectangle, as undo and redo must bring them back.
struct PictureState {
    Image image;
    Rect used;
};

inline PictureState pictureOf(const Document& doc) {
    return {doc.WorkBitmap, doc.UsedRect};
}

inline std::string describeRect(const Rect& r) {
    return text("(", r.Left, ", ", r.Top, ", ", r.Right, ", ", r.Bottom, ")");
}

// The size rule, the used rectangle within the picture (the empty one on a 256-pixel picture)
// and nothing but the background outside it. A render that fell wholly outside the picture may
// leave a used rectangle without content that is not the empty one; it stays within the picture
// all the same.
inline std::string documentProblem(const Document& doc) {
    const Image& image = doc.WorkBitmap;
    const Rect& used = doc.UsedRect;
    if (image.width() != documentSide(used.Right) || image.height() != documentSide(used.Bottom)) {
        return text("image ", image.width(), " x ", image.height(),
                    " breaks the size rule for the used rectangle ", describeRect(used));
    }
    if (used == kEmptyUsedRect) {
        if (image.width() != 256)
            return text("an empty document is ", image.width(), " pixels wide, not 256");
    } else if (used.Left < 0 || used.Top < 0 || used.Right > image.width() ||
               used.Bottom > image.height()) {
        return text("used rectangle ", describeRect(used), " reaches beyond the ", image.width(),
                    " x ", image.height(), " image");
    }
    const std::uint8_t back[3] = {std::uint8_t(blueOf(doc.BackColor)),
                                  std::uint8_t(greenOf(doc.BackColor)),
                                  std::uint8_t(redOf(doc.BackColor))};
    for (int y = 0; y < image.height(); ++y) {
        const std::uint8_t* row = image.row(y);
        const bool usedRow = y >= used.Top && y < used.Bottom;
        for (int x = 0; x < image.width(); ++x) {
            if (usedRow && x >= used.Left && x < used.Right) {
                x = used.Right - 1;
                continue;
            }
            const std::uint8_t* p = row + 3 * x;
            if (p[0] != back[0] || p[1] != back[1] || p[2] != back[2]) {
                return text("pixel (", x, ", ", y, ") outside the used rectangle ",
                            describeRect(used), " is ", describeColor(image.pixel(x, y)),
                            ", not the background ", describeColor(doc.BackColor));
            }
        }
    }
    return {};
}

// The texture switches: colourising needs a texture, and a texture in use is loaded and tiles
// a painted copy of its own size.
inline std::string textureProblem(const RenderSettings& settings, const TextureStore& textures) {
    if (settings.ColorizeTexture && !settings.UseTexture)
        return "colourising without a texture";
    if (settings.UseTexture &&
        (textures.TexWidth() < 1 || textures.TexColored().width() != textures.TexWidth()))
        return "a texture in use that is not loaded";
    return {};
}

// The undo history as the steps so far must have left it.
class HistoryModel {
  public:
    // A render that started from `before`: it can be undone, and nothing is left to redo. Only
    // the newest UndoHistory::kCapacity renders can be undone.
    void rendered(const PictureState& before) {
        done_.push_back(before);
        if (done_.size() > std::size_t(UndoHistory::kCapacity))
            done_.pop_front();
        undone_.clear();
    }

    // A replaced document (new, open, drop, paste) forgets every step, those to redo included.
    void replaced() {
        done_.clear();
        undone_.clear();
    }

    bool canUndo() const { return !done_.empty(); }
    bool canRedo() const { return !undone_.empty(); }
    int undoCount() const { return static_cast<int>(done_.size()); }
    // What the next undo or redo must bring back. Call only when canUndo() or canRedo().
    const PictureState& nextUndo() const { return done_.back(); }
    const PictureState& nextRedo() const { return undone_.back(); }
    int redoCount() const { return static_cast<int>(undone_.size()); }

    // An undo that found the document at `before` and left `after`: it brings back the picture
    // before the newest render, which redo can then do again. Call only when canUndo().
    std::string undone(const PictureState& before, const Document& after) {
        const std::string problem = restores(done_.back(), after, "undo");
        undone_.push_back(before);
        done_.pop_back();
        return problem;
    }

    // A redo that found the document at `before` and left `after`: it brings back the picture
    // of the last undone render, which undo can take back again. Call only when canRedo().
    std::string redone(const PictureState& before, const Document& after) {
        const std::string problem = restores(undone_.back(), after, "redo");
        done_.push_back(before);
        undone_.pop_back();
        return problem;
    }

    // The command states follow from the document and the history alone: undo and redo while
    // there are steps to take back or do again; save and copy while there is content, and right
    // after a render even when it drew outside the picture.
    CommandStates expectedStates(const Document& doc) const {
        const bool exportable = doc.UsedRect.hasContent() || (canUndo() && !canRedo());
        return {.undo = canUndo(), .save = exportable, .copy = exportable, .redo = canRedo()};
    }

    // The editor's history and command states against the model, and the undo limit.
    std::string problem(const Editor& editor) const {
        const UndoHistory& history = editor.undoHistory();
        if (history.UndoCount() > UndoHistory::kCapacity)
            return text(history.UndoCount(), " undo records");
        if (history.UndoCount() != undoCount()) {
            return text(history.UndoCount(), " undo records after ", undoCount(),
                        " renders that undo can take back");
        }
        if (history.RedoCount() != redoCount()) {
            return text(history.RedoCount(), " steps to redo after ", redoCount(),
                        " undos that redo can do again");
        }
        const CommandStates states = editor.commandStates();
        if (!(states == expectedStates(editor.document()))) {
            return text("command states undo ", states.undo, ", redo ", states.redo, ", save ",
                        states.save, ", copy ", states.copy, " for ", undoCount(),
                        " undo records, ", redoCount(), " to redo and used rectangle ",
                        describeRect(editor.document().UsedRect));
        }
        return {};
    }

  private:
    static std::string restores(const PictureState& expected, const Document& after,
                                const char* command) {
        if (after.UsedRect != expected.used) {
            return text(command, " restored used rectangle ", describeRect(after.UsedRect),
                        ", expected ", describeRect(expected.used));
        }
        if (!(after.WorkBitmap == expected.image))
            return text(command, " did not bring back the picture");
        return {};
    }

    // The pictures before each render that undo can still take back, newest last, and the
    // pictures after each undone render that redo can bring back, the next one last.
    std::deque<PictureState> done_;
    std::vector<PictureState> undone_;
};

}  // namespace quorix::testing
