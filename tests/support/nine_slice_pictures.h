#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "render/nine_slice.h"

namespace quorix::testing {

// A picture as rows of pixels of `channels` bytes each: 3 (blue, green, red) or 4 (and alpha).
struct Pixels {
    int width = 0;
    int height = 0;
    int channels = 3;
    std::vector<std::uint8_t> bytes;

    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (static_cast<std::size_t>(y) * width + x) * channels;
    }
    bool sameColumn(int a, int b) const {
        for (int y = 0; y < height; ++y) {
            if (!std::equal(at(a, y), at(a, y) + channels, at(b, y)))
                return false;
        }
        return true;
    }
    bool sameRow(int a, int b) const {
        return std::equal(at(0, a), at(0, a) + width * channels, at(0, b));
    }
    friend bool operator==(const Pixels&, const Pixels&) = default;
};

// The picture stretched to width x height by repeating its first middle column and row between
// the insets: what a nine-slice user interface draws.
inline Pixels stretched(const Pixels& p, const NineSliceInsets& n, int width, int height) {
    auto source = [](int i, int before, int after, int size, int newSize) {
        if (i < before)
            return i;
        if (i >= newSize - after)
            return i - newSize + size;
        return before;
    };
    Pixels s{width, height, p.channels, {}};
    for (int y = 0; y < height; ++y) {
        const int sy = source(y, n.top, n.bottom, p.height, height);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* c = p.at(source(x, n.left, n.right, p.width, width), sy);
            s.bytes.insert(s.bytes.end(), c, c + p.channels);
        }
    }
    return s;
}

}  // namespace quorix::testing
