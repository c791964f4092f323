#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec_test_support.h"
#include "codecs/png.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;

void put32(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(Bytes& out, const char* type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG written by hand: filter type 0 on every row, one IDAT chunk, `extra` chunks (PLTE,
// tRNS) between IHDR and IDAT.
Bytes makePng(std::uint32_t width, std::uint32_t height, int depth, int colourType,
              const std::vector<Bytes>& rows, const Bytes& extra = {}, int interlace = 0) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0,
                   static_cast<std::uint8_t>(interlace)});
    chunk(out, "IHDR", header);
    out.insert(out.end(), extra.begin(), extra.end());
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}

Bytes chunkBytes(const char* type, const Bytes& data) {
    Bytes out;
    chunk(out, type, data);
    return out;
}

struct Expected {
    int x, y;
    int red, green, blue, alpha;
};

struct DecodeCase {
    const char* name;
    Bytes file;
    int width, height;
    bool hasAlpha;
    std::vector<Expected> pixels;
};

TEST(DecodePng, EveryColourTypeAndDepthGivesEightBitColoursAndAlpha) {
    const DecodeCase cases[] = {
        {"RGB 8",
         makePng(2, 1, 8, 2, {{10, 20, 30, 40, 50, 60}}),
         2,
         1,
         false,
         {{0, 0, 10, 20, 30, 255}, {1, 0, 40, 50, 60, 255}}},
        {"RGBA 8",
         makePng(2, 1, 8, 6, {{10, 20, 30, 0, 40, 50, 60, 128}}),
         2,
         1,
         true,
         {{0, 0, 10, 20, 30, 0}, {1, 0, 40, 50, 60, 128}}},
        {"RGBA 8 all opaque has no alpha",
         makePng(1, 1, 8, 6, {{1, 2, 3, 255}}),
         1,
         1,
         false,
         {{0, 0, 1, 2, 3, 255}}},
        {"grey 1",
         makePng(9, 1, 1, 0, {{0b10101010, 0b10000000}}),
         9,
         1,
         false,
         {{0, 0, 255, 255, 255, 255}, {1, 0, 0, 0, 0, 255}, {8, 0, 255, 255, 255, 255}}},
        // 16 bits scale to 8 with rounding: 0x8080 -> 128, 0xffff -> 255, 0x0101 -> 1.
        {"grey+alpha 16",
         makePng(1, 1, 16, 4, {{0x80, 0x80, 0x01, 0x01}}),
         1,
         1,
         true,
         {{0, 0, 128, 128, 128, 1}}},
        {"RGB 16",
         makePng(1, 1, 16, 2, {{0xff, 0xff, 0x00, 0x00, 0x80, 0x80}}),
         1,
         1,
         false,
         {{0, 0, 255, 0, 128, 255}}},
        {"palette 2 with tRNS",
         makePng(4, 1, 2, 3, {{0b00011011}},
                 [] {
                     Bytes e = chunkBytes("PLTE", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
                     const Bytes t = chunkBytes("tRNS", {0, 128});
                     e.insert(e.end(), t.begin(), t.end());
                     return e;
                 }()),
         4,
         1,
         true,
         {{0, 0, 0, 0, 0, 0},
          {1, 0, 255, 0, 0, 128},
          {2, 0, 0, 255, 0, 255},
          {3, 0, 0, 0, 255, 255}}},
        {"grey 8 with tRNS",
         makePng(2, 1, 8, 0, {{7, 9}}, chunkBytes("tRNS", {0, 9})),
         2,
         1,
         true,
         {{0, 0, 7, 7, 7, 255}, {1, 0, 9, 9, 9, 0}}},
        {"interlaced",
         makePng(1, 1, 8, 6, {{9, 8, 7, 6}}, {}, 1),
         1,
         1,
         true,
         {{0, 0, 9, 8, 7, 6}}},
    };
    for (const DecodeCase& c : cases) {
        PngPicture picture;
        const Status s = decodePng(c.file, picture);
        ASSERT_TRUE(s.ok()) << c.name << ": " << s.message();
        ASSERT_EQ(picture.image.width(), c.width) << c.name;
        ASSERT_EQ(picture.image.height(), c.height) << c.name;
        ASSERT_EQ(picture.alpha.sameSize(c.width, c.height), c.hasAlpha) << c.name;
        ASSERT_EQ(picture.alpha.width() == 0, !c.hasAlpha) << c.name;
        for (const Expected& e : c.pixels) {
            EXPECT_EQ(picture.image.pixel(e.x, e.y), makeColor(e.red, e.green, e.blue))
                << c.name << " at " << e.x;
            EXPECT_EQ(c.hasAlpha ? picture.alpha.at(e.x, e.y) : 255, e.alpha)
                << c.name << " at " << e.x;
        }
    }
}

TEST(DecodePng, OurOwnRgbaAndRgbFilesComeBackExactly) {
    const int width = 37;
    const int height = 11;
    auto bgra = [](int x, int y, std::uint8_t* p) {
        p[0] = static_cast<std::uint8_t>(x * 7);
        p[1] = static_cast<std::uint8_t>(y * 23);
        p[2] = static_cast<std::uint8_t>(x * y);
        p[3] = static_cast<std::uint8_t>((x + y) * 13);
    };
    Bytes rgba;
    ASSERT_TRUE(encodePng(
                    width, height,
                    [&](int y, std::uint8_t* out) {
                        for (int x = 0; x < width; ++x)
                            bgra(x, y, out + 4 * x);
                    },
                    RowFormat::Bgra, rgba)
                    .ok());
    PngPicture picture;
    ASSERT_TRUE(decodePng(rgba, picture).ok());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t p[4];
            bgra(x, y, p);
            ASSERT_EQ(picture.image.pixel(x, y), makeColor(p[2], p[1], p[0]));
            ASSERT_EQ(picture.alpha.at(x, y), p[3]);
        }
    }
    Image opaque(5, 4, makeColor(1, 2, 3));
    opaque.setPixel(4, 3, makeColor(250, 0, 9));
    Bytes rgb;
    ASSERT_TRUE(encodePng(opaque, rgb).ok());
    ASSERT_TRUE(decodePng(rgb, picture).ok());
    EXPECT_TRUE(test::sameImage(opaque, picture.image));
    EXPECT_EQ(picture.alpha.width(), 0);
}

