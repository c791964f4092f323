#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli/command_line.h"
#include "cli/runner.h"
#include "cli_test_support.h"
#include "codecs/bmp.h"
#include "codecs/png.h"
#include "document/export.h"
#include "recipe/recipe_reader.h"
#include "render/nine_slice.h"
#include "support/nine_slice_pictures.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::fileBytes;
using quorix::testing::listFolder;
using quorix::testing::Pixels;
using quorix::testing::readBmp;
using quorix::testing::stretched;
using quorix::testing::TempDir;
using quorix::testing::writeText;

int run(const std::vector<std::string>& args, std::string* err = nullptr) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream errors;
    const int status = runCommandLine(args, in, out, errors);
    if (err != nullptr)
        *err = errors.str();
    return status;
}

Pixels fromBmp(const std::string& path) {
    const Image image = readBmp(path);
    Pixels p{image.width(), image.height(), 3, {}};
    p.bytes.assign(image.data(), image.data() + image.byteSize());
    return p;
}

// A PNG as blue, green, red, alpha; a file without alpha reads as opaque.
Pixels fromPng(const std::string& path) {
    PngPicture picture;
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    EXPECT_TRUE(decodePng(bytes, picture).ok()) << path;
    Pixels p{picture.image.width(), picture.image.height(), 4, {}};
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint8_t* c = picture.image.row(y) + 3 * x;
            const bool alpha = picture.alpha.width() == p.width;
            p.bytes.insert(p.bytes.end(),
                           {c[0], c[1], c[2], alpha ? picture.alpha.at(x, y) : std::uint8_t{255}});
        }
    }
    return p;
}

// The picture with the colour of every pixel of alpha 0 set to black: what it shows over any
// background, and nothing else.
Pixels clearColoursDropped(Pixels p) {
    for (std::size_t i = 0; i + 3 < p.bytes.size(); i += 4) {
        if (p.bytes[i + 3] == 0)
            std::fill_n(p.bytes.begin() + static_cast<std::ptrdiff_t>(i), 3, std::uint8_t{0});
    }
    return p;
}

NineSliceInsets readInsets(const std::string& path) {
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    const std::string text(bytes.begin(), bytes.end());
    NineSliceInsets n;
    char end = 0;
    EXPECT_EQ(
        std::sscanf(text.c_str(), "{\"left\": %d, \"top\": %d, \"right\": %d, \"bottom\": %d%c",
                    &n.left, &n.top, &n.right, &n.bottom, &end),
        5)
        << text;
    EXPECT_EQ(end, '}') << text;
    EXPECT_EQ(text.back(), '\n');
    return n;
}

struct Case {
    const char* name;
    std::string shape;  // the keys of the shape step besides "from" and "to"
    int x1, y1, x2, y2;
    int scale;
    bool border;
    NineSliceInsets expected;
};

