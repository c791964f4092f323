/*
 * Tests the SVG mask reader, which turns an SVG file or byte span into an OutlineMask: a coverage
 * plane of 0..255 per pixel, placed at a requested box. Each test writes SVG text into a temporary
 * directory with writeFile, then calls renderSvgMask, renderSvgMaskFromData or readSvgSize. It
 * checks single pixels, total ink through coverageSum, or the Status kind and message on failure.
 * The failure cases also check that a refused call leaves the caller's mask as it was passed in.
 */
#include "outline/svg_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace quorix {
namespace {

using testing::TempDir;

// Shared start of every test SVG, left open so each test appends its own size attributes and the
// ">" that closes the svg tag.
const std::string kSvgOpen = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";

// Writes text in binary mode, so bytes are not translated, to the file `name` in dir and returns
// its path. The temporary ofstream is closed at the end of the statement, so the file is complete
// before the caller reads it. Writing the same name again truncates and replaces the file.
std::string writeFile(const TempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Adds every coverage byte of the plane; dividing by 255 gives the inked area in pixels, so a
// fully covered 50 x 50 square sums to 2500 * 255.
std::int64_t coverageSum(const CoveragePlane& plane) {
    std::int64_t sum = 0;
    for (int y = 0; y < plane.height(); ++y) {
        for (int x = 0; x < plane.width(); ++x)
            sum += plane.at(x, y);
    }
    return sum;
}

// A 100 x 100 canvas with a 50 x 50 square in its middle.
const std::string kSquare = kSvgOpen +
                            "width=\"100\" height=\"100\" viewBox=\"0 0 100 100\">"
                            "<rect x=\"25\" y=\"25\" width=\"50\" height=\"50\"/></svg>";

// The box runs from (10, 20) to (110, 120), the same 100 x 100 as the canvas, so the scale is 1
// and the square's edges fall on whole pixels. Coverage must then be exactly 255 in columns and
// rows 25..74 and 0 everywhere else, with no antialiased fringe, and the mask's origin must be the
// box's top-left corner.
TEST(SvgMask, SquareCoversExactlyItsPixelsAtTheBoxPosition) {
    TempDir dir;
    OutlineMask mask;
    ASSERT_TRUE(
        renderSvgMask(writeFile(dir, "square.svg", kSquare), Rect{10, 20, 110, 120}, mask).ok());
    EXPECT_EQ(mask.left, 10);
    EXPECT_EQ(mask.top, 20);
    ASSERT_EQ(mask.width(), 100);
    ASSERT_EQ(mask.height(), 100);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 25 && x < 75 && y >= 25 && y < 75;
            ASSERT_EQ(mask.coverage.at(x, y), inside ? 255 : 0) << x << "," << y;
        }
    }
}

// The box is twice as wide as the canvas. Stretching would double the square's width, but a
// uniform scale of min(200/100, 100/100) = 1 with the spare 100 columns split evenly keeps it 50
// wide.
TEST(SvgMask, AspectIsKeptAndThePictureCentred) {
    TempDir dir;
    OutlineMask mask;
    ASSERT_TRUE(
        renderSvgMask(writeFile(dir, "square.svg", kSquare), Rect{0, 0, 200, 100}, mask).ok());
    ASSERT_EQ(mask.width(), 200);
    // The 100 x 100 canvas scaled by 1 and moved 50 to the right: the square spans 75 .. 124.
    EXPECT_EQ(mask.coverage.at(74, 50), 0);
    EXPECT_EQ(mask.coverage.at(75, 50), 255);
    EXPECT_EQ(mask.coverage.at(124, 50), 255);
    EXPECT_EQ(mask.coverage.at(125, 50), 0);
    EXPECT_EQ(mask.coverage.at(100, 24), 0);
    EXPECT_EQ(mask.coverage.at(100, 25), 255);
    // Exactly 2500 full pixels, the same as the unscaled square, so no column outside 75..124 gets
    // any ink.
    EXPECT_EQ(coverageSum(mask.coverage), 2500 * 255);
}

