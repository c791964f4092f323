#pragma once

#include "base/image.h"
#include "base/status.h"
#include "document/document.h"
#include "render/render_settings.h"
#include "render/undo_history.h"

namespace quorix {

// Coordinates handed to RenderShape must lie within +-kMaxShapeCoordinate, so that no geometry
// arithmetic can overflow 32 bits.
constexpr int kMaxShapeCoordinate = 1 << 24;

// How a step that may change `area` grows the document: its used rectangle (clipped at the
// picture's left and top edges) and the image's new size.
struct StepGrowth {
    Rect used{};
    int width = 0;
    int height = 0;
};

// Works out the growth of a step changing `area` (an area without content grows nothing) and
// makes room in the memory budget for its undo copy and grown image, forgetting the oldest undo
// records as needed. Fails, with the document as it was, when the grown picture or the undo copy
// would pass the image size bound or the budget cannot hold them.
Status planStep(const Document& document, UndoHistory& history, const Rect& area,
                StepGrowth& growth);

// Saves `area` in a new undo record and grows the image, its coverage and the used rectangle as
// planned. Throws std::bad_alloc, with the document and the history as they were, when memory
// cannot be had.
void beginStep(Document& document, UndoHistory& history, const Rect& area,
               const StepGrowth& growth);

// Renders the shape spanned by the press point (x1, y1) and the release point (x2, y2), in
// document coordinates, with `settings` as captured. `texture` is the tiled surface (TexColored)
// and is read only when settings.UseTexture is set. Adds one undo step, grows UsedRect and the
// image, and shades the pixels of the shape's margin box.
//
// Fails, with the document and the history as they were, when a coordinate is out of range or
// when the grown image or the undo copy would pass the image size bound or cannot be allocated.
Status RenderShape(Document& document, UndoHistory& history, const RenderSettings& settings,
                   const Image* texture, int x1, int y1, int x2, int y2);

// The same render through the plain scan that classifies and shades every pixel of the margin
// box one by one. RenderShape must give the same bytes; tests and benchmarks compare the two.
Status RenderShapeReference(Document& document, UndoHistory& history,
                            const RenderSettings& settings, const Image* texture, int x1, int y1,
                            int x2, int y2);

// RenderShape and RenderShapeOnto keep the lighting of the corners of their last shapes, so that
// a shape drawn again with the same corner radius, depth and light (dragged to another size,
// given another colour or opacity) reads its corners' lighting instead of working it out again.
// What is kept is counted against the memory budget and is given up when a render needs the
// room. Forgets it all now.
void forgetCornerLighting();

// The half-open margin box of the shape RenderShape would render for these points, grown by the
// looks beyond its outline (shadow, glow, focus ring): the area its undo record holds before the
// clipping at the picture's left and top edges.
Rect ShapeMarginBox(const RenderSettings& settings, int x1, int y1, int x2, int y2);

// Shades the shape into `work` and `coverage` as RenderShape shades it into the document, with no
// undo record and no growth: both must reach the margin box's right and bottom edges and be of
// one size. Pixels are found by the same coordinates as in the document, so a scratch image that
// stands for a block of the document lying elsewhere takes shifted points and a texture turned to
// match. Fails, changing nothing, when a coordinate is out of range or the images are too small.
Status RenderShapeOnto(Image& work, CoveragePlane& coverage, const RenderSettings& settings,
                       const Image* texture, int x1, int y1, int x2, int y2);

}  // namespace quorix
