// Defaults, styles, state sets, scale sets, sprite sheets and the texture anchor: the recipe
// keys against their spelled-out equivalents, their format errors, the file names of every run,
// and the pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "cli/asset_set.h"
#include "cli/command_line.h"
#include "cli/runner.h"
#include "cli_test_support.h"
#include "codecs/bmp.h"
#include "recipe/recipe_reader.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"
#include "texture/rolled_texture.h"

namespace quorix::cli {
namespace {

using quorix::testing::fileBytes;
using quorix::testing::listFolder;
using quorix::testing::readBmp;
using quorix::testing::sameImage;
using quorix::testing::TempDir;
using quorix::testing::writeText;

// A refused parse is recorded as a non-fatal failure with the message and the recipe text; the
// recipe is returned either way.
Recipe parsed(const std::string& text) {
    Recipe recipe;
    const Status s = parseRecipe(text, recipe);
    EXPECT_TRUE(s.ok()) << s.message() << "\n" << text;
    return recipe;
}

// The picture a recipe leaves, run in `state` (none: as written) at `scale`.
Image rendered(const std::string& text, std::optional<std::size_t> state = std::nullopt,
               int scale = 1, const std::string& folder = "") {
    const Recipe recipe = parsed(text);
    // The runner gets the folder that file names in the recipe are resolved against, and the
    // scale; the asset run picks the state, and with none the recipe runs as written.
    RecipeRunner runner({folder, scale}, AssetRun{state, "", nullptr});
    const std::optional<StepFailure> failed = runner.run(recipe);
    // A step failure is recorded with its reason; the picture is still returned.
    EXPECT_FALSE(failed) << (failed ? failed->reason : "");
    // The work bitmap after the last step is the rendered picture.
    return runner.editor().document().WorkBitmap;
}

// ---- Defaults and styles: each recipe renders byte for byte as its spelled-out equivalent.

struct Equivalent {
    const char* name;
    const char* recipe;
    const char* spelledOut;
};

class ShortRecipe : public ::testing::TestWithParam<Equivalent> {};

TEST_P(ShortRecipe, RendersAsItsSpelledOutEquivalent) {
    const Equivalent& row = GetParam();
    const Image shortForm = rendered(row.recipe);
    const Image longForm = rendered(row.spelledOut);
    EXPECT_TRUE(sameImage(longForm, shortForm));
    // The steps as written carry the same settings, so nothing depends on the render alone.
    const Recipe a = parsed(row.recipe);
    const Recipe b = parsed(row.spelledOut);
    std::vector<ShapeStep> shapesA;
    std::vector<ShapeStep> shapesB;
    // std::get_if keeps only shape steps and skips the variant's other step kinds.
    for (const Step& s : a.steps) {
        if (const auto* shape = std::get_if<ShapeStep>(&s))
            shapesA.push_back(*shape);
    }
    for (const Step& s : b.steps) {
        if (const auto* shape = std::get_if<ShapeStep>(&s))
            shapesB.push_back(*shape);
    }
    // Both forms must have the same number of shapes, compared in order.
    ASSERT_EQ(shapesA.size(), shapesB.size());
    for (std::size_t i = 0; i < shapesA.size(); ++i) {
        SCOPED_TRACE(i);
        // Every parameter in the shape table is compared, so defaults and styles must already be
        // merged into each shape step when the recipe is parsed.
        for (const ShapeParameterRow& parameter : shapeParameterTable()) {
            EXPECT_EQ(shapesA[i].parameters[parameter.parameter],
                      shapesB[i].parameters[parameter.parameter])
                << parameter.key;
        }
    }
}

// Precedence shown by the rows: own keys beat the style and the style beats defaults, so in
// style_over_defaults_own_keys_over_style depth is 7 from the style, radius 11 from defaults and
// gloss 220 from the shape; a later defaults step replaces the earlier one whole, an empty one
// clears it, and defaults reach only shapes after them.
const Equivalent kEquivalents[] = {
    {"defaults_fill_left_out_keys",
     R"({"steps": [{"op": "defaults", "depth": 9, "radius": 14, "gloss": 90, "relief": "sunken"},
        {"op": "shape", "from": [10, 10], "to": [90, 50]},
        {"op": "shape", "from": [20, 60], "to": [120, 99], "profile": "bevel"}]})",
     R"({"steps": [
        {"op": "shape", "from": [10, 10], "to": [90, 50], "depth": 9, "radius": 14, "gloss": 90, "relief": "sunken"},
        {"op": "shape", "from": [20, 60], "to": [120, 99], "depth": 9, "radius": 14, "gloss": 90, "relief": "sunken", "profile": "bevel"}]})"},
    {"own_keys_beat_defaults",
     R"({"steps": [{"op": "defaults", "depth": 9, "contrast": 80, "area": "both"},
        {"op": "shape", "from": [30, 30], "to": [99, 70], "depth": 3, "area": "frame"}]})",
     R"({"steps": [{"op": "shape", "from": [30, 30], "to": [99, 70], "depth": 3, "contrast": 80, "area": "frame"}]})"},
    {"a_later_defaults_step_replaces_the_earlier",
     R"({"steps": [{"op": "defaults", "depth": 12, "gloss": 200},
        {"op": "shape", "from": [10, 10], "to": [90, 50]},
        {"op": "defaults", "opacity": 40},
        {"op": "shape", "from": [40, 30], "to": [130, 80]},
        {"op": "defaults"},
        {"op": "shape", "from": [5, 90], "to": [60, 120]}]})",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [90, 50], "depth": 12, "gloss": 200},
        {"op": "shape", "from": [40, 30], "to": [130, 80], "opacity": 40},
        {"op": "shape", "from": [5, 90], "to": [60, 120]}]})"},
    {"defaults_apply_only_to_later_shapes",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [90, 50]},
        {"op": "defaults", "depth": 2, "antialias": false},
        {"op": "shape", "from": [40, 30], "to": [130, 80], "radius": 20}]})",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [90, 50]},
        {"op": "shape", "from": [40, 30], "to": [130, 80], "radius": 20, "depth": 2, "antialias": false}]})"},
    {"a_style_names_settings_once",
     R"({"styles": {"pill": {"depth": 5, "radius": 16, "gloss": 140, "contrast": 60}},
        "steps": [{"op": "shape", "from": [10, 10], "to": [100, 42], "style": "pill"},
                  {"op": "shape", "from": [10, 60], "to": [140, 92], "style": "pill"}]})",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [100, 42], "depth": 5, "radius": 16, "gloss": 140, "contrast": 60},
        {"op": "shape", "from": [10, 60], "to": [140, 92], "depth": 5, "radius": 16, "gloss": 140, "contrast": 60}]})"},
    {"styles_may_follow_the_steps",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [100, 42], "style": "well"}],
        "styles": {"well": {"relief": "sunken", "profile": "bevel", "depth": 4}}})",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [100, 42], "relief": "sunken", "profile": "bevel", "depth": 4}]})"},
    {"style_over_defaults_own_keys_over_style",
     R"({"styles": {"s": {"depth": 7, "gloss": 50}},
        "steps": [{"op": "defaults", "depth": 3, "radius": 11, "gloss": 10},
                  {"op": "shape", "from": [10, 10], "to": [100, 52], "style": "s", "gloss": 220}]})",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [100, 52], "depth": 7, "radius": 11, "gloss": 220}]})"},
    {"an_empty_style_changes_nothing",
     R"({"styles": {"plain": {}}, "steps": [{"op": "shape", "from": [10, 10], "to": [60, 40], "style": "plain"}]})",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [60, 40]}]})"},
    {"anchor_picture_is_the_default",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [60, 40], "anchor": "picture"}]})",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [60, 40]}]})"},
};

