// The recipe writer: its layout, steps written and read back unchanged (seeded random steps),
// and what it refuses to write.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "recipe/limits.h"
#include "recipe/recipe_reader.h"
#include "recipe/recipe_writer.h"

namespace quorix {
namespace {

ShapeStep shapeStep(int x1, int y1, int x2, int y2, ShapeParameters parameters = {}) {
    return ShapeStep{x1, y1, x2, y2, parameters};
}

// Sets out the exact layout: an object with a "steps" list, one step per two-space-indented line,
// a comma after every step but the last, and a closing "]}" line. A shape writes its basic
// settings whether or not they were set, filling in unset ones such as depth 6 in the second
// shape. "anchor" and "color" appear only in the shape that sets them. An empty background writes
// "surface", and a save with only a file writes only "file".
TEST(RecipeWriter, WritesOneStepALine) {
    const std::vector<Step> steps = {
        NewStep{makeColor(255, 255, 255)},
        NewStep{std::nullopt},
        OpenStep{"art/a \"b\".bmp"},
        TextureStep{"t.bmp"},
        ColorStep{makeColor(0x30, 0x70, 0xc0)},
        ColorizeStep{true},
        DefaultsStep{},
        shapeStep(20, 30, 80, 60, ShapeParameters::with({{ShapeParameter::Depth, 7}})),
        shapeStep(-5, 0, 9, 1000000,
                  ShapeParameters::with(
                      {{ShapeParameter::Area, static_cast<int>(ShapeArea::Both)},
                       {ShapeParameter::AntiAlias, 0},
                       {ShapeParameter::Anchor, static_cast<int>(TextureAnchor::Shape)},
                       {ShapeParameter::OwnColor, static_cast<int>(makeColor(0xc0, 0x30, 0x30))}})),
        UndoStep{},
        RedoStep{},
        SaveStep{"out.png", false, true, false, {"normal", "hover"}},
        SaveStep{"plain.bmp"},
    };
    // The steps are written in the order listed, so the expected text below follows them line by
    // line.
    const WrittenRecipe written = writeRecipe(steps);
    ASSERT_EQ(written.problem, WriteProblem::None) << written.detail;
    EXPECT_EQ(written.text,
              "{\"steps\": [\n"
              R"(  {"op": "new", "background": "#ffffff"},)"
              "\n"
              R"(  {"op": "new", "background": "surface"},)"
              "\n"
              R"(  {"op": "open", "file": "art/a \"b\".bmp"},)"
              "\n"
              R"(  {"op": "texture", "file": "t.bmp"},)"
              "\n"
              R"(  {"op": "color", "value": "#3070c0"},)"
              "\n"
              R"(  {"op": "colorize", "on": true},)"
              "\n"
              R"(  {"op": "defaults"},)"
              "\n"
              R"(  {"op": "shape", "from": [20, 30], "to": [80, 60], "depth": 7, "radius": 0, )"
              R"("area": "inner", "relief": "raised", "profile": "arched", "contrast": 45, )"
              R"("gloss": 0, "opacity": 100, "antialias": true, "light": 135},)"
              "\n"
              R"(  {"op": "shape", "from": [-5, 0], "to": [9, 1000000], "depth": 6, "radius": 0, )"
              R"("area": "both", "relief": "raised", "profile": "arched", "contrast": 45, )"
              R"("gloss": 0, "opacity": 100, "antialias": false, "anchor": "shape", )"
              R"("light": 135, "color": "#c03030"},)"
              "\n"
              R"(  {"op": "undo"},)"
              "\n"
              R"(  {"op": "redo"},)"
              "\n"
              R"(  {"op": "save", "file": "out.png", "border": false, "transparent": true, )"
              R"("states": ["normal", "hover"]},)"
              "\n"
              R"(  {"op": "save", "file": "plain.bmp"})"
              "\n"
              "]}\n");
}

