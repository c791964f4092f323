// Any bytes given to the WebP decoder give a whole image or a failure, never an exit or a crash.
// A picture it accepts has its alpha plane at the image's size or none. Images are capped at
// 4 MiB here: a few dozen bytes can describe a picture up to the largest WebP, and decoding that
// on every try would stall the search without reaching new code.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codecs/webp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorix::WebpPicture picture;
    if (!quorix::decodeWebp(std::span(data, size), picture, std::int64_t{4} << 20).ok()) {
        if (!picture.image.empty() || picture.alpha.width() != 0)
            std::abort();
        return 0;
    }
    const quorix::Image& image = picture.image;
    if (image.empty())
        std::abort();  // zero-sized images are refused
    const quorix::CoveragePlane& alpha = picture.alpha;
    if (alpha.width() != 0 && !alpha.sameSize(image.width(), image.height()))
        std::abort();
    return 0;
}