// Damaged data is refused with a reason and leaves the picture as it was.
TEST(DecodePng, DamagedDataIsRefusedAndChangesNothing) {
    const Bytes good = makePng(3, 2, 8, 6, {Bytes(12, 200), Bytes(12, 100)});
    Bytes badCrc = good;
    badCrc[good.size() - 20] ^= 0x40;  // inside the IDAT chunk
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    const struct {
        const char* name;
        Bytes file;
    } rows[] = {
        {"empty", {}},
        {"signature", badSignature},
        {"IDAT checksum", badCrc},
        {"zero width", makePng(0, 1, 8, 2, {{}})},
        {"bad depth", makePng(1, 1, 3, 2, {{1, 2, 3}})},
        {"missing rows", makePng(2, 3, 8, 2, {Bytes(6, 1)})},
        {"palette index without a palette", makePng(1, 1, 8, 3, {{0}})},
    };
    PngPicture kept;
    kept.image = Image(2, 2, makeColor(5, 6, 7));
    for (const auto& row : rows) {
        PngPicture picture = kept;
        const Status s = decodePng(row.file, picture);
        EXPECT_FALSE(s.ok()) << row.name;
        EXPECT_EQ(s.message().rfind("Invalid PNG image: ", 0), 0u) << s.message();
        EXPECT_TRUE(test::sameImage(kept.image, picture.image)) << row.name;
    }
    // Every truncation of a good file fails cleanly.
    for (std::size_t n = 0; n < good.size() - 12; ++n) {
        PngPicture picture;
        EXPECT_FALSE(
            decodePng(Bytes(good.begin(), good.begin() + static_cast<long>(n)), picture).ok())
            << n;
        EXPECT_TRUE(picture.image.empty());
    }
}

// The size is checked before anything large is allocated: a tiny file claiming a huge picture
// is refused by the header alone.
TEST(DecodePng, PicturesOverTheBoundAreRefusedBeforeAllocation) {
    const Bytes huge = makePng(60000, 60000, 8, 6, {Bytes(4, 0)});
    PngPicture picture;
    const Status s = decodePng(huge, picture);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find("60000 x 60000 is too large"), std::string::npos) << s.message();
    const Bytes small = makePng(100, 100, 8, 2, std::vector<Bytes>(100, Bytes(300, 0)));
    EXPECT_TRUE(decodePng(small, picture).ok());
    EXPECT_FALSE(decodePng(small, picture, 100 * 100 * 3 - 1).ok());
}

TEST(DecodePng, FileReadingNamesThePath) {
    test::TempDir dir;
    PngPicture picture;
    const Status missing = readPngFile(dir.file("none.png"), picture);
    EXPECT_FALSE(missing.ok());
    test::writeBytes(dir.file("bad.png"), Bytes(40, 7));
    const Status bad = readPngFile(dir.file("bad.png"), picture);
    EXPECT_FALSE(bad.ok());
    EXPECT_NE(bad.message().find(dir.file("bad.png")), std::string::npos) << bad.message();
}

}  // namespace
}  // namespace quorix
