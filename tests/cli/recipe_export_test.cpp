// Recipes written from the editor's journal: seeded random sequences of the window's commands,
// exported and run again through the recipe runner, give the same document byte for byte; and
// what the format cannot say is refused with nothing written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "app/editor.h"
#include "cli/runner.h"
#include "codecs/bmp.h"
#include "codecs/file_io.h"
#include "codecs/png.h"
#include "recipe/limits.h"
#include "recipe/recipe_reader.h"
#include "support/fake_user_interface.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::sameImage;
using quorix::testing::TempDir;

using quorix::testing::FakeUserInterface;

// Reads the whole file as raw bytes; a path that cannot be opened yields an empty string, because
// the two stream iterators then compare equal at once.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Builds a picture whose one-pixel border keeps `corner` and whose inside is random colours from
// `seed`, so one seed always gives the same bytes. For example, a 3 by 3 picture gets a single
// random pixel at (1, 1), and a picture 1 or 2 pixels wide or high is border colour only.
Image patterned(int width, int height, ColorWord corner, unsigned seed) {
    Image image(width, height, corner);
    std::mt19937 rng(seed);
    // `y + 1 < height` and `x + 1 < width` stop one short of the far edges, which keeps the border
    // untouched.
    for (int y = 1; y + 1 < height; ++y) {
        for (int x = 1; x + 1 < width; ++x)
            image.setPixel(x, y, makeColor(rng() % 256, rng() % 256, rng() % 256));
    }
    return image;
}

// Starts fully opaque (255) and gives roughly one pixel in three a random coverage; the value is
// drawn only when the test draw selects the pixel.
CoveragePlane someAlpha(int width, int height, unsigned seed) {
    CoveragePlane alpha(width, height, 255);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rng() % 3 == 0)
                alpha.row(y)[x] = static_cast<std::uint8_t>(rng() % 256);
        }
    }
    // Forces the top-left pixel to fully transparent whatever the draws gave, so no plane made
    // here is entirely opaque.
    alpha.row(0)[0] = 0;
    return alpha;
}

// The codec asks for each row through the callback; each pixel fills four bytes in blue, green,
// red, alpha order, which is what `RowFormat::Bgra` announces.
void writePngWithAlpha(const std::string& path, const Image& image, const CoveragePlane& alpha) {
    const Status s = writePngFile(
        path, image.width(), image.height(),
        [&](int y, std::uint8_t* out) {
            for (int x = 0; x < image.width(); ++x, out += 4) {
                const ColorWord c = image.pixel(x, y);
                out[0] = static_cast<std::uint8_t>(blueOf(c));
                out[1] = static_cast<std::uint8_t>(greenOf(c));
                out[2] = static_cast<std::uint8_t>(redOf(c));
                out[3] = alpha.at(x, y);
            }
        },
        RowFormat::Bgra);
    // ASSERT_TRUE returns only from this helper; a failed write is recorded as a fatal failure
    // that callers see through HasFatalFailure.
    ASSERT_TRUE(s.ok()) << s.message();
}

// Runs the recipe at `path` from the application's starting state.
::testing::AssertionResult replays(const std::string& path, const Editor& expected) {
    // The recipe is parsed from the file as written, so the exported bytes are checked, not the
    // editor's journal.
    Recipe recipe;
    const Status parsed = parseRecipe(fileText(path), recipe);
    if (!parsed.ok())
        return ::testing::AssertionFailure() << "not a valid recipe: " << parsed.message();
    // Relative names in the recipe resolve against the recipe's own folder, which is how names
    // like "../art/a.bmp" or "button-pasted-2.png" find their files.
    RecipeRunner runner({.baseFolder = std::filesystem::path(path).parent_path()});
    // The result tests true only when a step failed, and then carries that step's index and
    // reason.
    if (const auto failed = runner.run(recipe)) {
        return ::testing::AssertionFailure()
               << "step " << failed->index << " failed: " << failed->reason;
    }
    const Document& want = expected.document();
    const Document& got = runner.editor().document();
    // Four parts of the document are compared: picture, coverage, used rectangle and background
    // colour.
    if (const auto same = sameImage(want.WorkBitmap, got.WorkBitmap); !same)
        return ::testing::AssertionFailure() << "the picture: " << same.message();
    if (!(want.Coverage == got.Coverage))
        return ::testing::AssertionFailure() << "the coverage differs";
    if (want.UsedRect != got.UsedRect)
        return ::testing::AssertionFailure() << "the used rectangle differs";
    if (want.BackColor != got.BackColor)
        return ::testing::AssertionFailure() << "the background differs";
    return ::testing::AssertionSuccess();
}

