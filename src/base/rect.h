#pragma once

#include <algorithm>
#include <cstdint>

namespace quorix {

// A half-open rectangle in pixel coordinates: columns Left .. Right - 1, rows Top .. Bottom - 1.
struct Rect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    constexpr std::int32_t width() const { return Right - Left; }
    constexpr std::int32_t height() const { return Bottom - Top; }
    // The document's test for content: something lies inside.
    constexpr bool hasContent() const { return Left < Right && Top < Bottom; }

    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

// The used rectangle of a document with nothing in it. Growing it by minimum and maximum
// needs no special case.
constexpr Rect kEmptyUsedRect{9999, 9999, -1, -1};

// Clips a block copied between two pictures, along one axis: its origins `from` (in the source,
// `limitFrom` long) and `to` (in the destination, `limitTo` long) move together, and `extent`
// shrinks so that the block lies inside both. An extent of 0 or less leaves nothing to copy.
constexpr void clipBlock(int& from, int& to, int& extent, int limitFrom, int limitTo) {
    if (from < 0) {
        to -= from;
        extent += from;
        from = 0;
    }
    if (to < 0) {
        from -= to;
        extent += to;
        to = 0;
    }
    extent = std::min({extent, limitFrom - from, limitTo - to});
}

}  // namespace quorix
