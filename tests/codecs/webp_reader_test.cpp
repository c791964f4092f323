#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "base/memory_budget.h"
#include "codec_test_support.h"
#include "codecs/picture_file.h"
#include "codecs/webp.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Colours that differ in every channel from pixel to pixel; with alpha, every level from clear
// to opaque, so that colours under clear pixels are kept too.
void patternRow(int y, std::uint8_t* out, int width, RowFormat format) {
    const int step = bytesPerPixel(format);
    for (int x = 0; x < width; ++x, out += step) {
        out[0] = static_cast<std::uint8_t>(x * 7 + y);
        out[1] = static_cast<std::uint8_t>(y * 23 + 5);
        out[2] = static_cast<std::uint8_t>(x * y + 9);
        if (format == RowFormat::Bgra)
            out[3] = static_cast<std::uint8_t>((x + 3 * y) * 13);
    }
}

Bytes encodedPattern(int width, int height, RowFormat format) {
    Bytes file;
    const Status s = encodeWebp(
        width, height, [&](int y, std::uint8_t* out) { patternRow(y, out, width, format); }, format,
        file);
    EXPECT_TRUE(s.ok()) << s.message();
    return file;
}

// Every pixel of `image` (and of `alpha`, for Bgra) is the pattern's.
void expectPattern(const Image& image, const CoveragePlane& alpha, int width, int height,
                   RowFormat format) {
    ASSERT_EQ(image.width(), width);
    ASSERT_EQ(image.height(), height);
    if (format == RowFormat::Bgr) {
        EXPECT_EQ(alpha.width(), 0) << "an opaque picture has no alpha plane";
    } else {
        ASSERT_TRUE(alpha.sameSize(width, height));
    }
    Bytes row(static_cast<std::size_t>(width) * 4);
    const int step = bytesPerPixel(format);
    for (int y = 0; y < height; ++y) {
        patternRow(y, row.data(), width, format);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* want = row.data() + x * step;
            const std::uint8_t* got = image.row(y) + x * 3;
            ASSERT_TRUE(got[0] == want[0] && got[1] == want[1] && got[2] == want[2])
                << "colour at " << x << ", " << y;
            if (format == RowFormat::Bgra) {
                ASSERT_EQ(alpha.at(x, y), want[3]) << "alpha at " << x << ", " << y;
            }
        }
    }
}

// What Save writes comes back exactly: lossless, opaque or with alpha, colours under clear
// pixels included.
TEST(DecodeWebp, ASavedPictureComesBackExactly) {
    for (const RowFormat format : {RowFormat::Bgr, RowFormat::Bgra}) {
        const Bytes file = encodedPattern(37, 11, format);
        WebpPicture picture;
        const Status s = decodeWebp(file, picture);
        ASSERT_TRUE(s.ok()) << s.message();
        expectPattern(picture.image, picture.alpha, 37, 11, format);
    }
}

// Through the file and the reader its name chooses, as Open, a drop and a texture read it.
TEST(DecodeWebp, APictureFileNamedWebpIsReadAsWebp) {
    test::TempDir folder;
    for (const char* name : {"button.webp", "BUTTON.WEBP"}) {
        const std::string path = folder.path() + "/" + name;
        ASSERT_TRUE(writeWebpFile(
                        path, 20, 9,
                        [](int y, std::uint8_t* out) { patternRow(y, out, 20, RowFormat::Bgra); },
                        RowFormat::Bgra)
                        .ok());
        Image image;
        CoveragePlane alpha;
        const Status s = readPictureFile(path, image, &alpha);
        ASSERT_TRUE(s.ok()) << s.message();
        expectPattern(image, alpha, 20, 9, RowFormat::Bgra);
    }
}

struct BadWebp {
    const char* name;
    Bytes bytes;
    const char* reason;
};

Bytes cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes withLength(Bytes bytes, std::uint32_t riffLength) {
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = static_cast<std::uint8_t>(riffLength >> (8 * i));
    return bytes;
}

