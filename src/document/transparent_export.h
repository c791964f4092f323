#pragma once

#include <cstdint>

#include "base/coverage.h"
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

}  // namespace quorix
