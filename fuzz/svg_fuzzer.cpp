// Any bytes given as an SVG icon give a mask of the box's size or a failure that leaves the mask
// as it was, never a crash. The box is small (48 x 40) so that each try is quick; the drawing
// work depends on the box, not on the canvas the bytes declare.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "outline/svg_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorix::OutlineMask mask;
    mask.left = -1;
    const quorix::Rect box{3, 5, 51, 45};
    if (!quorix::renderSvgMaskFromData(std::span(data, size), box, mask).ok()) {
        if (mask.left != -1 || mask.width() != 0)
            std::abort();
        return 0;
    }
    if (mask.left != box.Left || mask.top != box.Top || mask.width() != box.width() ||
        mask.height() != box.height())
        std::abort();
    return 0;
}
