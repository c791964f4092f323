// The text, icon and mask steps run: each draws the lit outline its source gives, as the core
// does with the same mask; styles, states, undo and scales reach them; "in": "content" centres
// in the last shape's content; a source's failure writes nothing; a labelled button's nine-slice
// leaves the label whole; the bytes are the same at every thread count.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/worker_pool.h"
#include "cli/command_line.h"
#include "cli/runner.h"
#include "cli_test_support.h"
#include "outline/lit_outline.h"
#include "outline/picture_mask.h"
#include "outline/svg_mask.h"
#include "outline/text_mask.h"
#include "recipe/recipe_reader.h"
#include "render/nine_slice.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::CoreReplay;
using quorix::testing::fileBytes;
using quorix::testing::readPng;
using quorix::testing::sameImage;
using quorix::testing::TempDir;
using quorix::testing::writeText;

const std::string kIcon = std::string(QUORIX_SOURCE_DIR) + "/tests/data/outline/save-icon.svg";

Recipe parsed(const std::string& steps, const std::string& more = "") {
    Recipe recipe;
    const Status s = parseRecipe("{\"steps\": [" + steps + "]" + more + "}", recipe);
    EXPECT_TRUE(s.ok()) << s.message();
    return recipe;
}

// Runs `steps` (the inside of the steps array) in `runner`; the failure, if any.
std::optional<StepFailure> runSteps(RecipeRunner& runner, const std::string& steps) {
    return runner.run(parsed(steps));
}

void expectRuns(RecipeRunner& runner, const std::string& steps) {
    const std::optional<StepFailure> failed = runSteps(runner, steps);
    EXPECT_FALSE(failed) << "step " << failed->index << ": " << failed->reason;
}

// A 12 x 10 PNG whose alpha is a ring with a soft edge, written with libpng's own writer; with
// `factor` each pixel is a block of factor x factor pixels.
void writeMaskPng(const std::string& path, int factor = 1) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    constexpr int kWidth = 12;
    constexpr int kHeight = 10;
    const int width = kWidth * factor;
    const int height = kHeight * factor;
    std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width * height * 4), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int dx = 2 * (x / factor) - (kWidth - 1);
            const int dy = 2 * (y / factor) - (kHeight - 1);
            const int d = dx * dx + dy * dy;
            const int alpha = d > 100 ? 0 : d > 80 ? 120 : d < 16 ? 60 : 255;
            bgra[static_cast<std::size_t>((y * width + x) * 4 + 3)] =
                static_cast<std::uint8_t>(alpha);
        }
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_BGRA;
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, bgra.data(), 0, nullptr))
        << png.message;
}

// The core lighting `mask` with the keys of `shapeKeys` over a new grey picture, as the window's
// defaults set it up: what a recipe's outline step must give.
struct CoreOutline {
    CoreReplay core;

    Status light(const std::string& shapeKeys, const OutlineMask& mask) {
        Recipe recipe = parsed(R"({"op": "mask", "file": "m.png", "at": [0, 0])" +
                               (shapeKeys.empty() ? "" : ", " + shapeKeys) + "}");
        if (recipe.steps.size() != 1)
            return Status::failure("no step");
        RenderSettings settings = core.settings;
        captureRenderSettings(settings, std::get<MaskStep>(recipe.steps[0]).parameters);
        return RenderOutline(core.document, core.history, settings, nullptr, mask);
    }
};

struct SourceRow {
    const char* name;
    std::string step;                          // the recipe's step
    std::function<Status(OutlineMask&)> mask;  // the same mask from its source
};

