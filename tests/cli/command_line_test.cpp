/*
 * Tests for the command-line front end: parseArguments is checked alone for the option forms it
 * accepts and for the exact message of each usage error, then runCommandLine is run in this
 * process through runIt, with string streams for standard input, output and error. The end-to-end
 * tests write recipes into a TempDir and check the exit status (0 for success, 2 for a usage or
 * format error, 1 for a step or output that fails), the exact words on standard error and, through
 * listFolder, which files are left in the folder afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli_test_support.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::fileBytes;
using quorix::testing::listFolder;
using quorix::testing::TempDir;
using quorix::testing::writeText;

// A lone recipe name gives the defaults: no output file, a border, and scale 1.
TEST(Arguments, AcceptedForms) {
    Arguments a;
    ASSERT_TRUE(parseArguments({"r.json"}, a).ok());
    EXPECT_EQ(a.recipes, std::vector<std::string>{"r.json"});
    EXPECT_FALSE(a.output);
    EXPECT_TRUE(a.border);
    EXPECT_EQ(a.scale, 1);

    // Options may come before the recipe. "-" names standard input as the recipe, and the output
    // name keeps the letter case it was given.
    ASSERT_TRUE(parseArguments({"--scale", "8", "-o", "out.PNG", "--no-border", "-"}, a).ok());
    EXPECT_EQ(a.recipes, std::vector<std::string>{"-"});
    EXPECT_EQ(a.output, "out.PNG");
    EXPECT_FALSE(a.border);
    EXPECT_EQ(a.scale, 8);

    // After "--" a name that looks like an option is the recipe.
    ASSERT_TRUE(parseArguments({"-o", "x.bmp", "--", "--odd.json"}, a).ok());
    EXPECT_EQ(a.recipes, std::vector<std::string>{"--odd.json"});
    EXPECT_EQ(a.output, "x.bmp");

    // Several recipes, in the order given, standard input among them once; the options apply
    // to each.
    ASSERT_TRUE(parseArguments({"b.json", "--scales", "1,2", "-", "a.json"}, a).ok());
    // Recipes keep the order of the command line, with "-" counted as one of them.
    EXPECT_EQ(a.recipes, (std::vector<std::string>{"b.json", "-", "a.json"}));
    // --scales fills the `scales` list, not `scale`, and the values expected here are the stored
    // ones, not the text "1,2".
    EXPECT_EQ(a.scales, (std::vector<int>{4, 8}));

    // --transparent is accepted with a WebP output, whatever the letter case of the extension.
    ASSERT_TRUE(parseArguments({"r.json", "-o", "x.WebP", "--transparent"}, a).ok());
    EXPECT_TRUE(a.transparent);
    EXPECT_EQ(a.output, "x.WebP");

    // --help and --version need no recipe, unlike every other form.
    ASSERT_TRUE(parseArguments({"--help"}, a).ok());
    EXPECT_TRUE(a.help);
    ASSERT_TRUE(parseArguments({"--version"}, a).ok());
    EXPECT_TRUE(a.version);
}

// Each row must fail with exactly this message. An empty string is refused as a recipe name, and
// only the last extension of the -o name counts, so "d.png.img" names no format.
TEST(Arguments, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{}, "no recipe given"},
        {{"-o", "out.bmp"}, "no recipe given"},
        {{"a.json", "b.json", "-o", "x.png"},
         "-o takes a single recipe, got 2: the pictures of all of them would go to one file; "
         "name each recipe's pictures in its save steps instead"},
        {{"-", "a.json", "-"},
         "'-' is given twice: standard input holds one recipe and can be read only once"},
        {{"a.json", ""}, "the recipe's file name is empty"},
        {{"a.json", "-o"}, "-o needs a value"},
        {{"a.json", "-o", "x.bmp", "-o", "y.bmp"}, "-o is given twice"},
        {{"a.json", "-o", ""}, "-o needs a file name"},
        {{"a.json", "--scale"}, "--scale needs a value"},
        {{"a.json", "--scale", "0"}, "--scale must be a whole number from 1 to 8, got \"0\""},
        {{"a.json", "--scale", "9"}, "--scale must be a whole number from 1 to 8, got \"9\""},
        {{"a.json", "--scale", "2.0"}, "--scale must be a whole number from 1 to 8, got \"2.0\""},
        {{"a.json", "--scale", "x"}, "--scale must be a whole number from 1 to 8, got \"x\""},
        {{"a.json", "--scale", "02"}, "--scale must be a whole number from 1 to 8, got \"02\""},
        {{"a.json", "--no-border"}, "--no-border applies only with -o"},
        {{"a.json", "--transparent"}, "--transparent applies only with -o"},
        {{"a.json", "-o", "x.jpg"},
         "-o \"x.jpg\" names no format to save in: the name must end in .bmp, .png, .webp "
         "(any letter case)"},
        {{"a.json", "-o", "d.png.img"},
         "-o \"d.png.img\" names no format to save in: the name must end in .bmp, .png, "
         ".webp (any letter case)"},
        {{"a.json", "-o", "noextension"},
         "-o \"noextension\" names no format to save in: the name must end in .bmp, .png, "
         ".webp (any letter case)"},
        {{"a.json", "-o", "x.BMP", "--transparent"},
         "-o \"x.BMP\" is a BMP, which carries no alpha: a transparent picture must be saved "
         "as .png or .webp"},
        {{"a.json", "--output", "x.bmp"}, "unknown option --output"},
        {{"a.json", "-x"}, "unknown option -x"},
        {{""}, "the recipe's file name is empty"},
    };
    // A fresh Arguments for each row, so no field set by an earlier row can change the outcome.
    for (const auto& row : rows) {
        Arguments a;
        const Status s = parseArguments(row.args, a);
        // The row's message is streamed with the assertion, so the failure output shows which row
        // parsed without an error.
        ASSERT_FALSE(s.ok()) << row.message;
        EXPECT_EQ(s.message(), row.message);
    }
}

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Runs the whole command line with `input` as standard input and returns the status together with
// both captured streams.
Result runIt(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCommandLine(args, in, out, err);
    return {status, out.str(), err.str()};
}

// Help goes to standard output with status 0 and nothing on standard error.
TEST(CommandLine, HelpPointsToTheFormatsDocumentation) {
    const Result r = runIt({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find(
                  "Usage: quorix-render RECIPE [-o OUT] [--no-border] [--transparent] [--scale N]"),
              std::string::npos);
    EXPECT_NE(r.out.find("docs/recipe-format.md"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

TEST(CommandLine, VersionIsTheProjectsVersion) {
    const Result r = runIt({"--version"});
    EXPECT_EQ(r.status, 0);
    // QUORIX_VERSION comes from the build, and the output is exactly one line.
    EXPECT_EQ(r.out, std::string("quorix-render ") + QUORIX_VERSION + "\n");
}

TEST(CommandLine, UsageErrorExitsTwoWithAHint) {
    // A scale of 12 is outside 1..8, so the run stops before any recipe is read.
    const Result r = runIt({"a.json", "--scale", "12"});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.err.starts_with("quorix-render: --scale must be a whole number from 1 to 8"))
        << r.err;
    // After the message, the usage error points the user to --help.
    EXPECT_NE(r.err.find("quorix-render --help"), std::string::npos);
}

// A recipe that cannot be read exits with 2, like any other usage error, and not with 1.
TEST(CommandLine, UnreadableRecipeIsAUsageError) {
    TempDir dir;
    const Result r = runIt({dir.file("missing.json"), "-o", dir.file("out.bmp")});
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(
        r.err.starts_with("quorix-render: cannot read the recipe " + dir.file("missing.json")))
        << r.err;
    // The folder stays empty: the recipe was never created and the -o file was not written.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{});
}

TEST(CommandLine, FormatErrorNamesTheRecipeStepAndKeyAndWritesNothing) {
    TempDir dir;
    writeText(dir.file("r.json"), R"({"steps": [
        {"op": "shape", "from": [0, 0], "to": [40, 40]},
        {"op": "save", "file": "early.bmp"},
        {"op": "new"},
        {"op": "shape", "from": [0, 0], "to": [40, 40], "depth": 1200}]})");
    // The recipe is checked in full before any step runs. Step 3 is the fourth entry, since steps
    // count from 0, so the save at step 1 never writes early.bmp.
    const Result r = runIt({dir.file("r.json"), "-o", dir.file("out.bmp")});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "quorix-render: " + dir.file("r.json") +
                         ": step 3 (shape): depth 1200 is out of range 0..999\n");
    // Only the recipe is left in the folder: neither early.bmp nor out.bmp.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.json"});
}

// The recipe comes from standard input through "-", and its save step names an absolute path
// inside the TempDir.
TEST(CommandLine, StandardInputRecipe) {
    TempDir dir;
    const std::string recipe = R"({"steps": [{"op": "shape", "from": [5, 5], "to": [30, 20]},
        {"op": "save", "file": ")" +
                               dir.file("step.bmp") + R"("}]})";
    const Result r = runIt({"-", "-o", dir.file("out.bmp")}, recipe);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    EXPECT_FALSE(fileBytes(dir.file("out.bmp")).empty());
    // The -o file must match, byte for byte, the save of the same final picture made by the
    // recipe's last step.
    EXPECT_EQ(fileBytes(dir.file("out.bmp")), fileBytes(dir.file("step.bmp")));

    const Result bad = runIt({"-"}, R"({"steps": [{"op": "undo", "n": 1}]})");
    EXPECT_EQ(bad.status, 2);
    // A recipe from standard input is named <stdin> in messages, and undo accepts no keys at all.
    EXPECT_EQ(bad.err,
              "quorix-render: <stdin>: step 0 (undo): unknown key \"n\" (allowed: none)\n");
}

// The file of the save before the failing step was written under a temporary name only; the
// failure removes it, and the message says that nothing was written.
TEST(CommandLine, FailingStepExitsOneNamesItAndWritesNothing) {
    // Unlike the format error above, this recipe passes the check and fails only while it runs, at
    // step 2, so the exit status is 1.
    TempDir dir;
    writeText(dir.file("r.json"), R"({"steps": [
        {"op": "shape", "from": [0, 0], "to": [40, 40]},
        {"op": "save", "file": "early.bmp"},
        {"op": "colorize", "on": true},
        {"op": "save", "file": "late.bmp"}]})");
    const Result r = runIt({dir.file("r.json"), "-o", dir.file("out.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quorix-render: " + dir.file("r.json") +
                         ": step 2 (colorize): no texture is in use; a texture step must come "
                         "first; nothing was written\n");
    // early.bmp, saved by step 1 before the failure, is not left behind.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.json"});
}

// With no steps the picture stays empty, so the -o write fails with status 1, and the message
// names -o and the output path.
TEST(CommandLine, OutputOfAnEmptyDocumentFails) {
    TempDir dir;
    writeText(dir.file("r.json"), R"({"steps": []})");
    const Result r = runIt({dir.file("r.json"), "-o", dir.file("out.bmp")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "quorix-render: -o: " + dir.file("out.bmp") +
                         ": The picture is empty: there is nothing to save.\n");
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.json"});
}

TEST(CommandLine, WithoutOutputNothingIsWritten) {
    TempDir dir;
    writeText(dir.file("r.json"),
              R"({"steps": [{"op": "shape", "from": [0, 0], "to": [40, 40]}]})");
    const Result r = runIt({dir.file("r.json")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(r.err.empty());
    // With no -o and no save step, a successful run prints nothing and creates no file.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.json"});
}

}  // namespace
}  // namespace quorix::cli
