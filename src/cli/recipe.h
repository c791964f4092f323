#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/color.h"
#include "base/status.h"
#include "render/shape_parameters.h"

namespace quorix::cli {

// Coordinates of a recipe lie within +-kMaxRecipeCoordinate. Even scaled by kMaxScale and with
// the far corner's kMaxScale - 1 added they stay well inside the range that the rasteriser
// accepts, so no geometry arithmetic can overflow 32 bits.
constexpr int kMaxRecipeCoordinate = 1'000'000;
constexpr int kMaxScale = 8;

// The New command without the save prompt. `background` is nullopt for the word "surface": the
// colour the NewSurface menu item would take at that moment.
struct NewStep {
    std::optional<ColorWord> background = makeColor(128, 128, 128);
};

// File names are as written in the recipe; the runner resolves relative ones.
struct OpenStep {
    std::string file;
};

struct TextureStep {
    std::string file;
};

struct ColorStep {
    ColorWord value = 0;
};

struct ColorizeStep {
    bool on = false;
};

// One drag on the canvas from `from` to `to`, in document pixel coordinates, with the shape's
// parameters. Every key left out takes the control's initial position, never the previous
// shape's value.
struct ShapeStep {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    ShapeParameters parameters;
};

struct UndoStep {};

struct RedoStep {};

// Sets the defaults of the shape keys for the shape steps that follow; the keys are applied
// while the recipe is read (see ShapeKeys), so the step does nothing when run.
struct DefaultsStep {};

struct SaveStep {
    std::string file;  // ends in .bmp, .png or .webp (any letter case)
    bool border = true;
    bool transparent = false;  // the transparent export; .png and .webp only
    // The nine-slice insets of the last shape: NAME.json beside the picture, or for a name
    // ending in .9.png the picture as a nine-patch.
    bool nineSlice = false;
};

using Step = std::variant<NewStep, OpenStep, TextureStep, ColorStep, ColorizeStep, ShapeStep,
                          UndoStep, RedoStep, SaveStep, DefaultsStep>;

// The name of a step's op as written in a recipe ("new", "shape", ...).
std::string_view opName(const Step& step);

// The shape keys of a `defaults` step, a style or a state, each given or left out.
using ShapeKeys = ParameterOverrides;

// What a shape step's settings were made of: the defaults in force where it stands, its style
// (an index into Recipe::styles) and its own keys.
struct ShapeLayers {
    ShapeKeys defaults;
    std::optional<std::size_t> style;
    ShapeKeys own;
};

struct NamedStyle {
    std::string name;
    ShapeKeys keys;
};

// One state of a state set: the recipe with every `color` step's value replaced by `color`,
// `all` set over every shape's keys, and `styles` over the keys of the shapes of those styles.
struct RecipeState {
    std::string name;  // "normal" keeps the plain file names; others add "-name"
    std::optional<ColorWord> color;
    ShapeKeys all;
    std::vector<std::pair<std::size_t, ShapeKeys>> styles;  // style index, keys
};

constexpr std::size_t kMaxStates = 16;

struct Recipe {
    // The steps as written, each shape's settings worked out without any state.
    std::vector<Step> steps;
    std::vector<NamedStyle> styles;
    // One entry per shape step, in order.
    std::vector<ShapeLayers> shapes;
    // Empty: no state set.
    std::vector<RecipeState> states;
};

// Step `index` of `recipe` as it runs in `state` (nullptr: as written, the shape's settings
// worked out from its layers). `shapeIndex` counts the shape steps before it.
Step stepInState(const Recipe& recipe, std::size_t index, std::size_t shapeIndex,
                 const RecipeState* state);

// Parses and checks a whole recipe: strict JSON (no duplicate keys, comments or trailing text),
// the top-level object, every step's op, keys, types and ranges. On failure `recipe` is left
// as it was and the status names the step (counted from 0) and the key, as in
// "step 3 (shape): depth 1200 is out of range 0..999".
Status parseRecipe(std::string_view text, Recipe& recipe);

// Parses "#rrggbb" (hex digits in any letter case, red first).
std::optional<ColorWord> parseColor(std::string_view text);

}  // namespace quorix::cli