// Each row's name becomes the test name, which is why the names use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(All, ShortRecipe, ::testing::ValuesIn(kEquivalents),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- A shape's own colour: the shape renders as if colour steps chose its colour just before
// it and gave the surface colour back just after it.

class OwnColour : public ::testing::TestWithParam<Equivalent> {};

// Only pixels are compared, so a colour step after the last shape of a spelled-out form changes
// nothing here.
TEST_P(OwnColour, RendersAsColourStepsAroundTheShape) {
    const Equivalent& row = GetParam();
    EXPECT_TRUE(sameImage(rendered(row.spelledOut), rendered(row.recipe)));
}

// A shape's colour, from its own keys, defaults or a style, acts like a colour step just before it
// and a step giving the surface colour back just after; in the second row both shapes still take
// depth 3 from defaults.
const Equivalent kOwnColours[] = {
    {"the_next_shape_keeps_the_surface_colour",
     R"({"steps": [{"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [4, 4], "to": [90, 40], "depth": 5, "radius": 9, "gloss": 120, "color": "#c03030"},
        {"op": "shape", "from": [20, 50], "to": [110, 80], "opacity": 60}]})",
     R"({"steps": [{"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#c03030"},
        {"op": "shape", "from": [4, 4], "to": [90, 40], "depth": 5, "radius": 9, "gloss": 120},
        {"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [20, 50], "to": [110, 80], "opacity": 60}]})"},
    {"from_defaults_and_styles",
     R"({"styles": {"ok": {"color": "#30a050"}},
        "steps": [{"op": "defaults", "color": "#203040", "depth": 3},
        {"op": "shape", "from": [4, 4], "to": [90, 40]},
        {"op": "shape", "from": [10, 10], "to": [80, 34], "style": "ok"}]})",
     R"({"steps": [{"op": "color", "value": "#203040"},
        {"op": "shape", "from": [4, 4], "to": [90, 40], "depth": 3},
        {"op": "color", "value": "#30a050"},
        {"op": "shape", "from": [10, 10], "to": [80, 34], "depth": 3},
        {"op": "color", "value": "#80a0c0"}]})"},
};

INSTANTIATE_TEST_SUITE_P(All, OwnColour, ::testing::ValuesIn(kOwnColours),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(OwnColour, LeavesTheSurfaceColourAsItWas) {
    // The colour step sets the surface colour; the shape's own colour must not remain after it.
    const Recipe recipe = parsed(R"({"steps": [{"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [4, 4], "to": [90, 40], "color": "#c03030"}]})");
    RecipeRunner runner;
    // run returns the step failure, if any, so an empty result means every step succeeded.
    ASSERT_FALSE(runner.run(recipe));
    EXPECT_EQ(runner.editor().settings().SurfaceColor, makeColor(0x30, 0x70, 0xc0));
}

// ---- States: each state renders as the recipe with its changes written out.

struct StateCase {
    const char* name;
    std::size_t state;
    const char* spelledOut;
};

// States are picked by position: 0 normal, 1 hover, 2 pressed, 3 disabled, 4 danger, 5 focus. A
// state's color replaces the value of every color step, its shape keys reach every shape, and keys
// under styles reach only shapes of that style.
constexpr const char* kStateRecipe = R"({
  "styles": {"plate": {"depth": 3, "area": "both"}, "face": {"depth": 5, "radius": 12, "gloss": 120}},
  "states": [
    {"name": "normal"},
    {"name": "hover", "color": "#5090e0", "gloss": 180},
    {"name": "pressed", "styles": {"face": {"relief": "sunken", "gloss": 40}}},
    {"name": "disabled", "color": "#a0a0a0", "contrast": 10, "opacity": 60},
    {"name": "danger", "styles": {"face": {"color": "#c03030"}}},
    {"name": "focus", "ring_gap": 2, "ring_width": 2, "ring_color": "#f0a020"}
  ],
  "steps": [
    {"op": "new", "background": "#ffffff"},
    {"op": "color", "value": "#c0c8d0"},
    {"op": "shape", "from": [4, 4], "to": [123, 51], "style": "plate"},
    {"op": "color", "value": "#3070c0"},
    {"op": "shape", "from": [12, 12], "to": [115, 43], "style": "face"}
  ]})";

class StateSet : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateSet, RendersAsTheRecipeWithItsChanges) {
    const StateCase& row = GetParam();
    // The state recipe run in the row's state must match the spelled-out recipe run as written.
    EXPECT_TRUE(sameImage(rendered(row.spelledOut), rendered(kStateRecipe, row.state)));
}

// Hover and disabled recolour both color steps; danger changes only the face shape's colour,
// through its style, so the plate keeps its own.
const StateCase kStates[] = {
    {"normal_is_the_recipe_as_written", 0, R"({"steps": [
        {"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#c0c8d0"},
        {"op": "shape", "from": [4, 4], "to": [123, 51], "depth": 3, "area": "both"},
        {"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [12, 12], "to": [115, 43], "depth": 5, "radius": 12, "gloss": 120}]})"},
    {"a_colour_and_keys_for_every_shape", 1, R"({"steps": [
        {"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#5090e0"},
        {"op": "shape", "from": [4, 4], "to": [123, 51], "depth": 3, "area": "both", "gloss": 180},
        {"op": "color", "value": "#5090e0"},
        {"op": "shape", "from": [12, 12], "to": [115, 43], "depth": 5, "radius": 12, "gloss": 180}]})"},
    {"keys_for_the_shapes_of_one_style", 2, R"({"steps": [
        {"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#c0c8d0"},
        {"op": "shape", "from": [4, 4], "to": [123, 51], "depth": 3, "area": "both"},
        {"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [12, 12], "to": [115, 43], "depth": 5, "radius": 12, "gloss": 40, "relief": "sunken"}]})"},
    {"lower_contrast_and_opacity", 3, R"({"steps": [
        {"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#a0a0a0"},
        {"op": "shape", "from": [4, 4], "to": [123, 51], "depth": 3, "area": "both", "contrast": 10, "opacity": 60},
        {"op": "color", "value": "#a0a0a0"},
        {"op": "shape", "from": [12, 12], "to": [115, 43], "depth": 5, "radius": 12, "gloss": 120, "contrast": 10, "opacity": 60}]})"},
    {"the_colour_of_one_style", 4, R"({"steps": [
        {"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#c0c8d0"},
        {"op": "shape", "from": [4, 4], "to": [123, 51], "depth": 3, "area": "both"},
        {"op": "color", "value": "#c03030"},
        {"op": "shape", "from": [12, 12], "to": [115, 43], "depth": 5, "radius": 12, "gloss": 120}]})"},
    {"a_focus_ring_round_every_shape", 5, R"({"steps": [
        {"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#c0c8d0"},
        {"op": "shape", "from": [4, 4], "to": [123, 51], "depth": 3, "area": "both",
         "ring_gap": 2, "ring_width": 2, "ring_color": "#f0a020"},
        {"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [12, 12], "to": [115, 43], "depth": 5, "radius": 12, "gloss": 120,
         "ring_gap": 2, "ring_width": 2, "ring_color": "#f0a020"}]})"},
};

