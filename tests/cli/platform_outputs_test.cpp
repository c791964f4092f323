// Android, iOS, CSS and manifest outputs: resource names against Android's rule, the copies
// against direct renders at each density, the fields of Contents.json and the manifest, and the
// names planned before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bgra_png.h"
#include "cli/command_line.h"
#include "cli/platform_outputs.h"
#include "cli_test_support.h"
#include "support/temp_dir.h"

namespace quorix::cli {
namespace {

using quorix::testing::fileBytes;
using quorix::testing::listFolder;
using quorix::testing::readBgraPng;
using quorix::testing::runInProcess;
using quorix::testing::TempDir;
using quorix::testing::writeText;

// Each row pairs a stem and state with the expected name: an empty or "normal" state adds nothing,
// other states join with '_', capitals are lowered, '-' and spaces become '_', a name not starting
// with a letter gets "img_" in front, and the reserved words class and new gain a trailing '_'
// (but "new_hover" needs none). For "\xc3\x9c" + "ber", the row expects each of the two non-ASCII
// bytes to become '_', giving "__ber", which then takes the "img_" prefix: "img___ber".
TEST(AndroidNames, FollowTheResourceNameRule) {
    const struct {
        const char* stem;
        const char* state;
        const char* expected;
    } rows[] = {
        {"button", "", "button"},
        {"button", "normal", "button"},
        {"Button", "hover", "button_hover"},
        {"my-button", "pressed", "my_button_pressed"},
        {"Big Button", "", "big_button"},
        {"2x", "", "img_2x"},
        {"_b", "", "img__b"},
        {"class", "", "class_"},
        {"new", "", "new_"},
        {"new", "hover", "new_hover"},
        {"\xc3\x9c"
         "ber",
         "", "img___ber"},
        {"", "", "img_"},
    };
    // Android's rule: a lower-case letter, then lower-case letters, digits and '_'.
    const auto valid = [](const std::string& name) {
        // An empty name fails here, before the all_of below, which would accept it.
        if (name.empty() || name[0] < 'a' || name[0] > 'z')
            return false;
        return std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        });
    };
    // Each name is checked both against its row and against the rule, so a row whose expectation
    // broke the rule would fail too.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        const std::string name = androidResourceName(row.stem, row.state);
        EXPECT_EQ(name, row.expected);
        EXPECT_TRUE(valid(name)) << name;
    }
    // The stem drops the folder and the extension, which is matched without regard to case, along
    // with a ".9" before it; other inner dots stay, as "x.y" shows.
    EXPECT_EQ(pictureStem("art/b.9.png"), "b");
    EXPECT_EQ(pictureStem("x.y.PNG"), "x.y");
}

// The empty and "normal" states give the bare class, "pressed" maps to :active, and a state with
// no pseudo-class, such as "focus-ring", becomes a second class. A class name starting with a
// digit gets "q-" in front, since a CSS class cannot start with a digit.
TEST(StyleSheets, StatesBecomeTheirPseudoClasses) {
    EXPECT_EQ(stateSelector("b", ""), ".b");
    EXPECT_EQ(stateSelector("b", "normal"), ".b");
    EXPECT_EQ(stateSelector("b", "hover"), ".b:hover");
    EXPECT_EQ(stateSelector("b", "pressed"), ".b:active");
    EXPECT_EQ(stateSelector("b", "disabled"), ".b:disabled");
    EXPECT_EQ(stateSelector("b", "focus-ring"), ".b.focus-ring");
    EXPECT_EQ(cssClassName("Big Button"), "Big_Button");
    EXPECT_EQ(cssClassName("2x"), "q-2x");
}

// Two states make each save write one picture per state ("Big Button.png" and "Big
// Button-hover.png"); the space and capital make the platform names differ from the saved name,
// and nine_slice writes the insets JSON beside each picture.
constexpr const char* kRecipe = R"({
  "states": [{"name": "normal"}, {"name": "hover", "gloss": 200}],
  "steps": [
    {"op": "new", "background": "#ffffff"},
    {"op": "shape", "from": [2, 2], "to": [51, 25], "depth": 3, "radius": 5},
    {"op": "save", "file": "Big Button.png", "transparent": true, "nine_slice": true}
  ]})";

