/*
 * Checks how parseRecipe turns a recipe's JSON text into a Recipe: the keys and defaults of each
 * classic op, the colour words parseColor accepts, and a table of format errors with the exact
 * message each must give. A recipe that uses every key of the format is also changed one value at
 * a time to null, and each copy is parsed into a Recipe that already holds one undo step. In every
 * test, a refused parse must leave the caller's Recipe as it was, and a successful parse replaces
 * its steps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>
#include <vector>

#include "recipe/color_text.h"
#include "recipe/recipe_reader.h"

namespace quorix {
namespace {

// A recipe of one step given as the text of a JSON object.
std::string oneStep(const std::string& step) {
    return "{\"steps\": [" + step + "]}";
}

// Parses a one-step recipe and returns that step as type T. Failures are recorded with EXPECT and
// ADD_FAILURE instead of being asserted, so on a wrong count or a different op a default T{} is
// returned and the calling test still runs its own checks.
template <class T>
T parseOne(const std::string& step) {
    Recipe recipe;
    const Status s = parseRecipe(oneStep(step), recipe);
    EXPECT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(recipe.steps.size(), 1u);
    // Checked before std::get, which throws when the variant holds a different alternative.
    if (recipe.steps.size() != 1 || !std::holds_alternative<T>(recipe.steps[0])) {
        ADD_FAILURE() << "not the expected op: " << step;
        return T{};
    }
    return std::get<T>(recipe.steps[0]);
}

// A recipe that uses every key of the format at once, valid as it stands.
constexpr const char* kEveryKey = R"({
  "styles": {"s": {"depth": 2, "radius": 3, "area": "both", "relief": "sunken",
                   "profile": "bevel", "contrast": 40, "gloss": 50, "opacity": 90,
                   "antialias": false, "anchor": "shape"}},
  "states": [{"name": "normal"},
             {"name": "hover", "color": "#102030", "depth": 4, "radius": 5, "area": "outer",
              "relief": "raised", "profile": "arched", "contrast": 10, "gloss": 20,
              "opacity": 30, "antialias": true, "anchor": "picture",
              "styles": {"s": {"gloss": 7}}}],
  "steps": [
    {"op": "new", "background": "#ffffff"},
    {"op": "open", "file": "in.bmp"},
    {"op": "texture", "file": "t.bmp"},
    {"op": "color", "value": "#3070c0"},
    {"op": "colorize", "on": true},
    {"op": "defaults", "depth": 2, "radius": 3, "area": "inner", "relief": "raised",
     "profile": "arched", "contrast": 40, "gloss": 50, "opacity": 90, "antialias": true,
     "anchor": "picture"},
    {"op": "shape", "from": [1, 2], "to": [30, 40], "style": "s", "depth": 2, "radius": 3,
     "area": "frame", "relief": "sunken", "profile": "bevel", "contrast": 40, "gloss": 50,
     "opacity": 90, "antialias": false, "anchor": "shape"},
    {"op": "undo"},
    {"op": "redo"},
    {"op": "save", "file": "out.png", "border": false, "transparent": true, "nine_slice": true}
  ]})";

// Calls `visit` with the JSON pointer of every value inside `json` (the whole document aside).
void forEachValue(const nlohmann::json& json, const nlohmann::json::json_pointer& at,
                  const std::function<void(const nlohmann::json::json_pointer&)>& visit) {
    // Walks depth first: each object member or array element is visited before its own children,
    // with the pointer built by appending the key or index to `at`. Scalars have no children and
    // end the walk, and the root passed in is never visited itself.
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            visit(at / key);
            forEachValue(value, at / key, visit);
        }
    } else if (json.is_array()) {
        // Array elements are reached by index, which gives pointers such as /steps/6/from/1.
        for (std::size_t i = 0; i < json.size(); ++i) {
            visit(at / i);
            forEachValue(json[i], at / i, visit);
        }
    }
}

// null is no object, array, string, number or truth value: in place of any value of the format,
// at any depth, it is a format error that shows the null, as any value of the wrong type is.
TEST(RecipeParse, NullInPlaceOfAnyValueIsAFormatError) {
    // Parses the text with nlohmann::json to get a tree whose values can be replaced one at a
    // time. The unchanged recipe is accepted first, so any later refusal comes from the null.
    const nlohmann::json valid = nlohmann::json::parse(kEveryKey);
    Recipe recipe;
    const Status s = parseRecipe(kEveryKey, recipe);
    ASSERT_TRUE(s.ok()) << s.message();
    std::vector<std::string> checked;
    forEachValue(valid, nlohmann::json::json_pointer(),
                 [&](const nlohmann::json::json_pointer& at) {
                     if (at.back() == "op")
                         return;  // an op's word, checked by its own rows below
                     // Each visit works on a fresh copy, so exactly one value is null per parse.
                     // That value may be a key's value, an array element such as /states/1, or a
                     // whole section such as /steps.
                     nlohmann::json changed = valid;
                     changed[at] = nullptr;
                     Recipe kept;
                     // The kept recipe starts with one undo step; after the refused parse it must
                     // still hold only that step.
                     kept.steps.emplace_back(UndoStep{});
                     // dump() writes the changed tree back to compact JSON text for the reader.
                     const Status r = parseRecipe(changed.dump(), kept);
                     EXPECT_FALSE(r.ok()) << at.to_string();
                     // Only the word null is looked for, because the wording around it depends on
                     // where the null is.
                     EXPECT_NE(r.message().find("null"), std::string::npos)
                         << at.to_string() << ": " << r.message();
                     EXPECT_EQ(kept.steps.size(), 1u) << at.to_string();
                     checked.push_back(at.to_string());
                 });
    // The top level's keys, the members of arrays and the keys nested deepest were among them.
    for (const char* at : {"/styles", "/states", "/steps", "/styles/s/anchor", "/states/1",
                           "/states/1/styles", "/states/1/styles/s/gloss", "/steps/6/from/1",
                           "/steps/9/nine_slice", "/steps/0/background"}) {
        // The spot checks name positions the walk must reach. These include the top-level
        // sections, an element of the states array, keys two and three levels deep, the second
        // coordinate of the shape's from at /steps/6, and the save step's last key at /steps/9.
        EXPECT_NE(std::find(checked.begin(), checked.end(), at), checked.end()) << at;
    }
    // A null op word, skipped above, and each top-level section set to null must use the same
    // phrase, "got null", as other values of the wrong type.
    for (const char* recipeText :
         {R"({"steps": [{"op": null}]})", R"({"steps": null})", R"({"steps": [], "styles": null})",
          R"({"steps": [], "states": null})"}) {
        Recipe kept;
        const Status r = parseRecipe(recipeText, kept);
        EXPECT_FALSE(r.ok()) << recipeText;
        EXPECT_NE(r.message().find("got null"), std::string::npos) << r.message();
    }
}

// Only from and to are given, so every parameter below is the reader's default. The default area
// is the inner area alone, the same as the word "inner".
TEST(RecipeParse, ShapeDefaultsAreTheControlsInitialPositions) {
    const ShapeStep s = parseOne<ShapeStep>(R"({"op": "shape", "from": [1, 2], "to": [30, 40]})");
    EXPECT_EQ(s.x1, 1);
    EXPECT_EQ(s.y1, 2);
    EXPECT_EQ(s.x2, 30);
    EXPECT_EQ(s.y2, 40);
    EXPECT_EQ(s.parameters.depth(), 6);
    EXPECT_EQ(s.parameters.radius(), 0);
    EXPECT_EQ(s.parameters.contrast(), 45);
    EXPECT_EQ(s.parameters.gloss(), 0);
    EXPECT_EQ(s.parameters.opacity(), 100);
    EXPECT_TRUE(s.parameters.antiAlias());
    EXPECT_TRUE(s.parameters.innerArea());
    EXPECT_FALSE(s.parameters.outerArea());
    EXPECT_EQ(s.parameters.relief(), Relief::Raised);
    EXPECT_EQ(s.parameters.profile(), Profile::Arched);
}

TEST(RecipeParse, ShapeTakesEveryKey) {
    // Values sit at the ends of their ranges: coordinates at ±1000000, depth 999, gloss 255 and
    // opacity 0. A shape's from need not be its top-left corner: x2 of -1000000 is below x1 of -5
    // and is read as given.
    const ShapeStep s = parseOne<ShapeStep>(
        R"({"op": "shape", "from": [-5, 1000000], "to": [-1000000, 7], "depth": 999,
            "radius": 12, "area": "frame", "relief": "sunken", "profile": "bevel",
            "contrast": 90, "gloss": 255, "opacity": 0, "antialias": false})");
    EXPECT_EQ(s.x1, -5);
    EXPECT_EQ(s.y1, 1000000);
    EXPECT_EQ(s.x2, -1000000);
    EXPECT_EQ(s.y2, 7);
    EXPECT_EQ(s.parameters.depth(), 999);
    EXPECT_EQ(s.parameters.radius(), 12);
    EXPECT_EQ(s.parameters.contrast(), 90);
    EXPECT_EQ(s.parameters.gloss(), 255);
    EXPECT_EQ(s.parameters.opacity(), 0);
    EXPECT_FALSE(s.parameters.antiAlias());
    EXPECT_FALSE(s.parameters.innerArea());
    EXPECT_FALSE(s.parameters.outerArea());
    EXPECT_EQ(s.parameters.relief(), Relief::Sunken);
    EXPECT_EQ(s.parameters.profile(), Profile::Bevel);
}

// The area word sets two independent flags: "frame" sets neither, "inner" and "outer" set one
// each, and "both" sets the two.
TEST(RecipeParse, AreaWordsSetBothFlags) {
    struct Row {
        const char* word;
        bool inner, outer;
    };
    for (const Row& row : {Row{"frame", false, false}, Row{"inner", true, false},
                           Row{"outer", false, true}, Row{"both", true, true}}) {
        const ShapeStep s = parseOne<ShapeStep>(
            std::string(R"({"op": "shape", "from": [0, 0], "to": [9, 9], "area": ")") + row.word +
            "\"}");
        EXPECT_EQ(s.parameters.innerArea(), row.inner) << row.word;
        EXPECT_EQ(s.parameters.outerArea(), row.outer) << row.word;
    }
}

TEST(RecipeParse, NewBackground) {
    // Without a background the new canvas is grey 128,128,128. Hex digits are read in either case,
    // so FfA0c1 gives 255,160,193. "surface" is accepted but gives a background that tests false,
    // so it carries no colour.
    EXPECT_EQ(parseOne<NewStep>(R"({"op": "new"})").background, makeColor(128, 128, 128));
    EXPECT_EQ(parseOne<NewStep>(R"({"op": "new", "background": "#FfA0c1"})").background,
              makeColor(255, 160, 193));
    EXPECT_FALSE(parseOne<NewStep>(R"({"op": "new", "background": "surface"})").background);
}

TEST(RecipeParse, OtherOps) {
    EXPECT_EQ(parseOne<OpenStep>(R"({"op": "open", "file": "in/a.bmp"})").file, "in/a.bmp");
    EXPECT_EQ(parseOne<TextureStep>(R"({"op": "texture", "file": "t.jpg"})").file, "t.jpg");
    EXPECT_EQ(parseOne<ColorStep>(R"({"op": "color", "value": "#3070c0"})").value,
              makeColor(0x30, 0x70, 0xc0));
    EXPECT_TRUE(parseOne<ColorizeStep>(R"({"op": "colorize", "on": true})").on);
    EXPECT_FALSE(parseOne<ColorizeStep>(R"({"op": "colorize", "on": false})").on);
    parseOne<UndoStep>(R"({"op": "undo"})");
    parseOne<RedoStep>(R"({"op": "redo"})");
    const SaveStep save = parseOne<SaveStep>(R"({"op": "save", "file": "out.png"})");
    EXPECT_EQ(save.file, "out.png");
    // save's border is true when the key is left out.
    EXPECT_TRUE(save.border);
    EXPECT_FALSE(parseOne<SaveStep>(R"({"op": "save", "file": "o.bmp", "border": false})").border);
}

// opName gives back the word each op was written with, and the steps keep the order of the array.
TEST(RecipeParse, StepsKeepTheirOrderAndOpNames) {
    Recipe recipe;
    ASSERT_TRUE(parseRecipe(R"({"steps": [{"op": "new"}, {"op": "undo"}, {"op": "redo"},
        {"op": "shape", "from": [0, 0], "to": [1, 1]}, {"op": "save", "file": "x.bmp"},
        {"op": "open", "file": "y"}, {"op": "texture", "file": "z"},
        {"op": "color", "value": "#000000"}, {"op": "colorize", "on": true}]})",
                            recipe)
                    .ok());
    std::string names;
    for (const Step& step : recipe.steps)
        names += std::string(opName(step)) + " ";
    EXPECT_EQ(names, "new undo redo shape save open texture color colorize ");
}

TEST(RecipeParse, EmptyStepListIsARecipe) {
    Recipe recipe;
    recipe.steps.push_back(UndoStep{});
    // A successful parse replaces the steps already in the recipe, so the earlier undo is gone.
    ASSERT_TRUE(parseRecipe(R"({"steps": []})", recipe).ok());
    EXPECT_TRUE(recipe.steps.empty());
}

TEST(RecipeParse, ColourWords) {
    EXPECT_EQ(parseColor("#80a0c0"), makeColor(128, 160, 192));
    EXPECT_EQ(parseColor("#80A0C0"), makeColor(128, 160, 192));
    EXPECT_EQ(parseColor("#000000"), makeColor(0, 0, 0));
    EXPECT_EQ(parseColor("#ffffff"), makeColor(255, 255, 255));
    // A colour must be exactly '#' followed by six hex digits. Each bad word breaks this one way:
    // empty, no '#', a "0x" prefix, a sign, a space, too few or too many digits, a non-hex digit,
    // or a colour name.
    for (const char* bad : {"", "#", "80a0c0", "#80a0c", "#80a0c00", "#80a0cg", "#80 0c0",
                            "0x80a0c0", "#-80a0c", "red"}) {
        EXPECT_FALSE(parseColor(bad)) << bad;
    }
}

// Every kind of format error, with the message it must give: the step, its op and the key.
struct FormatErrorRow {
    const char* name;
    const char* recipe;
    const char* message;  // the whole message, or its start when it ends in "..."
};

// Rows cover text the JSON reader refuses, including numbers too large to hold and duplicate keys,
// which are refused rather than letting one value win. They also cover the shape of the top level
// and of each step, unknown ops and keys, missing keys, wrong types and out-of-range values.
// Integer keys take only JSON integers, so 2.0 and 1e2 are refused, the latter shown as 100.0. A
// value too large for a signed 64-bit integer is shown as 9223372036854775807, and -4294967296 is
// shown in full. "surface" is accepted for background but not for color's value.
const FormatErrorRow kFormatErrors[] = {
    {"not json", R"({"steps": [)", "not valid JSON: ..."},
    {"trailing garbage", R"({"steps": []} x)", "not valid JSON: ..."},
    {"second document", R"({"steps": []} {"steps": []})", "not valid JSON: ..."},
    {"comment", R"({"steps": [] /* no */})", "not valid JSON: ..."},
    {"single quotes", R"({'steps': []})", "not valid JSON: ..."},
    {"trailing comma", R"({"steps": [{"op": "undo"},]})", "not valid JSON: ..."},
    {"empty text", "", "not valid JSON: ..."},
    // Found by fuzzing: a number too large for any type is reported, not thrown.
    {"number overflow", "999999999E0999999999E04", "not valid JSON: number overflow ..."},
    {"overflowing depth",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "depth": 1e999}]})",
     "not valid JSON: number overflow ..."},
    {"duplicate top key", R"({"steps": [], "steps": []})",
     "not valid JSON: the key \"steps\" appears twice in one object"},
    {"duplicate step key",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "depth": 3, "depth": 4}]})",
     "not valid JSON: the key \"depth\" appears twice in one object"},
    {"duplicate op", R"({"steps": [{"op": "undo", "op": "undo"}]})",
     "not valid JSON: the key \"op\" appears twice in one object"},
    {"top level array", R"([{"op": "undo"}])",
     "the recipe must be an object {\"steps\": [...]}, got [{\"op\":\"undo\"}]"},
    {"unknown top key", R"({"steps": [], "version": 1})",
     "unknown key \"version\" at the top level (allowed: steps, styles, states)"},
    {"no steps", R"({})", "steps is required at the top level"},
    {"steps not array", R"({"steps": {"op": "undo"}})", "steps must be an array of steps, ..."},
    {"step not object", R"({"steps": [{"op": "undo"}, "undo"]})",
     "step 1: a step must be an object, got \"undo\""},
    {"no op", R"({"steps": [{"file": "a.bmp"}]})", "step 0: op is required"},
    {"op not string", R"({"steps": [{"op": 3}]})", "step 0: op must be a string, got 3"},
    {"unknown op", R"({"steps": [{"op": "undo"}, {"op": "erase"}]})",
     "step 1: unknown op \"erase\" (known: new, open, texture, color, colorize, shape, text, "
     "icon, mask, defaults, undo, redo, save)"},
    {"redo takes no keys", R"({"steps": [{"op": "redo", "steps": 2}]})",
     "step 0 (redo): unknown key \"steps\" (allowed: none)"},
    {"op case matters", R"({"steps": [{"op": "Shape", "from": [0, 0], "to": [1, 1]}]})",
     "step 0: unknown op \"Shape\"..."},
    {"unknown key", R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "dept": 3}]})",
     "step 0 (shape): unknown key \"dept\" (allowed: from, to, style, depth, radius, area, "
     "relief, profile, contrast, gloss, opacity, antialias, anchor, light, color, light_elevation, "
     "radius_top_left, radius_top_right, radius_bottom_right, radius_bottom_left, "
     "outline_width, outline_color, outline_place, "
     "shadow_x, shadow_y, shadow_blur, shadow_spread, shadow_color, shadow_opacity, "
     "inner_shadow_x, inner_shadow_y, inner_shadow_blur, inner_shadow_spread, inner_shadow_color, "
     "inner_shadow_opacity, glow_size, glow_color, glow_opacity, ring_gap, ring_width, "
     "ring_color)"},
    {"key for undo", R"({"steps": [{"op": "undo", "count": 2}]})",
     "step 0 (undo): unknown key \"count\" (allowed: none)"},
    {"key of another op", R"({"steps": [{"op": "new", "file": "a.bmp"}]})",
     "step 0 (new): unknown key \"file\" (allowed: background)"},
    {"missing from", R"({"steps": [{"op": "shape", "to": [1, 1]}]})",
     "step 0 (shape): from is required"},
    {"missing to", R"({"steps": [{"op": "shape", "from": [1, 1]}]})",
     "step 0 (shape): to is required"},
    {"missing file", R"({"steps": [{"op": "open"}]})", "step 0 (open): file is required"},
    {"missing texture file", R"({"steps": [{"op": "texture"}]})",
     "step 0 (texture): file is required"},
    {"missing save file", R"({"steps": [{"op": "save", "border": true}]})",
     "step 0 (save): file is required"},
    {"missing value", R"({"steps": [{"op": "color"}]})", "step 0 (color): value is required"},
    {"missing on", R"({"steps": [{"op": "colorize"}]})", "step 0 (colorize): on is required"},
    {"float for integer",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "depth": 1.5}]})",
     "step 0 (shape): depth must be an integer, got 1.5"},
    {"whole float for integer",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "gloss": 2.0}]})",
     "step 0 (shape): gloss must be an integer, got 2.0"},
    {"exponent for integer",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "radius": 1e2}]})",
     "step 0 (shape): radius must be an integer, got 100.0"},
    {"boolean for integer",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "opacity": true}]})",
     "step 0 (shape): opacity must be an integer, got true"},
    {"string for integer",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "contrast": "45"}]})",
     "step 0 (shape): contrast must be an integer, got \"45\""},
    {"integer for boolean",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "antialias": 1}]})",
     "step 0 (shape): antialias must be true or false, got 1"},
    {"string for boolean", R"({"steps": [{"op": "colorize", "on": "true"}]})",
     "step 0 (colorize): on must be true or false, got \"true\""},
    {"null for boolean", R"({"steps": [{"op": "save", "file": "a.bmp", "border": null}]})",
     "step 0 (save): border must be true or false, got null"},
    {"depth too large",
     R"({"steps": [{"op": "new"}, {"op": "undo"}, {"op": "undo"},
                  {"op": "shape", "from": [0, 0], "to": [1, 1], "depth": 1200}]})",
     "step 3 (shape): depth 1200 is out of range 0..999"},
    {"depth negative", R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "depth": -1}]})",
     "step 0 (shape): depth -1 is out of range 0..999"},
    {"radius too large",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "radius": 1000}]})",
     "step 0 (shape): radius 1000 is out of range 0..999"},
    {"contrast too large",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "contrast": 91}]})",
     "step 0 (shape): contrast 91 is out of range 0..90"},
    {"gloss too large",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "gloss": 256}]})",
     "step 0 (shape): gloss 256 is out of range 0..255"},
    {"opacity too large",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "opacity": 101}]})",
     "step 0 (shape): opacity 101 is out of range 0..100"},
    {"huge unsigned",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "depth": 18446744073709551615}]})",
     "step 0 (shape): depth 9223372036854775807 is out of range 0..999"},
    {"beyond 32 bits",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "gloss": -4294967296}]})",
     "step 0 (shape): gloss -4294967296 is out of range 0..255"},
    {"coordinate too large", R"({"steps": [{"op": "shape", "from": [1000001, 0], "to": [1, 1]}]})",
     "step 0 (shape): from x 1000001 is out of range -1000000..1000000"},
    {"coordinate too small", R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, -1000001]}]})",
     "step 0 (shape): to y -1000001 is out of range -1000000..1000000"},
    {"point of three", R"({"steps": [{"op": "shape", "from": [0, 0, 0], "to": [1, 1]}]})",
     "step 0 (shape): from must be a point [x, y] of two integers, got [0,0,0]"},
    {"point of one", R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1]}]})",
     "step 0 (shape): to must be a point [x, y] of two integers, got [1]"},
    {"point of floats", R"({"steps": [{"op": "shape", "from": [0.5, 0], "to": [1, 1]}]})",
     "step 0 (shape): from must be a point [x, y] of two integers, got [0.5,0]"},
    {"point as object", R"({"steps": [{"op": "shape", "from": {"x": 0, "y": 0}, "to": [1, 1]}]})",
     "step 0 (shape): from must be a point [x, y] of two integers, ..."},
    {"unknown area",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "area": "inside"}]})",
     "step 0 (shape): area must be one of \"frame\", \"inner\", \"outer\", \"both\", got "
     "\"inside\""},
    {"unknown relief",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "relief": "Raised"}]})",
     "step 0 (shape): relief must be one of \"raised\", \"sunken\", got \"Raised\""},
    {"profile as number",
     R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1, 1], "profile": 1}]})",
     "step 0 (shape): profile must be one of \"arched\", \"bevel\", got 1"},
    {"short colour", R"({"steps": [{"op": "new", "background": "#fff"}]})",
     "step 0 (new): background must be a colour \"#rrggbb\" or \"surface\", got \"#fff\""},
    {"colour name", R"({"steps": [{"op": "color", "value": "blue"}]})",
     "step 0 (color): value must be a colour \"#rrggbb\", got \"blue\""},
    {"surface as colour value", R"({"steps": [{"op": "color", "value": "surface"}]})",
     "step 0 (color): value must be a colour \"#rrggbb\", got \"surface\""},
    {"colour as number", R"({"steps": [{"op": "color", "value": 16777215}]})",
     "step 0 (color): value must be a colour \"#rrggbb\", got 16777215"},
    {"colour not hex", R"({"steps": [{"op": "new", "background": "#12345g"}]})",
     "step 0 (new): background must be a colour ..."},
    {"empty file", R"({"steps": [{"op": "save", "file": ""}]})",
     "step 0 (save): file must not be empty"},
    {"file not string", R"({"steps": [{"op": "open", "file": ["a.bmp"]}]})",
     "step 0 (open): file must be a file name, got [\"a.bmp\"]"},
    {"error after good steps",
     R"({"steps": [{"op": "save", "file": "a.bmp"}, {"op": "new"}, {"op": "undo", "x": 1}]})",
     "step 2 (undo): unknown key \"x\" (allowed: none)"},
};

