// Sprite sheets with padding and extrude, and the two atlas descriptions beside them: the pixels
// against a separately written rule, the fields that sprite tools and engines read, and the
// usage errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bgra_png.h"
#include "cli/atlas.h"
#include "cli/command_line.h"
#include "cli_test_support.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::BgraPicture;
using quorix::testing::fileBytes;
using quorix::testing::listFolder;
using quorix::testing::readBgraPng;
using quorix::testing::runInProcess;
using quorix::testing::TempDir;
using quorix::testing::writeText;

// Builds a frame in which every pixel differs: blue is the tag, green is x, red is y and alpha is
// opaque. A pixel copied to the wrong place in the sheet therefore shows which frame and which
// coordinate it came from.
SheetFrame frameOf(int width, int height, std::uint8_t tag) {
    SheetFrame f;
    f.width = width;
    f.height = height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            f.bgra.insert(f.bgra.end(),
                          {tag, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 255});
    }
    return f;
}

// The expected pixel, found by looking at every frame's cell grown by the extrude, the nearest
// cell pixel taken for a pixel outside the cell.
std::vector<std::uint8_t> expectedPixel(const std::vector<SheetFrame>& frames, int cellWidth,
                                        int cellHeight, int padding, int extrude, int x, int y,
                                        const std::uint8_t fill[4]) {
    // Cells lie in one row, each one cell width plus padding after the last, starting at the
    // padding. For example, with padding 2 and cell width 3, cell 0 covers x 2..4 and cell 1
    // covers x 7..9. With extrude 1, cell 0 grows to x 1..5.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int left = padding + static_cast<int>(i) * (cellWidth + padding);
        const int top = padding;
        if (x < left - extrude || x >= left + cellWidth + extrude || y < top - extrude ||
            y >= top + cellHeight + extrude)
            continue;
        // Clamping takes the nearest pixel inside the cell. With left 2 and extrude 1, x 1 gives
        // cx 0, so the extrude repeats the cell's left column.
        const int cx = std::min(std::max(x - left, 0), cellWidth - 1);
        const int cy = std::min(std::max(y - top, 0), cellHeight - 1);
        // The cell is as large as the largest frame, so a smaller frame leaves part of its cell
        // filled. For example, the 2x3 frame in a 3x3 cell gives cx 2 the fill. That includes
        // extrude pixels clamped to that column, so the fill is repeated there rather than the
        // frame's edge.
        if (cx >= frames[i].width || cy >= frames[i].height)
            return {fill, fill + 4};
        // Pixels are stored row-major, four bytes each, at the frame's own width.
        const std::uint8_t* p = frames[i].bgra.data() + (cy * frames[i].width + cx) * 4;
        return {p, p + 4};
    }
    // A pixel outside every grown cell is padding, and padding must be all zero.
    return {0, 0, 0, 0};
}

// Each row of padding and extrude is laid out, written and compared pixel by pixel with
// expectedPixel, which follows its own rule rather than the layout's.
TEST(SheetLayout, PaddingIsClearAndTheExtrudeRepeatsEachCellsEdge) {
    const std::uint8_t fill[4] = {9, 8, 7, 0};
    // The sizes 3x2, 2x3 and 3x3 give a 3x3 cell: the largest width and the largest height. The
    // first two frames leave fill in their cells.
    const std::vector<SheetFrame> frames = {frameOf(3, 2, 50), frameOf(2, 3, 100),
                                            frameOf(3, 3, 150)};
    // The pointers stay valid because `frames` is const and never resized.
    std::vector<const SheetFrame*> pointers;
    for (const SheetFrame& f : frames)
        pointers.push_back(&f);
    // The rows cover no padding, padding without extrude, and extrude equal to the padding (3, 3).
    const struct { int padding, extrude; } rows[] = {{0, 0}, {1, 0}, {2, 1}, {3, 3}, {4, 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.padding) + " " + std::to_string(row.extrude));
        TempDir dir;
        const SheetLayout layout = sheetLayoutFor(pointers, row.padding, row.extrude);
        // There are three cells of width 3 and four padding gaps: before, between and after.
        // Padding 2 gives 9 + 8 = 17; the height is 3 + 2 * 2 = 7.
        EXPECT_EQ(layout.width(), 3 * 3 + 4 * row.padding);
        EXPECT_EQ(layout.height(), 3 + 2 * row.padding);
        ASSERT_TRUE(writeSheetLaidOut(dir.file("s.png"), pointers, layout, true, fill).ok());
        const BgraPicture sheet = readBgraPng(dir.file("s.png"));
        ASSERT_EQ(sheet.width, layout.width());
        ASSERT_EQ(sheet.height, layout.height());
        for (int y = 0; y < sheet.height; ++y) {
            for (int x = 0; x < sheet.width; ++x) {
                const std::vector<std::uint8_t> expected =
                    expectedPixel(frames, 3, 3, row.padding, row.extrude, x, y, fill);
                // ASSERT stops at the first wrong pixel, which keeps a broken layout from filling
                // the output with every pixel.
                ASSERT_EQ(std::vector<std::uint8_t>(sheet.at(x, y), sheet.at(x, y) + 4), expected)
                    << "at " << x << ", " << y;
            }
        }
    }
}

