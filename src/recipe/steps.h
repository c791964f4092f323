#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/color.h"
#include "recipe/limits.h"
#include "render/shape_parameters.h"

namespace quorix {

// The steps of a recipe as the reader gives them, the writer takes them and the runner runs them.

// The New command without the save prompt. `background` is nullopt for the word "surface": the
// colour the NewSurface menu item would take at that moment.
struct NewStep {
    std::optional<ColorWord> background = makeColor(128, 128, 128);

    friend bool operator==(const NewStep&, const NewStep&) = default;
};

// File names are as written in the recipe; the runner resolves relative ones.
struct OpenStep {
    std::string file;

    friend bool operator==(const OpenStep&, const OpenStep&) = default;
};

struct TextureStep {
    std::string file;

    friend bool operator==(const TextureStep&, const TextureStep&) = default;
};

struct ColorStep {
    ColorWord value = 0;

    friend bool operator==(const ColorStep&, const ColorStep&) = default;
};

struct ColorizeStep {
    bool on = false;

    friend bool operator==(const ColorizeStep&, const ColorizeStep&) = default;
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

    friend bool operator==(const ShapeStep&, const ShapeStep&) = default;
};

// Where a text, icon or mask op puts its outline, in document pixel coordinates.
enum class PlacementKind {
    Point,    // at (x1, y1): a text's first baseline starts, centres or ends there by its
              // alignment; an icon's top-left corner lies there at the SVG's own size
    Box,      // the pixels from (x1, y1) to (x2, y2), both included, x1 <= x2 and y1 <= y2: a
              // text is centred in it, an icon fills it
    Content,  // the content area of the last rectangle shape drawn (inside its slope and
              // stroke), where the text or icon is centred as in a box
};

struct Placement {
    PlacementKind kind = PlacementKind::Point;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    friend bool operator==(const Placement&, const Placement&) = default;
};

enum class LabelAlign { Left, Center, Right };

// A label lit as a shape: its outline is the coverage of its glyphs. Exactly one of `font` (a
// family name) and `fontFile` (a font file, as written) is not empty.
struct TextStep {
    std::string text;  // UTF-8, 1..kMaxLabelBytes bytes; a line feed starts a new line
    std::string font;
    std::string fontFile;
    int size = kDefaultLabelSize;  // pixels, 1..kMaxLabelSize
    bool bold = false;
    bool italic = false;
    LabelAlign align = LabelAlign::Left;
    // True: a family that is not installed is replaced by the closest one installed; false: the
    // step fails naming it.
    bool fontFallback = false;
    Placement place;
    ShapeParameters parameters;

    friend bool operator==(const TextStep&, const TextStep&) = default;
};

// An SVG picture lit as a shape: its outline is the coverage of its drawing. `place` is never
// Point with a size: at a point the icon takes the SVG's own size.
struct IconStep {
    std::string file;
    Placement place;
    ShapeParameters parameters;

    friend bool operator==(const IconStep&, const IconStep&) = default;
};

// A picture's alpha lit as a shape, its top-left pixel at (x, y).
struct MaskStep {
    std::string file;
    int x = 0;
    int y = 0;
    ShapeParameters parameters;

    friend bool operator==(const MaskStep&, const MaskStep&) = default;
};

struct UndoStep {
    friend bool operator==(const UndoStep&, const UndoStep&) = default;
};

struct RedoStep {
    friend bool operator==(const RedoStep&, const RedoStep&) = default;
};

// Sets the defaults of the shape keys for the shape steps that follow; the keys are applied
// while the recipe is read (see ShapeKeys), so the step does nothing when run.
struct DefaultsStep {
    friend bool operator==(const DefaultsStep&, const DefaultsStep&) = default;
};

struct SaveStep {
    std::string file;  // ends in .bmp, .png or .webp (any letter case)
    bool border = true;
    bool transparent = false;  // the transparent export; .png and .webp only
    // The nine-slice insets of the shapes drawn: NAME.json beside the picture, or for a name
    // ending in .9.png the picture as a nine-patch.
    bool nineSlice = false;
    // The names of the states of the recipe's state set in which the step writes its file, each
    // once; empty: every state. In the other states the step does nothing.
    std::vector<std::string> states{};

    friend bool operator==(const SaveStep&, const SaveStep&) = default;
};

// The steps that light a mask as a shape.
using OutlineStep = std::variant<TextStep, IconStep, MaskStep>;

using Step = std::variant<NewStep, OpenStep, TextureStep, ColorStep, ColorizeStep, ShapeStep,
                          UndoStep, RedoStep, SaveStep, DefaultsStep, TextStep, IconStep, MaskStep>;

// The name of a step's op as written in a recipe ("new", "shape", ...).
std::string_view opName(const Step& step);

// The shape parameters of a step that draws a lit shape (shape, text, icon, mask); nullptr for
// any other step. Styles, states and `defaults` apply to exactly these steps.
const ShapeParameters* drawnParameters(const Step& step);
ShapeParameters* drawnParameters(Step& step);
inline bool drawsShape(const Step& step) {
    return drawnParameters(step) != nullptr;
}

// The shape keys of a `defaults` step, a style or a state, each given or left out.
using ShapeKeys = ParameterOverrides;

// What a shape's settings (of any step that drawsShape) were made of: the defaults in force where it stands, its style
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

struct Recipe {
    // The steps as written, each shape's settings worked out without any state.
    std::vector<Step> steps;
    std::vector<NamedStyle> styles;
    // One entry per step that drawsShape, in order.
    std::vector<ShapeLayers> shapes;
    // Empty: no state set.
    std::vector<RecipeState> states;
};

// Step `index` of `recipe` as it runs in `state` (nullptr: as written, the shape's settings
// worked out from its layers). `shapeIndex` counts the steps before it that drawsShape.
Step stepInState(const Recipe& recipe, std::size_t index, std::size_t shapeIndex,
                 const RecipeState* state);

}  // namespace quorix
