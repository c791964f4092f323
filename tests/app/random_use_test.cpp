// Seeded random use of every command with every kind of answer, checking each step's own effect
// and, through the model shared with the window's run, the document's invariants and the
// history after each step. Any failing seed can be run alone with QUORIX_RANDOM_SEED.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/editor.h"
#include "codecs/bmp.h"
#include "support/fake_user_interface.h"
#include "support/random_use_model.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using quorix::testing::documentProblem;
using quorix::testing::FakeUserInterface;
using quorix::testing::HistoryModel;
using quorix::testing::pictureOf;
using quorix::testing::PictureState;
using quorix::testing::TempDir;
using quorix::testing::textureProblem;

// Drives one Editor through a fake interface with a seeded generator, so within one build a seed
// always replays the same commands and answers; each step snapshots the command states and refresh
// count, runs one command with its own checks, then checks the shared invariants.
class RandomUse {
  public:
    // Runs after every member is built, so dir_ already exists: odd.bmp is a 3x200 picture with
    // one different pixel, damaged.bmp holds a few bytes that are not a whole bitmap, and
    // folder.bmp is a directory, so opening or saving there meets a path that is not a regular
    // file.
    explicit RandomUse(unsigned seed) : rng_(seed) {
        Image odd(3, 200, makeColor(9, 90, 200));
        odd.setPixel(1, 100, makeColor(1, 2, 3));
        EXPECT_TRUE(writeBmpFile(dir_.file("odd.bmp"), odd).ok());
        EXPECT_TRUE(
            writeBmpFile(dir_.file("white.bmp"), Image(300, 41, makeColor(255, 255, 255))).ok());
        std::ofstream(dir_.file("damaged.bmp")) << "BM\x10\x00 not really";
        Image texture(5, 3, makeColor(200, 100, 50));
        texture.setPixel(2, 1, makeColor(10, 20, 30));
        EXPECT_TRUE(writeBmpFile(dir_.file("texture.bmp"), texture).ok());
        std::filesystem::create_directory(dir_.file("folder.bmp"));
    }

    // One random step, its own expectations, and then those every step shares.
    void step() {
        before_ = editor_.commandStates();
        refreshes_ = ui_.refreshed.size();
        // Seventeen outcomes with 0 to 3 all rendering, so about four steps in seventeen add
        // history for undo and redo to work on.
        const int command = pick(0, 16);
        runStep(command);
        // New, open, drop and paste repaint the whole view exactly when they replace the document.
        const bool replacing = command >= 5 && command <= 8;
        // A replacing command that was cancelled or failed, such as opening damaged.bmp, leaves
        // the refresh list as it was, so the model keeps its history.
        if (replacing && ui_.refreshed.size() > refreshes_)
            model_.replaced();
        checkInvariants();
    }

    // Only grows when every invariant held, since a failed ASSERT in checkInvariants returns
    // before the increment; the test compares it with 400.
    int steps = 0;

  private:
    void runStep(int command) {
        switch (command) {
            case 0:
            case 1:
            case 2:
            case 3:
                return render();
            case 4:
                return undo();
            case 5:
                return newPicture();
            case 6:
                return open();
            case 7:
                return drop();
            case 8:
                return paste();
            case 9:
                return save();
            case 10:
                return saveAs();
            case 11:
                return copy();
            case 12:
                return loadTexture();
            case 13:
                return colorize();
            case 14:
                return surfaceColor();
            case 15:
                return backgroundBorder();
            case 16:
                return redo();
        }
    }

    void render() {
        const PictureState current = pictureOf(editor_.document());
        ShapeParameters c;
        c.set(ShapeParameter::Depth, pick(0, 20));
        c.set(ShapeParameter::Radius, pick(0, 40));
        c.set(ShapeParameter::Contrast, pick(0, 90));
        c.set(ShapeParameter::Gloss, pick(0, 255));
        c.set(ShapeParameter::Opacity, pick(0, 100));
        c.set(ShapeParameter::AntiAlias, (pick(0, 1) == 1) ? 1 : 0);
        const bool inner = pick(0, 1) == 1;
        c.setArea(inner, pick(0, 1) == 1);
        c.setRelief(pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken);
        c.setProfile(pick(0, 1) == 1 ? Profile::Arched : Profile::Bevel);
        // Points from -80 to 400 put shapes beyond the left and top edges and past the picture, so
        // some renders grow it.
        ASSERT_TRUE(
            editor_.renderDrag(c, pick(-80, 400), pick(-80, 400), pick(-80, 400), pick(-80, 400))
                .ok());
        // The brace list sets undo, save and copy to true and leaves redo at its default.
        expect({true, true, true});
        model_.rendered(current);
    }

    void undo() {
        const int undoBefore = editor_.undoHistory().UndoCount();
        const PictureState current = pictureOf(editor_.document());
        editor_.undo();
        // With no record to undo the command does nothing, so every state must stay as it was.
        if (undoBefore == 0) {
            expect(before_);
            return;
        }
        ASSERT_TRUE(model_.canUndo());
        const bool content = editor_.document().UsedRect.hasContent();
        // Undo stays enabled only if more than one record was there; save and copy follow whether
        // the restored document has used content.
        expect({.undo = undoBefore > 1, .save = content, .copy = content, .redo = true});
        // The model returns an empty string when the editor agrees with it, and otherwise a
        // description of the difference.
        EXPECT_EQ(model_.undone(current, editor_.document()), "");
    }