// With only a viewBox, the 100-unit picture is scaled by 2 into the 200 x 200 box, so the circle
// has radius 80 and is centred at (100, 100). Its centre is 255 although the fill is red, so only
// coverage is kept.
TEST(SvgMask, CircleCoversItsArea) {
    const std::string circle = kSvgOpen +
                               "viewBox=\"0 0 100 100\"><circle cx=\"50\" cy=\"50\" r=\"40\" "
                               "fill=\"red\"/></svg>";
    OutlineMask mask;
    ASSERT_TRUE(renderSvgMaskFromData(
                    std::span(reinterpret_cast<const std::uint8_t*>(circle.data()), circle.size()),
                    Rect{0, 0, 200, 200}, mask)
                    .ok());
    // Area in pixels. Expected pi * 80^2 is about 20106, and the 0.5% tolerance of about 100
    // pixels allows for antialiased edge pixels.
    const double area = static_cast<double>(coverageSum(mask.coverage)) / 255.0;
    const double expected = M_PI * 80.0 * 80.0;
    EXPECT_NEAR(area, expected, expected * 0.005);
    EXPECT_EQ(mask.coverage.at(100, 100), 255);
    EXPECT_EQ(mask.coverage.at(5, 5), 0);
    // The circle's top is at y = 100 - 80 = 20, so row 19 holds no ink and row 21 is fully
    // covered.
    EXPECT_EQ(mask.coverage.at(100, 19), 0);
    EXPECT_EQ(mask.coverage.at(100, 21), 255);
}

// SVGs built to exhaust the parser, and damaged ones: each fails as InvalidSvg naming the file.
std::string laughs() {
    // e0 is "lol", and each of e1..e9 holds ten references to the entity before it, so e9 would
    // expand to 10^9 copies of "lol" from well under a kilobyte of input.
    std::string svg = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        svg += "<!ENTITY e" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            svg += "&e" + std::to_string(i - 1) + ";";
        svg += "\">";
    }
    return svg + "]>" + kSvgOpen + "width=\"10\" height=\"10\"><text>&e9;</text></svg>";
}
// Wraps one rect in `depth` nested g elements and closes them all, so the document is well formed
// but deep; at 100000 levels it must be refused as InvalidSvg rather than drawn.
std::string nested(int depth) {
    std::string svg = kSvgOpen + "width=\"10\" height=\"10\">";
    for (int i = 0; i < depth; ++i)
        svg += "<g>";
    svg += "<rect width=\"5\" height=\"5\"/>";
    for (int i = 0; i < depth; ++i)
        svg += "</g>";
    return svg + "</svg>";
}

// Declares `count` entities that all expand to "10", but references only w0, as the width.
// kMaxSvgEntities declarations parse and one more fails, so the limit counts declared entities,
// not references.
std::string withEntities(int count) {
    std::string svg = "<?xml version=\"1.0\"?><!DOCTYPE svg [";
    for (int i = 0; i < count; ++i)
        svg += "<!ENTITY w" + std::to_string(i) + " \"10\">";
    return svg + "]>" + kSvgOpen +
           "width=\"&w0;\" height=\"10\"><rect width=\"5\" height=\"5\"/></svg>";
}

// Exactly kMaxSvgEntities declarations are accepted, the width resolves to 10 through &w0;, and
// the 5 x 5 rect covers (4, 4) but not (5, 5).
TEST(SvgMask, AFewEntitiesAreRead) {
    const std::string svg = withEntities(static_cast<int>(kMaxSvgEntities));
    OutlineMask mask;
    ASSERT_TRUE(renderSvgMaskFromData(
                    std::span(reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()),
                    Rect{0, 0, 10, 10}, mask)
                    .ok());
    EXPECT_EQ(mask.coverage.at(4, 4), 255);
    EXPECT_EQ(mask.coverage.at(5, 5), 0);
}

TEST(SvgMask, HostileAndDamagedFilesFailClearly) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"billion laughs", laughs()},
        {"one entity too many", withEntities(static_cast<int>(kMaxSvgEntities) + 1)},
        {"nested 100000 deep", nested(100000)},
        {"truncated", kSquare.substr(0, 60)},
        {"not XML", "\x89PNG\r\n\x1a\n not an svg"},
        {"XML but no SVG", "<?xml version=\"1.0\"?><html><body/></html>"},
        {"empty", ""},
    };
    // All cases reuse the name icon.svg, and each write replaces the previous bytes. The truncated
    // case keeps the first 60 bytes of kSquare, which ends inside the svg start tag.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile(dir, "icon.svg", c.bytes);
        OutlineMask mask;
        // Preset so the checks below can show that a failing call leaves the mask's position and
        // size untouched.
        mask.left = 7;
        const Status s = renderSvgMask(path, Rect{0, 0, 32, 32}, mask);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.problem().kind, ProblemKind::InvalidSvg);
        // rfind with start position 0 can only match at index 0, so this is a prefix test: the
        // message starts with the path and the fixed phrase, followed by the reason.
        EXPECT_EQ(s.message().rfind(path + " is not an SVG picture that can be drawn: ", 0), 0u)
            << s.message();
        EXPECT_EQ(mask.left, 7);
        EXPECT_EQ(mask.width(), 0);
    }
}

