#include "cli/command_line.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>
#include <variant>

#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "base/version.h"
#include "base/worker_pool.h"
#include "cli/asset_set.h"
#include "cli/atlas.h"
#include "cli/runner.h"
#include "codecs/file_io.h"
#include "recipe/limits.h"
#include "recipe/recipe_reader.h"
#include "recipe/save_target.h"

namespace quorix::cli {

namespace {

constexpr const char* kProgram = "quorix-render";

constexpr const char* kUsage =
    "Usage: quorix-render RECIPE [-o OUT] [--no-border] [--transparent] [--scale N]\n"
    "                     [--scales LIST] [--sheet [--padding N] [--extrude E]]\n"
    "                     [--nine-slice] [--android DIR] [--ios DIR] [--css FILE]\n"
    "                     [--manifest FILE]\n"
    "   or: quorix-render RECIPE RECIPE... [the options above but -o, --no-border,\n"
    "                     --transparent and --nine-slice]\n";

constexpr const char* kHelp =
    "Usage: quorix-render RECIPE [-o OUT] [--no-border] [--transparent] [--scale N]\n"
    "                     [--scales LIST] [--sheet [--padding N] [--extrude E]]\n"
    "                     [--nine-slice] [--android DIR] [--ios DIR] [--css FILE]\n"
    "                     [--manifest FILE]\n"
    "   or: quorix-render RECIPE RECIPE... [the options above but -o, --no-border,\n"
    "                     --transparent and --nine-slice]\n"
    "\n"
    "Renders a recipe: a JSON file of the steps a user takes in the Quorix window\n"
    "(new, open, texture, color, colorize, shape, undo, redo, save, and defaults for the\n"
    "shapes that follow), run headless on a new 256 x 256 document on grey #808080\n"
    "with surface colour #80a0c0. The result is byte for byte what the window would\n"
    "produce for the same steps. A recipe may also name shape settings (styles) and\n"
    "describe a button's states, each rendered to files of its own.\n"
    "\n"
    "  RECIPE          the recipe file; '-' reads standard input. Relative file names\n"
    "                  in it are taken from the recipe's folder (from the current\n"
    "                  folder for standard input).\n"
    "  RECIPE...       several recipes (at most one of them '-'), each rendered as it\n"
    "                  would be alone, the options applying to each, side by side on\n"
    "                  the QUORIX_THREADS threads (one per core by default). All\n"
    "                  are read and checked, and the names of all their files worked\n"
    "                  out, before anything is written: a recipe that cannot be read\n"
    "                  or is not of the format, or two recipes that would write one\n"
    "                  file, end the command with status 2 and nothing written. A\n"
    "                  recipe that fails is one line naming it; the others are\n"
    "                  written. The status is the worst of the recipes'.\n"
    "  -o OUT          after the last step, save the document to OUT as a save step\n"
    "                  would, in the format its extension names (any case): .bmp an\n"
    "                  uncompressed 24-bit BMP, .png a PNG, .webp a lossless WebP.\n"
    "                  Any other name is refused before anything is written.\n"
    "  --no-border     with -o: no one-pixel background border.\n"
    "  --transparent   with -o (.png or .webp): untouched background fully transparent,\n"
    "                  anti-aliased edges and partial opacity partly transparent.\n"
    "  --scale N       render everything N times larger (N = 1..8): coordinates, depth\n"
    "                  and radius times N, each outline N times as many pixels across;\n"
    "                  textures are scaled with the picture, each texel N x N pixels.\n"
    "  --scales LIST   render once per scale of LIST (such as 1,1.5,2,3): scales from\n"
    "                  1 to 8 in steps of 0.25; the files of scale S other than 1 are\n"
    "                  named NAME@Sx.EXT (button@1.5x.png, button@2x.png), those of\n"
    "                  scale 1 keep their names. A fractional scale rounds each pixel\n"
    "                  edge, depth and radius to the nearest whole pixel, ties to even.\n"
    "                  Not together with --scale.\n"
    "  --sheet         for a recipe with states: each save writes one sprite sheet of\n"
    "                  every state, left to right, instead of one file per state, and\n"
    "                  beside it NAME.atlas.json (each frame's state, rectangle and,\n"
    "                  with nine-slice, insets) and NAME.sprites.json (the frames in\n"
    "                  the JSON hash layout that sprite tools read).\n"
    "  --padding N     with --sheet: N pixels (0..64) between the frames and at the\n"
    "                  sheet's edges, transparent in a transparent sheet.\n"
    "  --extrude E     with --sheet: repeat each frame's edge pixels E pixels out into\n"
    "                  the padding (E <= N), against filtering seams.\n"
    "  --nine-slice    with -o: also write the shapes' nine-slice insets, the\n"
    "                  columns and rows at each side that must not stretch, as\n"
    "                  {\"left\": L, \"top\": T, \"right\": R, \"bottom\": B} to OUT's name\n"
    "                  with .json for its extension; with an OUT ending in .9.png, write\n"
    "                  a nine-patch instead (the picture in a one-pixel frame with black\n"
    "                  markers).\n"
    "  --android DIR   also write every picture of every state, as PNG, into DIR's\n"
    "                  drawable-mdpi, -hdpi, -xhdpi, -xxhdpi and -xxxhdpi folders\n"
    "                  (scales 1, 1.5, 2, 3, 4) under valid resource names\n"
    "                  (big_button_hover.png), nine-patches where sliced.\n"
    "  --ios DIR       also write DIR/NAME.imageset per picture and state: NAME@1x,\n"
    "                  @2x and @3x PNGs and a Contents.json, with 9-part cap insets\n"
    "                  in points where sliced.\n"
    "  --css FILE      also write a style sheet: one rule per picture and state\n"
    "                  (:hover, :active, :disabled for hover, pressed, disabled),\n"
    "                  image-set() over the scales written, border-image where sliced.\n"
    "                  Needs scale 1.\n"
    "  --manifest FILE also write a JSON list of every file written, with its state,\n"
    "                  scale, size and insets.\n"
    "  -h, --help      show this text.\n"
    "  --version       show the version.\n"
    "\n"
    "Exit status: 0 when every step succeeded; 1 when a step failed; 2 for a usage\n"
    "error or a recipe that is not valid JSON or not of the recipe format. Whenever\n"
    "the status is not 0, nothing is written: every file of every run is written\n"
    "under a temporary name beside its target and renamed into place only once all\n"
    "of them are written, so a failure (a full disk, a step that fails, a signal that\n"
    "ends the program) leaves every existing file as it was. Only a rename that fails\n"
    "part-way through cannot be undone: the files renamed before it stay, and the\n"
    "message says how many. With several recipes this holds for each recipe on its\n"
    "own: a recipe that fails writes nothing, the others are written.\n"
    "\n"
    "Limits: a recipe of at most 16 MiB, the recipes of one command at most 64 MiB\n"
    "together; memory for the whole run of at most 2 GiB, or what the environment\n"
    "variable QUORIX_MEMORY_LIMIT says (such as 4G or 1536M).\n"
    "\n"
    "The recipe format is described in docs/recipe-format.md.\n";

// Reads at most kMaxRecipeBytes: standard input may be endless (a device, a pipe that never
// closes), so reading stops one byte past the limit.
Status readRecipeText(const std::string& recipe, std::istream& in, std::string& text) {
    const std::string tooLarge =
        "the recipe is larger than " + std::to_string(kMaxRecipeBytes >> 20) + " MiB";
    try {
        if (recipe == "-") {
            std::string read;
            char chunk[65536];
            while (read.size() <= kMaxRecipeBytes && in.read(chunk, sizeof chunk).gcount() > 0) {
                read.append(chunk, static_cast<std::size_t>(in.gcount()));
                if (!in)
                    break;
            }
            if (in.bad())
                return Status::failure("cannot read the recipe from standard input");
            if (read.size() > kMaxRecipeBytes)
                return Status::failure(tooLarge + " (standard input)");
            text = std::move(read);
            return Status::success();
        }
        std::vector<std::uint8_t> bytes;
        if (const Status read = readFile(recipe, bytes, kMaxRecipeBytes); !read.ok()) {
            // The reader's reason starts "Cannot open NAME: " or the like; the name is given
            // once.
            const std::string name = shownFileName(recipe);
            std::string reason = read.message();
            if (const std::size_t named = reason.find(name + ": "); named != std::string::npos)
                reason.erase(0, named + name.size() + 2);
            return Status::failure("cannot read the recipe " + name + ": " + reason);
        }
        text.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to read the recipe");
    }
    return Status::success();
}

// The value of --padding or --extrude: a whole number of pixels 0..kMaxSheetPadding.
Status parseSheetPixels(const std::string& option, const std::string& value, int& pixels) {
    const bool digits =
        !value.empty() && value.size() <= 2 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int parsed = digits ? std::stoi(value) : -1;
    if (parsed < 0 || parsed > kMaxSheetPadding) {
        return Status::failure(option + " must be a whole number of pixels from 0 to " +
                               std::to_string(kMaxSheetPadding) + ", got \"" + shownText(value) +
                               "\"");
    }
    pixels = parsed;
    return Status::success();
}

// --scale and --scales do not mix: --scale N keeps the plain names, --scales names by scale.
Status checkAssetArguments(const Arguments& a, const std::vector<std::string>& args) {
    // Options end at "--"; a recipe named "--scale" after it is no option.
    const auto optionsEnd = std::find(args.begin(), args.end(), std::string("--"));
    if (!a.scales.empty() &&
        std::find(args.begin(), optionsEnd, std::string("--scale")) != optionsEnd) {
        return Status::failure("--scale and --scales cannot be given together: --scales " +
                               std::string("1,S names the files of scale S \"@Sx\""));
    }
    if (a.sheet && a.nineSlice && a.output && isNinePatchName(*a.output)) {
        return Status::failure(
            "a sprite sheet cannot be a nine-patch: with --sheet the frames' insets go into the "
            "sheet's atlas, so name -o without .9");
    }
    const PlatformOptions& p = a.platform;
    if (a.sheet && (!p.android.empty() || !p.ios.empty() || !p.css.empty())) {
        return Status::failure(
            "--android, --ios and --css apply to pictures, not to sprite "
            "sheets: leave out --sheet");
    }
    const bool scaleOne = a.scales.empty() ? a.scale == 1
                                           : std::find(a.scales.begin(), a.scales.end(),
                                                       kQuartersPerUnit) != a.scales.end();
    if (!p.css.empty() && !scaleOne) {
        return Status::failure(
            "--css needs the pictures of scale 1, whose pixels are CSS "
            "pixels: add 1 to --scales");
    }
    if (!a.sheet && (a.padding > 0 || a.extrude > 0))
        return Status::failure("--padding and --extrude apply only with --sheet");
    if (a.extrude > a.padding) {
        return Status::failure("--extrude " + std::to_string(a.extrude) +
                               " is more than --padding " + std::to_string(a.padding) +
                               ": the repeated edge pixels lie in the padding");
    }
    return Status::success();
}

// The .json files written beside a picture: with --sheet the sheet's two atlas descriptions,
// else the nine-slice insets when asked for and the picture is not a nine-patch.
std::vector<std::string> descriptionFiles(const Arguments& a, bool nineSlice,
                                          const std::string& picture) {
    if (a.sheet)
        return {atlasFileFor(picture), spritesFileFor(picture)};
    if (nineSlice && !isNinePatchName(picture))
        return {nineSliceFileFor(picture)};
    return {};
}

// The nine-slice files and sheet atlases of a run are named after its pictures, with .json for
// the extension; a recipe is a .json file too. None of them may be the recipe itself, for any scale
// or state suffix, which is checked before anything runs.
Status checkNineSliceFiles(const Arguments& a, const std::string& recipeFile, const Recipe& recipe,
                           const RecipeRunner& runner, const std::vector<std::string>& suffixes) {
    if (recipeFile == "-")
        return Status::success();
    auto sameFile = [&recipeFile](const std::string& json) {
        std::error_code error;
        return std::filesystem::equivalent(json, recipeFile, error) && !error;
    };
    auto problem = [&a](const std::string& what, const std::string& json) {
        return Status::failure(what + ": the " + (a.sheet ? "atlas file " : "nine-slice file ") +
                               shownFileName(json) +
                               " would replace the recipe; give the picture another name");
    };
    for (const std::string& suffix : suffixes) {
        for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
            const auto* save = std::get_if<SaveStep>(&recipe.steps[i]);
            if (save == nullptr)
                continue;
            for (const std::string& json : descriptionFiles(
                     a, save->nineSlice, withSuffix(runner.resolve(save->file), suffix))) {
                if (sameFile(json))
                    return problem("step " + std::to_string(i) + " (save)", json);
            }
        }
        for (const std::string& json :
             a.output ? descriptionFiles(a, a.nineSlice, withSuffix(*a.output, suffix))
                      : std::vector<std::string>{}) {
            if (sameFile(json))
                return problem("-o", json);
        }
    }
    return Status::success();
}

// The runs of a recipe: one per scale, and per state of its state set (or a single one for a
// sprite sheet, whose frames are the states).
struct RunPlan {
    std::vector<int> scales;  // in quarters
    // The scales asked for: a run at any other scale is for platform copies only.
    std::vector<int> ownScales;
    bool nameScales = false;
    bool sheet = false;
    std::size_t states = 0;  // of the recipe; 0: no state set

