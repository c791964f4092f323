#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "codecs/png.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::sameImage;

std::uint32_t bigEndian32(const Bytes& b, std::size_t at) {
    return (static_cast<std::uint32_t>(b[at]) << 24) |
           (static_cast<std::uint32_t>(b[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

// The chunk types of a PNG file in order.
std::vector<std::string> chunkTypes(const Bytes& file) {
    std::vector<std::string> types;
    std::size_t at = 8;
    while (at + 8 <= file.size()) {
        types.emplace_back(reinterpret_cast<const char*>(file.data() + at + 4), 4);
        at += 12 + bigEndian32(file, at);
    }
    return types;
}

// Decodes with libpng's own reader into blue, green, red pixels.
Image decodeWithLibpng(const Bytes& file) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, file.data(), file.size())) {
        ADD_FAILURE() << "libpng cannot read the file: " << png.message;
        return Image();
    }
    png.format = PNG_FORMAT_BGR;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height), 0);
    if (!png_image_finish_read(&png, nullptr, image.data(),
                               static_cast<png_int_32>(image.rowBytes()), nullptr)) {
        ADD_FAILURE() << "libpng cannot decode the file: " << png.message;
        png_image_free(&png);
        return Image();
    }
    return image;
}

struct Size {
    int width;
    int height;
};

class PngTest : public ::testing::TestWithParam<Size> {};

TEST_P(PngTest, LibpngReadsBackTheExactPixels) {
    const auto [width, height] = GetParam();
    const Image image = test::patternImage(width, height, 5);
    Bytes file;
    const Status status = encodePng(image, file);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(sameImage(image, decodeWithLibpng(file)));
}

TEST_P(PngTest, HeaderIsEightBitRgbWithoutAlphaOrInterlace) {
    const auto [width, height] = GetParam();
    Bytes file;
    ASSERT_TRUE(encodePng(test::patternImage(width, height), file).ok());
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(file.size(), 33u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
    EXPECT_EQ(bigEndian32(file, 8), 13u);
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 16), "IHDR");
    EXPECT_EQ(bigEndian32(file, 16), static_cast<std::uint32_t>(width));
    EXPECT_EQ(bigEndian32(file, 20), static_cast<std::uint32_t>(height));
    EXPECT_EQ(file[24], 8);  // bit depth
    EXPECT_EQ(file[25], 2);  // colour type: RGB
    EXPECT_EQ(file[28], 0);  // no interlace
    const std::vector<std::string> chunks = chunkTypes(file);
    EXPECT_EQ(std::count(chunks.begin(), chunks.end(), "tRNS"), 0);
    ASSERT_FALSE(chunks.empty());
    EXPECT_EQ(chunks.back(), "IEND");
}

INSTANTIATE_TEST_SUITE_P(Sizes, PngTest,
                         ::testing::Values(Size{1, 1}, Size{5, 3}, Size{257, 3}, Size{3, 300}),
                         [](const auto& test) {
                             return std::to_string(test.param.width) + "x" +
                                    std::to_string(test.param.height);
                         });

TEST(PngFile, WritesThroughTheAtomicWriter) {
    test::TempDir dir;
    const Image image = test::patternImage(9, 4, 2);
    const std::string path = dir.file("button.bmp");  // the extension does not matter
    const Status status = writePngFile(path, image);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(sameImage(image, decodeWithLibpng(test::readBytes(path))));
    EXPECT_EQ(dir.entries(), std::set<std::string>{"button.bmp"});
}

TEST(PngFile, EmptyImagesAreRefused) {
    test::TempDir dir;
    for (const Size size : {Size{0, 0}, Size{3, 0}, Size{0, 3}}) {
        // A non-grey fill: Image's grey fast path hands a null pointer to memset for empty
        // sizes, which the sanitizers stop.
        const Image image(size.width, size.height, makeColor(1, 2, 3));
        Bytes bytes = {1};
        EXPECT_FALSE(encodePng(image, bytes).ok());
        EXPECT_EQ(bytes, Bytes{1});
        const Status status = writePngFile(dir.file("empty.png"), image);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.message().find("empty"), std::string::npos) << status.message();
    }
    EXPECT_TRUE(dir.entries().empty());
}

TEST(PngFile, WriteFailureNamesThePathAndReason) {
    test::TempDir dir;
    const std::string path = dir.file("missing/out.png");
    const Status status = writePngFile(path, test::patternImage(2, 2));
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Cannot write " + path + ": " + std::strerror(ENOENT));
}

}  // namespace
}  // namespace quorix
