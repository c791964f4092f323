/*
 * Runs the command line on a glossy round-button recipe and checks the PNG and WebP files it
 * writes. A transparent PNG, composited over the white background, must reproduce the opaque PNG.
 * Lossless WebP must hold the same bytes as the PNG, and a save step marked transparent must match
 * -o with --transparent. Bad save names or a transparent BMP must be refused before anything is
 * written. Every fully clear pixel must keep a colour taken from the button itself.
 */
#include <gtest/gtest.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli_test_support.h"
#include "codecs/png.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::fileBytes;
using quorix::testing::listFolder;
using quorix::testing::TempDir;
using quorix::testing::writeText;

// A round glossy button on white with a soft outer edge and a second shape at half opacity.
constexpr const char* kRoundButton = R"({"steps": [
  {"op": "new", "background": "#ffffff"},
  {"op": "color", "value": "#3070d0"},
  {"op": "shape", "from": [10, 10], "to": [110, 50], "radius": 20, "depth": 6, "gloss": 200,
   "area": "both"},
  {"op": "shape", "from": [60, 30], "to": [150, 80], "radius": 10, "opacity": 50}]})";

// Runs the command line with an empty standard input and returns its exit status; the error text
// is copied out only when err is given.
int run(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream errors;
    const int status = runCommandLine(args, in, out, errors);
    if (err != nullptr)
        *err = errors.str();
    return status;
}

// A decode failure is recorded but not fatal, so the caller gets a default picture.
PngPicture readPicture(const std::string& path) {
    PngPicture picture;
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    EXPECT_TRUE(decodePng(bytes, picture).ok()) << path;
    return picture;
}

// Each test gets its own temporary folder with the button recipe already written as button.json.
class Transparent : public ::testing::Test {
  protected:
    void SetUp() override { writeText(dir.file("button.json"), kRoundButton); }
    TempDir dir;
};

