// The outputs in the program that consumes them: headless Chromium draws the style sheet
// (border-image over image-set()) and a sprite sheet used as CSS sprites, at device scale 1 and
// 2, over a coloured page; every pixel must match the direct render composited over that colour
// within 1 per channel. Slow, so these tests carry the ctest label "browser".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bgra_png.h"
#include "cli/command_line.h"
#include "cli_test_support.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::BgraPicture;
using quorix::testing::fileBytes;
using quorix::testing::readBgraPng;
using quorix::testing::shellQuoted;
using quorix::testing::TempDir;
using quorix::testing::writeText;

// The page colour behind every picture: red, green, blue.
constexpr int kPage[3] = {46, 139, 87};
constexpr const char* kPageCss = "#2e8b57";

// The browser to run, or empty when none is installed.
std::string browser() {
    if (const char* given = std::getenv("QUORIX_CHROMIUM"); given != nullptr && *given != '\0')
        return given;
    for (const char* candidate : {"/usr/bin/chromium", "/usr/bin/chromium-browser"}) {
        if (std::filesystem::exists(candidate))
            return candidate;
    }
    return {};
}

#define SKIP_WITHOUT_BROWSER()                                                         \
    if (browser().empty())                                                             \
    GTEST_SKIP() << "chromium is not installed (scripts/setup.sh installs it; or set " \
                    "QUORIX_CHROMIUM): the browser tests need a real browser"

// A screenshot of `page` in a window of at least width x height CSS pixels at `deviceScale`.
// The window is never smaller than kMinWindow across and down: in smaller windows this browser
// leaves out the last rows of some border images.
BgraPicture screenshot(const TempDir& dir, const std::string& page, int width, int height,
                       int deviceScale) {
    constexpr int kMinWindow = 400;
    width = std::max(width, kMinWindow);
    height = std::max(height, kMinWindow);
    const std::string shot = dir.file("shot-" + std::to_string(deviceScale) + ".png");
    std::filesystem::remove(shot);
    const std::string command =
        "timeout 120 " + shellQuoted(browser()) +
        " --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run"
        " --force-color-profile=srgb --force-device-scale-factor=" +
        std::to_string(deviceScale) + " --window-size=" + std::to_string(width) + "," +
        std::to_string(height) + " --user-data-dir=" + shellQuoted(dir.file("profile")) +
        " --screenshot=" + shellQuoted(shot) + " " + shellQuoted("file://" + page) +
        " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readBgraPng(shot);
}

int run(const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCommandLine(args, in, out, err);
    EXPECT_EQ(status, 0) << err.str();
    return status;
}

// Whether `picture` composited over the page colour is what `shot` shows at (left, top), within
// 1 per channel; the first difference is reported.
::testing::AssertionResult showsPicture(const BgraPicture& shot, int left, int top,
                                        const BgraPicture& picture) {
    if (left + picture.width > shot.width || top + picture.height > shot.height)
        return ::testing::AssertionFailure() << "the picture does not fit in the screenshot";
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.at(x, y);
            const std::uint8_t* s = shot.at(left + x, top + y);
            for (int c = 0; c < 3; ++c) {
                const int page = kPage[2 - c];  // blue, green, red
                const int expected = (p[c] * p[3] + page * (255 - p[3]) + 127) / 255;
                if (std::abs(expected - s[c]) > 1) {
                    return ::testing::AssertionFailure()
                           << "pixel " << x << ", " << y << " channel " << c << ": expected "
                           << expected << ", the browser shows " << int{s[c]};
                }
            }
        }
    }
    return ::testing::AssertionSuccess();
}

