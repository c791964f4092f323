// End-to-end tests of the built quorix-render: arguments, files, exit statuses and the bytes it
// writes, compared with the same steps run through the core directly.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "codecs/bmp.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using testing::CoreReplay;
using testing::fileBytes;
using testing::listFolder;
using testing::Outcome;
using testing::readBmp;
using testing::readPng;
using testing::runRender;
using testing::sameImage;
using testing::TempDir;
using testing::writeText;

// The white background for every replay that starts from a "#ffffff" recipe; it is passed to
// CoreReplay in place of the recipe's new step.
constexpr ColorWord kWhite = makeColor(255, 255, 255);

// A work folder for the program and a separate one for its captured output.
class RenderBinary : public ::testing::Test {
  protected:
    // Runs the program with the work folder as its current folder and its captured output kept in
    // the capture folder, so that files() sees only what the recipe and the program leave behind.
    Outcome render(const std::vector<std::string>& args, const std::string& stdinFile = "") {
        return runRender(args, work.path(), capture.path(), stdinFile);
    }
    // The tests compare this against lists written in name order, such as {"early.bmp", "r.json"}.
    std::vector<std::string> files() const { return listFolder(work.path()); }

    TempDir work;
    TempDir capture;
};

// One recipe shared by the byte-for-byte test and the PNG test, so both check the same picture.
const char* const kGlossyButton = R"({"steps": [
  {"op": "new", "background": "#ffffff"},
  {"op": "color", "value": "#3070c0"},
  {"op": "shape", "from": [10, 10], "to": [129, 49], "depth": 5, "radius": 12, "gloss": 120, "contrast": 50}
]})";

// Builds the button the recipe describes by calling the core directly: the recipe's depth 5,
// radius 12, contrast 50 and gloss 120 appear in the order depth, radius, contrast, gloss,
// followed by opacity 100 and antialias on. Its bytes are what the program must write.
CoreReplay glossyButtonThroughTheCore() {
    CoreReplay core(kWhite);
    core.settings.SurfaceColor = makeColor(0x30, 0x70, 0xc0);
    // EXPECT rather than ASSERT, because an ASSERT cannot return a value from a function that
    // returns CoreReplay.
    EXPECT_TRUE(core.shape({10, 10, 129, 49, {5, 12, 50, 120, 100, true}}).ok());
    return core;
}