// The declared canvas is 10^9 pixels square, but the viewBox is 10 units. Drawn into a 64 x 64 box
// the scale is 6.4, so the rect, 5 units wide and 10 tall, covers 32 columns of all 64 rows. The
// large canvas size is therefore never allocated.
TEST(SvgMask, HugeCanvasIsDrawnAtTheBoxSizeOnly) {
    TempDir dir;
    const std::string path =
        writeFile(dir, "huge.svg",
                  kSvgOpen +
                      "width=\"1000000000\" height=\"1000000000\" viewBox=\"0 0 10 10\">"
                      "<rect width=\"5\" height=\"10\"/></svg>");
    OutlineMask mask;
    ASSERT_TRUE(renderSvgMask(path, Rect{0, 0, 64, 64}, mask).ok());
    EXPECT_EQ(coverageSum(mask.coverage), 32 * 64 * 255);

    int width = 0, height = 0;
    // readSvgSize reports the declared size itself, and a side of 10^9 is refused as MaskTooLarge.
    const Status s = readSvgSize(path, width, height);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.problem().kind, ProblemKind::MaskTooLarge);
}

// A right edge equal to the left edge gives width 0, and a right edge left of the left edge gives
// a negative width; both are EmptyImage. kMaxSvgSide + 1 columns is too large. The last box spans
// -2147483647..2147483647, a width of 4294967294 that does not fit in int, and it must be refused
// as too large rather than wrap around.
TEST(SvgMask, BoxesWithoutPixelsOrTooLargeAreRefused) {
    TempDir dir;
    const std::string path = writeFile(dir, "square.svg", kSquare);
    const struct {
        Rect box;
        ProblemKind kind;
    } cases[] = {
        {Rect{0, 0, 0, 10}, ProblemKind::EmptyImage},
        {Rect{5, 5, 4, 10}, ProblemKind::EmptyImage},
        {Rect{0, 0, kMaxSvgSide + 1, 1}, ProblemKind::MaskTooLarge},
        {Rect{-2147483647, 0, 2147483647, 1}, ProblemKind::MaskTooLarge},
    };
    for (const auto& c : cases) {
        OutlineMask mask;
        const Status s = renderSvgMask(path, c.box, mask);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.problem().kind, c.kind);
    }
}

// Fractional sizes round up (10.2 to 11, 3.5 to 4), inches count 96 pixels (1in to 96, 0.5in to
// 48), and a viewBox alone supplies its own width and height. With no size at all the call fails
// as InvalidSvg, which the zero-width case marks.
TEST(SvgMask, IntrinsicSize) {
    const struct {
        const char* name;
        std::string attributes;
        int width;
        int height;
    } cases[] = {
        {"width and height", "width=\"48\" height=\"32\"", 48, 32},
        {"fractions round up", "width=\"10.2\" height=\"3.5\"", 11, 4},
        {"inches at 96 per inch", "width=\"1in\" height=\"0.5in\"", 96, 48},
        {"viewBox only", "viewBox=\"0 0 24 20\"", 24, 20},
        {"none", "", 0, 0},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile(
            dir, "icon.svg", kSvgOpen + c.attributes + "><rect width=\"1\" height=\"1\"/></svg>");
        int width = 0, height = 0;
        const Status s = readSvgSize(path, width, height);
        if (c.width == 0) {
            ASSERT_FALSE(s.ok());
            EXPECT_EQ(s.problem().kind, ProblemKind::InvalidSvg);
            continue;
        }
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST(SvgMask, MissingFileFailsWithTheSystemsReason) {
    OutlineMask mask;
    // A path that cannot be opened is a SystemError rather than InvalidSvg, so a caller can tell
    // an unreadable file from a malformed one.
    const Status s = renderSvgMask("/nonexistent/icon.svg", Rect{0, 0, 8, 8}, mask);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.problem().kind, ProblemKind::SystemError);
}

}  // namespace
}  // namespace quorix
