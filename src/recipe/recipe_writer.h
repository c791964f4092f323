#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "recipe/steps.h"

namespace quorix {

// Why steps cannot be written as recipe text that reads back as the same steps.
enum class WriteProblem {
    None,
    NameNotText,  // a file name, a label's text or a font's name is empty, holds a NUL
                  // character or is not UTF-8 (a text or font name: or is too long; a text step
                  // with both or neither of font and fontFile: the font name is empty);
                  // `detail` is it
    OutOfRange,   // a shape's point, box, text size or setting lies beyond what a recipe holds; `detail` is the
                  // value (a setting's with its key before it, as in "depth 1200")
    TooLarge,     // the text would be longer than kMaxRecipeBytes; `detail` is that limit
    OutOfMemory,  // the text could not be had
};

struct WrittenRecipe {
    std::string text;  // empty unless problem is None
    WriteProblem problem = WriteProblem::None;
    std::string detail;
    std::size_t step = 0;  // the first step that could not be written (TooLarge: the step that
                           // went over the limit)
};

// The steps as recipe text that parseRecipe reads back as the same steps:
//
//   {"steps": [
//     {"op": "new", "background": "#808080"},
//     {"op": "shape", "from": [20, 30], "to": [80, 60], "depth": 7, ...}
//   ]}
//
// one step to a line. A text step writes text, its font, size, bold, italic and align, and
// font_fallback only when true; text, icon and mask steps write their placement, then their
// shape keys as a shape does. A shape writes every key of the shape parameter table in the table's
// order, `anchor` only when it is not at its initial value; a save step writes its switches only
// when they differ from the reader's defaults. Steps are checked as they are written, so the
// first one that cannot be written is the one reported; the text never grows past the limit.
// Throws nothing.
WrittenRecipe writeRecipe(std::span<const Step> steps);

}  // namespace quorix