// The scale is kept as text so it can be passed to --scales and spliced into file names as
// written, e.g. "@1.5x".
struct Density {
    const char* folder;
    const char* scale;
};
// Android's five densities with the scale each one stands for.
constexpr Density kDensities[] = {{"drawable-mdpi", "1"},
                                  {"drawable-hdpi", "1.5"},
                                  {"drawable-xhdpi", "2"},
                                  {"drawable-xxhdpi", "3"},
                                  {"drawable-xxxhdpi", "4"}};

TEST(PlatformOutputs, EveryDensityAndScaleIsTheDirectRender) {
    TempDir dir;
    writeText(dir.file("r.json"), kRecipe);
    std::string err;
    ASSERT_EQ(runInProcess({dir.file("r.json"), "--android", dir.file("res"), "--ios",
                            dir.file("Assets.xcassets"), "--css", dir.file("b.css"), "--manifest",
                            dir.file("manifest.json")},
                           err),
              0)
        << err;
    // The pictures of every scale the platforms need, rendered directly, each with its insets.
    TempDir direct;
    // A second run at every scale the platforms use gives the reference pictures and their pixel
    // insets for the iOS checks.
    writeText(direct.file("r.json"), kRecipe);
    ASSERT_EQ(runInProcess({direct.file("r.json"), "--scales", "1,1.5,2,3,4"}, err), 0) << err;
    TempDir patches;
    // 14 is the length of "Big Button.png"; saving as ".9.png" gives the nine-patch pictures the
    // Android copies must equal byte for byte.
    writeText(patches.file("r.json"),
              std::string(kRecipe).replace(std::string(kRecipe).find("Big Button.png"), 14,
                                           "Big Button.9.png"));
    ASSERT_EQ(runInProcess({patches.file("r.json"), "--scales", "1,1.5,2,3,4"}, err), 0) << err;

    // Only scale 1 was asked for: the other scales wrote platform copies alone.
    for (const char* own :
         {"Big Button.png", "Big Button.json", "Big Button-hover.png", "Big Button-hover.json"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(own))) << own;
    // No --scales was given, so only scale 1 lands beside the recipe.
    EXPECT_FALSE(std::filesystem::exists(dir.file("Big Button@2x.png")));

    for (const Density& d : kDensities) {
        SCOPED_TRACE(d.folder);
        const std::string suffix =
            std::string(d.scale) == "1" ? "" : std::string("@") + d.scale + "x";
        for (const std::string state : {"", "-hover"}) {
            const std::string name = state.empty() ? "big_button.9.png" : "big_button_hover.9.png";
            EXPECT_EQ(fileBytes(dir.file(std::string("res/") + d.folder + "/" + name)),
                      fileBytes(patches.file("Big Button" + state + suffix + ".9.png")));
        }
    }
    // Each density folder holds just the two states' resources, under their Android names.
    EXPECT_EQ(listFolder(dir.file("res/drawable-hdpi")),
              (std::vector<std::string>{"big_button.9.png", "big_button_hover.9.png"}));

    // Each image set: its copies, and Contents.json naming them with their cap insets in points.
    for (const std::string state : {"", "-hover"}) {
        // Image sets are named after the picture's own stem and state, not the Android name.
        const std::string set = dir.file("Assets.xcassets/Big Button" + state + ".imageset");
        const nlohmann::json contents = nlohmann::json::parse(fileBytes(set + "/Contents.json"));
        EXPECT_EQ(contents["info"]["version"], 1);
        // The image set holds three entries, scales 1 to 3, in that order.
        ASSERT_EQ(contents["images"].size(), 3u);
        for (int scale = 1; scale <= 3; ++scale) {
            SCOPED_TRACE(scale);
            const nlohmann::json& image = contents["images"][scale - 1];
            const std::string times = std::to_string(scale) + "x";
            // The direct render's scale-1 file has no suffix, while the image set's filename
            // always carries "@Nx", "@1x" included.
            const std::string suffix = scale == 1 ? std::string() : "@" + times;
            EXPECT_EQ(image["idiom"], "universal");
            EXPECT_EQ(image["scale"], std::to_string(scale) + "x");
            EXPECT_EQ(image["filename"],
                      "Big Button" + state + "@" + std::to_string(scale) + "x.png");
            EXPECT_EQ(fileBytes(set + "/" + image["filename"].get<std::string>()),
                      fileBytes(direct.file("Big Button" + state + suffix + ".png")));
            const nlohmann::json pixels = nlohmann::json::parse(
                fileBytes(direct.file("Big Button" + state + suffix + ".json")));
            const nlohmann::json& resizing = image["resizing"];
            EXPECT_EQ(resizing["mode"], "9-part");
            EXPECT_EQ(resizing["center"]["mode"], "stretch");
            for (const char* side : {"top", "left", "bottom", "right"}) {
                const int px = pixels[side];
                // Cap insets are pixel insets divided by the scale, rounded up: 7 pixels at scale
                // 3 give (7 + 2) / 3 = 3 points.
                EXPECT_EQ(resizing["cap-insets"][side], (px + scale - 1) / scale) << side;
            }
        }
    }

    // The manifest lists every file written, each once, with what it is.
    const nlohmann::json manifest = nlohmann::json::parse(fileBytes(dir.file("manifest.json")));
    std::set<std::string> listed;
    for (const nlohmann::json& entry : manifest["files"]) {
        const std::string file = entry["file"];
        // insert reports false for a name already seen, which catches a file listed twice.
        EXPECT_TRUE(listed.insert(file).second) << file << " twice";
        ASSERT_TRUE(std::filesystem::exists(dir.file(file))) << file;
        // Only entries carrying a width are checked against the picture's real size.
        if (entry.contains("width")) {
            const quorix::testing::BgraPicture picture = readBgraPng(dir.file(file));
            EXPECT_EQ(entry["width"], picture.width) << file;
            EXPECT_EQ(entry["height"], picture.height) << file;
        }
    }
    // The recipe and the manifest itself are not outputs, so they are left out; entries that are
    // not regular files are skipped.
    std::set<std::string> present;
    for (const std::string& file : listFolder(dir.path())) {
        if (std::filesystem::is_regular_file(dir.file(file)) && file != "r.json" &&
            file != "manifest.json")
            present.insert(file);
    }
    EXPECT_EQ(listed, present);
    // The hover state's hdpi copy carries its kind, state, the scale as the text "1.5", and its
    // insets.
    const auto hdpi = std::find_if(
        manifest["files"].begin(), manifest["files"].end(), [](const nlohmann::json& e) {
            return e["file"] == "res/drawable-hdpi/big_button_hover.9.png";
        });
    ASSERT_NE(hdpi, manifest["files"].end());
    EXPECT_EQ((*hdpi)["kind"], "android");
    EXPECT_EQ((*hdpi)["state"], "hover");
    EXPECT_EQ((*hdpi)["scale"], "1.5");
    EXPECT_TRUE(hdpi->contains("insets"));

    // The style sheet: one rule per state over the scale-1 picture.
    const std::vector<std::uint8_t> css = fileBytes(dir.file("b.css"));
    // The style sheet refers only to the scale-1 pictures, each with a single 1x entry in
    // image-set.
    const std::string text(css.begin(), css.end());
    EXPECT_NE(text.find(".Big_Button {"), std::string::npos) << text;
    EXPECT_NE(text.find(".Big_Button:hover {"), std::string::npos) << text;
    EXPECT_NE(text.find("image-set(url(\"Big Button-hover.png\") 1x)"), std::string::npos) << text;
}