INSTANTIATE_TEST_SUITE_P(All, StateSet, ::testing::ValuesIn(kStates),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- Format errors of every new key.

struct FormatError {
    const char* name;
    const char* recipe;
    const char* message;
};

class NewKeyError : public ::testing::TestWithParam<FormatError> {};

TEST_P(NewKeyError, IsRefusedWithItsMessage) {
    Recipe recipe;
    // A step is put in first to show that a refused parse leaves the recipe as it was.
    recipe.steps.push_back(UndoStep{});
    const Status s = parseRecipe(GetParam().recipe, recipe);
    ASSERT_FALSE(s.ok());
    // Messages must match in full.
    EXPECT_EQ(s.message(), GetParam().message);
    EXPECT_EQ(recipe.steps.size(), 1u);  // left as it was
}

// The messages fix the ranges checked, such as gloss 0..255, opacity 0..100, shadow_x -100..100,
// ring_width 0..50 and depth 0..999; allowed keys are listed in table order, steps count from 0
// (the undo makes the shape step 1), and a long value in a message is cut short with "...", as for
// the 17 states.
const FormatError kErrors[] = {
    {"defaults_unknown_key", R"({"steps": [{"op": "defaults", "from": [0, 0]}]})",
     "step 0 (defaults): unknown key \"from\" (allowed: depth, radius, area, relief, profile, "
     "contrast, gloss, opacity, antialias, anchor, light, color, light_elevation, radius_top_left, "
     "radius_top_right, radius_bottom_right, radius_bottom_left, outline_width, outline_color, "
     "outline_place, "
     "shadow_x, shadow_y, shadow_blur, shadow_spread, shadow_color, shadow_opacity, "
     "inner_shadow_x, inner_shadow_y, inner_shadow_blur, inner_shadow_spread, inner_shadow_color, "
     "inner_shadow_opacity, glow_size, glow_color, glow_opacity, ring_gap, ring_width, "
     "ring_color)"},
    {"defaults_out_of_range", R"({"steps": [{"op": "defaults", "gloss": 256}]})",
     "step 0 (defaults): gloss 256 is out of range 0..255"},
    {"shadow_offset_out_of_range",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9], "shadow_x": -101}]})",
     "step 0 (shape): shadow_x -101 is out of range -100..100"},
    {"shadow_colour_not_a_colour",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9], "shadow_color": "black"}]})",
     "step 0 (shape): shadow_color must be a colour \"#rrggbb\", got \"black\""},
    {"ring_width_in_a_state", R"({"steps": [], "states": [{"name": "focus", "ring_width": 51}]})",
     "states[0] (focus): ring_width 51 is out of range 0..50"},
    {"anchor_word",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9], "anchor": "corner"}]})",
     "step 0 (shape): anchor must be one of \"picture\", \"shape\", got \"corner\""},
    {"style_not_a_name",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9], "style": 3}]})",
     "step 0 (shape): style must be a non-empty name, got 3"},
    {"style_not_defined",
     R"({"styles": {"a": {}}, "steps": [{"op": "undo"}, {"op": "shape", "from": [0, 0], "to": [9, 9], "style": "b"}]})",
     "step 1 (shape): style \"b\" is not one of the styles (defined: a)"},
    {"style_without_styles",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9], "style": "b"}]})",
     "step 0 (shape): style \"b\" is not one of the styles (the recipe defines no styles)"},
    {"styles_not_object", R"({"steps": [], "styles": [1]})",
     "styles must be an object of named shape settings, got [1]"},
    {"style_not_object", R"({"steps": [], "styles": {"a": 5}})",
     "styles: \"a\": a style must be an object of shape keys, got 5"},
    {"style_empty_name", R"({"steps": [], "styles": {"": {}}})",
     "styles: a style's name must not be empty"},
    {"style_unknown_key", R"({"steps": [], "styles": {"a": {"from": [0, 0]}}})",
     "styles: \"a\": unknown key \"from\" (allowed: depth, radius, area, relief, profile, "
     "contrast, gloss, opacity, antialias, anchor, light, color, light_elevation, radius_top_left, "
     "radius_top_right, radius_bottom_right, radius_bottom_left, outline_width, outline_color, "
     "outline_place, "
     "shadow_x, shadow_y, shadow_blur, shadow_spread, shadow_color, shadow_opacity, "
     "inner_shadow_x, inner_shadow_y, inner_shadow_blur, inner_shadow_spread, inner_shadow_color, "
     "inner_shadow_opacity, glow_size, glow_color, glow_opacity, ring_gap, ring_width, "
     "ring_color)"},
    {"style_bad_value", R"({"steps": [], "styles": {"a": {"relief": "deep"}}})",
     "styles: \"a\": relief must be one of \"raised\", \"sunken\", got \"deep\""},
    {"states_not_array", R"({"steps": [], "states": {"name": "a"}})",
     "states must be an array of 1 to 16 states, got {\"name\":\"a\"}"},
    {"states_empty", R"({"steps": [], "states": []})",
     "states must be an array of 1 to 16 states, got []"},
    {"states_too_many",
     R"({"steps": [], "states": [{"name":"a"},{"name":"b"},{"name":"c"},{"name":"d"},{"name":"e"},{"name":"f"},{"name":"g"},{"name":"h"},{"name":"i"},{"name":"j"},{"name":"k"},{"name":"l"},{"name":"m"},{"name":"n"},{"name":"o"},{"name":"p"},{"name":"q"}]})",
     "states must be an array of 1 to 16 states, got "
     "[{\"name\":\"a\"},{\"name\":\"b\"},{\"name\":\"c..."},
    {"state_not_object", R"({"steps": [], "states": ["hover"]})",
     "states[0]: a state must be an object, got \"hover\""},
    {"state_without_name", R"({"steps": [], "states": [{"gloss": 3}]})",
     "states[0]: name is required"},
    {"state_name_not_string", R"({"steps": [], "states": [{"name": 2}]})",
     "states[0]: name must be a non-empty name, got 2"},
    {"state_name_with_a_slash", R"({"steps": [], "states": [{"name": "a/b"}]})",
     "states[0]: name \"a/b\" must be 1 to 32 letters, digits, '-' or '_', not starting with "
     "'-'"},
    {"state_name_starting_with_a_dash", R"({"steps": [], "states": [{"name": "-x"}]})",
     "states[0]: name \"-x\" must be 1 to 32 letters, digits, '-' or '_', not starting with "
     "'-'"},
    {"state_name_twice", R"({"steps": [], "states": [{"name": "a"}, {"name": "a"}]})",
     "states[1]: name \"a\" is used twice"},
    {"state_unknown_key", R"({"steps": [], "states": [{"name": "a", "from": [0, 0]}]})",
     "states[0] (a): unknown key \"from\" (allowed: name, styles, depth, radius, area, "
     "relief, profile, contrast, gloss, opacity, antialias, anchor, light, color, light_elevation, "
     "radius_top_left, radius_top_right, radius_bottom_right, radius_bottom_left, "
     "outline_width, outline_color, outline_place, "
     "shadow_x, shadow_y, shadow_blur, shadow_spread, shadow_color, shadow_opacity, "
     "inner_shadow_x, inner_shadow_y, inner_shadow_blur, inner_shadow_spread, inner_shadow_color, "
     "inner_shadow_opacity, glow_size, glow_color, glow_opacity, ring_gap, ring_width, "
     "ring_color)"},
    {"save_state_unknown",
     R"({"states": [{"name": "normal"}, {"name": "hover"}],
        "steps": [{"op": "save", "file": "a.png", "states": ["normal", "pressed"]}]})",
     "step 0 (save): state \"pressed\" is not one of the states (defined: normal, hover)"},
    {"save_states_without_a_state_set",
     R"({"steps": [{"op": "save", "file": "a.png", "states": ["normal"]}]})",
     "step 0 (save): state \"normal\" is not one of the states (the recipe has no states)"},
    {"save_states_not_names", R"({"steps": [{"op": "save", "file": "a.png", "states": "normal"}]})",
     "step 0 (save): states must be an array of 1 to 16 state names, got \"normal\""},
    {"save_states_empty", R"({"steps": [{"op": "save", "file": "a.png", "states": []}]})",
     "step 0 (save): states must be an array of 1 to 16 state names, got []"},
    {"save_state_twice",
     R"({"states": [{"name": "normal"}],
        "steps": [{"op": "save", "file": "a.png", "states": ["normal", "normal"]}]})",
     "step 0 (save): states names \"normal\" twice"},
    {"shape_colour_not_a_colour",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9], "color": "blue"}]})",
     "step 0 (shape): color must be a colour \"#rrggbb\", got \"blue\""},
    {"state_bad_color",
     R"({"steps": [{"op": "color", "value": "#000000"}], "states": [{"name": "a", "color": "red"}]})",
     "states[0] (a): color must be a colour \"#rrggbb\", got \"red\""},
    {"state_color_without_color_step",
     R"({"steps": [], "states": [{"name": "a", "color": "#102030"}]})",
     "states[0] (a): color replaces the value of every color step, and the steps have none"},
    {"state_bad_shape_key", R"({"steps": [], "states": [{"name": "a", "opacity": 101}]})",
     "states[0] (a): opacity 101 is out of range 0..100"},
    {"state_styles_not_object", R"({"steps": [], "states": [{"name": "a", "styles": 1}]})",
     "states[0] (a): styles must be an object of shape keys by style, got 1"},
    {"state_styles_undefined", R"({"steps": [], "states": [{"name": "a", "styles": {"x": {}}}]})",
     "states[0] (a): styles: \"x\": no such style (the recipe defines no styles)"},
    {"state_style_not_object",
     R"({"steps": [], "styles": {"x": {}}, "states": [{"name": "a", "styles": {"x": []}}]})",
     "states[0] (a): styles: \"x\": must be an object of shape keys, got []"},
    {"state_style_bad_key",
     R"({"steps": [], "styles": {"x": {}}, "states": [{"name": "a", "styles": {"x": {"depth": -1}}}]})",
     "states[0] (a): styles: \"x\": depth -1 is out of range 0..999"},
};

