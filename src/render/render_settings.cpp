#include "render/render_settings.h"

#include <cmath>

#include "base/exact.h"

namespace quorix {

namespace {

Vec3 lightAt(double angleFromViewAxis) {
    const double horizontal = -std::sin(angleFromViewAxis) / std::sqrt(2.0);
    return {toSingle(horizontal), toSingle(horizontal), toSingle(std::cos(angleFromViewAxis))};
}

}  // namespace

Vec3 diffuseLightVector() {
    return lightAt(0.28 * kPi);
}
Vec3 highlightLightVector() {
    return lightAt(0.14 * kPi);
}

float contrastFactorAt(int position) {
    return toSingle(std::exp(static_cast<double>(position) / 10.0) / 50.0);
}

float shadeNormFor(float contrastFactor) {
    return toSingle(std::cos(0.28 * kPi) * static_cast<double>(contrastFactor) + 1.0);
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
    settings.ShadeNorm = shadeNormFor(settings.ContrastFactor);
    settings.Opacity = toSingle(static_cast<double>(parameters.opacity()) / 100.0);
    settings.AntiAlias = parameters.antiAlias();
}

}  // namespace quorix
