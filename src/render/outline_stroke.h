#pragma once

#include "base/coverage.h"
#include "base/image.h"
#include "base/rect.h"
#include "render/render_settings.h"
#include "render/shape_geometry.h"

namespace quorix {

// The share 0..1 of a pixel whose centre lies `distance` pixels from the outline (negative
// inside) that the stroke covering distances [from, to) paints: with anti-aliasing the weighted
// share of EdgeSample's eight sub-samples across the outline that fall within the stroke,
// without it 1 or 0 by the centre alone.
float strokeShare(float distance, float from, float to, bool antiAlias);

// The signed distance from the outline of geometry `g` of the centre of the pixel whose side
// distances are (dl, dt, dr, db): within a corner's square, from its arc (a square corner's arc
// has radius 0); elsewhere from the nearest side. A shape without depth has square corners.
float outlineDistance(const ShapeGeometry& g, int dl, int dt, int dr, int db);

// Lays the outline's stroke of geometry `g` over the pixels of `area` (clipped to the picture):
// the stroke colour mixed over each pixel as the opacity mix does, with the stroke's share times
// the shape's opacity, and that paint's coverage laid over the pixel's. Nothing without a stroke.
void strokeOutline(Image& work, CoveragePlane& coverage, const RenderSettings& settings,
                   const ShapeGeometry& g, const Rect& area);

}  // namespace quorix
