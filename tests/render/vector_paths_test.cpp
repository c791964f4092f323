/*
 * Checks that every vector level the machine supports gives the same bytes as the per-pixel
 * reference code. coverRunAt is compared with coverOver on each byte. mixRunAt and mixTextureRunAt
 * are compared with ShadePixel, run pixel by pixel on a copy of the same row, each using a FlatMix
 * built from the same settings. Random inputs come from fixed seeds so any failure repeats. Each
 * failure message names the level, the round and the inputs, so the failing case can be rebuilt.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/coverage.h"
#include "render/render_settings.h"
#include "render/row_ops.h"
#include "render/shade_pixel.h"
#include "render/shape_geometry.h"
#include "render/vector_level.h"

namespace quorix {
namespace {

TEST(VectorLevel, TheEnvironmentCanForceThePortableCode) {
    const char* setting = std::getenv("QUORIX_SIMD");
    // Only the exact value "0" forces the portable level. Otherwise vectorLevel must be the last
    // entry of supportedVectorLevels, and Portable must always come first.
    const bool forced = setting != nullptr && std::string(setting) == "0";
    const VectorLevel expected = forced ? VectorLevel::Portable : supportedVectorLevels().back();
    EXPECT_EQ(vectorLevel(), expected) << vectorLevelName(vectorLevel());
    EXPECT_EQ(supportedVectorLevels().front(), VectorLevel::Portable);
}

// Every coverage and paint value, in runs long enough for every vector width and its tail.
TEST(CoverRun, EveryLevelLaysEveryCoverageLikeCoverOver) {
    // 333 is odd, so no vector width divides it, and every level has to handle a tail after its
    // full steps.
    std::vector<std::uint8_t> run(256 + 77);
    for (VectorLevel level : supportedVectorLevels()) {
        for (int n = 0; n < 256; ++n) {
            for (std::size_t i = 0; i < run.size(); ++i)
                run[i] = static_cast<std::uint8_t>(i * 7);
            coverRunAt(level, run.data(), run.size(), n);
            for (std::size_t i = 0; i < run.size(); ++i) {
                ASSERT_EQ(run[i], coverOver(static_cast<std::uint8_t>(i * 7), n))
                    << vectorLevelName(level) << " n " << n << " a " << (i * 7) % 256;
            }
        }
    }
}

// Seeded random runs at every alignment: bytes outside the run stay as they were.
TEST(CoverRun, RunsOfAnyLengthAndAlignmentTouchOnlyTheirBytes) {
    std::mt19937 random(77);
    for (VectorLevel level : supportedVectorLevels()) {
        for (int round = 0; round < 2000; ++round) {
            std::vector<std::uint8_t> bytes(200);
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(random());
            const std::vector<std::uint8_t> before = bytes;
            // from below 70 and count below 130 keep the run inside the 200 bytes, at most 69 +
            // 129 = 198. A count of 0 checks that an empty run touches nothing.
            const std::size_t from = random() % 70;
            const std::size_t count = random() % 130;
            const int n = static_cast<int>(random() % 256);
            coverRunAt(level, bytes.data() + from, count, n);
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const bool inside = i >= from && i < from + count;
                ASSERT_EQ(bytes[i], inside ? coverOver(before[i], n) : before[i])
                    << vectorLevelName(level) << " round " << round << " byte " << i;
            }
        }
    }
}

// The flat area's mix at every level equals ShadePixel on each pixel alone: seeded random surface
// colours, opacities (every control position and random singles, halves included, which make
// ties) and gloss, over rows of random pixels of lengths that end anywhere in a vector step.
TEST(MixRun, EveryLevelMatchesShadePixelOnSeededRandomRows) {
    std::mt19937 random(2026);
    const float highlight = flatHighlight();
    for (int round = 0; round < 3000; ++round) {
        RenderSettings s;
        s.SurfaceColor = random() & 0xffffffu;
        // One round in three uses a control position p / 100, one uses exactly 0.5, and one uses a
        // fraction in millionths, so halfway rounding cases are reached.
        s.Opacity = round % 3 == 0   ? static_cast<float>(random() % 101) / 100.0f
                    : round % 3 == 1 ? 0.5f
                                     : static_cast<float>(random() % 1000001) / 1000000.0f;
        // Only every fourth round has a random gloss; the others use zero.
        s.Gloss = static_cast<float>(round % 4 == 0 ? random() % 256 : 0);
        // 0 to 39 pixels, so rows end at any point within a vector step, empty rows included.
        const std::size_t pixels = random() % 40;
        std::vector<std::uint8_t> row(3 * pixels);
        for (auto& b : row)
            b = static_cast<std::uint8_t>(random());

        std::vector<std::uint8_t> want = row;
        ShadeContext ctx;
        ctx.settings = &s;
        ctx.documentRow = want.data();
        for (std::size_t x = 0; x < pixels; ++x)
            ShadePixel(ctx, static_cast<int>(x), 1.0f, highlight, 0.0f);

        // The surface colour goes in as blue, green, red. The gloss is turned into steps against
        // the same highlight the reference used.
        const FlatMix mix(blueOf(s.SurfaceColor), greenOf(s.SurfaceColor), redOf(s.SurfaceColor),
                          s.Opacity, glossSteps(highlight, s.Gloss));
        for (VectorLevel level : supportedVectorLevels()) {
            // Each level starts from its own copy of the untouched row, so one level's output
            // cannot feed the next.
            std::vector<std::uint8_t> got = row;
            mixRunAt(level, got.data(), pixels, mix);
            ASSERT_EQ(got, want) << vectorLevelName(level) << " round " << round << " opacity "
                                 << s.Opacity << " gloss " << s.Gloss;
        }
    }
}

// A textured flat area at every level equals ShadePixel on each pixel alone with its texel.
TEST(MixTextureRun, EveryLevelMatchesShadePixelOnSeededRandomRows) {
    std::mt19937 random(17);
    const float highlight = flatHighlight();
    for (int round = 0; round < 3000; ++round) {
        RenderSettings s;
        s.UseTexture = true;
        s.Opacity = round % 3 == 0   ? static_cast<float>(random() % 101) / 100.0f
                    : round % 3 == 1 ? 0.5f
                                     : static_cast<float>(random() % 1000001) / 1000000.0f;
        s.Gloss = static_cast<float>(round % 4 == 0 ? random() % 256 : 0);
        const std::size_t pixels = random() % 40;
        std::vector<std::uint8_t> row(3 * pixels);
        std::vector<std::uint8_t> texels(3 * pixels + 1);
        for (auto& b : row)
            b = static_cast<std::uint8_t>(random());
        for (auto& b : texels)
            b = static_cast<std::uint8_t>(random());

        std::vector<std::uint8_t> want = row;
        ShadeContext ctx;
        ctx.settings = &s;
        ctx.documentRow = want.data();
        ctx.textureRow = texels.data();
        ctx.textureWidth = static_cast<int>(pixels) + 1;
        for (std::size_t x = 0; x < pixels; ++x)
            ShadePixel(ctx, static_cast<int>(x), 1.0f, highlight, 0.0f);

        // The mix's colour is left at zero and the texels go to mixTextureRunAt directly, so the
        // colour must come from the texels for the result to match ShadePixel.
        const FlatMix mix(0, 0, 0, s.Opacity, glossSteps(highlight, s.Gloss));
        for (VectorLevel level : supportedVectorLevels()) {
            std::vector<std::uint8_t> got = row;
            mixTextureRunAt(level, got.data(), texels.data(), pixels, mix);
            ASSERT_EQ(got, want) << vectorLevelName(level) << " round " << round << " opacity "
                                 << s.Opacity << " gloss " << s.Gloss;
        }
    }
}

}  // namespace
}  // namespace quorix
