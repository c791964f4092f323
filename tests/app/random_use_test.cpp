// Seeded random use of every command with every kind of answer, checking the document's
// invariants after each step. Any failing seed can be run alone with QUORIX_RANDOM_SEED.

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
#include "support/temp_dir.h"

namespace quorix {
namespace {

using quorix::testing::FakeUserInterface;
using quorix::testing::TempDir;

class RandomUse {
  public:
    explicit RandomUse(unsigned seed) : rng_(seed) {
        Image odd(3, 200, makeColor(9, 90, 200));
        odd.setPixel(1, 100, makeColor(1, 2, 3));
        writeBmpFile(dir_.file("odd.bmp"), odd);
        writeBmpFile(dir_.file("white.bmp"), Image(300, 41, makeColor(255, 255, 255)));
        std::ofstream(dir_.file("damaged.bmp")) << "BM\x10\x00 not really";
        Image texture(5, 3, makeColor(200, 100, 50));
        texture.setPixel(2, 1, makeColor(10, 20, 30));
        writeBmpFile(dir_.file("texture.bmp"), texture);
        std::filesystem::create_directory(dir_.file("folder.bmp"));
    }

    // One random step and its expected effect on the command states.
    void step() {
        const CommandStates before = editor_.commandStates();
        const int undoBefore = editor_.undoHistory().UndoCount();
        const Snapshot current = snapshot();
        const std::size_t refreshes = ui_.refreshed.size();
        const int command = pick(0, 16);
        switch (command) {
            case 0:
            case 1:
            case 2:
            case 3: {
                ControlPositions c;
                c.depth = pick(0, 20);
                c.cornerRadius = pick(0, 40);
                c.contrast = pick(0, 90);
                c.gloss = pick(0, 255);
                c.opacity = pick(0, 100);
                c.antiAlias = pick(0, 1) == 1;
                const bool inner = pick(0, 1) == 1;
                editor_.setShapeArea(inner, pick(0, 1) == 1);
                editor_.setRaised(pick(0, 1) == 1);
                editor_.setArched(pick(0, 1) == 1);
                ASSERT_TRUE(editor_
                                .renderDrag(c, pick(-80, 400), pick(-80, 400), pick(-80, 400),
                                            pick(-80, 400))
                                .ok());
                expect({true, true, true});
                done_.push_back(current);
                if (done_.size() > UndoHistory::kCapacity)
                    done_.erase(done_.begin());
                undone_.clear();
                break;
            }
            case 4:
                editor_.undo();
                if (undoBefore == 0) {
                    expect(before);
                } else {
                    const bool content = editor_.document().UsedRect.hasContent();
                    expect(
                        {.undo = undoBefore > 1, .save = content, .copy = content, .redo = true});
                    expectSnapshot(done_.back());
                    done_.pop_back();
                    undone_.push_back(current);
                }
                break;
            case 16:
                editor_.redo();
                if (undone_.empty()) {
                    expect(before);
                } else {
                    expectSnapshot(undone_.back());
                    undone_.pop_back();
                    done_.push_back(current);
                    const bool content = editor_.document().UsedRect.hasContent();
                    const bool exportable = content || undone_.empty();
                    expect({.undo = true,
                            .save = exportable,
                            .copy = exportable,
                            .redo = !undone_.empty()});
                }
                break;
            case 5: {
                answerPrompt();
                const int prompts = ui_.prompts;
                const bool mustAsk = asks();
                editor_.newPicture(static_cast<NewBackground>(pick(0, 3)));
                EXPECT_EQ(ui_.prompts - prompts, mustAsk ? 1 : 0);
                break;
            }
            case 6:
                answerPrompt();
                ui_.openChoices = {choice({"odd.bmp", "white.bmp", "damaged.bmp", "folder.bmp"})};
                editor_.open();
                break;
            case 7:
                answerPrompt();
                // A drop opens the first of the dropped files.
                editor_.open(dir_.file(pick(0, 1) ? "odd.bmp" : "damaged.bmp"));
                break;
            case 8:
                answerPrompt();
                if (pick(0, 2) == 0) {
                    ui_.clipboard.reset();
                } else {
                    ui_.clipboard =
                        Image(pick(1, 300), pick(1, 300), makeColor(pick(0, 255), 7, 7));
                }
                editor_.paste();
                break;
            case 9:
                ui_.saveChoices = {choice({"saved.bmp", "folder.bmp", "missing/x.bmp", ""})};
                editor_.save();
                expect(before);
                break;
            case 10:
                ui_.saveChoices = {choice({"saved.bmp", "folder.bmp", ""})};
                editor_.saveAs();
                expect(before);
                break;
            case 11:
                editor_.copy();
                expect(before);
                break;
            case 12:
                editor_.loadTexture(dir_.file(pick(0, 1) ? "texture.bmp" : "damaged.bmp"));
                expect(before);
                break;
            case 13:
                editor_.setColorizeTexture(pick(0, 1) == 1);
                expect(before);
                break;
            case 14:
                editor_.setSurfaceColor(makeColor(pick(0, 255), pick(0, 255), pick(0, 255)));
                expect(before);
                break;
            case 15:
                editor_.setBackgroundBorder(!editor_.backgroundBorder());
                expect(before);
                break;
        }
        // New, open, drop and paste repaint the whole view exactly when they replace the document.
        const bool replacing = command >= 5 && command <= 8;
        followHistory(replacing && ui_.refreshed.size() > refreshes);
        checkInvariants();
    }

