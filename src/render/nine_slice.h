#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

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
// without changing the look. `content`: the inside of the edge slope and of the outline's
// stroke, where a label goes.
struct NineSlice {
    NineSliceInsets fixed;
    NineSliceInsets content;
};

// Per side, how far from the outline, inward, a pixel's colour still depends on its distance
// from that side: the largest of the depth, the radii of the side's two corners and how far the
// outline's stroke reaches inward; for a shape without an edge, whose outline is filled flat,
// the stroke's reach alone.
NineSliceInsets shapeFixedBands(const ShapeGeometry& g);
// The largest of shapeFixedBands(g).
int shapeFixedBand(const ShapeGeometry& g);

// The content of a shape of geometry `g` in document pixels (half-open): the outline's box less
// the edge slope and the stroke's inward reach on every side, where a label goes. Empty (no
// content) for a shape too small to have any.
Rect shapeContentBox(const ShapeGeometry& g);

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

// The nine-slice of a picture exported with `layout` whose button is made of the shapes of
// geometries `shapes`, in pixels of the exported picture. Along each axis every shape may change
// from one column (row) to the next anywhere from just outside its margin to the inner end of its
// band (shapeFixedBand), on both sides; the stretchable middle is the widest run of columns
// (rows) of the picture with no such change inside it that lies in the middle of some shape (the
// first of equally wide runs), so that the insets are the smallest that keep every shape's
// changing columns and rows out of it. The content is what the contents of the shapes whose
// middles hold it have in common. nullopt when no such run exists. That the middle is then flat
// rests on the picture beneath being of one colour and the surface plain: check the picture
// itself with middleIsFlat.
std::optional<NineSlice> nineSliceForShapes(std::span<const ShapeGeometry> shapes,
                                            const ExportLayout& layout);
// The same with each shape's looks beyond its outline (`effects`, one per shape).
std::optional<NineSlice> nineSliceForShapes(std::span<const ShapeGeometry> shapes,
                                            std::span<const ShapeEffects> effects,
                                            const ExportLayout& layout);

// The same with boxes (half-open, document pixels) whose pixels may change in every column and
// row they cover: the drawn boxes of labels, icons and masks lit on the button. The stretchable
// middle keeps out of their columns and rows as out of a shape's bands, so a label is never
// stretched: for a label centred on a button the middle columns are the widest run beside it
// (the left one of two equally wide) and the middle rows the widest run above or below it.
std::optional<NineSlice> nineSliceForShapes(std::span<const ShapeGeometry> shapes,
                                            std::span<const ShapeEffects> effects,
                                            std::span<const Rect> changingBoxes,
                                            const ExportLayout& layout);

// Whether repeating the middle between `fixed` of a width x height picture (`channels` bytes a
// pixel, `rowBytes` from one row to the next) leaves nothing else changed: every row, from the
// top of the picture to its bottom, is the same across the middle columns, and every column, from
// left to right, the same down the middle rows. With 4 channels (the last alpha) pixels are the
// same when they show the same over any background: the same alpha and, unless the alpha is 0,
// the same colour (the colours of clear pixels follow their nearest covered pixels, not the
// stretch). False when the insets leave no middle.
bool middleIsFlat(const NineSliceInsets& fixed, int width, int height, const std::uint8_t* pixels,
                  int channels, std::size_t rowBytes);

// Row y of the nine-patch of a width x height picture: the picture inside a one-pixel frame,
// (width + 2) * 4 bytes of blue, green, red, alpha. The frame is transparent but for black
// markers: on the top and left the stretchable columns and rows, on the bottom and right the
// content's. `inner` is row y - 1 of the picture, width * 4 bytes (`innerAlpha`) or width * 3
// bytes (opaque); it is not read for the top and bottom rows and may be null there.
void ninePatchRow(const NineSlice& slice, int width, int height, int y, const std::uint8_t* inner,
                  bool innerAlpha, std::uint8_t* out);

}  // namespace quorix
