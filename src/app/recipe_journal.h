#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/color.h"
#include "base/coverage.h"
#include "base/image.h"
#include "recipe/limits.h"
#include "recipe/steps.h"
#include "render/drawn_shape.h"

namespace quorix {

// A picture that came from memory (the clipboard) rather than from a file, kept as it was
// placed: its colours and its alpha (empty when opaque).
struct JournalPicture {
    Image image;
    CoveragePlane alpha;
};

// How the journal's document began: a new picture, an opened file or a picture from memory.
// `background` of an opened or placed picture is the document's background just before it, on
// which a picture with alpha is laid and which an opaque picture without one colour in its
// corners keeps.
struct JournalStart {
    enum class Kind { New, Open, Picture };
    Kind kind = Kind::New;
    ColorWord background = makeColor(128, 128, 128);
    std::string file;                               // Open: the file's absolute name
    std::shared_ptr<const JournalPicture> picture;  // Picture
};

// A texture read from `file` (an absolute name), or, with `file` empty, one placed from memory.
struct JournalTexture {
    std::string file;
};

struct JournalColor {
    ColorWord value = 0;
};

struct JournalColorize {
    bool on = false;
};

// A drawn shape with every setting that decided its pixels, as its undo record describes it.
// A label, icon or mask keeps its step too, its file names absolute.
struct JournalShape {
    DrawnShape shape;
    bool undone = false;  // taken back and not (yet) done again
    std::shared_ptr<const OutlineStep> outline;
};

using JournalEntry = std::variant<JournalTexture, JournalColor, JournalColorize, JournalShape>;

// What was done to the document since it last began (new, open or paste), in order, following
// the undo history: undone shapes are marked and left out, redone ones come back in their
// place, and a new shape forgets those that could have been redone. It also keeps the texture and
// colour commands since the surface was last plain, so that the state the document began with
// can be set up again from the application's starting state.
//
// Every recording is all or nothing: when its memory cannot be had the journal notes that it is
// incomplete and throws nothing.
class RecipeJournal {
  public:
    RecipeJournal();

    // The document began anew.
    void startNew(ColorWord background);
    void startOpen(const std::string& file, ColorWord previousBackground);
    void startPicture(Image image, CoveragePlane alpha, ColorWord previousBackground);

    // The surface commands, recorded when they took effect. `textureWasDropped` tells whether a
    // colour replaced the texture (colourising off) rather than recolouring it.
    void textureLoaded(const std::string& file);
    void texturePlaced();
    void colorChosen(ColorWord color, bool textureWasDropped);
    void colorizeSet(bool on);

    // A shape drawn; forgets the undone shapes first.
    void shapeDrawn(const DrawnShape& shape);
    // The same for a label, icon or mask drawn by `step` (its file names absolute).
    void outlineDrawn(const DrawnShape& shape, const OutlineStep& step);
    // The newest shape was undone, or the newest undone shape was done again.
    void shapeUndone();
    void shapeRedone();
    // The undo history can redo only `count` shapes now; the journal forgets the rest.
    void keepRedoable(int count);

    const JournalStart& start() const { return start_; }
    // The surface commands that lead from the starting state to the state the document began
    // with, then everything since, oldest first.
    const std::vector<JournalEntry>& surfaceBeforeStart() const { return prelude_; }
    const std::vector<JournalEntry>& entries() const { return entries_; }
    // Nonempty when something could not be recorded (memory ran out): what was lost.
    const std::string& incomplete() const { return incomplete_; }

  private:
    void beginWith(JournalStart start);
    void recordSurface(const JournalEntry& entry, bool resetsSurface);
    void forgetUndone();
    void noteLost(const char* what);

    JournalStart start_;
    std::vector<JournalEntry> prelude_;
    std::vector<JournalEntry> entries_;
    int undoneShapes_ = 0;
    std::string incomplete_;
    // The surface commands since the surface was last a plain colour; `surfaceLost_` when one
    // of them could not be kept.
    std::vector<JournalEntry> surfaceLog_;
    std::string surfaceLost_;
};

// Why a journal cannot be written as a recipe.
enum class RecipeProblem {
    None,
    TextureWithoutFile,  // a texture in use came from memory, not from a file
    NameNotText,         // a file name is not UTF-8 text; `detail` is the name
    ShapeOutOfRange,     // a shape's point lies beyond the coordinates a recipe can hold
                         // (kMaxRecipeCoordinate)
    TooLarge,            // the recipe's text would be longer than a recipe may be
                         // (kMaxRecipeBytes)
    Incomplete,          // the journal lost a step (`detail` says which) or holds a picture
                         // that no file reads back as it is
};

struct RecipeText {
    std::string json;
    RecipeProblem problem = RecipeProblem::None;
    std::string detail;
};

// Builds a recipe from the journal: the document's start, the surface state it began with, and
// every recorded entry except undone shapes, in the format quorix-render reads. File names are
// written relative to `recipeFolder` (absolute) where that names the same file, else absolute.
// A picture from memory is named `pictureFile`, a name relative to the recipe's folder; it is
// not written here. A journal the format cannot say gives a problem and no text.
RecipeText recipeFromJournal(const RecipeJournal& journal, const std::string& recipeFolder,
                             const std::string& pictureFile);

}  // namespace quorix