TEST_F(RenderBinary, GlossyButtonIsByteForByteTheCoresPicture) {
    writeText(work.file("button.json"), kGlossyButton);
    const Outcome o = render({"button.json", "-o", "button.bmp"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(o.err.empty()) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
    // The argument of bmp is the border: the run has no --no-border, so the saved file keeps its
    // border.
    EXPECT_EQ(fileBytes(work.file("button.bmp")), glossyButtonThroughTheCore().bmp(true));
}

// Replays a recipe step by step against the core and checks each save at the point it happens,
// including the state after undo and redo.
TEST_F(RenderBinary, ReplayOfShapesUndoRedoAndSaveMatchesTheCore) {
    writeText(work.file("r.json"), R"({"steps": [
      {"op": "new", "background": "#203040"},
      {"op": "color", "value": "#c08030"},
      {"op": "shape", "from": [20, 20], "to": [220, 120], "depth": 9, "radius": 20, "gloss": 80},
      {"op": "shape", "from": [40, 40], "to": [200, 100], "area": "frame", "relief": "sunken", "depth": 3},
      {"op": "save", "file": "two.bmp"},
      {"op": "color", "value": "#ff0000"},
      {"op": "shape", "from": [300, 10], "to": [250, 280], "area": "outer", "profile": "bevel",
       "opacity": 50, "contrast": 20, "antialias": false, "radius": 5},
      {"op": "save", "file": "three.bmp", "border": false},
      {"op": "undo"},
      {"op": "shape", "from": [-10, 60], "to": [30, 140], "area": "both"},
      {"op": "undo"},
      {"op": "save", "file": "undone.bmp"},
      {"op": "undo"},
      {"op": "redo"},
      {"op": "save", "file": "redone.bmp"}
    ]})");
    // --no-border affects only the -o file; the save steps keep their own border setting, which is
    // on unless "border" is false.
    const Outcome o = render({"r.json", "-o", "final.bmp", "--no-border"});
    ASSERT_EQ(o.status, 0) << o.err;

    CoreReplay core(makeColor(0x20, 0x30, 0x40));
    core.settings.SurfaceColor = makeColor(0xc0, 0x80, 0x30);
    // Unset recipe fields show their defaults here: contrast 45 and opacity 100.
    ASSERT_TRUE(core.shape({20, 20, 220, 120, {9, 20, 45, 80, 100, true}}).ok());
    ASSERT_TRUE(
        core.shape({40, 40, 200, 100, {3, 0, 45, 0, 100, true}, false, false, Relief::Sunken})
            .ok());
    // two.bmp is saved before the colour changes to red, so it must hold only the first two
    // shapes.
    EXPECT_EQ(fileBytes(work.file("two.bmp")), core.bmp(true));
    core.settings.SurfaceColor = makeColor(255, 0, 0);
    ASSERT_TRUE(
        core.shape(
                {300, 10, 250, 280, {6, 5, 20, 0, 50, false}, false, true, Relief::Raised, false})
            .ok());
    EXPECT_EQ(fileBytes(work.file("three.bmp")), core.bmp(false));
    core.undo();
    // area "both" corresponds to true, true, and {} leaves every number at its default.
    ASSERT_TRUE(core.shape({-10, 60, 30, 140, {}, true, true}).ok());
    // The second undo removes the outer red shape as well, so undone.bmp holds only the first two
    // shapes.
    core.undo();
    EXPECT_EQ(fileBytes(work.file("undone.bmp")), core.bmp(true));
    // The recipe's undo and redo cancel out, so redone.bmp must equal undone.bmp. The core needs
    // no further steps here.
    EXPECT_EQ(fileBytes(work.file("redone.bmp")), core.bmp(true));
    EXPECT_EQ(fileBytes(work.file("final.bmp")), core.bmp(false));
    // Guards against an undo that does nothing: three.bmp still has the red outer shape.
    EXPECT_NE(fileBytes(work.file("undone.bmp")), fileBytes(work.file("three.bmp")));
}

TEST_F(RenderBinary, PngHoldsTheSamePixelsAsTheBmp) {
    writeText(work.file("button.json"), kGlossyButton);
    ASSERT_EQ(render({"button.json", "-o", "b.bmp"}).status, 0);
    ASSERT_EQ(render({"button.json", "-o", "b.png"}).status, 0);
    // The mixed-case extension must still produce a PNG, so the format is chosen by extension
    // regardless of case.
    ASSERT_EQ(render({"button.json", "-o", "c.PnG"}).status, 0);

    const Image bmp = readBmp(work.file("b.bmp"));
    ASSERT_FALSE(bmp.empty());
    // The BMP is decoded and compared with the core's exported image as pixels, and then with each
    // PNG. This checks pixels only, not the bytes of the file.
    EXPECT_TRUE(sameImage(glossyButtonThroughTheCore().exported(true), bmp));
    EXPECT_TRUE(sameImage(bmp, readPng(work.file("b.png"))));
    EXPECT_TRUE(sameImage(bmp, readPng(work.file("c.PnG"))));
}