    bool writesOwnFiles(int quarters) const {
        return std::find(ownScales.begin(), ownScales.end(), quarters) != ownScales.end();
    }
};

std::string variantName(const RunPlan& plan, const Recipe& recipe, int quarters,
                        std::optional<std::size_t> state) {
    std::string name;
    if (state)
        name = "state \"" + recipe.states[*state].name + "\"";
    if (plan.nameScales || plan.scales.size() > 1 || quarters != kQuartersPerUnit)
        name += std::string(name.empty() ? "" : " at ") + "scale " + scaleText(quarters);
    return name.empty() ? "the run" : name;
}

// The files one save or -o writes in a run: the picture or sheet, and the descriptions beside
// it (see descriptionFiles).
void addTargets(std::vector<BaseTarget>& targets, const RunPlan& plan, bool nineSlice,
                const std::string& file, const std::string& writer) {
    targets.push_back({file, writer, ""});
    if (plan.sheet) {
        targets.push_back({file, writer, ".atlas.json"});
        targets.push_back({file, writer, ".sprites.json"});
    } else if (nineSlice && !isNinePatchName(file)) {
        targets.push_back({nineSliceFileFor(file), writer, ""});
    }
}

// The runs in the order they run: per scale, every state (one run for a sheet or no states).
std::vector<RunVariant> runVariants(const RunPlan& plan, const Recipe& recipe) {
    std::vector<RunVariant> variants;
    for (const int quarters : plan.scales) {
        if (plan.states == 0 || plan.sheet) {
            variants.push_back({assetSuffixForQuarters("", quarters, plan.nameScales),
                                variantName(plan, recipe, quarters, std::nullopt)});
            continue;
        }
        for (std::size_t s = 0; s < plan.states; ++s) {
            variants.push_back(
                {assetSuffixForQuarters(recipe.states[s].name, quarters, plan.nameScales),
                 variantName(plan, recipe, quarters, s)});
        }
    }
    return variants;
}

// A picture that a save step or -o writes in every run, before any suffix.
struct PictureTarget {
    std::string file;
    std::string writer;
    bool nineSlice = false;
};

// Every file of every run named in full, with the platform copies of `pictures` and the files
// written once for all runs (each image set's Contents.json, the style sheet, the manifest).
// `variants` are runVariants(plan, recipe). The folders of the copies go to `folders`.
std::vector<PlannedFile> plannedFiles(const RunPlan& plan, const Recipe& recipe, const Arguments& a,
                                      const std::vector<BaseTarget>& targets,
                                      const std::vector<PictureTarget>& pictures,
                                      const std::vector<RunVariant>& variants,
                                      std::vector<std::string>& folders) {
    std::vector<PlannedFile> files;
    std::vector<std::string> imageSets;
    const std::size_t perScale = plan.states == 0 || plan.sheet ? 1 : plan.states;
    for (std::size_t v = 0; v < variants.size(); ++v) {
        const int quarters = plan.scales[v / perScale];
        const std::string state = perScale == 1 ? "" : recipe.states[v % perScale].name;
        for (const BaseTarget& target : targets) {
            if (plan.writesOwnFiles(quarters)) {
                files.push_back({plannedFileName(target, variants[v].suffix), target.writer, v,
                                 variants[v].name, ""});
            }
        }
        for (const PictureTarget& picture : pictures) {
            for (const PlatformPicture& copy : platformPicturesFor(a.platform, picture.file, state,
                                                                   quarters, picture.nineSlice)) {
                files.push_back({copy.file, picture.writer, v, variants[v].name, picture.file});
                folders.push_back(std::filesystem::path(copy.file).parent_path().string());
                if (std::string_view(copy.platform) == "ios")
                    imageSets.push_back(imageSetFolder(a.platform, picture.file, state));
            }
        }
    }
    // Written once, after every run: a run of its own.
    const std::size_t once = variants.size();
    for (const std::string& folder : imageSets) {
        files.push_back({(std::filesystem::path(folder) / "Contents.json").string(), "--ios", once,
                         "every scale", folder});
    }
    if (!a.platform.css.empty())
        files.push_back({a.platform.css, "--css", once, "every scale", "--css"});
    if (!a.platform.manifest.empty())
        files.push_back({a.platform.manifest, "--manifest", once, "every scale", "--manifest"});
    return files;
}

// What every run of a recipe writes and reads, before the suffixes of scale and state.
struct RecipeTargets {
    std::vector<BaseTarget> targets;
    std::vector<PictureTarget> pictures;
    std::vector<ReadSource> sources;
};

RecipeTargets recipeTargets(const RunPlan& plan, const Recipe& recipe, const Arguments& a,
                            const std::filesystem::path& base) {
    const auto resolved = [&base](const std::string& name) {
        const std::filesystem::path file(name);
        return file.is_absolute() || base.empty() ? name : (base / file).string();
    };
    RecipeTargets r;
    for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
        const std::string step = "step " + std::to_string(i) + " (";
        if (const auto* save = std::get_if<SaveStep>(&recipe.steps[i])) {
            const std::string file = resolved(save->file);
            addTargets(r.targets, plan, save->nineSlice, file, step + "save)");
            r.pictures.push_back({file, step + "save)", save->nineSlice});
        } else if (const auto* open = std::get_if<OpenStep>(&recipe.steps[i])) {
            r.sources.push_back({resolved(open->file), step + "open)"});
        } else if (const auto* texture = std::get_if<TextureStep>(&recipe.steps[i])) {
            r.sources.push_back({resolved(texture->file), step + "texture)"});
        } else if (const auto* icon = std::get_if<IconStep>(&recipe.steps[i])) {
            r.sources.push_back({resolved(icon->file), step + "icon)"});
        } else if (const auto* mask = std::get_if<MaskStep>(&recipe.steps[i])) {
            r.sources.push_back({resolved(mask->file), step + "mask)"});
        } else if (const auto* text = std::get_if<TextStep>(&recipe.steps[i]);
                   text != nullptr && !text->fontFile.empty()) {
            r.sources.push_back({resolved(text->fontFile), step + "text)"});
        }
    }
    if (a.output) {
        addTargets(r.targets, plan, a.nineSlice, *a.output, "-o");
        r.pictures.push_back({*a.output, "-o", a.nineSlice});
    }
    return r;
}

