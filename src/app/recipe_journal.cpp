/*
 * Records, in step with the undo history, what was done to a document since it began, and turns
 * that record into recipe steps. Every recording catches std::bad_alloc and, instead of throwing,
 * notes in incomplete_ what was lost; recipeFromJournal then refuses to build any recipe from such
 * a journal. surfaceLog_ runs alongside entries_ across document starts, so each start (beginWith)
 * can copy it into prelude_ as the surface state the new document inherits. JournalSteps turns the
 * start, the prelude and the entries into steps, naming files relative to the recipe's folder
 * through nameFrom, and writeRecipe checks and writes them.
 */
#include "app/recipe_journal.h"

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <system_error>
#include <utility>

#include "base/overloaded.h"
#include "recipe/recipe_writer.h"
#include "recipe/steps.h"

namespace quorix {

namespace {

// JournalSteps::start compares a start's background with this value to decide whether that start
// needs a NewStep of its own.
const ColorWord kStartingBackground = makeColor(128, 128, 128);

}  // namespace

RecipeJournal::RecipeJournal() {
    start_.background = kStartingBackground;
}

// Only the first loss is kept, so the detail names the earliest thing that went missing.
void RecipeJournal::noteLost(const char* what) {
    if (incomplete_.empty())
        incomplete_ = what;
}

void RecipeJournal::beginWith(JournalStart start) {
    try {
        // The copy is made into a local before anything changes, so a throw here leaves the
        // journal whole; the catch then begins the document anyway but marks the surface steps as
        // lost.
        std::vector<JournalEntry> prelude = surfaceLog_;
        prelude_ = std::move(prelude);
        entries_.clear();
        undoneShapes_ = 0;
        start_ = std::move(start);
        // A surface step lost before this start is missing from the prelude too, so the new
        // document inherits that loss; an empty surfaceLost_ clears any earlier loss.
        incomplete_ = surfaceLost_;
    } catch (const std::bad_alloc&) {
        entries_.clear();
        undoneShapes_ = 0;
        start_ = std::move(start);
        incomplete_ = "the texture and colour steps";
    }
}

void RecipeJournal::startNew(ColorWord background) {
    JournalStart start;
    start.kind = JournalStart::Kind::New;
    start.background = background;
    beginWith(std::move(start));
}

void RecipeJournal::startOpen(const std::string& file, ColorWord previousBackground) {
    JournalStart start;
    start.kind = JournalStart::Kind::Open;
    start.background = previousBackground;
    try {
        std::error_code error;
        // The error-code overload keeps a name that cannot be made absolute as given, rather than
        // throwing.
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        start.file = error ? file : absolute.lexically_normal().string();
    } catch (const std::bad_alloc&) {
        start.file.clear();
    }
    beginWith(std::move(start));
    // Checked after beginWith, which overwrites incomplete_ with surfaceLost_; noting the loss
    // earlier would be wiped out.
    if (start_.file.empty())
        noteLost("the opened file's name");
}

void RecipeJournal::startPicture(Image image, CoveragePlane alpha, ColorWord previousBackground) {
    JournalStart start;
    start.kind = JournalStart::Kind::Picture;
    start.background = previousBackground;
    try {
        start.picture = std::make_shared<const JournalPicture>(
            JournalPicture{std::move(image), std::move(alpha)});
    } catch (const std::bad_alloc&) {
        start.picture.reset();
    }
    beginWith(std::move(start));
    // Noted after beginWith for the same reason as in startOpen.
    if (!start_.picture)
        noteLost("the pasted picture");
}

// The entry goes to two lists that fail separately: entries_ feeds this document's recipe, and
// surfaceLog_ feeds the prelude of the next document to begin. A loss in entries_ marks the
// journal incomplete now; a loss in surfaceLog_ only sets surfaceLost_, which beginWith passes on.
void RecipeJournal::recordSurface(const JournalEntry& entry, bool resetsSurface) {
    try {
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        noteLost("a texture or colour step");
    }
    if (resetsSurface) {
        // A plain colour needs nothing that came before it.
        surfaceLog_.clear();
        // The resetting colour is appended after the clear, so the log then holds that colour
        // alone; for example, a texture, colourise on, then a colour that drops the texture leaves
        // one colour entry.
        surfaceLost_.clear();
    }
    try {
        surfaceLog_.push_back(entry);
    } catch (const std::bad_alloc&) {
        surfaceLost_ = "a texture or colour step";
    }
}

void RecipeJournal::textureLoaded(const std::string& file) {
    std::string name;
    try {
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(file, error);
        name = error ? file : absolute.lexically_normal().string();
    } catch (const std::bad_alloc&) {
        // A texture whose name cannot be built is lost from both lists, so nothing is recorded at
        // all.
        noteLost("a texture's file name");
        surfaceLost_ = "a texture's file name";
        return;
    }
    recordSurface(JournalTexture{std::move(name)}, false);
}

void RecipeJournal::texturePlaced() {
    // The empty file name marks a texture placed from memory, which JournalSteps::entry cannot
    // turn into a step.
    recordSurface(JournalTexture{}, false);
}

void RecipeJournal::colorChosen(ColorWord color, bool textureWasDropped) {
    recordSurface(JournalColor{color}, textureWasDropped);
}

void RecipeJournal::colorizeSet(bool on) {
    recordSurface(JournalColorize{on}, false);
}

void RecipeJournal::forgetUndone() {
    // Each pass removes the newest shape still marked undone; the counter drops even when none is
    // found, so the loop always ends after undoneShapes_ passes.
    while (undoneShapes_ > 0) {
        for (auto it = entries_.end(); it != entries_.begin();) {
            --it;
            const auto* shape = std::get_if<JournalShape>(&*it);
            if (shape && shape->undone) {
                entries_.erase(it);
                break;
            }
        }
        --undoneShapes_;
    }
}

void RecipeJournal::shapeDrawn(const DrawnShape& shape) {
    // A new shape ends redo, so the undone shapes are dropped before it is appended, as the undo
    // history drops them.
    forgetUndone();
    try {
        entries_.push_back(JournalShape{shape, false, nullptr});
    } catch (const std::bad_alloc&) {
        noteLost("a shape");
    }
}

void RecipeJournal::outlineDrawn(const DrawnShape& shape, const OutlineStep& step) {
    forgetUndone();
    try {
        entries_.push_back(JournalShape{shape, false, std::make_shared<const OutlineStep>(step)});
    } catch (const std::bad_alloc&) {
        noteLost("a label, icon or mask");
    }
}

void RecipeJournal::shapeUndone() {
    // Searching from the newest entry past shapes already undone finds the newest shape still in
    // effect: with shapes A, B, C and C undone, the next undo marks B.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        auto* shape = std::get_if<JournalShape>(&*it);
        if (shape && !shape->undone) {
            shape->undone = true;
            ++undoneShapes_;
            return;
        }
    }
    // No shape to undo means the journal and the undo history disagree, so any recipe from it
    // would be wrong.
    noteLost("a shape that was undone");
}