// A button on white from (x1, y1) to (x2 + wider, y2 + taller), saved with its insets.
std::string recipe(const Case& c, int wider, int taller, bool transparent) {
    const std::string file = transparent ? "b.png" : "b.bmp";
    return R"({"steps": [{"op": "new", "background": "#ffffff"}, {"op": "color", "value": "#c04020"},
        {"op": "shape", "from": [)" +
           std::to_string(c.x1) + ", " + std::to_string(c.y1) + "], \"to\": [" +
           std::to_string(c.x2 + wider) + ", " + std::to_string(c.y2 + taller) + "]" +
           (c.shape.empty() ? "" : ", " + c.shape) + R"(},
        {"op": "save", "file": ")" +
           file + "\", \"nine_slice\": true, \"border\": " + (c.border ? "true" : "false") +
           ", \"transparent\": " + (transparent ? "true" : "false") + "}]}";
}

// The expected insets: the band (the depth, or the radius when larger), the margin of an outer
// area and the one-pixel border of a picture whose corner pixel is painted.
const Case kCases[] = {
    {"PlainRaisedWithBorder", R"("depth": 6)", 20, 20, 80, 50, 1, true, {7, 7, 7, 7}},
    {"PlainWithoutBorder", R"("depth": 6)", 20, 20, 80, 50, 1, false, {6, 6, 6, 6}},
    {"RadiusOverDepth",
     R"("depth": 4, "radius": 12, "gloss": 120)",
     20,
     20,
     80,
     50,
     1,
     true,
     {12, 12, 12, 12}},
    {"RadiusUnderDepthRaisedToDepth",
     R"("depth": 8, "radius": 3, "relief": "sunken")",
     20,
     20,
     80,
     50,
     1,
     true,
     {8, 8, 8, 8}},
    {"BothAreasPaintTheMargin",
     R"("depth": 6, "area": "both", "profile": "bevel")",
     20,
     20,
     80,
     50,
     1,
     true,
     {13, 13, 13, 13}},
    {"OuterArea",
     R"("depth": 5, "area": "outer", "contrast": 80)",
     20,
     20,
     80,
     50,
     1,
     true,
     {11, 11, 11, 11}},
    {"FrameOnlySunkenBevel",
     R"("depth": 5, "radius": 10, "area": "frame", "relief": "sunken", "profile": "bevel")",
     20,
     20,
     80,
     50,
     1,
     true,
     {15, 15, 15, 15}},
    {"HalfOpaqueGlossyAliased",
     R"("depth": 6, "opacity": 60, "gloss": 150, "antialias": false)",
     20,
     20,
     80,
     50,
     1,
     true,
     {7, 7, 7, 7}},
    {"NoDepthIsFlat", R"("depth": 0, "radius": 9)", 20, 20, 80, 50, 1, true, {1, 1, 1, 1}},
    {"ScaledTwice",
     R"("depth": 3, "radius": 5, "opacity": 80)",
     20,
     20,
     80,
     50,
     2,
     true,
     {10, 10, 10, 10}},
    {"OneRowOfMiddle", R"("depth": 6, "radius": 20)", 20, 20, 120, 60, 1, true, {20, 20, 20, 20}},
    {"CutOffAtTheLeft", R"("depth": 6)", -10, 20, 60, 50, 1, false, {0, 6, 6, 6}},
};

class NineSliceCases : public ::testing::TestWithParam<Case> {
  protected:
    // Renders the case `wider` and `taller` recipe units larger; its picture and insets.
    Pixels render(int wider, int taller, bool transparent, NineSliceInsets* insets = nullptr) {
        const Case& c = GetParam();
        TempDir dir;
        writeText(dir.file("r.json"), recipe(c, wider, taller, transparent));
        std::string err;
        EXPECT_EQ(run({dir.file("r.json"), "--scale", std::to_string(c.scale)}, &err), 0) << err;
        if (insets != nullptr)
            *insets = readInsets(dir.file("b.json"));
        // Clear pixels take the colours of their nearest covered pixels, which follow the
        // picture's size rather than its stretch: what is compared is what shows.
        return transparent ? clearColoursDropped(fromPng(dir.file("b.png")))
                           : fromBmp(dir.file("b.bmp"));
    }
};

// The insets are the case's, and between them every column is the same column and every row
// the same row, in the opaque and in the transparent picture.
TEST_P(NineSliceCases, MiddleColumnsAndRowsAreIdentical) {
    for (const bool transparent : {false, true}) {
        NineSliceInsets n;
        const Pixels p = render(0, 0, transparent, &n);
        EXPECT_EQ(n, GetParam().expected) << "transparent " << transparent;
        ASSERT_LT(n.left + n.right, p.width);
        ASSERT_LT(n.top + n.bottom, p.height);
        for (int x = n.left + 1; x < p.width - n.right; ++x)
            EXPECT_TRUE(p.sameColumn(n.left, x)) << "column " << x;
        for (int y = n.top + 1; y < p.height - n.bottom; ++y)
            EXPECT_TRUE(p.sameRow(n.top, y)) << "row " << y;
    }
}

// A button drawn wider and taller is, byte for byte, the smaller one stretched between its
// insets, and its own insets are the same.
TEST_P(NineSliceCases, WiderAndTallerIsTheStretchedPicture) {
    for (const bool transparent : {false, true}) {
        NineSliceInsets n;
        NineSliceInsets large;
        const Pixels small = render(0, 0, transparent, &n);
        const Pixels big = render(37, 11, transparent, &large);
        EXPECT_EQ(large, n);
        ASSERT_EQ(big.width, small.width + 37 * GetParam().scale);
        ASSERT_EQ(big.height, small.height + 11 * GetParam().scale);
        EXPECT_TRUE(stretched(small, n, big.width, big.height) == big)
            << "transparent " << transparent;
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, NineSliceCases, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The insets are those of the last shape drawn; undo and redo bring back the shape whose picture
// they bring back, and a new picture forgets the shapes.
TEST(NineSlice, InsetsFollowTheLastShapeThroughUndoAndRedo) {
    const std::string a = R"({"op": "shape", "from": [20, 20], "to": [90, 60], "depth": 6})";
    const std::string b =
        R"({"op": "shape", "from": [40, 10], "to": [150, 90], "depth": 4, "radius": 15})";
    const std::string c = R"({"op": "shape", "from": [5, 5], "to": [50, 40], "depth": 9})";
    const std::string undo = R"({"op": "undo"})";
    const std::string redo = R"({"op": "redo"})";
    const std::string renew = R"({"op": "new", "background": "#ffffff"})";
    struct Pair {
        std::vector<std::string> steps;
        std::vector<std::string> same;
    };
    const Pair pairs[] = {
        {{a, b, undo}, {a}},
        {{a, b, undo, redo}, {a, b}},
        {{a, b, undo, undo, redo}, {a}},
        {{a, b, undo, c}, {a, c}},
        {{a, b, renew, c}, {c}},
        {{a, undo, undo, redo, redo, b}, {a, b}},
    };
    auto insets = [](const std::vector<std::string>& steps) {
        TempDir dir;
        std::string text = R"({"steps": [{"op": "new", "background": "#ffffff"})";
        for (const std::string& s : steps)
            text += ", " + s;
        text += R"(, {"op": "save", "file": "x.png", "nine_slice": true}]})";
        writeText(dir.file("r.json"), text);
        std::string err;
        EXPECT_EQ(run({dir.file("r.json")}, &err), 0) << err;
        return readInsets(dir.file("x.json"));
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(insets(p.steps), insets(p.same)) << p.steps.size() << " steps";
}

// ---- The shipped examples.

// An example drawn `wider` and `taller` pixels larger at its middle: every shape coordinate at
// or beyond the first middle column (row), in document pixels, moved on by that much.
Recipe grownAt(Recipe recipe, int middleX, int middleY, int wider, int taller) {
    for (Step& step : recipe.steps) {
        if (auto* shape = std::get_if<ShapeStep>(&step)) {
            for (int* x : {&shape->x1, &shape->x2})
                *x += *x >= middleX ? wider : 0;
            for (int* y : {&shape->y1, &shape->y2})
                *y += *y >= middleY ? taller : 0;
        }
    }
    return recipe;
}

struct ExampleCase {
    const char* file;
    // Empty: the save stretches; otherwise a fragment of its refusal.
    const char* refusal;
};

// Each example's nine-slice save (transparent for transparent-*.json), stretched between its
// insets to a larger size, is byte for byte what the example drawn at that size saves, as it
// shows; or the save is refused, writing nothing, where the middle cannot stretch.
class ShippedExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(ShippedExample, StretchesAsItRendersLargerOrIsRefused) {
    const std::filesystem::path examples = std::filesystem::path(QUORIX_SOURCE_DIR) / "examples";
    const std::string name = GetParam().file;
    const std::vector<std::uint8_t> bytes = fileBytes((examples / name).string());
    Recipe recipe;
    ASSERT_TRUE(parseRecipe(std::string(bytes.begin(), bytes.end()), recipe).ok());
    // The examples' own saves would write beside them: only the drawing steps run.
    std::erase_if(recipe.steps, [](const Step& s) { return std::holds_alternative<SaveStep>(s); });
    recipe.states.clear();
    const bool transparent = name.starts_with("transparent-");
    TempDir dir;

    RecipeRunner small({examples, 1});
    ASSERT_FALSE(small.run(recipe));
    const Status sliced = small.saveNineSlice(dir.file("e.png"), true, transparent);
    if (*GetParam().refusal != '\0') {
        ASSERT_FALSE(sliced.ok());
        EXPECT_NE(sliced.message().find(GetParam().refusal), std::string::npos) << sliced.message();
        EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{});
        return;
    }
    ASSERT_TRUE(sliced.ok()) << sliced.message();
    const NineSliceInsets n = readInsets(dir.file("e.json"));
    const ExportLayout layout = exportLayout(small.editor().document(), true);
    const int frame = layout.frame ? 1 : 0;
    const int middleX = layout.used.Left + n.left - frame;
    const int middleY = layout.used.Top + n.top - frame;
    for (const auto& [wider, taller] : {std::pair{23, 0}, {0, 9}, {41, 17}}) {
        SCOPED_TRACE(std::to_string(wider) + " wider, " + std::to_string(taller) + " taller");
        RecipeRunner large({examples, 1});
        ASSERT_FALSE(large.run(grownAt(recipe, middleX, middleY, wider, taller)));
        ASSERT_TRUE(large.save(dir.file("large.png"), true, transparent).ok());
        const Pixels saved = clearColoursDropped(fromPng(dir.file("e.png")));
        const Pixels big = clearColoursDropped(fromPng(dir.file("large.png")));
        ASSERT_EQ(big.width, saved.width + wider);
        ASSERT_EQ(big.height, saved.height + taller);
        EXPECT_TRUE(stretched(saved, n, big.width, big.height) == big);
    }
}

const ExampleCase kExamples[] = {
    {"button-states.json", ""},
    {"glossy-button.json", ""},
    {"layered-ridge.json", ""},
    {"sunken-inset.json", ""},
    {"textured-panel.json", "is not flat"},
    {"transparent-button.json", ""},
    {"ui-kit/ui-kit.json", ""},
};

INSTANTIATE_TEST_SUITE_P(All, ShippedExample, ::testing::ValuesIn(kExamples), [](const auto& row) {
    std::string name = row.param.file;
    name = name.substr(name.rfind('/') + 1);
    name = name.substr(0, name.find('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

// A texture tiled from the picture's origin shows other texels in every middle column: the save
// is refused, and nothing of it is written.
TEST(NineSlice, ATextureAnchoredToThePictureIsRefused) {
    TempDir dir;
    Image texture(5, 3, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x)
            texture.setPixel(x, y, makeColor(40 * x, 60 * y, 90));
    }
    ASSERT_TRUE(writeBmpFile(dir.file("t.bmp"), texture).ok());
    for (const std::string& anchor : {std::string(), std::string(R"(, "anchor": "shape")")}) {
        SCOPED_TRACE(anchor);
        writeText(dir.file("r.json"), R"({"steps": [{"op": "new", "background": "#ffffff"},
            {"op": "texture", "file": "t.bmp"},
            {"op": "shape", "from": [10, 10], "to": [90, 50], "depth": 5)" +
                                          anchor + R"(},
            {"op": "save", "file": "b.png", "nine_slice": true}]})");
        std::string err;
        const int status = run({dir.file("r.json")}, &err);
        // Anchored at the shape the texture still differs from column to column.
        EXPECT_EQ(status, 1);
        EXPECT_NE(err.find("b.png: the middle between the nine-slice insets is not flat"),
                  std::string::npos)
            << err;
        EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"r.json", "t.bmp"}));
    }
}

// The insets of a button of several shapes keep every shape's changing columns and rows out of
// the middle: a pill with a flat highlight over its upper part stretches between the highlight's
// ends across and below the highlight down; the pill alone gets its own insets.
TEST(NineSlice, InsetsCoverEveryShape) {
    const std::string pill =
        R"({"op": "shape", "from": [8, 8], "to": [151, 63], "depth": 6, "radius": 20, "gloss": 160})";
    const std::string highlight =
        R"({"op": "color", "value": "#ffffff"}, {"op": "shape", "from": [30, 14], "to": [129, 30], "depth": 0, "radius": 7, "opacity": 35})";
    auto insets = [](const std::string& steps) {
        TempDir dir;
        writeText(dir.file("r.json"), R"({"steps": [{"op": "new", "background": "#ffffff"},
            {"op": "color", "value": "#d04020"}, )" +
                                          steps +
                                          R"(, {"op": "save", "file": "x.png", "nine_slice": true,
            "border": false}]})");
        std::string err;
        EXPECT_EQ(run({dir.file("r.json")}, &err), 0) << err;
        return readInsets(dir.file("x.json"));
    };
    // Saved without a border the picture runs from 8 to 151 across and 8 to 63 down. The pill's
    // band is 20 pixels wide: its middle is 28..131 and 28..43. The highlight, flat (depth 0),
    // changes only at its outline, 30..129 and 14..30: across, the widest run without a change
    // is 30..129 (22 in from either side); down, it is 31..43, below the highlight (23 from the
    // top; 28..30 is narrower).
    EXPECT_EQ(insets(pill), (NineSliceInsets{20, 20, 20, 20}));
    EXPECT_EQ(insets(pill + ", " + highlight), (NineSliceInsets{22, 23, 22, 20}));
}

