#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "base/color.h"

namespace quorix {

// Every setting that decides how a dragged rectangle becomes a shaded shape, declared once in
// shapeParameterTable(): the recipe reader and writer, the tool windows, the journal and the
// documentation all loop over the table.
enum class ShapeParameter {
    Depth,
    Radius,
    Area,
    Relief,
    Profile,
    Contrast,
    Gloss,
    Opacity,
    AntiAlias,
    Anchor,
    Light,

    // A shape's own colour.
    OwnColor,
    // Looks on the shape itself: the light's height, one radius per corner and an outline.
    LightElevation,
    RadiusTopLeft,
    RadiusTopRight,
    RadiusBottomRight,
    RadiusBottomLeft,
    OutlineWidth,
    OutlineColor,
    OutlinePlace,
    // Looks outside the shape: a drop shadow beneath it, an inner shadow inside its outline, an
    // outer glow and a focus ring. Each is off at its initial values (opacity 0, ring width 0).
    ShadowX,
    ShadowY,
    ShadowBlur,
    ShadowSpread,
    ShadowColor,
    ShadowOpacity,
    InnerShadowX,
    InnerShadowY,
    InnerShadowBlur,
    InnerShadowSpread,
    InnerShadowColor,
    InnerShadowOpacity,
    GlowSize,
    GlowColor,
    GlowOpacity,
    RingGap,
    RingWidth,
    RingColor,
};
inline constexpr std::size_t kShapeParameterCount = 38;

// How a parameter is written in a recipe: an integer within a range, one of a few words (its
// value is the word's index), a switch (true or false: 1 or 0), or a colour "#rrggbb" (its
// value is a ColorWord; kNoColor for a colour left out).
enum class ParameterKind { Integer, Word, Switch, Color };

// The value of a Color parameter that names no colour.
inline constexpr int kNoColor = -1;

// The control that sets a parameter in the window.
enum class ParameterControl {
    None,            // recipes only
    Spinner,         // a labelled spin box in the shape window
    TrackBar,        // a labelled track bar in the surface window, its value shown beside it
    PictureButtons,  // a bar of picture buttons in the shape window, one per word
    MenuSwitch,      // a checkable item of the settings menu
    EffectSpinner,   // a labelled spin box in the effects window
    EffectColor,     // a colour button in the effects window, opening the colour dialog
    EffectWords,     // a labelled list of the words in the effects window
};

// One of a word parameter's words, with the caption of its button in the window.
struct ParameterWord {
    std::string_view key;
    std::string_view caption;
};

struct ShapeParameterRow {
    ShapeParameter parameter;
    std::string_view key;  // as written in a recipe
    ParameterKind kind;
    int minimum;  // Integer: the range a recipe and the control accept; otherwise that of the kind
    int maximum;
    std::span<const ParameterWord> words;  // Word only
    int initial;                           // the control's initial position
    bool scales;                           // multiplied by a run's --scale with the picture
    ParameterControl control;
    // The caption of the control in the window (the source text of its translation), empty for
    // a parameter without a control. The window translates it in the context
    // "ShapeParameter".
    std::string_view caption;
    // A tick of a track bar every this many steps.
    int tickInterval = 0;
    // False: a recipe export leaves the key out while it holds its initial value, so that the
    // export of a shape that does not use it carries no key for it.
    bool exportedAtInitial = true;
    // The tool tip of the control (the source text of its translation, in the context
    // "ShapeParameter"), empty for none.
    std::string_view toolTip = {};
};

// The rows in the order of ShapeParameter.
std::span<const ShapeParameterRow, kShapeParameterCount> shapeParameterTable();
const ShapeParameterRow& parameterRow(ShapeParameter parameter);

enum class ShapeArea { Frame, Inner, Outer, Both };
enum class Relief { Raised, Sunken };
enum class Profile { Arched, Bevel };
// Where a texture's texel (0, 0) lies: on the picture's origin or on the outline's top-left
// corner.
enum class TextureAnchor { Picture, Shape };
// Where an outline's stroke lies: within the outline, across it (half each side) or beyond it.
enum class OutlinePlace { Inside, Centered, Outside };
// The corners in the order of their parameters, clockwise from the top left.
enum class Corner { TopLeft, TopRight, BottomRight, BottomLeft };
// The initial elevation: its light vectors are the fixed ones 0.28 pi and 0.14 pi from the
// viewing axis (39.6 degrees up, rounded), to the last bit (see render_settings.h).
inline constexpr int kDefaultLightElevation = 40;

// A value for each row of the table, starting at the rows' initial values. Values are not
// clamped: a shape drawn at a larger scale holds depths and radii beyond the controls' range.
class ShapeParameters {
  public:
    ShapeParameters();
    // The initial values with those listed set.
    static ShapeParameters with(std::initializer_list<std::pair<ShapeParameter, int>> values);