// The window's commands at random, as its handlers call the editor, with an export and replay
// every few steps.
class RandomDesign {
  public:
    // Lays out art/, art/deep/ and recipes/ with pictures at different depths, so exported names
    // must climb out of recipes/ or descend into art/deep. The fixtures use fixed seeds 1 to 6
    // rather than rng_, so their contents are the same for every test seed.
    explicit RandomDesign(unsigned seed) : rng_(seed) {
        std::filesystem::create_directories(dir_.file("art/deep"));
        std::filesystem::create_directories(dir_.file("recipes"));
        writeBmp("art/photo.bmp", patterned(70, 30, makeColor(1, 2, 3), 1));
        Image flat = patterned(40, 20, makeColor(250, 240, 10), 2);
        writeBmp("art/deep/flat.bmp", flat);
        // alpha.png sits in recipes/, beside the exported recipe, and is the only fixture carrying
        // coverage.
        writePngWithAlpha(dir_.file("recipes/alpha.png"), patterned(50, 36, 0, 3),
                          someAlpha(50, 36, 4));
        writeBmp("art/tex.bmp", patterned(7, 5, makeColor(90, 20, 200), 5));
        writeBmp("recipes/tex2.bmp", patterned(16, 16, makeColor(30, 160, 60), 6));
        // A small SVG icon whose path uses the even-odd fill rule; icon outlines draw it.
        std::ofstream(dir_.file("art/deep/icon.svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='14' "
               "viewBox='0 0 20 14'><path d='M1 1h18v12H1z M5 4h10v6H5z' "
               "fill-rule='evenodd'/></svg>";
        // A long queue of No answers, so any save prompt raised by opening or starting a picture
        // is declined without blocking.
        ui_.saveAnswers.assign(1000, SaveAnswer::No);
    }

    // Labels, icons and masks drawn.
    int outlines() const { return outlines_; }

    // After each step there is a 1 in 6 chance of an export and replay, and one always follows the
    // last step, so every seed checks its end state. A fatal failure stops the run so later steps
    // do not build on a broken state.
    void run(int steps) {
        for (int i = 0; i < steps; ++i) {
            step();
            if (::testing::Test::HasFatalFailure())
                return;
            if (pick(0, 5) == 0)
                exportAndReplay();
        }
        exportAndReplay();
    }

  private:
    // Both ends are inclusive; each call builds a fresh distribution over the shared rng_, so the
    // whole sequence of choices is fixed by the constructor's seed.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    // Draws a seed in 0 to 2^30 for the pictures and coverage made on the fly.
    unsigned seed() { return static_cast<unsigned>(pick(0, 1 << 30)); }

    // Writes under the temporary folder; ASSERT_TRUE returns only from this helper.
    void writeBmp(const std::string& name, const Image& image) {
        const Status s = writeBmpFile(dir_.file(name), image);
        ASSERT_TRUE(s.ok()) << s.message();
    }

    // Seventeen outcomes: shapes take 11 to 16 (6 of 17), undo and outlines take two each, and the
    // rest one each.
    void step() {
        switch (pick(0, 16)) {
            case 0:
                // One of the first four NewBackground values, chosen by cast.
                return editor_.newPicture(static_cast<NewBackground>(pick(0, 3)));
            case 1: {
                const char* files[] = {"art/photo.bmp", "art/deep/flat.bmp", "recipes/alpha.png"};
                // Three files in three folders, one of them the PNG with coverage.
                editor_.open(dir_.file(files[pick(0, 2)]));
                return;
            }
            case 2: {
                // Sizes run from 1 to 60, so pictures with no random inside, only the border
                // colour, are pasted too.
                const int w = pick(1, 60);
                const int h = pick(1, 60);
                Image image = patterned(w, h, makeColor(pick(0, 1) * 255, 7, 7), seed());
                CoveragePlane alpha;
                // Half the pastes carry coverage; otherwise the default-constructed plane goes
                // along.
                if (pick(0, 1) == 1)
                    alpha = someAlpha(w, h, seed());
                // The fake clipboard holds the picture that paste takes.
                ui_.pictureOnClipboard = std::make_pair(std::move(image), std::move(alpha));
                editor_.paste();
                return;
            }
            case 3: {
                // "art/missing.bmp" is never written.
                const char* files[] = {"art/tex.bmp", "recipes/tex2.bmp", "art/missing.bmp"};
                // The missing texture fails and changes nothing, which the replay must match.
                static_cast<void>(editor_.loadTexture(dir_.file(files[pick(0, 2)])));
                return;
            }
            case 4:
                return editor_.setSurfaceColor(makeColor(pick(0, 255), pick(0, 255), pick(0, 255)));
            case 5:
                // The window disables the switch without a texture; the editor ignores it then.
                return editor_.setColorizeTexture(pick(0, 1) == 1);
            case 6:
            case 7:
                // Undo is twice as likely as redo, so journals often hold undone entries that the
                // export must leave out.
                return editor_.undo();
            case 8:
                return editor_.redo();
            case 9:
            case 10:
                return outline();
            default:
                return shape();
        }
    }

    // A label, icon or mask as the window's Edit menu draws them: at a point, in a box or in the
    // last shape's content; a family that is not installed, or a content that is not there,
    // fails and changes nothing, which the replay must match.
    void outline() {
        ShapeParameters controls;
        // Depth stays within 0 to 4 here. Gloss and Opacity are fixed at 0 and 100 half the time,
        // and the outline width is 1 or 2 one time in four, else 0.
        controls.setArea(pick(0, 3) != 0, pick(0, 3) == 0);
        controls.setRelief(pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken);
        controls.set(ShapeParameter::Depth, pick(0, 4));
        controls.set(ShapeParameter::Contrast, pick(0, 90));
        controls.set(ShapeParameter::Gloss, pick(0, 1) ? pick(0, 255) : 0);
        controls.set(ShapeParameter::Opacity, pick(0, 1) ? pick(0, 100) : 100);
        controls.set(ShapeParameter::AntiAlias, pick(0, 3) != 0 ? 1 : 0);
        controls.set(ShapeParameter::OutlineWidth, pick(0, 3) == 0 ? pick(1, 2) : 0);
        // Picks a content placement with unused zero coordinates, a box whose corner lies in -10
        // to 200 and grows 0 to 60 across and 0 to 40 down, or a single point; corners may start
        // left of or above the picture.
        const auto place = [&]() {
            switch (pick(0, 2)) {
                case 0:
                    return Placement{PlacementKind::Content, 0, 0, 0, 0};
                case 1: {
                    const int x = pick(-10, 200);
                    const int y = pick(-10, 200);
                    return Placement{PlacementKind::Box, x, y, x + pick(0, 60), y + pick(0, 40)};
                }
                default: {
                    const int x = pick(-10, 200);
                    const int y = pick(-10, 200);
                    return Placement{PlacementKind::Point, x, y, x, y};
                }
            }
        };
        OutlineStep step;
        switch (pick(0, 2)) {
            case 0: {
                TextStep text;
                const bool chinese = pick(0, 1) == 1;
                // Two scripts, so labels with text beyond ASCII go through export and parse; the
                // Chinese label asks for a CJK family.
                text.text = chinese ? "保存" : "Go on";
                // One label in eight names the absent family, which the comment above says fails.
                text.font = pick(0, 7) == 0 ? "No Such Family Here"
                            : chinese       ? "WenQuanYi Zen Hei"
                                            : "DejaVu Sans";
                text.size = pick(6, 30);
                text.bold = pick(0, 3) == 0;
                text.align = static_cast<LabelAlign>(pick(0, 2));
                text.place = place();
                step = text;
                break;
            }
            case 1: {
                IconStep icon;
                icon.file = dir_.file("art/deep/icon.svg");
                icon.place = place();
                // Half the icon boxes get x2 one left of x1.
                if (icon.place.kind == PlacementKind::Box && pick(0, 1) == 0)
                    icon.place.x2 = icon.place.x1 - 1;  // a box without pixels fails
                step = icon;
                break;
            }
            default:
                // A mask from alpha.png at a point in -10 to 200; the step holds its own default
                // parameters, while `controls` are passed separately below.
                step = MaskStep{dir_.file("recipes/alpha.png"), pick(-10, 200), pick(-10, 200),
                                ShapeParameters()};
                break;
        }
        // Only successful draws are counted, feeding the test's check that outlines were really
        // drawn.
        if (editor_.drawOutline(step, controls).ok())
            ++outlines_;
    }

    // Each corner of the drag is drawn on its own in -20 to `reach`, so drags may run in any
    // direction, start off the picture or collapse to a line.
    void shape() {
        ShapeParameters controls;
        const bool inner = pick(0, 1) == 1;
        controls.setArea(inner, pick(0, 1) == 1);
        controls.setRelief(pick(0, 1) == 1 ? Relief::Raised : Relief::Sunken);
        controls.setProfile(pick(0, 1) == 1 ? Profile::Arched : Profile::Bevel);
        // Depth up to 12 and radius up to 20 half the time, beyond what outlines use.
        controls.set(ShapeParameter::Depth, pick(0, 12));
        controls.set(ShapeParameter::Radius, pick(0, 1) ? pick(0, 20) : 0);
        controls.set(ShapeParameter::Contrast, pick(0, 90));
        controls.set(ShapeParameter::Gloss, pick(0, 1) ? pick(0, 255) : 0);
        controls.set(ShapeParameter::Opacity, pick(0, 1) ? pick(0, 100) : 100);
        controls.set(ShapeParameter::AntiAlias, pick(0, 3) != 0 ? 1 : 0);
        // Now and then beyond the picture's right or bottom edge, growing it.
        const int reach = pick(0, 7) == 0 ? 400 : 250;
        // A shape refused for its size changes nothing, which the replay must match.
        static_cast<void>(editor_.renderDrag(controls, pick(-20, reach), pick(-20, reach),
                                             pick(-20, reach), pick(-20, reach)));
    }

    // Exports to the fixed path, then parses and replays the file and compares the result with the
    // live editor.
    void exportAndReplay() {
        // The same name every time: a pasted picture already beside it is used again.
        const std::string path = dir_.file("recipes/design.json");
        const std::size_t failures = ui_.failures.size();
        ASSERT_TRUE(editor_.exportRecipe(path))
            << (ui_.errors.size() > failures ? ui_.errors.back() : "");
        // On a mismatch the recipe's text is printed to show what was written.
        ASSERT_TRUE(replays(path, editor_)) << fileText(path);
        ++exports_;
    }

    // Members are built in declaration order, so ui_ exists before editor_ takes it, and rng_ is
    // seeded in the constructor's initializer list.
    TempDir dir_;
    std::mt19937 rng_;
    FakeUserInterface ui_;
    Editor editor_{ui_};
    int exports_ = 0;
    int outlines_ = 0;
};

// Seeds 1 to 40 run by default, 40 steps each. Setting QUORIX_RANDOM_SEED runs that one seed
// alone, to reproduce a failure whose seed SCOPED_TRACE reported; text that is not a number parses
// as seed 0.
TEST(RecipeExport, RandomWindowUseReplaysByteForByte) {
    unsigned first = 1;
    unsigned count = 40;
    if (const char* seed = std::getenv("QUORIX_RANDOM_SEED")) {
        first = static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
        count = 1;
    }
    int outlines = 0;
    for (unsigned seed = first; seed < first + count; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomDesign design(seed);
        design.run(40);
        // Stops at the first seed with a fatal failure.
        if (HasFatalFailure())
            return;
        outlines += design.outlines();
    }
    // Labels, icons and masks were drawn, not only refused.
    if (count > 1) {
        EXPECT_GT(outlines, 40);
    }
}

// ---- What a recipe says ----------------------------------------------------------------------

class RecipeExportTest : public ::testing::Test {
  protected:
    // Declines any save prompt, as in RandomDesign.
    RecipeExportTest() { ui_.saveAnswers.assign(100, SaveAnswer::No); }

    // Lists each step's operation name in order; a parse error is recorded as a non-fatal failure,
    // and the steps left in `recipe` are still listed.
    std::vector<std::string> opsOf(const std::string& path) {
        Recipe recipe;
        const Status parsed = parseRecipe(fileText(path), recipe);
        EXPECT_TRUE(parsed.ok()) << parsed.message();
        std::vector<std::string> ops;
        for (const Step& s : recipe.steps)
            ops.emplace_back(opName(s));
        return ops;
    }

    // Draws with only the depth set; ASSERT_TRUE returns only from this helper.
    void drag(int x1, int y1, int x2, int y2, int depth = 4) {
        ASSERT_TRUE(
            editor_
                .renderDrag(ShapeParameters::with({{ShapeParameter::Depth, depth}}), x1, y1, x2, y2)
                .ok());
    }

    TempDir dir_;
    FakeUserInterface ui_;
    Editor editor_{ui_};
};

TEST_F(RecipeExportTest, UndoneShapesAreLeftOutAndRedoneOnesComeBack) {
    // Traced: red, shape A, blue, shape B, shape C; two undos remove C and B and the redo restores
    // B, so C is left out while the blue colour stays before B.
    editor_.setSurfaceColor(makeColor(200, 10, 10));
    drag(0, 0, 39, 19);
    editor_.setSurfaceColor(makeColor(10, 10, 200));
    drag(50, 0, 89, 19);
    drag(100, 0, 139, 19);
    editor_.undo();
    editor_.undo();
    editor_.redo();
    const std::string path = dir_.file("r.json");
    ASSERT_TRUE(editor_.exportRecipe(path));
    // The colour chosen between the first and the second shape stays where it was.
    EXPECT_EQ(opsOf(path), (std::vector<std::string>{"new", "color", "shape", "color", "shape"}));
    EXPECT_TRUE(replays(path, editor_));

    // A new shape forgets the one that could still be redone.
    drag(0, 30, 39, 49);
    ASSERT_TRUE(editor_.exportRecipe(path));
    EXPECT_EQ(opsOf(path),
              (std::vector<std::string>{"new", "color", "shape", "color", "shape", "shape"}));
    editor_.redo();
    EXPECT_TRUE(replays(path, editor_));
}

TEST_F(RecipeExportTest, EveryShapeWritesAllItsSettings) {
    const ShapeParameters parameters = ShapeParameters::with({
        {ShapeParameter::Depth, 7},
        {ShapeParameter::Radius, 9},
        {ShapeParameter::Area, static_cast<int>(ShapeArea::Outer)},
        {ShapeParameter::Relief, static_cast<int>(Relief::Sunken)},
        {ShapeParameter::Profile, static_cast<int>(Profile::Bevel)},
        {ShapeParameter::Contrast, 30},
        {ShapeParameter::Gloss, 99},
        {ShapeParameter::Opacity, 40},
        {ShapeParameter::AntiAlias, 0},
    });
    // The expected text also carries "light": 135, which is not given here, so the key order and
    // every number are checked as one exact substring.
    ASSERT_TRUE(editor_.renderDrag(parameters, 20, 30, 80, 60).ok());
    const std::string path = dir_.file("r.json");
    ASSERT_TRUE(editor_.exportRecipe(path));
    EXPECT_NE(fileText(path).find(
                  R"({"op": "shape", "from": [20, 30], "to": [80, 60], "depth": 7, "radius": 9, )"
                  R"("area": "outer", "relief": "sunken", "profile": "bevel", "contrast": 30, )"
                  R"("gloss": 99, "opacity": 40, "antialias": false, "light": 135})"),
              std::string::npos)
        << fileText(path);
}

// The looks beyond the basic shape are written where a shape uses them, each row of the table
// with its key, and the recipe draws the same bytes again.
TEST_F(RecipeExportTest, EveryLookInUseIsWrittenAndReplays) {
    // Sets every row that is only written away from its initial value, skipping OwnColor. For
    // example, initial 0 with maximum 10 becomes 1, and initial equal to its maximum steps down by
    // one.
    ShapeParameters looks;
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        if (row.exportedAtInitial || row.parameter == ShapeParameter::OwnColor)
            continue;
        // A value other than the initial one, within the row's range.
        looks.set(row.parameter, row.initial < row.maximum ? row.initial + 1 : row.initial - 1);
    }
    // Fixed values that override whatever the loop gave these two rows.
    looks.set(ShapeParameter::ShadowOpacity, 60);
    looks.set(ShapeParameter::OutlineWidth, 2);
    ASSERT_TRUE(editor_.renderDrag(looks, 40, 40, 120, 90).ok());
    const std::string path = dir_.file("r.json");
    ASSERT_TRUE(editor_.exportRecipe(path));
    const std::string text = fileText(path);
    // Every row the window sets (the texture's anchor and a state's own colour are the recipes').
    for (const ShapeParameterRow& row : shapeParameterTable()) {
        // Rows without a window control are not checked.
        if (row.control == ParameterControl::None)
            continue;
        // Searching for the quoted key followed by colon and space keeps a key from matching as
        // the prefix of a longer one.
        std::string quoted = "\"";
        quoted.append(row.key).append("\": ");
        EXPECT_NE(text.find(quoted), std::string::npos) << row.key;
    }
    EXPECT_TRUE(replays(path, editor_));
}

TEST_F(RecipeExportTest, TheSurfaceStateTheDocumentBeganWithIsSetUpFirst) {
    const std::string texture = dir_.file("t.bmp");
    ASSERT_TRUE(writeBmpFile(texture, patterned(9, 9, makeColor(40, 50, 60), 8)).ok());
    // Traced: colour (1,2,3), texture, colorize, colour (200,100,0) and shape A come before the
    // new picture. The recipe keeps both colours and the texture steps but drops shape A, which
    // the new picture replaced.
    editor_.setSurfaceColor(makeColor(1, 2, 3));
    ASSERT_TRUE(editor_.loadTexture(texture).ok());
    editor_.setColorizeTexture(true);
    editor_.setSurfaceColor(makeColor(200, 100, 0));
    drag(0, 0, 30, 30);
    editor_.newPicture(NewBackground::White);
    drag(5, 5, 60, 40);
    const std::string path = dir_.file("r.json");
    ASSERT_TRUE(editor_.exportRecipe(path));
    EXPECT_EQ(opsOf(path),
              (std::vector<std::string>{"new", "color", "texture", "colorize", "color", "shape"}));
    // The texture beside the recipe is named by its bare file name.
    EXPECT_NE(fileText(path).find(R"("file": "t.bmp")"), std::string::npos);
    EXPECT_TRUE(replays(path, editor_));
}

TEST_F(RecipeExportTest, OpenedFilesAreNamedFromTheRecipesFolder) {
    std::filesystem::create_directories(dir_.file("art"));
    std::filesystem::create_directories(dir_.file("recipes"));
    ASSERT_TRUE(writeBmpFile(dir_.file("art/a.bmp"), patterned(20, 20, 0, 9)).ok());
    ASSERT_TRUE(editor_.open(dir_.file("art/a.bmp")));
    // The drag lies outside the 20 by 20 picture; the recipe in recipes/ names the picture
    // "../art/a.bmp".
    drag(100, 100, 150, 140);
    const std::string path = dir_.file("recipes/r.json");
    ASSERT_TRUE(editor_.exportRecipe(path));
    EXPECT_NE(fileText(path).find(R"({"op": "open", "file": "../art/a.bmp"})"), std::string::npos)
        << fileText(path);
    EXPECT_TRUE(replays(path, editor_));
}

// A pasted picture is saved as the recipe's stem plus "-pasted.png", or with the next number when
// that name is taken.
TEST_F(RecipeExportTest, APastedPictureIsWrittenBesideTheRecipeWithoutReplacingAnything) {
    ui_.pictureOnClipboard =
        std::make_pair(patterned(30, 20, makeColor(5, 5, 5), 10), CoveragePlane());
    editor_.paste();
    drag(0, 0, 60, 40);
    const std::string path = dir_.file("button.json");
    // A file of the user's own under the first name is left alone.
    { std::ofstream(dir_.file("button-pasted.png")) << "mine"; }
    ASSERT_TRUE(editor_.exportRecipe(path));
    EXPECT_EQ(fileText(dir_.file("button-pasted.png")), "mine");
    EXPECT_NE(fileText(path).find(R"({"op": "open", "file": "button-pasted-2.png"})"),
              std::string::npos);
    EXPECT_TRUE(replays(path, editor_));

    // Exported again, the picture already written is used as it is.
    const auto written = std::filesystem::last_write_time(dir_.file("button-pasted-2.png"));
    ASSERT_TRUE(editor_.exportRecipe(path));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("button-pasted-3.png")));
    EXPECT_EQ(std::filesystem::last_write_time(dir_.file("button-pasted-2.png")), written);

    // Another picture takes the next free name.
    ui_.pictureOnClipboard =
        std::make_pair(patterned(30, 20, makeColor(5, 5, 5), 11), someAlpha(30, 20, 12));
    // A different picture is not matched to "-2" and takes "-3".
    editor_.paste();
    ASSERT_TRUE(editor_.exportRecipe(path));
    EXPECT_NE(fileText(path).find(R"("file": "button-pasted-3.png")"), std::string::npos);
    EXPECT_TRUE(replays(path, editor_));
}