TEST(OutlineSteps, EachOpLightsItsSourcesMaskAsTheCoreDoes) {
    TempDir dir;
    writeMaskPng(dir.file("art/ring.png"));
    TextLabel label;
    label.text = "Ag 保";
    label.family = "DejaVu Sans";
    label.size = 20;
    label.allowFallback = true;  // the CJK character comes from whichever font has it
    const std::vector<SourceRow> rows = {
        {"text at a point",
         R"({"op": "text", "text": "Ag 保", "font": "DejaVu Sans", "size": 20, "font_fallback": true,
             "at": [10, 40], "depth": 3, "gloss": 90})",
         [&](OutlineMask& m) { return renderTextMask(label, TextPlacement::at(10, 40), m); }},
        {"text in a box",
         R"({"op": "text", "text": "Ag 保", "font": "DejaVu Sans", "size": 20, "font_fallback": true,
             "in": [5, 5, 120, 60], "depth": 3, "gloss": 90})",
         [&](OutlineMask& m) {
             return renderTextMask(label, TextPlacement::centredIn({5, 5, 121, 61}), m);
         }},
        {"icon in a box",
         R"({"op": "icon", "file": ")" + kIcon +
             R"(", "in": [8, 6, 47, 37], "depth": 3, "gloss": 90})",
         [&](OutlineMask& m) {
             return renderSvgMask(kIcon, {8, 6, 48, 38}, m);
         }},
        {"icon at its own size",
         R"({"op": "icon", "file": ")" + kIcon + R"(", "at": [8, 6], "depth": 3, "gloss": 90})",
         [&](OutlineMask& m) {
             return renderSvgMask(kIcon, {8, 6, 28, 22}, m);
         }},
        {"mask, its name taken from the recipe's folder",
         R"({"op": "mask", "file": "art/ring.png", "at": [7, 9], "depth": 3, "gloss": 90})",
         [&](OutlineMask& m) { return readPictureMask(dir.file("art/ring.png"), 7, 9, m); }},
    };
    for (const SourceRow& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        options.baseFolder = dir.path();
        RecipeRunner runner(options);
        expectRuns(runner, row.step);
        OutlineMask mask;
        ASSERT_TRUE(row.mask(mask).ok());
        CoreOutline expected;
        ASSERT_TRUE(expected.light(R"("depth": 3, "gloss": 90)", mask).ok());
        const Document& document = runner.editor().document();
        EXPECT_TRUE(sameImage(expected.core.document.WorkBitmap, document.WorkBitmap));
        EXPECT_EQ(expected.core.document.UsedRect, document.UsedRect);
        EXPECT_TRUE(document.UsedRect.hasContent());
        // One undo step each: undo leaves the picture empty again, redo brings it back.
        EXPECT_EQ(runner.editor().undoHistory().UndoCount(), 1);
        expectRuns(runner, R"({"op": "undo"})");
        EXPECT_FALSE(runner.editor().document().UsedRect.hasContent());
        expectRuns(runner, R"({"op": "redo"})");
        EXPECT_TRUE(
            sameImage(expected.core.document.WorkBitmap, runner.editor().document().WorkBitmap));
    }
}

// A state's keys for every shape and for a style reach a text step as they reach a shape: the
// state's run draws what the keys written out draw.
TEST(OutlineSteps, StylesAndStatesApplyAsToShapes) {
    const std::string more = R"(, "styles": {"label": {"depth": 2, "gloss": 40}},
        "states": [{"name": "normal"},
                   {"name": "pressed", "relief": "sunken", "styles": {"label": {"gloss": 200}}}])";
    const Recipe recipe = parsed(
        R"({"op": "defaults", "contrast": 70},
           {"op": "shape", "from": [0, 0], "to": [100, 40]},
           {"op": "text", "text": "OK", "font": "DejaVu Sans", "size": 18, "in": "content",
            "style": "label", "opacity": 90})",
        more);
    AssetRun pressedRun;
    pressedRun.state = 1;
    RecipeRunner pressed(RunOptions{}, pressedRun);
    ASSERT_FALSE(pressed.run(recipe));
    RecipeRunner written;
    expectRuns(written, R"({"op": "shape", "from": [0, 0], "to": [100, 40], "contrast": 70,
                            "relief": "sunken"},
                           {"op": "text", "text": "OK", "font": "DejaVu Sans", "size": 18,
                            "in": "content", "contrast": 70, "depth": 2, "gloss": 200,
                            "opacity": 90, "relief": "sunken"})");
    EXPECT_TRUE(
        sameImage(written.editor().document().WorkBitmap, pressed.editor().document().WorkBitmap));
    // The normal state draws otherwise: the keys did change the label.
    AssetRun normalRun;
    normalRun.state = 0;
    RecipeRunner normal(RunOptions{}, normalRun);
    ASSERT_FALSE(normal.run(recipe));
    EXPECT_FALSE(normal.editor().document().WorkBitmap == pressed.editor().document().WorkBitmap);
}