void RecipeJournal::shapeRedone() {
    // Undo marks shapes newest first, so the oldest shape still marked is the one redo brings
    // back: with B and C undone, redo unmarks B.
    for (JournalEntry& entry : entries_) {
        auto* shape = std::get_if<JournalShape>(&entry);
        if (shape && shape->undone) {
            shape->undone = false;
            --undoneShapes_;
            return;
        }
    }
    noteLost("a shape that was redone");
}

void RecipeJournal::keepRedoable(int count) {
    if (undoneShapes_ <= count)
        return;
    // The history forgets redoable steps from the far end: the last undone shapes first.
    int forget = undoneShapes_ - count;
    // Example: five undone shapes and count 2 give forget 3. erase returns the element after the
    // removed one, and the next decrement steps back past it, so the scan keeps moving toward the
    // front.
    for (auto it = entries_.end(); it != entries_.begin() && forget > 0;) {
        --it;
        const auto* shape = std::get_if<JournalShape>(&*it);
        if (shape && shape->undone) {
            it = entries_.erase(it);
            --undoneShapes_;
            --forget;
        }
    }
}

// ---- Writing ---------------------------------------------------------------------------------

namespace {

// The name a recipe in `folder` gives `file`: relative when the folder leads to the same file
// (both taken through their symbolic links), else `file` as it is.
std::string nameFrom(const std::string& folder, const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path base = fs::weakly_canonical(folder, error);
    if (error)
        return file;
    const fs::path target = fs::weakly_canonical(file, error);
    if (error)
        return file;
    const fs::path relative = target.lexically_relative(base);
    // lexically_relative gives an empty path when no relative path exists, such as across roots;
    // joining the result back onto the folder must give the target again, else the absolute name
    // is kept. Folder /r/a and file /r/b.png give "../b.png".
    if (relative.empty() || (base / relative).lexically_normal() != target.lexically_normal())
        return file;
    // generic_string writes '/' separators on every platform.
    return relative.generic_string();
}

// The steps that set up the journal's document again from the application's starting state.
class JournalSteps {
  public:
    // Both strings are held by reference, so a JournalSteps must not outlive them;
    // recipeFromJournal creates it while its arguments live.
    JournalSteps(const std::string& folder, const std::string& pictureFile)
        : folder_(folder), pictureFile_(pictureFile) {}

