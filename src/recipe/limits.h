#pragma once

#include <cstddef>

namespace quorix {

// The bounds of what a recipe may say, shared by the reader, the writer, the command line and the
// journal that exports recipes from the window.

// Coordinates of a recipe lie within +-kMaxRecipeCoordinate. Even scaled by kMaxScale and with
// the far corner's kMaxScale - 1 added they stay well inside the range that the rasteriser
// accepts, so no geometry arithmetic can overflow 32 bits.
inline constexpr int kMaxRecipeCoordinate = 1'000'000;

// The largest --scale (and the largest entry of --scales) a recipe is rendered at.
inline constexpr int kMaxScale = 8;

// The longest recipe text read or written, in bytes.
inline constexpr std::size_t kMaxRecipeBytes = std::size_t{16} << 20;

// A text op's label: its size in pixels at scale 1 (a run at scale N draws it N times larger,
// so the largest stays within what the text renderer takes at kMaxScale) and its length in
// bytes of UTF-8. A font's family name is at most kMaxFontNameBytes long.
inline constexpr int kDefaultLabelSize = 16;
inline constexpr int kMaxLabelSize = 250;
inline constexpr std::size_t kMaxLabelBytes = 1000;
inline constexpr std::size_t kMaxFontNameBytes = 200;

// The most states a state set may hold.
inline constexpr std::size_t kMaxStates = 16;

}  // namespace quorix