INSTANTIATE_TEST_SUITE_P(All, NewKeyError, ::testing::ValuesIn(kErrors),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- File names.

TEST(AssetNames, SuffixesGoBeforeTheExtension) {
    // State comes before scale (-hover@2x); scale 1, the normal state and nameScale false add
    // nothing; an existing @2x is not recognised; a trailing .9 stays with the extension, except
    // when it belongs to a folder or is the whole stem.
    const struct {
        const char* state;
        int scale;
        bool nameScale;
        const char* file;
        const char* expected;
    } rows[] = {
        {"", 1, true, "button.png", "button.png"},
        {"", 2, true, "button.png", "button@2x.png"},
        {"", 2, false, "button.png", "button.png"},
        {"normal", 3, true, "art/button.PNG", "art/button@3x.PNG"},
        {"hover", 1, true, "button.png", "button-hover.png"},
        {"focus", 1, true, "button.png", "button-focus.png"},
        {"hover", 2, true, "a.b/button.webp", "a.b/button-hover@2x.webp"},
        {"pressed", 8, true, "x.y.bmp", "x.y-pressed@8x.bmp"},
        {"", 2, true, "x@2x.png", "x@2x@2x.png"},
        {"", 2, true, "button.9.png", "button@2x.9.png"},
        {"hover", 3, true, "art/b.9.PNG", "art/b-hover@3x.9.PNG"},
        {"hover", 2, true, "b.9.png", "b-hover@2x.9.png"},
        {"", 3, true, "dir.9/b.png", "dir.9/b@3x.png"},
        {"", 3, true, ".9.png", ".9@3x.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        // assetSuffix builds the suffix and withSuffix places it before the extension.
        EXPECT_EQ(withSuffix(row.file, assetSuffix(row.state, row.scale, row.nameScale)),
                  row.expected);
    }
}

// Scales are kept in quarters, in the order given: 1, 2 and 3 become 4, 8 and 12. Duplicates,
// empty text, a trailing comma, a space, 0 and anything above 8 are refused.
TEST(AssetNames, ScaleListsAreCheckedAsScalesAre) {
    const struct {
        const char* text;
        std::vector<int> scales;  // empty: refused with `message`
        const char* message;
    } rows[] = {
        {"1,2,3", {4, 8, 12}, ""},
        {"2", {8}, ""},
        {"3,1", {12, 4}, ""},
        {"1,2,2", {}, "--scales names the scale 2 twice"},
        {"",
         {},
         "--scales must be scales from 1 to 8 in steps of 0.25 (such as 1,1.5,2) separated by "
         "commas, got \"\""},
        {"1,",
         {},
         "--scales must be scales from 1 to 8 in steps of 0.25 (such as 1,1.5,2) separated by "
         "commas, got \"1,\""},
        {"1,9",
         {},
         "--scales must be scales from 1 to 8 in steps of 0.25 (such as 1,1.5,2) separated by "
         "commas, got \"1,9\""},
        {"1, 2",
         {},
         "--scales must be scales from 1 to 8 in steps of 0.25 (such as 1,1.5,2) separated by "
         "commas, got \"1, 2\""},
        {"0",
         {},
         "--scales must be scales from 1 to 8 in steps of 0.25 (such as 1,1.5,2) separated by "
         "commas, got \"0\""},
        {"12",
         {},
         "--scales must be scales from 1 to 8 in steps of 0.25 (such as 1,1.5,2) separated by "
         "commas, got \"12\""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Seeded with 7 so a refusal can be seen to leave the list untouched.
        std::vector<int> scales = {7};
        const Status s = parseScaleList(row.text, scales);
        if (row.scales.empty()) {
            ASSERT_FALSE(s.ok());
            EXPECT_EQ(s.message(), row.message);
            EXPECT_EQ(scales, std::vector<int>{7});
        } else {
            ASSERT_TRUE(s.ok()) << s.message();
            EXPECT_EQ(scales, row.scales);
        }
    }
}

TEST(AssetNames, ScaleAndScalesDoNotMix) {
    Arguments a;
    const Status s = parseArguments({"r.json", "--scale", "2", "--scales", "1,2"}, a);
    ASSERT_FALSE(s.ok());
    // rfind at position 0 tests that the message starts with this text.
    EXPECT_EQ(s.message().rfind("--scale and --scales cannot be given together", 0), 0u);
    ASSERT_TRUE(parseArguments({"r.json", "--scales", "1,3", "--sheet"}, a).ok());
    // --scales 1,3 gives quarters 4 and 12.
    EXPECT_EQ(a.scales, (std::vector<int>{4, 12}));
    EXPECT_TRUE(a.sheet);
    // The single scale field reads 1 when only --scales is given.
    EXPECT_EQ(a.scale, 1);
    // After "--" a recipe may be called "--scale".
    ASSERT_TRUE(parseArguments({"--scales", "2", "--", "--scale"}, a).ok());
    EXPECT_EQ(a.recipes, std::vector<std::string>{"--scale"});
}

// ---- Whole runs: in-process, in a folder of their own.

struct RunResult {
    int status = -1;
    std::string err;
};

// Writes the recipe as r.json in the folder, puts its path first among the arguments and runs the
// command line in-process with empty input; stdout is dropped, and the status and stderr are
// returned.
RunResult runIn(const TempDir& dir, const std::string& recipe, std::vector<std::string> args) {
    writeText(dir.file("r.json"), recipe);
    args.insert(args.begin(), dir.file("r.json"));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCommandLine(args, in, out, err);
    return {status, err.str()};
}

// The second save follows another shape, so the two files differ and the end of the run matches
// b.bmp.
constexpr const char* kTwoSaves = R"({"steps": [
    {"op": "new", "background": "#ffffff"},
    {"op": "shape", "from": [2, 2], "to": [41, 17], "radius": 6},
    {"op": "save", "file": "a.bmp"},
    {"op": "shape", "from": [30, 10], "to": [71, 29], "relief": "sunken"},
    {"op": "save", "file": "b.bmp"}]})";

