/*
 * Holds the one table that describes every shape parameter, and the value containers built on it.
 * Each row gives a parameter's recipe key, kind, range, words, initial value, scaling, control,
 * caption and export rule. A compile-time check holds the rows to their enum order and their
 * ranges. ShapeParameters starts from the rows' initial values and is read through typed
 * accessors. ParameterOverrides carries only some values, is layered with override() and is
 * written onto a ShapeParameters with applyTo(); neither container clamps what it stores.
 */
#include "render/shape_parameters.h"

namespace quorix {

namespace {

// A word's index is the stored value, and ShapeParameters::area() casts it to ShapeArea, so these
// words keep the order Frame, Inner, Outer, Both. The lists below likewise follow Relief, Profile,
// TextureAnchor and OutlinePlace.
constexpr ParameterWord kAreaWords[] = {
    {"frame", "框架"},
    {"inner", "内部区域"},
    {"outer", "外部区域"},
    {"both", "内部及外部区域"},
};
constexpr ParameterWord kReliefWords[] = {{"raised", "凸起"}, {"sunken", "凹陷"}};
constexpr ParameterWord kProfileWords[] = {{"arched", "拱形"}, {"bevel", "斜面"}};
constexpr ParameterWord kAnchorWords[] = {{"picture", ""}, {"shape", ""}};
constexpr ParameterWord kOutlinePlaceWords[] = {
    {"inside", "轮廓线在内"}, {"center", "轮廓线居中"}, {"outside", "轮廓线在外"}};

using enum ShapeParameter;
using enum ParameterKind;
using enum ParameterControl;

// Fields go in the order of ShapeParameterRow, and a row that stops early takes the member
// defaults: no ticks, exported at its initial value, no tool tip. A track bar's tick interval
// steps through its range: Contrast 0..90 every 15 gives ticks at 0, 15, ..., 90, seven in all.
// Too many rows fail to compile. Too few leave value-initialized rows at the end whose parameter
// is Depth, and tableInOrder() rejects them.
constexpr std::array<ShapeParameterRow, kShapeParameterCount> kTable = {{
    {Depth, "depth", Integer, 0, 999, {}, 6, true, Spinner, "深度"},
    {Radius, "radius", Integer, 0, 999, {}, 0, true, Spinner, "角半径"},
    {Area, "area", Word, 0, 3, kAreaWords, 1, false, PictureButtons, ""},
    {Relief, "relief", Word, 0, 1, kReliefWords, 0, false, PictureButtons, ""},
    {Profile, "profile", Word, 0, 1, kProfileWords, 0, false, PictureButtons, ""},
    {Contrast, "contrast", Integer, 0, 90, {}, 45, false, TrackBar, "3D 对比度", 15},
    {Gloss, "gloss", Integer, 0, 255, {}, 0, false, TrackBar, "光泽度", 51},
    {Opacity, "opacity", Integer, 0, 100, {}, 100, false, TrackBar, "不透明度", 20},
    {AntiAlias, "antialias", Switch, 0, 1, {}, 1, false, MenuSwitch, "平滑处理[&A]"},
    {Anchor, "anchor", Word, 0, 1, kAnchorWords, 0, false, None, ""},
    {Light, "light", Integer, 0, 359, {}, 135, false, Spinner, "光源方向"},

    {OwnColor, "color", Color, kNoColor, 0xFFFFFF, {}, kNoColor, false, None, "", 0, false},
    // Looks on the shape itself, exported only where used. A corner radius of -1 takes `radius`.
    {LightElevation,
     "light_elevation",
     Integer,
     0,
     90,
     {},
     kDefaultLightElevation,
     false,
     EffectSpinner,
     "光源高度",
     0,
     false,
     "光源高出画面的角度：90 为正面照射，40 为默认"},
    {RadiusTopLeft,
     "radius_top_left",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     EffectSpinner,
     "左上角半径",
     0,
     false,
     "左上角的半径；-1 表示与角半径相同"},
    {RadiusTopRight,
     "radius_top_right",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     EffectSpinner,
     "右上角半径",
     0,
     false,
     "右上角的半径；-1 表示与角半径相同"},
    {RadiusBottomRight,
     "radius_bottom_right",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     EffectSpinner,
     "右下角半径",
     0,
     false,
     "右下角的半径；-1 表示与角半径相同"},
    {RadiusBottomLeft,
     "radius_bottom_left",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     EffectSpinner,
     "左下角半径",
     0,
     false,
     "左下角的半径；-1 表示与角半径相同"},
    {OutlineWidth,
     "outline_width",
     Integer,
     0,
     99,
     {},
     0,
     true,
     EffectSpinner,
     "轮廓线宽度",
     0,
     false,
     "沿外形轮廓描边的宽度（像素）；0 表示不描边"},
    {OutlineColor,
     "outline_color",
     Color,
     0,
     0xFFFFFF,
     {},
     0,
     false,
     EffectColor,
     "轮廓线颜色",
     0,
     false,
     "描边的颜色"},
    {OutlinePlace, "outline_place", Word, 0, 2, kOutlinePlaceWords, 0, false, EffectWords,
     "轮廓线位置", 0, false, "描边在轮廓线内、跨在轮廓线上或在轮廓线外"},
    // Looks outside the shape; lengths in pixels, opacities in percent, colours "#rrggbb".
    {ShadowX,
     "shadow_x",
     Integer,
     -100,
     100,
     {},
     3,
     true,
     EffectSpinner,
     "阴影水平偏移",
     0,
     false,
     "阴影向右移动的像素数，负数向左"},
    {ShadowY,
     "shadow_y",
     Integer,
     -100,
     100,
     {},
     3,
     true,
     EffectSpinner,
     "阴影垂直偏移",
     0,
     false,
     "阴影向下移动的像素数，负数向上"},
    {ShadowBlur,
     "shadow_blur",
     Integer,
     0,
     100,
     {},
     6,
     true,
     EffectSpinner,
     "阴影模糊",
     0,
     false,
     "阴影边缘模糊的宽度（像素）；0 为清晰的边缘"},
    {ShadowSpread,
     "shadow_spread",
     Integer,
     -50,
     50,
     {},
     0,
     true,
     EffectSpinner,
     "阴影扩展",
     0,
     false,
     "模糊前阴影向外扩大（负数为缩小）的像素数"},
    {ShadowColor,
     "shadow_color",
     Color,
     0,
     0xFFFFFF,
     {},
     0x000000,
     false,
     EffectColor,
     "阴影颜色",
     0,
     false},
    {ShadowOpacity,
     "shadow_opacity",
     Integer,
     0,
     100,
     {},
     0,
     false,
     EffectSpinner,
     "阴影不透明度",
     0,
     false,
     "阴影的不透明度（百分比）；0 表示没有阴影"},
    {InnerShadowX,
     "inner_shadow_x",
     Integer,
     -100,
     100,
     {},
     0,
     true,
     EffectSpinner,
     "内阴影水平偏移",
     0,
     false,
     "内阴影向右移动的像素数，负数向左"},
    {InnerShadowY,
     "inner_shadow_y",
     Integer,
     -100,
     100,
     {},
     2,
     true,
     EffectSpinner,
     "内阴影垂直偏移",
     0,
     false,
     "内阴影向下移动的像素数，负数向上"},
    {InnerShadowBlur,
     "inner_shadow_blur",
     Integer,
     0,
     100,
     {},
     4,
     true,
     EffectSpinner,
     "内阴影模糊",
     0,
     false,
     "内阴影边缘模糊的宽度（像素）"},
    {InnerShadowSpread,
     "inner_shadow_spread",
     Integer,
     0,
     50,
     {},
     0,
     true,
     EffectSpinner,
     "内阴影扩展",
     0,
     false,
     "模糊前内阴影向内扩大的像素数"},
    {InnerShadowColor,
     "inner_shadow_color",
     Color,
     0,
     0xFFFFFF,
     {},
     0x000000,
     false,
     EffectColor,
     "内阴影颜色",
     0,
     false},
    {InnerShadowOpacity,
     "inner_shadow_opacity",
     Integer,
     0,
     100,
     {},
     0,
     false,
     EffectSpinner,
     "内阴影不透明度",
     0,
     false,
     "内阴影的不透明度（百分比）；0 表示没有内阴影"},
    {GlowSize,
     "glow_size",
     Integer,
     0,
     100,
     {},
     8,
     true,
     EffectSpinner,
     "外发光大小",
     0,
     false,
     "外发光从轮廓线向外延伸的像素数"},
    // Pale yellow, #ffffc0.
    {GlowColor,
     "glow_color",
     Color,
     0,
     0xFFFFFF,
     {},
     0xC0FFFF,
     false,
     EffectColor,
     "外发光颜色",
     0,
     false},
    {GlowOpacity,
     "glow_opacity",
     Integer,
     0,
     100,
     {},
     0,
     false,
     EffectSpinner,
     "外发光不透明度",
     0,
     false,
     "外发光的不透明度（百分比）；0 表示没有外发光"},
    {RingGap,
     "ring_gap",
     Integer,
     0,
     50,
     {},
     2,
     true,
     EffectSpinner,
     "焦点环间距",
     0,
     false,
     "焦点环与轮廓线之间的距离（像素）"},
    {RingWidth,
     "ring_width",
     Integer,
     0,
     50,
     {},
     0,
     true,
     EffectSpinner,
     "焦点环宽度",
     0,
     false,
     "焦点环的宽度（像素）；0 表示没有焦点环"},
    // Blue, #3a6ee6.
    {RingColor,
     "ring_color",
     Color,
     0,
     0xFFFFFF,
     {},
     0xE66E3A,
     false,
     EffectColor,
     "焦点环颜色",
     0,
     false},
}};

// Checked at compile time so that parameterRow() can index by enum value. Word rows must span
// exactly their words, so Area with four words is 0..3, and Switch rows are 0..1. Every initial
// value must lie in its row's range; for OwnColor that range is kNoColor..0xFFFFFF, so its initial
// kNoColor passes.
constexpr bool tableInOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const ShapeParameterRow& row = kTable[i];
        // A row out of place would pair a parameter with another's row, both in parameterRow() and
        // in the initial values the constructor copies.
        if (static_cast<std::size_t>(row.parameter) != i)
            return false;
        if (row.kind == Word &&
            (row.minimum != 0 || row.maximum != static_cast<int>(row.words.size()) - 1))
            return false;
        if (row.kind == Switch && (row.minimum != 0 || row.maximum != 1))
            return false;
        if (row.initial < row.minimum || row.initial > row.maximum)
            return false;
    }
    return true;
}
static_assert(tableInOrder(), "each row sits at its parameter's index, its initial value in range");

}  // namespace