    std::vector<Step> steps;

    void start(const JournalStart& start) {
        // A picture laid on the document can keep the background it finds; the runner starts on
        // grey.
        if (start.kind != JournalStart::Kind::New && start.background != kStartingBackground)
            steps.push_back(NewStep{start.background});
        // Example: opening a file over a red background gives NewStep{red} then OpenStep; over the
        // starting grey, OpenStep alone.
        switch (start.kind) {
            case JournalStart::Kind::New:
                steps.push_back(NewStep{start.background});
                return;
            case JournalStart::Kind::Open:
                steps.push_back(OpenStep{nameFrom(folder_, start.file)});
                return;
            case JournalStart::Kind::Picture:
                steps.push_back(OpenStep{pictureFile_});
                return;
        }
    }

    // False for a texture placed from memory, which no step can say.
    bool entry(const JournalEntry& entry) {
        return std::visit(
            Overloaded{
                [&](const JournalTexture& t) {
                    if (t.file.empty())
                        return false;
                    steps.push_back(TextureStep{nameFrom(folder_, t.file)});
                    return true;
                },
                [&](const JournalColor& c) {
                    steps.push_back(ColorStep{c.value});
                    return true;
                },
                [&](const JournalColorize& c) {
                    steps.push_back(ColorizeStep{c.on});
                    return true;
                },
                [&](const JournalShape& s) {
                    // An undone shape gives no step but is no failure, so building goes on.
                    if (s.undone)
                        return true;
                    const DrawnShape& d = s.shape;
                    if (s.outline) {
                        // The stored outline step is used as recorded except that the shape's
                        // parameters replace its own.
                        steps.push_back(outlineStepOf(*s.outline, d.parameters));
                        return true;
                    }
                    steps.push_back(ShapeStep{d.x1, d.y1, d.x2, d.y2, d.parameters});
                    return true;
                },
            },
            entry);
    }

  private:
    // The step as the recipe says it: its files named from the recipe's folder.
    Step outlineStepOf(const OutlineStep& outline, const ShapeParameters& parameters) const {
        return std::visit(
            Overloaded{
                [&](TextStep text) -> Step {
                    // An empty font name stays empty rather than going through nameFrom.
                    if (!text.fontFile.empty())
                        text.fontFile = nameFrom(folder_, text.fontFile);
                    text.parameters = parameters;
                    return text;
                },
                [&](IconStep icon) -> Step {
                    icon.file = nameFrom(folder_, icon.file);
                    icon.parameters = parameters;
                    return icon;
                },
                [&](MaskStep mask) -> Step {
                    mask.file = nameFrom(folder_, mask.file);
                    mask.parameters = parameters;
                    return mask;
                },
            },
            outline);
    }

