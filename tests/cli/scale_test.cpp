// Fractional scales: the rounding rule worked out by hand, the scale names, shapes and textures
// at quarter steps, and whole runs at 1.5x against the core drawing the hand-scaled shapes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/runner.h"
#include "cli/scale.h"
#include "cli_test_support.h"
#include "support/image_compare.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::CoreReplay;
using quorix::testing::listFolder;
using quorix::testing::readBmp;
using quorix::testing::sameImage;
using quorix::testing::TempDir;
using quorix::testing::writeText;

TEST(QuarterScale, RoundsToNearestWithTiesToEven) {
    const struct {
        std::int64_t value;
        int quarters;
        std::int64_t expected;
    } rows[] = {
        {1, 6, 2},    // 1.5 -> 2
        {3, 6, 4},    // 4.5 -> 4
        {5, 6, 8},    // 7.5 -> 8
        {2, 5, 2},    // 2.5 -> 2
        {6, 5, 8},    // 7.5 -> 8
        {3, 5, 4},    // 3.75 -> 4
        {1, 5, 1},    // 1.25 -> 1
        {7, 7, 12},   // 12.25 -> 12
        {-1, 6, -2},  // -1.5 -> -2
        {-3, 6, -4},  // -4.5 -> -4
        {-2, 5, -2},  // -2.5 -> -2
        {-1, 7, -2},  // -1.75 -> -2
        {0, 7, 0},   {9, 32, 72}, {-1000001, 32, -8000008},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.value) + " x " + std::to_string(row.quarters) + "/4");
        EXPECT_EQ(scaledByQuarters(row.value, row.quarters), row.expected);
    }
}

// Against a second rule written independently: twice the exact value is an integer, so the
// nearest integer is found by comparing distances in quarters.
TEST(QuarterScale, AgreesWithDistancesOverASmallRange) {
    for (int q = kMinScaleQuarters; q <= kMaxScaleQuarters; ++q) {
        for (std::int64_t v = -300; v <= 300; ++v) {
            const std::int64_t got = scaledByQuarters(v, q);
            const std::int64_t exact4 = v * q;  // four times the exact value
            const std::int64_t distance = std::llabs(exact4 - 4 * got);
            ASSERT_LE(distance, 2) << v << " " << q;
            if (distance == 2) {
                ASSERT_EQ(got % 2, 0) << "tie not to even: " << v << " " << q;
            }
        }
    }
}

TEST(QuarterScale, NamesAndParsesScales) {
    const struct {
        const char* text;
        int quarters;  // 0: refused
    } rows[] = {
        {"1", 4},    {"1.25", 5}, {"1.5", 6},  {"1.75", 7}, {"2", 8},     {"7.75", 31}, {"8", 32},
        {"8.25", 0}, {"9", 0},    {"0.5", 0},  {"1.0", 0},  {"1.50", 0},  {"1.2", 0},   {"", 0},
        {".5", 0},   {"1.", 0},   {"1.5x", 0}, {"+1", 0},   {"1.125", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const std::optional<int> parsed = parseScaleText(row.text);
        if (row.quarters == 0) {
            EXPECT_FALSE(parsed.has_value());
            continue;
        }
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(*parsed, row.quarters);
        EXPECT_EQ(scaleText(row.quarters), row.text);
    }
    std::vector<int> scales;
    ASSERT_TRUE(parseScaleList("1,1.5,2,1.25", scales).ok());
    EXPECT_EQ(scales, (std::vector<int>{4, 6, 8, 5}));
    const Status twice = parseScaleList("1.5,2,1.5", scales);
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.message(), "--scales names the scale 1.5 twice");
    EXPECT_EQ(assetSuffixForQuarters("", 6, true), "@1.5x");
    EXPECT_EQ(assetSuffixForQuarters("hover", 5, true), "-hover@1.25x");
    EXPECT_EQ(assetSuffixForQuarters("", 8, true), "@2x");
    EXPECT_EQ(assetSuffixForQuarters("", 4, true), "");
    EXPECT_EQ(assetSuffixForQuarters("", 6, false), "");
}

ShapeStep shapeFrom(int x1, int y1, int x2, int y2, int depth, int radius) {
    ShapeStep s;
    s.x1 = x1;
    s.y1 = y1;
    s.x2 = x2;
    s.y2 = y2;
    s.parameters.set(ShapeParameter::Depth, depth);
    s.parameters.set(ShapeParameter::Radius, radius);
    s.parameters.set(ShapeParameter::Gloss, 33);
    return s;
}

