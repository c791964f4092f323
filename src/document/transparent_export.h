#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/coverage.h"
#include "base/memory_budget.h"
#include "document/export.h"

namespace quorix {

// One channel of colour `c` laid over background `b` with alpha `a` (0..255), rounded to
// nearest: (c * a + b * (255 - a)) / 255. The odd divisor leaves no ties.
inline std::int32_t composeChannel(std::int32_t c, std::int32_t b, std::int32_t a) {
    return (c * a + b * (255 - a) + 127) / 255;
}

// A pixel of the transparent export: blue, green, red, alpha.
struct TransparentPixel {
    std::uint8_t bgra[4];
};

// The transparent pixel for an opaque colour `opaque` (blue, green, red) of coverage `coverage`
// on background `back`. The alpha is the coverage, raised only where no colour laid over the
// background with that alpha can give the opaque colour back (gloss or shading that left the
// range the coverage can carry). The colour is then the one whose composeChannel over the
// background gives each opaque channel exactly. Alpha 0 (untouched) takes the background's
// colour; alpha 255 the opaque colour itself.
TransparentPixel transparentPixel(const std::uint8_t opaque[3], std::uint8_t coverage,
                                  ColorWord back);

// Lays the block of `image` at (left, top) the size of `alpha` over `back` with that alpha
// (composeChannel), in place: the opaque view of a picture with alpha placed there. Requires the
// block to lie within the image.
void composeOver(Image& image, int left, int top, const CoveragePlane& alpha, ColorWord back);

// Row y of the transparent export, layout.width * 4 bytes of blue, green, red, alpha: the same
// rectangle as exportRow, the border (when framed) fully transparent.
void exportRowTransparent(const Document& document, const ExportLayout& layout, int y,
                          std::uint8_t* out);

// Gives every fully transparent pixel (alpha 0) of a width x height picture of blue, green,
// red, alpha (`rowBytes` bytes from one row to the next) the colour of a nearest covered pixel
// (alpha above 0), so that a filter that mixes neighbouring pixels without weighting them by
// their alpha (scaling a texture in an engine) mixes in only colours of the picture's own
// covered pixels. Alphas and covered pixels do not change. The distance is the larger of the
// distances across and down; a clear pixel at distance k takes the colour of the first of its
// neighbours at distance k - 1 in the order left, right, above, below, upper left, upper right,
// lower left, lower right. A picture without a covered pixel stays as it is. Linear in the
// pixels; takes 8 bytes per pixel from the memory budget and throws MemoryBudgetExceeded (a
// std::bad_alloc) with the picture untouched when they do not fit.
void bleedClearColours(std::uint8_t* bgra, int width, int height, std::size_t rowBytes);

// Picture bytes counted against the memory budget.
using PictureBytes = std::vector<std::uint8_t, BudgetAllocator<std::uint8_t>>;

// The whole transparent export: exportRowTransparent's rows, layout.width * 4 bytes each, one
// after the other, its fully transparent pixels given the colours of their nearest covered
// pixels (bleedClearColours). Throws std::bad_alloc (MemoryBudgetExceeded when over the budget)
// when the picture does not fit.
PictureBytes transparentExport(const Document& document, const ExportLayout& layout);

}  // namespace quorix