TEST_F(RenderBinary, SaveStepWritesPngByName) {
    writeText(work.file("r.json"), R"({"steps": [
      {"op": "shape", "from": [3, 4], "to": [60, 30], "radius": 9, "area": "both"},
      {"op": "save", "file": "s.png", "border": false}, {"op": "save", "file": "s.bmp", "border": false}]})");
    ASSERT_EQ(render({"r.json"}).status, 0);
    const std::vector<std::uint8_t> png = fileBytes(work.file("s.png"));
    // Checked first, so that the slice of eight bytes below cannot read past a shorter file.
    ASSERT_GE(png.size(), 8u);
    // The eight-byte PNG signature. The file is named s.png with no -o, so the save step alone
    // chose the format.
    EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
              (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    EXPECT_TRUE(sameImage(readBmp(work.file("s.bmp")), readPng(work.file("s.png"))));
}

// Recipes that are not of the format: each has a save step before the fault, and the run has
// -o, so any write would show.
struct RefusedRow {
    // Used only as the SCOPED_TRACE label, so that a failure names its row.
    const char* name;
    const char* recipe;
    const char* reason;  // expected inside the error line
};

// Each fault sits after a save step; "step 2" in the expected reasons counts from zero, so it
// names the third step.
const RefusedRow kRefused[] = {
    {"invalid json", R"({"steps": [{"op": "save", "file": "s.bmp"}, ]})", "not valid JSON"},
    {"trailing garbage", R"({"steps": [{"op": "save", "file": "s.bmp"}]}])", "not valid JSON"},
    {"duplicate key", R"({"steps": [{"op": "save", "file": "s.bmp", "file": "t.bmp"}]})",
     "appears twice"},
    {"not an object", R"([{"op": "save", "file": "s.bmp"}])", "must be an object"},
    {"unknown op",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "s.bmp"}, {"op": "paint"}]})",
     "step 2: unknown op \"paint\""},
    {"unknown key",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "s.bmp"}, {"op": "new", "colour": "#000000"}]})",
     "step 2 (new): unknown key \"colour\""},
    {"wrong type",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "s.bmp"}, {"op": "shape", "from": [0, 0], "to": [9, 9], "gloss": 1.5}]})",
     "step 2 (shape): gloss must be an integer"},
    {"out of range",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "s.bmp"}, {"op": "shape", "from": [0, 0], "to": [9, 2000000]}]})",
     "step 2 (shape): to y 2000000 is out of range"},
    {"missing key",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "s.bmp"}, {"op": "colorize"}]})",
     "step 2 (colorize): on is required"},
};

TEST_F(RenderBinary, RecipesNotOfTheFormatExitTwoAndWriteNothing) {
    for (const RefusedRow& row : kRefused) {
        SCOPED_TRACE(row.name);
        writeText(work.file("r.json"), row.recipe);
        // Status 2 and an unchanged folder mean the whole recipe was checked before any step ran.
        const Outcome o = render({"r.json", "-o", "out.bmp"});
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.err.starts_with("quorix-render: r.json: ")) << o.err;
        EXPECT_NE(o.err.find(row.reason), std::string::npos) << o.err;
        // Only the recipe remains: neither s.bmp from the save step nor out.bmp from -o was
        // written.
        EXPECT_EQ(files(), std::vector<std::string>{"r.json"});
    }
}

TEST_F(RenderBinary, UsageErrorsExitTwoAndWriteNothing) {
    writeText(work.file("r.json"), R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]},
        {"op": "save", "file": "s.bmp"}]})");
    // In order: no recipe, -o without a file name, a --scale the program refuses, two recipes, an
    // unknown option, and a recipe file that does not exist.
    const std::vector<std::vector<std::string>> usages = {
        {},
        {"r.json", "-o"},
        {"r.json", "--scale", "9", "-o", "out.bmp"},
        {"r.json", "r.json"},
        {"r.json", "--bogus"},
        {"missing.json", "-o", "out.bmp"},
    };
    for (const auto& args : usages) {
        const Outcome o = render(args);
        EXPECT_EQ(o.status, 2) << o.err;
        EXPECT_TRUE(o.err.starts_with("quorix-render: ")) << o.err;
        EXPECT_EQ(files(), std::vector<std::string>{"r.json"});
    }
}

