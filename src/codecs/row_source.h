#pragma once

#include <cstdint>
#include <functional>

namespace quorix {

// A picture produced row by row: writes row y (0 is the top row) to `out` as width * 3 bytes of
// blue, green, red. Lets a writer stream a picture that is never held whole in memory.
using RowSource = std::function<void(int y, std::uint8_t* out)>;

// What a RowSource's rows hold: three bytes per pixel (blue, green, red), or four with an alpha
// byte after them (0 transparent .. 255 opaque, not premultiplied).
enum class RowFormat { Bgr, Bgra };

constexpr int bytesPerPixel(RowFormat format) {
    return format == RowFormat::Bgra ? 4 : 3;
}

}  // namespace quorix