TEST(ScaleSet, EveryScaleOfEverySaveGetsItsOwnFile) {
    TempDir dir;
    // Three scales over two saves and -o give nine pictures, the scale-1 ones under the plain
    // names.
    const RunResult r = runIn(dir, kTwoSaves, {"--scales", "1,2,3", "-o", dir.file("o.bmp")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listFolder(dir.path()),
              (std::vector<std::string>{"a.bmp", "a@2x.bmp", "a@3x.bmp", "b.bmp", "b@2x.bmp",
                                        "b@3x.bmp", "o.bmp", "o@2x.bmp", "o@3x.bmp", "r.json"}));
    // Each is what a run with --scale N alone writes under the plain names.
    for (const int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        TempDir single;
        const RunResult s = runIn(single, kTwoSaves, {"--scale", std::to_string(scale)});
        ASSERT_EQ(s.status, 0) << s.err;
        // With no state, assetSuffix gives "" at scale 1 and "@2x" or "@3x" above it, as in the
        // names listed.
        const std::string suffix = assetSuffix("", scale, true);
        EXPECT_EQ(fileBytes(dir.file("a" + suffix + ".bmp")), fileBytes(single.file("a.bmp")));
        EXPECT_EQ(fileBytes(dir.file("b" + suffix + ".bmp")), fileBytes(single.file("b.bmp")));
        // The -o file holds the picture at the end of the run, the same as the last save.
        EXPECT_EQ(fileBytes(dir.file("o" + suffix + ".bmp")), fileBytes(single.file("b.bmp")));
    }
}

TEST(ScaleSet, NamesThatWouldMeetAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* name;
        const char* recipe;
        std::vector<std::string> args;
        const char* message;  // after the recipe's name
    } rows[] = {
        {"a save already named for scale 2",
         R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "x@2x.png"},
            {"op": "save", "file": "x.png"}]})",
         {"--scales", "1,2"},
         "/x@2x.png would be written by step 1 (save) for scale 1 and by step 2 (save) for scale "
         "2"},
        {"-o against a save",
         R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "y@3x.bmp"}]})",
         {"--scales", "3,1", "-o", "OUT/y.bmp"},
         "/y@3x.bmp would be written by -o for scale 3 and by step 1 (save) for scale 1"},
        {"a save named as another state's file",
         R"({"states": [{"name": "normal"}, {"name": "hover", "gloss": 90}],
            "steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "b-hover.png"},
            {"op": "save", "file": "b.png"}]})",
         {},
         "/b-hover.png would be written by step 1 (save) for state \"normal\" and by step 2 (save) "
         "for state \"hover\""},
        {"the same file through '..'",
         R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "sub/../z@2x.png"},
            {"op": "save", "file": "z.png"}]})",
         {"--scales", "1,2"},
         "would be written by step 1 (save) for scale 1 and by step 2 (save) for scale 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        // sub exists so that paths through sub/.. resolve; it also shows in the expected listing.
        std::filesystem::create_directories(dir.file("sub"));
        std::vector<std::string> args = row.args;
        for (std::string& arg : args) {
            // Arguments starting with OUT/ are rewritten to that name inside the temporary folder.
            if (arg.starts_with("OUT/"))
                arg = dir.file(arg.substr(4));
        }
        const RunResult r = runIn(dir, row.recipe, args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        // Refused before any run, so the folder holds only the recipe and sub.
        EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"r.json", "sub"}));
    }
}

