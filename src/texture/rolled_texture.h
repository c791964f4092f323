#pragma once

#include "base/image.h"

namespace quorix {

// `texture` shifted cyclically so that texel (0, 0) lands at (x, y) when it is tiled from the
// picture's origin: texel (i, j) of the result is texel ((i - x) mod width, (j - y) mod height).
// An empty texture comes back as it is. Throws std::bad_alloc when the copy's memory cannot be
// had.
Image rolledTexture(const Image& texture, int x, int y);

}  // namespace quorix