// The keys of the shape's own looks are written where a shape uses them, after the others, and
// read back as written.
TEST(RecipeWriter, WritesTheShapeLooksWhereUsed) {
    // Six of the shape's own looks, including a radius of 0, which must still be written because
    // it was set.
    ShapeParameters looks = ShapeParameters::with(
        {{ShapeParameter::LightElevation, 65},
         {ShapeParameter::RadiusTopRight, 0},
         {ShapeParameter::RadiusBottomLeft, 14},
         {ShapeParameter::OutlineWidth, 3},
         {ShapeParameter::OutlineColor, static_cast<int>(makeColor(0x12, 0x34, 0x56))},
         {ShapeParameter::OutlinePlace, static_cast<int>(OutlinePlace::Outside)}});
    const std::vector<Step> steps = {shapeStep(1, 2, 30, 40, looks)};
    const WrittenRecipe written = writeRecipe(steps);
    ASSERT_EQ(written.problem, WriteProblem::None) << written.detail;
    // The looks come right after "light" and close the object, so the whole tail is matched as one
    // piece.
    EXPECT_NE(written.text.find(R"("light": 135, "light_elevation": 65, "radius_top_right": 0, )"
                                R"("radius_bottom_left": 14, "outline_width": 3, )"
                                R"("outline_color": "#123456", "outline_place": "outside"})"),
              std::string::npos)
        << written.text;
    Recipe recipe;
    // Reading the text back must give a step equal to the one written, including the looks.
    ASSERT_TRUE(parseRecipe(written.text, recipe).ok());
    ASSERT_EQ(recipe.steps.size(), 1u);
    EXPECT_TRUE(recipe.steps[0] == steps[0]);
}

TEST(RecipeWriter, NoStepsIsAnEmptyList) {
    // An empty step list must still give text that the reader accepts, and reading it back gives
    // no steps.
    const WrittenRecipe written = writeRecipe({});
    ASSERT_EQ(written.problem, WriteProblem::None);
    Recipe recipe;
    ASSERT_TRUE(parseRecipe(written.text, recipe).ok()) << written.text;
    EXPECT_TRUE(recipe.steps.empty());
}

// Seeded random steps of every op, with every shape parameter anywhere in its range and file
// names full of what JSON must escape.
class RandomSteps {
  public:
    // The engine is seeded once, so the same seed gives the same sequence of steps every time the
    // test is rerun in one build.
    explicit RandomSteps(unsigned seed) : rng_(seed) {}

    std::vector<Step> make(int count) {
        std::vector<Step> steps;
        for (int i = 0; i < count; ++i)
            steps.push_back(step());
        return steps;
    }

  private:
    // Both ends are included: pick(0, 1) gives 0 or 1.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    ColorWord color() { return makeColor(pick(0, 255), pick(0, 255), pick(0, 255)); }

    // Chooses one of four cases at random. A quarter of coordinates fall anywhere in the allowed
    // range, a quarter sit exactly on one of its ends, and half are small values near the origin.
    int coordinate() {
        switch (pick(0, 3)) {
            case 0:
                return pick(-kMaxRecipeCoordinate, kMaxRecipeCoordinate);
            case 1:
                return pick(0, 1) == 0 ? -kMaxRecipeCoordinate : kMaxRecipeCoordinate;
            default:
                return pick(-300, 300);
        }
    }

    // A non-empty UTF-8 name without NUL: quotes, backslashes, control characters, DEL and
    // characters of two, three and four bytes among plain letters.
    std::string name() {
        // Each piece is a whole character, so any joined run of pieces stays valid UTF-8 and holds
        // no NUL.
        static const char* const kPieces[] = {"a",
                                              "Z",
                                              "0",
                                              "/",
                                              ".",
                                              " ",
                                              "\"",
                                              "\\",
                                              "\n",
                                              "\x01",
                                              "\x1f",
                                              "\x7f",
                                              "\xc3\xa9",
                                              "\xe4\xb8\xad",
                                              "\xf0\x9f\x99\x82",
                                              "-",
                                              "_"};
        std::string text;
        // At least one piece is always added, so the name is never empty; its byte length varies
        // with the pieces drawn.
        const int length = pick(1, 12);
        for (int i = 0; i < length; ++i)
            text += kPieces[pick(0, static_cast<int>(std::size(kPieces)) - 1)];
        return text;
    }

    SaveStep save() {
        static const char* const kExtensions[] = {".png", ".webp", ".bmp", ".PNG", ".WebP"};
        SaveStep s;
        // Mixed-case extensions are included, so the writer and reader must keep them unchanged.
        const std::string extension = kExtensions[pick(0, 4)];
        s.file = name() + extension;
        s.border = pick(0, 1) == 1;
        // Transparency is drawn only when the extension is not exactly ".bmp"; with ".bmp" it
        // stays false.
        s.transparent = extension != ".bmp" && pick(0, 1) == 1;
        s.nineSlice = pick(0, 1) == 1;
        return s;
    }

    ShapeStep shape() {
        // Starts with default parameters, then sets each row of the parameter table, so every
        // parameter is explicitly present.
        ShapeStep s{coordinate(), coordinate(), coordinate(), coordinate(), {}};
        for (const ShapeParameterRow& row : shapeParameterTable()) {
            // Color rows take a packed random color, and other rows a value anywhere from the
            // row's minimum to its maximum inclusive.
            const int value = row.kind == ParameterKind::Color ? static_cast<int>(color())
                                                               : pick(row.minimum, row.maximum);
            s.parameters.set(row.parameter, value);
        }
        return s;
    }

    // Borrows a full random shape and keeps only its parameters; the four coordinates drawn for it
    // are thrown away, but they still advance the engine.
    ShapeParameters parameters() { return shape().parameters; }

    Placement placement() {
        switch (pick(0, 2)) {
            case 0:
                return {PlacementKind::Point, coordinate(), coordinate(), 0, 0};
            case 1: {
                const int x = pick(-300, 300);
                const int y = pick(-300, 300);
                // The second corner is never less than the first: for example, x = 10 with a draw
                // of 40 gives a box from 10 to 50.
                return {PlacementKind::Box, x, y, x + pick(0, 300), y + pick(0, 300)};
            }
            default:
                return {PlacementKind::Content, 0, 0, 0, 0};
        }
    }

    TextStep text() {
        TextStep s;
        s.text = name();
        (pick(0, 1) == 0 ? s.font : s.fontFile) = name();
        s.size = pick(1, kMaxLabelSize);
        s.bold = pick(0, 1) == 1;
        s.italic = pick(0, 1) == 1;
        // Draws one of the first three LabelAlign values by their integer order.
        s.align = static_cast<LabelAlign>(pick(0, 2));
        s.fontFallback = pick(0, 1) == 1;
        s.place = placement();
        s.parameters = parameters();
        return s;
    }

    Step step() {
        // Fourteen outcomes: cases 0 through 11 each have one chance in fourteen, and the default
        // takes 12 and 13, so shapes come up twice as often as any other op.
        switch (pick(0, 13)) {
            case 9:
                return text();
            case 10:
                return IconStep{name(), placement(), parameters()};
            case 11:
                return MaskStep{name(), coordinate(), coordinate(), parameters()};
            case 0:
                // The background is empty one time in three and a random color otherwise.
                return NewStep{pick(0, 2) == 0 ? std::nullopt : std::optional(color())};
            case 1:
                return OpenStep{name()};
            case 2:
                return TextureStep{name()};
            case 3:
                return ColorStep{color()};
            case 4:
                return ColorizeStep{pick(0, 1) == 1};
            case 5:
                return UndoStep{};
            case 6:
                return RedoStep{};
            case 7:
                return DefaultsStep{};
            case 8:
                return save();
            default:
                return shape();
        }
    }

    // Every draw goes through this one engine, so the order of the calls above fixes which steps a
    // seed produces.
    std::mt19937 rng_;
};

// The first step at which `read` differs from `written`, named with its op and line of text.
::testing::AssertionResult sameSteps(const std::vector<Step>& written,
                                     const std::vector<Step>& read, const std::string& text) {
    // A count mismatch is reported on its own before any step is compared.
    if (read.size() != written.size()) {
        return ::testing::AssertionFailure()
               << written.size() << " steps written, " << read.size() << " read back";
    }
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (!(read[i] == written[i])) {
            // The first line of the text is the list opening, so step i sits after the (i+1)-th
            // newline. For i = 0, the first newline is found and no further ones are skipped, so
            // step 0's line is cut out.
            std::size_t line = text.find('\n');
            for (std::size_t k = 0; k < i && line != std::string::npos; ++k)
                line = text.find('\n', line + 1);
            // The line ends at the next newline; if there is none, it runs to the end of the text.
            const std::size_t end = line == std::string::npos ? line : text.find('\n', line + 1);
            return ::testing::AssertionFailure()
                   << "step " << i << " (" << opName(written[i])
                   << ") reads back otherwise: " << text.substr(line + 1, end - line - 1);
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(RecipeWriter, RandomStepsReadBackAsWritten) {
    unsigned first = 1;
    unsigned count = 200;
    // Setting the variable reruns only that one seed. Text that strtoul cannot read gives seed 0.
    if (const char* seed = std::getenv("QUORIX_RANDOM_SEED")) {
        first = static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
        count = 1;
    }
    // By default seeds 1 through 200 are tried, each with its own fresh generator.
    for (unsigned seed = first; seed < first + count; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed) + " (QUORIX_RANDOM_SEED reruns it alone)");
        // Forty steps per seed mixes every op several times over in one recipe.
        const std::vector<Step> steps = RandomSteps(seed).make(40);
        const WrittenRecipe written = writeRecipe(steps);
        ASSERT_EQ(written.problem, WriteProblem::None) << written.detail;
        Recipe recipe;
        const Status read = parseRecipe(written.text, recipe);
        ASSERT_TRUE(read.ok()) << read.message() << "\n" << written.text;
        // sameSteps names the first step that differs and shows its written line, so a failure
        // points at one op rather than the whole text.
        ASSERT_TRUE(sameSteps(steps, recipe.steps, written.text));
    }
}

// Each refused write must report the kind of problem, a detail, and the index of the offending
// step, and it must give no text at all.
TEST(RecipeWriter, WhatARecipeCannotSayIsRefusedWithNoText) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        WriteProblem problem;
        std::string detail;
        std::size_t step;
    };
    // For names the detail is the rejected name itself. For points it is the coordinate, and for
    // settings it is the key and value, e.g. "gloss 256". The step index counts from zero, so the
    // empty name after two undos is step 2. The last case checks that only the earliest problem is
    // reported, even though the later shape is also out of range.
    const Case cases[] = {
        {"a name that is not UTF-8",
         {NewStep{}, OpenStep{"bad\xff.bmp"}},
         WriteProblem::NameNotText,
         "bad\xff.bmp",
         1},
        {"an overlong form", {TextureStep{"\xc0\xaf"}}, WriteProblem::NameNotText, "\xc0\xaf", 0},
        {"a surrogate",
         {TextureStep{"\xed\xa0\x80"}},
         WriteProblem::NameNotText,
         "\xed\xa0\x80",
         0},
        {"a cut sequence",
         {SaveStep{"a\xe4\xb8.png"}},
         WriteProblem::NameNotText,
         "a\xe4\xb8.png",
         0},
        {"an empty name",
         {UndoStep{}, UndoStep{}, TextureStep{""}},
         WriteProblem::NameNotText,
         "",
         2},
        {"a NUL in a name",
         {OpenStep{std::string("a\0b.bmp", 7)}},
         WriteProblem::NameNotText,
         std::string("a\0b.bmp", 7),
         0},
        {"a point beyond the coordinates",
         {shapeStep(0, 0, 10, 10), shapeStep(0, -1'000'001, 10, 10)},
         WriteProblem::OutOfRange,
         "-1000001",
         1},
        {"a setting beyond its range",
         {shapeStep(0, 0, 10, 10, ShapeParameters::with({{ShapeParameter::Gloss, 256}}))},
         WriteProblem::OutOfRange,
         "gloss 256",
         0},
        {"a word's index beyond its words",
         {shapeStep(0, 0, 10, 10, ShapeParameters::with({{ShapeParameter::Area, 4}}))},
         WriteProblem::OutOfRange,
         "area 4",
         0},
        {"the first of two problems",
         {OpenStep{"\xff"}, shapeStep(2'000'000, 0, 0, 0)},
         WriteProblem::NameNotText,
         "\xff",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WrittenRecipe written = writeRecipe(c.steps);
        EXPECT_EQ(written.problem, c.problem);
        EXPECT_EQ(written.detail, c.detail);
        EXPECT_EQ(written.step, c.step);
        // A refusal must not leave behind any partial text.
        EXPECT_TRUE(written.text.empty());
    }
}

