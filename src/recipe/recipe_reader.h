#pragma once

#include <string_view>

#include "base/status.h"
#include "recipe/steps.h"

namespace quorix {

// Parses and checks a whole recipe: strict JSON (no duplicate keys, comments or trailing text),
// the top-level object, every step's op, keys, types and ranges. On failure `recipe` is left
// as it was and the status names the step (counted from 0) and the key, as in
// "step 3 (shape): depth 1200 is out of range 0..999". The caller bounds the text's length
// (kMaxRecipeBytes); the reader's work and memory grow with it, never beyond.
Status parseRecipe(std::string_view text, Recipe& recipe);

}  // namespace quorix
