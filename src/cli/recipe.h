#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/color.h"
#include "base/status.h"
#include "render/render_settings.h"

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

// One drag on the canvas from `from` to `to`, in document pixel coordinates, with the shape and
// surface windows' controls at the given positions. Every key left out takes the control's
// initial position, never the previous shape's value.
struct ShapeStep {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    ControlPositions controls;  // depth, radius, contrast, gloss, opacity, antialias
    bool innerArea = true;
    bool outerArea = false;
    bool raised = true;
    bool arched = true;
};

struct UndoStep {};

struct RedoStep {};

struct SaveStep {
    std::string file;  // ends in .bmp, .png or .webp (any letter case)
    bool border = true;
    bool transparent = false;  // the transparent export; .png and .webp only
    // The nine-slice insets of the last shape: NAME.json beside the picture, or for a name
    // ending in .9.png the picture as a nine-patch.
    bool nineSlice = false;
};

using Step = std::variant<NewStep, OpenStep, TextureStep, ColorStep, ColorizeStep, ShapeStep,
                          UndoStep, RedoStep, SaveStep>;

// The name of a step's op as written in a recipe ("new", "shape", ...).
std::string_view opName(const Step& step);

struct Recipe {
    std::vector<Step> steps;
};

// Parses and checks a whole recipe: strict JSON (no duplicate keys, comments or trailing text),
// the top-level object, every step's op, keys, types and ranges. On failure `recipe` is left
// as it was and the status names the step (counted from 0) and the key, as in
// "step 3 (shape): depth 1200 is out of range 0..999".
Status parseRecipe(std::string_view text, Recipe& recipe);

// Parses "#rrggbb" (hex digits in any letter case, red first).
std::optional<ColorWord> parseColor(std::string_view text);

}  // namespace quorix::cli
