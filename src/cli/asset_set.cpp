/*
 * Works out the name of every file the runs of a recipe would write, and refuses clashes before
 * anything is written. withSuffix and plannedFileName build a run's file name from a base name and
 * that run's scale and state suffix. fileIdentity reduces a name to one resolved path, so that
 * "..", relative folders and symbolic links to one file all give the same map key. Each check
 * fills a std::map keyed by that identity, in which emplace keeps the first writer or reader. On
 * the first clash it returns a failure naming both sides, and it turns std::bad_alloc into a
 * failure Status.
 */
#include "cli/asset_set.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "base/shown_text.h"
#include "recipe/steps.h"

namespace quorix::cli {

// Converts the whole scale into the quarter units that assetSuffixForQuarters takes, so whole and
// fractional scales are named by one function.
std::string assetSuffix(const std::string& state, int scale, bool nameScale) {
    return assetSuffixForQuarters(state, scale * kQuartersPerUnit, nameScale);
}

// The suffix goes before the extension of the last path component only, so a dot in a folder name
// is never used.
std::string withSuffix(const std::string& file, const std::string& suffix) {
    const std::size_t slash = file.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // For "art/b.9.png", nameStart is 4 and the last dot is at 7; the ".9" check moves it to 5,
    // giving "art/b" + suffix + ".9.png".
    std::size_t dot = file.find_last_of('.');
    // A nine-patch's ".9" belongs to its extension: "b.9.png" becomes "b@2x.9.png".
    if (dot != std::string::npos && dot >= nameStart + 3 && file.compare(dot - 2, 2, ".9") == 0)
        dot -= 2;
    // Save names always end in an extension; a name without one takes the suffix at its end.
    const std::size_t at = dot == std::string::npos || dot < nameStart ? file.size() : dot;
    // Example: a name "v1.2/button" has its last dot before nameStart, so "@2x" goes at the end:
    // "v1.2/button@2x".
    return file.substr(0, at) + suffix + file.substr(at);
}

std::string plannedFileName(const BaseTarget& target, const std::string& suffix) {
    const std::string file = withSuffix(target.file, suffix);
    if (target.extension.empty())
        return file;
    return std::filesystem::path(file).replace_extension(target.extension).string();
}

namespace {

// The file a name stands for when it is written or read: the folders resolved as they exist,
// "." and ".." taken out, and a symbolic link at the end followed to the name it points to,
// link after link, whether or not that name exists yet (a write through a dangling link
// creates its target). A relative link is taken from the link's own folder.
std::string fileIdentity(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    // If the absolute path cannot be formed, the name is used as given, so a comparison still
    // takes place instead of failing.
    fs::path path = fs::absolute(file, error);
    if (error)
        path = file;
    constexpr int kMaxLinks = 40;  // as the system's own limit
    // Each pass resolves one link at the end of the path, for at most kMaxLinks + 1 passes.
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        const fs::path name = path.filename();
        if (name.empty() || name == "." || name == "..") {
            // A folder's name: nothing is written there, it only needs to compare equal.
            const fs::path folder = fs::weakly_canonical(path, error);
            return (error ? path.lexically_normal() : folder).string();
        }
        // weakly_canonical resolves links in the part of the folder that exists and normalises the
        // rest lexically, so a folder not yet made still compares equal.
        fs::path folder = fs::weakly_canonical(path.parent_path(), error);
        if (error)
            folder = path.parent_path().lexically_normal();
        path = folder / name;
        // symlink_status looks at the link itself rather than its target; a name that does not
        // exist is not a link and ends the loop.
        const fs::file_status status = fs::symlink_status(path, error);
        if (error || !fs::is_symlink(status))
            break;
        const fs::path target = fs::read_symlink(path, error);
        if (error || target.empty())
            break;
        // A relative target is joined to the link's own folder; the next pass then canonicalises
        // that folder in turn.
        path = target.is_absolute() ? target : folder / target;
    }
    // A loop of links ends here as far as it was followed; writing through it fails anyway.
    return path.lexically_normal().string();
}

}  // namespace

// Runs are the outer loop, so the first writer stored for a name is the one from the earliest run,
// and the message names it first.
Status checkTargetCollisions(const std::vector<BaseTarget>& targets,
                             const std::vector<RunVariant>& variants) {
    struct Writer {
        std::size_t target;
        std::size_t variant;
    };
    try {
        std::map<std::string, Writer> written;
        for (std::size_t v = 0; v < variants.size(); ++v) {
            for (std::size_t t = 0; t < targets.size(); ++t) {
                const std::string file = plannedFileName(targets[t], variants[v].suffix);
                const auto [it, added] = written.emplace(fileIdentity(file), Writer{t, v});
                if (added || it->second.variant == v)
                    continue;
                const Writer& first = it->second;
                return Status::failure(
                    shownFileName(file) + " would be written by " + targets[first.target].writer +
                    " for " + variants[first.variant].name + " and by " + targets[t].writer +
                    " for " + variants[v].name +
                    ": no run replaces the picture of another scale or state; rename one");
            }
        }
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to check the output names");
    }
    return Status::success();
}