// At scale 2 the label is shaped afresh at twice the size (not the picture of scale 1
// enlarged): the same as a label of size 2N at the doubled point with the lengths doubled.
TEST(OutlineSteps, ScaleTwoShapesTheTextAfresh) {
    RunOptions twice;
    twice.scale = 2;
    RecipeRunner scaled(twice);
    expectRuns(scaled, R"({"op": "text", "text": "Sg", "font": "DejaVu Sans", "size": 15,
                           "at": [6, 20], "depth": 2, "outline_width": 1, "shadow_y": 2,
                           "shadow_blur": 3, "shadow_opacity": 50})");
    RecipeRunner large;
    // shadow_x keeps its initial 3, which scales too.
    expectRuns(large, R"({"op": "text", "text": "Sg", "font": "DejaVu Sans", "size": 30,
                          "at": [12, 40], "depth": 4, "outline_width": 2, "shadow_x": 6,
                          "shadow_y": 4, "shadow_blur": 6, "shadow_opacity": 50})");
    EXPECT_TRUE(
        sameImage(large.editor().document().WorkBitmap, scaled.editor().document().WorkBitmap));

    // And not the scale-1 picture with every pixel doubled.
    RecipeRunner once;
    expectRuns(once, R"({"op": "text", "text": "Sg", "font": "DejaVu Sans", "size": 15,
                         "at": [6, 20], "depth": 2, "outline_width": 1, "shadow_y": 2,
                         "shadow_blur": 3, "shadow_opacity": 50})");
    const Image& small = once.editor().document().WorkBitmap;
    const Image& big = scaled.editor().document().WorkBitmap;
    bool differs = false;
    for (int y = 0; y < small.height() && 2 * y + 1 < big.height(); ++y) {
        for (int x = 0; x < small.width() && 2 * x + 1 < big.width(); ++x) {
            for (const auto& [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
                const std::uint8_t* a = small.row(y) + 3 * x;
                const std::uint8_t* b = big.row(2 * y + dy) + 3 * (2 * x + dx);
                differs = differs || !std::equal(a, a + 3, b);
            }
        }
    }
    EXPECT_TRUE(differs);
}

// A mask's picture has no finer detail: at scale 2 each of its pixels covers 2 x 2, as a picture
// drawn so at scale 1 with the lengths doubled.
TEST(OutlineSteps, ScaleTwoRepeatsAMasksPixels) {
    TempDir dir;
    writeMaskPng(dir.file("ring.png"));
    writeMaskPng(dir.file("ring-doubled.png"), 2);
    RunOptions twice;
    twice.scale = 2;
    twice.baseFolder = dir.path();
    RecipeRunner scaled(twice);
    expectRuns(scaled, R"({"op": "mask", "file": "ring.png", "at": [5, 7], "depth": 2,
                           "outline_width": 1})");
    RunOptions once;
    once.baseFolder = dir.path();
    RecipeRunner large(once);
    expectRuns(large, R"({"op": "mask", "file": "ring-doubled.png", "at": [10, 14], "depth": 4,
                          "outline_width": 2})");
    EXPECT_TRUE(
        sameImage(large.editor().document().WorkBitmap, scaled.editor().document().WorkBitmap));
}

// "in": "content" centres in the last rectangle shape's content: inside its slope (depth 6) and
// its stroke (3 pixels inside), so a shape from (10, 10) to (129, 59) holds it in 16..123 across
// and 16..53 down; an outline drawn since does not count, an undone shape no longer does.
TEST(OutlineSteps, InContentCentresInTheLastShapesContent) {
    const std::string shape =
        R"({"op": "shape", "from": [10, 10], "to": [129, 59], "depth": 6, "outline_width": 3},)";
    const std::string other = R"({"op": "shape", "from": [0, 70], "to": [40, 90], "depth": 2},)";
    const std::string text = R"({"op": "text", "text": "Go", "font": "DejaVu Sans", "size": 20)";
    const std::string icon = R"({"op": "icon", "file": ")" + kIcon + "\"";
    for (const std::string& start : {text, icon}) {
        SCOPED_TRACE(start);
        RecipeRunner content;
        expectRuns(content, shape + start + R"(, "in": "content"}, )" + start +
                                R"(, "in": "content", "depth": 1})");
        RecipeRunner box;
        expectRuns(box, shape + start + R"(, "in": [16, 16, 123, 53]}, )" + start +
                            R"(, "in": [16, 16, 123, 53], "depth": 1})");
        EXPECT_TRUE(
            sameImage(box.editor().document().WorkBitmap, content.editor().document().WorkBitmap));
        RecipeRunner undone;
        expectRuns(undone, shape + other + R"({"op": "undo"}, )" + start + R"(, "in": "content"})");
        RecipeRunner direct;
        expectRuns(direct, shape + start + R"(, "in": [16, 16, 123, 53]})");
        EXPECT_TRUE(sameImage(direct.editor().document().WorkBitmap,
                              undone.editor().document().WorkBitmap));
    }
}