// The transparent PNG over white gives back the opaque PNG on every pixel; its corners are fully
// transparent, its anti-aliased rim partly, its solid inside opaque with the very same colour.
TEST_F(Transparent, PngOverTheBackgroundIsTheOpaquePng) {
    ASSERT_EQ(run({dir.file("button.json"), "-o", dir.file("opaque.png")}), 0);
    // The same recipe is run twice, opaque and transparent; the upper-case .PNG extension must
    // still choose PNG.
    ASSERT_EQ(run({dir.file("button.json"), "-o", dir.file("clear.PNG"), "--transparent"}), 0);
    const PngPicture opaque = readPicture(dir.file("opaque.png"));
    const PngPicture clear = readPicture(dir.file("clear.PNG"));
    // A zero-width alpha plane means the file was written as RGB with no alpha.
    ASSERT_EQ(opaque.alpha.width(), 0);  // RGB: no alpha
    ASSERT_TRUE(clear.alpha.sameSize(opaque.image.width(), opaque.image.height()));
    int partial = 0;
    for (int y = 0; y < opaque.image.height(); ++y) {
        for (int x = 0; x < opaque.image.width(); ++x) {
            const int a = clear.alpha.at(x, y);
            const ColorWord o = opaque.image.pixel(x, y);
            const ColorWord c = clear.image.pixel(x, y);
            // Composites a transparent channel over white with rounding: at a = 0 it gives 255,
            // and at a = 255 it gives (colour * 255 + 127) / 255, the colour itself.
            const auto over = [a](int colour) {
                return (colour * a + 255 * (255 - a) + 127) / 255;
            };
            // A difference of one is allowed on each channel because of rounding in the blend.
            ASSERT_LE(std::abs(over(redOf(c)) - redOf(o)), 1) << x << "," << y;
            ASSERT_LE(std::abs(over(greenOf(c)) - greenOf(o)), 1) << x << "," << y;
            ASSERT_LE(std::abs(over(blueOf(c)) - blueOf(o)), 1) << x << "," << y;
            // Fully opaque pixels must match exactly, with no rounding slack.
            if (a == 255) {
                ASSERT_EQ(c, o) << x << "," << y;
            }
            partial += a > 0 && a < 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(clear.alpha.at(0, 0), 0);  // the border and the rounded corner
    EXPECT_EQ(clear.alpha.at(40, 25), 255);
    // More than 40 partly transparent pixels show that the anti-aliased rim keeps its soft edge.
    EXPECT_GT(partial, 40);
}

// Lossless WebP holds exactly the pixels of the PNG, with and without alpha.
TEST_F(Transparent, WebpHoldsThePixelsOfThePng) {
    for (const bool transparent : {false, true}) {
        std::vector<std::string> png = {dir.file("button.json"), "-o", dir.file("b.png")};
        std::vector<std::string> webp = {dir.file("button.json"), "-o", dir.file("b.WEBP")};
        if (transparent) {
            png.push_back("--transparent");
            webp.push_back("--transparent");
        }
        ASSERT_EQ(run(png), 0);
        ASSERT_EQ(run(webp), 0);
        const PngPicture expected = readPicture(dir.file("b.png"));
        const std::vector<std::uint8_t> bytes = fileBytes(dir.file("b.WEBP"));
        int width = 0;
        int height = 0;
        // The decoder returns four bytes per pixel in blue, green, red, alpha order. These are
        // compared with the first three bytes of each PNG pixel, so both must store their colour
        // channels in the same order.
        std::uint8_t* decoded = WebPDecodeBGRA(bytes.data(), bytes.size(), &width, &height);
        ASSERT_NE(decoded, nullptr);
        ASSERT_EQ(width, expected.image.width());
        ASSERT_EQ(height, expected.image.height());
        bool same = true;
        // The loops stop at the first mismatching pixel.
        for (int y = 0; y < height && same; ++y) {
            for (int x = 0; x < width && same; ++x) {
                const std::uint8_t* p = decoded + 4 * (static_cast<std::size_t>(y) * width + x);
                const std::uint8_t* q = expected.image.row(y) + 3 * static_cast<std::size_t>(x);
                // Without --transparent the WebP must be fully opaque.
                const int alpha = transparent ? expected.alpha.at(x, y) : 255;
                same = p[0] == q[0] && p[1] == q[1] && p[2] == q[2] && p[3] == alpha;
            }
        }
        // The decoder's buffer is released before the result is checked.
        WebPFree(decoded);
        EXPECT_TRUE(same) << (transparent ? "transparent" : "opaque");
    }
}

// A save step's name and transparency are checked with the whole recipe: nothing is written.
TEST_F(Transparent, SaveStepsThatNameNoFormatOrATransparentBmpWriteNothing) {
    // Each save follows a shape and a valid save of early.png, making it step 2 counted from zero.
    // That index is the one the message names.
    const struct {
        const char* save;
        const char* message;
    } rows[] = {
        {R"({"op": "save", "file": "late.gif"})",
         "step 2 (save): file \"late.gif\" names no format to save in: the name must end in .bmp, "
         ".png, .webp (any letter case)"},
        {R"({"op": "save", "file": "late.bmp", "transparent": true})",
         "step 2 (save): file \"late.bmp\" is a BMP, which carries no alpha: a transparent picture "
         "must be saved as .png or .webp"},
        {R"({"op": "save", "file": "late.png", "transparent": 1})",
         "step 2 (save): transparent must be true or false"},
    };
    for (const auto& row : rows) {
        TempDir work;
        writeText(work.file("r.json"),
                  std::string(R"({"steps": [{"op": "shape", "from": [0, 0], "to": [40, 40]},
                      {"op": "save", "file": "early.png"}, )") +
                      row.save + "]}");
        std::string err;
        // Exit status 2 together with a folder holding only r.json shows the whole recipe is
        // checked before any step runs, since even early.png is missing.
        EXPECT_EQ(run({work.file("r.json")}, &err), 2) << row.save;
        EXPECT_NE(err.find(row.message), std::string::npos) << err;
        EXPECT_EQ(listFolder(work.path()), std::vector<std::string>{"r.json"});
    }
}

TEST_F(Transparent, SaveStepWritesTheTransparentExport) {
    writeText(dir.file("r.json"), R"({"steps": [{"op": "shape", "from": [5, 5], "to": [60, 40],
        "radius": 12}, {"op": "save", "file": "t.png", "transparent": true},
        {"op": "save", "file": "o.png", "transparent": false}]})");
    ASSERT_EQ(run({dir.file("r.json")}), 0);
    ASSERT_EQ(run({dir.file("r.json"), "-o", dir.file("cli.png"), "--transparent"}), 0);
    // The save step's transparent export must be byte-identical to what -o with --transparent
    // writes for the same recipe.
    EXPECT_EQ(fileBytes(dir.file("t.png")), fileBytes(dir.file("cli.png")));
    // transparent false writes plain RGB with no alpha plane.
    EXPECT_EQ(readPicture(dir.file("o.png")).alpha.width(), 0);
    EXPECT_EQ(readPicture(dir.file("t.png")).alpha.at(0, 0), 0);
}

