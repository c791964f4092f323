// Any bytes given as a font file draw a short label (Latin, Arabic to be joined, Chinese, two
// lines, fallback glyphs allowed) into a mask no larger than the limit, or fail leaving the mask
// as it was, never a crash.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "outline/text_mask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorix::TextLabel label;
    label.text = "Hg f\xC3\xA9\n\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xE4\xBF\x9D";
    label.size = 20;
    label.align = quorix::TextAlign::Center;
    label.allowFallback = true;
    quorix::OutlineMask mask;
    mask.left = -1;
    if (!quorix::renderTextMaskFromFontData(std::span(data, size), label,
                                            quorix::TextPlacement::at(100, 100), mask)
             .ok()) {
        if (mask.left != -1 || mask.width() != 0)
            std::abort();
        return 0;
    }
    if (mask.width() > quorix::kMaxTextMaskSide || mask.height() > quorix::kMaxTextMaskSide)
        std::abort();
    return 0;
}
