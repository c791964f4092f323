#pragma once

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

}  // namespace quorix
