/*
 * Tests ShadePixel, which writes one pixel of a document row from the render settings and the
 * given shading, highlight and outside weights, and can read a texture row instead of the surface
 * colour. The shade helper wraps a single pixel in a ShadeContext over a small row. Each case pins
 * exact bytes for opacity mixing, tie rounding, gloss, saturation, skipped pixels and texture
 * wrapping.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "render/shade_pixel.h"

namespace quorix {
namespace {

using Pixel = std::array<int, 3>;  // red, green, blue

// Shades one pixel whose previous colour is `previous` and returns it.
Pixel shade(const RenderSettings& s, Pixel previous, float shading, float highlight, float outside,
            const std::uint8_t* textureRow = nullptr, int textureWidth = 0, int x = 0) {
    // The row holds eight pixels of three bytes each, so x must stay below 8. Bytes are stored
    // blue, green, red, so the channel order is reversed here and again on return.
    std::uint8_t row[3 * 8] = {};
    std::uint8_t* p = row + 3 * x;
    p[0] = static_cast<std::uint8_t>(previous[2]);
    p[1] = static_cast<std::uint8_t>(previous[1]);
    p[2] = static_cast<std::uint8_t>(previous[0]);
    ShadeContext ctx;
    ctx.settings = &s;
    ctx.documentRow = row;
    ctx.textureRow = textureRow;
    ctx.textureWidth = textureWidth;
    ShadePixel(ctx, x, shading, highlight, outside);
    return {p[2], p[1], p[0]};
}

struct ShadeRow {
    Pixel previous;
    float opacity, shading, highlight, outside, gloss;
    Pixel result;
};

TEST(ShadePixel, WorkedValues) {
    // Each row keeps the default surface colour, and only opacity and gloss vary. The last row's
    // negative shading leaves the previous pixel untouched.
    const ShadeRow rows[] = {
        {{0, 0, 0}, 1.0f, 0.5f, 1.0f, 0.0f, 0, {53, 80, 106}},
        {{0, 0, 0}, 1.0f, 1.0f, 1.0f, 0.0f, 100, {228, 255, 255}},
        {{0, 0, 0}, 1.0f, 1.2f, 0.97f, 0.0f, 51, {198, 219, 240}},
        {{255, 255, 255}, 1.0f, 0.6f, 0.5f, 0.25f, 0, {112, 136, 160}},
        {{10, 20, 30}, 1.0f, -0.5f, 0.5f, 0.25f, 0, {10, 20, 30}},
    };
    for (const ShadeRow& row : rows) {
        RenderSettings s;
        s.Opacity = row.opacity;
        s.Gloss = row.gloss;
        EXPECT_EQ(shade(s, row.previous, row.shading, row.highlight, row.outside), row.result)
            << "shading " << row.shading;
    }
}

TEST(ShadePixel, OpacityMixRoundsTiesToEven) {
    RenderSettings s;
    s.SurfaceColor = makeColor(127, 160, 192);
    s.Opacity = 0.5f;
    // Surface 127, 160, 192 over 254 at half opacity: red (127 + 254) / 2 = 190.5 rounds to the
    // even 190, green gives 207 and blue 223.
    EXPECT_EQ(shade(s, {254, 254, 254}, 1.0f, 0.5f, 0.0f), (Pixel{190, 207, 223}));
}

TEST(ShadePixel, NegativeOrNaNShadingLeavesThePixel) {
    RenderSettings s;
    s.Gloss = 255;
    // NaN is rejected along with negative shading, even at full gloss.
    for (float shading : {-1.0f, -0.001f, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_EQ(shade(s, {1, 2, 3}, shading, 1.0f, 0.0f), (Pixel{1, 2, 3}));
    }
}

TEST(ShadePixel, FlatShadingIgnoresOutsideWeight) {
    const RenderSettings s;
    EXPECT_EQ(shade(s, {0, 0, 0}, 1.0f, 0.5f, 1.0f), (Pixel{128, 160, 192}));
}

TEST(ShadePixel, ZeroOpacityEmbossesOnlyThroughShading) {
    RenderSettings s;
    s.Opacity = 0.0f;
    EXPECT_EQ(shade(s, {40, 90, 10}, 1.0f, 0.9f, 0.0f), (Pixel{40, 90, 10}));
    // At zero opacity, shading 1 leaves the pixel as it was, but any other shading still changes
    // it.
    EXPECT_NE(shade(s, {40, 90, 10}, 0.6f, 0.9f, 0.0f), (Pixel{40, 90, 10}));
}

TEST(ShadePixel, ZeroShadingBlackensBeforeTheBlend) {
    const RenderSettings s;
    EXPECT_EQ(shade(s, {40, 90, 10}, 0.0f, 0.0f, 0.0f), (Pixel{0, 0, 0}));
    // An outside weight of 1 brings back the previous pixel where shading 0 with weight 0 gives
    // black.
    EXPECT_EQ(shade(s, {40, 90, 10}, 0.0f, 0.0f, 1.0f), (Pixel{40, 90, 10}));
}

TEST(ShadePixel, LargeShadingSaturatesAtWhite) {
    const RenderSettings s;
    EXPECT_EQ(shade(s, {0, 0, 0}, 100.0f, 0.0f, 0.0f), (Pixel{255, 255, 255}));
}

TEST(ShadePixel, GlossOnlyAboveFifteenSixteenths) {
    RenderSettings s;
    s.Gloss = 200;
    // 0.9375 is exactly 15/16. Gloss needs a highlight above it, and at 1.0 a gloss of 200 drives
    // the pixel to white.
    EXPECT_EQ(shade(s, {0, 0, 0}, 1.0f, 0.9375f, 0.0f), (Pixel{128, 160, 192}));
    EXPECT_EQ(shade(s, {0, 0, 0}, 1.0f, 0.5f, 0.0f), (Pixel{128, 160, 192}));
    EXPECT_EQ(shade(s, {0, 0, 0}, 1.0f, 1.0f, 0.0f), (Pixel{255, 255, 255}));
}

TEST(ShadePixel, TextureColumnsWrapFromDocumentColumnZero) {
    RenderSettings s;
    s.UseTexture = true;
    // Three texels, blue, green, red bytes: red, green, blue pixels.
    const std::uint8_t texture[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
    // At shading 1 and full opacity, the texel replaces the surface colour completely.
    EXPECT_EQ(shade(s, {9, 9, 9}, 1.0f, 0.0f, 0.0f, texture, 3, 0), (Pixel{255, 0, 0}));
    // The texel is chosen by document column modulo texture width: 4 mod 3 gives texel 1, 5 mod 3
    // gives texel 2, and a width of 1 reads texel 0 for every column.
    EXPECT_EQ(shade(s, {9, 9, 9}, 1.0f, 0.0f, 0.0f, texture, 3, 4), (Pixel{0, 255, 0}));
    EXPECT_EQ(shade(s, {9, 9, 9}, 1.0f, 0.0f, 0.0f, texture, 3, 5), (Pixel{0, 0, 255}));
    EXPECT_EQ(shade(s, {9, 9, 9}, 1.0f, 0.0f, 0.0f, texture, 1, 7), (Pixel{255, 0, 0}));
}

}  // namespace
}  // namespace quorix
