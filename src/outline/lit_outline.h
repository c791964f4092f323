#pragma once

// Lighting a shape given by its coverage (a text, an icon, a picture's alpha) with the edge model
// of the rounded rectangle: the same profile over the depth, the same areas, relief, contrast,
// gloss, opacity, texture and colour, the same compositor and coverage for transparent saves.
//
// The rule, pixel by pixel over the mask's box grown by the shape's margin:
// - The signed distance d to the outline: signedDistance's sqrt(D) - 1/2 (negative inside),
//   moved by the coverage of the two pixels that straddle the outline along the nearest pixel's
//   offset, so that a straight edge partly covering a pixel lies where its coverage says:
//   d = binary distance - (c_in + c_out - 255) / 255, with c_in the coverage of the pair's
//   inside pixel and c_out of its outside one (a pixel of the pair on the wrong side counts as
//   255 inside or 0 outside). Each step is a single, rounded at the store. A mask of coverage
//   0 and 255 only keeps the binary distances, which along a straight side are the rectangle's.
// - The normal from the gradient of d: the 3 x 3 Sobel sums gx, gy of the distances, in double.
//   An edge facing more up or down than sideways (|gy| >= |gx|) is lit with the lights as they
//   are at angle atan2(-gx, -gy); one facing sideways with the lights mirrored in the diagonal at
//   angle atan2(-gy, -gx), as the rectangle lights its left and right sides, so that straight
//   sides of a mask are lit to the last bit as the rectangle's sides are.
// - Pixels more than Depth + 1 from the outline take the flat area's shading (or none); the
//   others EdgeSample at (angle, d), except that a pixel whose gradient lies along a row or a
//   column and whose d is a whole number and a half (an outline along the pixels' sides, as on
//   a crisp straight side) is lit at its centre by EdgeLight, as the rectangle's sides are. A
//   shape without depth paints its inside flat (and, with the outer area, its outside within the
//   mask's box).
// - The outline's stroke covers distances as the rectangle's does; the drop shadow, the glow and
//   the inner shadow are cast by the mask's coverage (grown or shrunk by a spread through d), the
//   focus ring lies over distances gap .. gap + width.
// Every step is exact integer or single arithmetic in a fixed order, so the bytes are the same on
// every machine and at every thread count.

#include "base/image.h"
#include "base/rect.h"
#include "base/status.h"
#include "document/document.h"
#include "outline/outline_mask.h"
#include "render/render_settings.h"
#include "render/undo_history.h"

namespace quorix {

// The half-open box of every pixel a mask's shape with these settings may change: the mask's box
// grown by the margin, the stroke and the looks around it.
Rect OutlineDrawnBox(const RenderSettings& settings, const OutlineMask& mask);

// Renders the shape whose outline `mask` gives, as RenderShape renders a rectangle: one undo
// step, UsedRect and the image grown, the pixels of OutlineDrawnBox shaded. `texture` is read
// only when settings.UseTexture is set. Fails, with the document and the history as they were,
// when the mask lies too far outside the picture, or the grown image, the undo copy or the
// working planes would pass the image size bound or the memory budget.
Status RenderOutline(Document& document, UndoHistory& history, const RenderSettings& settings,
                     const Image* texture, const OutlineMask& mask);

// Shades the shape into `work` and `coverage` (of one size, reaching OutlineDrawnBox's right and
// bottom edges) with no undo record and no growth. Fails, changing nothing, when they are too
// small or memory cannot be had.
Status RenderOutlineOnto(Image& work, CoveragePlane& coverage, const RenderSettings& settings,
                         const Image* texture, const OutlineMask& mask);

}  // namespace quorix
