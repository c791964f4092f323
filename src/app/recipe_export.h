#pragma once

#include <optional>
#include <string>

#include "app/recipe_journal.h"
#include "app/user_interface.h"

namespace quorix {

// A failure and the problem to report with it.
struct FailureReport {
    Failure failure = Failure::Unexpected;
    Problem problem;
};

// The recipe export's file policy: writes `journal` as a recipe to `path`, which must end in
// ".json" (any letter case). A pasted picture is written beside it as "<recipe name>-pasted.png"
// (or, when that name holds another file, "-pasted-2.png", "-pasted-3.png", ...); a file that
// already holds exactly that picture is used as it is. File names are written relative to the
// recipe's folder where they can be. Gives the failure to report, with every file as it was, or
// nothing when both are written.
std::optional<FailureReport> writeRecipeFiles(const RecipeJournal& journal,
                                              const std::string& path);

}  // namespace quorix
