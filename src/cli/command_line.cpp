#include "cli/command_line.h"

#include <cstdint>
#include <filesystem>
#include <istream>
#include <iterator>
#include <new>
#include <ostream>

#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "base/worker_pool.h"
#include "cli/recipe.h"
#include "cli/runner.h"
#include "cli/save_target.h"
#include "codecs/file_io.h"

namespace quorix::cli {

namespace {

constexpr const char* kProgram = "quorix-render";
constexpr std::size_t kMaxRecipeBytes = 16u << 20;

constexpr const char* kUsage =
    "Usage: quorix-render RECIPE [-o OUT] [--no-border] [--transparent] [--scale N]\n";

constexpr const char* kHelp =
    "Usage: quorix-render RECIPE [-o OUT] [--no-border] [--transparent] [--scale N]\n"
    "\n"
    "Renders a recipe: a JSON file of the steps a user takes in the Quorix window\n"
    "(new, open, texture, color, colorize, shape, undo, redo, save), run headless on a new\n"
    "256 x 256 document on grey #808080 with surface colour #80a0c0. The result is\n"
    "byte for byte what the window would produce for the same steps.\n"
    "\n"
    "  RECIPE          the recipe file; '-' reads standard input. Relative file names\n"
    "                  in it are taken from the recipe's folder (from the current\n"
    "                  folder for standard input).\n"
    "  -o OUT          after the last step, save the document to OUT as a save step\n"
    "                  would, in the format its extension names (any case): .bmp an\n"
    "                  uncompressed 24-bit BMP, .png a PNG, .webp a lossless WebP.\n"
    "                  Any other name is refused before anything is written.\n"
    "  --no-border     with -o: no one-pixel background border.\n"
    "  --transparent   with -o (.png or .webp): untouched background fully transparent,\n"
    "                  anti-aliased edges and partial opacity partly transparent.\n"
    "  --scale N       render everything N times larger (N = 1..8): coordinates, depth\n"
    "                  and radius times N, each outline N times as many pixels across.\n"
    "  -h, --help      show this text.\n"
    "  --version       show the version.\n"
    "\n"
    "Exit status: 0 when every step succeeded; 1 when a step failed (files written by\n"
    "earlier steps stay); 2 for a usage error or a recipe that is not valid JSON or\n"
    "not of the recipe format (nothing is written).\n"
    "\n"
    "Limits: a recipe of at most 16 MiB; memory for the whole run of at most 2 GiB,\n"
    "or what the environment variable QUORIX_MEMORY_LIMIT says (such as 4G or 1536M).\n"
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
            return Status::failure("cannot read the recipe " + shownFileName(recipe) + ": " +
                                   read.message());
        }
        text.assign(bytes.begin(), bytes.end());
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to read the recipe");
    }
    return Status::success();
}

}  // namespace

Status parseArguments(const std::vector<std::string>& args, Arguments& parsed) {
    Arguments a;
    bool haveRecipe = false;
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
        } else if (haveRecipe) {
            return Status::failure("only one recipe can be given, got " + shownFileName(a.recipe) +
                                   " and " + shownText(arg));
        } else {
            a.recipe = arg;
            haveRecipe = true;
        }
    }
    if (!a.help && !a.version) {
        if (!haveRecipe)
            return Status::failure("no recipe given");
        if (a.recipe.empty())
            return Status::failure("the recipe's file name is empty");
        if (!a.border && !a.output)
            return Status::failure("--no-border applies only with -o");
        if (a.transparent && !a.output)
            return Status::failure("--transparent applies only with -o");
        if (a.output) {
            if (const auto problem = saveTargetProblem("-o", *a.output, a.transparent))
                return Status::failure(*problem);
        }
    }
    parsed = std::move(a);
    return Status::success();
}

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
        out << kProgram << ' ' << QUORIX_VERSION << '\n';
        return kExitSuccess;
    }

    std::int64_t limit = 0;
    if (std::string problem; !memoryLimitFromEnvironment(limit, problem))
        err << kProgram << ": " << problem << '\n';
    if (std::string problem; (threadCountFromEnvironment(problem), !problem.empty()))
        err << kProgram << ": " << problem << '\n';

    const std::string recipeName = a.recipe == "-" ? "<stdin>" : shownFileName(a.recipe);
    std::string text;
    if (const Status s = readRecipeText(a.recipe, in, text); !s.ok()) {
        err << kProgram << ": " << s.message() << '\n';
        return kExitUsage;
    }
    Recipe recipe;
    if (const Status s = parseRecipe(text, recipe); !s.ok()) {
        err << kProgram << ": " << recipeName << ": " << s.message() << '\n';
        return kExitUsage;
    }

    RunOptions options;
    options.scale = a.scale;
    if (a.recipe != "-")
        options.baseFolder = std::filesystem::path(a.recipe).parent_path();
    RecipeRunner runner(std::move(options));
    if (const std::optional<StepFailure> failed = runner.run(recipe)) {
        err << kProgram << ": " << recipeName << ": step " << failed->index << " ("
            << opName(recipe.steps[failed->index]) << "): " << failed->reason << '\n';
        return kExitStepFailed;
    }
    if (a.output) {
        if (const Status s = runner.save(*a.output, a.border, a.transparent); !s.ok()) {
            err << kProgram << ": -o: " << s.message() << '\n';
            return kExitStepFailed;
        }
    }
    return kExitSuccess;
}

}  // namespace quorix::cli
