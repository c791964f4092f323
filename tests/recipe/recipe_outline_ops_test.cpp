// The text, icon and mask ops of the recipe format: what the reader takes and refuses, how the
// styles, states and defaults reach them, and that the writer's text reads back as the same steps.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <variant>
#include <vector>

#include "recipe/recipe_reader.h"
#include "recipe/recipe_writer.h"

namespace quorix {
namespace {

// Wraps `steps` in the steps array of a recipe, with `more` placed after that array for further
// top-level keys, and returns the parsed steps. A refused recipe is recorded as a non-fatal
// failure, but the fresh Recipe's steps are still returned, so callers assert the count before
// indexing.
std::vector<Step> parsed(const std::string& steps, const std::string& more = "") {
    Recipe recipe;
    const Status s = parseRecipe("{\"steps\": [" + steps + "]" + more + "}", recipe);
    EXPECT_TRUE(s.ok()) << s.message();
    return recipe.steps;
}

// Sets every key a text step takes to a non-default value, including shape keys (depth, gloss,
// outline_width, anchor) that end up in the step's parameters. "at" gives a Point placement whose
// last two fields stay 0, and giving font leaves fontFile empty.
TEST(RecipeOutlineOps, TextTakesEveryKey) {
    const std::vector<Step> steps = parsed(
        R"({"op": "text", "text": "保存\nOK", "font": "DejaVu Sans", "size": 24, "bold": true,
            "italic": true, "align": "center", "font_fallback": true, "at": [10, -20],
            "depth": 3, "gloss": 80, "outline_width": 2, "anchor": "shape"})");
    ASSERT_EQ(steps.size(), 1u);
    const auto* text = std::get_if<TextStep>(&steps[0]);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "保存\nOK");
    EXPECT_EQ(text->font, "DejaVu Sans");
    EXPECT_TRUE(text->fontFile.empty());
    EXPECT_EQ(text->size, 24);
    EXPECT_TRUE(text->bold);
    EXPECT_TRUE(text->italic);
    EXPECT_EQ(text->align, LabelAlign::Center);
    EXPECT_TRUE(text->fontFallback);
    EXPECT_EQ(text->place, (Placement{PlacementKind::Point, 10, -20, 0, 0}));
    EXPECT_EQ(text->parameters.depth(), 3);
    EXPECT_EQ(text->parameters.gloss(), 80);
    EXPECT_EQ(text->parameters.outlineWidth(), 2);
    EXPECT_EQ(text->parameters.anchor(), TextureAnchor::Shape);
    EXPECT_EQ(opName(steps[0]), "text");
}

// Keys left out fall back to defaults: size to kDefaultLabelSize, the three switches to false,
// align to Left and parameters to a default ShapeParameters. The rows also cover each placement
// form: "in": "content", a four-number box and a two-number point. A mask stores its point as x
// and y.
TEST(RecipeOutlineOps, LeftOutKeysTakeTheirDefaults) {
    const std::vector<Step> steps =
        parsed(R"({"op": "text", "text": "a", "font_file": "fonts/a.ttf", "in": "content"},
                  {"op": "icon", "file": "icons/save.svg", "in": [1, 2, 30, 40]},
                  {"op": "icon", "file": "icons/save.svg", "at": [5, 6]},
                  {"op": "mask", "file": "art/mask.png", "at": [-3, 4]})");
    ASSERT_EQ(steps.size(), 4u);
    const TextStep& text = std::get<TextStep>(steps[0]);
    EXPECT_EQ(text.fontFile, "fonts/a.ttf");
    EXPECT_TRUE(text.font.empty());
    EXPECT_EQ(text.size, kDefaultLabelSize);
    EXPECT_FALSE(text.bold || text.italic || text.fontFallback);
    EXPECT_EQ(text.align, LabelAlign::Left);
    EXPECT_EQ(text.place.kind, PlacementKind::Content);
    EXPECT_EQ(text.parameters, ShapeParameters());
    EXPECT_EQ(std::get<IconStep>(steps[1]).place, (Placement{PlacementKind::Box, 1, 2, 30, 40}));
    EXPECT_EQ(std::get<IconStep>(steps[2]).place, (Placement{PlacementKind::Point, 5, 6, 0, 0}));
    const MaskStep& mask = std::get<MaskStep>(steps[3]);
    EXPECT_EQ(mask.file, "art/mask.png");
    EXPECT_EQ(mask.x, -3);
    EXPECT_EQ(mask.y, 4);
}