struct FailureRow {
    const char* name;
    std::string steps;
    std::string reason;  // a part of the failure's reason
    bool afterShape = true;
};

// A source that fails fails its step with the source's reason and leaves the picture as it was.
TEST(OutlineSteps, ASourcesFailureFailsTheStepAndChangesNothing) {
    TempDir dir;
    writeText(dir.file("broken.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=");
    writeText(dir.file("font.ttf"), "not a font");
    const std::vector<FailureRow> rows = {
        {"font not installed",
         R"({"op": "text", "text": "a", "font": "Quorix Missing Family", "at": [5, 30]})",
         "The font family \"Quorix Missing Family\" is not installed."},
        {"damaged svg", R"({"op": "icon", "file": "broken.svg", "in": [0, 0, 20, 20]})",
         "broken.svg"},
        {"missing svg", R"({"op": "icon", "file": "none.svg", "at": [0, 0]})", "none.svg"},
        {"no font file", R"({"op": "text", "text": "a", "font_file": "font.ttf", "at": [5, 30]})",
         "font.ttf"},
        {"missing picture", R"({"op": "mask", "file": "none.png", "at": [0, 0]})", "none.png"},
        {"no shape for the content",
         R"({"op": "text", "text": "a", "font": "DejaVu Sans", "in": "content"})",
         "no shape is drawn on this picture", false},
    };
    for (const FailureRow& row : rows) {
        SCOPED_TRACE(row.name);
        RunOptions options;
        options.baseFolder = dir.path();
        RecipeRunner runner(options);
        if (row.afterShape)
            expectRuns(runner, R"({"op": "shape", "from": [100, 100], "to": [140, 120]})");
        const Image before = runner.editor().document().WorkBitmap;
        const int undoSteps = runner.editor().undoHistory().UndoCount();
        const std::optional<StepFailure> failed = runSteps(runner, row.steps);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->index, 0u);
        EXPECT_NE(failed->reason.find(row.reason), std::string::npos) << failed->reason;
        EXPECT_TRUE(sameImage(before, runner.editor().document().WorkBitmap));
        EXPECT_EQ(runner.editor().undoHistory().UndoCount(), undoSteps);
    }
}

// The command line: a family that is not installed fails the recipe naming it and writes
// nothing, not even the save before it; with font_fallback another font draws it.
TEST(OutlineSteps, AMissingFontFailsTheRecipeNamingItAndWritesNothing) {
    TempDir dir;
    const std::string recipe = R"({"steps": [{"op": "shape", "from": [0, 0], "to": [60, 30]},
        {"op": "save", "file": "first.png"},
        {"op": "text", "text": "a", "font": "Quorix Missing Family", "at": [5, 20]FALLBACK},
        {"op": "save", "file": "second.png"}]})";
    std::string strict = recipe;
    strict.replace(strict.find("FALLBACK"), 8, "");
    writeText(dir.file("strict.json"), strict);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_NE(runCommandLine({dir.file("strict.json")}, in, out, err), 0);
    EXPECT_NE(err.str().find("\"Quorix Missing Family\" is not installed"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("step 2"), std::string::npos) << err.str();
    EXPECT_EQ(dir.entries(), (std::set<std::string>{"strict.json"}));

    std::string lenient = recipe;
    lenient.replace(lenient.find("FALLBACK"), 8, R"(, "font_fallback": true)");
    writeText(dir.file("lenient.json"), lenient);
    std::ostringstream err2;
    EXPECT_EQ(runCommandLine({dir.file("lenient.json")}, in, out, err2), 0) << err2.str();
    EXPECT_TRUE(dir.entries().count("second.png") == 1);
}