// A failing step leaves nothing of the run: not the file of the save before it, and not an
// older file of the same name, which stays as it was.
TEST_F(RenderBinary, FailingStepExitsOneAndWritesNothing) {
    writeText(work.file("r.json"), R"({"steps": [
      {"op": "shape", "from": [0, 0], "to": [90, 50]},
      {"op": "save", "file": "early.bmp"},
      {"op": "open", "file": "missing.bmp"},
      {"op": "save", "file": "late.bmp"}]})");
    // A file of the same name as the early save already exists, to show that the failed run does
    // not replace it.
    writeText(work.file("early.bmp"), "old picture");
    const Outcome o = render({"r.json", "-o", "out.bmp"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err,
              "quorix-render: r.json: step 2 (open): Bitmap image is not valid. Cannot open "
              "missing.bmp: No such file or directory. Nothing was written.\n");
    // No late.bmp and no out.bmp: the failure in step 2 stops the run before anything is written.
    EXPECT_EQ(files(), (std::vector<std::string>{"early.bmp", "r.json"}));
    const std::vector<std::uint8_t> kept = fileBytes(work.file("early.bmp"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old picture");
}

// A step may read a file that an earlier save of the same command wrote: it sees the new
// picture, although the file gets its name only at the end.
TEST_F(RenderBinary, AStepReadsWhatAnEarlierSaveWrote) {
    writeText(work.file("r.json"), R"({"steps": [
      {"op": "shape", "from": [0, 0], "to": [90, 50]},
      {"op": "save", "file": "first.bmp", "border": false},
      {"op": "new"},
      {"op": "open", "file": "first.bmp"},
      {"op": "save", "file": "again.bmp", "border": false}]})");
    // If the open step read the file on disk instead of the picture saved in step 1, it would meet
    // this text and fail.
    writeText(work.file("first.bmp"), "not a picture");
    const Outcome o = render({"r.json"});
    ASSERT_EQ(o.status, 0) << o.err;
    // first.bmp now holds the new picture, since the names are given only once every step has
    // succeeded.
    EXPECT_EQ(files(), (std::vector<std::string>{"again.bmp", "first.bmp", "r.json"}));
    CoreReplay core;
    ASSERT_TRUE(core.shape({0, 0, 90, 50}).ok());
    EXPECT_EQ(fileBytes(work.file("first.bmp")), core.bmp(false));
    // The open step followed by a save without a border gives back the same bytes as the first
    // save.
    EXPECT_EQ(fileBytes(work.file("again.bmp")), core.bmp(false));
}

TEST_F(RenderBinary, FailedWritesExitOneAndNameTheFileOnce) {
    writeText(work.file("r.json"), R"({"steps": [
      {"op": "shape", "from": [0, 0], "to": [90, 50]},
      {"op": "save", "file": "no-such-folder/a.bmp"}]})");
    Outcome o = render({"r.json"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.starts_with("quorix-render: r.json: step 1 (save): ")) << o.err;
    // The recipe lies in the current folder, so its names stay as written.
    const std::string file = "no-such-folder/a.bmp";
    EXPECT_NE(o.err.find(file), std::string::npos) << o.err;
    // The first and the last match fall at the same place, so the file name appears exactly once.
    EXPECT_EQ(o.err.find(file), o.err.rfind(file)) << o.err;

    writeText(work.file("r.json"),
              R"({"steps": [{"op": "shape", "from": [0, 0], "to": [90, 50]}]})");
    o = render({"r.json", "-o", "no-such-folder/b.png"});
    EXPECT_EQ(o.status, 1);
    // When -o fails, the message is prefixed with "-o:" instead of a step of the recipe.
    EXPECT_TRUE(o.err.starts_with("quorix-render: -o: ")) << o.err;
    EXPECT_NE(o.err.find("no-such-folder/b.png"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("no-such-folder/b.png"), o.err.rfind("no-such-folder/b.png")) << o.err;
    EXPECT_EQ(files(), std::vector<std::string>{"r.json"});
}

TEST_F(RenderBinary, ShapeBeyondTheImageBoundFailsWithExitOne) {
    writeText(work.file("r.json"), R"({"steps": [
      {"op": "shape", "from": [-1000000, -1000000], "to": [1000000, 1000000]}]})");
    const Outcome o = render({"r.json", "-o", "out.bmp"});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.starts_with("quorix-render: r.json: step 0 (shape): ")) << o.err;
    EXPECT_EQ(files(), std::vector<std::string>{"r.json"});
}

