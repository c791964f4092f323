#include <gtest/gtest.h>

#include "render/render_settings.h"

namespace quorix {
namespace {

TEST(RenderSettings, InitialValues) {
    const RenderSettings s;
    EXPECT_EQ(s.Depth, 6);
    EXPECT_EQ(s.CornerRadius, 0);
    EXPECT_TRUE(s.InnerArea);
    EXPECT_FALSE(s.OuterArea);
    EXPECT_EQ(s.Relief, 1.0f);
    EXPECT_TRUE(s.Arced);
    EXPECT_EQ(s.ContrastFactor, 1.8003427f);
    EXPECT_EQ(s.ShadeNorm, 2.1475816f);
    EXPECT_EQ(s.Gloss, 0.0f);
    EXPECT_EQ(s.Opacity, 1.0f);
    EXPECT_TRUE(s.AntiAlias);
    EXPECT_EQ(s.SurfaceColor, 0xC0A080u);
    EXPECT_FALSE(s.UseTexture);
    EXPECT_FALSE(s.ColorizeTexture);
}

TEST(RenderSettings, LightVectorsAreTheStoredSingles) {
    const Vec3 diffuse = diffuseLightVector();
    EXPECT_EQ(diffuse.x, -0.54483515f);
    EXPECT_EQ(diffuse.y, -0.54483515f);
    EXPECT_EQ(diffuse.z, 0.637424f);
    const Vec3 highlight = highlightLightVector();
    EXPECT_EQ(highlight.x, -0.30107144f);
    EXPECT_EQ(highlight.y, -0.30107144f);
    EXPECT_EQ(highlight.z, 0.90482706f);
}

struct ContrastRow {
    int position;
    float factor;
    float norm;
};

class ContrastTable : public ::testing::TestWithParam<ContrastRow> {};

TEST_P(ContrastTable, FactorAndNormAtPosition) {
    const ContrastRow row = GetParam();
    EXPECT_EQ(contrastFactorAt(row.position), row.factor);
    EXPECT_EQ(shadeNormFor(contrastFactorAt(row.position)), row.norm);
}

INSTANTIATE_TEST_SUITE_P(Positions, ContrastTable,
                         ::testing::Values(ContrastRow{0, 0.02f, 1.0127485f},
                                           ContrastRow{10, 0.054365635f, 1.0346539f},
                                           ContrastRow{30, 0.40171075f, 1.2560601f},
                                           ContrastRow{45, 1.8003427f, 2.1475816f},
                                           ContrastRow{60, 8.068576f, 6.1431036f},
                                           ContrastRow{90, 162.06168f, 104.302f}));

TEST(RenderSettings, CaptureTakesEveryControlAndLeavesTheRest) {
    RenderSettings s;
    s.InnerArea = false;
    s.Relief = -1.0f;
    ControlPositions controls;
    controls.depth = 12;
    controls.cornerRadius = 7;
    controls.contrast = 60;
    controls.gloss = 200;
    controls.opacity = 37;
    controls.antiAlias = false;
    captureRenderSettings(s, controls);
    EXPECT_EQ(s.Depth, 12);
    EXPECT_EQ(s.CornerRadius, 7);
    EXPECT_EQ(s.ContrastFactor, 8.068576f);
    EXPECT_EQ(s.ShadeNorm, 6.1431036f);
    EXPECT_EQ(s.Gloss, 200.0f);
    EXPECT_EQ(s.Opacity, 0.37f);
    EXPECT_FALSE(s.AntiAlias);
    EXPECT_FALSE(s.InnerArea);
    EXPECT_EQ(s.Relief, -1.0f);
}

}  // namespace
}  // namespace quorix