// Parameterised fixture with one instance per row of kFormatErrors.
class RecipeFormatError : public ::testing::TestWithParam<FormatErrorRow> {};

TEST_P(RecipeFormatError, IsRefusedWithItsMessage) {
    const FormatErrorRow& row = GetParam();
    Recipe recipe;
    // The recipe already holds one undo step, so the checks after the message can tell that the
    // refused parse left it alone.
    recipe.steps.push_back(UndoStep{});
    const Status s = parseRecipe(row.recipe, recipe);
    ASSERT_FALSE(s.ok());
    const std::string expected = row.message;
    // Rows ending in "..." give only a prefix, for messages whose tail is left unspecified.
    if (expected.ends_with("...")) {
        EXPECT_TRUE(s.message().starts_with(expected.substr(0, expected.size() - 3)))
            << s.message();
    } else {
        EXPECT_EQ(s.message(), expected);
    }
    // A refused recipe leaves the caller's recipe as it was.
    ASSERT_EQ(recipe.steps.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<UndoStep>(recipe.steps[0]));
}

// Row names become test names, with every character other than a letter or digit turned into '_',
// as gtest requires.
INSTANTIATE_TEST_SUITE_P(All, RecipeFormatError, ::testing::ValuesIn(kFormatErrors),
                         [](const ::testing::TestParamInfo<FormatErrorRow>& param) {
                             std::string name = param.param.name;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace quorix
