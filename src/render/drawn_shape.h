#pragma once

#include "render/shape_parameters.h"

namespace quorix {

// One shape as it was asked for: a drag from (x1, y1) to (x2, y2) in document pixel
// coordinates with these parameters. The undo record of the shape keeps it, and the recipe
// journal and the nine-slice insets read it from there. A shape whose outline was a mask (a
// label, an icon, a picture's alpha) has `outline` set, and its points span the mask's box.
struct DrawnShape {
    ShapeParameters parameters;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    bool outline = false;

    friend bool operator==(const DrawnShape&, const DrawnShape&) = default;
};

}  // namespace quorix