TEST_F(RenderBinary, RelativeNamesFollowTheRecipesFolder) {
    // The texture and the picture lie beside the recipe's folder; the program runs elsewhere.
    Image texture(3, 2, makeColor(180, 90, 30));
    texture.setPixel(1, 1, makeColor(20, 60, 200));
    std::filesystem::create_directories(work.file("project/recipes"));
    std::filesystem::create_directories(work.file("project/art"));
    ASSERT_TRUE(writeBmpFile(work.file("project/art/tex.bmp"), texture).ok());
    Image picture(40, 30, kWhite);
    picture.fillRect(5, 5, 35, 25, makeColor(0, 0, 0));
    ASSERT_TRUE(writeBmpFile(work.file("project/art/pic.bmp"), picture).ok());
    writeText(work.file("project/recipes/r.json"), R"({"steps": [
      {"op": "open", "file": "../art/pic.bmp"},
      {"op": "texture", "file": "../art/tex.bmp"},
      {"op": "shape", "from": [100, 100], "to": [150, 140], "radius": 6},
      {"op": "save", "file": "saved.bmp"}]})");
    std::filesystem::create_directories(work.file("elsewhere"));
    // Runs from a sibling folder: "../art/..." and "saved.bmp" must resolve against
    // project/recipes, while -o resolves against the current folder.
    const Outcome o = runRender({"../project/recipes/r.json", "-o", "out.bmp"},
                                work.file("elsewhere"), capture.path());
    ASSERT_EQ(o.status, 0) << o.err;

    // The opened picture: a 40 x 30 image with white corners, centred at (108, 113).
    CoreReplay core(kWhite);
    core.document.WorkBitmap.copyFrom(picture, 0, 0, 108, 113, 40, 30);
    // The right and bottom edges lie one past the last pixel: 108 + 40 = 148 and 113 + 30 = 143.
    core.document.UsedRect = {108, 113, 148, 143};
    core.settings.UseTexture = true;
    // Radius 6 with the default depth 6 gives {6, 6, 45, 0, 100, true}; the texture is passed
    // separately because UseTexture is set.
    ASSERT_TRUE(core.shape({100, 100, 150, 140, {6, 6, 45, 0, 100, true}}, &texture).ok());
    EXPECT_EQ(fileBytes(work.file("project/recipes/saved.bmp")), core.bmp(true));
    EXPECT_EQ(fileBytes(work.file("elsewhere/out.bmp")), core.bmp(true));
    EXPECT_FALSE(std::filesystem::exists(work.file("elsewhere/saved.bmp")));
}