// Three states, two of them changed in gloss or depth, saved transparent with nine-slice insets.
// The insets are what the atlas must carry once the states share a sheet.
constexpr const char* kStates = R"({
  "states": [{"name": "normal"}, {"name": "hover", "gloss": 200}, {"name": "big", "depth": 9}],
  "steps": [
    {"op": "new", "background": "#ffffff"},
    {"op": "shape", "from": [2, 2], "to": [51, 31], "depth": 3, "radius": 4},
    {"op": "save", "file": "b.png", "transparent": true, "nine_slice": true}
  ]})";

// The frame rectangles of the hash layout hold each state's own picture, the descriptions name
// the sheet and its size as written, and our own atlas holds the same rectangles and the insets.
TEST(SheetAtlas, DescribesEveryFrameWhereItLies) {
    // The run without --sheet gives each state's own picture and insets file. These are the
    // reference the sheet's frames are checked against.
    TempDir files;
    writeText(files.file("r.json"), kStates);
    std::string err;
    ASSERT_EQ(runInProcess({files.file("r.json"), "--scales", "1,1.5"}, err), 0) << err;
    TempDir dir;
    writeText(dir.file("r.json"), kStates);
    // The same recipe in a second folder, with --sheet, so the two runs' files cannot mix.
    ASSERT_EQ(runInProcess({dir.file("r.json"), "--scales", "1,1.5", "--sheet", "--padding", "2",
                            "--extrude", "1"},
                           err),
              0)
        << err;
    // Each scale gives one sheet and its two descriptions in place of the separate state pictures.
    EXPECT_EQ(
        listFolder(dir.path()),
        (std::vector<std::string>{"b.atlas.json", "b.png", "b.sprites.json", "b@1.5x.atlas.json",
                                  "b@1.5x.png", "b@1.5x.sprites.json", "r.json"}));
    for (const std::string scale : {"1", "1.5"}) {
        SCOPED_TRACE(scale);
        const std::string suffix = scale == "1" ? "" : "@" + scale + "x";
        const BgraPicture sheet = readBgraPng(dir.file("b" + suffix + ".png"));
        const nlohmann::json sprites =
            nlohmann::json::parse(fileBytes(dir.file("b" + suffix + ".sprites.json")));
        const nlohmann::json atlas =
            nlohmann::json::parse(fileBytes(dir.file("b" + suffix + ".atlas.json")));
        EXPECT_EQ(sprites["meta"]["image"], "b" + suffix + ".png");
        EXPECT_EQ(sprites["meta"]["format"], "RGBA8888");
        // The scale is compared as a string, as it was given to --scales.
        EXPECT_EQ(sprites["meta"]["scale"], scale);
        EXPECT_EQ(sprites["meta"]["size"]["w"], sheet.width);
        EXPECT_EQ(sprites["meta"]["size"]["h"], sheet.height);
        EXPECT_EQ(atlas["image"], "b" + suffix + ".png");
        EXPECT_EQ(atlas["scale"], scale);
        EXPECT_EQ(atlas["padding"], 2);
        EXPECT_EQ(atlas["extrude"], 1);
        ASSERT_EQ(sprites["frames"].size(), 3u);
        ASSERT_EQ(atlas["frames"].size(), 3u);
        const char* states[] = {"normal", "hover", "big"};
        // The first state keeps the save's name; the others add "-" and the state name.
        const char* keys[] = {"b.png", "b-hover.png", "b-big.png"};
        for (int f = 0; f < 3; ++f) {
            SCOPED_TRACE(keys[f]);
            const nlohmann::json& entry = sprites["frames"][keys[f]];
            const nlohmann::json& rect = entry["frame"];
            const nlohmann::json& ours = atlas["frames"][f];
            EXPECT_EQ(ours["state"], states[f]);
            EXPECT_EQ(ours["name"], keys[f]);
            EXPECT_EQ(ours["x"], rect["x"]);
            EXPECT_EQ(ours["y"], rect["y"]);
            EXPECT_EQ(ours["width"], rect["w"]);
            EXPECT_EQ(ours["height"], rect["h"]);
            // Every frame lies at y 2, the padding, because the frames share one row.
            EXPECT_EQ(ours["y"], 2);
            EXPECT_EQ(entry["rotated"], false);
            EXPECT_EQ(entry["trimmed"], false);
            EXPECT_EQ(entry["sourceSize"]["w"], rect["w"]);
            EXPECT_EQ(entry["sourceSize"]["h"], rect["h"]);
            EXPECT_EQ(entry["spriteSourceSize"]["x"], 0);
            EXPECT_EQ(entry["spriteSourceSize"]["w"], rect["w"]);
            ASSERT_TRUE(ours.contains("insets"));
            // The state's own picture lies at the rectangle's top-left corner.
            const std::string own =
                std::string(keys[f]).insert(std::string(keys[f]).size() - 4, suffix);
            const BgraPicture picture = readBgraPng(files.file(own));
            ASSERT_LE(picture.width, rect["w"].get<int>());
            ASSERT_LE(picture.height, rect["h"].get<int>());
            const int left = rect["x"];
            const int top = rect["y"];
            for (int y = 0; y < picture.height; ++y) {
                // Each row is compared as 4 * width bytes, starting at the rectangle's left edge
                // in the sheet's row top + y.
                ASSERT_TRUE(std::equal(picture.at(0, y), picture.at(0, y) + 4 * picture.width,
                                       sheet.at(left, top + y)))
                    << "row " << y;
            }
            // The insets are the state's own, read from its .json file.
            const nlohmann::json insets = nlohmann::json::parse(
                fileBytes(files.file(own.substr(0, own.size() - 4) + ".json")));
            EXPECT_EQ(ours["insets"]["left"], insets["left"]);
            EXPECT_EQ(ours["insets"]["top"], insets["top"]);
            // The right inset grows by the rectangle's unused width. For example, a 50-wide
            // rectangle holding a 48-wide picture with its own right inset of 10 gives 12. The
            // bottom inset grows the same way with the height.
            EXPECT_EQ(ours["insets"]["right"].get<int>(),
                      insets["right"].get<int>() + rect["w"].get<int>() - picture.width);
            EXPECT_EQ(ours["insets"]["bottom"].get<int>(),
                      insets["bottom"].get<int>() + rect["h"].get<int>() - picture.height);
        }
    }
}