TEST(RecipeWriter, TextLongerThanTheReaderTakesIsRefused) {
    // Shapes with coordinates near the limit make each line long, so fewer steps are needed to
    // reach the size limit.
    const ShapeStep wide = shapeStep(-999'999, -999'999, 999'999, 999'999);
    const std::size_t one = writeRecipe(std::vector<Step>{wide}).text.size();
    // Each added shape grows the text by one shape line plus a separating comma, so the difference
    // between two shapes and one gives the cost of every extra shape.
    const std::size_t perShape = writeRecipe(std::vector<Step>{wide, wide}).text.size() - one;

    // As many shapes as just fit, and one more.
    const std::size_t fitting = (kMaxRecipeBytes - one) / perShape + 1;
    std::vector<Step> steps(fitting, wide);
    const WrittenRecipe fits = writeRecipe(steps);
    ASSERT_EQ(fits.problem, WriteProblem::None);
    EXPECT_LE(fits.text.size(), kMaxRecipeBytes);
    EXPECT_GT(fits.text.size() + perShape, kMaxRecipeBytes);

    // One more shape pushes the text past the limit.
    steps.push_back(wide);
    const WrittenRecipe tooLong = writeRecipe(steps);
    EXPECT_EQ(tooLong.problem, WriteProblem::TooLarge);
    // The refusal names the limit as "16 MiB" and points at the added shape, whose zero-based
    // index equals fitting.
    EXPECT_EQ(tooLong.detail, "16 MiB");
    EXPECT_EQ(tooLong.step, fitting);
    EXPECT_TRUE(tooLong.text.empty());
}

}  // namespace
}  // namespace quorix