TEST_F(RenderBinary, StandardInputRecipeTakesNamesFromTheCurrentFolder) {
    writeText(capture.file("in.json"), R"({"steps": [
      {"op": "shape", "from": [5, 5], "to": [70, 40], "gloss": 40},
      {"op": "save", "file": "from-stdin.bmp"}]})");
    // "-" reads the recipe from standard input. The recipe file sits in the capture folder, so it
    // does not show up in files().
    const Outcome o = render({"-", "-o", "out.png"}, capture.file("in.json"));
    ASSERT_EQ(o.status, 0) << o.err;
    CoreReplay core;
    // The only values set are gloss 40; the default depth 6 and contrast 45 fill the rest.
    ASSERT_TRUE(core.shape({5, 5, 70, 40, {6, 0, 45, 40, 100, true}}).ok());
    EXPECT_EQ(fileBytes(work.file("from-stdin.bmp")), core.bmp(true));
    EXPECT_TRUE(sameImage(core.exported(true), readPng(work.file("out.png"))));

    writeText(capture.file("bad.json"),
              R"({"steps": [{"op": "save", "file": "x.bmp"}, {"op": 1}]})");
    const Outcome bad = render({"-", "-o", "bad.bmp"}, capture.file("bad.json"));
    EXPECT_EQ(bad.status, 2);
    // A recipe from standard input is named "<stdin>" in messages.
    EXPECT_EQ(bad.err, "quorix-render: <stdin>: step 1: op must be a string, got 1\n");
    // Only the files of the first run remain: the refused recipe wrote neither x.bmp nor bad.bmp.
    EXPECT_EQ(files(), (std::vector<std::string>{"from-stdin.bmp", "out.png"}));
}

TEST_F(RenderBinary, ScaleTwoMatchesTheDoubledShapes) {
    writeText(work.file("r.json"), R"({"steps": [
      {"op": "new", "background": "#ffffff"},
      {"op": "color", "value": "#3070c0"},
      {"op": "shape", "from": [129, 49], "to": [10, 10], "depth": 5, "radius": 12, "gloss": 120},
      {"op": "shape", "from": [20, 30], "to": [119, 30], "area": "frame", "depth": 1, "relief": "sunken"}]})");
    const Outcome o = render({"r.json", "--scale", "2", "-o", "x2.bmp"});
    ASSERT_EQ(o.status, 0) << o.err;

    CoreReplay core(kWhite);
    core.settings.SurfaceColor = makeColor(0x30, 0x70, 0xc0);
    // The first drag runs up and left, so its press point is the far corner.
    ASSERT_TRUE(core.shape({259, 99, 20, 20, {10, 24, 45, 120, 100, true}}).ok());
    ASSERT_TRUE(
        core.shape({40, 60, 239, 61, {2, 0, 45, 0, 100, true}, false, false, Relief::Sunken}).ok());
    EXPECT_EQ(fileBytes(work.file("x2.bmp")), core.bmp(true));

    // Without --scale the same recipe gives the used part at half the size.
    ASSERT_EQ(render({"r.json", "-o", "x1.bmp", "--no-border"}).status, 0);
    const Image x1 = readBmp(work.file("x1.bmp"));
    // Compared without the border on both sides, so that only the used part is measured.
    EXPECT_EQ(core.exported(false).width(), 2 * x1.width());
    EXPECT_EQ(core.exported(false).height(), 2 * x1.height());
}