TEST_F(RecipeExportTest, AFailedRecipeWriteTakesItsPictureAlong) {
    ui_.pictureOnClipboard =
        std::make_pair(patterned(30, 20, makeColor(5, 5, 5), 10), CoveragePlane());
    editor_.paste();
    // Export fails with WriteFailed, and the pasted picture it would have written is not left
    // behind.
    std::filesystem::create_directories(dir_.file("r.json"));  // a folder in the recipe's way
    EXPECT_FALSE(editor_.exportRecipe(dir_.file("r.json")));
    ASSERT_EQ(ui_.failures.size(), 1u);
    EXPECT_EQ(ui_.failures[0], Failure::WriteFailed);
    EXPECT_FALSE(std::filesystem::exists(dir_.file("r-pasted.png")));
}

TEST_F(RecipeExportTest, WhatTheFormatCannotSayIsRefusedWithNothingWritten) {
    // Each case holds a set-up function and the one failure the export must report for it.
    struct Case {
        const char* what;
        void (*setUp)(Editor&, const TempDir&);
        Failure failure;
    };
    const Case cases[] = {
        {"a texture from memory",
         [](Editor& e, const TempDir&) {
             e.placeTexture(Image(4, 4, makeColor(1, 2, 3)));
             // The texture is placed from memory, not a file, so the recipe has no name to write
             // for it.
             ASSERT_TRUE(e.renderDrag({}, 0, 0, 20, 20).ok());
         },
         Failure::RecipeTextureWithoutFile},
        {"an opened file whose name is not UTF-8",
         [](Editor& e, const TempDir& dir) {
             // The name holds a byte that is not valid UTF-8, so the recipe cannot write it as
             // text.
             const std::string name = dir.file("bad\xff.bmp");
             ASSERT_TRUE(writeBmpFile(name, Image(8, 8, 0)).ok());
             ASSERT_TRUE(e.open(name));
         },
         Failure::RecipeNameNotText},
        {"a shape beyond the recipe's coordinates",
         [](Editor& e, const TempDir&) {
             // The drag itself is allowed; only the export refuses its coordinates.
             ASSERT_TRUE(e.renderDrag({}, -1'000'001, 0, 10, 10).ok());
         },
         Failure::RecipeShapeOutOfRange},
    };
    // Each case gets its own folder, fake interface and editor, so neither failures nor files
    // carry over; an ASSERT in a set-up returns only from its lambda.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        FakeUserInterface ui;
        Editor editor(ui);
        c.setUp(editor, dir);
        // Exactly one new failure must be reported, and no r.json left behind.
        const std::size_t before = ui.failures.size();
        EXPECT_FALSE(editor.exportRecipe(dir.file("r.json")));
        ASSERT_EQ(ui.failures.size(), before + 1);
        EXPECT_EQ(ui.failures.back(), c.failure);
        EXPECT_FALSE(std::filesystem::exists(dir.file("r.json")));
    }
}

