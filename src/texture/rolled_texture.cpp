#include "texture/rolled_texture.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quorix {

Image rolledTexture(const Image& texture, int x, int y) {
    const int width = texture.width();
    const int height = texture.height();
    if (texture.empty())
        return texture;
    Image rolled(width, height, 0);
    // Texel (i, j) comes from ((i - x) mod width, (j - y) mod height): whole rows, each in two
    // pieces.
    const int shiftX = ((x % width) + width) % width;
    const int shiftY = ((y % height) + height) % height;
    const std::size_t tail = static_cast<std::size_t>(width - shiftX) * 3;
    const std::size_t head = static_cast<std::size_t>(shiftX) * 3;
    for (int j = 0; j < height; ++j) {
        const std::uint8_t* source = texture.row(((j - shiftY) % height + height) % height);
        std::uint8_t* out = rolled.row(j);
        std::memcpy(out, source + tail, head);
        std::memcpy(out + head, source, tail);
    }
    return rolled;
}

}  // namespace quorix
