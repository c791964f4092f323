/*
 * Checks the defaults of RenderSettings, the fixed light vectors, the mapping from a contrast
 * position to a factor and shade normaliser, and how captureRenderSettings copies a
 * ShapeParameters set into settings. The capture tests set parameters on ShapeParameters, capture
 * them into a RenderSettings, then read the fields back. The last test ties the two sets of
 * defaults together by capturing a default parameter set.
 */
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
    EXPECT_EQ(s.Relief, Relief::Raised);
    EXPECT_EQ(s.Profile, Profile::Arched);
    // Floats are compared exactly. The default contrast factor and norm equal the table row at
    // position 45 below, so changing either default means changing that row too.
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
    // Each vector has equal x and y, so both lights come along the same diagonal. The values are
    // compared bit for bit, not within a tolerance.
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
    // The norm is checked through shadeNormFor of the computed factor, not as its own table
    // column, so it depends only on the factor.
    EXPECT_EQ(shadeNormFor(contrastFactorAt(row.position)), row.norm);
}

// The factor grows steeply with the position, from 0.02 at 0 to about 162 at 90, and the norm
// grows with it.
INSTANTIATE_TEST_SUITE_P(Positions, ContrastTable,
                         ::testing::Values(ContrastRow{0, 0.02f, 1.0127485f},
                                           ContrastRow{10, 0.054365635f, 1.0346539f},
                                           ContrastRow{30, 0.40171075f, 1.2560601f},
                                           ContrastRow{45, 1.8003427f, 2.1475816f},
                                           ContrastRow{60, 8.068576f, 6.1431036f},
                                           ContrastRow{90, 162.06168f, 104.302f}));

TEST(RenderSettings, CaptureTakesEveryParameterAndLeavesTheSurface) {
    RenderSettings s;
    s.SurfaceColor = makeColor(1, 2, 3);
    s.UseTexture = true;
    ShapeParameters controls;
    controls.setArea(ShapeArea::Outer);
    controls.setRelief(Relief::Sunken);
    controls.setProfile(Profile::Bevel);
    controls.set(ShapeParameter::Depth, 12);
    controls.set(ShapeParameter::Radius, 7);
    // Contrast 60 is the table's row at 60, so the captured factor and norm below must equal that
    // row's values.
    controls.set(ShapeParameter::Contrast, 60);
    controls.set(ShapeParameter::Gloss, 200);
    // Opacity is a percentage: 37 is captured as 0.37f. Gloss 200 is kept as 200.0f, and AntiAlias
    // 0 becomes false.
    controls.set(ShapeParameter::Opacity, 37);
    controls.set(ShapeParameter::AntiAlias, 0);
    captureRenderSettings(s, controls);
    EXPECT_EQ(s.Depth, 12);
    EXPECT_EQ(s.CornerRadius, 7);
    EXPECT_EQ(s.ContrastFactor, 8.068576f);
    EXPECT_EQ(s.ShadeNorm, 6.1431036f);
    EXPECT_EQ(s.Gloss, 200.0f);
    EXPECT_EQ(s.Opacity, 0.37f);
    EXPECT_FALSE(s.AntiAlias);
    EXPECT_FALSE(s.InnerArea);
    EXPECT_TRUE(s.OuterArea);
    EXPECT_EQ(s.Relief, Relief::Sunken);
    EXPECT_EQ(s.Profile, Profile::Bevel);
    // SurfaceColor and UseTexture are not among the parameters, so capture must leave them as they
    // were set.
    EXPECT_EQ(s.SurfaceColor, makeColor(1, 2, 3));
    EXPECT_TRUE(s.UseTexture);
}

// The captured settings of a default set of parameters are the initial settings.
TEST(RenderSettings, InitialParametersCaptureTheInitialSettings) {
    // These fields are first moved off their defaults, so matching the defaults afterwards proves
    // that capture wrote them.
    RenderSettings captured;
    captured.Depth = 0;
    captured.InnerArea = false;
    captured.Relief = Relief::Sunken;
    captured.AntiAlias = false;
    captureRenderSettings(captured, ShapeParameters());
    const RenderSettings initial;
    EXPECT_EQ(captured.Depth, initial.Depth);
    EXPECT_EQ(captured.CornerRadius, initial.CornerRadius);
    EXPECT_EQ(captured.InnerArea, initial.InnerArea);
    EXPECT_EQ(captured.OuterArea, initial.OuterArea);
    EXPECT_EQ(captured.Relief, initial.Relief);
    EXPECT_EQ(captured.Profile, initial.Profile);
    EXPECT_EQ(captured.ContrastFactor, initial.ContrastFactor);
    EXPECT_EQ(captured.ShadeNorm, initial.ShadeNorm);
    EXPECT_EQ(captured.Gloss, initial.Gloss);
    EXPECT_EQ(captured.Opacity, initial.Opacity);
    EXPECT_EQ(captured.AntiAlias, initial.AntiAlias);
}

}  // namespace
}  // namespace quorix
