// Every failure that names a file or shows a value of the recipe, given a name or value made to
// break the line or steer a terminal: each must come out as one clean line on standard error,
// naming the file once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/shown_text.h"
#include "cli/command_line.h"
#include "cli_test_support.h"
#include "codecs/bmp.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::TempDir;
using quorix::testing::writeText;

// ESC with a screen-clearing sequence, BEL, a line break, DEL and the C1 control NEL (U+0085):
// all of them valid in a JSON string, so a recipe can carry them.
const std::string kHostile = "n\x1b[2J\a\n\x7f\xc2\x85";
constexpr const char* kHostileInJson = "n\\u001b[2J\\u0007\\n\\u007f\\u0085";
// How a message shows kHostile, written out by hand.
constexpr const char* kHostileShown = "n\\x1b[2J\\x07\\n\\x7f\\xc2\\x85";

// The folder of the recipe and of every file adds what JSON cannot carry: bytes that are not
// UTF-8 and the C1 control CSI (U+009B), with an OSC sequence that retitles a terminal.
const std::string kHostileFolder = "d\x1b]0;x\a\xff\xfe\xc2\x9b";

// `text` with every "{H}" replaced by `by`.
std::string substituted(std::string text, const std::string& by) {
    for (std::size_t at = text.find("{H}"); at != std::string::npos; at = text.find("{H}", at)) {
        text.replace(at, 3, by);
        at += by.size();
    }
    return text;
}

// The bytes that must never reach the terminal from the inputs above: controls other than the
// line's end, DEL, bytes that are not UTF-8 and the C1 controls (0xc2 0x80..0x9f).
std::string firstUnsafeByte(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c1 = c == 0xc2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if ((c < 0x20 && c != '\n') || c == 0x7f || c == 0xff || c == 0xfe || c1)
            return "byte " + std::to_string(c) + " at " + std::to_string(i);
    }
    return "";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void writeDamaged(const std::string& path) {
    writeText(path, "not a picture at all, only some bytes");
}

void writeSmallBmp(const std::string& path) {
    Image image(6, 4, makeColor(200, 10, 10));
    ASSERT_TRUE(writeBmpFile(path, image).ok());
}

struct HostileCase {
    const char* name;
    // The recipe, "{H}" standing for the hostile name; none: the recipe itself is missing.
    std::optional<std::string> recipe;
    // After the recipe; "{F}" stands for the recipe's folder, "{H}" for the hostile name.
    std::vector<std::string> args;
    // Makes the files the case needs in the recipe's folder ("{H}" already substituted).
    std::function<void(const std::string& folder)> prepare;
    int status;
    // How often the message shows the hostile name: once for a file named once, 0 where it only
    // shows the folder; -1 where the value is shown as JSON writes it (then escaped again).
    int namings;
};

const std::string kShape =
    R"({"op": "shape", "from": [2, 2], "to": [41, 21], "depth": 3, "radius": 4})";
const std::string kTwoStates = R"("states": [{"name": "normal"}, {"name": "hover", "gloss": 9}])";

