/*
 * Converts the 40-byte settings record to and from its stored form. toBytes lays out eight
 * little-endian integers at offsets 0 to 31, five flag bytes at 32 to 36 and the three reserved
 * bytes at 37 to 39; overlay reads that same layout back.
 */
#include "app/adjustments.h"

#include <algorithm>

namespace quorix {

namespace {

// Writes v least significant byte first; for example -2 is stored as fe ff ff ff.
void putInt(std::uint8_t* p, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

std::int32_t getInt(const std::uint8_t* p) {
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}

}  // namespace

std::array<std::uint8_t, Adjustments::kSize> Adjustments::toBytes() const {
    std::array<std::uint8_t, kSize> b{};
    const std::int32_t ints[] = {WindowLeft, WindowTop, WindowWidth, WindowHeight,
                                 ShapeLeft,  ShapeTop,  SurfaceLeft, SurfaceTop};
    for (std::size_t i = 0; i < 8; ++i)
        putInt(&b[4 * i], ints[i]);
    b[32] = Maximized ? 1 : 0;
    b[33] = ShapeVisible ? 1 : 0;
    b[34] = SurfaceVisible ? 1 : 0;
    b[35] = MAAChecked ? 1 : 0;
    b[36] = BackSaveChecked ? 1 : 0;
    std::copy(Reserved.begin(), Reserved.end(), b.begin() + 37);
    return b;
}

bool Adjustments::overlay(std::span<const std::uint8_t> stored) {
    if (stored.size() > kSize)
        return false;
    // Starting from the current fields is what lets a short value change only its front: a 10-byte
    // value replaces WindowLeft, WindowTop and the low two bytes of WindowWidth, and every later
    // byte keeps its old value.
    std::array<std::uint8_t, kSize> b = toBytes();
    std::copy(stored.begin(), stored.end(), b.begin());
    std::int32_t* ints[] = {&WindowLeft, &WindowTop, &WindowWidth, &WindowHeight,
                            &ShapeLeft,  &ShapeTop,  &SurfaceLeft, &SurfaceTop};
    for (std::size_t i = 0; i < 8; ++i)
        *ints[i] = getInt(&b[4 * i]);
    Maximized = b[32] != 0;
    ShapeVisible = b[33] != 0;
    SurfaceVisible = b[34] != 0;
    MAAChecked = b[35] != 0;
    BackSaveChecked = b[36] != 0;
    std::copy(b.begin() + 37, b.end(), Reserved.begin());
    return true;
}

}  // namespace quorix
