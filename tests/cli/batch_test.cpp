// The built quorix-render given several recipes at once: the files are those of separate runs,
// whatever the number of threads; names are checked across the recipes before anything is
// written; each failure is one line naming its recipe, and the status is the worst.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using testing::fileBytes;
using testing::listFolder;
using testing::Outcome;
using testing::runRender;
using testing::TempDir;
using testing::writeText;

// Sets an environment variable of the test process, which the program inherits, for as long
// as it lives.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    const char* name_;
    std::string old_;
};

// Every file under `folder` with its bytes, by relative name.
std::map<std::string, std::vector<std::uint8_t>> folderContents(const std::string& folder) {
    std::map<std::string, std::vector<std::uint8_t>> contents;
    for (const std::string& name : listFolder(folder)) {
        if (!std::filesystem::is_directory(folder + "/" + name))
            contents[name] = fileBytes(folder + "/" + name);
    }
    return contents;
}

// Recipes of different kinds: plain, with states, one reading a picture another writes none of,
// and one read from standard input (named "-" below).
const std::map<std::string, std::string> kRecipes = {
    {"plain.json",
     R"({"steps": [{"op": "shape", "from": [10, 10], "to": [129, 49], "depth": 5, "radius": 12},
                   {"op": "save", "file": "plain.png"},
                   {"op": "shape", "from": [20, 60], "to": [90, 90], "relief": "sunken"},
                   {"op": "save", "file": "art/plain2.bmp", "border": false}]})"},
    {"states.json",
     R"({"states": [{"name": "normal"}, {"name": "hover", "color": "#4a8ee6", "gloss": 190}],
         "steps": [{"op": "color", "value": "#3070c0"},
                   {"op": "shape", "from": [4, 4], "to": [99, 35], "radius": 8},
                   {"op": "save", "file": "states.png", "transparent": true}]})"},
    {"opens.json",
     R"({"steps": [{"op": "open", "file": "art/base.bmp"},
                   {"op": "shape", "from": [2, 2], "to": [40, 30]},
                   {"op": "save", "file": "opened.webp"}]})"},
    {"stdin.json",
     R"({"steps": [{"op": "color", "value": "#c04020"},
                    {"op": "shape", "from": [0, 0], "to": [63, 63], "profile": "bevel"},
                    {"op": "save", "file": "from-stdin.png", "nine_slice": true}]})"},
};

class RenderRecipes : public ::testing::Test {
  protected:
    // Writes the recipes and the picture one of them opens into `folder`.
    void prepare(const TempDir& folder) {
        for (const auto& [name, text] : kRecipes)
            writeText(folder.file(name), text);
        // A picture for the open step, written by the program itself.
        writeText(folder.file("art/make.json"),
                  R"({"steps": [{"op": "shape", "from": [0, 0], "to": [70, 50]},
                                {"op": "save", "file": "base.bmp"}]})");
        ASSERT_EQ(runRender({"art/make.json"}, folder.path(), capture.path()).status, 0);
    }

    Outcome render(const std::vector<std::string>& args, const std::string& stdinFile = "") {
        return runRender(args, work.path(), capture.path(), stdinFile);
    }

    TempDir capture;
    TempDir work;
};

TEST_F(RenderRecipes, GiveTheFilesOfSeparateRunsForEveryThreadCount) {
    // Each recipe alone, with the same options.
    TempDir alone;
    prepare(alone);
    // The Android folders are shared by the recipes' copies.
    const std::vector<std::string> options = {"--scales", "1,2", "--android", "res"};
    for (const auto& [name, text] : kRecipes) {
        std::vector<std::string> args = {name == "stdin.json" ? "-" : name};
        args.insert(args.end(), options.begin(), options.end());
        const Outcome o = runRender(args, alone.path(), capture.path(),
                                    name == "stdin.json" ? alone.file(name) : "");
        ASSERT_EQ(o.status, 0) << name << ": " << o.err;
    }
    const auto expected = folderContents(alone.path());
    ASSERT_TRUE(expected.count("states-hover@2x.png") == 1 &&
                expected.count("opened@2x.webp") == 1 &&
                expected.count("res/drawable-xhdpi/from_stdin.9.png") == 1);

    for (const char* threads : {"1", "2", "7"}) {
        SCOPED_TRACE(std::string("QUORIX_THREADS=") + threads);
        const ScopedVariable variable("QUORIX_THREADS", threads);
        TempDir together;
        prepare(together);
        const Outcome o =
            runRender({"plain.json", "states.json", "-", "opens.json", "--scales", "1,2",
                       "--android", "res"},
                      together.path(), capture.path(), together.file("stdin.json"));
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(o.err, "");
        EXPECT_TRUE(folderContents(together.path()) == expected);
        EXPECT_EQ(listFolder(together.path()), listFolder(alone.path()));
    }
}