// "a/b.png" and "c/B.png" differ only by folder and case, so both would become the Android
// resource "b"; the run is refused with exit code 2, naming both saves by index (new is step 0,
// shape step 1).
TEST(PlatformOutputs, NamesThatWouldMeetAreRefusedAndNothingIsMade) {
    TempDir dir;
    // Two saves in two folders become one Android resource and one image set.
    writeText(dir.file("r.json"), R"({"steps": [{"op": "new"},
        {"op": "shape", "from": [2, 2], "to": [40, 20]},
        {"op": "save", "file": "a/b.png"}, {"op": "save", "file": "c/B.png"}]})");
    // The folders exist so that the saves themselves could succeed; the refusal comes from
    // planning the names before anything is written.
    std::filesystem::create_directories(dir.file("a"));
    std::filesystem::create_directories(dir.file("c"));
    std::string err;
    EXPECT_EQ(runInProcess({dir.file("r.json"), "--android", dir.file("res")}, err), 2);
    EXPECT_NE(err.find("two pictures cannot share one file"), std::string::npos) << err;
    EXPECT_NE(err.find("step 2 (save)"), std::string::npos) << err;
    EXPECT_NE(err.find("step 3 (save)"), std::string::npos) << err;
    // A platform copy that is a file the recipe reads.
    writeText(dir.file("t.json"), R"({"steps": [{"op": "open", "file": "ios/b.imageset/b@2x.png"},
        {"op": "save", "file": "b.png"}]})");
    // The recipe opens a file inside the iOS output folder, which a platform copy would overwrite,
    // so it is refused the same way.
    EXPECT_EQ(runInProcess({dir.file("t.json"), "--ios", dir.file("ios")}, err), 2);
    EXPECT_NE(err.find("is read by step 0 (open)"), std::string::npos) << err;
    // Neither refused run left a res or ios folder or any picture behind.
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a", "c", "r.json", "t.json"}));
}

