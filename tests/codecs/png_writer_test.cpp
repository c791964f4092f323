#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "codec_test_support.h"
#include "codecs/png.h"
#include "support/scoped_memory_limit.h"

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

// Pictures large enough to be compressed in several bands of rows (about 512 KiB of filtered
// rows each), with a short last band: smooth runs as on a button, sharp steps every 97 rows and
// columns, and noise over the left quarter, so that every filter case and long and short matches
// occur on both sides of a band's edge.
struct BandedCase {
    const char* name;
    int width;
    int height;
    RowFormat format;
};

void bandedRow(int y, std::uint8_t* out, int width, RowFormat format) {
    const int step = bytesPerPixel(format);
    for (int x = 0; x < width; ++x, out += step) {
        const bool noisy = x < width / 4;
        const unsigned noise =
            (static_cast<unsigned>(x) * 73u + static_cast<unsigned>(y) * 151u) * 2654435761u >> 8;
        const int level = (x / 97 + y / 97) * 40;
        out[0] = static_cast<std::uint8_t>(noisy ? noise : static_cast<unsigned>(level + y / 8));
        out[1] = static_cast<std::uint8_t>(noisy ? noise >> 8 : static_cast<unsigned>(level));
        out[2] = static_cast<std::uint8_t>(noisy ? noise >> 16 : static_cast<unsigned>(x / 8));
        if (format == RowFormat::Bgra)
            out[3] = static_cast<std::uint8_t>(y % 300 < 20 ? 0 : 255 - x % 7);
    }
}

Bytes encodeBanded(const BandedCase& c) {
    Bytes file;
    const Status status = encodePng(
        c.width, c.height, [&c](int y, std::uint8_t* out) { bandedRow(y, out, c.width, c.format); },
        c.format, file);
    EXPECT_TRUE(status.ok()) << status.message();
    return file;
}

class PngBandsTest : public ::testing::TestWithParam<BandedCase> {};

// The bands are set by the picture alone: one worker, several, and a second run all give the
// same bytes, and the picture did go out in several bands (one IDAT chunk each).
TEST_P(PngBandsTest, TheBytesAreTheSameAtEveryThreadCount) {
    Bytes alone;
    {
        ScopedWorkerThreads threads(1);
        alone = encodeBanded(GetParam());
    }
    const std::vector<std::string> chunks = chunkTypes(alone);
    EXPECT_GE(std::count(chunks.begin(), chunks.end(), "IDAT"), 3);
    for (const int count : {2, 3, 4, 7, 2}) {
        ScopedWorkerThreads threads(count, 0);
        EXPECT_EQ(encodeBanded(GetParam()), alone) << count << " threads";
    }
}

// libpng reads every pixel back, the alpha included, across every band's edge.
TEST_P(PngBandsTest, LibpngReadsBackEveryPixel) {
    const BandedCase& c = GetParam();
    ScopedWorkerThreads threads(2, 0);
    const Bytes file = encodeBanded(c);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&png, file.data(), file.size())) << png.message;
    EXPECT_EQ(png.width, static_cast<png_uint_32>(c.width));
    EXPECT_EQ(png.height, static_cast<png_uint_32>(c.height));
    EXPECT_EQ((png.format & PNG_FORMAT_FLAG_ALPHA) != 0, c.format == RowFormat::Bgra);
    png.format = c.format == RowFormat::Bgra ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const std::size_t rowBytes = static_cast<std::size_t>(c.width) * bytesPerPixel(c.format);
    Bytes decoded(rowBytes * static_cast<std::size_t>(c.height));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, decoded.data(),
                                      static_cast<png_int_32>(rowBytes), nullptr))
        << png.message;
    Bytes expected(rowBytes);
    for (int y = 0; y < c.height; ++y) {
        bandedRow(y, expected.data(), c.width, c.format);
        const auto row = decoded.begin() + static_cast<std::ptrdiff_t>(rowBytes * y);
        const auto differ = std::mismatch(expected.begin(), expected.end(), row);
        ASSERT_TRUE(differ.first == expected.end())
            << "row " << y << ", byte " << (differ.first - expected.begin()) << ": expected "
            << int{*differ.first} << ", got " << int{*differ.second};
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, PngBandsTest,
                         ::testing::Values(BandedCase{"Rgb", 601, 1003, RowFormat::Bgr},
                                           BandedCase{"Rgba", 601, 1003, RowFormat::Bgra},
                                           // A row longer than a band: one row a band.
                                           BandedCase{"RowsLongerThanABand", 200000, 3,
                                                      RowFormat::Bgr}),
                         [](const auto& test) { return std::string(test.param.name); });

// A texture repeats at a distance no run reaches: a tile of noise laid over and over is found by
// the full search that bands run lengths shrink poorly take, and the file is a fraction of the
// pixels: a ninth, where runs alone keep about all of it.
TEST(PngFile, ARepeatedTextureIsFoundBeyondRuns) {
    const int tile = 48;
    // Noise from a xorshift generator: no filter predicts it.
    Bytes texture(static_cast<std::size_t>(tile) * tile * 3);
    std::uint32_t state = 2463534242u;
    for (std::uint8_t& byte : texture) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    const int width = 480;
    const int height = 320;
    const std::size_t tileRow = static_cast<std::size_t>(tile) * 3;
    Bytes file;
    ASSERT_TRUE(encodePng(
                    width, height,
                    [&](int y, std::uint8_t* out) {
                        for (int x = 0; x < width; x += tile)
                            std::memcpy(out + 3 * x, texture.data() + tileRow * (y % tile),
                                        tileRow);
                    },
                    RowFormat::Bgr, file)
                    .ok());
    EXPECT_LT(file.size(), std::size_t{width} * height * 3 / 6);
    const Image decoded = decodeWithLibpng(file);
    ASSERT_EQ(decoded.width(), width);
    EXPECT_EQ(
        std::memcmp(decoded.row(height - 1), decoded.row((height - 1) % tile), decoded.rowBytes()),
        0);
}

// The rows and bands in flight are asked of the budget before any row is read: a save that does
// not fit is refused with the limit's message, leaves no file, and gives every byte back.
TEST(PngFile, ASaveBeyondTheBudgetIsRefusedBeforeAnyRowIsRead) {
    test::TempDir dir;
    const std::string path = dir.file("button.png");
    const Image image = test::patternImage(2000, 2000);
    const std::int64_t before = memoryInUse();
    {
        quorix::testing::ScopedMemoryLimit limit(before + (256 << 10));
        int rowsAsked = 0;
        const Status status = writePngFile(
            path, 2000, 2000, [&](int, std::uint8_t*) { ++rowsAsked; }, RowFormat::Bgra);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.message().find("This needs"), std::string::npos) << status.message();
        EXPECT_EQ(rowsAsked, 0);
        EXPECT_TRUE(dir.entries().empty());
        Bytes bytes = {1};
        EXPECT_FALSE(encodePng(image, bytes).ok());
        EXPECT_EQ(bytes, Bytes{1});
    }
    EXPECT_EQ(memoryInUse(), before);
}

}  // namespace
}  // namespace quorix