// The defaults, the style, the own keys and a state's keys layer over the outline ops as over
// shapes, and the ops count among the shapes that stepInState is told of.
TEST(RecipeOutlineOps, DefaultsStylesAndStatesApply) {
    Recipe recipe;
    const Status s = parseRecipe(R"({
      "styles": {"label": {"gloss": 50, "depth": 2}},
      "states": [{"name": "normal"},
                 {"name": "hover", "contrast": 70, "styles": {"label": {"gloss": 9}}}],
      "steps": [
        {"op": "defaults", "radius": 4, "depth": 5},
        {"op": "shape", "from": [0, 0], "to": [50, 20]},
        {"op": "text", "text": "a", "font": "F", "at": [0, 0], "style": "label", "opacity": 80},
        {"op": "icon", "file": "i.svg", "at": [0, 0]},
        {"op": "mask", "file": "m.png", "at": [0, 0], "style": "label"}
      ]})",
                                 recipe);
    ASSERT_TRUE(s.ok()) << s.message();
    // The defaults op is not a shape, so recipe.shapes holds the shape, text, icon and mask steps:
    // four entries.
    ASSERT_EQ(recipe.shapes.size(), 4u);
    const TextStep& text = std::get<TextStep>(recipe.steps[2]);
    // Layering for the text step: radius 4 comes from the defaults op. The defaults' depth 5 is
    // replaced by the style's 2, gloss 50 is the style's, and opacity 80 is the step's own key.
    EXPECT_EQ(text.parameters.radius(), 4);
    EXPECT_EQ(text.parameters.depth(), 2);
    EXPECT_EQ(text.parameters.gloss(), 50);
    EXPECT_EQ(text.parameters.opacity(), 80);
    // The icon names no style, so its depth is the defaults' 5.
    EXPECT_EQ(std::get<IconStep>(recipe.steps[3]).parameters.depth(), 5);

    const RecipeState& hover = recipe.states[1];
    // The pairs used here are step 2 with 1, step 3 with 2 and step 4 with 3. These match each
    // op's place in recipe.steps and in recipe.shapes, where the shape op at step 1 comes first.
    const Step textHover = stepInState(recipe, 2, 1, &hover);
    // The state's own contrast 70 reaches every step. Its style override, gloss 9, reaches only
    // steps with style "label". Fields that are not parameters, such as the text, are kept.
    EXPECT_EQ(std::get<TextStep>(textHover).parameters.contrast(), 70);
    EXPECT_EQ(std::get<TextStep>(textHover).parameters.gloss(), 9);
    EXPECT_EQ(std::get<TextStep>(textHover).text, "a");
    const Step iconHover = stepInState(recipe, 3, 2, &hover);
    EXPECT_EQ(std::get<IconStep>(iconHover).parameters.contrast(), 70);
    // The icon has no style, so the hover state's label gloss does not reach it and its gloss
    // stays at the default 0.
    EXPECT_EQ(std::get<IconStep>(iconHover).parameters.gloss(), 0);
    const Step maskHover = stepInState(recipe, 4, 3, &hover);
    EXPECT_EQ(std::get<MaskStep>(maskHover).parameters.gloss(), 9);
    EXPECT_EQ(std::get<MaskStep>(maskHover).file, "m.png");
}

// One refused outline step: the test name, the step's JSON and its expected message.
struct OutlineErrorRow {
    const char* name;
    const char* step;
    const char* message;  // the whole message, or its start when it ends in "..."
};