TEST_F(RenderBinary, HelpAndVersion) {
    const Outcome help = render({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("docs/recipe-format.md"), std::string::npos);
    const Outcome version = render({"--version"});
    EXPECT_EQ(version.status, 0);
    // QUORIX_VERSION and QUORIX_SOURCE_DIR come from the build as preprocessor definitions.
    EXPECT_EQ(version.out, std::string("quorix-render ") + QUORIX_VERSION + "\n");
}

// Every example recipe renders without error, and the gallery picture made from it is what the
// program renders now.
TEST_F(RenderBinary, EveryExampleRendersAndMatchesItsGalleryPicture) {
    const std::filesystem::path examples = std::filesystem::path(QUORIX_SOURCE_DIR) / "examples";
    const std::filesystem::path gallery =
        std::filesystem::path(QUORIX_SOURCE_DIR) / "docs" / "images" / "examples";
    int count = 0;
    // The test does not depend on the order of the directory entries; each example is checked on
    // its own.
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        if (entry.path().extension() != ".json")
            continue;
        ++count;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const std::string out = work.file(name + ".png");
        // transparent-*.json are rendered with their alpha, and shown over a checkerboard.
        const bool transparent = name.rfind("transparent-", 0) == 0;
        // *-states.json are state sets, shown as sprite sheets at scales 1 and 2.
        const bool states = name.ends_with("-states");
        // The output goes to the work folder; nothing is written into the gallery.
        std::vector<std::string> args = {entry.path().string(), "-o", out};
        if (transparent)
            args.push_back("--transparent");
        if (states)
            args.insert(args.end(), {"--sheet", "--scales", "1,2"});
        const Outcome o = render(args);
        ASSERT_EQ(o.status, 0) << o.err;
        EXPECT_TRUE(o.err.empty()) << o.err;
        const std::filesystem::path picture = gallery / (name + ".png");
        ASSERT_TRUE(std::filesystem::exists(picture))
            << picture << " is missing: run scripts/render-examples.sh";
        if (transparent) {
            // Transparent examples are compared byte for byte, so their alpha is checked too. The
            // others are compared as decoded pixels.
            EXPECT_EQ(fileBytes(picture.string()), fileBytes(out))
                << picture << " is out of date: run scripts/render-examples.sh";
            EXPECT_TRUE(std::filesystem::exists(gallery / (name + ".svg")));
        } else {
            EXPECT_TRUE(sameImage(readPng(picture.string()), readPng(out)))
                << picture << " is out of date: run scripts/render-examples.sh";
        }
        if (states) {
            const std::filesystem::path twice = gallery / (name + "@2x.png");
            ASSERT_TRUE(std::filesystem::exists(twice))
                << twice << " is missing: run scripts/render-examples.sh";
            // Reads the @2x file that the program wrote next to out in the work folder.
            EXPECT_TRUE(sameImage(readPng(twice.string()), readPng(work.file(name + "@2x.png"))))
                << twice << " is out of date: run scripts/render-examples.sh";
        }
    }
    // At least four examples must be found, so an empty or moved examples folder cannot pass
    // unnoticed.
    EXPECT_GE(count, 4);
}

}  // namespace
}  // namespace quorix

#include <fstream>

#include "support/tiny_file_system.h"

namespace quorix {
namespace {

// The output replaces a file only once it is whole: on a full disk, on a read-only disk and with
// a folder in the way the old file stays and the reason is the system's.
TEST_F(RenderBinary, FailedOutputLeavesTheOldFile) {
    // A small mounted file system, so that writing a 251 × 251 picture runs out of space. Without
    // permission to mount, the test is skipped.
    testing::TinyFileSystem disk(64);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here: " << disk.reason();
    const std::string old = disk.file("out.bmp");
    std::ofstream(old, std::ios::binary) << "old picture";
    // A folder named like the output stands in the way of the file the program would write.
    std::filesystem::create_directory(disk.file("folder.bmp"));
    writeText(work.file("r.json"),
              R"({"steps": [{"op": "shape", "from": [0, 0], "to": [250, 250]}]})");

    // The full disk must fail the write with the system's own message, not a generic one.
    Outcome full = render({"r.json", "-o", old});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;

    Outcome folder = render({"r.json", "-o", disk.file("folder.bmp")});
    EXPECT_EQ(folder.status, 1);
    // The failed write left the folder in place, not replaced by a file.
    EXPECT_TRUE(std::filesystem::is_directory(disk.file("folder.bmp")));

    // Made read-only last, because the two writes above still need a disk that can be written.
    ASSERT_TRUE(disk.makeReadOnly());
    Outcome readOnly = render({"r.json", "-o", old});
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.err.find("Read-only file system"), std::string::npos) << readOnly.err;

    // The old file must be unchanged after all three failures.
    std::ifstream in(old, std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "old picture");
    // Only the two entries that were set up before the runs remain, so no partly written file was
    // left behind.
    EXPECT_EQ(listFolder(disk.path()), (std::vector<std::string>{"folder.bmp", "out.bmp"}));
}

}  // namespace
}  // namespace quorix
