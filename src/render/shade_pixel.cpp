/*
 * Shades one pixel of the document row. ShadePixel takes its source from the texture row or the
 * surface colour and mixes it over the existing pixel by opacity. When Shading is not exactly 1,
 * it scales the lightness and blends back toward the old colour by OutsideWeight. Then it adds the
 * gloss steps and clamps each channel. Settings and rows come from ShadeContext, whose rows must
 * be current for the row being shaded.
 */
#include "render/shade_pixel.h"

#include <algorithm>

#include "base/color.h"
#include "base/exact.h"
#include "render/hsl.h"

namespace quorix {

void ShadePixel(const ShadeContext& ctx, int x, float Shading, float Highlight,
                float OutsideWeight) {
    // Written as a negated >= so that NaN, which fails every comparison, also returns.
    if (!(Shading >= 0.0f))
        return;  // negative or NaN: not part of the shape
    const RenderSettings& s = *ctx.settings;

    std::uint8_t* pixel = ctx.documentRow + 3 * static_cast<std::ptrdiff_t>(x);
    // Pixel bytes are blue, green, red, so red is read from offset 2.
    const Rgb previous{pixel[2], pixel[1], pixel[0]};

    Rgb source;
    if (s.UseTexture && ctx.textureRow != nullptr) {
        const std::uint8_t* texel =
            ctx.textureRow + 3 * static_cast<std::ptrdiff_t>(x % ctx.textureWidth);
        source = {texel[2], texel[1], texel[0]};
    } else {
        source = {redOf(s.SurfaceColor), greenOf(s.SurfaceColor), blueOf(s.SurfaceColor)};
    }

    Rgb c{mixChannel(source.red, previous.red, s.Opacity),
          mixChannel(source.green, previous.green, s.Opacity),
          mixChannel(source.blue, previous.blue, s.Opacity)};

    // A Shading of exactly 1 skips both the lightness scaling and the OutsideWeight blend, so a
    // flat pixel is the opacity mix plus gloss.
    if (Shading != 1.0f) {
        const std::int32_t lightness = NormalizeLightness(c);
        const std::int32_t shaded =
            std::min(roundEven(lightness * static_cast<double>(Shading)), 2400);
        ApplyLightness(c, shaded);
        const double outside = OutsideWeight;
        const double inside = 1.0 - outside;
        c = {roundEven(inside * c.red + previous.red * outside),
             roundEven(inside * c.green + previous.green * outside),
             roundEven(inside * c.blue + previous.blue * outside)};
    }

    const std::int32_t gloss = glossSteps(Highlight, s.Gloss);

    // Each channel adds the same gloss steps and is capped at 255 before it is stored in blue,
    // green, red order.
    pixel[0] = static_cast<std::uint8_t>(std::min(c.blue + gloss, 255));
    pixel[1] = static_cast<std::uint8_t>(std::min(c.green + gloss, 255));
    pixel[2] = static_cast<std::uint8_t>(std::min(c.red + gloss, 255));
}

}  // namespace quorix
