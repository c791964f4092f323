#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/memory_budget.h"
#include "base/status.h"
#include "cli/scale.h"

namespace quorix::cli {

// assetSuffixForQuarters for a whole scale: "@Nx" when `nameScale` and N > 1.
std::string assetSuffix(const std::string& state, int scale, bool nameScale);

// `file` with `suffix` inserted before the extension of its last path component:
// "art/button.png" with "-hover@2x" is "art/button-hover@2x.png"; a nine-patch keeps ".9" with
// its extension: "b.9.png" gives "b-hover@2x.9.png".
std::string withSuffix(const std::string& file, const std::string& suffix);

// A file one run of the recipe writes, before the suffixes of scale and state: a save step's
// name resolved against the recipe's folder, or -o.
struct BaseTarget {
    std::string file;
    std::string writer;  // "step 3 (save)", "-o"
    // Non-empty: the file written is named after the picture, its extension replaced by this
    // one once the suffix is in place ("b@2x.png" gives "b@2x.atlas.json").
    std::string extension;
};

// The file `target` names in a run with `suffix`.
std::string plannedFileName(const BaseTarget& target, const std::string& suffix);

// One run of the recipe: its suffix, and how it is named in messages ("scale 2", "state hover").
struct RunVariant {
    std::string suffix;
    std::string name;
};

// Works out the name of every file that every run writes and fails, naming both writers, when
// two runs would write the same file: as the same path, through "..", or through symbolic links
// to one file, whether or not that file exists yet. No run may replace another scale's or
// state's picture. Within one run a name may repeat: a later save replaces an earlier one as the
// recipe asks.
Status checkTargetCollisions(const std::vector<BaseTarget>& targets,
                             const std::vector<RunVariant>& variants);

// A file every run reads: an open or texture step's name resolved against the recipe's folder.
struct ReadSource {
    std::string file;
    std::string reader;  // "step 2 (texture)"
};

// Fails, naming the writer and the reader, when a file that any run writes (any target with any
// variant's suffix) is a file that the runs read, compared as checkTargetCollisions compares
// them: every state and scale must start from the same files.
Status checkReadsAgainstWrites(const std::vector<BaseTarget>& targets,
                               const std::vector<RunVariant>& variants,
                               const std::vector<ReadSource>& sources);

// One file that one run writes, named in full: for names that are not a target with a suffix.
struct PlannedFile {
    std::string file;
    std::string writer;   // "step 3 (save)", "-o", "--ios"
    std::size_t run = 0;  // which run writes it: files of one run may share a name...
    std::string runName;  // "state \"hover\" at scale 1.5"
    // ...when they are the same picture: empty, or the same source in both (a save's file); two
    // sources of one run sharing a name are refused.
    std::string source;
};

// checkTargetCollisions and checkReadsAgainstWrites over files named in full.
Status checkPlannedFiles(const std::vector<PlannedFile>& files,
                         const std::vector<ReadSource>& sources);

// The files of one recipe among several run by one command: every file its runs write (named in
// full, as for checkPlannedFiles) and every file they read, the recipe's own file included.
struct RecipeFiles {
    std::string recipe;  // as shown in messages
    std::vector<PlannedFile> writes;
    std::vector<ReadSource> reads;
};

// Fails, naming both recipes and their writers (or the writer and the reader), when two of the
// recipes would write one file, or one would write a file that another reads, compared as
// checkTargetCollisions compares them: the recipes run side by side, each as if alone. What a
// recipe writes and reads itself is checkPlannedFiles's concern.
Status checkRecipesApart(const std::vector<RecipeFiles>& recipes);

// One state's picture of one save, kept for a sprite sheet: width x height pixels of blue,
// green, red and alpha (255 throughout for an opaque save).
struct SheetFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t, BudgetAllocator<std::uint8_t>> bgra;
};

}  // namespace quorix::cli