std::vector<HostileCase> hostileCases() {
    const auto file = [](const std::string& folder, const std::string& name) {
        return folder + "/" + substituted(name, kHostile);
    };
    const auto nothing = [](const std::string&) {};
    const auto damaged = [file](const char* name) {
        return [file, name](const std::string& folder) { writeDamaged(file(folder, name)); };
    };
    const auto steps = [](const std::string& inside) { return "{\"steps\": [" + inside + "]}"; };
    return {
        // Format and usage errors.
        {"save_unknown_extension",
         steps(kShape + R"(, {"op": "save", "file": "{H}.jpg"})"),
         {},
         nothing,
         2,
         1},
        {"save_transparent_bmp",
         steps(kShape + R"(, {"op": "save", "file": "{H}.bmp", "transparent": true})"),
         {},
         nothing,
         2,
         1},
        {"out_unknown_extension", steps(kShape), {"-o", "{F}/{H}.txt"}, nothing, 2, 1},
        {"out_transparent_bmp",
         steps(kShape),
         {"-o", "{F}/{H}.bmp", "--transparent"},
         nothing,
         2,
         1},
        {"unknown_top_level_key", std::string(R"({"{H}": 1, "steps": []})"), {}, nothing, 2, 1},
        {"unknown_step_key", steps(R"({"op": "undo", "{H}": 1})"), {}, nothing, 2, 1},
        {"unknown_op", steps(R"({"op": "{H}"})"), {}, nothing, 2, -1},
        {"style_not_defined",
         steps(R"({"op": "shape", "from": [0, 0], "to": [9, 9], "style": "{H}"})"),
         {},
         nothing,
         2,
         1},
        {"style_not_an_object",
         std::string(R"({"styles": {"{H}": 5}, "steps": []})"),
         {},
         nothing,
         2,
         1},
        {"state_style_not_defined",
         std::string(R"({"states": [{"name": "a", "styles": {"{H}": {}}}], "steps": []})"),
         {},
         nothing,
         2,
         1},
        {"state_name_not_allowed",
         std::string(R"({"states": [{"name": "{H}"}], "steps": []})"),
         {},
         nothing,
         2,
         1},
        {"collision_of_two_states",
         std::string(
             "{" + kTwoStates + ", \"steps\": [" + kShape +
             R"(, {"op": "save", "file": "{H}-hover.png"}, {"op": "save", "file": "{H}.png"}]})"),
         {},
         nothing,
         2,
         1},
        {"collision_of_two_scales",
         steps(kShape + R"(, {"op": "save", "file": "{H}.png"})"),
         {"--scales", "1,2", "-o", "{F}/{H}@2x.png"},
         nothing,
         2,
         1},
        {"collision_through_a_dangling_link",
         std::string("{" + kTwoStates + ", \"steps\": [" + kShape +
                     R"(, {"op": "save", "file": "{H}.png"}]})"),
         {},
         [file](const std::string& folder) {
             std::filesystem::create_symlink(substituted("{H}.png", kHostile),
                                             file(folder, "{H}-hover.png"));
         },
         2,
         1},
        {"state_writes_what_is_read",
         std::string("{" + kTwoStates + R"(, "steps": [{"op": "texture", "file": "{H}.bmp"}, )" +
                     kShape + R"(, {"op": "save", "file": "{H}.bmp"}]})"),
         {},
         [file](const std::string& folder) { writeSmallBmp(file(folder, "{H}.bmp")); },
         2,
         1},
        {"recipe_missing", std::nullopt, {}, nothing, 2, 1},
        {"nine_slice_file_is_the_recipe",
         steps(kShape),
         {"-o", "{F}/r.png", "--nine-slice"},
         nothing,
         2,
         0},

        // Textures of every format: missing, damaged, unreadable, and read for a scaled run.
        {"texture_missing_bmp",
         steps(R"({"op": "texture", "file": "{H}.bmp"})"),
         {},
         nothing,
         1,
         1},
        {"texture_missing_png",
         steps(R"({"op": "texture", "file": "{H}.png"})"),
         {},
         nothing,
         1,
         1},
        {"texture_damaged_bmp",
         steps(R"({"op": "texture", "file": "{H}.bmp"})"),
         {},
         damaged("{H}.bmp"),
         1,
         1},
        {"texture_damaged_png",
         steps(R"({"op": "texture", "file": "{H}.png"})"),
         {},
         damaged("{H}.png"),
         1,
         1},
        {"texture_damaged_jpeg",
         steps(R"({"op": "texture", "file": "{H}.jpg"})"),
         {},
         damaged("{H}.jpg"),
         1,
         1},
        {"texture_is_a_folder",
         steps(R"({"op": "texture", "file": "{H}.bmp"})"),
         {},
         [file](const std::string& folder) {
             std::filesystem::create_directory(file(folder, "{H}.bmp"));
         },
         1,
         1},
        {"scaled_texture_damaged_bmp",
         steps(R"({"op": "texture", "file": "{H}.bmp"})"),
         {"--scale", "2"},
         damaged("{H}.bmp"),
         1,
         1},
        {"scaled_texture_damaged_png",
         steps(R"({"op": "texture", "file": "{H}.png"})"),
         {"--scale", "2"},
         damaged("{H}.png"),
         1,
         1},

        // Pictures opened.
        {"open_missing", steps(R"({"op": "open", "file": "{H}.bmp"})"), {}, nothing, 1, 1},
        {"open_damaged_png",
         steps(R"({"op": "open", "file": "{H}.png"})"),
         {},
         damaged("{H}.png"),
         1,
         1},
        {"open_damaged_jpeg",
         steps(R"({"op": "open", "file": "{H}.jpg"})"),
         {},
         damaged("{H}.jpg"),
         1,
         1},

        // Writes.
        {"save_empty_picture", steps(R"({"op": "save", "file": "{H}.png"})"), {}, nothing, 1, 1},
        {"save_bmp_to_a_missing_folder",
         steps(kShape + R"(, {"op": "save", "file": "none/{H}.bmp"})"),
         {},
         nothing,
         1,
         1},
        {"save_png_to_a_missing_folder",
         steps(kShape + R"(, {"op": "save", "file": "none/{H}.png"})"),
         {},
         nothing,
         1,
         1},
        {"save_webp_to_a_missing_folder",
         steps(kShape + R"(, {"op": "save", "file": "none/{H}.webp"})"),
         {},
         nothing,
         1,
         1},
        {"out_to_a_missing_folder", steps(kShape), {"-o", "{F}/none/{H}.webp"}, nothing, 1, 1},
        {"webp_too_large",
         steps(R"({"op": "shape", "from": [0, 0], "to": [16400, 3], "depth": 0},
                       {"op": "save", "file": "{H}.webp"})"),
         {},
         nothing,
         1,
         1},
        {"sheet_to_a_missing_folder",
         std::string("{" + kTwoStates + ", \"steps\": [" + kShape +
                     R"(, {"op": "save", "file": "none/{H}.png"}]})"),
         {"--sheet"},
         nothing,
         1,
         1},

        // Nine-slice.
        {"nine_slice_without_a_shape",
         steps(R"({"op": "open", "file": "pic.bmp"},
                       {"op": "save", "file": "{H}.png", "nine_slice": true})"),
         {},
         [](const std::string& folder) { writeSmallBmp(folder + "/pic.bmp"); },
         1,
         1},
        {"nine_slice_without_a_middle",
         steps(R"({"op": "shape", "from": [0, 0], "to": [3, 3], "depth": 5},
                       {"op": "save", "file": "{H}.png", "nine_slice": true})"),
         {},
         nothing,
         1,
         1},
        {"nine_slice_file_blocked",
         steps(kShape + R"(, {"op": "save", "file": "{H}.png", "nine_slice": true})"),
         {},
         [file](const std::string& folder) {
             std::filesystem::create_directory(file(folder, "{H}.json"));
         },
         1,
         1},
    };
}