// A step that fails while running gives exit code 1, unlike the refused plans above, which give 2.
TEST(PlatformOutputs, AFailedRunLeavesNoFolderBehind) {
    TempDir dir;
    // The save fails (the picture is empty) after the copies' folders were made.
    writeText(dir.file("r.json"), R"({"steps": [{"op": "new"},
        {"op": "save", "file": "b.png", "nine_slice": true}]})");
    std::string err;
    EXPECT_EQ(runInProcess({dir.file("r.json"), "--android", dir.file("out/res"), "--ios",
                            dir.file("out/ios")},
                           err),
              1);
    // The copies' folders, and the "out" folder holding them, are gone again after the failure.
    EXPECT_EQ(listFolder(dir.path()), std::vector<std::string>{"r.json"});
}

// b.png is saved twice, the second time from a larger shape; the manifest keeps one entry for it,
// before c.png.
TEST(PlatformOutputs, TheManifestListsAReplacedFileOnceAsLastWritten) {
    TempDir dir;
    writeText(dir.file("r.json"), R"({"steps": [{"op": "new"},
        {"op": "shape", "from": [2, 2], "to": [40, 20]}, {"op": "save", "file": "b.png"},
        {"op": "shape", "from": [2, 2], "to": [60, 30]}, {"op": "save", "file": "b.png"},
        {"op": "save", "file": "c.png"}]})");
    std::string err;
    ASSERT_EQ(runInProcess({dir.file("r.json"), "--manifest", dir.file("m.json")}, err), 0) << err;
    const nlohmann::json manifest = nlohmann::json::parse(fileBytes(dir.file("m.json")));
    ASSERT_EQ(manifest["files"].size(), 2u);
    EXPECT_EQ(manifest["files"][0]["file"], "b.png");
    EXPECT_EQ(manifest["files"][1]["file"], "c.png");
    const quorix::testing::BgraPicture b = readBgraPng(dir.file("b.png"));
    // The width is compared with b.png as it ends up on disk, so the entry describes the last
    // save.
    EXPECT_EQ(manifest["files"][0]["width"], b.width);
    EXPECT_EQ(manifest["files"][0]["height"], b.height);
    // The recipe has no states, so the entry has no state field.
    EXPECT_EQ(manifest["files"][0]["kind"], "picture");
    EXPECT_FALSE(manifest["files"][0].contains("state"));
}

// Each row gives the arguments after the recipe and the exact message parseArguments must fail
// with.
TEST(PlatformOutputs, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } rows[] = {
        {{"--css", "b.css", "--scales", "2,3"},
         "--css needs the pictures of scale 1, whose pixels are CSS pixels: add 1 to --scales"},
        {{"--android", "res", "--sheet"},
         "--android, --ios and --css apply to pictures, not to sprite sheets: leave out --sheet"},
        {{"--ios", "a", "--ios", "b"}, "--ios is given twice"},
        {{"--manifest", ""}, "--manifest needs a name"},
        {{"--android"}, "--android needs a value"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        std::vector<std::string> args = row.args;
        // The recipe's name goes first, as on a real command line.
        args.insert(args.begin(), "r.json");
        Arguments a;
        const Status s = parseArguments(args, a);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.message(), row.message);
    }
}

}  // namespace
}  // namespace quorix::cli
