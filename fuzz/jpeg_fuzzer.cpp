// Any bytes given to the JPEG decoder give a whole image or a failure, never an exit or a crash.
// An image it accepts can be measured and recoloured as a texture. Images are capped at 4 MiB
// here: a few hundred bytes can describe a picture up to the full bound, and decoding that on
// every try would stall the search without reaching new code.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "codecs/jpeg.h"
#include "texture/texture_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    quorix::Image image;
    if (!quorix::decodeJpeg(std::span(data, size), image, std::int64_t{4} << 20).ok()) {
        if (!image.empty())
            std::abort();
        return 0;
    }
    if (image.empty())
        std::abort();  // zero-sized images are refused
    quorix::RenderSettings settings;
    quorix::TextureStore store(settings);
    store.placeTexture(image);
    store.SetColorizeTexture(true);
    store.SetSurfaceColor(quorix::makeColor(data[0 % size], 7, 200));
    return 0;
}