// A symbolic link at a name one run writes, pointing at a name another run writes, is caught
// whether or not that file exists yet: a write through the link would create it.
TEST(ScaleSet, LinksToAnotherRunsFileAreRefusedWhetherOrNotItExists) {
    // The recipe saves b.png in states normal and hover, writing b.png and b-hover.png. A link at
    // one name resolving to the other is caught whether dangling, chained, through .., absolute,
    // relative to its own folder or the other way round. A link to a name no run writes is
    // allowed.
    const struct {
        const char* name;
        const char* save;  // the file the recipe's one save writes in states normal and hover
        // Links made before the run: where the link is, what it holds.
        std::vector<std::pair<std::string, std::string>> links;
        bool refused;
    } rows[] = {
        {"a dangling link", "b.png", {{"b-hover.png", "b.png"}}, true},
        {"a chain of dangling links",
         "b.png",
         {{"b-hover.png", "l1"}, {"l1", "sub/l2"}, {"sub/l2", "../b.png"}},
         true},
        {"a link through '..'", "b.png", {{"b-hover.png", "sub/../b.png"}}, true},
        {"an absolute link", "b.png", {{"b-hover.png", "ABS/b.png"}}, true},
        {"a link taken from its own folder", "out/b.png", {{"out/b-hover.png", "b.png"}}, true},
        {"a link to the file the other way round", "b.png", {{"b.png", "b-hover.png"}}, true},
        {"a dangling link to a name no run writes", "b.png", {{"b-hover.png", "other.png"}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::filesystem::create_directories(dir.file("sub"));
        std::filesystem::create_directories(dir.file("out"));
        for (const auto& [at, target] : row.links) {
            std::string to = target;
            // ABS/ is rewritten to an absolute path in the temporary folder.
            if (to.starts_with("ABS/"))
                to = dir.file(to.substr(4));
            // create_symlink stores the target text as given, so relative targets resolve from the
            // link's folder.
            std::filesystem::create_symlink(to, dir.file(at));
        }
        // Taken before runIn writes r.json, which is why r.json is added to the expected list.
        const std::vector<std::string> before = listFolder(dir.path());
        // The row's save name is spliced into the recipe; its one save is step 1, after the shape.
        const RunResult r =
            runIn(dir,
                  R"({"states": [{"name": "normal"}, {"name": "hover", "gloss": 200}],
            "steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": ")" +
                      std::string(row.save) + "\"}]}",
                  {});
        if (!row.refused) {
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        EXPECT_EQ(r.status, 2) << r.err;
        // Both runs name step 1; only the state differs.
        EXPECT_NE(r.err.find("would be written by step 1 (save) for state \"normal\" and by step "
                             "1 (save) for state \"hover\""),
                  std::string::npos)
            << r.err;
        std::vector<std::string> expected = before;
        expected.push_back("r.json");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listFolder(dir.path()), expected);
    }
}

// Every state and scale starts from the same files: no run may write a file that a run reads,
// whichever way the two names reach it.
TEST(ScaleSet, ARunMayNotWriteAFileThatTheRunsRead) {
    // Reads by texture, open, mask, icon and a text step's font_file are checked against writes by
    // saves and -o in other states and scales, reached directly, through a suffix, through .. or
    // through a link. A single run with no states or scales may still save over its own texture,
    // and names that differ pass.
    const struct {
        const char* name;
        const char* steps;  // after a texture or open step (step 0), a shape is step 1
        std::vector<std::string> args;
        bool states;
        const char* message;  // "" when the run goes ahead
    } rows[] = {
        {"a state saves over the texture",
         R"({"op": "texture", "file": "t.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {},
         true,
         "/t.bmp would be written by step 2 (save) for state \"normal\" and is read by step 0 "
         "(texture)"},
        {"another state's name of the texture",
         R"({"op": "texture", "file": "t-hover.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {},
         true,
         "/t-hover.bmp would be written by step 2 (save) for state \"hover\" and is read by step "
         "0 (texture)"},
        {"a scale saves over the picture opened",
         R"({"op": "open", "file": "t@2x.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {"--scales", "1,2"},
         false,
         "/t@2x.bmp would be written by step 2 (save) for scale 2 and is read by step 0 (open)"},
        {"a scale saves over a mask's picture",
         R"({"op": "mask", "file": "t@2x.bmp", "at": [0, 0]},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {"--scales", "1,2"},
         false,
         "/t@2x.bmp would be written by step 2 (save) for scale 2 and is read by step 0 (mask)"},
        {"a state saves over an icon and a font file",
         R"({"op": "icon", "file": "t.bmp", "at": [0, 0]},
            {"op": "text", "text": "a", "font_file": "t.bmp", "at": [0, 9]},
            {"op": "save", "file": "t.bmp"})",
         {},
         true,
         "/t.bmp would be written by step 2 (save) for state \"normal\" and is read by step 0 "
         "(icon)"},
        {"-o over the picture opened",
         R"({"op": "open", "file": "t.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]})",
         {"--scales", "1,2", "-o", "OUT/t.bmp"},
         false,
         "/t.bmp would be written by -o for scale 1 and is read by step 0 (open)"},
        {"through '..'",
         R"({"op": "texture", "file": "sub/../t.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {},
         true,
         "and is read by step 0 (texture)"},
        {"through a link",
         R"({"op": "texture", "file": "link.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {},
         true,
         "and is read by step 0 (texture)"},
        {"a sprite sheet over the texture",
         R"({"op": "texture", "file": "t.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {"--sheet"},
         true,
         "and is read by step 0 (texture)"},
        {"a single plain run as before",
         R"({"op": "texture", "file": "t.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "t.bmp"})",
         {},
         false,
         ""},
        {"names apart",
         R"({"op": "texture", "file": "t.bmp"},
            {"op": "shape", "from": [0, 0], "to": [9, 9]}, {"op": "save", "file": "u.bmp"})",
         {"--scales", "1,2"},
         true,
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        std::filesystem::create_directories(dir.file("sub"));
        // A 3 x 2 texture with one differing pixel, written under the plain, hover and scale-2
        // names.
        Image texture(3, 2, makeColor(10, 20, 30));
        texture.setPixel(1, 1, makeColor(200, 100, 0));
        for (const char* name : {"t.bmp", "t-hover.bmp", "t@2x.bmp"})
            ASSERT_TRUE(writeBmpFile(dir.file(name), texture).ok());
        // link.bmp resolves to t.bmp, for the row that reads through a link.
        std::filesystem::create_symlink("t.bmp", dir.file("link.bmp"));
        // Kept to show afterwards that a refused run left t.bmp untouched.
        const std::vector<std::uint8_t> original = fileBytes(dir.file("t.bmp"));
        std::vector<std::string> args = row.args;
        for (std::string& arg : args) {
            if (arg.starts_with("OUT/"))
                arg = dir.file(arg.substr(4));
        }
        // Two states make two runs, normal and hover.
        const std::string states =
            row.states ? R"("states": [{"name": "normal"}, {"name": "hover", "gloss": 200}], )"
                       : "";
        const std::string recipe = "{" + states + "\"steps\": [" + row.steps + "]}";
        // A row with no message must run with status 0.
        if (std::string(row.message).empty()) {
            const RunResult r = runIn(dir, recipe, args);
            EXPECT_EQ(r.status, 0) << r.err;
            continue;
        }
        const std::vector<std::string> before = listFolder(dir.path());
        const RunResult r = runIn(dir, recipe, args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
        // The refusal also states the rule behind it.
        EXPECT_NE(r.err.find("every state and scale starts from the same files"), std::string::npos)
            << r.err;
        std::vector<std::string> expected = before;
        // r.json is added only if absent, so it is listed once.
        if (std::find(expected.begin(), expected.end(), "r.json") == expected.end())
            expected.push_back("r.json");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(listFolder(dir.path()), expected);
        EXPECT_EQ(fileBytes(dir.file("t.bmp")), original);
    }
}

// Within each scale's run p.bmp is saved twice, and the second save overwrites the first.
TEST(ScaleSet, ASaveRepeatedWithinOneRunStillReplacesItself) {
    TempDir dir;
    const RunResult r = runIn(dir, R"({"steps": [{"op": "shape", "from": [0, 0], "to": [9, 9]},
        {"op": "save", "file": "p.bmp"}, {"op": "shape", "from": [0, 0], "to": [19, 9]},
        {"op": "save", "file": "p.bmp"}]})",
                              {"--scales", "1,2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readBmp(dir.file("p.bmp")).width(), 22);  // 20 and the border
    // At scale 2 the 20-pixel shape is 40 wide and the file 42, so the 2 border pixels are not
    // scaled.
    EXPECT_EQ(readBmp(dir.file("p@2x.bmp")).width(), 42);
}

// A texture drawn at scale 2 shows each texel as a 2 x 2 block: the flat inside of a scaled
// button is the unscaled one at twice the size.
TEST(ScaleSet, TheTextureIsScaledWithThePicture) {
    TempDir dir;
    Image texture(5, 3, makeColor(200, 120, 40));
    texture.setPixel(2, 1, makeColor(20, 40, 220));
    texture.setPixel(4, 2, makeColor(250, 250, 250));
    texture.setPixel(0, 0, makeColor(0, 90, 0));
    ASSERT_TRUE(writeBmpFile(dir.file("t.bmp"), texture).ok());
    // Depth 0 and no antialiasing leave the inside flat texture, so its pixels compare one to one.
    const std::string recipe = R"({"steps": [{"op": "texture", "file": "t.bmp"},
        {"op": "shape", "from": [3, 4], "to": [40, 30], "depth": 0, "antialias": false}]})";
    const Image one = rendered(recipe, std::nullopt, 1, dir.path());
    const Image two = rendered(recipe, std::nullopt, 2, dir.path());
    for (int y = 4; y <= 30; ++y) {
        for (int x = 3; x <= 40; ++x) {
            // At scale 1 the texture is tiled from the picture's origin: pixel (7, 5) shows texel
            // (2, 2).
            ASSERT_EQ(one.pixel(x, y), texture.pixel(x % 5, y % 3)) << x << ", " << y;
            for (int k = 0; k < 4; ++k) {
                // k runs over the 2 x 2 block: k % 2 is the column offset, k / 2 the row offset.
                ASSERT_EQ(two.pixel(2 * x + k % 2, 2 * y + k / 2), one.pixel(x, y))
                    << x << ", " << y << " block " << k;
            }
        }
    }
}

TEST(ScaleSet, ScaledTextureRepeatsEachTexel) {
    Image texture(2, 2, 0);
    texture.setPixel(1, 0, makeColor(1, 2, 3));
    texture.setPixel(0, 1, makeColor(4, 5, 6));
    texture.setPixel(1, 1, makeColor(7, 8, 9));
    Image scaled;
    // At scale 3 each texel becomes a 3 x 3 block, so (4, 5) shows texel (1, 1).
    ASSERT_TRUE(scaledTexture(texture, 3, scaled).ok());
    ASSERT_EQ(scaled.width(), 6);
    ASSERT_EQ(scaled.height(), 6);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(scaled.pixel(x, y), texture.pixel(x / 3, y / 3)) << x << ", " << y;
    }
}

