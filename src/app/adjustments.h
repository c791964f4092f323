#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace quorix {

// The 40-byte record of window placement and options kept between runs. Integers are
// little-endian two's complement; flags one byte each (written 0 or 1, any non-zero byte reads as
// true). Positions and sizes are outer bounds, frame included.
struct Adjustments {
    static constexpr std::size_t kSize = 40;

    std::int32_t WindowLeft = 0;
    std::int32_t WindowTop = 0;
    std::int32_t WindowWidth = 0;  // negative: no placement was stored
    std::int32_t WindowHeight = 0;
    std::int32_t ShapeLeft = 0;
    std::int32_t ShapeTop = 0;
    std::int32_t SurfaceLeft = 0;
    std::int32_t SurfaceTop = 0;
    bool Maximized = false;
    bool ShapeVisible = false;
    bool SurfaceVisible = false;
    bool MAAChecked = false;
    bool BackSaveChecked = false;
    std::array<std::uint8_t, 3> Reserved{};  // kept exactly as read, never interpreted

    std::array<std::uint8_t, kSize> toBytes() const;

    // Overlays a stored value on the record: a value of n < 40 bytes replaces only the first n
    // bytes and the rest keeps its contents. A value longer than 40 bytes is not a record and is
    // ignored; returns false then.
    bool overlay(std::span<const std::uint8_t> stored);
};

}  // namespace quorix
