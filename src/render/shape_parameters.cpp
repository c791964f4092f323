#include "render/shape_parameters.h"

namespace quorix {

namespace {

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
     "light-elevation",
     Integer,
     0,
     90,
     {},
     kDefaultLightElevation,
     false,
     Spinner,
     "光源高度",
     0,
     false,
     "光源高出画面的角度：90 为正面照射，40 为默认"},
    {RadiusTopLeft,
     "radius-top-left",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     Spinner,
     "左上角半径",
     0,
     false,
     "左上角的半径；-1 表示与角半径相同"},
    {RadiusTopRight,
     "radius-top-right",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     Spinner,
     "右上角半径",
     0,
     false,
     "右上角的半径；-1 表示与角半径相同"},
    {RadiusBottomRight,
     "radius-bottom-right",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     Spinner,
     "右下角半径",
     0,
     false,
     "右下角的半径；-1 表示与角半径相同"},
    {RadiusBottomLeft,
     "radius-bottom-left",
     Integer,
     -1,
     999,
     {},
     -1,
     true,
     Spinner,
     "左下角半径",
     0,
     false,
     "左下角的半径；-1 表示与角半径相同"},
    {OutlineWidth,
     "outline-width",
     Integer,
     0,
     99,
     {},
     0,
     true,
     Spinner,
     "轮廓线宽度",
     0,
     false,
     "沿外形轮廓描边的宽度（像素）；0 表示不描边"},
    {OutlineColor,
     "outline-color",
     Color,
     0,
     0xFFFFFF,
     {},
     0,
     false,
     ColorButton,
     "轮廓线颜色",
     0,
     false,
     "描边的颜色"},
    {OutlinePlace, "outline-place", Word, 0, 2, kOutlinePlaceWords, 0, false, PictureButtons, "", 0,
     false},
}};

constexpr bool tableInOrder() {
    for (std::size_t i = 0; i < kTable.size(); ++i) {
        const ShapeParameterRow& row = kTable[i];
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

std::span<const ShapeParameterRow, kShapeParameterCount> shapeParameterTable() {
    return kTable;
}

const ShapeParameterRow& parameterRow(ShapeParameter parameter) {
    return kTable[static_cast<std::size_t>(parameter)];
}

ShapeParameters::ShapeParameters() {
    for (std::size_t i = 0; i < kTable.size(); ++i)
        values_[i] = kTable[i].initial;
}

ShapeParameters ShapeParameters::with(
    std::initializer_list<std::pair<ShapeParameter, int>> values) {
    ShapeParameters parameters;
    for (const auto& [parameter, value] : values)
        parameters.set(parameter, value);
    return parameters;
}

void ShapeParameters::setArea(bool inner, bool outer) {
    setArea(inner ? (outer ? ShapeArea::Both : ShapeArea::Inner)
                  : (outer ? ShapeArea::Outer : ShapeArea::Frame));
}

void ParameterOverrides::override(const ParameterOverrides& over) {
    for (std::size_t i = 0; i < kShapeParameterCount; ++i) {
        if (over.given_[i]) {
            given_[i] = true;
            values_[i] = over.values_[i];
        }
    }
}

void ParameterOverrides::applyTo(ShapeParameters& parameters) const {
    for (std::size_t i = 0; i < kShapeParameterCount; ++i) {
        if (given_[i])
            parameters.set(static_cast<ShapeParameter>(i), values_[i]);
    }
}

}  // namespace quorix
