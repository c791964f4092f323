#pragma once

#include "base/color.h"
#include "render/effect_settings.h"
#include "render/shape_parameters.h"

namespace quorix {

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// Unit vectors toward the two lights, coming from `azimuth` degrees counterclockwise from the
// right (x grows to the right, y downward): from the upper left (135) by default, where the x
// and y components are equal.
Vec3 diffuseLightVector(int azimuth = 135);    // 0.28 pi from the viewing axis
Vec3 highlightLightVector(int azimuth = 135);  // 0.14 pi from the viewing axis

// ContrastFactor for a position p of the contrast control: e^(p/10) / 50 as a single.
float contrastFactorAt(int position);
// ShadeNorm for a stored ContrastFactor: cos(0.28 pi) * factor + 1 as a single; the diffuse
// numerator of a flat surface, so flat areas get a Shading of exactly 1.
float shadeNormFor(float contrastFactor);

// The one set of values that decides how a dragged rectangle becomes a shaded shape.
struct RenderSettings {
    int Depth = 6;         // 0..999, width in pixels of the edge slope
    int CornerRadius = 0;  // 0..999
    bool InnerArea = true;
    bool OuterArea = false;
    quorix::Relief Relief = quorix::Relief::Raised;
    quorix::Profile Profile = quorix::Profile::Arched;  // Bevel: a straight 45-degree slope
    float ContrastFactor = contrastFactorAt(45);
    float Gloss = 0.0f;    // 0..255 colour steps
    float Opacity = 1.0f;  // 0..1
    bool AntiAlias = true;
    ColorWord SurfaceColor = makeColor(128, 160, 192);
    bool UseTexture = false;
    bool ColorizeTexture = false;
    float ShadeNorm = shadeNormFor(contrastFactorAt(45));
    Vec3 DiffuseLight = diffuseLightVector();
    Vec3 HighlightLight = highlightLightVector();
    ShapeEffects Effects;  // shadows, glow and focus ring
};

// The capture step at the start of every render, in its fixed order: the shape's parameters
// become the render's settings.
void captureRenderSettings(RenderSettings& settings, const ShapeParameters& parameters);

}  // namespace quorix
