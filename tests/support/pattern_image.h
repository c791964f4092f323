#pragma once

#include "base/color.h"
#include "base/image.h"

namespace quorix::testing {

// The colour of pixel (x, y) of patternImage.
inline ColorWord patternColor(int x, int y, unsigned seed = 1) {
    const unsigned v =
        (static_cast<unsigned>(x) * 73u + static_cast<unsigned>(y) * 151u + seed * 29u) *
        2654435761u;
    return v >> 8;
}

// An image whose pixels all differ from their neighbours and whose corners differ from each
// other, from a simple seeded formula, so that a misplaced or misread pixel shows anywhere.
inline Image patternImage(int width, int height, unsigned seed = 1) {
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, patternColor(x, y, seed));
    }
    return image;
}

}  // namespace quorix::testing