// Every file name of every run, checked before anything is written: no two runs write one file,
// and no run writes a file that the runs read. The folders that platform copies go to are added
// to `folders`.
Status checkPlannedTargets(const RunPlan& plan, const Recipe& recipe, const Arguments& a,
                           const std::filesystem::path& base, std::vector<std::string>& folders) {
    const auto [targets, pictures, sources] = recipeTargets(plan, recipe, a, base);
    const std::vector<RunVariant> variants = runVariants(plan, recipe);
    if (a.platform.any()) {
        std::vector<PlannedFile> files;
        try {
            files = plannedFiles(plan, recipe, a, targets, pictures, variants, folders);
        } catch (const std::bad_alloc&) {
            return Status::failure("there is not enough memory to plan the output names");
        }
        return checkPlannedFiles(files, sources);
    }
    if (const Status s = checkTargetCollisions(targets, variants); !s.ok())
        return s;
    return checkReadsAgainstWrites(targets, variants, sources);
}

}  // namespace

Status parseArguments(const std::vector<std::string>& args, Arguments& parsed) {
    Arguments a;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (isOption && arg == "--") {
            optionsEnded = true;
        } else if (isOption && (arg == "-h" || arg == "--help")) {
            a.help = true;
        } else if (isOption && arg == "--version") {
            a.version = true;
        } else if (isOption && arg == "--no-border") {
            a.border = false;
        } else if (isOption && arg == "--transparent") {
            a.transparent = true;
        } else if (isOption && arg == "--sheet") {
            a.sheet = true;
        } else if (isOption && arg == "--scales") {
            if (i + 1 == args.size())
                return Status::failure(arg + " needs a value");
            if (!a.scales.empty())
                return Status::failure("--scales is given twice");
            if (const Status s = parseScaleList(args[++i], a.scales); !s.ok())
                return s;
        } else if (isOption && arg == "--nine-slice") {
            a.nineSlice = true;
        } else if (isOption && (arg == "--android" || arg == "--ios" || arg == "--css" ||
                                arg == "--manifest")) {
            if (i + 1 == args.size())
                return Status::failure(arg + " needs a value");
            PlatformOptions& p = a.platform;
            std::string& value = arg == "--android" ? p.android
                                 : arg == "--ios"   ? p.ios
                                 : arg == "--css"   ? p.css
                                                    : p.manifest;
            if (!value.empty())
                return Status::failure(arg + " is given twice");
            value = args[++i];
            if (value.empty())
                return Status::failure(arg + " needs a name");
        } else if (isOption && (arg == "--padding" || arg == "--extrude")) {
            if (i + 1 == args.size())
                return Status::failure(arg + " needs a value");
            if (const Status s =
                    parseSheetPixels(arg, args[++i], arg == "--padding" ? a.padding : a.extrude);
                !s.ok())
                return s;
        } else if (isOption && (arg == "-o" || arg == "--scale")) {
            if (i + 1 == args.size())
                return Status::failure(arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "-o") {
                if (a.output)
                    return Status::failure("-o is given twice");
                if (value.empty())
                    return Status::failure("-o needs a file name");
                a.output = value;
            } else {
                if (value.size() != 1 || value[0] < '1' || value[0] > '0' + kMaxScale) {
                    return Status::failure("--scale must be a whole number from 1 to " +
                                           std::to_string(kMaxScale) + ", got \"" +
                                           shownText(value) + "\"");
                }
                a.scale = value[0] - '0';
            }
        } else if (isOption) {
            return Status::failure("unknown option " + shownText(arg));
        } else {
            a.recipes.push_back(arg);
        }
    }
    if (!a.help && !a.version) {
        if (a.recipes.empty())
            return Status::failure("no recipe given");
        if (std::find(a.recipes.begin(), a.recipes.end(), "") != a.recipes.end())
            return Status::failure("the recipe's file name is empty");
        if (std::count(a.recipes.begin(), a.recipes.end(), "-") > 1) {
            return Status::failure(
                "'-' is given twice: standard input holds one recipe and can be read only once");
        }
        if (a.recipes.size() > 1 && a.output) {
            return Status::failure("-o takes a single recipe, got " +
                                   std::to_string(a.recipes.size()) +
                                   ": the pictures of all of them would go to one file; name "
                                   "each recipe's pictures in its save steps instead");
        }
        if (!a.border && !a.output)
            return Status::failure("--no-border applies only with -o");
        if (a.transparent && !a.output)
            return Status::failure("--transparent applies only with -o");
        if (const Status s = checkAssetArguments(a, args); !s.ok())
            return s;
        if (a.nineSlice && !a.output)
            return Status::failure("--nine-slice applies only with -o");
        if (a.output) {
            if (const auto problem = saveTargetProblem("-o", *a.output, a.transparent))
                return Status::failure(*problem);
        }
    }
    parsed = std::move(a);
    return Status::success();
}

