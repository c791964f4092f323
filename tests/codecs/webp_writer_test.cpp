#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cstdint>
#include <vector>

#include "allocation_probe.h"
#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "codecs/webp.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

void patternRow(int y, std::uint8_t* out, int width, RowFormat format) {
    const int step = bytesPerPixel(format);
    for (int x = 0; x < width; ++x, out += step) {
        out[0] = static_cast<std::uint8_t>(x * 7 + y);
        out[1] = static_cast<std::uint8_t>(y * 23);
        out[2] = static_cast<std::uint8_t>(x * y);
        if (format == RowFormat::Bgra)
            out[3] = static_cast<std::uint8_t>((x + 3 * y) * 13);
    }
}

// Lossless: libwebp's own decoder gives every byte back, the colours under transparent pixels
// included; rows without alpha come back opaque.
TEST(EncodeWebp, EveryPixelComesBackExactly) {
    const int width = 37;
    const int height = 11;
    for (const RowFormat format : {RowFormat::Bgr, RowFormat::Bgra}) {
        Bytes file;
        ASSERT_TRUE(encodeWebp(
                        width, height,
                        [&](int y, std::uint8_t* out) { patternRow(y, out, width, format); },
                        format, file)
                        .ok());
        int w = 0;
        int h = 0;
        std::uint8_t* decoded = WebPDecodeBGRA(file.data(), file.size(), &w, &h);
        ASSERT_NE(decoded, nullptr);
        ASSERT_EQ(w, width);
        ASSERT_EQ(h, height);
        Bytes row(static_cast<std::size_t>(width) * 4, 255);
        for (int y = 0; y < height; ++y) {
            patternRow(y, row.data(), width, format);
            if (format == RowFormat::Bgr) {
                // Spread the three-byte pixels out to four, alpha 255.
                for (int x = width - 1; x >= 0; --x) {
                    for (int i = 2; i >= 0; --i)
                        row[4 * x + i] = row[3 * x + i];
                    row[4 * x + 3] = 255;
                }
            }
            for (int i = 0; i < width * 4; ++i)
                ASSERT_EQ(decoded[y * width * 4 + i], row[i]) << "row " << y << ", byte " << i;
        }
        WebPFree(decoded);
    }
}

// What the encoder takes is asked of the budget before anything is allocated: a picture that
// cannot be encoded within the limit is refused at once, with the limit's message.
TEST(EncodeWebp, APictureBeyondTheBudgetIsRefusedBeforeTheEncoderStarts) {
    const std::int64_t before = memoryInUse();
    const int side = 2000;
    ASSERT_GT(webpEncodingBytes(side, side), std::int64_t{64} << 20);
    {
        quorix::testing::ScopedMemoryLimit limit(before + (64 << 20));
        test::resetLargestAllocation();
        int rowsAsked = 0;
        Bytes file;
        const Status s = encodeWebp(
            side, side, [&](int, std::uint8_t*) { ++rowsAsked; }, RowFormat::Bgra, file);
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.message().find("This needs"), std::string::npos) << s.message();
        EXPECT_NE(s.message().find("PNG"), std::string::npos) << s.message();
        EXPECT_EQ(rowsAsked, 0);
        EXPECT_LT(test::largestAllocation(), std::size_t{1} << 20);
        EXPECT_TRUE(file.empty());
    }
    EXPECT_EQ(memoryInUse(), before);
    // The reservation is the picture's to keep while it is encoded, and is given back after.
    quorix::testing::ScopedMemoryLimit limit(before + webpEncodingBytes(64, 64));
    Bytes file;
    EXPECT_TRUE(encodeWebp(
                    64, 64,
                    [](int y, std::uint8_t* out) { patternRow(y, out, 64, RowFormat::Bgr); },
                    RowFormat::Bgr, file)
                    .ok());
    EXPECT_EQ(memoryInUse(), before);
}

// The encoder's settings give the same bytes on every run and at every thread count, for a
// picture large enough that libwebp's own second thread could take part.
TEST(EncodeWebp, TheBytesAreTheSameOnEveryRunAndAtEveryThreadCount) {
    const int width = 700;
    const int height = 500;
    for (const RowFormat format : {RowFormat::Bgr, RowFormat::Bgra}) {
        const auto encode = [&] {
            Bytes file;
            EXPECT_TRUE(encodeWebp(
                            width, height,
                            [&](int y, std::uint8_t* out) { patternRow(y, out, width, format); },
                            format, file)
                            .ok());
            return file;
        };
        Bytes alone;
        {
            ScopedWorkerThreads threads(1);
            alone = encode();
        }
        ASSERT_FALSE(alone.empty());
        for (const int count : {2, 4, 2}) {
            ScopedWorkerThreads threads(count, 0);
            EXPECT_EQ(encode(), alone) << count << " threads";
        }
    }
}

}  // namespace
}  // namespace quorix