// The scaled size is worked out in 64 bits and checked against the bound on an image before
// anything is allocated; a refusal names the bound and leaves the output as it was.
TEST(ScaleSet, AScaledTextureBeyondTheImageBoundIsRefusedBeforeItIsMade) {
    // Scales 0, -2 and kMaxScale + 1 fail the range check, 4096 x 1366 at 8 fails the size bound,
    // and both orientations of that size are tried.
    const struct {
        int width;
        int height;
        int scale;
        const char* refusal;  // part of the message; nullptr: scaled
    } rows[] = {
        {3, 2, 3, nullptr},
        {1, 1, kMaxScale, nullptr},
        // 4096 x 1366 at 8: 32768 x 10928 pixels, 1074266112 bytes, just over 1 GiB.
        {4096, 1366, 8,
         "the texture is 4096 x 1366 pixels; scaled 8 times it would be 32768 x 10928, more "
         "than the 1024 MiB an image may have."},
        // The other way round.
        {1366, 4096, 8, "it would be 10928 x 32768, more than the 1024 MiB an image may have."},
        {1, 1, 0, "a texture is scaled 1 to 8 times, not 0"},
        {1, 1, kMaxScale + 1, "a texture is scaled 1 to 8 times, not 9"},
        {1, 1, -2, "a texture is scaled 1 to 8 times, not -2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height) + " at " +
                     std::to_string(row.scale));
        const Image texture(row.width, row.height, makeColor(1, 2, 3));
        // Pre-filled 1 x 1 so a refusal can be seen to leave the output as it was.
        Image scaled(1, 1, makeColor(9, 9, 9));
        const Status s = scaledTexture(texture, row.scale, scaled);
        EXPECT_EQ(s.ok(), row.refusal == nullptr) << s.message();
        if (row.refusal == nullptr) {
            EXPECT_EQ(scaled.width(), row.width * row.scale);
            EXPECT_EQ(scaled.height(), row.height * row.scale);
            continue;
        }
        EXPECT_NE(s.message().find(row.refusal), std::string::npos) << s.message();
        EXPECT_EQ(scaled.width(), 1);
        EXPECT_EQ(scaled.pixel(0, 0), makeColor(9, 9, 9));
    }
}

// A shape step built by other code than the recipe reader, with coordinates that the scale would
// carry past int, fails instead of wrapping; at the recipe's bounds it draws.
TEST(ScaleSet, AShapeBeyondTheRecipeBoundsIsRefusedAtAnyScale) {
    // kBig is INT_MAX / 2, so times 8 it would pass int; -kBig at scale 1, and 9 at scale
    // kMaxScale + 1, must still be refused.
    const int kBig = std::numeric_limits<int>::max() / 2;
    const struct {
        int x2;
        int depth;
        int scale;
        bool drawn;
    } rows[] = {
        {9, 3, 2, true},      {kBig, 3, 8, false},          {9, kBig, 8, false},
        {-kBig, 3, 1, false}, {9, 3, kMaxScale + 1, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.x2) + " depth " + std::to_string(row.depth) + " at " +
                     std::to_string(row.scale));
        ShapeStep shape;
        shape.x2 = row.x2;
        shape.y2 = 9;
        shape.parameters.set(ShapeParameter::Depth, row.depth);
        RecipeRunner runner({"", row.scale});
        // A copy of the picture before the step, to show a refused step draws nothing.
        const Image before = runner.editor().document().WorkBitmap;
        // runStep takes the step without parsing, so its values reach the runner unchecked by the
        // reader.
        const Status s = runner.runStep(shape);
        EXPECT_EQ(s.ok(), row.drawn) << s.message();
        if (!row.drawn) {
            // The message gives the recipe's coordinate bound.
            EXPECT_NE(s.message().find("must lie within +-1000000"), std::string::npos)
                << s.message();
            EXPECT_TRUE(sameImage(before, runner.editor().document().WorkBitmap));
        }
    }
}

// ---- The texture anchor.

TEST(TextureAnchor, RollingMovesTexelZeroOntoThePoint) {
    // Each texel's red and green hold its own x and y.
    Image texture(5, 3, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            texture.setPixel(x, y, makeColor(x, y, 7));
    }
    // Points at the origin, beyond the texture's size, at exact multiples of it (5, 3 acts as 0,
    // 0) and negative.
    for (const auto& [px, py] : {std::pair{0, 0}, {7, 4}, {13, 2}, {5, 3}, {-2, -1}}) {
        const Image rolled = rolledTexture(texture, px, py);
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 11; ++x) {
                // Tiled from the picture's origin, the rolled texture shows at (px + u, py + v)
                // what the texture shows at (u, v).
                const int u = ((x - px) % 5 + 5) % 5;
                const int v = ((y - py) % 3 + 3) % 3;
                // The rolled texture is read as tiled from the picture's origin, at (x % 5, y %
                // 3).
                ASSERT_EQ(rolled.pixel(x % 5, y % 3), texture.pixel(u, v))
                    << px << ", " << py << " at " << x << ", " << y;
            }
        }
    }
}

// The same shape drawn at two places shows the same pixels when its texture is anchored at the
// shape, however the texture is coloured, and not when it is anchored at the picture.
TEST(TextureAnchor, TheSameShapeAtTwoPlacesLooksTheSame) {
    TempDir dir;
    // The two shapes below are 57 and 41 pixels apart; 57 % 7 and 41 % 5 are both 1, so a texture
    // tiled from the picture's origin lies differently under each.
    Image texture(7, 5, makeColor(180, 140, 90));
    for (int i = 0; i < 7; ++i)
        texture.setPixel(i, (i * 3) % 5, makeColor(30 * i, 255 - 20 * i, 60));
    ASSERT_TRUE(writeBmpFile(dir.file("t.bmp"), texture).ok());
    const struct {
        const char* name;
        const char* setup;
        int scale;
    } rows[] = {
        {"as read", R"({"op": "texture", "file": "t.bmp"})", 1},
        {"colourised to its mean",
         R"({"op": "texture", "file": "t.bmp"}, {"op": "colorize", "on": true})", 1},
        {"recoloured", R"({"op": "texture", "file": "t.bmp"}, {"op": "colorize", "on": true},
                          {"op": "color", "value": "#4060d0"})",
         1},
        {"scaled", R"({"op": "texture", "file": "t.bmp"})", 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (const char* anchor : {"shape", "picture"}) {
            SCOPED_TRACE(anchor);
            // The first shape runs (3, 2) to (39, 24); the second, (60, 43) to (96, 65), has the
            // same 37 x 23 size.
            const std::string shape =
                std::string(R"(, "to": [39, 24], "radius": 6, "anchor": ")") + anchor + "\"}";
            const std::string recipe =
                std::string(R"({"steps": [)") + row.setup + R"(, {"op": "shape", "from": [3, 2])" +
                shape +
                R"(, {"op": "shape", "from": [60, 43], "to": [96, 65], "radius": 6, "anchor": ")" +
                anchor + "\"}]}";
            const Image picture = rendered(recipe, std::nullopt, row.scale, dir.path());
            const int s = row.scale;
            bool same = true;
            // Compares the 37 x 23 block at each shape's origin, both scaled by s, stopping at the
            // first difference.
            for (int y = 0; y < 23 * s && same; ++y) {
                for (int x = 0; x < 37 * s && same; ++x)
                    same = picture.pixel(3 * s + x, 2 * s + y) ==
                           picture.pixel(60 * s + x, 43 * s + y);
            }
            // Equal only when anchored at the shape.
            EXPECT_EQ(same, std::string(anchor) == "shape");
        }
    }
}