    const std::string& folder_;
    const std::string& pictureFile_;
};

RecipeProblem problemOf(WriteProblem problem) {
    switch (problem) {
        case WriteProblem::None:
            return RecipeProblem::None;
        case WriteProblem::NameNotText:
            return RecipeProblem::NameNotText;
        case WriteProblem::OutOfRange:
            return RecipeProblem::ShapeOutOfRange;
        case WriteProblem::TooLarge:
            return RecipeProblem::TooLarge;
        case WriteProblem::OutOfMemory:
            return RecipeProblem::Incomplete;
    }
    // Reached only by a value outside the listed enumerators.
    return RecipeProblem::Incomplete;
}

const char* const kNoMemoryForText = "the recipe's text (not enough memory)";

// True when reading back the picture as a PNG gives what was placed: the reader gives no alpha
// for a picture without a pixel that is not opaque, and such a picture takes its background from
// its corners rather than keeping the previous one.
bool pictureReadsBack(const JournalStart& start) {
    const JournalPicture& p = *start.picture;
    const int w = p.image.width();
    const int h = p.image.height();
    // An alpha plane not of the picture's size, such as an empty one, means the picture is opaque
    // and has no alpha to lose.
    if (!p.alpha.sameSize(w, h))
        return true;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* a = p.alpha.row(y);
        for (int x = 0; x < w; ++x) {
            // A single pixel below full coverage gives the PNG an alpha channel, so the picture
            // reads back as placed.
            if (a[x] != 255)
                return true;
        }
    }
    const ColorWord corner = p.image.pixel(0, 0);
    const bool cornersAgree = p.image.pixel(w - 1, 0) == corner &&
                              p.image.pixel(0, h - 1) == corner &&
                              p.image.pixel(w - 1, h - 1) == corner;
    // Example: a fully opaque plane over a picture with four white corners on a grey background
    // gives false, since read back it would take white as its background.
    return !cornersAgree || corner == start.background;
}

}  // namespace

RecipeText recipeFromJournal(const RecipeJournal& journal, const std::string& recipeFolder,
                             const std::string& pictureFile) {
    RecipeText text;
    // No steps are built from a journal that lost one.
    if (!journal.incomplete().empty()) {
        text.problem = RecipeProblem::Incomplete;
        text.detail = journal.incomplete();
        return text;
    }
    const JournalStart& start = journal.start();
    // Checked before building, so this problem is reported ahead of any the writer would find.
    if (start.kind == JournalStart::Kind::Picture && !pictureReadsBack(start)) {
        text.problem = RecipeProblem::Incomplete;
        text.detail = "an opaque pasted picture marked as having alpha";
        return text;
    }
    try {
        JournalSteps built(recipeFolder, pictureFile);
        built.start(start);
        // The steps end before a texture from memory; a problem the writer finds in the steps
        // before it comes first, as the steps are checked in order.
        bool textureWithoutFile = false;
        // The prelude comes before the entries; a texture from memory in either list stops both
        // loops, leaving steps that end just before it.
        for (const auto* list : {&journal.surfaceBeforeStart(), &journal.entries()}) {
            for (const JournalEntry& e : *list) {
                textureWithoutFile = !built.entry(e);
                if (textureWithoutFile)
                    break;
            }
            if (textureWithoutFile)
                break;
        }
        WrittenRecipe written = writeRecipe(built.steps);
        // Only no problem or a length problem yields to the texture from memory; the writer's
        // other problems are reported as found.
        if (written.problem == WriteProblem::None || written.problem == WriteProblem::TooLarge) {
            if (textureWithoutFile) {
                text.problem = RecipeProblem::TextureWithoutFile;
                return text;
            }
        }
        text.problem = problemOf(written.problem);
        // The writer's own detail is replaced by the fixed text when it ran out of memory.
        text.detail = written.problem == WriteProblem::OutOfMemory ? std::string(kNoMemoryForText)
                                                                   : std::move(written.detail);
        text.json = std::move(written.text);
        return text;
    } catch (const std::bad_alloc&) {
        // Any std::bad_alloc while building the steps or moving the text ends here.
        text.problem = RecipeProblem::Incomplete;
        text.detail = kNoMemoryForText;
        return text;
    }
}

}  // namespace quorix
