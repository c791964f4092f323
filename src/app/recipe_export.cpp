/*
 * Writes a recipe journal to a JSON file and, when the journal starts from a picture held in
 * memory, writes that picture as a PNG beside it. writeRecipeFiles checks the extension, makes the
 * path absolute and normal, encodes the picture, chooses its file name and builds the recipe text
 * before anything is written. The picture is written before the recipe, so the recipe never names
 * a file that is not yet there. If the recipe write fails, a picture created by this call is
 * removed. Failures come back as a FailureReport and success as nullopt.
 */
#include "app/recipe_export.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <system_error>

#include "codecs/file_io.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "document/document.h"

namespace quorix {

namespace {

// The picture from memory as a PNG that reads back as it was placed: 8-bit RGB when it has no
// alpha, RGBA otherwise.
Status encodeJournalPicture(const JournalPicture& picture, std::vector<std::uint8_t>& bytes) {
    const Image& image = picture.image;
    // An alpha plane that is not the image's size (an empty one, for example) means the picture
    // has no alpha, and it is encoded as plain RGB.
    if (!picture.alpha.sameSize(image.width(), image.height()))
        return encodePng(image, bytes);
    return encodePng(
        image.width(), image.height(),
        [&picture](int y, std::uint8_t* out) {
            // Each three-byte colour pixel is copied in its stored order and followed by its alpha
            // byte, giving four bytes per pixel, which the Bgra row format tells the encoder how
            // to read.
            const std::uint8_t* colour = picture.image.row(y);
            const std::uint8_t* alpha = picture.alpha.row(y);
            for (int x = 0; x < picture.image.width(); ++x, colour += 3, out += 4) {
                out[0] = colour[0];
                out[1] = colour[1];
                out[2] = colour[2];
                out[3] = alpha[x];
            }
        },
        RowFormat::Bgra, bytes);
}

bool pathExists(const std::string& path) {
    struct stat info {};
    // lstat rather than stat, so a dangling symbolic link counts as taken and nothing is written
    // through it.
    return ::lstat(path.c_str(), &info) == 0;
}

// The file beside the recipe for a picture from memory: the first of "<stem>-pasted.png",
// "<stem>-pasted-2.png", ... that is free or already holds exactly `bytes` (`existing` then
// says so). Empty when none of the first thousand is.
std::string pictureFileBeside(const std::filesystem::path& recipe,
                              const std::vector<std::uint8_t>& bytes, bool& existing) {
    const std::string stem = recipe.stem().string();
    // For "photo.json", n = 1 gives "photo-pasted.png" and n = 2 gives "photo-pasted-2.png".
    for (int n = 1; n <= 1000; ++n) {
        std::string name = stem;
        name.append("-pasted");
        if (n > 1)
            name.append(1, '-').append(std::to_string(n));
        name.append(".png");
        const std::filesystem::path candidate = recipe.parent_path() / name;
        if (candidate == recipe)
            continue;
        if (!pathExists(candidate.string())) {
            existing = false;
            return name;
        }
        std::vector<std::uint8_t> held;
        // With the encoded size as the read limit, a file is reused only when its bytes equal the
        // encoded picture exactly; anything else moves on to the next number.
        if (readFile(candidate.string(), held, bytes.size()).ok() && held == bytes) {
            existing = true;
            return name;
        }
    }
    return std::string();
}

Failure failureFor(RecipeProblem problem) {
    switch (problem) {
        case RecipeProblem::TextureWithoutFile:
            return Failure::RecipeTextureWithoutFile;
        case RecipeProblem::NameNotText:
            return Failure::RecipeNameNotText;
        case RecipeProblem::ShapeOutOfRange:
            return Failure::RecipeShapeOutOfRange;
        case RecipeProblem::TooLarge:
            return Failure::RecipeTooLarge;
        case RecipeProblem::Incomplete:
        // None and Incomplete both fall through to the generic incomplete-recipe failure.
        case RecipeProblem::None:
            break;
    }
    return Failure::RecipeIncomplete;
}

// A step the recipe could not keep, in the journal's words.
Problem unexplained(std::string detail) {
    Problem problem;
    problem.detail = std::move(detail);
    return problem;
}

}  // namespace

std::optional<FailureReport> writeRecipeFiles(const RecipeJournal& journal,
                                              const std::string& path) {
    namespace fs = std::filesystem;
    // The extension is checked before the filesystem is touched, and the refusal names only the
    // file name part.
    if (lowerExtension(path) != ".json") {
        return FailureReport{Failure::RecipeNameNotJson, refusedName(fileNamePart(path))};
    }
    try {
        std::error_code error;
        fs::path recipe = fs::absolute(path, error);
        // A path with no file name part cannot name a recipe; error.value() is 0 when absolute
        // itself succeeded.
        if (error || recipe.filename().empty()) {
            return FailureReport{Failure::WriteFailed,
                                 systemProblem(FileAction::Write, path, error.value())};
        }
        // Normalising removes "." and ".." parts, so the candidate comparison and parent_path work
        // on one form of the path.
        recipe = recipe.lexically_normal();

        // A picture from memory is written beside the recipe, under a name no other file has.
        std::vector<std::uint8_t> picture;
        std::string pictureName;
        bool pictureExists = false;
        const JournalStart& start = journal.start();
        // Only a picture start that holds a picture produces a PNG; otherwise pictureName stays
        // empty for recipeFromJournal.
        if (start.kind == JournalStart::Kind::Picture && start.picture) {
            const Status encoded = encodeJournalPicture(*start.picture, picture);
            if (!encoded.ok()) {
                return FailureReport{Failure::WriteFailed, encoded.problem()};
            }
            pictureName = pictureFileBeside(recipe, picture, pictureExists);
            if (pictureName.empty()) {
                return FailureReport{
                    Failure::WriteFailed,
                    problemOf(ProblemKind::NoFreeName).about(FileAction::Write, recipe.string())};
            }
        }

        // The text is built before any file is written, so a recipe problem leaves the disk
        // untouched.
        const RecipeText text =
            recipeFromJournal(journal, recipe.parent_path().string(), pictureName);
        if (text.problem != RecipeProblem::None) {
            const Failure failure = failureFor(text.problem);
            // Name problems report the refused name, and every other problem reports the journal's
            // detail.
            return FailureReport{failure, failure == Failure::RecipeNameNotText
                                              ? refusedName(text.detail)
                                              : unexplained(text.detail)};
        }

        const std::string picturePath = (recipe.parent_path() / pictureName).string();
        // A reused identical file is left as it is; only a new picture is written, and it must not
        // already exist.
        if (!pictureName.empty() && !pictureExists) {
            const Status written = writeNewFileAtomically(picturePath, picture);
            if (!written.ok()) {
                return FailureReport{Failure::WriteFailed, written.problem()};
            }
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.json.data());
        const Status written = writeFileAtomically(recipe.string(), {bytes, text.json.size()});
        if (!written.ok()) {
            // The picture written for this recipe goes with it.
            if (!pictureName.empty() && !pictureExists)
                ::unlink(picturePath.c_str());
            return FailureReport{Failure::WriteFailed, written.problem()};
        }
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return FailureReport{Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory)};
    }
}

}  // namespace quorix
