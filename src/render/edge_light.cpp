#include "render/edge_light.h"

#include <algorithm>
#include <cmath>

#include "base/exact.h"

namespace quorix {

namespace {

enum class Region { Outside, Flat, Slope };

// cos(0.14 pi) as a single, the flat area's highlight (flatHighlight() in shape_geometry.h).
const float kFlatHighlightBound = toSingle(std::cos(0.14 * kPi));

// Where a point lies, by the area mode and t = d / Depth (t = -1 inner edge of the band inside
// the outline, 0 the outline, 1 outer edge of the band outside it).
Region classify(const RenderSettings& s, float t) {
    if (s.InnerArea && s.OuterArea)
        return (t < -1.0f || t > 1.0f) ? Region::Flat : Region::Slope;
    if (s.InnerArea) {
        if (t < -1.0f)
            return Region::Flat;
        return t <= 0.0f ? Region::Slope : Region::Outside;
    }
    if (s.OuterArea) {
        if (t < 0.0f)
            return Region::Outside;
        return t <= 1.0f ? Region::Slope : Region::Flat;
    }
    return (t < -1.0f || t > 1.0f) ? Region::Outside : Region::Slope;
}

// 1 - |a - n|^2 / 2, the cosine between two unit vectors, summed in double and stored as a
// single; negative values become 0.
float cosineBetween(const Vec3& a, double nx, double ny, double nz) {
    const double dx = static_cast<double>(a.x) - nx;
    const double dy = static_cast<double>(a.y) - ny;
    const double dz = static_cast<double>(a.z) - nz;
    const float q = toSingle(1.0 - (dx * dx + dy * dy + dz * dz) / 2.0);
    return q < 0.0f ? 0.0f : q;
}

// The eight sub-sample offsets across the edge and their weights cos(pi * offset).
struct SubSamples {
    float offset[8];
    float weight[8];
    SubSamples() {
        for (int k = 0; k < 8; ++k) {
            const double o = (k + 0.5) / 8.0 - 0.5;
            offset[k] = static_cast<float>(o);
            weight[k] = toSingle(std::cos(kPi * o));
        }
    }
};
const SubSamples kSubSamples;

// EdgeLight with the sine and cosine of the edge angle already worked out, so that the eight
// sub-samples of one pixel, which share the angle, need them once.
PixelShading edgeLightAt(const RenderSettings& s, double sinA, double cosA, float edgeDistance) {
    const float t = toSingle(static_cast<double>(edgeDistance) / s.Depth);
    switch (classify(s, t)) {
        case Region::Outside:
            return {-1.0f, 0.0f, 0.0f};
        case Region::Flat: {
            // The flat face takes no gloss from any light: its highlight is at most that of the
            // flat area's fill, which lies below the gloss threshold.
            const float level = cosineBetween(s.HighlightLight, 0.0, 0.0, 1.0);
            return {1.0f, std::min(level, kFlatHighlightBound), 0.0f};
        }
        case Region::Slope:
            break;
    }

    // Profile position g: 0 at the inner edge of the band, 1 at the outline from inside, just
    // above -1 just outside the outline, 0 at the outer edge.
    float g = t;
    if (s.InnerArea || s.OuterArea) {
        g = toSingle(static_cast<double>(t) + 1.0);
        if (g > 1.0f)
            g = toSingle(static_cast<double>(g) - 2.0);
    }

    // Lean c toward the outward direction and vertical component e of the normal.
    // A sunken shape leans the other way: the sign of the lean is the relief's.
    const double relief = s.Relief == Relief::Raised ? 1.0 : -1.0;
    float c;
    float e;
    if (s.Profile == Profile::Arched) {
        c = toSingle(static_cast<double>(g) * relief);
        e = toSingle(std::sqrt(1.0 - static_cast<double>(c) * c));
    } else {
        e = 0.70710677f;
        c = (static_cast<double>(g) * relief < 0.0) ? -e : e;
    }

    const float nx = toSingle(-sinA * c);
    const float ny = toSingle(-cosA * c);

    const float q = cosineBetween(s.DiffuseLight, nx, ny, e);
    const float shading = toSingle((static_cast<double>(s.ContrastFactor) * q + 1.0) / s.ShadeNorm);
    const float highlight = cosineBetween(s.HighlightLight, nx, ny, e);
    return {shading, highlight, 0.0f};
}

}  // namespace

float edgeSubSampleOffset(int k) {
    return kSubSamples.offset[k];
}

float edgeSubSampleWeight(int k) {
    return kSubSamples.weight[k];
}

PixelShading EdgeLight(const RenderSettings& s, float edgeAngle, float edgeDistance) {
    const double a = edgeAngle;
    return edgeLightAt(s, std::sin(a), std::cos(a), edgeDistance);
}

PixelShading EdgeSample(const RenderSettings& s, float edgeAngle, float edgeDistance) {
    const float distance = std::fabs(edgeDistance);
    const bool nearBoundary =
        distance <= 1.0f || std::fabs(static_cast<double>(distance) - s.Depth) <= 1.0;
    if (!s.AntiAlias || !nearBoundary)
        return EdgeLight(s, edgeAngle, edgeDistance);

    const double a = edgeAngle;
    const double sinA = std::sin(a);
    const double cosA = std::cos(a);
    float outside = 0.0f;
    float painted = 0.0f;
    float shadeSum = 0.0f;
    float highlightSum = 0.0f;
    for (int k = 0; k < 8; ++k) {
        const float w = kSubSamples.weight[k];
        const float dk = toSingle(static_cast<double>(edgeDistance) + kSubSamples.offset[k]);
        const PixelShading sample = edgeLightAt(s, sinA, cosA, dk);
        if (sample.Shading < 0.0f) {
            outside = toSingle(static_cast<double>(outside) + w);
        } else {
            shadeSum =
                toSingle(static_cast<double>(shadeSum) + static_cast<double>(sample.Shading) * w);
            highlightSum = toSingle(static_cast<double>(highlightSum) +
                                    static_cast<double>(sample.Highlight) * w);
            painted = toSingle(static_cast<double>(painted) + w);
        }
    }

    PixelShading result{0.0f, 0.0f, 0.0f};
    if (painted > 0.0f) {
        result.Shading = toSingle(static_cast<double>(shadeSum) / painted);
        result.Highlight = toSingle(static_cast<double>(highlightSum) / painted);
    }
    result.OutsideWeight =
        toSingle(static_cast<double>(outside) / (static_cast<double>(outside) + painted));
    return result;
}

}  // namespace quorix