    int steps = 0;

  private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    std::optional<std::string> choice(std::initializer_list<const char*> names) {
        const int i = pick(0, static_cast<int>(names.size()) - 1);
        const std::string name = names.begin()[i];
        if (name.empty())
            return std::nullopt;  // the dialog is cancelled
        return dir_.file(name);
    }

    void answerPrompt() {
        ui_.saveAnswers = {static_cast<SaveAnswer>(pick(0, 2))};
        ui_.saveChoices = {choice({"saved.bmp", "folder.bmp", ""})};
    }

    bool asks() const {
        return editor_.document().Modified && editor_.document().UsedRect.Right >= 0;
    }

    void expect(const CommandStates& states) { EXPECT_EQ(editor_.commandStates(), states); }

    // The document's pixels and used rectangle, as undo and redo must bring them back.
    struct Snapshot {
        Image image;
        Rect used;
    };
    Snapshot snapshot() const {
        return {editor_.document().WorkBitmap, editor_.document().UsedRect};
    }
    void expectSnapshot(const Snapshot& expected) {
        EXPECT_TRUE(editor_.document().WorkBitmap == expected.image);
        EXPECT_EQ(editor_.document().UsedRect, expected.used);
    }

    // A replaced document forgets every step, those to redo included. The history and the
    // derived command states must agree with the model after every step.
    void followHistory(bool replaced) {
        const UndoHistory& history = editor_.undoHistory();
        if (replaced) {
            done_.clear();
            undone_.clear();
        }
        EXPECT_EQ(history.UndoCount(), static_cast<int>(done_.size()));
        EXPECT_EQ(history.RedoCount(), static_cast<int>(undone_.size()));
        EXPECT_EQ(editor_.commandStates().undo, !done_.empty());
        EXPECT_EQ(editor_.commandStates().redo, !undone_.empty());
    }

    // The expected history: the states before each step that can be undone, oldest first, and
    // the states after each step that can be redone, the next one last.
    std::vector<Snapshot> done_;
    std::vector<Snapshot> undone_;

    void checkInvariants() {
        const Document& doc = editor_.document();
        const Image& image = doc.WorkBitmap;
        const Rect& used = doc.UsedRect;
        ASSERT_EQ(image.width(), documentSide(used.Right));
        ASSERT_EQ(image.height(), documentSide(used.Bottom));
        ASSERT_LE(editor_.undoHistory().UndoCount(), UndoHistory::kCapacity);
        if (used == kEmptyUsedRect) {
            ASSERT_EQ(image.width(), 256);
        } else {
            ASSERT_GE(used.Left, 0);
            ASSERT_GE(used.Top, 0);
            ASSERT_LE(used.Right, image.width());
            ASSERT_LE(used.Bottom, image.height());
        }
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool inside =
                    x >= used.Left && x < used.Right && y >= used.Top && y < used.Bottom;
                if (!inside && image.pixel(x, y) != doc.BackColor) {
                    FAIL() << "pixel (" << x << ", " << y << ") outside the used rectangle is "
                           << "not the background";
                }
            }
        }
        const RenderSettings& s = editor_.settings();
        ASSERT_TRUE(!s.ColorizeTexture || s.UseTexture);
        ASSERT_TRUE(!s.UseTexture ||
                    (editor_.textures().TexWidth() >= 1 &&
                     editor_.textures().TexColored().width() == editor_.textures().TexWidth()));
        ++steps;
    }

    std::mt19937 rng_;
    TempDir dir_;
    FakeUserInterface ui_;
    Editor editor_{ui_};
};

TEST(RandomUse, EveryCommandKeepsTheDocumentWhole) {
    const char* only = std::getenv("QUORIX_RANDOM_SEED");
    const unsigned first = only != nullptr ? static_cast<unsigned>(std::atoi(only)) : 1;
    const unsigned last = only != nullptr ? first : 12;
    for (unsigned seed = first; seed <= last; ++seed) {
        RandomUse use(seed);
        for (int i = 0; i < 400; ++i) {
            use.step();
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
