#pragma once

#include "base/coverage.h"

namespace quorix {

// A shape given only by how much of each pixel it covers (a text, an icon, a picture's alpha):
// `coverage`'s pixel (0, 0) lies at document pixel (left, top). Coverage 128 and above is inside.
struct OutlineMask {
    int left = 0;
    int top = 0;
    CoveragePlane coverage;

    int width() const { return coverage.width(); }
    int height() const { return coverage.height(); }
};

}  // namespace quorix