// -o with --nine-slice writes the picture and the insets named after it, and nothing else.
TEST(NineSlice, OutputOptionWritesThePictureAndItsInsets) {
    TempDir in;
    TempDir out;
    TempDir plain;
    writeText(in.file("r.json"), R"({"steps": [{"op": "new", "background": "#ffffff"},
        {"op": "shape", "from": [20, 20], "to": [80, 50], "depth": 6}]})");
    ASSERT_EQ(run({in.file("r.json"), "-o", out.file("b@2x.webp"), "--nine-slice", "--scale", "2",
                   "--no-border"}),
              0);
    EXPECT_EQ(listFolder(out.path()), (std::vector<std::string>{"b@2x.json", "b@2x.webp"}));
    EXPECT_EQ(readInsets(out.file("b@2x.json")), (NineSliceInsets{12, 12, 12, 12}));
    // Without the option the same run writes the picture alone.
    ASSERT_EQ(run({in.file("r.json"), "-o", plain.file("b.png")}), 0);
    EXPECT_EQ(listFolder(plain.path()), std::vector<std::string>{"b.png"});
}

// With scale sets and states every picture gets its insets beside it, named as it is, in
// pixels of its own scale; a nine-patch keeps ".9.png" at the end of every name.
TEST(NineSlice, EveryScaleAndStateGetsItsOwnInsets) {
    const std::string recipe = R"({"states": [{"name": "normal"}, {"name": "deep", "depth": 9}],
        "steps": [{"op": "new", "background": "#ffffff"},
        {"op": "shape", "from": [20, 20], "to": [80, 50], "depth": 6},
        {"op": "save", "file": "s.png", "nine_slice": true}]})";
    TempDir dir;
    writeText(dir.file("r.json"), recipe);
    std::string err;
    ASSERT_EQ(
        run({dir.file("r.json"), "--scales", "1,2", "-o", dir.file("b.9.png"), "--nine-slice"},
            &err),
        0)
        << err;
    EXPECT_EQ(
        listFolder(dir.path()),
        (std::vector<std::string>{"b-deep.9.png", "b-deep@2x.9.png", "b.9.png", "b@2x.9.png",
                                  "r.json", "s-deep.json", "s-deep.png", "s-deep@2x.json",
                                  "s-deep@2x.png", "s.json", "s.png", "s@2x.json", "s@2x.png"}));
    // Each is what a plain run of that scale and depth writes.
    for (const auto& [suffix, scale, depth] :
         {std::tuple{"", 1, 6}, std::tuple{"@2x", 2, 6}, std::tuple{"-deep@2x", 2, 9}}) {
        SCOPED_TRACE(suffix);
        TempDir single;
        writeText(single.file("r.json"),
                  R"({"steps": [{"op": "new", "background": "#ffffff"},
                      {"op": "shape", "from": [20, 20], "to": [80, 50], "depth": )" +
                      std::to_string(depth) + "}]}");
        ASSERT_EQ(run({single.file("r.json"), "--scale", std::to_string(scale), "-o",
                       single.file("b.9.png"), "--nine-slice"}),
                  0);
        ASSERT_EQ(run({single.file("r.json"), "--scale", std::to_string(scale), "-o",
                       single.file("s.png"), "--nine-slice"}),
                  0);
        EXPECT_EQ(fileBytes(dir.file(std::string("b") + suffix + ".9.png")),
                  fileBytes(single.file("b.9.png")));
        EXPECT_EQ(readInsets(dir.file(std::string("s") + suffix + ".json")),
                  readInsets(single.file("s.json")));
    }
    // The edge is twice as deep at scale 2; the one-pixel border is not scaled.
    EXPECT_EQ(readInsets(dir.file("s@2x.json")).left - 1,
              2 * (readInsets(dir.file("s.json")).left - 1));

    // A sprite sheet cannot be a nine-patch: --sheet with a .9.png writes nothing.
    TempDir sheet;
    writeText(sheet.file("r.json"), recipe);
    EXPECT_EQ(
        run({sheet.file("r.json"), "--sheet", "-o", sheet.file("o.9.png"), "--nine-slice"}, &err),
        2);
    EXPECT_NE(err.find("a sprite sheet cannot be a nine-patch"), std::string::npos) << err;
    EXPECT_EQ(listFolder(sheet.path()), std::vector<std::string>{"r.json"});
    // A sliced sheet writes its frames' insets into its atlas instead of .json files beside it:
    // each state's insets, the cell's extra columns and rows (beside a smaller picture) added
    // to the right and bottom ones.
    ASSERT_EQ(run({sheet.file("r.json"), "--sheet", "--scales", "1,2"}, &err), 0) << err;
    EXPECT_EQ(listFolder(sheet.path()),
              (std::vector<std::string>{"r.json", "s.atlas.json", "s.png", "s.sprites.json",
                                        "s@2x.atlas.json", "s@2x.png", "s@2x.sprites.json"}));
    const nlohmann::json atlas = nlohmann::json::parse(fileBytes(sheet.file("s@2x.atlas.json")));
    ASSERT_EQ(atlas["frames"].size(), 2u);
    const Image pictures[2] = {quorix::testing::readPng(dir.file("s@2x.png")),
                               quorix::testing::readPng(dir.file("s-deep@2x.png"))};
    const int cellWidth = std::max(pictures[0].width(), pictures[1].width());
    const int cellHeight = std::max(pictures[0].height(), pictures[1].height());
    for (const int f : {0, 1}) {
        const nlohmann::json& insets = atlas["frames"][f]["insets"];
        NineSliceInsets expected = readInsets(dir.file(f == 0 ? "s@2x.json" : "s-deep@2x.json"));
        expected.right += cellWidth - pictures[f].width();
        expected.bottom += cellHeight - pictures[f].height();
        EXPECT_EQ(atlas["frames"][f]["width"], cellWidth);
        EXPECT_EQ(atlas["frames"][f]["height"], cellHeight);
        EXPECT_EQ(
            (NineSliceInsets{insets["left"], insets["top"], insets["right"], insets["bottom"]}),
            expected);
    }
}

