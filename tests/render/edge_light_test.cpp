#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/exact.h"
#include "render/edge_light.h"
#include "render/render_settings.h"

namespace quorix {
namespace {

constexpr float kPiF = kSinglePi;

// Equal to the digits shown: |got - want| within half a unit of the last digit shown.
void expectDigits(float got, double want, double halfUnit, const std::string& what) {
    EXPECT_NEAR(got, want, halfUnit) << what;
}

struct LightRow {
    const char* name;
    bool arced;
    float relief;
    float angle;
    float distance;
    double shading;
    double shadingUnit;
    double highlight;
    double highlightUnit;
};

class EdgeLightTable : public ::testing::TestWithParam<LightRow> {};

TEST_P(EdgeLightTable, InitialSettings) {
    const LightRow row = GetParam();
    RenderSettings s;  // depth 6, inner area, contrast 45
    s.Profile = row.arced ? Profile::Arched : Profile::Bevel;
    s.Relief = row.relief > 0.0f ? Relief::Raised : Relief::Sunken;
    const PixelShading p = EdgeLight(s, row.angle, row.distance);
    expectDigits(p.Shading, row.shading, row.shadingUnit, "Shading");
    expectDigits(p.Highlight, row.highlight, row.highlightUnit, "Highlight");
    EXPECT_EQ(p.OutsideWeight, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    WorkedValues, EdgeLightTable,
    ::testing::Values(
        LightRow{"TopOutermost", true, 1, 0.0f, -0.5f, 1.09788, 5e-6, 0.637599, 5e-7},
        LightRow{"BottomOutermost", true, 1, kPiF, -0.5f, 0.465640, 5e-7, 0.0856343, 5e-8},
        LightRow{"TopInnermost", true, 1, 0.0f, -5.5f, 1.03620, 5e-6, 0.926769, 5e-7},
        LightRow{"BottomInnermost", true, 1, kPiF, -5.5f, 0.960080, 5e-7, 0.876591, 5e-7},
        LightRow{"BevelTop1", false, 1, 0.0f, -0.5f, 1.16645, 5e-6, 0.852699, 5e-7},
        LightRow{"BevelTop2", false, 1, 0.0f, -3.5f, 1.16645, 5e-6, 0.852699, 5e-7},
        LightRow{"BevelTop3", false, 1, 0.0f, -5.5f, 1.16645, 5e-6, 0.852699, 5e-7},
        LightRow{"BevelBottom1", false, 1, kPiF, -0.5f, 0.520524, 5e-7, 0.426920, 5e-7},
        LightRow{"BevelBottom2", false, 1, kPiF, -4.5f, 0.520524, 5e-7, 0.426920, 5e-7}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

TEST(EdgeLight, FlatInnerAreaIsExactlyOneForEveryAngle) {
    const RenderSettings s;
    for (float a : {0.0f, 0.7f, kPiF, -1.5f, 4.0f}) {
        const PixelShading p = EdgeLight(s, a, -6.5f);
        EXPECT_EQ(p.Shading, 1.0f);
        EXPECT_EQ(p.Highlight, 0.90482706f);
    }
}

TEST(EdgeLight, OutsideTheOutlineInInnerAreaMode) {
    const PixelShading p = EdgeLight(RenderSettings{}, 0.0f, 0.5f);
    EXPECT_EQ(p.Shading, -1.0f);
    EXPECT_EQ(p.Highlight, 0.0f);
}

TEST(EdgeLight, SunkenSwapsTopAndBottom) {
    for (bool arced : {true, false}) {
        for (bool inner : {true, false}) {
            for (bool outer : {true, false}) {
                RenderSettings raised;
                raised.Profile = arced ? Profile::Arched : Profile::Bevel;
                raised.InnerArea = inner;
                raised.OuterArea = outer;
                RenderSettings sunken = raised;
                sunken.Relief = Relief::Sunken;
                for (float d = -5.75f; d <= 5.75f; d += 0.5f) {
                    const PixelShading r0 = EdgeLight(raised, 0.0f, d);
                    const PixelShading rPi = EdgeLight(raised, kPiF, d);
                    const PixelShading s0 = EdgeLight(sunken, 0.0f, d);
                    const PixelShading sPi = EdgeLight(sunken, kPiF, d);
                    EXPECT_NEAR(s0.Shading, rPi.Shading, 1e-6 * std::fabs(rPi.Shading) + 1e-7) << d;
                    EXPECT_NEAR(sPi.Shading, r0.Shading, 1e-6 * std::fabs(r0.Shading) + 1e-7) << d;
                    EXPECT_NEAR(s0.Highlight, rPi.Highlight, 1e-6) << d;
                    EXPECT_NEAR(sPi.Highlight, r0.Highlight, 1e-6) << d;
                }
            }
        }
    }
}

struct ModeRow {
    bool inner, outer;
    float t;       // distance / depth with depth 6
    int expected;  // -1 outside, 1 flat, 0 slope
};

// Where the slope's normal is upright (g = 0, at the band's inner edge in the modes with an area
// and on the outline in the frame mode) slope and flat give the same values, so the rows below
// test the boundaries where the two differ.

TEST(EdgeLight, ClassificationByAreaMode) {
    const ModeRow rows[] = {
        // frame
        {false, false, -1.5f, -1},
        {false, false, -1.0f, 0},
        {false, false, 0.5f, 0},
        {false, false, 1.0f, 0},
        {false, false, 1.5f, -1},
        // inner area
        {true, false, -1.5f, 1},
        {true, false, -0.5f, 0},
        {true, false, 0.0f, 0},
        {true, false, 0.5f, -1},
        {true, false, 1.5f, -1},
        // outer area
        {false, true, -1.5f, -1},
        {false, true, -0.5f, -1},
        {false, true, 0.0f, 0},
        {false, true, 0.5f, 0},
        {false, true, 1.5f, 1},
        // both
        {true, true, -1.5f, 1},
        {true, true, -0.5f, 0},
        {true, true, 0.0f, 0},
        {true, true, 0.5f, 0},
        {true, true, 1.5f, 1},
    };
    for (const ModeRow& row : rows) {
        RenderSettings s;
        s.InnerArea = row.inner;
        s.OuterArea = row.outer;
        const PixelShading p = EdgeLight(s, 0.3f, row.t * 6.0f);
        const int kind = p.Shading < 0 ? -1 : (p.Shading == 1.0f ? 1 : 0);
        EXPECT_EQ(kind, row.expected)
            << "inner " << row.inner << " outer " << row.outer << " t " << row.t;
    }
}

TEST(EdgeLight, OuterModeWallFlipsJustAboveTheOutline) {
    RenderSettings s;
    s.InnerArea = false;
    s.OuterArea = true;
    // At t = 0, g = 1: the wall leans fully outward, facing the light at A = pi/4 (bright).
    // Just above 0, g is just above -1: the wall leans inward, turned away (dark).
    const PixelShading onOutline = EdgeLight(s, 0.7853982f, 0.0f);
    const PixelShading justOutside = EdgeLight(s, 0.7853982f, 0.001f);
    EXPECT_GT(onOutline.Shading, 1.0f);
    EXPECT_LT(justOutside.Shading, 1.0f);
}

TEST(EdgeSample, WorkedValuesAtAQuarterPi) {
    const RenderSettings s;
    const float a = toSingle(kPi / 4);

    const PixelShading out = EdgeSample(s, a, 0.3f);
    EXPECT_NEAR(out.Shading, 1.1618, 5e-5);
    EXPECT_NEAR(out.Highlight, 0.51585, 5e-6);
    EXPECT_NEAR(out.OutsideWeight, 0.85355, 5e-6);

    const PixelShading in = EdgeSample(s, a, -0.3f);
    EXPECT_NEAR(in.Shading, 1.2483, 5e-5);
    EXPECT_NEAR(in.Highlight, 0.69722, 5e-6);
    EXPECT_NEAR(in.OutsideWeight, 0.14645, 5e-6);

    const PixelShading none = EdgeSample(s, a, 1.0f);
    EXPECT_EQ(none.Shading, 0.0f);
    EXPECT_EQ(none.Highlight, 0.0f);
    EXPECT_EQ(none.OutsideWeight, 1.0f);
}

TEST(EdgeSample, NextToTheFlatAreaIsFullyCovered) {
    const PixelShading p = EdgeSample(RenderSettings{}, 0.5f, -6.0f);
    EXPECT_EQ(p.OutsideWeight, 0.0f);
    EXPECT_NE(p.Shading, EdgeLight(RenderSettings{}, 0.5f, -6.0f).Shading);  // supersampled
}

TEST(EdgeSample, AllPaintedSubSamplesFlatGiveExactlyOne) {
    RenderSettings s;
    s.Depth = 1;
    // Every sub-sample of d = -2.0 lies at t < -1 except none: all flat.
    const PixelShading p = EdgeSample(s, 0.2f, -2.0f);
    EXPECT_EQ(p.Shading, 1.0f);
    EXPECT_EQ(p.OutsideWeight, 0.0f);
}

TEST(EdgeSample, WithoutAntiAliasItIsEdgeLight) {
    RenderSettings s;
    s.AntiAlias = false;
    for (float d : {-6.0f, -5.2f, -0.3f, 0.0f, 0.3f, 1.0f}) {
        const PixelShading sample = EdgeSample(s, 0.9f, d);
        const PixelShading light = EdgeLight(s, 0.9f, d);
        EXPECT_EQ(sample.Shading, light.Shading) << d;
        EXPECT_EQ(sample.Highlight, light.Highlight) << d;
        EXPECT_EQ(sample.OutsideWeight, 0.0f) << d;
    }
}

TEST(EdgeSample, AwayFromBoundariesItIsEdgeLight) {
    const RenderSettings s;
    const PixelShading sample = EdgeSample(s, 0.9f, -3.0f);
    const PixelShading light = EdgeLight(s, 0.9f, -3.0f);
    EXPECT_EQ(sample.Shading, light.Shading);
    EXPECT_EQ(sample.Highlight, light.Highlight);
    EXPECT_EQ(sample.OutsideWeight, 0.0f);
}

TEST(EdgeSample, SubSampleWeightsAreSymmetric) {
    // A point exactly on the outline: four sub-samples inside, four outside, so the outside
    // weight is exactly one half.
    const PixelShading p = EdgeSample(RenderSettings{}, 0.0f, 0.0f);
    EXPECT_EQ(p.OutsideWeight, 0.5f);
}

// EdgeSample by its definition: within one pixel of the outline or of the slope's far edge,
// EdgeLight at each sub-sample's distance, the painted ones averaged by weight and the outside
// ones counted, every sum stored as a single in the order of the sub-samples; elsewhere
// EdgeLight itself.
PixelShading sampledByDefinition(const RenderSettings& s, float angle, float distance) {
    const double away = std::fabs(double{distance});
    if (away > 1.0 && std::fabs(away - s.Depth) > 1.0)
        return EdgeLight(s, angle, distance);
    float outside = 0.0f;
    float painted = 0.0f;
    float shadeSum = 0.0f;
    float highlightSum = 0.0f;
    for (int k = 0; k < kEdgeSubSamples; ++k) {
        const float w = edgeSubSampleWeight(k);
        const PixelShading p =
            EdgeLight(s, angle, static_cast<float>(double{distance} + edgeSubSampleOffset(k)));
        if (p.Shading < 0.0f) {
            outside = static_cast<float>(double{outside} + w);
        } else {
            shadeSum = static_cast<float>(double{shadeSum} + double{p.Shading} * w);
            highlightSum = static_cast<float>(double{highlightSum} + double{p.Highlight} * w);
            painted = static_cast<float>(double{painted} + w);
        }
    }
    PixelShading r{0.0f, 0.0f, 0.0f};
    if (painted > 0.0f) {
        r.Shading = static_cast<float>(double{shadeSum} / painted);
        r.Highlight = static_cast<float>(double{highlightSum} / painted);
    }
    r.OutsideWeight = static_cast<float>(double{outside} / (double{outside} + painted));
    return r;
}

// Every area mode, profile and relief, several depths, lights from several directions, angles
// round the whole turn and distances across both boundaries of the slope, in steps that are not
// multiples of the sub-samples' spacing: the supersampled value is bit for bit the definition's.
TEST(EdgeSample, EqualsTheWeightedSubSamplesOfEdgeLight) {
    for (int area = 0; area < 4; ++area) {
        for (const Profile profile : {Profile::Arched, Profile::Bevel}) {
            for (const Relief relief : {Relief::Raised, Relief::Sunken}) {
                for (const int depth : {1, 2, 6, 24}) {
                    for (const int azimuth : {135, 20, 260}) {
                        RenderSettings s;
                        s.InnerArea = area == 1 || area == 3;
                        s.OuterArea = area == 2 || area == 3;
                        s.Profile = profile;
                        s.Relief = relief;
                        s.Depth = depth;
                        s.DiffuseLight = diffuseLightVector(azimuth, 30);
                        s.HighlightLight = highlightLightVector(azimuth, 30);
                        s.ShadeNorm = shadeNormFor(s.ContrastFactor, 30);
                        for (float angle = -1.7f; angle < 3.3f; angle += 0.37f) {
                            for (double d = -depth - 1.6; d <= depth + 1.6; d += 0.0937) {
                                const auto distance = static_cast<float>(d);
                                const PixelShading got = EdgeSample(s, angle, distance);
                                const PixelShading want = sampledByDefinition(s, angle, distance);
                                ASSERT_EQ(got.Shading, want.Shading) << angle << " " << distance;
                                ASSERT_EQ(got.Highlight, want.Highlight)
                                    << angle << " " << distance;
                                ASSERT_EQ(got.OutsideWeight, want.OutsideWeight)
                                    << angle << " " << distance;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorix
