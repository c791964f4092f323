#pragma once

#include "base/rect.h"
#include "base/status.h"
#include "outline/outline_mask.h"
#include "outline/text_mask.h"
#include "recipe/steps.h"
#include "render/drawn_shape.h"

namespace quorix {

// The text renderer's label for a text step: its words, font, size and alignment as the step
// gives them, the font file named as the step names it.
TextLabel textLabelOf(const TextStep& step);

// Where a label or an icon placed "in the content" of a rectangle shape goes: the outline's box
// less the edge slope and the stroke's inward reach. Empty when the shape has no such content.
Rect contentBoxOf(const DrawnShape& shape);

// The mask of a step at the size it names: the label shaped and drawn, the icon drawn into its
// box (at a point, at the SVG's own size), the picture's alpha read. File names are used as they
// are. A placement in the content centres in `content`, which must then be given and have
// content. Fails with the source's message, leaving `mask` as it was.
Status outlineMaskOf(const OutlineStep& step, const Rect* content, OutlineMask& mask);

// The step placed at document pixel (x, y): a label's first baseline there (as its alignment
// says), an icon at its own size or a mask with its top-left pixel there.
OutlineStep placedAt(OutlineStep step, int x, int y);

// The step's shape parameters.
const ShapeParameters& parametersOf(const OutlineStep& step);
ShapeParameters& parametersOf(OutlineStep& step);

}  // namespace quorix