namespace {

// A failure's message ends by saying that the files staged before it were removed unwritten.
std::string endOfFailure(const std::string& reason, const FileSet& written) {
    if (written.size() == 0)
        return reason;
    return reason + (reason.ends_with('.') ? " Nothing was written." : "; nothing was written");
}

// One run of the recipe at `quarters` / 4 times the size, in `state` when given, its saves kept in
// `frames` when given (for a sprite sheet), then -o. Returns the exit status, having reported any
// failure.
int runOnce(const Recipe& recipe, const Arguments& a, const std::filesystem::path& base,
            int quarters, const RunPlan& plan, std::optional<std::size_t> state,
            std::vector<SheetCapture>* frames, const std::string& recipeName,
            std::vector<WrittenFile>& log, const FileSet& written, std::ostream& err) {
    RunOptions options;
    options.scaleQuarters = quarters;
    options.baseFolder = base;
    AssetRun run;
    run.state = state;
    run.fileSuffix = plan.sheet ? assetSuffixForQuarters("", quarters, plan.nameScales)
                                : assetSuffixForQuarters(state ? recipe.states[*state].name : "",
                                                         quarters, plan.nameScales);
    run.sheetFrames = frames;
    run.stateName = state ? recipe.states[*state].name : "";
    run.writeOwnFiles = plan.writesOwnFiles(quarters);
    run.platform = a.platform.any() ? &a.platform : nullptr;
    run.written = &log;
    const bool several = plan.states > 0 || plan.scales.size() > 1 || plan.nameScales;
    const std::string where = several ? variantName(plan, recipe, quarters, state) + ": " : "";
    RecipeRunner runner(std::move(options), std::move(run));
    if (const std::optional<StepFailure> failed = runner.run(recipe)) {
        err << kProgram << ": " << recipeName << ": " << where << "step " << failed->index << " ("
            << opName(recipe.steps[failed->index]) << "): " << endOfFailure(failed->reason, written)
            << '\n';
        return kExitStepFailed;
    }
    if (a.output) {
        const std::string file = withSuffix(*a.output, runner.fileSuffix());
        const Status s =
            frames != nullptr
                ? runner.capture(file, a.border, a.transparent, *frames, a.nineSlice, *a.output)
                : runner.writePicture(*a.output, a.border, a.transparent, a.nineSlice);
        if (!s.ok()) {
            err << kProgram << ": " << where << "-o: " << endOfFailure(s.message(), written)
                << '\n';
            return kExitStepFailed;
        }
    }
    return kExitSuccess;
}

// The atlas frames of one sheet: each state's name, its picture's name without --sheet, and its
// insets moved into the frame's cell (a smaller picture lies at the cell's top-left corner, so
// the cell's extra columns and rows add to the right and bottom insets).
std::vector<AtlasFrame> atlasFrames(const Recipe& recipe,
                                    const std::vector<std::vector<SheetCapture>>& frames,
                                    std::size_t save, const SheetLayout& layout) {
    std::vector<AtlasFrame> atlas;
    for (std::size_t s = 0; s < frames.size(); ++s) {
        const SheetCapture& c = frames[s][save];
        AtlasFrame f;
        f.state = recipe.states[s].name;
        f.key = std::filesystem::path(withSuffix(c.baseFile, assetSuffix(f.state, 1, false)))
                    .filename()
                    .string();
        if (c.insets) {
            f.insets = *c.insets;
            f.insets->right += layout.cellWidth - c.frame.width;
            f.insets->bottom += layout.cellHeight - c.frame.height;
        }
        atlas.push_back(std::move(f));
    }
    return atlas;
}

// Writes the sprite sheets of one scale, each with its atlas: frames[state][save], every state
// having run the same saves in the same order.
// A failure is reported on one line that starts with `prefix`.
int writeSheets(const Recipe& recipe, const Arguments& a, int quarters,
                const std::vector<std::vector<SheetCapture>>& frames, std::vector<WrittenFile>& log,
                const FileSet& written, const std::string& prefix, std::ostream& err) {
    for (std::size_t save = 0; save < frames.front().size(); ++save) {
        std::vector<const SheetFrame*> sheet;
        const SheetCapture& first = frames.front()[save];
        AtlasSheet described;
        std::vector<AtlasFrame> atlas;
        try {
            for (const std::vector<SheetCapture>& state : frames)
                sheet.push_back(&state[save].frame);
            described.file = first.file;
            described.quarters = quarters;
            described.transparent = first.transparent;
            described.layout = sheetLayoutFor(sheet, a.padding, a.extrude);
            atlas = atlasFrames(recipe, frames, save, described.layout);
        } catch (const std::bad_alloc&) {
            err << prefix
                << endOfFailure(shownFileName(first.file) +
                                    ": there is not enough memory for the sprite sheet",
                                written)
                << '\n';
            return kExitStepFailed;
        }
        Status s =
            writeSheetLaidOut(first.file, sheet, described.layout, first.transparent, first.fill);
        if (s.ok())
            s = writeAtlasFiles(described, atlas);
        if (s.ok()) {
            try {
                WrittenFile sheetFile =
                    writtenFile(first.file, "sheet", first.baseFile, "", quarters);
                sheetFile.width = static_cast<int>(described.layout.width());
                sheetFile.height = static_cast<int>(described.layout.height());
                log.push_back(std::move(sheetFile));
                log.push_back(
                    writtenFile(atlasFileFor(first.file), "atlas", first.baseFile, "", quarters));
                log.push_back(writtenFile(spritesFileFor(first.file), "sprites", first.baseFile, "",
                                          quarters));
            } catch (const std::bad_alloc&) {
                s = Status::failure("there is not enough memory to list the files written");
            }
        }
        if (!s.ok()) {
            err << prefix << endOfFailure(s.message(), written) << '\n';
            return kExitStepFailed;
        }
    }
    return kExitSuccess;
}


// A recipe read and checked, ready to run: every file name of its runs has been worked out.
struct PreparedRecipe {
    std::string file;  // as given; "-": standard input
    std::string name;  // as messages show it
    Recipe recipe;
    RunPlan plan;
    std::filesystem::path base;        // relative names of the recipe are taken from here
    std::vector<std::string> folders;  // to be made for platform copies
    std::size_t filesWritten = 0;      // by all its runs; worked out for several recipes only
    std::size_t textBytes = 0;         // of the recipe's text
};

// Reads, parses and checks the recipe `file`. Returns the exit status, having reported a failure
// on one line.
int prepareRecipe(const Arguments& a, const std::string& file, std::istream& in,
                  PreparedRecipe& prepared, std::ostream& err) {
    prepared.file = file;
    prepared.name = file == "-" ? "<stdin>" : shownFileName(file);
    const std::string& recipeName = prepared.name;
    Recipe& recipe = prepared.recipe;
    {
        std::string text;
        if (const Status s = readRecipeText(file, in, text); !s.ok()) {
            err << kProgram << ": " << s.message() << '\n';
            return kExitUsage;
        }
        prepared.textBytes = text.size();
        if (const Status s = parseRecipe(text, recipe); !s.ok()) {
            err << kProgram << ": " << recipeName << ": " << s.message() << '\n';
            return kExitUsage;
        }
    }

    if (recipe.states.empty() && a.sheet) {
        err << kProgram << ": " << recipeName
            << ": --sheet needs a recipe with states: a sprite sheet's frames are its states\n";
        return kExitUsage;
    }
    if (a.sheet) {
        for (std::size_t i = 0; i < recipe.steps.size(); ++i) {
            const auto* save = std::get_if<SaveStep>(&recipe.steps[i]);
            if (save != nullptr && save->nineSlice && isNinePatchName(save->file)) {
                err << kProgram << ": " << recipeName << ": step " << i
                    << " (save): a sprite sheet cannot be a nine-patch: with --sheet the "
                       "frames' insets go into the sheet's atlas, so name the file without .9\n";
                return kExitUsage;
            }
            if (save != nullptr && !save->states.empty()) {
                err << kProgram << ": " << recipeName << ": step " << i
                    << " (save): \"states\" and --sheet cannot be used together: a sprite "
                       "sheet holds a frame of every state\n";
                return kExitUsage;
            }
        }
    }
    RunPlan& plan = prepared.plan;
    plan.ownScales = a.scales.empty() ? std::vector<int>{a.scale * kQuartersPerUnit} : a.scales;
    plan.scales = plan.ownScales;
    for (const int quarters : platformScales(a.platform)) {
        if (!plan.writesOwnFiles(quarters))
            plan.scales.push_back(quarters);
    }
    plan.nameScales = !a.scales.empty();
    plan.sheet = a.sheet;
    plan.states = recipe.states.size();
    prepared.base =
        file == "-" ? std::filesystem::path() : std::filesystem::path(file).parent_path();
    if (plan.states > 0 || plan.scales.size() > 1 || plan.nameScales || a.platform.any()) {
        if (const Status s =
                checkPlannedTargets(plan, recipe, a, prepared.base, prepared.folders);
            !s.ok()) {
            err << kProgram << ": " << recipeName << ": " << s.message() << '\n';
            return kExitUsage;
        }
    }
    std::vector<std::string> suffixes;
    for (const int quarters : plan.scales) {
        if (plan.states == 0 || plan.sheet)
            suffixes.push_back(assetSuffixForQuarters("", quarters, plan.nameScales));
        for (std::size_t st = 0; !plan.sheet && st < plan.states; ++st)
            suffixes.push_back(
                assetSuffixForQuarters(recipe.states[st].name, quarters, plan.nameScales));
    }
    RunOptions options;
    options.baseFolder = prepared.base;
    const RecipeRunner runner(std::move(options));
    if (const Status s = checkNineSliceFiles(a, file, recipe, runner, suffixes); !s.ok()) {
        err << kProgram << ": " << recipeName << ": " << s.message() << '\n';
        return kExitUsage;
    }
    return kExitSuccess;
}

// Runs a prepared recipe and writes every file of its runs as one set: all of them, or none
// when anything fails. Returns the exit status, having reported a failure on one line; a line
// that does not name the recipe by itself starts with `prefix`. With `makeFolders` false the
// platform copies' folders must exist already. With `staging` the files are only staged there,
// for the caller to commit.
int renderRecipe(const Arguments& a, const PreparedRecipe& prepared, bool makeFolders,
                 const std::string& prefix, std::ostream& err, FileSet* staging = nullptr) {
    const Recipe& recipe = prepared.recipe;
    const RunPlan& plan = prepared.plan;
    const std::filesystem::path& base = prepared.base;
    const std::string& recipeName = prepared.name;
    // Every file of every run is written under a temporary name beside its target and given its
    // name only once all of them are written, so that a failure anywhere leaves every file as
    // it was: leaving `written` without a commit removes them.
    MadeFolders made;
    if (makeFolders) {
        if (const Status s = made.make(prepared.folders); !s.ok()) {
            err << prefix << s.message() << '\n';
            return kExitStepFailed;
        }
    }
    std::optional<FileSet> ownSet;
    const FileSet& written = staging != nullptr ? *staging : ownSet.emplace();
    std::vector<WrittenFile> log;
    for (const int quarters : plan.scales) {
        if (plan.states == 0) {
            if (const int status = runOnce(recipe, a, base, quarters, plan, std::nullopt, nullptr,
                                           recipeName, log, written, err);
                status != kExitSuccess)
                return status;
            continue;
        }
        std::vector<std::vector<SheetCapture>> frames(plan.sheet ? plan.states : 0);
        for (std::size_t s = 0; s < plan.states; ++s) {
            if (const int status =
                    runOnce(recipe, a, base, quarters, plan, s, plan.sheet ? &frames[s] : nullptr,
                            recipeName, log, written, err);
                status != kExitSuccess)
                return status;
        }
        if (plan.sheet) {
            if (const int status =
                    writeSheets(recipe, a, quarters, frames, log, written, prefix, err);
                status != kExitSuccess)
                return status;
        }
    }
    if (const Status s = writePlatformFiles(a.platform, log); !s.ok()) {
        err << prefix << endOfFailure(s.message(), written) << '\n';
        return kExitStepFailed;
    }
    if (staging != nullptr)
        return kExitSuccess;
    const Status committed = ownSet->commit();
    made.keep();
    if (!committed.ok()) {
        err << prefix << committed.message() << '\n';
        return kExitStepFailed;
    }
    return kExitSuccess;
}

// All recipes of one command are held at once, checked, until they have run: at most this many
// bytes of recipe text together, four recipes of the largest size or many thousands of buttons.
constexpr std::size_t kMaxBatchRecipeBytes = 4 * kMaxRecipeBytes;

// At most this many files are staged by the recipes that run between two commits: the
// temporary files of one commit are flushed to disk together, and a signal removes them only as
// far as its registry of temporary files reaches (2048 of them).
constexpr std::size_t kMaxFilesPerCommit = 1024;

// Fails when two of the recipes would write one file, or one would write a file that another
// reads (its recipe file included). Notes how many files each recipe writes.
Status checkRecipesApart(const Arguments& a, std::vector<PreparedRecipe>& prepared) {
    std::vector<RecipeFiles> files;
    try {
        for (PreparedRecipe& p : prepared) {
            RecipeFiles f;
            f.recipe = p.name;
            RecipeTargets targets = recipeTargets(p.plan, p.recipe, a, p.base);
            std::vector<std::string> folders;
            f.writes = plannedFiles(p.plan, p.recipe, a, targets.targets, targets.pictures,
                                    runVariants(p.plan, p.recipe), folders);
            p.filesWritten = f.writes.size();
            f.reads = std::move(targets.sources);
            if (p.file != "-")
                f.reads.push_back({p.file, "the recipe"});
            files.push_back(std::move(f));
        }
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to plan the output names");
    }
    return checkRecipesApart(files);
}

// Several recipes in one command, each as a command of its own would run it, side by side.
//
// First every recipe is read and checked and the names of all their files are worked out: a
// recipe that cannot be read or is not of the format, or two recipes that would write one file,
// end the command with status 2 before anything is written (every such recipe reported).
// Then the recipes run on the worker pool, one per thread, each staging its files as a set of
// its own (all or none); a failure is one line naming the recipe, and the others are written.
// The sets are committed together in groups (see kMaxFilesPerCommit), so that their files take
// one flush to disk instead of one each. The lines come in the recipes' order, whatever the
// number of threads; the status is the worst of the recipes' statuses.
//
// Side by side, the recipes share the one memory budget, so a recipe may be refused memory that
// it would have had alone, by a refused allocation or by a check of what is left before a large
// one. So a recipe that fails side by side with others is run again once the others of its group
// are done, alone with the whole budget, and its result is that second run's: the same as a
// command of its own would give. Only failing recipes pay for this, with a second run.
int runRecipes(const Arguments& a, std::istream& in, std::ostream& err) {
    std::vector<PreparedRecipe> prepared(a.recipes.size());
    int worst = kExitSuccess;
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < a.recipes.size(); ++i) {
        worst = std::max(worst, prepareRecipe(a, a.recipes[i], in, prepared[i], err));
        textBytes += prepared[i].textBytes;
        if (textBytes > kMaxBatchRecipeBytes) {
            err << kProgram << ": the recipes up to " << prepared[i].name << " are larger than "
                << (kMaxBatchRecipeBytes >> 20)
                << " MiB together: give them to several commands\n";
            return kExitUsage;
        }
    }
    if (worst != kExitSuccess)
        return worst;
    if (const Status s = checkRecipesApart(a, prepared); !s.ok()) {
        err << kProgram << ": " << s.message() << '\n';
        return kExitUsage;
    }