TEST(QuarterScale, ShapesScaleByTheirPixelEdges) {
    const struct {
        ShapeStep in;
        int quarters;
        int x1, y1, x2, y2, depth, radius;
    } rows[] = {
        // Edges 10 and 41 at 1.5: 15 and 61.5 -> 62, so 15..61 (47 pixels for 31 x 1.5 = 46.5);
        // edges 20 and 31: 30 and 46.5 -> 46, so 30..45 (16 pixels for 16.5).
        {shapeFrom(10, 20, 40, 30, 5, 3), 6, 15, 30, 61, 45, 8, 4},
        // Dragged up and left: the press is the far corner, as at whole scales.
        {shapeFrom(40, 30, 10, 20, 1, 1), 6, 61, 45, 15, 30, 2, 2},
        // 1.25: edges 2 -> 2.5 -> 2 and 6 -> 7.5 -> 8, so 2..7; depth 2 -> 2.5 -> 2.
        {shapeFrom(2, 0, 5, 0, 2, 7), 5, 2, 0, 7, 0, 2, 9},
        // 1.75 with negative coordinates: -3 -> -5.25 -> -5, -1 -> -1.75 -> -2.
        {shapeFrom(-3, -3, -2, -2, 1, 0), 7, -5, -5, -3, -3, 2, 0},
        // A whole scale is the whole rule: x 3, far corner on by 2.
        {shapeFrom(10, 20, 30, 40, 7, 999), 12, 30, 60, 92, 122, 21, 2997},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(scaleText(row.quarters));
        const ShapeStep out = scaledShapeByQuarters(row.in, row.quarters);
        EXPECT_EQ(out.x1, row.x1);
        EXPECT_EQ(out.y1, row.y1);
        EXPECT_EQ(out.x2, row.x2);
        EXPECT_EQ(out.y2, row.y2);
        EXPECT_EQ(out.parameters.depth(), row.depth);
        EXPECT_EQ(out.parameters.radius(), row.radius);
        EXPECT_EQ(out.parameters.gloss(), 33);
    }
}

// Every span of pixels covers its scaled width to within one pixel, never less than one pixel,
// and a whole scale exactly N times as many: checked over every quarter scale and small spans.
TEST(QuarterScale, ScaledSpansKeepTheirWidth) {
    for (int q = kMinScaleQuarters; q <= kMaxScaleQuarters; ++q) {
        for (int a = -20; a <= 20; ++a) {
            for (int b = a; b <= a + 12; ++b) {
                const ShapeStep out = scaledShapeByQuarters(shapeFrom(a, 0, b, 0, 0, 0), q);
                const std::int64_t width4 = std::int64_t{b - a + 1} * q;  // 4 x exact width
                const std::int64_t got = out.x2 - out.x1 + 1;
                ASSERT_GE(got, 1);
                ASSERT_LE(std::llabs(4 * got - width4), 4) << a << ".." << b << " at " << q;
                if (q % 4 == 0) {
                    ASSERT_EQ(out.x1, a * (q / 4));
                    ASSERT_EQ(4 * got, width4);
                }
            }
        }
    }
}

TEST(QuarterScale, TexturesRepeatTexelsOverTheirScaledSpans) {
    // Three texels across, two down, of distinct grey levels.
    Image texture(3, 2, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = texture.row(y) + 3 * x;
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(10 * (3 * y + x + 1));
        }
    }
    Image scaled;
    // 1.5: columns 0..1.5 -> 0..2, 1.5..3 -> 2..3, 3..4.5 -> 3..4; rows 0..2, 2..3.
    ASSERT_TRUE(scaledTextureByQuarters(texture, 6, scaled).ok());
    ASSERT_EQ(scaled.width(), 4);
    ASSERT_EQ(scaled.height(), 3);
    const int expected[3][4] = {{10, 10, 20, 30}, {10, 10, 20, 30}, {40, 40, 50, 60}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(scaled.row(y)[3 * x], expected[y][x]) << x << "," << y;
    }
    // A whole scale through the quarters is the whole-scale texture.
    Image whole;
    Image quarters;
    ASSERT_TRUE(scaledTexture(texture, 3, whole).ok());
    ASSERT_TRUE(scaledTextureByQuarters(texture, 12, quarters).ok());
    EXPECT_TRUE(sameImage(whole, quarters));
    const Status wrong = scaledTextureByQuarters(texture, 33, scaled);
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.message(), "a texture is scaled 1 to 8 times, not 8.25");
}

int runIn(const TempDir& dir, const std::string& recipe, std::vector<std::string> args,
          std::string& err) {
    writeText(dir.file("r.json"), recipe);
    args.insert(args.begin(), dir.file("r.json"));
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream errors;
    const int status = runCommandLine(args, in, out, errors);
    err = errors.str();
    return status;
}

TEST(QuarterScale, ScaleSetsWriteFractionalScalesUnderTheirNames) {
    TempDir dir;
    const std::string recipe = R"({"steps": [
        {"op": "new", "background": "#ffffff"},
        {"op": "shape", "from": [10, 20], "to": [40, 30], "depth": 5, "radius": 3},
        {"op": "save", "file": "b.bmp"}]})";
    std::string err;
    ASSERT_EQ(runIn(dir, recipe, {"--scales", "1,1.5,1.25,2"}, err), 0) << err;
    EXPECT_EQ(
        listFolder(dir.path()),
        (std::vector<std::string>{"b.bmp", "b@1.25x.bmp", "b@1.5x.bmp", "b@2x.bmp", "r.json"}));
    // 1.5: the shape worked out by hand above, drawn by the core directly.
    CoreReplay core(makeColor(255, 255, 255));
    ASSERT_TRUE(core.shape({15, 30, 61, 45, {8, 4}}).ok());
    EXPECT_TRUE(sameImage(readBmp(dir.file("b@1.5x.bmp")), core.exported(true)));
    // Whole scales through --scales are the bytes of --scale.
    TempDir single;
    ASSERT_EQ(runIn(single, recipe, {"--scale", "2"}, err), 0) << err;
    EXPECT_EQ(quorix::testing::fileBytes(dir.file("b@2x.bmp")),
              quorix::testing::fileBytes(single.file("b.bmp")));
}

}  // namespace
}  // namespace quorix::cli