std::string buttonRecipe(int right) {
    return R"({"states": [{"name": "normal"}, {"name": "disabled", "color": "#9aa3ad",
        "gloss": 0}],
      "steps": [{"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [4, 4], "to": [)" +
           std::to_string(right) + R"(, 31], "depth": 4, "radius": 10, "gloss": 120}]})";
}

// The style sheet's rule for a state draws the picture at its own size, and stretched wider it
// draws what the recipe draws with a wider shape, at both device scales.
TEST(Browser, StyleSheetBorderImagesMatchTheRenders) {
    SKIP_WITHOUT_BROWSER();
    constexpr int kWider = 37;
    TempDir dir;
    writeText(dir.file("r.json"), buttonRecipe(91));
    writeText(dir.file("wide/r.json"), buttonRecipe(91 + kWider));
    const std::vector<std::string> options = {"--transparent", "--no-border", "--nine-slice",
                                              "--scales", "1,2"};
    std::vector<std::string> args = {dir.file("r.json"), "-o", dir.file("b.png"), "--css",
                                     dir.file("b.css")};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(run(args), 0);
    args = {dir.file("wide/r.json"), "-o", dir.file("wide/b.png")};
    args.insert(args.end(), options.begin(), options.end());
    ASSERT_EQ(run(args), 0);

    const BgraPicture one = readBgraPng(dir.file("b.png"));
    const nlohmann::json insets = nlohmann::json::parse(fileBytes(dir.file("b.json")));
    const int contentWidth = one.width - insets["left"].get<int>() - insets["right"].get<int>();
    const int contentHeight = one.height - insets["top"].get<int>() - insets["bottom"].get<int>();
    const int rowStep = one.height + 10;
    const std::string size = "width:" + std::to_string(contentWidth) +
                             "px;height:" + std::to_string(contentHeight) + "px;";
    const std::string wideSize = "width:" + std::to_string(contentWidth + kWider) +
                                 "px;height:" + std::to_string(contentHeight) + "px;";
    // A disabled button takes the :disabled rule; its own look is taken away so that only the
    // rule's border image shows.
    writeText(dir.file("page.html"),
              "<!doctype html><html><head><link rel=\"stylesheet\" href=\"b.css\"><style>"
              "html,body{margin:0;padding:0;background:" +
                  std::string(kPageCss) +
                  "} .b{position:absolute;left:0;margin:0;padding:0;background:none;"
                  "box-sizing:content-box;font-size:0}</style></head><body>"
                  "<div class=\"b\" style=\"top:0;" +
                  size + "\"></div><div class=\"b\" style=\"top:" + std::to_string(rowStep) +
                  "px;" + wideSize + "\"></div><button class=\"b\" disabled style=\"top:" +
                  std::to_string(2 * rowStep) + "px;" + size + "\"></button></body></html>");
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("device scale " + std::to_string(scale));
        const std::string suffix = scale == 1 ? "" : "@2x";
        const BgraPicture shot =
            screenshot(dir, dir.file("page.html"), one.width + kWider + 20, 3 * rowStep, scale);
        ASSERT_GE(shot.width, scale * (one.width + kWider + 20));
        EXPECT_TRUE(showsPicture(shot, 0, 0, readBgraPng(dir.file("b" + suffix + ".png"))));
        EXPECT_TRUE(showsPicture(shot, 0, scale * rowStep,
                                 readBgraPng(dir.file("wide/b" + suffix + ".png"))));
        EXPECT_TRUE(showsPicture(shot, 0, 2 * scale * rowStep,
                                 readBgraPng(dir.file("b-disabled" + suffix + ".png"))));
    }
}

// A sprite sheet with padding and extrude, its frames placed by the hash layout's rectangles as
// CSS sprites, shows each state's own picture at both device scales.
TEST(Browser, SpriteSheetFramesMatchTheStatePictures) {
    SKIP_WITHOUT_BROWSER();
    TempDir dir;
    const std::string recipe = R"({"states": [{"name": "normal"},
        {"name": "hover", "gloss": 200, "color": "#4a8ee6"}, {"name": "pressed", "relief": "sunken"}],
      "steps": [{"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#3070c0"},
        {"op": "shape", "from": [4, 4], "to": [61, 27], "depth": 3, "radius": 8},
        {"op": "save", "file": "b.png", "transparent": true, "border": false}]})";
    writeText(dir.file("r.json"), recipe);
    writeText(dir.file("sheet/r.json"), recipe);
    ASSERT_EQ(run({dir.file("r.json"), "--scales", "1,2"}), 0);
    ASSERT_EQ(run({dir.file("sheet/r.json"), "--scales", "1,2", "--sheet", "--padding", "2",
                   "--extrude", "1"}),
              0);
    const char* keys[] = {"b.png", "b-hover.png", "b-pressed.png"};
    for (const int scale : {1, 2}) {
        SCOPED_TRACE("device scale " + std::to_string(scale));
        const std::string suffix = scale == 1 ? "" : "@2x";
        const nlohmann::json sprites =
            nlohmann::json::parse(fileBytes(dir.file("sheet/b" + suffix + ".sprites.json")));
        const int sheetWidth = sprites["meta"]["size"]["w"];
        const int sheetHeight = sprites["meta"]["size"]["h"];
        // Rectangles in the sheet's pixels, CSS pixels being `scale` of them.
        const auto css = [scale](int pixels) { return std::to_string(pixels / scale) + "px"; };
        std::string page =
            "<!doctype html><html><head><style>html,body{margin:0;padding:0;"
            "background:" +
            std::string(kPageCss) + "} div{position:absolute;left:0;background-image:url(\"b" +
            suffix + ".png\");background-repeat:no-repeat;background-size:" + css(sheetWidth) +
            " " + css(sheetHeight) + "}</style></head><body>";
        int top = 0;
        std::vector<int> tops;
        for (const char* key : keys) {
            const nlohmann::json& frame = sprites["frames"][key]["frame"];
            ASSERT_EQ(frame["x"].get<int>() % scale, 0);
            page += "<div style=\"top:" + std::to_string(top) + "px;width:" + css(frame["w"]) +
                    ";height:" + css(frame["h"]) + ";background-position:-" + css(frame["x"]) +
                    " -" + css(frame["y"]) + "\"></div>";
            tops.push_back(top);
            top += frame["h"].get<int>() / scale + 10;
        }
        page += "</body></html>";
        writeText(dir.file("sheet/page.html"), page);
        const BgraPicture shot =
            screenshot(dir, dir.file("sheet/page.html"), sheetWidth / scale + 20, top, scale);
        for (std::size_t f = 0; f < std::size(keys); ++f) {
            SCOPED_TRACE(keys[f]);
            std::string own = keys[f];
            own.insert(own.size() - 4, suffix);
            EXPECT_TRUE(showsPicture(shot, 0, scale * tops[f], readBgraPng(dir.file(own))));
        }
    }
}

}  // namespace
}  // namespace quorix::cli