    // Folders shared by the platform copies of several recipes are made once, here, so that no
    // recipe removes a folder another is writing into; they stay when any recipe is written.
    MadeFolders made;
    {
        std::vector<std::string> folders;
        for (const PreparedRecipe& p : prepared)
            folders.insert(folders.end(), p.folders.begin(), p.folders.end());
        if (const Status s = made.make(folders); !s.ok()) {
            err << kProgram << ": " << s.message() << '\n';
            return kExitStepFailed;
        }
    }

    struct Outcome {
        int status = kExitSuccess;
        std::string report;  // its failure line, if any
        std::unique_ptr<FileSet> staged;  // its files, until the group's commit
    };
    bool anyWritten = false;
    for (std::size_t first = 0; first < prepared.size();) {
        // The group: recipes up to kMaxFilesPerCommit files, at least one.
        std::size_t end = first + 1;
        for (std::size_t files = prepared[first].filesWritten;
             end < prepared.size() && files + prepared[end].filesWritten <= kMaxFilesPerCommit;
             ++end)
            files += prepared[end].filesWritten;
        std::vector<Outcome> outcomes(end - first);
        const auto render = [&](std::size_t i) {
            Outcome& o = outcomes[i - first];
            const std::string prefix = std::string(kProgram) + ": " + prepared[i].name + ": ";
            o.staged.reset();
            try {
                std::ostringstream report;
                o.staged = std::make_unique<FileSet>(FileSet::Flush::Together);
                o.status = renderRecipe(a, prepared[i], false, prefix, report, o.staged.get());
                o.report = report.str();
            } catch (const std::bad_alloc&) {
                o.status = kExitStepFailed;
                o.report = prefix + "there is not enough memory to run the recipe\n";
            }
            // The set was opened on this thread, which stages no more of its writes there.
            if (o.staged)
                o.staged->close();
            if (o.status != kExitSuccess)
                o.staged.reset();
        };

        // The bands only give the pool's threads something to do: each takes the next recipe
        // not yet taken until none is left.
        std::atomic<std::size_t> next{first};
        const auto takeRecipes = [&](int, int) {
            for (std::size_t i = next++; i < end; i = next++)
                render(i);
        };
        const int sideBySide =
            static_cast<int>(std::min<std::size_t>(end - first, workerThreads()));
        forEachBand(0, sideBySide, std::numeric_limits<std::int64_t>::max(), takeRecipes,
                    sideBySide);
        for (std::size_t i = first; sideBySide > 1 && i < end; ++i) {
            const Outcome& o = outcomes[i - first];
            if (o.status != kExitSuccess)
                render(i);
        }

        std::vector<FileSet*> sets;
        std::vector<std::size_t> owners;
        for (std::size_t k = 0; k < outcomes.size(); ++k) {
            if (outcomes[k].staged) {
                sets.push_back(outcomes[k].staged.get());
                owners.push_back(k);
            }
        }
        const std::vector<Status> committed = FileSet::commitTogether(sets);
        for (std::size_t c = 0; c < committed.size(); ++c) {
            Outcome& o = outcomes[owners[c]];
            if (committed[c].ok()) {
                anyWritten = true;
            } else {
                o.status = kExitStepFailed;
                o.report = std::string(kProgram) + ": " + prepared[first + owners[c]].name + ": " +
                           committed[c].message() + '\n';
            }
        }
        for (const Outcome& o : outcomes) {
            err << o.report;
            worst = std::max(worst, o.status);
        }
        first = end;
    }
    if (anyWritten)
        made.keep();
    return worst;
}

}  // namespace

int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    Arguments a;
    if (const Status s = parseArguments(args, a); !s.ok()) {
        err << kProgram << ": " << s.message() << '\n'
            << kUsage << "Try 'quorix-render --help' for more.\n";
        return kExitUsage;
    }
    if (a.help) {
        out << kHelp;
        return kExitSuccess;
    }
    if (a.version) {
        out << kProgram << ' ' << kVersion << '\n';
        return kExitSuccess;
    }

    std::int64_t limit = 0;
    if (std::string problem; !memoryLimitFromEnvironment(limit, problem))
        err << kProgram << ": " << problem << '\n';
    if (std::string problem; (threadCountFromEnvironment(problem), !problem.empty()))
        err << kProgram << ": " << problem << '\n';

    if (a.recipes.size() > 1)
        return runRecipes(a, in, err);
    PreparedRecipe prepared;
    if (const int status = prepareRecipe(a, a.recipes.front(), in, prepared, err);
        status != kExitSuccess)
        return status;
    return renderRecipe(a, prepared, true, std::string(kProgram) + ": ", err);
}

}  // namespace quorix::cli