TEST_F(RenderRecipes, UsageErrorsWriteNothing) {
    prepare(work);
    const auto before = listFolder(work.path());
    const struct {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{"plain.json", "states.json", "-o", "x.png"},
         "quorix-render: -o takes a single recipe, got 2: the pictures of all of them would go "
         "to one file; name each recipe's pictures in its save steps instead\n"},
        {{"-", "plain.json", "-"},
         "quorix-render: '-' is given twice: standard input holds one recipe and can be read "
         "only once\n"},
    };
    for (const auto& row : rows) {
        const Outcome o = render(row.args, work.file("stdin.json"));
        EXPECT_EQ(o.status, 2);
        EXPECT_TRUE(o.err.starts_with(row.message)) << o.err;
        EXPECT_NE(o.err.find("Usage: quorix-render"), std::string::npos);
        EXPECT_EQ(listFolder(work.path()), before);
    }
}

TEST_F(RenderRecipes, RefuseTwoRecipesWritingOneFileBeforeWritingAnything) {
    prepare(work);
    writeText(work.file("sub/again.json"),
              R"({"steps": [{"op": "shape", "from": [1, 1], "to": [9, 9]},
                            {"op": "save", "file": "../plain.png"}]})");
    // A recipe that writes the picture another opens.
    writeText(work.file("writes-art.json"),
              R"({"steps": [{"op": "shape", "from": [1, 1], "to": [9, 9]},
                            {"op": "save", "file": "art/base.bmp"}]})");
    writeText(work.file("replaces-recipe.json"), "{}");
    const auto before = listFolder(work.path());
    const struct {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"plain.json", "states.json", "sub/again.json"},
         "quorix-render: sub/../plain.png would be written by plain.json (step 1 (save)) and by "
         "sub/again.json (step 1 (save)): two recipes of one command cannot write one file; "
         "rename one\n"},
        {{"opens.json", "writes-art.json"},
         "quorix-render: art/base.bmp would be written by writes-art.json (step 1 (save)) and is "
         "read by opens.json (step 0 (open)): the recipes of one command run side by side, so "
         "none may write a file that another reads; rename one\n"},
        // --css names one file for each recipe.
        {{"plain.json", "states.json", "--css", "buttons.css"},
         "quorix-render: buttons.css would be written by plain.json (--css) and by states.json "
         "(--css): two recipes of one command cannot write one file; rename one\n"},
        // The same recipe twice writes its files twice.
        {{"states.json", "states.json"},
         "quorix-render: states.png would be written by states.json (step 2 (save)) and by "
         "states.json (step 2 (save)): two recipes of one command cannot write one file; "
         "rename one\n"},
    };
    for (const auto& row : rows) {
        const Outcome o = render(row.args);
        EXPECT_EQ(o.status, 2);
        EXPECT_EQ(o.err, row.err);
        EXPECT_EQ(listFolder(work.path()), before);
    }
    // A nine-slice file is named after its picture with .json: here another recipe's file.
    writeText(work.file("replaces-recipe.json"),
              R"({"steps": [{"op": "shape", "from": [1, 1], "to": [9, 9]},
                            {"op": "save", "file": "plain.webp", "nine_slice": true}]})");
    const Outcome o = render({"replaces-recipe.json", "states.json", "plain.json"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "quorix-render: plain.json would be written by replaces-recipe.json (step 1 "
              "(save)) and is read by plain.json (the recipe): the recipes of one command run "
              "side by side, so none may write a file that another reads; rename one\n");
    EXPECT_EQ(listFolder(work.path()), before);
}