// Every fully transparent pixel of a written transparent picture (the save step's, -o's and a
// nine-patch's inside) has the colour of one of the picture's covered pixels, not the white
// background's: a filter that ignores alpha mixes in nothing from outside the button.
TEST_F(Transparent, ClearPixelsAreWrittenInTheButtonsColours) {
    writeText(dir.file("r.json"), R"({"steps": [{"op": "new", "background": "#ffffff"},
        {"op": "color", "value": "#203a70"},
        {"op": "shape", "from": [5, 5], "to": [60, 40], "radius": 12, "depth": 4},
        {"op": "save", "file": "t.png", "transparent": true},
        {"op": "save", "file": "t.9.png", "transparent": true, "nine_slice": true}]})");
    // Scale 3, so the checks also cover the scaled export of both save steps and -o.
    ASSERT_EQ(run({dir.file("r.json"), "--scale", "3"}), 0);
    ASSERT_EQ(run({dir.file("r.json"), "--scale", "3", "-o", dir.file("o.png"), "--transparent"}),
              0);
    for (const char* name : {"t.png", "o.png", "t.9.png"}) {
        SCOPED_TRACE(name);
        const PngPicture picture = readPicture(dir.file(name));
        // The nine-patch's frame is no part of the picture: it stays clear black.
        const int frame = std::string(name) == "t.9.png" ? 1 : 0;
        const int width = picture.image.width() - 2 * frame;
        const int height = picture.image.height() - 2 * frame;
        std::vector<ColorWord> covered;
        int clear = 0;
        // The first pass gathers the colours of every covered pixel, and the second checks each
        // fully clear pixel's colour against that list.
        for (int pass = 0; pass < 2; ++pass) {
            for (int y = frame; y < frame + height; ++y) {
                for (int x = frame; x < frame + width; ++x) {
                    const ColorWord c = picture.image.pixel(x, y);
                    if (pass == 0 && picture.alpha.at(x, y) != 0) {
                        covered.push_back(c);
                    } else if (pass == 1 && picture.alpha.at(x, y) == 0) {
                        ++clear;
                        ASSERT_NE(std::find(covered.begin(), covered.end(), c), covered.end())
                            << x << "," << y;
                    }
                }
            }
        }
        // The rounded corners must leave at least one clear pixel to check.
        EXPECT_GT(clear, 0);
        if (frame == 1) {
            EXPECT_EQ(picture.alpha.at(0, 0), 0);
            // The frame's corner pixel is written as black with zero alpha.
            EXPECT_EQ(picture.image.pixel(0, 0), makeColor(0, 0, 0));
        }
    }
}

}  // namespace
}  // namespace quorix::cli
