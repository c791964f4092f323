#pragma once

#include <cstdint>
#include <optional>

#include "document/export.h"
#include "render/shape_effects.h"
#include "render/shape_geometry.h"

namespace quorix {

// Pixel counts on each side of a picture.
struct NineSliceInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    friend bool operator==(const NineSliceInsets&, const NineSliceInsets&) = default;
};

// How a saved button stretches. `fixed`: the columns and rows at each side that must not
// stretch (the margin, the edge slope, the corners and the border); between them every column
// is the same column and every row the same row, so the middle can be repeated to any size
// without changing the look. `content`: the inside of the edge slope, where a label goes.
struct NineSlice {
    NineSliceInsets fixed;
    NineSliceInsets content;
};

// How far from the outline, inward, a pixel's colour still depends on its distance from the
// side: the depth, or the corner radius when that is larger; 0 for a shape without an edge,
// whose outline is filled flat.
int shapeFixedBand(const ShapeGeometry& g);

// The nine-slice of a picture exported with `layout` whose button is the shape of geometry `g`,
// in pixels of the exported picture. Between the fixed insets lie the outline's columns and rows
// at least shapeFixedBand(g) pixels from both of its sides: there the rasteriser's rules give
// every column of a row the same rule and every row of a column the same rule, so with a plain
// surface on a picture beneath of one colour they are identical. nullopt when no such column or
// row lies in the picture: a button at its smallest size (twice the band across) or cut off.
std::optional<NineSlice> nineSliceFor(const ShapeGeometry& g, const ExportLayout& layout);
// The same for a shape drawn with `effects`: the stretchable middle lies also where each of the
// looks beyond and inside the outline is the same from column to column and row to row, so the
// fixed insets hold the shadow's, glow's and ring's margins and their corners.
std::optional<NineSlice> nineSliceFor(const ShapeGeometry& g, const ShapeEffects& effects,
                                      const ExportLayout& layout);

// Row y of the nine-patch of a width x height picture: the picture inside a one-pixel frame,
// (width + 2) * 4 bytes of blue, green, red, alpha. The frame is transparent but for black
// markers: on the top and left the stretchable columns and rows, on the bottom and right the
// content's. `inner` is row y - 1 of the picture, width * 4 bytes (`innerAlpha`) or width * 3
// bytes (opaque); it is not read for the top and bottom rows and may be null there.
void ninePatchRow(const NineSlice& slice, int width, int height, int y, const std::uint8_t* inner,
                  bool innerAlpha, std::uint8_t* out);

}  // namespace quorix
