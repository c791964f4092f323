/*
 * Drives RecipeRunner through recipes parsed from JSON text and checks the editor state each run
 * leaves behind. That state covers the document's bitmap, background, used rectangle and file
 * name, along with the render settings, the texture store and the undo history. Most drawing
 * checks replay the same drags through CoreReplay, the core driven directly, and compare bitmaps
 * and used rectangles exactly. A runner is built from a base folder and a scale, and tests that
 * touch files root it in a TempDir so relative names land there. Steps given to one runSteps call
 * run in order, and a failure reports the zero-based step index with a reason.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/runner.h"
#include "cli_test_support.h"
#include "codecs/bmp.h"
#include "recipe/recipe_reader.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::CoreReplay;
using quorix::testing::fileBytes;
using quorix::testing::sameImage;
using quorix::testing::TempDir;

// The application's starting background and the default for a new document without a background
// key, as StartsAsTheApplicationDoes and the second half of
// NewReplacesTheDocumentAndForgetsTheHistory check.
constexpr ColorWord kGrey = makeColor(128, 128, 128);
constexpr ColorWord kWhite = makeColor(255, 255, 255);

// Parses `steps` (the inside of the steps array) and runs them; the failure, if any.
std::optional<StepFailure> runSteps(RecipeRunner& runner, const std::string& steps) {
    // The steps text is wrapped as {"steps": [ ... ]} before parsing, so callers pass only
    // comma-separated step objects.
    Recipe recipe;
    const Status parsed = parseRecipe("{\"steps\": [" + steps + "]}", recipe);
    // A parse error is recorded without stopping, and the run below still goes ahead with whatever
    // the recipe holds.
    EXPECT_TRUE(parsed.ok()) << parsed.message();
    return runner.run(recipe);
}

void expectRuns(RecipeRunner& runner, const std::string& steps) {
    const std::optional<StepFailure> failed = runSteps(runner, steps);
    // gtest evaluates the streamed message only when the expectation fails, that is, only when
    // failed holds a value, so the dereference never touches an empty optional.
    EXPECT_FALSE(failed) << "step " << failed->index << ": " << failed->reason;
}

// A small picture with the given corner colour and a different middle.
Image picture(int width, int height, ColorWord corner) {
    // The image starts filled with the corner colour and the fill below leaves at least the pixel
    // at (0, 0) in that colour; the open test expects the document's background to take it.
    Image image(width, height, corner);
    image.fillRect(1, 1, width - 1, height - 1, makeColor(10, 200, 30));
    return image;
}

void writeBmp(const std::string& path, const Image& image) {
    // Parent folders are created first because callers pass nested names such as in/pic.bmp.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const Status s = writeBmpFile(path, image);
    // An ASSERT inside a void helper ends only the helper, so the calling test continues after a
    // failed write.
    ASSERT_TRUE(s.ok()) << s.message();
}

TEST(RecipeRunner, StartsAsTheApplicationDoes) {
    RecipeRunner runner;
    const Editor& e = runner.editor();
    // A fresh runner holds a 256 by 256 grey canvas, an empty used rectangle and no undo entries.
    EXPECT_TRUE(sameImage(Image(256, 256, kGrey), e.document().WorkBitmap));
    EXPECT_EQ(e.document().BackColor, kGrey);
    EXPECT_EQ(e.document().UsedRect, kEmptyUsedRect);
    EXPECT_EQ(e.settings().SurfaceColor, makeColor(128, 160, 192));
    EXPECT_FALSE(e.settings().UseTexture);
    EXPECT_FALSE(e.settings().ColorizeTexture);
    EXPECT_EQ(e.undoHistory().UndoCount(), 0);
}

TEST(RecipeRunner, NewReplacesTheDocumentAndForgetsTheHistory) {
    RecipeRunner runner;
    // The shape runs to x 300, past the 256-pixel canvas, yet the following new step still yields
    // a 256 by 256 white canvas with an empty history.
    expectRuns(runner, R"({"op": "shape", "from": [10, 10], "to": [300, 40]},
                          {"op": "new", "background": "#ffffff"})");
    const Document& d = runner.editor().document();
    EXPECT_TRUE(sameImage(Image(256, 256, kWhite), d.WorkBitmap));
    EXPECT_EQ(d.BackColor, kWhite);
    EXPECT_EQ(d.UsedRect, kEmptyUsedRect);
    EXPECT_EQ(runner.editor().undoHistory().UndoCount(), 0);

    // A new step without a background key falls back to grey, not to the previous document's
    // white.
    expectRuns(runner, R"({"op": "shape", "from": [10, 10], "to": [40, 40]}, {"op": "new"})");
    EXPECT_EQ(d.BackColor, kGrey);
    EXPECT_TRUE(sameImage(Image(256, 256, kGrey), d.WorkBitmap));
}

TEST(RecipeRunner, NewSurfaceTakesTheColourOfTheNewSurfaceMenuItem) {
    TempDir dir;
    Image texture(2, 1, makeColor(100, 0, 0));
    texture.setPixel(1, 0, makeColor(200, 50, 10));  // mean (150, 25, 5)
    writeBmp(dir.file("t.bmp"), texture);
    // Relative file names in steps resolve against the temporary folder, at scale 1.
    RecipeRunner runner({dir.path(), 1});
    const Document& d = runner.editor().document();

    expectRuns(runner, R"({"op": "new", "background": "surface"})");
    // With no texture in use, the surface background is the plain surface colour the runner starts
    // with.
    EXPECT_EQ(d.BackColor, makeColor(128, 160, 192));
    // A texture in use without colourising: its mean colour.
    expectRuns(runner,
               R"({"op": "texture", "file": "t.bmp"}, {"op": "new", "background": "surface"})");
    EXPECT_EQ(d.BackColor, makeColor(150, 25, 5));
    // Colourising: the surface colour, which then follows the chosen colour.
    expectRuns(runner, R"({"op": "colorize", "on": true}, {"op": "color", "value": "#102030"},
                          {"op": "new", "background": "surface"})");
    EXPECT_EQ(d.BackColor, makeColor(0x10, 0x20, 0x30));
}

TEST(RecipeRunner, OpenPlacesTheImageAsOpenDoes) {
    TempDir dir;
    // The 100 by 100 picture is placed centred on the 256 canvas: (256 - 100) / 2 = 78, so the
    // used rectangle runs from 78 to 178.
    writeBmp(dir.file("in/pic.bmp"), picture(100, 100, kWhite));
    RecipeRunner runner({dir.path(), 1});
    // The shape drawn before the open must not survive: opening replaces the document and leaves
    // an empty history.
    expectRuns(runner, R"({"op": "shape", "from": [0, 0], "to": [20, 20]},
                          {"op": "open", "file": "in/pic.bmp"})");
    const Document& d = runner.editor().document();
    EXPECT_EQ(d.UsedRect, (Rect{78, 78, 178, 178}));
    EXPECT_EQ(d.BackColor, kWhite);
    EXPECT_EQ(d.WorkBitmap.pixel(0, 0), kWhite);
    // The picture's middle starts one pixel in from its corner, so canvas pixel 78 + 1 = 79 is the
    // first green one.
    EXPECT_EQ(d.WorkBitmap.pixel(79, 79), makeColor(10, 200, 30));
    EXPECT_EQ(d.FileName, dir.file("in/pic.bmp"));
    EXPECT_EQ(runner.editor().undoHistory().UndoCount(), 0);
}

TEST(RecipeRunner, UnreadableOpenFailsAndKeepsTheDocument) {
    TempDir dir;
    quorix::testing::writeText(dir.file("not.bmp"), "this is not a bitmap");
    RecipeRunner runner({dir.path(), 1});
    expectRuns(runner, R"({"op": "shape", "from": [5, 5], "to": [50, 50]})");
    // A copy of the bitmap, compared after each failed open to show the document is untouched.
    const Image before = runner.editor().document().WorkBitmap;

    // The reader's notice, then the cause, naming the file.
    const struct {
        const char* name;
        std::string reason;
    } rows[] = {
        {"not.bmp", "Bitmap image is not valid. " + dir.file("not.bmp") +
                        ": Invalid BMP image: the file is not a BMP image."},
        {"missing.bmp", "Bitmap image is not valid. Cannot open " + dir.file("missing.bmp") +
                            ": No such file or directory."},
    };
    // Both rows run on the same runner, so the undo count of 1 still comes from the single shape
    // drawn above.
    for (const auto& [name, reason] : rows) {
        const std::optional<StepFailure> failed =
            runSteps(runner, std::string(R"({"op": "open", "file": ")") + name + "\"}");
        ASSERT_TRUE(failed);
        // Each recipe holds only the open step, so the failure sits at index 0.
        EXPECT_EQ(failed->index, 0u);
        EXPECT_EQ(failed->reason, reason);
        EXPECT_TRUE(sameImage(before, runner.editor().document().WorkBitmap));
        EXPECT_EQ(runner.editor().undoHistory().UndoCount(), 1);
    }
}

TEST(RecipeRunner, TextureLoadsOrFailsWithTheReadersReason) {
    TempDir dir;
    writeBmp(dir.file("t.bmp"), picture(4, 3, kWhite));
    quorix::testing::writeText(dir.file("bad.jpg"), "not a jpeg");
    RecipeRunner runner({dir.path(), 1});
    const TextureStore& store = runner.editor().textures();

    const std::optional<StepFailure> missing =
        runSteps(runner, R"({"op": "texture", "file": "none.bmp"})");
    ASSERT_TRUE(missing);
    // The reader's reason, naming the file once.
    EXPECT_NE(missing->reason.find(dir.file("none.bmp")), std::string::npos) << missing->reason;
    // find and rfind agree only when the path occurs exactly once in the reason.
    EXPECT_EQ(missing->reason.find(dir.file("none.bmp")),
              missing->reason.rfind(dir.file("none.bmp")));
    // The reason must carry more than the path plus a two-character separator, that is, some text
    // from the reader.
    EXPECT_GT(missing->reason.size(), dir.file("none.bmp").size() + 2);
    // A failed texture load leaves texturing off.
    EXPECT_FALSE(runner.editor().settings().UseTexture);

    expectRuns(runner, R"({"op": "texture", "file": "t.bmp"})");
    EXPECT_TRUE(runner.editor().settings().UseTexture);
    EXPECT_EQ(store.TexWidth(), 4);
    EXPECT_EQ(store.TexHeight(), 3);

    const std::optional<StepFailure> bad =
        runSteps(runner, R"({"op": "texture", "file": "bad.jpg"})");
    ASSERT_TRUE(bad);
    EXPECT_NE(bad->reason.find(dir.file("bad.jpg")), std::string::npos) << bad->reason;
    EXPECT_GT(bad->reason.size(), dir.file("bad.jpg").size() + 2);
    // The failed load of bad.jpg leaves the 4 by 3 texture loaded before it in place.
    EXPECT_EQ(store.TexWidth(), 4);  // the store stays as it was
}

TEST(RecipeRunner, ColorizeNeedsATextureInUse) {
    TempDir dir;
    writeBmp(dir.file("t.bmp"), picture(4, 4, kWhite));
    RecipeRunner runner({dir.path(), 1});
    const RenderSettings& s = runner.editor().settings();

    // Colourising with no texture in use fails with a fixed message and leaves the flag unset.
    std::optional<StepFailure> failed = runSteps(runner, R"({"op": "colorize", "on": true})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->reason, "no texture is in use; a texture step must come first");
    EXPECT_FALSE(s.ColorizeTexture);

    expectRuns(runner, R"({"op": "texture", "file": "t.bmp"}, {"op": "colorize", "on": true})");
    EXPECT_TRUE(s.ColorizeTexture);
    // Turning colourising on copies the texture's average colour into the surface colour.
    EXPECT_EQ(s.SurfaceColor, runner.editor().textures().TexAverageColor());
    expectRuns(runner, R"({"op": "colorize", "on": false})");
    EXPECT_FALSE(s.ColorizeTexture);
    EXPECT_TRUE(s.UseTexture);

    // A plain colour drops the texture, and with it the colorize box.
    expectRuns(runner, R"({"op": "color", "value": "#3070C0"})");
    EXPECT_EQ(s.SurfaceColor, makeColor(0x30, 0x70, 0xc0));
    EXPECT_FALSE(s.UseTexture);
    // Once the texture is dropped, even switching colourising off fails, so the texture check
    // comes before the on or off value is applied.
    failed = runSteps(runner, R"({"op": "colorize", "on": false})");
    ASSERT_TRUE(failed);
}

// Shape steps against the same drags through the core, one key at a time.
struct ShapeRow {
    const char* step;
    CoreReplay::Shape shape;
};

// Takes the shape by value and swaps in the controls, keeping the row's coordinates and other
// fields. Reading the rows, the controls hold depth, radius, contrast, gloss, opacity and
// anti-aliasing, with step defaults of 6, 0, 45, 0, 100 and true.
CoreReplay::Shape withControls(CoreReplay::Shape s, CoreReplay::Controls c) {
    s.controls = c;
    return s;
}

// In the rows, the two flags after the controls follow the area key: frame gives false and false,
// outer false and true, both true and true. Keys left out take the defaults written in the
// controls.
const ShapeRow kShapes[] = {
    {R"({"op": "shape", "from": [10, 20], "to": [90, 60]})", {10, 20, 90, 60}},
    {R"({"op": "shape", "from": [90, 60], "to": [10, 20], "depth": 11})",
     withControls({90, 60, 10, 20}, {11, 0, 45, 0, 100, true})},
    {R"({"op": "shape", "from": [30, 30], "to": [120, 70], "radius": 14})",
     withControls({30, 30, 120, 70}, {6, 14, 45, 0, 100, true})},
    {R"({"op": "shape", "from": [30, 30], "to": [120, 70], "radius": 14, "antialias": false})",
     withControls({30, 30, 120, 70}, {6, 14, 45, 0, 100, false})},
    {R"({"op": "shape", "from": [20, 30], "to": [120, 70], "contrast": 80, "gloss": 200})",
     withControls({20, 30, 120, 70}, {6, 0, 80, 200, 100, true})},
    {R"({"op": "shape", "from": [20, 30], "to": [120, 70], "opacity": 35})",
     withControls({20, 30, 120, 70}, {6, 0, 45, 0, 35, true})},
    {R"({"op": "shape", "from": [40, 40], "to": [100, 100], "area": "frame", "radius": 9})",
     {40, 40, 100, 100, {6, 9, 45, 0, 100, true}, false, false}},
    {R"({"op": "shape", "from": [40, 40], "to": [100, 100], "area": "outer", "depth": 9})",
     {40, 40, 100, 100, {9, 0, 45, 0, 100, true}, false, true}},
    {R"({"op": "shape", "from": [40, 40], "to": [100, 100], "area": "both", "relief": "sunken"})",
     {40, 40, 100, 100, {}, true, true, Relief::Sunken}},
    {R"({"op": "shape", "from": [40, 40], "to": [100, 100], "profile": "bevel", "depth": 8})",
     {40, 40, 100, 100, {8, 0, 45, 0, 100, true}, true, false, Relief::Raised, false}},
    // Partly outside the image: to the left and above, and beyond the right edge (growth).
    {R"({"op": "shape", "from": [-30, -12], "to": [300, 20], "area": "both"})",
     {-30, -12, 300, 20, {}, true, true}},
    // Wholly left of the image: nothing painted, nothing to show.
    {R"({"op": "shape", "from": [-80, 10], "to": [-40, 50]})", {-80, 10, -40, 50}},
};

TEST(RecipeRunner, ShapeStepsRenderAsTheCoreDoes) {
    for (const ShapeRow& row : kShapes) {
        SCOPED_TRACE(row.step);
        // Each row gets a fresh runner so no row's state leaks into the next.
        RecipeRunner runner;
        // A shape beneath, so that opacity and the frame modes show what they keep.
        expectRuns(
            runner,
            std::string(R"({"op": "shape", "from": [0, 0], "to": [150, 110], "depth": 3},)") +
                row.step);
        CoreReplay core;
        // Replays the base shape from the step above: depth 3 with the other controls at their
        // defaults.
        ASSERT_TRUE(core.shape({0, 0, 150, 110, {3, 0, 45, 0, 100, true}}).ok());
        ASSERT_TRUE(core.shape(row.shape).ok());
        EXPECT_TRUE(sameImage(core.document.WorkBitmap, runner.editor().document().WorkBitmap));
        EXPECT_EQ(core.document.UsedRect, runner.editor().document().UsedRect);
        // Both shapes add an undo entry, including the last row's shape, which lies wholly outside
        // the image.
        EXPECT_EQ(runner.editor().undoHistory().UndoCount(), 2);
    }
}

TEST(RecipeRunner, OmittedShapeKeysNeverTakeThePreviousShapesValues) {
    RecipeRunner runner;
    // Every optional shape key is set here, and the second shape sets none.
    expectRuns(runner, R"({"op": "shape", "from": [10, 10], "to": [200, 120], "depth": 15,
                           "radius": 30, "area": "both", "relief": "sunken", "profile": "bevel",
                           "contrast": 70, "gloss": 90, "opacity": 60, "antialias": false},
                          {"op": "shape", "from": [40, 40], "to": [150, 90]})");
    CoreReplay core;
    ASSERT_TRUE(
        core.shape(
                {10, 10, 200, 120, {15, 30, 70, 90, 60, false}, true, true, Relief::Sunken, false})
            .ok());
    // The second drag uses only defaults, so the runner must not carry over any key from the first
    // step.
    ASSERT_TRUE(core.shape({40, 40, 150, 90}).ok());
    EXPECT_TRUE(sameImage(core.document.WorkBitmap, runner.editor().document().WorkBitmap));
    const RenderSettings& s = runner.editor().settings();
    EXPECT_TRUE(s.InnerArea);
    EXPECT_FALSE(s.OuterArea);
    EXPECT_EQ(s.Relief, Relief::Raised);
    EXPECT_EQ(s.Profile, Profile::Arched);
    // The settings end at the defaults: depth 6, inner area only, raised, arched and anti-aliased.
    EXPECT_EQ(s.Depth, 6);
    EXPECT_TRUE(s.AntiAlias);
}

TEST(RecipeRunner, TexturedShapeTilesFromTheDocumentsOrigin) {
    TempDir dir;
    Image texture(5, 3, makeColor(200, 120, 40));
    texture.setPixel(2, 1, makeColor(20, 40, 220));
    texture.setPixel(4, 2, makeColor(250, 250, 250));
    writeBmp(dir.file("t.bmp"), texture);
    RecipeRunner runner({dir.path(), 1});
    expectRuns(runner, R"({"op": "texture", "file": "t.bmp"},
                          {"op": "shape", "from": [7, 9], "to": [80, 50], "radius": 8})");
    CoreReplay core;
    core.settings.UseTexture = true;
    // The core draws with the texture image passed directly and texturing switched on, matching a
    // texture step followed by the shape.
    ASSERT_TRUE(core.shape({7, 9, 80, 50, {6, 8, 45, 0, 100, true}}, &texture).ok());
    EXPECT_TRUE(sameImage(core.document.WorkBitmap, runner.editor().document().WorkBitmap));
}

TEST(RecipeRunner, UndoTakesBackTheNewestShapeAndIgnoresAnEmptyHistory) {
    RecipeRunner runner;
    // Undo on an empty history succeeds and changes nothing, leaving the grey start canvas.
    expectRuns(runner, R"({"op": "undo"}, {"op": "undo"})");
    EXPECT_TRUE(sameImage(Image(256, 256, kGrey), runner.editor().document().WorkBitmap));

    expectRuns(runner, R"({"op": "shape", "from": [10, 10], "to": [100, 60]},
                          {"op": "shape", "from": [50, 30], "to": [400, 90], "gloss": 50},
                          {"op": "undo"})");
    CoreReplay core;
    ASSERT_TRUE(core.shape({10, 10, 100, 60}).ok());
    EXPECT_TRUE(sameImage(core.document.WorkBitmap, runner.editor().document().WorkBitmap));
    EXPECT_EQ(core.document.UsedRect, runner.editor().document().UsedRect);
    // The first undo removes the remaining shape, and the second meets an empty history, so the
    // used rectangle returns to empty.
    expectRuns(runner, R"({"op": "undo"}, {"op": "undo"})");
    EXPECT_EQ(runner.editor().document().UsedRect, kEmptyUsedRect);
}

TEST(RecipeRunner, RedoDrawsTheUndoneShapesAgainUntilANewShape) {
    RecipeRunner runner;
    // The leading redo has nothing to redo, and of the three final redos the last has nothing left
    // to redo either; all of them succeed.
    expectRuns(runner, R"({"op": "redo"},
                          {"op": "shape", "from": [10, 10], "to": [100, 60]},
                          {"op": "shape", "from": [50, 30], "to": [400, 90], "gloss": 50},
                          {"op": "undo"}, {"op": "undo"}, {"op": "redo"}, {"op": "redo"},
                          {"op": "redo"})");
    CoreReplay core;
    ASSERT_TRUE(core.shape({10, 10, 100, 60}).ok());
    ASSERT_TRUE(core.shape({50, 30, 400, 90, {6, 0, 45, 50, 100, true}}).ok());
    EXPECT_TRUE(sameImage(core.document.WorkBitmap, runner.editor().document().WorkBitmap));
    EXPECT_EQ(core.document.UsedRect, runner.editor().document().UsedRect);

    // The new shape after the undo clears the redo stack, so the final redo draws nothing back.
    expectRuns(runner, R"({"op": "undo"}, {"op": "shape", "from": [5, 5], "to": [20, 20]},
                          {"op": "redo"})");
    core.undo();
    ASSERT_TRUE(core.shape({5, 5, 20, 20}).ok());
    EXPECT_TRUE(sameImage(core.document.WorkBitmap, runner.editor().document().WorkBitmap));
}

TEST(RecipeRunner, SaveWritesTheExportWithOrWithoutBorder) {
    TempDir dir;
    RecipeRunner runner({dir.path(), 1});
    expectRuns(runner, R"({"op": "shape", "from": [10, 10], "to": [60, 40], "gloss": 30},
                          {"op": "save", "file": "framed.bmp"},
                          {"op": "save", "file": "bare.bmp", "border": false})");
    CoreReplay core;
    ASSERT_TRUE(core.shape({10, 10, 60, 40, {6, 0, 45, 30, 100, true}}).ok());
    // Both files must match the core's BMP bytes exactly, with the export border and without it.
    EXPECT_EQ(fileBytes(dir.file("framed.bmp")), core.bmp(true));
    EXPECT_EQ(fileBytes(dir.file("bare.bmp")), core.bmp(false));
    // The square corners differ from the background, so the border is a real frame.
    EXPECT_EQ(core.exported(true).width(), core.exported(false).width() + 2);
}

TEST(RecipeRunner, SavingAnEmptyDocumentFailsAndWritesNothing) {
    TempDir dir;
    RecipeRunner runner({dir.path(), 1});
    // The three recipes reach an empty picture in three ways: nothing drawn, a shape drawn then
    // undone, and a shape wholly off the image.
    for (
        const char* steps :
        {R"({"op": "save", "file": "a.bmp"})",
         R"({"op": "shape", "from": [10, 10], "to": [60, 40]}, {"op": "undo"}, {"op": "save", "file": "a.bmp"})",
         R"({"op": "shape", "from": [-90, -90], "to": [-40, -40]}, {"op": "save", "file": "a.bmp"})"}) {
        SCOPED_TRACE(steps);
        const std::optional<StepFailure> failed = runSteps(runner, steps);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->reason,
                  dir.file("a.bmp") + ": The picture is empty: there is nothing to save.");
        // The failure comes before any bytes are written, so no file is created.
        EXPECT_FALSE(std::filesystem::exists(dir.file("a.bmp")));
    }
}

TEST(RecipeRunner, AShapeTooLargeForMemoryFailsAndChangesNothing) {
    RecipeRunner runner;
    expectRuns(runner, R"({"op": "shape", "from": [10, 10], "to": [60, 40]})");
    const Image before = runner.editor().document().WorkBitmap;
    const std::optional<StepFailure> failed = runSteps(
        runner, R"({"op": "undo"}, {"op": "shape", "from": [0, 0], "to": [1000000, 1000000]})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->index, 1u);
    EXPECT_FALSE(failed->reason.empty());
    EXPECT_EQ(runner.editor().document().WorkBitmap.width(), 256);
    // The failed shape leaves the canvas at 256 pixels wide and adds no undo entry, so the count
    // stays at the 0 left by the undo.
    EXPECT_EQ(runner.editor().undoHistory().UndoCount(), 0);
}

TEST(RecipeRunner, RelativeNamesAreResolvedAgainstTheBaseFolder) {
    const RecipeRunner inFolder({"recipes/here", 1});
    EXPECT_EQ(inFolder.resolve("a.bmp"), "recipes/here/a.bmp");
    // The base folder is prefixed as text, and .. segments are left in place.
    EXPECT_EQ(inFolder.resolve("../b/a.bmp"), "recipes/here/../b/a.bmp");
    EXPECT_EQ(inFolder.resolve("/abs/a.bmp"), "/abs/a.bmp");
    const RecipeRunner current;
    // A runner built with no arguments resolves names against the current folder, leaving them
    // unchanged.
    EXPECT_EQ(current.resolve("a.bmp"), "a.bmp");
}

TEST(RecipeRunner, ScaledShapeMultipliesAndExtendsTheFarCorner) {
    struct Row {
        ShapeStep in;
        int scale;
        int x1, y1, x2, y2;
    };
    // Builds a step with only the corners set, so the parameters start at whatever ShapeStep
    // defaults to.
    auto shape = [](int x1, int y1, int x2, int y2) {
        ShapeStep s;
        s.x1 = x1;
        s.y1 = y1;
        s.x2 = x2;
        s.y2 = y2;
        return s;
    };
    // Read from the rows, the corner nearer the origin on each axis is multiplied by the scale,
    // and the far one maps to (v + 1) * scale - 1. At scale 2, 30 gives 61. When the dragged-from
    // corner is larger, as in the scale 3 row, 30 becomes (30 + 1) * 3 - 1 = 92. When the two
    // values are equal, as with y 0 at scale 8, the second corner is the far one and gives 7.
    const Row rows[] = {
        {shape(10, 20, 30, 40), 1, 10, 20, 30, 40},
        {shape(10, 20, 30, 40), 2, 20, 40, 61, 81},
        {shape(30, 40, 10, 20), 3, 92, 122, 30, 60},  // dragged up and left: the press is far
        {shape(10, 40, 30, 20), 2, 20, 81, 61, 40},   // mixed per axis
        {shape(-5, -5, -5, -5), 4, -20, -20, -17, -17},
        {shape(-1000000, 0, 1000000, 0), 8, -8000000, 0, 8000007, 7},
    };
    for (const Row& row : rows) {
        ShapeStep in = row.in;
        in.parameters.set(ShapeParameter::Depth, 7);
        in.parameters.set(ShapeParameter::Radius, 999);
        in.parameters.set(ShapeParameter::Gloss, 33);
        const ShapeStep out = scaledShape(in, row.scale);
        EXPECT_EQ(out.x1, row.x1);
        EXPECT_EQ(out.y1, row.y1);
        EXPECT_EQ(out.x2, row.x2);
        EXPECT_EQ(out.y2, row.y2);
        // Depth and radius are multiplied by the scale, radius even at 999, while gloss stays as
        // it was.
        EXPECT_EQ(out.parameters.depth(), 7 * row.scale);
        EXPECT_EQ(out.parameters.radius(), 999 * row.scale);
        EXPECT_EQ(out.parameters.gloss(), 33);
        // Each outline covers `scale` times as many pixels (the minimum size aside).
        EXPECT_EQ(std::abs(out.x2 - out.x1) + 1, row.scale * (std::abs(in.x2 - in.x1) + 1));
        EXPECT_EQ(std::abs(out.y2 - out.y1) + 1, row.scale * (std::abs(in.y2 - in.y1) + 1));
    }
}

TEST(RecipeRunner, ScaleTwoDrawsTheDoubledShapes) {
    // An empty base folder with scale 2: every shape step is doubled before drawing.
    RecipeRunner runner({"", 2});
    expectRuns(runner, R"({"op": "new", "background": "#ffffff"},
                          {"op": "shape", "from": [60, 30], "to": [10, 5], "depth": 5, "radius": 7,
                           "gloss": 120},
                          {"op": "shape", "from": [20, 12], "to": [50, 24], "area": "frame",
                           "depth": 2, "relief": "sunken"})");
    CoreReplay core(kWhite);
    // The first drag is from (60, 30) to (10, 5), so the pressed corner is the far one: (60 + 1) *
    // 2 - 1 = 121 and (30 + 1) * 2 - 1 = 61, while 10 and 5 double to 20 and 10. Depth 5 becomes
    // 10 and radius 7 becomes 14, and gloss 120 is not scaled.
    ASSERT_TRUE(core.shape({121, 61, 20, 10, {10, 14, 45, 120, 100, true}}).ok());
    ASSERT_TRUE(
        core.shape({40, 24, 101, 49, {4, 0, 45, 0, 100, true}, false, false, Relief::Sunken}).ok());
    EXPECT_TRUE(sameImage(core.document.WorkBitmap, runner.editor().document().WorkBitmap));
    EXPECT_EQ(core.document.UsedRect, runner.editor().document().UsedRect);
}

}  // namespace
}  // namespace quorix::cli