// A label on a button: the nine-slice insets keep every column and row the label changes out of
// the stretchable middle, which lies beside the label (the widest run of free columns: for a
// label centred on the button, the left of the two runs beside it) and above or below it.
TEST(OutlineSteps, ALabelledButtonsNineSliceKeepsTheLabelWhole) {
    TempDir dir;
    const std::string button = R"({"op": "new", "background": "#ffffff"},
        {"op": "shape", "from": [0, 0], "to": [159, 47], "depth": 4, "radius": 10})";
    const std::string label = R"(, {"op": "text", "text": "Save", "font": "DejaVu Sans",
        "size": 16, "in": "content", "depth": 1, "shadow_y": 1, "shadow_opacity": 40})";
    const auto save = [&](const std::string& steps, const std::string& name) {
        writeText(dir.file("r-" + name + ".json"),
                  R"({"steps": [)" + steps + R"(, {"op": "save", "file": ")" + name +
                      R"(.png", "nine_slice": true, "border": false}]})");
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(runCommandLine({dir.file("r-" + name + ".json")}, in, out, err), 0) << err.str();
    };
    save(button, "plain");
    save(button + label, "labelled");
    const Image plain = readPng(dir.file("plain.png"));
    const Image labelled = readPng(dir.file("labelled.png"));
    ASSERT_TRUE(plain.width() == labelled.width() && plain.height() == labelled.height());
    const std::vector<std::uint8_t> text = fileBytes(dir.file("labelled.json"));
    NineSliceInsets n;
    ASSERT_EQ(std::sscanf(std::string(text.begin(), text.end()).c_str(),
                          "{\"left\": %d, \"top\": %d, \"right\": %d, \"bottom\": %d", &n.left,
                          &n.top, &n.right, &n.bottom),
              4);
    // Every pixel the label changed lies in fixed columns and fixed rows.
    int changed = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (std::equal(plain.row(y) + 3 * x, plain.row(y) + 3 * x + 3, labelled.row(y) + 3 * x))
                continue;
            ++changed;
            EXPECT_TRUE(x < n.left || x >= plain.width() - n.right) << x << ", " << y;
            EXPECT_TRUE(y < n.top || y >= plain.height() - n.bottom) << x << ", " << y;
        }
    }
    EXPECT_GT(changed, 50);
    // The middle lies left of the label (the label is centred, the runs beside it equally wide
    // or the left one wider) and keeps some columns and rows.
    EXPECT_LT(n.left, plain.width() / 2);
    EXPECT_GT(plain.width() - n.left - n.right, 0);
    EXPECT_GT(plain.height() - n.top - n.bottom, 0);
}

// Every op with shadows and glows on the worker pool, every piece of work split into bands: one
// thread, two and three give the same bytes.
TEST(OutlineSteps, EveryThreadCountGivesTheSameBytes) {
    TempDir dir;
    writeMaskPng(dir.file("ring.png"));
    writeText(dir.file("r.json"), R"({"steps": [{"op": "new", "background": "#ffffff"},
        {"op": "shape", "from": [0, 0], "to": [199, 79], "depth": 5, "radius": 12},
        {"op": "text", "text": "Quorix 保存", "font": "DejaVu Sans", "font_fallback": true,
         "size": 22, "in": "content", "depth": 2, "shadow_y": 2, "shadow_blur": 4,
         "shadow_opacity": 60, "glow_size": 3, "glow_opacity": 50},
        {"op": "icon", "file": ")" + kIcon +
                                      R"(", "at": [8, 8], "inner_shadow_blur": 2,
         "inner_shadow_opacity": 40},
        {"op": "mask", "file": "ring.png", "at": [170, 50], "outline_width": 1},
        {"op": "save", "file": "out.png", "transparent": true}]})");
    std::vector<std::uint8_t> first;
    for (const int threads : {1, 2, 3}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const ScopedWorkerThreads pool(threads, 0);
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        ASSERT_EQ(runCommandLine({dir.file("r.json"), "--scale", "2"}, in, out, err), 0)
            << err.str();
        const std::vector<std::uint8_t> bytes = fileBytes(dir.file("out.png"));
        ASSERT_FALSE(bytes.empty());
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(bytes == first);
    }
}

}  // namespace
}  // namespace quorix::cli