    int operator[](ShapeParameter parameter) const {
        return values_[static_cast<std::size_t>(parameter)];
    }
    void set(ShapeParameter parameter, int value) {
        values_[static_cast<std::size_t>(parameter)] = value;
    }

    int depth() const { return (*this)[ShapeParameter::Depth]; }
    int radius() const { return (*this)[ShapeParameter::Radius]; }
    ShapeArea area() const { return static_cast<ShapeArea>((*this)[ShapeParameter::Area]); }
    bool innerArea() const { return area() == ShapeArea::Inner || area() == ShapeArea::Both; }
    bool outerArea() const { return area() == ShapeArea::Outer || area() == ShapeArea::Both; }
    Relief relief() const { return static_cast<Relief>((*this)[ShapeParameter::Relief]); }
    Profile profile() const { return static_cast<Profile>((*this)[ShapeParameter::Profile]); }
    int contrast() const { return (*this)[ShapeParameter::Contrast]; }
    int gloss() const { return (*this)[ShapeParameter::Gloss]; }
    int opacity() const { return (*this)[ShapeParameter::Opacity]; }
    bool antiAlias() const { return (*this)[ShapeParameter::AntiAlias] != 0; }
    TextureAnchor anchor() const {
        return static_cast<TextureAnchor>((*this)[ShapeParameter::Anchor]);
    }
    // The direction the light comes from, in degrees counterclockwise from the right: 135 is
    // the upper left.
    int light() const { return (*this)[ShapeParameter::Light]; }
    // The colour the shape is painted in instead of the surface colour; nullopt: the surface
    // colour.
    std::optional<ColorWord> ownColor() const {
        const int value = (*this)[ShapeParameter::OwnColor];
        return value == kNoColor ? std::nullopt : std::optional(static_cast<ColorWord>(value));
    }
    // The height of the light above the picture's plane in degrees, 0..90.
    int lightElevation() const { return (*this)[ShapeParameter::LightElevation]; }
    // A corner's own radius; negative: the same as radius().
    int cornerRadius(Corner corner) const {
        return (*this)[static_cast<ShapeParameter>(static_cast<int>(ShapeParameter::RadiusTopLeft) +
                                                   static_cast<int>(corner))];
    }
    int outlineWidth() const { return (*this)[ShapeParameter::OutlineWidth]; }
    ColorWord outlineColor() const {
        return static_cast<ColorWord>((*this)[ShapeParameter::OutlineColor]);
    }
    OutlinePlace outlinePlace() const {
        return static_cast<OutlinePlace>((*this)[ShapeParameter::OutlinePlace]);
    }

    void setArea(ShapeArea area) { set(ShapeParameter::Area, static_cast<int>(area)); }
    void setArea(bool inner, bool outer);
    void setRelief(Relief relief) { set(ShapeParameter::Relief, static_cast<int>(relief)); }
    void setProfile(Profile profile) { set(ShapeParameter::Profile, static_cast<int>(profile)); }

    friend bool operator==(const ShapeParameters&, const ShapeParameters&) = default;

  private:
    std::array<int, kShapeParameterCount> values_;
};

// Some parameters given, the rest left out: the keys of a `defaults` step, a style, a state or a
// shape step's own keys.
class ParameterOverrides {
  public:
    bool has(ShapeParameter parameter) const { return given_[static_cast<std::size_t>(parameter)]; }
    int operator[](ShapeParameter parameter) const {
        return values_[static_cast<std::size_t>(parameter)];
    }
    void set(ShapeParameter parameter, int value) {
        given_[static_cast<std::size_t>(parameter)] = true;
        values_[static_cast<std::size_t>(parameter)] = value;
    }

    // Sets every parameter given in `over` over this one's.
    void override(const ParameterOverrides& over);
    // Writes the given parameters into `parameters`.
    void applyTo(ShapeParameters& parameters) const;

    friend bool operator==(const ParameterOverrides&, const ParameterOverrides&) = default;

  private:
    std::array<bool, kShapeParameterCount> given_{};
    std::array<int, kShapeParameterCount> values_{};
};

}  // namespace quorix