TEST_F(RenderRecipes, OneFailingRecipeIsOneLineAndTheOthersAreWritten) {
    for (const char* threads : {"1", "2"}) {
        SCOPED_TRACE(std::string("QUORIX_THREADS=") + threads);
        const ScopedVariable variable("QUORIX_THREADS", threads);
        TempDir folder;
        prepare(folder);
        // Fails at run time, after its first save: none of its files is written.
        writeText(folder.file("fails.json"),
                  R"({"steps": [{"op": "shape", "from": [1, 1], "to": [9, 9]},
                                {"op": "save", "file": "fails-first.png"},
                                {"op": "texture", "file": "missing.bmp"},
                                {"op": "save", "file": "fails-second.png"}]})");
        const Outcome o =
            runRender({"plain.json", "fails.json", "opens.json"}, folder.path(), capture.path());
        EXPECT_EQ(o.status, 1);
        EXPECT_TRUE(o.err.starts_with("quorix-render: fails.json: step 2 (texture): ")) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
        const auto files = listFolder(folder.path());
        const auto has = [&files](const std::string& name) {
            return std::find(files.begin(), files.end(), name) != files.end();
        };
        EXPECT_TRUE(has("plain.png") && has("art/plain2.bmp") && has("opened.webp"));
        EXPECT_FALSE(has("fails-first.png") || has("fails-second.png"));
        for (const std::string& name : files)
            EXPECT_FALSE(name.find("/.") != std::string::npos || name.starts_with(".")) << name;
    }
}

// Recipes that each fit the memory limit alone but not two at once: side by side they share
// the one budget, and each still gives the picture it gives alone.
TEST_F(RenderRecipes, EachGetsTheMemoryItWouldHaveAlone) {
    const ScopedVariable limit("QUORIX_MEMORY_LIMIT", "64M");
    const ScopedVariable threads("QUORIX_THREADS", "2");
    std::vector<std::string> names;
    TempDir alone;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "large" + std::to_string(i) + ".json";
        const std::string text =
            R"({"steps": [{"op": "shape", "from": [0, 0], "to": [1999, 1999], "radius": )" +
            std::to_string(10 + i) + R"(}, {"op": "save", "file": "large)" + std::to_string(i) +
            R"(.bmp"}]})";
        writeText(work.file(name), text);
        writeText(alone.file(name), text);
        const Outcome o = runRender({name}, alone.path(), capture.path());
        ASSERT_EQ(o.status, 0) << o.err;
        names.push_back(name);
    }
    const Outcome o = render(names);
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.err, "");
    EXPECT_TRUE(folderContents(work.path()) == folderContents(alone.path()));
}

// The recipes are all held until they have run: together at most four of the largest size.
TEST_F(RenderRecipes, TheRecipesTogetherHaveALimit) {
    // 16 MiB less a little: a valid recipe of the largest size, mostly spaces.
    const std::string recipe = R"({"steps": [)" + std::string((std::size_t{16} << 20) - 100, ' ') +
                               R"({"op": "shape", "from": [1, 1], "to": [9, 9]}]})";
    writeText(work.file("large.json"), recipe);
    const std::vector<std::string> four(4, "large.json");
    std::vector<std::string> five = four;
    five.push_back("large.json");
    // Four are within the limit: the same recipe four times draws and saves nothing.
    const Outcome fits = render(four);
    EXPECT_EQ(fits.status, 0) << fits.err;
    const Outcome o = render(five);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "quorix-render: the recipes up to large.json are larger than 64 MiB together: give "
              "them to several commands\n");
}

TEST_F(RenderRecipes, AFormatErrorInOneRecipeWritesNothingAtAll) {
    prepare(work);
    writeText(work.file("bad.json"), R"({"steps": [{"op": "shape", "from": [1, 1]}]})");
    const auto before = listFolder(work.path());
    // Every recipe that cannot run is named, in order; none of the good ones is written.
    const Outcome o = render({"plain.json", "bad.json", "missing.json", "states.json"});
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.err,
              "quorix-render: bad.json: step 0 (shape): to is required\n"
              "quorix-render: cannot read the recipe missing.json: No such file or directory\n");
    EXPECT_EQ(listFolder(work.path()), before);
}

}  // namespace
}  // namespace quorix