void PrintTo(const HostileCase& row, std::ostream* os) {
    *os << row.name;
}

// A failure's output as the test log can show it.
std::string visible(const std::string& text) {
    return shownText(text, std::string::npos);
}

class HostileName : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileName, IsOneCleanLineNamingTheFileOnce) {
    const HostileCase& row = GetParam();
    TempDir dir;
    const std::string folder = dir.file(kHostileFolder);
    std::filesystem::create_directory(folder);
    std::string recipe = folder + "/r.json";
    if (row.recipe)
        writeText(recipe, substituted(*row.recipe, kHostileInJson));
    else
        recipe = folder + "/" + kHostile + ".json";
    row.prepare(folder);
    std::vector<std::string> args{recipe};
    for (const std::string& arg : row.args) {
        std::string a = arg;
        if (a.starts_with("{F}"))
            a = folder + a.substr(3);
        args.push_back(substituted(a, kHostile));
    }

    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    const int status = runCommandLine(args, in, out, err);
    const std::string text = err.str();
    EXPECT_EQ(status, row.status) << visible(text);
    EXPECT_EQ(firstUnsafeByte(text), "") << visible(text);
    // One line; a usage error adds the fixed usage text after it.
    const std::size_t end = text.find('\n');
    ASSERT_NE(end, std::string::npos) << visible(text);
    const std::string line = text.substr(0, end);
    const std::string rest = text.substr(end + 1);
    EXPECT_TRUE(rest.empty() || rest.starts_with("Usage: quorix-render ")) << visible(text);
    EXPECT_TRUE(line.starts_with("quorix-render: ")) << visible(line);
    if (row.namings >= 0) {
        EXPECT_EQ(occurrences(line, kHostileShown), static_cast<std::size_t>(row.namings))
            << visible(line);
    } else {
        EXPECT_EQ(occurrences(line, "[2J"), 1u) << visible(line);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryFailure, HostileName, ::testing::ValuesIn(hostileCases()),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quorix::cli
