// Any bytes given to the BMP reader give a whole image or a failure, never a crash; an image it
// accepts is written and read back unchanged. Images are capped at 1 MiB here: a few bytes of
// run-length data can describe an image up to the full bound, and allocating that on every try
// would slow the search a hundredfold without reaching new code.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codecs/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorix::Image image;
    if (!quorix::decodeBmp(std::span(data, size), image, std::int64_t{1} << 20).ok()) {
        if (!image.empty())
            std::abort();  // a failure leaves the output untouched
        return 0;
    }
    if (image.empty())
        return 0;
    quorix::Image again;
    if (!quorix::decodeBmp(quorix::encodeBmp(image), again).ok() || !(again == image))
        std::abort();
    return 0;
}
