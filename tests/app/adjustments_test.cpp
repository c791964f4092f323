/*
 * Checks the 40-byte Adjustments record. The tests cover the little-endian layout toBytes writes,
 * and overlay of values shorter than, exactly as long as and longer than the record. They also
 * check flags read as true from any nonzero byte and written back as 1, and reserved bytes carried
 * through unchanged.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/adjustments.h"

namespace quorix {
namespace {

TEST(Adjustments, LaysOutTheFortyBytesLittleEndian) {
    Adjustments a;
    a.WindowLeft = 96;
    // -2 in two's complement gives 0xFE followed by three 0xFF bytes.
    a.WindowTop = -2;
    // 268 = 256 + 12, so its bytes are 12, 1, 0, 0.
    a.WindowWidth = 268;
    // Four distinct bytes show the order: 0x01020304 is written as 4, 3, 2, 1, lowest byte first.
    a.WindowHeight = 0x01020304;
    a.ShapeLeft = 5;
    a.SurfaceTop = -1;
    a.ShapeVisible = true;
    a.BackSaveChecked = true;
    a.Reserved = {7, 8, 9};
    const auto b = a.toBytes();
    const std::array<std::uint8_t, 40> expected = {
        96, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 12,   1,    0,    0,    4, 3, 2, 1, 5, 0, 0, 0,
        0,  0, 0, 0, 0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 1, 7, 8, 9};
    EXPECT_EQ(b, expected);
}

TEST(Adjustments, ShortValuesReplaceOnlyTheirBytes) {
    Adjustments a;
    a.WindowWidth = -1;
    a.ShapeVisible = true;
    const std::vector<std::uint8_t> eight = {10, 0, 0, 0, 20, 0, 0, 0};
    // Eight bytes cover only the first two ints; the width's -1 and the flag set before stay as
    // they were.
    ASSERT_TRUE(a.overlay(eight));
    EXPECT_EQ(a.WindowLeft, 10);
    EXPECT_EQ(a.WindowTop, 20);
    EXPECT_EQ(a.WindowWidth, -1);
    EXPECT_TRUE(a.ShapeVisible);

    Adjustments b;
    b.WindowWidth = -1;
    const std::vector<std::uint8_t> sixteen = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    ASSERT_TRUE(b.overlay(sixteen));
    EXPECT_EQ(b.WindowWidth, 3);
    EXPECT_EQ(b.WindowHeight, 4);
    // Sixteen bytes reach only the four ints, so the flags keep their default false.
    EXPECT_FALSE(b.ShapeVisible);
    EXPECT_FALSE(b.MAAChecked);
}

TEST(Adjustments, RoundTripsReservedBytesAndReadsAnyNonZeroFlagAsTrue) {
    std::vector<std::uint8_t> stored(40, 0);
    // 0x80 and 2 are not 1, but any nonzero byte reads as true and is written back as 1.
    stored[32] = 0x80;
    stored[35] = 2;
    stored[37] = 0xAA;
    stored[38] = 0xBB;
    stored[39] = 0xCC;
    Adjustments a;
    ASSERT_TRUE(a.overlay(stored));
    EXPECT_TRUE(a.Maximized);
    EXPECT_TRUE(a.MAAChecked);
    const auto b = a.toBytes();
    EXPECT_EQ(b[32], 1);
    EXPECT_EQ(b[35], 1);
    EXPECT_EQ(b[37], 0xAA);
    EXPECT_EQ(b[38], 0xBB);
    EXPECT_EQ(b[39], 0xCC);
}

TEST(Adjustments, LongerValuesAreIgnored) {
    Adjustments a;
    a.WindowWidth = -1;
    const std::vector<std::uint8_t> tooLong(41, 1);
    // A 41-byte value is rejected whole: not even its first 40 bytes are taken.
    EXPECT_FALSE(a.overlay(tooLong));
    EXPECT_EQ(a.WindowWidth, -1);
    EXPECT_EQ(a.WindowLeft, 0);
}

}  // namespace
}  // namespace quorix
