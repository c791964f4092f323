#pragma once

#include "render/shape_parameters.h"

namespace quorix {

// One shape as it was asked for: a drag from (x1, y1) to (x2, y2) in document pixel
// coordinates with these parameters. The undo record of the shape keeps it, and the recipe
// journal and the nine-slice insets read it from there.
struct DrawnShape {
    ShapeParameters parameters;
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;

    friend bool operator==(const DrawnShape&, const DrawnShape&) = default;
};

}  // namespace quorix