// A .9.png is the picture inside a one-pixel transparent frame: black on the top and left
// beside the stretchable columns and rows, on the bottom and right beside the content inside the
// edge slope. The picture in the frame is the plain save's, opaque unless the save is
// transparent.
TEST(NineSlice, NinePatchFrame) {
    for (const bool transparent : {false, true}) {
        TempDir dir;
        const std::string flag = transparent ? "true" : "false";
        writeText(dir.file("r.json"),
                  R"({"steps": [{"op": "new", "background": "#ffffff"},
            {"op": "shape", "from": [20, 20], "to": [90, 50], "depth": 4, "radius": 10},
            {"op": "save", "file": "b.png", "nine_slice": true, "transparent": )" +
                      flag + R"(},
            {"op": "save", "file": "b.9.PNG", "nine_slice": true, "transparent": )" +
                      flag + "}]}");
        std::string err;
        ASSERT_EQ(run({dir.file("r.json")}, &err), 0) << err;
        // The nine-patch carries its insets itself: no .json is written for it.
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"b.9.PNG", "b.json", "b.png", "r.json"}));
        const NineSliceInsets fixed = readInsets(dir.file("b.json"));
        EXPECT_EQ(fixed, (NineSliceInsets{10, 10, 10, 10}));
        const NineSliceInsets content{4, 4, 4, 4};
        const Pixels plain = fromPng(dir.file("b.png"));
        const Pixels patch = fromPng(dir.file("b.9.PNG"));
        const int w = plain.width;
        const int h = plain.height;
        ASSERT_EQ(patch.width, w + 2);
        ASSERT_EQ(patch.height, h + 2);
        auto pixel = [&patch](int x, int y) {
            const std::uint8_t* p = patch.at(x, y);
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };
        const std::vector<int> black{0, 0, 0, 255};
        const std::vector<int> clear{0, 0, 0, 0};
        auto marker = [&](int i, int before, int after, int size) {
            return i >= before && i < size - after ? black : clear;
        };
        for (int x = 0; x < w; ++x) {
            EXPECT_EQ(pixel(x + 1, 0), marker(x, fixed.left, fixed.right, w)) << x;
            EXPECT_EQ(pixel(x + 1, h + 1), marker(x, content.left, content.right, w)) << x;
        }
        for (int y = 0; y < h; ++y) {
            EXPECT_EQ(pixel(0, y + 1), marker(y, fixed.top, fixed.bottom, h)) << y;
            EXPECT_EQ(pixel(w + 1, y + 1), marker(y, content.top, content.bottom, h)) << y;
        }
        for (const auto& [x, y] : {std::pair{0, 0}, {w + 1, 0}, {0, h + 1}, {w + 1, h + 1}})
            EXPECT_EQ(pixel(x, y), clear);
        bool someTransparent = false;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                ASSERT_TRUE(std::equal(plain.at(x, y), plain.at(x, y) + 4, patch.at(x + 1, y + 1)))
                    << x << ", " << y;
                someTransparent = someTransparent || plain.at(x, y)[3] == 0;
            }
        }
        EXPECT_EQ(someTransparent, transparent);
    }
}