// kTable has static storage, so the span stays valid for the whole run and lists the rows in enum
// order.
std::span<const ShapeParameterRow, kShapeParameterCount> shapeParameterTable() {
    return kTable;
}

// The parameter must be one of the enumerators; nothing checks the index.
const ShapeParameterRow& parameterRow(ShapeParameter parameter) {
    return kTable[static_cast<std::size_t>(parameter)];
}

// values_ has no initializer, so every slot is written here. For example, Depth starts at 6, Light
// at 135 and OwnColor at kNoColor, while each shadow, inner shadow and glow opacity and the ring
// width start at 0.
ShapeParameters::ShapeParameters() {
    for (std::size_t i = 0; i < kTable.size(); ++i)
        values_[i] = kTable[i].initial;
}

// Pairs are applied in list order, so a parameter listed twice keeps its last value; values are
// stored unclamped.
ShapeParameters ShapeParameters::with(
    std::initializer_list<std::pair<ShapeParameter, int>> values) {
    ShapeParameters parameters;
    for (const auto& [parameter, value] : values)
        parameters.set(parameter, value);
    return parameters;
}

void ShapeParameters::setArea(bool inner, bool outer) {
    // Both flags give Both, inner alone Inner, outer alone Outer and neither Frame, so
    // setArea(true, false) stores 1.
    setArea(inner ? (outer ? ShapeArea::Both : ShapeArea::Inner)
                  : (outer ? ShapeArea::Outer : ShapeArea::Frame));
}

// Only entries given in `over` are copied, each with its given flag; entries `over` leaves out
// keep this one's flag and value. Applying layers in turn therefore lets the last layer that gives
// a parameter win.
void ParameterOverrides::override(const ParameterOverrides& over) {
    for (std::size_t i = 0; i < kShapeParameterCount; ++i) {
        if (over.given_[i]) {
            given_[i] = true;
            values_[i] = over.values_[i];
        }
    }
}

// Parameters not given leave the target's value untouched, and given values go in unclamped, since
// set() checks no range.
void ParameterOverrides::applyTo(ShapeParameters& parameters) const {
    for (std::size_t i = 0; i < kShapeParameterCount; ++i) {
        if (given_[i])
            parameters.set(static_cast<ShapeParameter>(i), values_[i]);
    }
}

}  // namespace quorix
