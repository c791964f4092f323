#pragma once

#include <cstdint>

namespace quorix {

// A 24-bit colour word with red in the low byte: 0xC0A080 is red 128, green 160, blue 192.
using ColorWord = std::uint32_t;

constexpr ColorWord makeColor(int red, int green, int blue) {
    return static_cast<ColorWord>((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}
constexpr int redOf(ColorWord c) {
    return static_cast<int>(c & 0xFF);
}
constexpr int greenOf(ColorWord c) {
    return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int blueOf(ColorWord c) {
    return static_cast<int>((c >> 16) & 0xFF);
}

}  // namespace quorix