// A .9.png name without nine_slice is an ordinary PNG, as it always was.
TEST(NineSlice, NinePatchNameAloneIsAPlainPng) {
    TempDir dir;
    writeText(dir.file("r.json"), R"({"steps": [
        {"op": "shape", "from": [20, 20], "to": [90, 50]},
        {"op": "save", "file": "b.9.png"}, {"op": "save", "file": "b.png"}]})");
    ASSERT_EQ(run({dir.file("r.json")}), 0);
    EXPECT_EQ(fileBytes(dir.file("b.9.png")), fileBytes(dir.file("b.png")));
}

// Every refusal names its cause and writes nothing: not the picture, not the insets.
TEST(NineSlice, RefusalsWriteNothing) {
    struct Refusal {
        const char* what;
        std::string steps;
        std::vector<std::string> args;  // after the recipe
        int status;
        std::vector<std::string> message;  // fragments of the error, in order
    };
    const std::string shape = R"({"op": "shape", "from": [20, 20], "to": [90, 50]})";
    const Refusal refusals[] = {
        {"not a boolean",
         R"({"op": "save", "file": "b.png", "nine_slice": 1})",
         {},
         2,
         {"step 0 (save): nine_slice must be true or false, got 1"}},
        {"unknown key lists it",
         R"({"op": "save", "file": "b.png", "nine": true})",
         {},
         2,
         {"allowed: file, border, transparent, nine_slice"}},
        {"option without -o", shape, {"--nine-slice"}, 2, {"--nine-slice applies only with -o"}},
        {"insets would replace the recipe",
         shape + R"(, {"op": "save", "file": "r.bmp", "nine_slice": true})",
         {},
         2,
         {"step 1 (save): the nine-slice file", "r.json would replace the recipe"}},
        {"-o insets would replace the recipe",
         shape,
         {"-o", "RECIPE_FOLDER/r.webp", "--nine-slice"},
         2,
         {"-o: the nine-slice file", "r.json would replace the recipe"}},
        {"no shape on an opened picture",
         R"({"op": "open", "file": "picture.bmp"}, {"op": "save", "file": "b.png", "nine_slice": true})",
         {},
         1,
         {"b.png: no shape is drawn on this picture"}},
        {"a shape, then an opened picture",
         shape + R"(, {"op": "open", "file": "picture.bmp"},
            {"op": "save", "file": "b.png", "nine_slice": true})",
         {},
         1,
         {"no shape is drawn on this picture"}},
        {"a shape at its smallest size has no middle",
         R"({"op": "shape", "from": [20, 20], "to": [21, 21], "depth": 6},
            {"op": "save", "file": "b.9.png", "nine_slice": true})",
         {},
         1,
         {"b.9.png: the shapes have no middle that stretches"}},
        {"a shape off the picture's corner has none inside it",
         R"({"op": "shape", "from": [-100, -100], "to": [5, 5], "depth": 8},
            {"op": "save", "file": "b.png", "nine_slice": true})",
         {},
         1,
         {"the shapes have no middle that stretches"}},
    };
    for (const Refusal& r : refusals) {
        TempDir dir;
        const std::string recipeFile = dir.file("r.json");
        Image picture(30, 20, makeColor(10, 20, 30));
        ASSERT_TRUE(writeBmpFile(dir.file("picture.bmp"), picture).ok());
        writeText(recipeFile, "{\"steps\": [" + r.steps + "]}");
        const std::vector<std::uint8_t> recipeBytes = fileBytes(recipeFile);
        std::vector<std::string> args{recipeFile};
        for (std::string a : r.args) {
            if (a.starts_with("RECIPE_FOLDER/"))
                a = dir.file(a.substr(14));
            args.push_back(a);
        }
        std::string err;
        EXPECT_EQ(run(args, &err), r.status) << r.what;
        std::size_t at = 0;
        for (const std::string& fragment : r.message) {
            at = err.find(fragment, at);
            EXPECT_NE(at, std::string::npos) << r.what << ": " << err;
        }
        EXPECT_EQ(dir.entries(), (std::set<std::string>{"picture.bmp", "r.json"})) << r.what;
        EXPECT_EQ(fileBytes(recipeFile), recipeBytes) << r.what;
    }
}

}  // namespace
}  // namespace quorix::cli