// Damaged, cut short or foreign data is refused with the reader's reason, and the caller's
// picture is left as it was.
TEST(DecodeWebp, DamagedOrTruncatedDataIsRefusedWithAReason) {
    const Bytes good = encodedPattern(64, 64, RowFormat::Bgra);
    ASSERT_GT(good.size(), 200u);
    Bytes scrambled = good;
    for (std::size_t i = 40; i < scrambled.size(); ++i)
        scrambled[i] = static_cast<std::uint8_t>(0xFF);
    const Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                       0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    const std::vector<BadWebp> cases = {
        {"empty", {}, "signature"},
        {"a PNG", png, "signature"},
        {"the container alone", cut(good, 12), "ends before the picture starts"},
        {"cut in the header", cut(good, 24), "ends before the picture starts"},
        {"cut in the pixels", cut(good, good.size() / 2), "ends too early"},
        {"cut in the pixels, length mended",
         withLength(cut(good, good.size() / 2), static_cast<std::uint32_t>(good.size() / 2 - 8)),
         "Invalid WebP image"},
        {"scrambled pixels", scrambled, "Invalid WebP image"},
    };
    for (const BadWebp& bad : cases) {
        WebpPicture picture;
        picture.image = test::sentinelImage();
        const Status s = decodeWebp(bad.bytes, picture);
        ASSERT_FALSE(s.ok()) << bad.name;
        EXPECT_EQ(s.problem().kind, ProblemKind::InvalidPicture) << bad.name;
        EXPECT_NE(s.message().find("Invalid WebP image"), std::string::npos) << s.message();
        EXPECT_NE(s.message().find(bad.reason), std::string::npos)
            << bad.name << ": " << s.message();
        EXPECT_TRUE(test::sameImage(picture.image, test::sentinelImage())) << bad.name;
    }
}

// A lossless header (RIFF, "VP8L", its signature byte and 14-bit sides) declaring width x height,
// followed by a little data.
Bytes losslessHeader(int width, int height) {
    Bytes bytes = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'};
    const Bytes payload = {0x2F};
    const std::uint32_t bits = static_cast<std::uint32_t>(width - 1) |
                               static_cast<std::uint32_t>(height - 1) << 14 | 1u << 28;
    Bytes chunk = payload;
    for (int i = 0; i < 4; ++i)
        chunk.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    for (int i = 0; i < 27; ++i)
        chunk.push_back(0);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(chunk.size() >> (8 * i)));
    bytes.insert(bytes.end(), chunk.begin(), chunk.end());
    return withLength(bytes, static_cast<std::uint32_t>(bytes.size() - 8));
}

// The header's size is checked against the budget before anything is allocated: a few dozen
// bytes declaring the largest WebP picture are refused with the limit's message, and nothing
// stays counted.
TEST(DecodeWebp, AHugeDeclaredSizeIsRefusedBeforeAllocation) {
    const Bytes huge = losslessHeader(kMaxWebpSide, kMaxWebpSide);
    const std::int64_t before = memoryInUse();
    ASSERT_GT(webpDecodingBytes(kMaxWebpSide, kMaxWebpSide), std::int64_t{2} << 30);
    {
        const quorix::testing::ScopedMemoryLimit limit(std::int64_t{2} << 30);
        test::resetLargestAllocation();
        WebpPicture picture;
        picture.image = test::sentinelImage();
        const Status s = decodeWebp(huge, picture);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.problem().kind, ProblemKind::OverMemoryLimit) << s.message();
        EXPECT_EQ(s.problem().bytes, webpDecodingBytes(kMaxWebpSide, kMaxWebpSide));
        EXPECT_LT(test::largestAllocation(), std::size_t{1} << 20);
        EXPECT_TRUE(test::sameImage(picture.image, test::sentinelImage()));
    }
    EXPECT_EQ(memoryInUse(), before);
    // Under a lower bound on the picture's bytes (as the fuzzer sets) the size itself is refused.
    WebpPicture picture;
    const Status capped = decodeWebp(losslessHeader(2000, 2000), picture, std::int64_t{4} << 20);
    ASSERT_FALSE(capped.ok());
    EXPECT_NE(capped.message().find("the size 2000 x 2000 is too large"), std::string::npos)
        << capped.message();
}

// A picture that fits is decoded within what webpDecodingBytes counts for it.
TEST(DecodeWebp, APictureWithinTheBudgetIsDecoded) {
    const Bytes file = encodedPattern(300, 200, RowFormat::Bgra);
    const std::int64_t before = memoryInUse();
    const quorix::testing::ScopedMemoryLimit limit(before + webpDecodingBytes(300, 200));
    WebpPicture picture;
    const Status s = decodeWebp(file, picture);
    ASSERT_TRUE(s.ok()) << s.message();
    expectPattern(picture.image, picture.alpha, 300, 200, RowFormat::Bgra);
}

}  // namespace
}  // namespace quorix