// Only parseArguments runs, so these errors need no recipe file and write nothing.
TEST(SheetAtlas, PaddingAndExtrudeAreCheckedBeforeAnythingRuns) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{"--sheet", "--padding", "1", "--extrude", "2"},
         "--extrude 2 is more than --padding 1: the repeated edge pixels lie in the padding"},
        {{"--sheet", "--extrude", "1"},
         "--extrude 1 is more than --padding 0: the repeated edge pixels lie in the padding"},
        {{"--padding", "2"}, "--padding and --extrude apply only with --sheet"},
        {{"--sheet", "--padding", "65"},
         "--padding must be a whole number of pixels from 0 to 64, got \"65\""},
        {{"--sheet", "--padding", "-1"},
         "--padding must be a whole number of pixels from 0 to 64, got \"-1\""},
        {{"--sheet", "--extrude", "x"},
         "--extrude must be a whole number of pixels from 0 to 64, got \"x\""},
        {{"--sheet", "--padding"}, "--padding needs a value"},
        {{"--sheet", "-o", "b.9.png", "--nine-slice"},
         "a sprite sheet cannot be a nine-patch: with --sheet the frames' insets go into the "
         "sheet's atlas, so name -o without .9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        std::vector<std::string> args = row.args;
        // The recipe name comes first, as on a real command line.
        args.insert(args.begin(), "r.json");
        Arguments a;
        const Status s = parseArguments(args, a);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.message(), row.message);
    }
    Arguments a;
    // The bounds are inclusive: extrude equal to padding is accepted, as is 4 at both.
    ASSERT_TRUE(parseArguments({"r.json", "--sheet", "--padding", "4", "--extrude", "4"}, a).ok());
    EXPECT_EQ(a.padding, 4);
    EXPECT_EQ(a.extrude, 4);
}

// With --sheet, saving r.png names its atlas r.atlas.json, which is the recipe's own name.
TEST(SheetAtlas, AnAtlasNameIsPlannedWithTheOtherFiles) {
    // A save named so that its atlas would be the recipe is refused before anything is written.
    TempDir dir;
    writeText(dir.file("r.atlas.json"), R"({"states": [{"name": "normal"}], "steps": [
        {"op": "new"}, {"op": "shape", "from": [2, 2], "to": [30, 20]},
        {"op": "save", "file": "r.png"}]})");
    std::string err;
    // Status 2 is what the batch tests also give for usage errors, which are found before any file
    // is written.
    EXPECT_EQ(runInProcess({dir.file("r.atlas.json"), "--sheet"}, err), 2);
    // Steps are counted from zero, so the save is step 2.
    EXPECT_NE(err.find("step 2 (save): the atlas file "), std::string::npos) << err;
    EXPECT_NE(err.find("r.atlas.json would replace the recipe"), std::string::npos) << err;
    // Only the recipe is left: neither the sheet nor its descriptions were written.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.atlas.json"});
}

}  // namespace
}  // namespace quorix::cli