Status checkReadsAgainstWrites(const std::vector<BaseTarget>& targets,
                               const std::vector<RunVariant>& variants,
                               const std::vector<ReadSource>& sources) {
    try {
        std::map<std::string, std::size_t> read;
        // When several steps read the same file, emplace keeps the first reader, and that one is
        // named in the message.
        for (std::size_t r = 0; r < sources.size(); ++r)
            read.emplace(fileIdentity(sources[r].file), r);
        // With no reads there is nothing to compare, so the planned names are not worked out.
        if (read.empty())
            return Status::success();
        for (const RunVariant& variant : variants) {
            for (const BaseTarget& target : targets) {
                const std::string file = plannedFileName(target, variant.suffix);
                const auto it = read.find(fileIdentity(file));
                if (it == read.end())
                    continue;
                return Status::failure(
                    shownFileName(file) + " would be written by " + target.writer + " for " +
                    variant.name + " and is read by " + sources[it->second].reader +
                    ": every state and scale starts from the same files, so none may write a "
                    "file that a run reads; rename one");
            }
        }
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to check the file names");
    }
    return Status::success();
}

Status checkPlannedFiles(const std::vector<PlannedFile>& files,
                         const std::vector<ReadSource>& sources) {
    try {
        std::map<std::string, std::size_t> written;
        for (std::size_t f = 0; f < files.size(); ++f) {
            const PlannedFile& file = files[f];
            // `first` is read after the emplace; when the name is new it is this same file, and
            // the check below skips it.
            const auto [it, added] = written.emplace(fileIdentity(file.file), f);
            const PlannedFile& first = files[it->second];
            // Within one run, a name may repeat only for the same source; two different sources in
            // one run get the "two pictures" message instead.
            if (added || (first.run == file.run && first.source == file.source))
                continue;
            const std::string reason =
                first.run == file.run
                    ? ": two pictures cannot share one file; rename one"
                    : ": no run replaces the picture of another scale or state; rename one";
            return Status::failure(shownFileName(file.file) + " would be written by " +
                                   first.writer + " for " + first.runName + " and by " +
                                   file.writer + " for " + file.runName + reason);
        }
        // Reads are compared against every planned file, including those that are written once
        // after all runs.
        for (const ReadSource& source : sources) {
            const auto it = written.find(fileIdentity(source.file));
            if (it == written.end())
                continue;
            const PlannedFile& writer = files[it->second];
            return Status::failure(
                shownFileName(writer.file) + " would be written by " + writer.writer + " for " +
                writer.runName + " and is read by " + source.reader +
                ": every state and scale starts from the same files, so none may write a file "
                "that a run reads; rename one");
        }
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to check the output names");
    }
    return Status::success();
}

Status checkRecipesApart(const std::vector<RecipeFiles>& recipes) {
    struct Writer {
        std::size_t recipe;
        // Points into recipes[r].writes, which stays valid because `recipes` is not changed during
        // the call.
        const PlannedFile* file;
    };
    try {
        std::map<std::string, Writer> written;
        for (std::size_t r = 0; r < recipes.size(); ++r) {
            for (const PlannedFile& file : recipes[r].writes) {
                const auto [it, added] = written.emplace(fileIdentity(file.file), Writer{r, &file});
                // Repeats within one recipe are skipped here: checkPlannedFiles checks those.
                if (added || it->second.recipe == r)
                    continue;
                const Writer& first = it->second;
                return Status::failure(
                    shownFileName(file.file) + " would be written by " +
                    recipes[first.recipe].recipe + " (" + first.file->writer + ") and by " +
                    recipes[r].recipe + " (" + file.writer +
                    "): two recipes of one command cannot write one file; rename one");
            }
        }
        for (std::size_t r = 0; r < recipes.size(); ++r) {
            for (const ReadSource& source : recipes[r].reads) {
                const auto it = written.find(fileIdentity(source.file));
                // A recipe reading a file it writes itself is also left to checkPlannedFiles; only
                // reads across recipes fail here.
                if (it == written.end() || it->second.recipe == r)
                    continue;
                const Writer& writer = it->second;
                return Status::failure(
                    shownFileName(writer.file->file) + " would be written by " +
                    recipes[writer.recipe].recipe + " (" + writer.file->writer +
                    ") and is read by " + recipes[r].recipe + " (" + source.reader +
                    "): the recipes of one command run side by side, so none may write a file "
                    "that another reads; rename one");
            }
        }
    } catch (const std::bad_alloc&) {
        return Status::failure("there is not enough memory to check the output names");
    }
    return Status::success();
}

}  // namespace quorix::cli
