#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "cli/platform_outputs.h"

namespace quorix::cli {

// Exit statuses of quorix-render.
constexpr int kExitSuccess = 0;
constexpr int kExitStepFailed = 1;  // a step (or the final -o save) failed
constexpr int kExitUsage = 2;       // bad arguments or a recipe not of the format; nothing written

// The arguments of one run:
// quorix-render RECIPE... [-o OUT] [--no-border] [--transparent] [--scale N] [--scales LIST]
// [--sheet] [--nine-slice].
struct Arguments {
    // In the order given; "-" (standard input) at most once. The options apply to each recipe
    // alike; -o only to a single one.
    std::vector<std::string> recipes;
    std::optional<std::string> output;
    bool border = true;
    bool transparent = false;
    int scale = 1;
    // --scales: one run per scale, in quarters (6 is 1.5x), the files of scale S other than 1
    // named "@Sx" ("@1.5x", "@2x"); empty without the option.
    std::vector<int> scales;
    // --sheet: the states of a state set as one sprite sheet per save.
    bool sheet = false;
    // --padding, --extrude: pixels between a sheet's frames and at its edges, and how many of
    // them repeat the frames' edge pixels (extrude <= padding <= kMaxSheetPadding).
    int padding = 0;
    int extrude = 0;
    bool nineSlice = false;  // with -o: the nine-slice insets too
    // --android, --ios, --css, --manifest.
    PlatformOptions platform;
    bool help = false;
    bool version = false;
};

// Parses the arguments after the program name. On failure the status describes the usage
// error.
Status parseArguments(const std::vector<std::string>& args, Arguments& parsed);

// The whole program: reads and checks the recipes, runs them and writes the output, reporting
// to `out` (help, version) and `err` (every error, prefixed "quorix-render: "). Returns the exit
// status; for several recipes the worst of theirs (see runRecipes in command_line.cpp).
int runCommandLine(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace quorix::cli