TEST(TextureAnchor, TheTextureInUseIsAsItWasAfterTheShape) {
    TempDir dir;
    Image texture(6, 4, makeColor(90, 160, 30));
    texture.setPixel(1, 2, makeColor(250, 10, 10));
    ASSERT_TRUE(writeBmpFile(dir.file("t.bmp"), texture).ok());
    for (const char* colouring :
         {"", R"(, {"op": "colorize", "on": true})",
          R"(, {"op": "colorize", "on": true}, {"op": "color", "value": "#203040"})"}) {
        SCOPED_TRACE(colouring);
        const Recipe before = parsed(
            std::string(R"({"steps": [{"op": "texture", "file": "t.bmp"})") + colouring + "]}");
        const Recipe shape = parsed(
            R"({"steps": [{"op": "shape", "from": [5, 7], "to": [30, 30], "anchor": "shape"}]})");
        // One runner runs both recipes, so the texture state left by the first carries into the
        // second.
        RecipeRunner runner({dir.path(), 1});
        ASSERT_FALSE(runner.run(before));
        // Texture and settings captured just before the shape, to compare with after it.
        const Image bitmap = runner.editor().textures().TexBitmap();
        const Image colored = runner.editor().textures().TexColored();
        const RenderSettings settings = runner.editor().settings();
        ASSERT_FALSE(runner.run(shape));
        EXPECT_TRUE(sameImage(bitmap, runner.editor().textures().TexBitmap()));
        EXPECT_TRUE(sameImage(colored, runner.editor().textures().TexColored()));
        EXPECT_EQ(settings.SurfaceColor, runner.editor().settings().SurfaceColor);
        EXPECT_EQ(settings.ColorizeTexture, runner.editor().settings().ColorizeTexture);
        EXPECT_EQ(settings.UseTexture, runner.editor().settings().UseTexture);
    }
}

// ---- State sets written as files and as sprite sheets.

constexpr const char* kSheetRecipe = R"({
  "states": [
    {"name": "normal"},
    {"name": "hover", "gloss": 200},
    {"name": "pressed", "relief": "sunken"},
    {"name": "big", "depth": 9}
  ],
  "steps": [
    {"op": "new", "background": "#ffffff"},
    {"op": "shape", "from": [2, 2], "to": [31, 11], "depth": 3, "radius": 4},
    {"op": "save", "file": "b.bmp"}
  ]})";

// Four states at two scales give eight files; the normal state takes no state suffix.
TEST(StateFiles, EveryStateAtEveryScale) {
    TempDir dir;
    const RunResult r = runIn(dir, kSheetRecipe, {"--scales", "1,2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listFolder(dir.path()),
              (std::vector<std::string>{"b-big.bmp", "b-big@2x.bmp", "b-hover.bmp",
                                        "b-hover@2x.bmp", "b-pressed.bmp", "b-pressed@2x.bmp",
                                        "b.bmp", "b@2x.bmp", "r.json"}));
}

TEST(StateFiles, TheSheetHoldsEveryStateInEqualFramesLeftToRight) {
    TempDir files;
    // Separate files from a plain run give the expected frames.
    ASSERT_EQ(runIn(files, kSheetRecipe, {"--scales", "1,2"}).status, 0);
    TempDir sheets;
    const RunResult r = runIn(sheets, kSheetRecipe, {"--scales", "1,2", "--sheet"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With --sheet each scale gives one picture and two JSON files beside it, instead of a file
    // per state.
    EXPECT_EQ(
        listFolder(sheets.path()),
        (std::vector<std::string>{"b.atlas.json", "b.bmp", "b.sprites.json", "b@2x.atlas.json",
                                  "b@2x.bmp", "b@2x.sprites.json", "r.json"}));
    for (const char* suffix : {"", "@2x"}) {
        SCOPED_TRACE(suffix);
        const Image sheet = readBmp(sheets.file(std::string("b") + suffix + ".bmp"));
        std::vector<Image> frames;
        int width = 0;
        int height = 0;
        // States in recipe order: normal, hover, pressed, big.
        for (const char* state : {"", "-hover", "-pressed", "-big"}) {
            frames.push_back(readBmp(files.file(std::string("b") + state + suffix + ".bmp")));
            width = std::max(width, frames.back().width());
            height = std::max(height, frames.back().height());
        }
        // The "big" state's deeper edge grows its outline, so its frame is the largest.
        EXPECT_GT(frames[3].height(), frames[0].height());
        // Every frame is as wide and high as the largest state, and frames sit side by side.
        ASSERT_EQ(sheet.width(), 4 * width);
        ASSERT_EQ(sheet.height(), height);
        for (int f = 0; f < 4; ++f) {
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    // Where a frame is smaller than the largest, the sheet is white.
                    const ColorWord expected = x < frames[f].width() && y < frames[f].height()
                                                   ? frames[f].pixel(x, y)
                                                   : makeColor(255, 255, 255);
                    ASSERT_EQ(sheet.pixel(f * width + x, y), expected)
                        << "frame " << f << " at " << x << ", " << y;
                }
            }
        }
    }
}

// A sheet of a recipe with no states is refused with status 2 before anything is written.
TEST(StateFiles, SheetNeedsStates) {
    TempDir dir;
    const RunResult r = runIn(dir, kTwoSaves, {"--sheet"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--sheet needs a recipe with states"), std::string::npos) << r.err;
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.json"});
}

// panel.bmp is saved only in normal, field.bmp only in pressed and hover, and b.bmp in all three.
TEST(StateFiles, ASaveWithStatesIsWrittenInThoseOnly) {
    TempDir dir;
    const RunResult r =
        runIn(dir, R"({"states": [{"name": "normal"}, {"name": "hover", "gloss": 200},
        {"name": "pressed", "relief": "sunken"}],
        "steps": [{"op": "new", "background": "#ffffff"},
        {"op": "shape", "from": [2, 2], "to": [41, 21], "depth": 2, "area": "both"},
        {"op": "save", "file": "panel.bmp", "states": ["normal"]},
        {"op": "shape", "from": [6, 6], "to": [37, 17], "depth": 3, "radius": 4},
        {"op": "save", "file": "b.bmp"},
        {"op": "save", "file": "field.bmp", "states": ["pressed", "hover"]}]})",
              {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(listFolder(dir.path()),
              (std::vector<std::string>{"b-hover.bmp", "b-pressed.bmp", "b.bmp", "field-hover.bmp",
                                        "field-pressed.bmp", "panel.bmp", "r.json"}));
    // A skipped save changes nothing for the steps after it.
    EXPECT_EQ(fileBytes(dir.file("field-hover.bmp")), fileBytes(dir.file("b-hover.bmp")));
}

// A save limited to some states is refused together with --sheet, before anything is written.
TEST(StateFiles, ASaveWithStatesCannotGoIntoASheet) {
    TempDir dir;
    const RunResult r = runIn(dir, R"({"states": [{"name": "normal"}, {"name": "hover"}],
        "steps": [{"op": "shape", "from": [2, 2], "to": [41, 21]},
        {"op": "save", "file": "b.bmp", "states": ["hover"]}]})",
                              {"--sheet"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("step 1 (save): \"states\" and --sheet cannot be used together"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.json"});
}

// A failure while running gives status 1, unlike the 2 of refusals found before running, and is
// prefixed with the recipe, the state and the scale.
TEST(StateFiles, AFailureNamesTheStateAndScale) {
    TempDir dir;
    const RunResult r = runIn(dir, R"({"states": [{"name": "normal"}, {"name": "hover"}],
        "steps": [{"op": "save", "file": "e.png"}]})",
                              {"--scales", "2"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("r.json: state \"normal\" at scale 2: step 0 (save): "), std::string::npos)
        << r.err;
}

}  // namespace
}  // namespace quorix::cli
