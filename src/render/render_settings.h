#pragma once

#include <array>
#include <cstddef>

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
// and y components are equal. `elevation` is the diffuse light's height above the picture's
// plane in whole degrees, 0..90: the diffuse light lies 90 - elevation degrees from the viewing
// axis and the highlight light half as far. kDefaultLightElevation (40) stands for the lights
// 0.28 pi (50.4 degrees) and 0.14 pi from the axis, worked out from those constants rather than
// from the whole degrees, so that its vectors are those to the last bit.
Vec3 diffuseLightVector(int azimuth = 135, int elevation = kDefaultLightElevation);
Vec3 highlightLightVector(int azimuth = 135, int elevation = kDefaultLightElevation);

// ContrastFactor for a position p of the contrast control: e^(p/10) / 50 as a single.
float contrastFactorAt(int position);
// ShadeNorm for a stored ContrastFactor: cos(a) * factor + 1 as a single, where a is the
// diffuse light's angle from the viewing axis (0.28 pi at the default elevation); the diffuse
// numerator of a flat surface, so flat areas get a Shading of exactly 1.
float shadeNormFor(float contrastFactor, int elevation = kDefaultLightElevation);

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
    // Per corner (in the order of Corner) its own radius, 0..999; negative: CornerRadius.
    std::array<int, 4> CornerRadii = {-1, -1, -1, -1};
    // A stroke along the outline, OutlineWidth pixels wide (0: none), laid over the shape with
    // the shape's opacity.
    int OutlineWidth = 0;
    ColorWord OutlineColor = makeColor(0, 0, 0);
    quorix::OutlinePlace OutlinePlace = quorix::OutlinePlace::Inside;

    // The radius corner `corner` is drawn with, before the size and depth rules.
    int cornerRadius(Corner corner) const {
        const int own = CornerRadii[static_cast<std::size_t>(corner)];
        return own < 0 ? CornerRadius : own;
    }
    ShapeEffects Effects;  // shadows, glow and focus ring
};

// The capture step at the start of every render, in its fixed order: the shape's parameters
// become the render's settings.
void captureRenderSettings(RenderSettings& settings, const ShapeParameters& parameters);

// The settings a shape is drawn with: `settings`, the surface colour replaced by the shape's own
// colour where it has one. A texture in use is drawn as it is: the colour paints the surface.
RenderSettings settingsForShape(const RenderSettings& settings, const ShapeParameters& parameters);

}  // namespace quorix
