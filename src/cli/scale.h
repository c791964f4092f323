#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/coverage.h"
#include "base/image.h"
#include "base/status.h"
#include "recipe/limits.h"
#include "recipe/steps.h"
#include "render/shape_parameters.h"

namespace quorix::cli {

// A render scale is held exactly, as a whole number of quarters: 4 is 1x, 5 is 1.25x, 6 is 1.5x,
// 8 is 2x. Scales run from 1 to kMaxScale in steps of 0.25.
inline constexpr int kQuartersPerUnit = 4;
inline constexpr int kMinScaleQuarters = kQuartersPerUnit;
inline constexpr int kMaxScaleQuarters = kMaxScale * kQuartersPerUnit;

// value x quarters / 4, rounded to the nearest whole number, ties to even (0.5 -> 0, 1.5 -> 2,
// -2.5 -> -2). Exact for every value and scale a recipe can give.
std::int64_t scaledByQuarters(std::int64_t value, int quarters);

// The scale as written on the command line and in file names: "1", "1.25", "1.5", "1.75", "2".
std::string scaleText(int quarters);

// The quarters of a scale written as scaleText writes it (a whole number 1..8, or one followed by
// ".25", ".5" or ".75", below 8); nothing for any other text.
std::optional<int> parseScaleText(std::string_view text);

// Parses the value of --scales: scales separated by commas, each once ("1,1.5,2"), as quarters.
// `scales` is untouched on failure.
Status parseScaleList(const std::string& text, std::vector<int>& scales);

// What is inserted before the extension of every file a run writes: "-STATE" for a state other
// than "normal" (an empty `state`: no state set), then "@" scaleText "x" when `nameScale` and the
// scale is not 1 ("@1.5x", "@2x").
std::string assetSuffixForQuarters(const std::string& state, int quarters, bool nameScale);

// A shape drawn at `quarters` / 4 times the size. Pixel x covers [x, x + 1); both of its edges
// are scaled and rounded (scaledByQuarters), so the near coordinate (the smaller of the two
// points, per axis) becomes round(near x q / 4) and the far one round((far + 1) x q / 4) - 1.
// Neighbouring pixels so stay neighbours, every outline covers its scaled width to within a
// pixel, and a whole scale N gives exactly N times as many pixels. Depth and radius are
// scaled and rounded the same way; as the scale is at least 1, a value above 0 stays above 0.
// Only for a shape accepted by shapeScalable(shape, 1) and quarters in range.
ShapeStep scaledShapeByQuarters(const ShapeStep& shape, int quarters);

// The pixels from `a` to `b` of one axis (either may be the larger, both included) at
// `quarters` / 4 times the size, by the rule of scaledShapeByQuarters: the near one becomes
// round(near x q / 4), the far one round((far + 1) x q / 4) - 1.
void scaledSpanByQuarters(int& a, int& b, int quarters);

// Shape parameters at `quarters` / 4 times the size: every row of the table that scales (depth,
// radii, the stroke's width, the looks' offsets, blurs and sizes) scaled and rounded as
// scaledShapeByQuarters scales them.
ShapeParameters scaledParametersByQuarters(const ShapeParameters& parameters, int quarters);

// A mask's coverage drawn at `quarters` / 4 times the size by nearest neighbour, each pixel
// covering the pixels scaledTextureByQuarters gives a texel. Fails, before anything is
// allocated, for a scale out of range or more pixels than an image may have; `scaled`
// is then untouched. Throws std::bad_alloc (or MemoryBudgetExceeded) when memory cannot be had.
Status scaledCoverageByQuarters(const CoveragePlane& coverage, int quarters,
                                CoveragePlane& scaled);

// `texture` drawn at `quarters` / 4 times the size by nearest neighbour, texel t across covering
// the pixels from round(t x q / 4) up to round((t + 1) x q / 4), as a shape's pixels do; a whole
// scale N makes each texel N x N pixels. Fails, before anything is allocated, for a scale out of
// range or a scaled texture larger than an image may be; `scaled` is then untouched.
Status scaledTextureByQuarters(const Image& texture, int quarters, Image& scaled);

}  // namespace quorix::cli
