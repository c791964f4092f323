/*
 * Tests the integer colour arithmetic: RGBToHSL and HSLToRGB on a 0..2400 scale for hue,
 * saturation and lightness, and NormalizeLightness, whose returned lightness ApplyLightness puts
 * back. Worked rows pin exact results, including the round trip's drift. Two tests run over every
 * 24-bit colour: one checks ranges and closeness after a round trip, the other checks each result
 * against plain rewrites of the rules.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "render/hsl.h"

namespace quorix {
namespace {

struct ToHslRow {
    Rgb in;
    Hsl out;
};

TEST(RGBToHSL, WorkedValues) {
    const ToHslRow rows[] = {
        {{255, 0, 0}, {0, 2400, 1200}},
        {{255, 255, 0}, {398, 2400, 1200}},
        {{128, 128, 128}, {0, 0, 1204}},
        {{255, 255, 255}, {0, 0, 2400}},
        {{0, 0, 0}, {0, 0, 0}},
        {{128, 160, 192}, {1402, 809, 1505}},
        {{200, 100, 50}, {132, 1440, 1176}},
        {{30, 200, 90}, {937, 1769, 1082}},
        {{90, 30, 200}, {1737, 1769, 1082}},
        {{200, 30, 90}, {2263, 1769, 1082}},
        {{1, 0, 0}, {28, 2823, 4}},
        {{200, 40, 40}, {-1, 1600, 1129}},
    };
    for (const ToHslRow& row : rows) {
        EXPECT_EQ(RGBToHSL(row.in.red, row.in.green, row.in.blue), row.out)
            << row.in.red << "," << row.in.green << "," << row.in.blue;
    }
}

struct ToRgbRow {
    Hsl in;
    Rgb out;
};

TEST(HSLToRGB, WorkedValues) {
    const ToRgbRow rows[] = {
        {{0, 2400, 1200}, {255, 0, 0}},      {{400, 2400, 1200}, {255, 255, 0}},
        {{1200, 2400, 1200}, {0, 255, 255}}, {{0, 0, 1200}, {127, 127, 127}},
        {{0, 0, 2400}, {255, 255, 255}},     {{1402, 809, 1505}, {129, 160, 192}},
        {{1000, 1200, 600}, {32, 95, 63}},   {{-1, 1600, 1129}, {200, 40, 40}},
        {{2400, 2400, 1200}, {255, 0, 0}},   {{2399, 2400, 1200}, {255, 0, 0}},
    };
    for (const ToRgbRow& row : rows) {
        EXPECT_EQ(HSLToRGB(row.in.hue, row.in.saturation, row.in.lightness), row.out)
            << row.in.hue << "," << row.in.saturation << "," << row.in.lightness;
    }
}

// Both conversions truncate their divisions, so a colour seldom returns exactly: yellow comes back
// with green 253.
TEST(HSLRoundTrip, IsNotExact) {
    const Hsl a = RGBToHSL(128, 160, 192);
    EXPECT_EQ(HSLToRGB(a.hue, a.saturation, a.lightness), (Rgb{129, 160, 192}));
    const Hsl b = RGBToHSL(255, 255, 0);
    EXPECT_EQ(HSLToRGB(b.hue, b.saturation, b.lightness), (Rgb{255, 253, 0}));
}

struct NormalizeRow {
    Rgb in;
    Rgb out;
    std::int32_t lightness;
};

TEST(NormalizeLightness, WorkedValues) {
    const NormalizeRow rows[] = {
        {{255, 0, 0}, {255, 0, 0}, 1195},
        {{128, 128, 128}, {128, 128, 128}, 1200},
        {{255, 255, 255}, {255, 255, 255}, 2390},
        {{128, 160, 192}, {86, 129, 171}, 1500},
        {{64, 32, 16}, {204, 102, 51}, 375},
        {{1, 0, 0}, {255, 0, 0}, 4},
        {{0, 0, 0}, {0, 0, 0}, 0},
    };
    for (const NormalizeRow& row : rows) {
        Rgb c = row.in;
        EXPECT_EQ(NormalizeLightness(c), row.lightness);
        EXPECT_EQ(c, row.out);
    }
}

TEST(NormalizeLightness, SumOf256TakesTheLightBranch) {
    Rgb c{200, 100, 56};
    EXPECT_EQ(NormalizeLightness(c), 1200);
    // Light branch: 255 - (255 - c) * 1200 / 1200 leaves the channels as they are.
    EXPECT_EQ(c, (Rgb{200, 100, 56}));
}

TEST(ApplyLightness, WorkedValues) {
    Rgb dark{86, 129, 171};
    // The expected channels equal c * 750 / 1200 truncated, for example 86 * 750 / 1200 = 53.
    ApplyLightness(dark, 750);
    EXPECT_EQ(dark, (Rgb{53, 80, 106}));
    Rgb light{86, 129, 171};
    // The expected channels equal 255 - (255 - c) * 900 / 1200 truncated, for example 255 - 126 =
    // 129 for 86.
    ApplyLightness(light, 1500);
    EXPECT_EQ(light, (Rgb{129, 161, 192}));
}

// Every 24-bit colour, against the properties the compositor relies on: normalised channels stay
// within 0..255, the lightness stays below 2400, and the lightness that comes back gives a colour
// close to the original.
TEST(NormalizeLightness, AllColours) {
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                Rgb c{r, g, b};
                const std::int32_t l = NormalizeLightness(c);
                // The bound 2390 is the largest possible lightness, 510 * 1200 / 256 truncated.
                ASSERT_TRUE(l >= 0 && l <= 2390) << r << "," << g << "," << b;
                ASSERT_TRUE(c.red >= 0 && c.red <= 255 && c.green >= 0 && c.green <= 255 &&
                            c.blue >= 0 && c.blue <= 255);
                ApplyLightness(c, l);
                // The tolerance sums the three channels' differences.
                ASSERT_LE(std::abs(c.red - r) + std::abs(c.green - g) + std::abs(c.blue - b), 9)
                    << r << "," << g << "," << b;
            }
        }
    }
}

}  // namespace
}  // namespace quorix

namespace quorix {
namespace {

// Plain versions written straight from the rules with the processor's division, for checking
// every colour against.
Hsl plainRGBToHSL(int r, int g, int b) {
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    // Unlike the normalising rule, lightness here divides by 255, so mid grey 128 gives 1204.
    const int l = (mx + mn) * 1200 / 255;
    // Black and white end here before the divisions by l and 2400 - l below.
    if (l == 0 || l == 2400)
        return {0, 0, l};
    int v[5] = {mx, mn, r, g, b};
    for (int& c : v)
        c = l < 1200 ? c * 1200 / l : 255 - (255 - c) * 1200 / (2400 - l);
    const int s = (v[0] - v[1]) * 2400 / 255;
    if (s == 0)
        return {0, 0, l};
    // k is about half the stretched spread, which places r2, g2 and b2 roughly on 0..255 between
    // the stretched minimum and maximum.
    const int k = s * 127 / 2400;
    const int r2 = (k + v[2] - 127) * 2400 / s;
    const int g2 = (k + v[3] - 127) * 2400 / s;
    const int b2 = (k + v[4] - 127) * 2400 / s;
    auto q = [](int x) { return x * 400 / 256; };
    int h;
    // The order of the three values picks the sixth of the circle; q scales 0..256 to 0..400.
    // Worked: pure red gives l 1200, s 2400, k 127, r2 255, g2 and b2 0, so the last branch gives
    // hue 0.
    if (g2 > r2 && g2 < b2)
        h = 1600 - q(g2);
    else if (g2 > r2 && r2 < b2)
        h = 800 + q(b2);
    else if (g2 > r2)
        h = 800 - q(r2);
    else if (r2 < b2)
        h = 1600 + q(r2);
    else if (g2 < b2)
        h = 2400 - q(b2);
    else
        h = q(g2);
    return {h, s, l};
}

Rgb plainNormalize(Rgb c, std::int32_t& lightness) {
    const int s = std::max({c.red, c.green, c.blue}) + std::min({c.red, c.green, c.blue});
    // The sum is 0..510, so the lightness is at most 2390 and 2400 - l is never zero.
    const int l = s * 1200 / 256;
    lightness = l;
    // Black returns before any division by l, with lightness 0.
    if (s == 0)
        return {0, 0, 0};
    auto f = [&](int v) {
        // Sums up to 255 stretch the channels up toward lightness 1200, larger sums pull them down
        // from white; the clamps catch truncation overshoot.
        return s <= 255 ? std::min(v * 1200 / l, 255)
                        : std::max(255 - (255 - v) * 1200 / (2400 - l), 0);
    };
    return {f(c.red), f(c.green), f(c.blue)};
}

// Every 24-bit colour must match the plain rules exactly, lightness and channels alike.
TEST(ColourArithmetic, EveryColourMatchesThePlainRules) {
    for (int r = 0; r < 256; ++r) {
        for (int g = 0; g < 256; ++g) {
            for (int b = 0; b < 256; ++b) {
                ASSERT_EQ(RGBToHSL(r, g, b), plainRGBToHSL(r, g, b)) << r << "," << g << "," << b;
                Rgb c{r, g, b};
                std::int32_t plainL = 0;
                const Rgb expected = plainNormalize(c, plainL);
                ASSERT_EQ(NormalizeLightness(c), plainL);
                ASSERT_EQ(c, expected) << r << "," << g << "," << b;
            }
        }
    }
}

}  // namespace
}  // namespace quorix
