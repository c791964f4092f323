#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "base/memory_budget.h"
#include "codec_test_support.h"
#include "codecs/png.h"
#include "support/scoped_memory_limit.h"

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

// The signature and IHDR chunk of a PNG.
Bytes pngStart(std::uint32_t width, std::uint32_t height, int depth, int colourType,
               int interlace = 0) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(),
                  {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colourType), 0, 0,
                   static_cast<std::uint8_t>(interlace)});
    chunk(out, "IHDR", header);
    return out;
}

// The rows with filter type 0 before each, compressed at `level`.
Bytes packRows(const std::vector<Bytes>& rows, int level = Z_DEFAULT_COMPRESSION) {
    Bytes raw;
    for (const Bytes& row : rows) {
        raw.push_back(0);
        raw.insert(raw.end(), row.begin(), row.end());
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes packed(size);
    compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), level);
    packed.resize(size);
    return packed;
}

// A PNG written by hand: filter type 0 on every row, one IDAT chunk, `extra` chunks (PLTE,
// tRNS) between IHDR and IDAT.
Bytes makePng(std::uint32_t width, std::uint32_t height, int depth, int colourType,
              const std::vector<Bytes>& rows, const Bytes& extra = {}, int interlace = 0) {
    Bytes out = pngStart(width, height, depth, colourType, interlace);
    out.insert(out.end(), extra.begin(), extra.end());
    chunk(out, "IDAT", packRows(rows));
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

// An interlaced 8-bit RGB PNG of the given rows (three bytes a pixel), written by libpng.
Bytes encodeInterlaced(const std::vector<Bytes>& rows, int width) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* bytes = static_cast<Bytes*>(png_get_io_ptr(p));
            bytes->insert(bytes->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(rows.size()),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_bytep> pointers;
    for (const Bytes& row : rows)
        pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Runs `work` in a child process under a limit of `cpuSeconds` of processor time and returns
// how much the child's peak resident memory grew over an idle child's, in KiB; -1 when the
// child did not end normally with status 0 (killed for its processor time, for example).
long childPeakGrowthKiB(const std::function<bool()>& work, int cpuSeconds = 60) {
    const auto run = [cpuSeconds](const std::function<bool()>& body) -> long {
        const pid_t child = fork();
        if (child == 0) {
            const rlimit cpu{static_cast<rlim_t>(cpuSeconds), static_cast<rlim_t>(cpuSeconds)};
            setrlimit(RLIMIT_CPU, &cpu);
            _exit(body() ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            return -1;
        }
        return usage.ru_maxrss;
    };
    const long idle = run([] { return true; });
    const long busy = run(work);
    return idle < 0 || busy < 0 ? -1 : busy - idle;
}

// A chunk whose length field claims 2^31 - 1 bytes, in a file that ends a few bytes later: the
// decoder skips what it does not use by its length, so the claim costs nothing.
TEST(PngChunks, AClaimedLengthIsNeverAllocated) {
    for (const char* name : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf",
                             "prVt", "tRNS"}) {
        SCOPED_TRACE(name);
        Bytes file = pngStart(1, 1, 8, 6);
        put32(file, 0x7fffffff);
        file.insert(file.end(), name, name + 4);
        file.insert(file.end(), {1, 2, 3});
        PngPicture picture;
        const Status s = decodePng(file, picture);
        ASSERT_FALSE(s.ok());
        EXPECT_EQ(s.message().rfind("Invalid PNG image: ", 0), 0u) << s.message();
        const long growth = childPeakGrowthKiB([&] {
            PngPicture p;
            return !decodePng(file, p).ok();
        });
        EXPECT_GE(growth, 0);
        EXPECT_LT(growth, 16 * 1024) << "KiB";
    }
}

// Ancillary chunks are skipped by their length without being read into memory, however large:
// the picture decodes, and libpng's memory, all counted against the budget, stays small.
TEST(PngChunks, UnusedChunksAreSkippedUnread) {
    Bytes file = pngStart(2, 1, 8, 2);
    for (const char* name : {"tEXt", "zTXt", "iCCP", "prVt"})
        chunk(file, name, Bytes(8 << 20, 'x'));
    chunk(file, "IDAT", packRows({{1, 2, 3, 4, 5, 6}}));
    chunk(file, "IEND", {});
    const std::int64_t before = memoryInUse();
    quorix::testing::ScopedMemoryLimit limit(before + (1 << 20));
    PngPicture picture;
    const Status s = decodePng(file, picture);
    ASSERT_TRUE(s.ok()) << s.message();
    EXPECT_EQ(picture.image.pixel(1, 0), makeColor(4, 5, 6));
}

// libpng's own memory (its structures, the inflate window, row buffers) comes from the budget.
TEST(PngMemory, TheDecodersOwnMemoryCountsAgainstTheBudget) {
    const Bytes file = makePng(1, 1, 8, 2, {{1, 2, 3}});
    const std::int64_t before = memoryInUse();
    PngPicture picture;
    {
        quorix::testing::ScopedMemoryLimit limit(before + 4096);
        const std::uint64_t refusals = memoryRefusals();
        const Status s = decodePng(file, picture);
        ASSERT_FALSE(s.ok());
        EXPECT_NE(memoryRefusals(), refusals);
        EXPECT_NE(s.message().find("memory"), std::string::npos) << s.message();
    }
    EXPECT_EQ(memoryInUse(), before);
    quorix::testing::ScopedMemoryLimit limit(before + (1 << 20));
    EXPECT_TRUE(decodePng(file, picture).ok());
}

// Everything a picture needs is asked of the budget before it is allocated: the colours, the
// alpha and, for an interlaced file, every row at four bytes a pixel. A header alone is enough
// to be refused.
TEST(PngMemory, APictureIsCountedWholeBeforeAnythingIsAllocated) {
    for (const int interlace : {0, 1}) {
        SCOPED_TRACE(interlace);
        Bytes file = pngStart(3000, 3000, 8, 6, interlace);
        chunk(file, "IDAT", packRows({Bytes(12000, 0)}));
        const std::int64_t before = memoryInUse();
        // The colours and alpha (36 MB) fit; with the interlaced rows (72 MB) they do not.
        quorix::testing::ScopedMemoryLimit limit(before + (48 << 20));
        test::resetLargestAllocation();
        const std::uint64_t refusals = memoryRefusals();
        PngPicture picture;
        const Status s = decodePng(file, picture);
        ASSERT_FALSE(s.ok());
        if (interlace == 1) {
            EXPECT_NE(s.message().find("This needs"), std::string::npos) << s.message();
            EXPECT_NE(memoryRefusals(), refusals);
        } else {
            EXPECT_NE(s.message().find("too early"), std::string::npos) << s.message();
        }
        EXPECT_LT(test::largestAllocation(), std::size_t{1} << 20);
        EXPECT_EQ(memoryInUse(), before);
    }
}

// Compressed data that goes on after the picture's last row (here gigabytes of zeros in a few
// megabytes) is not inflated: the decoder's work is bounded by the picture, not by what the
// data would expand to.
TEST(PngInflate, DataAfterTheLastRowIsNotInflated) {
    // Blocks of one MiB of zeros each, independent of the blocks before them, so that the same
    // bytes can be repeated: 16384 of them make 16 GiB.
    Bytes zeros;
    {
        z_stream z{};
        ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        Bytes in(1 << 20, 0);
        Bytes out(1 << 16);
        z.next_in = in.data();
        z.avail_in = static_cast<uInt>(in.size());
        z.next_out = out.data();
        z.avail_out = static_cast<uInt>(out.size());
        ASSERT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
        zeros.assign(out.begin(), out.end() - z.avail_out);
        deflateEnd(&z);
    }
    for (const int interlace : {0, 1}) {
        SCOPED_TRACE(interlace);
        // The picture's one row, as a zlib stream that is not finished yet.
        Bytes data = {0x78, 0x01};
        {
            z_stream z{};
            ASSERT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
            Bytes in = {0, 9, 8, 7, 6};
            Bytes out(64);
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(in.size());
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            ASSERT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
            data.insert(data.end(), out.begin(), out.end() - z.avail_out);
            deflateEnd(&z);
        }
        for (int i = 0; i < 16384; ++i)
            data.insert(data.end(), zeros.begin(), zeros.end());
        data.insert(data.end(), {0x03, 0x00});  // the final block, empty
        Bytes file = pngStart(1, 1, 8, 6, interlace);
        chunk(file, "IDAT", data);
        chunk(file, "IEND", {});
        PngPicture picture;
        const Status s = decodePng(file, picture);
        ASSERT_TRUE(s.ok()) << s.message();
        EXPECT_EQ(picture.image.pixel(0, 0), makeColor(9, 8, 7));
        EXPECT_EQ(picture.alpha.at(0, 0), 6);
        // Inflating 16 GiB takes most of a minute; reading a few megabytes a few milliseconds.
        EXPECT_GE(childPeakGrowthKiB(
                      [&] {
                          PngPicture p;
                          return decodePng(file, p).ok();
                      },
                      10),
                  0)
            << "the decoder ran out of processor time";
    }
}

// A preview of the top rows of a file without interlacing decodes only those rows: the rest of
// the file is never read, so a file damaged further down still previews. Interlaced files are
// decoded whole and give the same corner.
TEST(PngTopLeft, APreviewDecodesOnlyTheRowsItShows) {
    test::TempDir dir;
    std::vector<Bytes> rows;
    for (int y = 0; y < 400; ++y) {
        Bytes row;
        for (int x = 0; x < 50; ++x)
            row.insert(row.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
        rows.push_back(row);
    }
    // Stored without compression, so that the first half of the data holds the first rows.
    Bytes whole = pngStart(50, 400, 8, 2);
    chunk(whole, "IDAT", packRows(rows, 0));
    chunk(whole, "IEND", {});
    test::writeBytes(dir.file("cut.png"), Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    test::writeBytes(dir.file("whole.png"), whole);
    test::writeBytes(dir.file("interlaced.png"), encodeInterlaced(rows, 50));

    PngPicture full;
    EXPECT_FALSE(readPngFile(dir.file("cut.png"), full).ok());
    for (const char* name : {"cut.png", "whole.png"}) {
        Image corner;
        const Status s = readPngFileTopLeft(dir.file(name), 30, 20, corner);
        ASSERT_TRUE(s.ok()) << name << ": " << s.message();
        ASSERT_EQ(corner.width(), 30);
        ASSERT_EQ(corner.height(), 20);
        EXPECT_EQ(corner.pixel(29, 19), makeColor(29, 19, 7)) << name;
    }
    PngPicture interlaced;
    ASSERT_TRUE(readPngFile(dir.file("interlaced.png"), interlaced).ok());
    EXPECT_EQ(interlaced.image.pixel(49, 399), makeColor(49, 399 % 256, 7));
    Image corner;
    ASSERT_TRUE(readPngFileTopLeft(dir.file("interlaced.png"), 30, 20, corner).ok());
    Image expected(30, 20, 0);
    expected.copyFrom(interlaced.image, 0, 0, 0, 0, 30, 20);
    EXPECT_TRUE(test::sameImage(expected, corner));
}

}  // namespace
}  // namespace quorix
