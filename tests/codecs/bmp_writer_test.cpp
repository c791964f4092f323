/*
 * Checks the 24-bit BMP encoder over a set of sizes. Each pattern image must decode back to the
 * same pixels. The 54 header bytes must match field by field, and the rows must be stored
 * bottom-up in blue-green-red order with zeroed padding. The file functions must read back exactly
 * what encodeBmp gives, refuse empty images without touching an existing file, and name both the
 * path and the system's reason when a folder is missing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codec_test_support.h"
#include "codecs/bmp.h"

namespace quorix {
namespace {

using test::sameImage;

// Reads a little-endian 16-bit field at byte offset `at`: bytes 0x36 and 0x00 give 54. The caller
// must keep at + 1 inside the vector.
std::uint32_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
// Builds a 32-bit little-endian field from two 16-bit halves, with the half at at + 2 shifted into
// the high bits.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return u16(b, at) | (u16(b, at + 2) << 16);
}

// One parameterised case. Its width and height also make up the test's name, such as 257x3.
struct Size {
    int width;
    int height;
};

class BmpRoundTripTest : public ::testing::TestWithParam<Size> {};

TEST_P(BmpRoundTripTest, EncodeThenDecodeGivesTheSameImage) {
    const auto [width, height] = GetParam();
    // The seed differs for each listed size. For example, 2 x 3 gives 2 * 31 + 3 = 65 and 64 x 64
    // gives 2048.
    const Image image =
        test::patternImage(width, height, static_cast<unsigned>(width * 31 + height));
    const std::vector<std::uint8_t> file = encodeBmp(image);
    Image decoded;
    const Status status = decodeBmp(file, decoded);
    // ASSERT ends the test on a failed decode, so sameImage is never reached with that result, and
    // the status message is printed.
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(sameImage(image, decoded));
}

TEST_P(BmpRoundTripTest, HeaderFieldsAndLayoutAreRight) {
    const auto [width, height] = GetParam();
    const Image image = test::patternImage(width, height);
    const std::vector<std::uint8_t> file = encodeBmp(image);
    // Each row of 3 bytes per pixel is rounded up to a multiple of 4. Width 5 gives 15 rounded to
    // 16, width 257 gives 771 rounded to 772, and width 4 stays at exactly 12.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t dataSize = stride * static_cast<std::size_t>(height);
    // The 14-byte file header and the 40-byte info header come first, followed directly by the
    // rows with no palette. For 5 x 5 that is 54 + 16 * 5 = 134 bytes.
    ASSERT_EQ(file.size(), 54 + dataSize);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(u32(file, 2), file.size());  // bfSize
    EXPECT_EQ(u32(file, 6), 0u);           // reserved
    EXPECT_EQ(u32(file, 10), 54u);         // bfOffBits
    EXPECT_EQ(u32(file, 14), 40u);         // biSize
    EXPECT_EQ(u32(file, 18), static_cast<std::uint32_t>(width));
    EXPECT_EQ(u32(file, 22), static_cast<std::uint32_t>(height));  // positive: bottom-up
    EXPECT_EQ(u16(file, 26), 1u);                                  // planes
    EXPECT_EQ(u16(file, 28), 24u);                                 // bits per pixel
    EXPECT_EQ(u32(file, 30), 0u);                                  // BI_RGB
    EXPECT_EQ(u32(file, 34), dataSize);                            // biSizeImage
    EXPECT_EQ(u32(file, 38), 3780u);  // 96 dots per inch in pixels per metre
    EXPECT_EQ(u32(file, 42), 3780u);
    EXPECT_EQ(u32(file, 46), 0u);  // colours used
    EXPECT_EQ(u32(file, 50), 0u);  // colours important
    // The first stored row is the bottom one, blue first, and padding bytes are zero.
    for (int y = 0; y < height; ++y) {
        // Image row y lives in stored row height - 1 - y. With height 3, the top row y = 0 starts
        // at byte 54 + 2 * stride.
        const std::uint8_t* stored =
            file.data() + 54 + stride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const ColorWord c = image.pixel(x, y);
            ASSERT_EQ(stored[3 * x], blueOf(c)) << x << ", " << y;
            ASSERT_EQ(stored[3 * x + 1], greenOf(c)) << x << ", " << y;
            ASSERT_EQ(stored[3 * x + 2], redOf(c)) << x << ", " << y;
        }
        // Bytes from width * 3 up to the stride are padding. There are none when width * 3 is
        // already a multiple of 4, as for widths 4 and 64.
        for (std::size_t i = static_cast<std::size_t>(width) * 3; i < stride; ++i) {
            EXPECT_EQ(stored[i], 0) << "padding of row " << y;
        }
    }
}

// The widths cover every padding amount: 4 and 64 need none, 1, 5 and 257 need one byte, 2 needs
// two and 3 needs three.
INSTANTIATE_TEST_SUITE_P(Sizes, BmpRoundTripTest,
                         ::testing::Values(Size{1, 1}, Size{1, 4}, Size{2, 3}, Size{3, 2},
                                           Size{4, 2}, Size{5, 5}, Size{257, 3}, Size{64, 64}),
                         [](const auto& test) {
                             // Names each instance width x height, such as 64x64, so a failure
                             // shows which size broke.
                             return std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

TEST(BmpFileWrite, WritesAndReadsBack) {
    test::TempDir dir;
    const Image image = test::patternImage(7, 5);
    // The extension does not matter.
    const std::string path = dir.file("button.png");
    const Status written = writeBmpFile(path, image);
    ASSERT_TRUE(written.ok()) << written.message();
    // The file on disk must hold exactly the bytes encodeBmp returns, so writing adds nothing of
    // its own.
    EXPECT_EQ(test::readBytes(path), encodeBmp(image));
    Image decoded;
    const Status read = readBmpFile(path, decoded);
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_TRUE(sameImage(image, decoded));
}

TEST(BmpFileWrite, EmptyImagesAreRefusedAndNothingIsWritten) {
    test::TempDir dir;
    const std::string path = dir.file("empty.bmp");
    // An existing three-byte file lets the test see that no refused write truncated or replaced
    // it.
    test::writeBytes(path, {1, 2, 3});
    for (const Size size : {Size{0, 0}, Size{0, 5}, Size{5, 0}}) {
        // A non-grey fill: Image's grey fast path hands a null pointer to memset for empty
        // sizes, which the sanitizers stop.
        const Image image(size.width, size.height, makeColor(1, 2, 3));
        // Encoding alone gives the headers of an image without pixels, which no reader accepts.
        const std::vector<std::uint8_t> headers = encodeBmp(image);
        // Only the two headers remain, because a zero width gives a zero stride and a zero height
        // gives zero rows.
        EXPECT_EQ(headers.size(), 54u);
        Image decoded;
        EXPECT_FALSE(decodeBmp(headers, decoded).ok());
        const Status status = writeBmpFile(path, image);
        ASSERT_FALSE(status.ok());
        // The refusal must say the image is empty and must name the path it was asked to write.
        EXPECT_NE(status.message().find("empty"), std::string::npos) << status.message();
        EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
    }
    EXPECT_EQ(test::readBytes(path), (std::vector<std::uint8_t>{1, 2, 3}));
    // No temporary or other entry is left in the folder.
    EXPECT_EQ(dir.entries(), std::set<std::string>{"empty.bmp"});
}

TEST(BmpFileWrite, FailureReportsThePathAndTheSystemReason) {
    test::TempDir dir;
    const std::string path = dir.file("no-such-folder/out.bmp");
    const Status status = writeBmpFile(path, test::patternImage(2, 2));
    ASSERT_FALSE(status.ok());
    // The missing subfolder makes the write fail with ENOENT. Its strerror text must follow the
    // path in exactly this form.
    EXPECT_EQ(status.message(), "Cannot write " + path + ": " + std::strerror(ENOENT));
}

}  // namespace
}  // namespace quorix