    void redo() {
        const PictureState current = pictureOf(editor_.document());
        editor_.redo();
        // Read after editor_.redo() but before model_.redone(), so it tells whether a record was
        // there to redo.
        if (!model_.canRedo()) {
            expect(before_);
            return;
        }
        EXPECT_EQ(model_.redone(current, editor_.document()), "");
        const bool content = editor_.document().UsedRect.hasContent();
        // At the newest record save and copy must be enabled even without used content; below it
        // they follow the used rectangle.
        const bool exportable = content || !model_.canRedo();
        expect({.undo = true, .save = exportable, .copy = exportable, .redo = model_.canRedo()});
    }

    void newPicture() {
        answerPrompt();
        const int prompts = ui_.prompts;
        // Computed before the call, since it reads the document that the new picture replaces.
        const bool mustAsk = asks();
        // Four backgrounds, 0 to 3.
        editor_.newPicture(static_cast<NewBackground>(pick(0, 3)));
        EXPECT_EQ(ui_.prompts - prompts, mustAsk ? 1 : 0);
    }

    void open() {
        answerPrompt();
        ui_.openChoices = {choice({"odd.bmp", "white.bmp", "damaged.bmp", "folder.bmp"})};
        editor_.open();
    }

    void drop() {
        answerPrompt();
        // A drop opens the first of the dropped files.
        editor_.open(dir_.file(pick(0, 1) ? "odd.bmp" : "damaged.bmp"));
    }

    void paste() {
        answerPrompt();
        // One time in three the clipboard is empty; otherwise it holds a plain picture of 1 to 300
        // pixels a side.
        if (pick(0, 2) == 0) {
            ui_.clipboard.reset();
        } else {
            ui_.clipboard = Image(pick(1, 300), pick(1, 300), makeColor(pick(0, 255), 7, 7));
        }
        editor_.paste();
    }

    void save() {
        // missing/x.bmp lies in a folder that is never created, and the empty name cancels the
        // dialog.
        ui_.saveChoices = {choice({"saved.bmp", "folder.bmp", "missing/x.bmp", ""})};
        editor_.save();
        expect(before_);
    }

    void saveAs() {
        ui_.saveChoices = {choice({"saved.bmp", "folder.bmp", ""})};
        editor_.saveAs();
        expect(before_);
    }

    void copy() {
        editor_.copy();
        expect(before_);
    }

    void loadTexture() {
        // The damaged texture fails; the model checks the store either way.
        static_cast<void>(
            editor_.loadTexture(dir_.file(pick(0, 1) ? "texture.bmp" : "damaged.bmp")));
        expect(before_);
    }

    void colorize() {
        editor_.setColorizeTexture(pick(0, 1) == 1);
        expect(before_);
    }

    void surfaceColor() {
        editor_.setSurfaceColor(makeColor(pick(0, 255), pick(0, 255), pick(0, 255)));
        expect(before_);
    }

    void backgroundBorder() {
        editor_.setBackgroundBorder(!editor_.backgroundBorder());
        expect(before_);
    }

    // Both ends are included, e.g. pick(0, 2) gives 0, 1 or 2.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // Returns a path inside the temporary folder, or nothing for the empty name.
    std::optional<std::string> choice(std::initializer_list<const char*> names) {
        const int i = pick(0, static_cast<int>(names.size()) - 1);
        const std::string name = names.begin()[i];
        if (name.empty())
            return std::nullopt;  // the dialog is cancelled
        return dir_.file(name);
    }

    // Primes both the answer to the save-changes question and the path used if that answer leads
    // to a save, before every replacing command whether or not the question comes.
    void answerPrompt() {
        ui_.saveAnswers = {static_cast<SaveAnswer>(pick(0, 2))};
        ui_.saveChoices = {choice({"saved.bmp", "folder.bmp", ""})};
    }

    bool asks() const {
        // A Right of -1 or less marks a document without used content.
        return editor_.document().Modified && editor_.document().UsedRect.Right >= 0;
    }

    void expect(const CommandStates& states) { EXPECT_EQ(editor_.commandStates(), states); }

    // The shared invariants of the document, the texture and the history after every step.
    void checkInvariants() {
        // Each check stops the step at its first problem, so later checks only see a document that
        // passed the earlier ones.
        ASSERT_EQ(documentProblem(editor_.document()), "");
        ASSERT_EQ(textureProblem(editor_.settings(), editor_.textures()), "");
        ASSERT_EQ(model_.problem(editor_), "");
        ++steps;
    }

    // The command states before the current step, which most commands must leave as they are.
    CommandStates before_;
    std::size_t refreshes_ = 0;
    HistoryModel model_;

    std::mt19937 rng_;
    TempDir dir_;
    FakeUserInterface ui_;
    // Declared after ui_, so the interface is built before the editor that takes it.
    Editor editor_{ui_};
};

TEST(RandomUse, EveryCommandKeepsTheDocumentWhole) {
    const char* only = std::getenv("QUORIX_RANDOM_SEED");
    // Without the variable, seeds 1 to 12 run; with it, only that one, and a value atoi cannot
    // read gives seed 0.
    const unsigned first = only != nullptr ? static_cast<unsigned>(std::atoi(only)) : 1;
    const unsigned last = only != nullptr ? first : 12;
    for (unsigned seed = first; seed <= last; ++seed) {
        RandomUse use(seed);
        for (int i = 0; i < 400; ++i) {
            use.step();
            // True after any failure so far in this test, so the run stops at the first bad step;
            // FAIL returns from the test and skips the seeds left.
            if (::testing::Test::HasFailure()) {
                FAIL() << "seed " << seed << ", step " << i
                       << " (rerun with QUORIX_RANDOM_SEED=" << seed << ")";
            }
        }
        EXPECT_EQ(use.steps, 400);
    }
}

}  // namespace
}  // namespace quorix