TEST_F(RecipeExportTest, ARecipeIsWrittenOnlyUnderAJsonName) {
    drag(0, 0, 30, 30);
    // The rejected name is reported in errors, and no file is written under it.
    EXPECT_FALSE(editor_.exportRecipe(dir_.file("button.png")));
    ASSERT_EQ(ui_.failures.size(), 1u);
    EXPECT_EQ(ui_.failures[0], Failure::RecipeNameNotJson);
    EXPECT_EQ(ui_.errors[0], "button.png");
    EXPECT_FALSE(std::filesystem::exists(dir_.file("button.png")));
    // The extension test ignores case, since "button.JSON" is accepted.
    EXPECT_TRUE(editor_.exportRecipe(dir_.file("button.JSON")));
}

TEST(RecipeFromJournal, ARecipeLongerThanTheReaderTakesIsRefused) {
    DrawnShape shape;
    // Corners at plus and minus 999'999 give every shape the same longest text.
    shape.x1 = shape.y1 = -999'999;
    shape.x2 = shape.y2 = 999'999;
    RecipeJournal journal;
    journal.shapeDrawn(shape);
    // `one` is the size with one shape, and `perShape` the growth for each further shape.
    const std::size_t one = recipeFromJournal(journal, "/", "").json.size();
    journal.shapeDrawn(shape);
    const std::size_t perShape = recipeFromJournal(journal, "/", "").json.size() - one;

    // As many shapes as just fit, and one more.
    const std::size_t fitting = (kMaxRecipeBytes - one) / perShape + 1;
    // Starts at 2 because two shapes are already in the journal.
    for (std::size_t n = 2; n < fitting; ++n)
        journal.shapeDrawn(shape);
    const RecipeText fits = recipeFromJournal(journal, "/", "");
    ASSERT_EQ(fits.problem, RecipeProblem::None);
    ASSERT_GT(fits.json.size() + perShape, kMaxRecipeBytes);
    Recipe recipe;
    ASSERT_TRUE(parseRecipe(fits.json, recipe).ok());
    // One step more than the shapes: the recipe's leading "new".
    EXPECT_EQ(recipe.steps.size(), fitting + 1);

    journal.shapeDrawn(shape);
    const RecipeText tooLong = recipeFromJournal(journal, "/", "");
    EXPECT_EQ(tooLong.problem, RecipeProblem::TooLarge);
    // When too large, the recipe is refused with empty text, not cut short.
    EXPECT_TRUE(tooLong.json.empty());
}

TEST_F(RecipeExportTest, TheDialogProposesTheDocumentsNameAndCancelWritesNothing) {
    // The first answer cancels the dialog, so nothing is written and the export returns false; the
    // second picks a file.
    ui_.recipeChoices.push_back(std::nullopt);
    EXPECT_FALSE(editor_.exportRecipe());
    ui_.recipeChoices.push_back(dir_.file("chosen.json"));
    EXPECT_TRUE(editor_.exportRecipe());
    ASSERT_EQ(ui_.recipeRequests.size(), 2u);
    for (const auto& request : ui_.recipeRequests) {
        // An unsaved new document proposes "New.json" with no folder, both times.
        EXPECT_EQ(request.fileName, "New.json");
        EXPECT_EQ(request.folder, "");
    }
    EXPECT_EQ(opsOf(dir_.file("chosen.json")), std::vector<std::string>{"new"});
}

}  // namespace
}  // namespace quorix::cli