// Each row is a single step, so every message names step 0. The rows cover missing, empty,
// mistyped and out-of-range values, conflicting keys (font with font_file, at with in), box shape
// and order, and the keys each op allows. A mask takes only a point, so "in" is unknown to it, yet
// it accepts shape keys such as gloss and checks their range.
const OutlineErrorRow kOutlineErrors[] = {
    {"text missing", R"({"op": "text", "font": "F", "at": [0, 0]})",
     "step 0 (text): text is required"},
    {"text empty", R"({"op": "text", "text": "", "font": "F", "at": [0, 0]})",
     "step 0 (text): text must not be empty"},
    {"text not string", R"({"op": "text", "text": 5, "font": "F", "at": [0, 0]})",
     "step 0 (text): text must be a string, got 5"},
    {"text with nul", R"({"op": "text", "text": "a\u0000b", "font": "F", "at": [0, 0]})",
     "step 0 (text): text must not contain a NUL character"},
    {"no font", R"({"op": "text", "text": "a", "at": [0, 0]})",
     "step 0 (text): font or font_file is required"},
    {"two fonts", R"({"op": "text", "text": "a", "font": "F", "font_file": "f.ttf", "at": [0, 0]})",
     "step 0 (text): give font or font_file, not both"},
    {"font empty", R"({"op": "text", "text": "a", "font": "", "at": [0, 0]})",
     "step 0 (text): font must not be empty"},
    {"font file empty", R"({"op": "text", "text": "a", "font_file": "", "at": [0, 0]})",
     "step 0 (text): font_file must not be empty"},
    {"size zero", R"({"op": "text", "text": "a", "font": "F", "size": 0, "at": [0, 0]})",
     "step 0 (text): size 0 is out of range 1..250"},
    {"size too large", R"({"op": "text", "text": "a", "font": "F", "size": 251, "at": [0, 0]})",
     "step 0 (text): size 251 is out of range 1..250"},
    {"size fraction", R"({"op": "text", "text": "a", "font": "F", "size": 1.5, "at": [0, 0]})",
     "step 0 (text): size must be an integer, got 1.5"},
    {"bold not switch", R"({"op": "text", "text": "a", "font": "F", "bold": 1, "at": [0, 0]})",
     "step 0 (text): bold must be true or false, got 1"},
    {"align word", R"({"op": "text", "text": "a", "font": "F", "align": "middle", "at": [0, 0]})",
     "step 0 (text): align must be one of \"left\", \"center\", \"right\", got \"middle\""},
    {"no placement", R"({"op": "text", "text": "a", "font": "F"})",
     "step 0 (text): at or in is required"},
    {"two placements", R"({"op": "icon", "file": "i.svg", "at": [0, 0], "in": "content"})",
     "step 0 (icon): give at or in, not both"},
    {"box of three", R"({"op": "icon", "file": "i.svg", "in": [0, 0, 5]})",
     "step 0 (icon): in must be a box [x1, y1, x2, y2] of four integers or \"content\", got "
     "[0,0,5]"},
    {"box word", R"({"op": "text", "text": "a", "font": "F", "in": "middle"})",
     "step 0 (text): in must be a box [x1, y1, x2, y2] of four integers or \"content\", got "
     "\"middle\""},
    {"box reversed", R"({"op": "icon", "file": "i.svg", "in": [10, 0, 5, 5]})",
     "step 0 (icon): in must name its top-left corner first (x1 <= x2, y1 <= y2), got "
     "[10,0,5,5]"},
    {"box out of range", R"({"op": "icon", "file": "i.svg", "in": [0, 0, 5, 1000001]})",
     "step 0 (icon): in 1000001 is out of range -1000000..1000000"},
    {"point of three", R"({"op": "text", "text": "a", "font": "F", "at": [0, 0, 1]})",
     "step 0 (text): at must be a point [x, y] of two integers, got [0,0,1]"},
    {"text unknown key",
     R"({"op": "text", "text": "a", "font": "F", "at": [0, 0], "from": [0, 0]})",
     "step 0 (text): unknown key \"from\" (allowed: text, font, font_file, size, bold, italic, "
     "align, font_fallback, at, in, style, depth, ..."},
    {"icon file missing", R"({"op": "icon", "in": "content"})", "step 0 (icon): file is required"},
    {"icon unknown key", R"({"op": "icon", "file": "i.svg", "at": [0, 0], "size": 3})",
     "step 0 (icon): unknown key \"size\" (allowed: file, at, in, style, depth, ..."},
    {"mask takes no box", R"({"op": "mask", "file": "m.png", "in": [0, 0, 1, 1]})",
     "step 0 (mask): unknown key \"in\" (allowed: file, at, style, depth, ..."},
    {"mask point missing", R"({"op": "mask", "file": "m.png"})", "step 0 (mask): at is required"},
    {"mask shape key", R"({"op": "mask", "file": "m.png", "at": [0, 0], "gloss": 256})",
     "step 0 (mask): gloss 256 is out of range 0..255"},
    {"unknown style", R"({"op": "icon", "file": "i.svg", "at": [0, 0], "style": "x"})",
     "step 0 (icon): style \"x\" is not one of the styles (the recipe defines no styles)"},
};

// Parameterised fixture: one test instance per row of kOutlineErrors.
class RecipeOutlineOpError : public ::testing::TestWithParam<OutlineErrorRow> {};

TEST_P(RecipeOutlineOpError, IsRefusedWithItsMessage) {
    const OutlineErrorRow& row = GetParam();
    Recipe recipe;
    const Status s = parseRecipe(std::string("{\"steps\": [") + row.step + "]}", recipe);
    ASSERT_FALSE(s.ok());
    const std::string expected = row.message;
    // A trailing "..." marks a prefix, so the long lists of allowed keys are compared only up to
    // that point.
    if (expected.ends_with("...")) {
        EXPECT_TRUE(s.message().starts_with(expected.substr(0, expected.size() - 3)))
            << s.message();
    } else {
        EXPECT_EQ(s.message(), expected);
    }
}

