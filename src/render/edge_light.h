#pragma once

#include "render/render_settings.h"

namespace quorix {

// What the lighting hands the compositor for one pixel.
//   Shading: -1 not part of the shape; exactly 1 flat area; 0 (with OutsideWeight 1) every
//            sub-sample outside; any other value multiplies the surface's lightness.
//   Highlight: 0..1, cosine with the highlight light; near 1 it becomes gloss.
//   OutsideWeight: 0..1, share of the pixel outside the painted region (anti-aliased corners).
struct PixelShading {
    float Shading = -1.0f;
    float Highlight = 0.0f;
    float OutsideWeight = 0.0f;
};

// Lighting of one point of a shape's edge. `edgeAngle` A in radians says which way the edge
// faces (0 top or left edge, pi bottom or right edge); `edgeDistance` d is the signed distance
// from the outline in pixels, negative inside. Requires Depth >= 1. OutsideWeight is always 0.
PixelShading EdgeLight(const RenderSettings& settings, float edgeAngle, float edgeDistance);

// EdgeLight with eight sub-samples across the edge when anti-aliasing is on and the point lies
// within one pixel of a boundary of the painted region. Requires Depth >= 1.
PixelShading EdgeSample(const RenderSettings& settings, float edgeAngle, float edgeDistance);

// The eight sub-samples EdgeSample takes across an edge: offset k (0..7) from the pixel's centre
// in pixels, (k + 0.5) / 8 - 0.5, and its weight cos(pi * offset) as a single.
inline constexpr int kEdgeSubSamples = 8;
float edgeSubSampleOffset(int k);
float edgeSubSampleWeight(int k);

}  // namespace quorix
