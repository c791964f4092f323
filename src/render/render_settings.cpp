/*
 * Turns a shape's parameters into the RenderSettings a render uses. It derives light direction
 * vectors from the azimuth and elevation, the contrast factor and shade norm, opacity as a
 * fraction, per-corner radii and the effect looks. captureRenderSettings fills the captured fields
 * in one pass, and ShadeNorm is worked out from the ContrastFactor already stored, so that step
 * must come after it. settingsForShape copies the result and swaps in a shape's own colour.
 */
#include "render/render_settings.h"

#include <cmath>

#include "base/exact.h"

namespace quorix {

namespace {

// The horizontal part of a light `angleFromViewAxis` from the viewing axis, toward `azimuth`.
// The diagonals and the axes are worked out exactly, so that lights mirrored across an axis
// give mirrored vectors to the last bit.
Vec3 lightAt(double angleFromViewAxis, int azimuth) {
    const double sine = std::sin(angleFromViewAxis);
    // Folds any azimuth into 0..359, negatives included: -45 % 360 is -45, plus 360 gives 315, and
    // % 360 keeps 315.
    const int degrees = ((azimuth % 360) + 360) % 360;
    double x;
    double y;
    // Diagonals 45, 135, 225 and 315 share one magnitude. At 135, x is -diagonal because 135 is
    // neither below 90 nor above 270, and y is -diagonal because 135 is below 180. That points up
    // and left, since y grows downward.
    if (degrees % 90 == 45) {
        const double diagonal = sine / std::sqrt(2.0);
        x = degrees < 90 || degrees > 270 ? diagonal : -diagonal;
        y = degrees < 180 ? -diagonal : diagonal;
    } else if (degrees % 90 == 0) {
        // Exact cosines and sines at quarter turns keep the zero components exactly zero instead
        // of the small residue std::cos(pi / 2) leaves.
        const double cosines[4] = {1.0, 0.0, -1.0, 0.0};
        const double sines[4] = {0.0, 1.0, 0.0, -1.0};
        x = sine * cosines[degrees / 90];
        // Negated because the azimuth turns counterclockwise while y grows downward.
        y = -sine * sines[degrees / 90];
    } else {
        const double radians = degrees * kPi / 180.0;
        x = sine * std::cos(radians);
        y = -sine * std::sin(radians);
    }
    // The z component is the cosine of the angle from the viewing axis. Each component is rounded
    // to a single by toSingle.
    return {toSingle(x), toSingle(y), toSingle(std::cos(angleFromViewAxis))};
}

// The diffuse light's angle from the viewing axis, in radians.
double diffuseAngle(int elevation) {
    // The default elevation takes the exact constant rather than (90 - 40) degrees.
    if (elevation == kDefaultLightElevation)
        return 0.28 * kPi;
    return (90 - elevation) * kPi / 180.0;
}

double highlightAngle(int elevation) {
    if (elevation == kDefaultLightElevation)
        return 0.14 * kPi;
    // Dividing by 360 instead of 180 halves the diffuse angle: elevation 30 gives 60 degrees for
    // the diffuse light and 30 for the highlight.
    return (90 - elevation) * kPi / 360.0;
}

void captureEffects(ShapeEffects& effects, const ShapeParameters& p) {
    using enum ShapeParameter;
    auto colour = [&p](ShapeParameter parameter) { return static_cast<ColorWord>(p[parameter]); };
    effects.dropShadow = {p[ShadowX],      p[ShadowY],          p[ShadowBlur],
                          p[ShadowSpread], colour(ShadowColor), p[ShadowOpacity]};
    effects.innerShadow = {p[InnerShadowX],      p[InnerShadowY],          p[InnerShadowBlur],
                           p[InnerShadowSpread], colour(InnerShadowColor), p[InnerShadowOpacity]};
    effects.glow = {p[GlowSize], colour(GlowColor), p[GlowOpacity]};
    effects.ring = {p[RingGap], p[RingWidth], colour(RingColor)};
}

}  // namespace

Vec3 diffuseLightVector(int azimuth, int elevation) {
    return lightAt(diffuseAngle(elevation), azimuth);
}
Vec3 highlightLightVector(int azimuth, int elevation) {
    return lightAt(highlightAngle(elevation), azimuth);
}

float contrastFactorAt(int position) {
    // Position 45 gives e^4.5 / 50, about 90.017 / 50, or about 1.8003.
    return toSingle(std::exp(static_cast<double>(position) / 10.0) / 50.0);
}

float shadeNormFor(float contrastFactor, int elevation) {
    return toSingle(std::cos(diffuseAngle(elevation)) * static_cast<double>(contrastFactor) + 1.0);
}

void captureRenderSettings(RenderSettings& settings, const ShapeParameters& parameters) {
    settings.Depth = parameters.depth();
    settings.CornerRadius = parameters.radius();
    settings.InnerArea = parameters.innerArea();
    settings.OuterArea = parameters.outerArea();
    settings.Relief = parameters.relief();
    settings.Profile = parameters.profile();
    settings.ContrastFactor = contrastFactorAt(parameters.contrast());
    settings.Gloss = static_cast<float>(parameters.gloss());
    // Reads settings.ContrastFactor, so it must follow the line that stores it.
    settings.ShadeNorm = shadeNormFor(settings.ContrastFactor, parameters.lightElevation());
    // Divided by 100 in double, then rounded to a single: 50 gives 0.5.
    settings.Opacity = toSingle(static_cast<double>(parameters.opacity()) / 100.0);
    settings.AntiAlias = parameters.antiAlias();
    settings.DiffuseLight = diffuseLightVector(parameters.light(), parameters.lightElevation());
    settings.HighlightLight = highlightLightVector(parameters.light(), parameters.lightElevation());
    // Index i is the Corner with that value, so CornerRadii follows the order of Corner.
    for (std::size_t i = 0; i < settings.CornerRadii.size(); ++i)
        settings.CornerRadii[i] = parameters.cornerRadius(static_cast<Corner>(i));
    settings.OutlineWidth = parameters.outlineWidth();
    settings.OutlineColor = parameters.outlineColor();
    settings.OutlinePlace = parameters.outlinePlace();
    captureEffects(settings.Effects, parameters);
}

RenderSettings settingsForShape(const RenderSettings& settings, const ShapeParameters& parameters) {
    RenderSettings drawn = settings;
    // Only a shape with its own colour changes SurfaceColor; otherwise the copy keeps the colour
    // from `settings`.
    if (const std::optional<ColorWord> own = parameters.ownColor())
        drawn.SurfaceColor = *own;
    return drawn;
}

}  // namespace quorix