// gtest allows only letters, digits and underscores in parameter names, so every other character
// of a row's name becomes '_'. Row names must still differ after this change.
INSTANTIATE_TEST_SUITE_P(All, RecipeOutlineOpError, ::testing::ValuesIn(kOutlineErrors),
                         [](const ::testing::TestParamInfo<OutlineErrorRow>& param) {
                             std::string name = param.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// Builds steps that reach the writer's edge cases: quotes, a newline and non-ASCII text, the
// largest label size, a box with a negative corner, a zero-size box, a content placement and a
// mask at both coordinate limits. Writing them and reading the text back must give equal steps, in
// the same order.
TEST(RecipeOutlineOps, WrittenStepsReadBackAsTheyWere) {
    TextStep text;
    text.text = "Save \"now\"\n保存";
    text.font = "WenQuanYi Zen Hei";
    text.size = kMaxLabelSize;
    text.bold = true;
    text.align = LabelAlign::Right;
    text.fontFallback = true;
    text.place = {PlacementKind::Box, -5, 0, 40, 12};
    text.parameters.set(ShapeParameter::Gloss, 90);
    text.parameters.set(ShapeParameter::Anchor, 1);
    TextStep byFile;
    byFile.text = "a";
    byFile.fontFile = "fonts/Sans Bold.ttf";
    byFile.italic = true;
    byFile.align = LabelAlign::Center;
    byFile.place = {PlacementKind::Content, 0, 0, 0, 0};
    IconStep icon{"icons/save.svg", {PlacementKind::Point, 3, -4, 0, 0}, {}};
    icon.parameters.set(ShapeParameter::ShadowOpacity, 40);
    const IconStep boxed{"i.svg", {PlacementKind::Box, 0, 0, 0, 0}, {}};
    const MaskStep mask{"art/mask.png", -kMaxRecipeCoordinate, kMaxRecipeCoordinate, {}};
    const std::vector<Step> steps = {text, byFile, icon, boxed, mask};

    // The writer reports a problem kind instead of text; None means that written.text holds a
    // whole recipe.
    const WrittenRecipe written = writeRecipe(steps);
    ASSERT_EQ(written.problem, WriteProblem::None) << written.detail;
    Recipe recipe;
    const Status read = parseRecipe(written.text, recipe);
    ASSERT_TRUE(read.ok()) << read.message() << "\n" << written.text;
    ASSERT_EQ(recipe.steps.size(), steps.size());
    // Step equality compares the whole variant, so any field the writer dropped or changed shows
    // up here, printed with the written text.
    for (std::size_t i = 0; i < steps.size(); ++i)
        EXPECT_TRUE(recipe.steps[i] == steps[i]) << "step " << i << " of\n" << written.text;
}

// Each case is a step the reader would refuse, placed second after an undo. The writer must report
// the problem kind, blame step index 1, and give no text at all rather than a partial recipe.
TEST(RecipeOutlineOps, WhatTheReaderRefusesIsNotWritten) {
    struct Case {
        const char* name;
        Step step;
        WriteProblem problem;
    };
    // The cases build on each other. noFont has text but no font, and twoFonts adds both font and
    // font_file. noText has a font but no text, and tooLarge keeps only the font with a size one
    // above kMaxLabelSize. reversed sets the size back to 10 and gives a box whose x1 of 5 exceeds
    // its x2 of 4.
    TextStep noFont;
    noFont.text = "a";
    TextStep twoFonts = noFont;
    twoFonts.font = "F";
    twoFonts.fontFile = "f.ttf";
    TextStep noText;
    noText.font = "F";
    TextStep tooLarge = twoFonts;
    tooLarge.fontFile.clear();
    tooLarge.size = kMaxLabelSize + 1;
    TextStep reversed = tooLarge;
    reversed.size = 10;
    reversed.place = {PlacementKind::Box, 5, 0, 4, 0};
    const Case cases[] = {
        {"no font", noFont, WriteProblem::NameNotText},
        {"two fonts", twoFonts, WriteProblem::NameNotText},
        {"no text", noText, WriteProblem::NameNotText},
        {"size", tooLarge, WriteProblem::OutOfRange},
        {"reversed box", reversed, WriteProblem::OutOfRange},
        {"mask far out", MaskStep{"m.png", kMaxRecipeCoordinate + 1, 0, {}},
         WriteProblem::OutOfRange},
        {"icon without file", IconStep{}, WriteProblem::NameNotText},
    };
    for (const Case& c : cases) {
        const std::vector<Step> steps = {UndoStep{}, c.step};
        const WrittenRecipe written = writeRecipe(steps);
        EXPECT_EQ(written.problem, c.problem) << c.name;
        // written.step indexes the steps vector, so the undo at index 0 passes and the bad step at
        // index 1 is blamed.
        EXPECT_EQ(written.step, 1u) << c.name;
        EXPECT_TRUE(written.text.empty()) << c.name;
    }
}

}  // namespace
}  // namespace quorix
