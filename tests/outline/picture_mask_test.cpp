/*
 * Checks that readPictureMask turns a PNG into an outline mask placed at the given left and top.
 * The alpha channel becomes the coverage, an opaque picture covers its whole rectangle, and an
 * unreadable file fails and leaves the mask untouched.
 */
#include "outline/picture_mask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/image.h"
#include "codecs/png.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

using testing::TempDir;

constexpr int kWidth = 5;
constexpr int kHeight = 3;
std::uint8_t alphaAt(int x, int y) {
    // The largest value, at (4, 2), is 4 × 60 + 2 × 7 = 254, so the cast never wraps.
    return static_cast<std::uint8_t>(x * 60 + y * 7);
}

TEST(PictureMask, AlphaIsTheCoverage) {
    TempDir dir;
    const std::string path = dir.file("alpha.png");
    ASSERT_TRUE(writePngFile(
                    path, kWidth, kHeight,
                    [](int y, std::uint8_t* out) {
                        for (int x = 0; x < kWidth; ++x) {
                            // With RowFormat::Bgra the bytes go blue, green, red, alpha; the
                            // colour is constant, so only alpha varies.
                            out[x * 4 + 0] = 10;
                            out[x * 4 + 1] = 20;
                            out[x * 4 + 2] = 30;
                            out[x * 4 + 3] = alphaAt(x, y);
                        }
                    },
                    RowFormat::Bgra)
                    .ok());
    OutlineMask mask;
    ASSERT_TRUE(readPictureMask(path, -4, 9, mask).ok());
    EXPECT_EQ(mask.left, -4);
    EXPECT_EQ(mask.top, 9);
    ASSERT_EQ(mask.width(), kWidth);
    ASSERT_EQ(mask.height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            EXPECT_EQ(mask.coverage.at(x, y), alphaAt(x, y)) << x << "," << y;
    }
}

TEST(PictureMask, OpaquePictureCoversItsWholeRectangle) {
    TempDir dir;
    const std::string path = dir.file("opaque.png");
    // Written from a plain Image, the picture comes back with coverage 255 in all 15 pixels.
    ASSERT_TRUE(writePngFile(path, Image(kWidth, kHeight, 0x123456)).ok());
    OutlineMask mask;
    ASSERT_TRUE(readPictureMask(path, 3, 4, mask).ok());
    EXPECT_EQ(mask.left, 3);
    EXPECT_EQ(mask.top, 4);
    EXPECT_EQ(mask.coverage, CoveragePlane(kWidth, kHeight, 255));
}

TEST(PictureMask, UnreadableFileFailsAndLeavesTheMask) {
    TempDir dir;
    OutlineMask mask;
    mask.left = 11;
    const Status s = readPictureMask(dir.file("missing.png"), 0, 0, mask);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.problem().kind, ProblemKind::SystemError);
    // The preset left of 11 survives, so the failed read wrote nothing into the mask.
    EXPECT_EQ(mask.left, 11);
}

}  // namespace
}  // namespace quorix
