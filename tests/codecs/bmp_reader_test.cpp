/*
 * Tests the BMP decoder against files built byte by byte. BmpSpec and buildBmp lay out the file
 * header, the info header, any masks, the palette and the pixel data, and packRows stores pixel
 * values at any depth. Each expected Image is built from the same value lists, so the file and the
 * expectation cannot drift apart. Parameterised suites check that each variant decodes to exact
 * pixels and that each damaged file is refused with a reason while the sentinel image stays
 * unchanged. Further tests cover bit-field scaling, every prefix of valid files, allocation limits
 * for huge sizes, random mutation, and reading from disk.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "allocation_probe.h"
#include "base/memory_budget.h"
#include "codec_test_support.h"
#include "codecs/bmp.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

using test::sameImage;
using test::sentinelImage;
using Bytes = std::vector<std::uint8_t>;

// ---- A small BMP builder -------------------------------------------------------------------

void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    // Writes little-endian, low byte first: 0x1234 becomes 0x34 then 0x12. The casts drop any bits
    // above 16.
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    // Builds a 32-bit write from two 16-bit halves, low half first. Bytes at through at+3 must
    // already exist in b, because vector indexing is not bounds-checked.
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

// Describes a file for buildBmp. The defaults give a 40-byte header, 24 bits, one plane and no
// compression.
struct BmpSpec {
    std::uint32_t headerSize = 40;
    std::int32_t width = 0;
    std::int32_t height = 0;  // negative: rows stored top-down
    std::uint16_t bitCount = 24;
    // Compression codes as these tests use them: 0 stores plain pixels, 1 and 2 are run-length for
    // 8 and 4 bits, 3 is bit fields, 6 is bit fields with an alpha mask, and 4 and 5 are refused
    // as JPEG and PNG.
    std::uint32_t compression = 0;
    std::uint16_t planes = 1;
    std::vector<ColorWord> palette;  // written as 4-byte entries, 3-byte ones for the core header
    // Written at offset 46 for non-core headers only. Zero leaves the palette length to the
    // decoder.
    std::uint32_t colorsUsed = 0;
    // Written inside headers of 52 bytes and more; after a 40-byte header only for the bit-field
    // compressions.
    std::vector<std::uint32_t> masks;
    Bytes pixels;                             // exactly as stored
    std::optional<std::uint32_t> dataOffset;  // instead of the offset the layout gives
};

// Example: small24 has a 40-byte header and no palette, so the pixels start at 14 + 40 = 54. They
// are 2 rows of 12 bytes, which makes a 78-byte file.
Bytes buildBmp(const BmpSpec& s) {
    const bool core = s.headerSize == 12;
    // Only a 40-byte header carries masks as a separate block after it. Larger headers hold the
    // masks inside themselves, so they add no bytes here.
    const bool masksAfterHeader = s.headerSize == 40 && (s.compression == 3 || s.compression == 6);
    const std::size_t maskBytes = masksAfterHeader ? 4 * s.masks.size() : 0;
    const std::size_t entry = core ? 3 : 4;
    // Example: a core header with a 256-entry palette gives 14 + 12 + 3 * 256 = 794.
    const std::size_t offset = 14 + s.headerSize + maskBytes + entry * s.palette.size();
    // Header fields this builder never sets stay zero.
    Bytes b(offset, 0);
    b[0] = 'B';
    b[1] = 'M';
    // dataOffset only changes the field at offset 10. The pixels are still appended at the
    // computed offset, which is how damaged offsets are made.
    put32(b, 10, s.dataOffset.value_or(static_cast<std::uint32_t>(offset)));
    put32(b, 14, s.headerSize);
    // Core headers use 16-bit fields, so width and height are truncated to their low 16 bits. A
    // negative height is stored as its two's complement.
    if (core) {
        put16(b, 18, static_cast<std::uint32_t>(s.width));
        put16(b, 20, static_cast<std::uint32_t>(s.height));
        put16(b, 22, s.planes);
        put16(b, 24, s.bitCount);
    } else {
        put32(b, 18, static_cast<std::uint32_t>(s.width));
        put32(b, 22, static_cast<std::uint32_t>(s.height));
        put16(b, 26, s.planes);
        put16(b, 28, s.bitCount);
        put32(b, 30, s.compression);
        // The image-size field records the stored pixel byte count, whatever the compression.
        put32(b, 34, static_cast<std::uint32_t>(s.pixels.size()));
        put32(b, 46, s.colorsUsed);
        // A 52-byte header ends at byte 66 and so holds three masks from byte 54. Headers of 56
        // bytes and more have room for a fourth, alpha mask.
        const std::size_t maskSlots = s.headerSize == 52 ? 3 : 4;
        for (std::size_t i = 0; i < s.masks.size(); ++i) {
            // Both branches write at byte 54. Masks given with a 12-byte header, or with a 40-byte
            // header without compression 3 or 6, are dropped.
            if (masksAfterHeader) {
                put32(b, 14 + 40 + 4 * i, s.masks[i]);
            } else if (s.headerSize >= 52 && i < maskSlots) {
                put32(b, 14 + 40 + 4 * i, s.masks[i]);
            }
        }
    }
    // Palette entries are stored blue, green, red. The fourth byte of each 4-byte entry stays
    // zero.
    std::size_t at = 14 + s.headerSize + maskBytes;
    for (const ColorWord c : s.palette) {
        b[at] = static_cast<std::uint8_t>(blueOf(c));
        b[at + 1] = static_cast<std::uint8_t>(greenOf(c));
        b[at + 2] = static_cast<std::uint8_t>(redOf(c));
        at += entry;
    }
    // The file size at offset 2 is written after this append so that it counts the pixels.
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    put32(b, 2, static_cast<std::uint32_t>(b.size()));
    return b;
}

// Stores `values` (row-major, top row first) at `bpp` bits each, rows padded to 4 bytes,
// bottom row first unless `topDown`. 1-, 4- and 8-bit values are packed from the high bits;
// 24-bit values 0xRRGGBB are stored blue first; 16- and 32-bit values little-endian.
Bytes packRows(int width, int height, int bpp, const std::vector<std::uint32_t>& values,
               bool topDown = false) {
    // Rows are padded to a whole 32-bit word. Example: width 5 at 4 bits is 20 bits, and (20 + 31)
    // / 32 * 4 gives 4 bytes. At 24 bits it is 120 bits, giving 16 bytes.
    const std::size_t stride = (static_cast<std::size_t>(width) * bpp + 31) / 32 * 4;
    Bytes out(stride * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        // Bottom-up storage puts image row 0 in the last file row.
        const int fileRow = topDown ? y : height - 1 - y;
        std::uint8_t* row = out.data() + stride * static_cast<std::size_t>(fileRow);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = values[static_cast<std::size_t>(y * width + x)];
            if (bpp <= 8) {
                // The shift places the value counted from the byte's high bit. At 4 bits, x = 0
                // shifts by 4 into the high nibble and x = 1 shifts by 0 into the low nibble.
                // Values are ORed in, so each value must fit in bpp bits or it spills into its
                // neighbour.
                const int bit = x * bpp;
                row[bit / 8] |= static_cast<std::uint8_t>(v << (8 - bpp - bit % 8));
            } else {
                // Byte-sized depths are stored low byte first, so 0xRRGGBB lands as blue, green,
                // red.
                const int bytes = bpp / 8;
                for (int i = 0; i < bytes; ++i) {
                    row[x * bytes + i] = static_cast<std::uint8_t>(v >> (8 * i));
                }
            }
        }
    }
    return out;
}

// Gives each index a fixed colour that expected images recompute directly instead of reading the
// palette back. Index 0 is (3, 255, 7).
ColorWord paletteColor(int i) {
    return makeColor(17 * i + 3, 255 - 29 * i, 40 * i + 7);
}

std::vector<ColorWord> makePalette(int count) {
    std::vector<ColorWord> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(paletteColor(i));
    return palette;
}

// colors is read row-major, top row first. This is the order packRows takes, so one list drives
// both the file and the expectation.
Image imageFrom(int width, int height, const std::vector<ColorWord>& colors) {
    Image image(width, height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, colors[y * width + x]);
    }
    return image;
}

// ---- Every variant decodes to its exact pixels ----------------------------------------------

struct VariantCase {
    std::string name;
    Bytes file;
    Image expected;
};

constexpr int kW = 5;  // odd, so every bit depth needs row padding
constexpr int kH = 3;

// A palette image of kW x kH pixels with index (x + 2y) mod `indexes`.
VariantCase paletteCase(std::string name, std::uint32_t headerSize, std::uint16_t bpp,
                        bool topDown = false) {
    // A full palette for the depth: 2, 16 or 256 entries.
    const int entries = 1 << bpp;
    std::vector<std::uint32_t> indexes;
    std::vector<ColorWord> colors;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Example at 4 bits with x = 2 and y = 1: 17 mod 16 = 1. At 1 bit the index alternates
            // along each row.
            const int i = (x * 7 + y * 3) % entries;
            indexes.push_back(static_cast<std::uint32_t>(i));
            colors.push_back(paletteColor(i));
        }
    }
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = kW;
    // A negative height marks top-down rows. packRows is given the same flag, so the stored row
    // order matches.
    s.height = topDown ? -kH : kH;
    s.bitCount = bpp;
    s.palette = makePalette(entries);
    s.pixels = packRows(kW, kH, bpp, indexes, topDown);
    return {std::move(name), buildBmp(s), imageFrom(kW, kH, colors)};
}

// A 24-bit image of kW x kH pixels.
VariantCase rgb24Case(std::string name, std::uint32_t headerSize, bool topDown = false) {
    std::vector<std::uint32_t> values;
    std::vector<ColorWord> colors;
    for (int i = 0; i < kW * kH; ++i) {
        // Three different linear sequences mod 256 make neighbouring pixels differ in every
        // channel. Pixel 0 is r 5, g 200, b 77.
        const int r = (i * 37 + 5) % 256, g = (i * 91 + 200) % 256, b = (i * 13 + 77) % 256;
        values.push_back(static_cast<std::uint32_t>((r << 16) | (g << 8) | b));
        colors.push_back(makeColor(r, g, b));
    }
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = kW;
    s.height = topDown ? -kH : kH;
    s.pixels = packRows(kW, kH, 24, values, topDown);
    return {std::move(name), buildBmp(s), imageFrom(kW, kH, colors)};
}

// The channel value v of a `bits`-wide field, rounded to nearest on the 0..255 scale, worked
// out in floating point.
int scaled(std::uint32_t v, int bits) {
    // Example: the 5-bit value 16 gives 16 * 255 / 31 = 131.6, which rounds to 132.
    return static_cast<int>(std::lround(v * 255.0 / ((1u << bits) - 1)));
}

struct FieldLayout {
    // Each shift is the position of a channel's lowest bit, and each bits value is the channel's
    // width.
    int redShift, redBits, greenShift, greenBits, blueShift, blueBits;
    std::uint32_t extra;  // bits outside the colour masks (alpha or unused), set in every pixel
};

std::uint32_t fieldMask(int shift, int bits) {
    // Shifting a 64-bit one lets bits reach 32 without shifting a 32-bit value by its full width.
    // Shift 11 with 5 bits gives 0xF800.
    return static_cast<std::uint32_t>(((std::uint64_t{1} << bits) - 1) << shift);
}

// A bit-field image of kW x kH pixels whose channel values run through each field's range.
VariantCase fieldsCase(std::string name, std::uint32_t headerSize, std::uint16_t bpp,
                       std::uint32_t compression, const FieldLayout& f, bool writeMasks,
                       std::uint32_t alphaMask = 0) {
    std::vector<std::uint32_t> values;
    std::vector<ColorWord> colors;
    for (int i = 0; i < kW * kH; ++i) {
        // Steps max / 7 + 1 per pixel from an offset of salt * max / 3, wrapped to the field
        // range. The arithmetic is 64-bit so that wide fields cannot overflow. Example at 5 bits,
        // i = 2, salt 1: 2 * 5 + 10 = 20.
        const auto pick = [i](int bits, int salt) {
            const std::uint32_t max = (1u << bits) - 1;
            return static_cast<std::uint32_t>((static_cast<std::uint64_t>(i) * (max / 7 + 1) +
                                               static_cast<std::uint64_t>(salt) * max / 3) %
                                              (max + 1));
        };
        // Pixel 0 forces red to its maximum and green to zero, so every layout checks both ends of
        // the range.
        const std::uint32_t r = i == 0 ? (1u << f.redBits) - 1 : pick(f.redBits, 1);
        const std::uint32_t g = i == 0 ? 0 : pick(f.greenBits, 2);
        const std::uint32_t b = pick(f.blueBits, 0);
        // extra is ORed into every pixel, while the expected colour is built from the three
        // channels alone. Decoding matches only if bits outside the colour masks are ignored.
        values.push_back((r << f.redShift) | (g << f.greenShift) | (b << f.blueShift) | f.extra);
        colors.push_back(
            makeColor(scaled(r, f.redBits), scaled(g, f.greenBits), scaled(b, f.blueBits)));
    }
    BmpSpec s;
    s.headerSize = headerSize;
    s.width = kW;
    s.height = kH;
    s.bitCount = bpp;
    s.compression = compression;
    // Without masks the decoder's own defaults must apply. These are the 5-5-5 and 8-8-8 layouts
    // used with compression 0 below.
    if (writeMasks) {
        s.masks = {fieldMask(f.redShift, f.redBits), fieldMask(f.greenShift, f.greenBits),
                   fieldMask(f.blueShift, f.blueBits)};
        // A 40-byte header with compression 3 gets three masks (12 bytes) and one with compression
        // 6 gets four. Headers of 56 bytes and up also take the alpha mask in their fourth slot.
        if (compression == 6 || headerSize >= 56)
            s.masks.push_back(alphaMask);
    }
    s.pixels = packRows(kW, kH, bpp, values);
    return {std::move(name), buildBmp(s), imageFrom(kW, kH, colors)};
}

// Run-length cases: `expected` lists palette indexes per row, top row first.
VariantCase rleCase(std::string name, std::uint16_t bpp, int width, int height, Bytes stream,
                    const std::vector<std::vector<int>>& expected, int paletteSize) {
    BmpSpec s;
    s.width = width;
    s.height = height;
    s.bitCount = bpp;
    // Run-length code 1 is for 8-bit pixels and 2 for 4-bit pixels.
    s.compression = bpp == 8 ? 1 : 2;
    s.palette = makePalette(paletteSize);
    s.pixels = std::move(stream);
    std::vector<ColorWord> colors;
    for (const auto& row : expected) {
        for (const int i : row)
            colors.push_back(i < paletteSize ? paletteColor(i) : 0);
    }
    return {std::move(name), buildBmp(s), imageFrom(width, height, colors)};
}

std::vector<VariantCase> variantCases() {
    std::vector<VariantCase> cases;
    for (const int bits : {1, 4, 8}) {
        const auto bpp = static_cast<std::uint16_t>(bits);
        // Case names are built from the header kind and depth, such as Core1 or Info4.
        cases.push_back(paletteCase("Core" + std::to_string(bpp), 12, bpp));
        cases.push_back(paletteCase("Info" + std::to_string(bpp), 40, bpp));
    }
    cases.push_back(paletteCase("Info8TopDown", 40, 8, true));
    cases.push_back(paletteCase("Info1TopDown", 40, 1, true));
    cases.push_back(paletteCase("V4Header4", 108, 4));
    cases.push_back(paletteCase("V5Header8", 124, 8));
    cases.push_back(rgb24Case("Core24", 12));
    cases.push_back(rgb24Case("Info24", 40));
    cases.push_back(rgb24Case("Info24TopDown", 40, true));
    cases.push_back(rgb24Case("V2Header24", 52));
    cases.push_back(rgb24Case("V3Header24", 56));
    cases.push_back(rgb24Case("V4Header24", 108));
    cases.push_back(rgb24Case("V5Header24", 124));

    // Fields in order: red shift and width, green shift and width, blue shift and width, extra
    // bits. In f555 the extra bit is the unused top bit of the 16.
    const FieldLayout f555{10, 5, 5, 5, 0, 5, 0x8000};
    const FieldLayout f565{11, 5, 5, 6, 0, 5, 0};
    const FieldLayout f444{8, 4, 4, 4, 0, 4, 0xF000};
    const FieldLayout f888{16, 8, 8, 8, 0, 8, 0xAB000000};
    // Red sits in the low byte and blue in bits 16 to 23, the opposite of f888.
    const FieldLayout f888Reversed{0, 8, 8, 8, 16, 8, 0x5C000000};
    const FieldLayout f101010{20, 10, 10, 10, 0, 10, 0xC0000000};
    // Red covers bits 25 to 31, green 13 to 24, blue 1 to 3 and extra bit 0. Bits 4 to 12 stay
    // zero.
    const FieldLayout fOdd{25, 7, 13, 12, 1, 3, 0x1};  // uneven widths, 7-bit red on top
    // The uncompressed 16- and 32-bit cases write no masks, so the decoder must fall back on its
    // defaults.
    cases.push_back(fieldsCase("Info16Default555", 40, 16, 0, f555, false));
    cases.push_back(fieldsCase("Info16BitFields565", 40, 16, 3, f565, true));
    cases.push_back(fieldsCase("Info16BitFields444", 40, 16, 3, f444, true));
    cases.push_back(fieldsCase("Info32Default888", 40, 32, 0, f888, false));
    cases.push_back(fieldsCase("Info32BitFieldsReversed", 40, 32, 3, f888Reversed, true));
    cases.push_back(fieldsCase("Info32BitFields101010", 40, 32, 3, f101010, true));
    cases.push_back(fieldsCase("Info32BitFieldsUneven", 40, 32, 3, fOdd, true));
    // Compression 6 puts four masks after the 40-byte header, the last of them alpha.
    cases.push_back(fieldsCase("Info32AlphaBitFields", 40, 32, 6, f888, true, 0xFF000000));
    cases.push_back(fieldsCase("V2Header16BitFields565", 52, 16, 3, f565, true));
    cases.push_back(fieldsCase("V3Header32BitFields", 56, 32, 3, f888Reversed, true, 0xFF000000));
    cases.push_back(fieldsCase("V4Header16BitFields444", 108, 16, 3, f444, true));
    cases.push_back(fieldsCase("V5Header32BitFields101010", 124, 32, 3, f101010, true));
    {
        // Masks in a large header do not apply to uncompressed pixels: 5-5-5 stays.
        VariantCase c = fieldsCase("V5Header16RgbIgnoresMasks", 124, 16, 0, f555, false);
        // Writes 5-6-5 masks into the header's first mask slots at byte 54. The pixels stay 5-5-5
        // with compression 0, so the expected colours hold only if these masks are ignored.
        put32(c.file, 14 + 40, 0xF800);
        put32(c.file, 14 + 44, 0x07E0);
        put32(c.file, 14 + 48, 0x001F);
        cases.push_back(std::move(c));
    }
    {
        // A palette of 6 entries (biClrUsed) for 4-bit pixels: indexes 6 and up are black.
        BmpSpec s;
        // 8 x 2 pixels at 4 bits hold each of the 16 indexes exactly once.
        s.width = 8;
        s.height = 2;
        s.bitCount = 4;
        s.palette = makePalette(6);
        // Limits the palette to 6 entries, so indexes 6 to 15 are expected black.
        s.colorsUsed = 6;
        std::vector<std::uint32_t> indexes;
        std::vector<ColorWord> colors;
        for (std::uint32_t i = 0; i < 16; ++i) {
            indexes.push_back(i);
            colors.push_back(i < 6 ? paletteColor(static_cast<int>(i)) : 0);
        }
        s.pixels = packRows(8, 2, 4, indexes);
        cases.push_back({"ShortPalette", buildBmp(s), imageFrom(8, 2, colors)});
    }
    {
        // biClrUsed 0 promises 256 entries, but the pixel data starts after 3 of them.
        BmpSpec s;
        // Index 200 falls beyond the three entries stored before the pixel data, so it is expected
        // black.
        s.width = 4;
        s.height = 1;
        s.bitCount = 8;
        s.palette = makePalette(3);
        s.pixels = packRows(4, 1, 8, {0, 1, 2, 200});
        cases.push_back({"PaletteCutByDataOffset", buildBmp(s),
                         imageFrom(4, 1, {paletteColor(0), paletteColor(1), paletteColor(2), 0})});
    }
    {
        // A 2-entry core palette with 1-bit pixels on a 33-pixel row (two padded words).
        BmpSpec s;
        // A row of 33 one-bit pixels needs (33 + 31) / 32 * 4 = 8 bytes. Core palette entries take
        // 3 bytes each.
        s.headerSize = 12;
        s.width = 33;
        s.height = 2;
        s.bitCount = 1;
        s.palette = {makeColor(255, 255, 255), makeColor(1, 2, 3)};
        std::vector<std::uint32_t> bits;
        std::vector<ColorWord> colors;
        for (int i = 0; i < 66; ++i) {
            // Every third pixel uses index 1. The second row starts at i = 33, a multiple of 3, so
            // both rows start with index 1.
            const std::uint32_t bit = (i % 3 == 0) ? 1 : 0;
            bits.push_back(bit);
            colors.push_back(s.palette[bit]);
        }
        s.pixels = packRows(33, 2, 1, bits);
        cases.push_back({"Core1Wide", buildBmp(s), imageFrom(33, 2, colors)});
    }

    // RLE8 on 6 x 4: a run; a literal run of 3 with its pad byte; end of line; a delta of
    // (2, 1) over a row that stays unwritten; a run; end of line; a run of 8 cut at the right
    // edge; end of bitmap.
    cases.push_back(rleCase(
        "Rle8", 8, 6, 4, {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 1, 2, 5, 0, 0, 8, 6, 0, 1},
        {{6, 6, 6, 6, 6, 6}, {0, 0, 5, 5, 0, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 2, 3, 4}}, 7));
    // Unwritten pixels take colour index 0 and indexes beyond the palette are black.
    cases.push_back(rleCase("Rle8ShortPalette", 8, 4, 2, {2, 9, 0, 0, 0, 2, 1, 0, 1, 3, 0, 1},
                            {{0, 3, 0, 0}, {9, 9, 0, 0}}, 4));
    // A literal run of 4 (even, no pad), a delta straight up past the top row, then the end.
    cases.push_back(rleCase("Rle8DeltaOutOfImage", 8, 4, 2,
                            {0, 4, 1, 2, 3, 4, 0, 2, 0, 5, 4, 5, 0, 1},
                            {{0, 0, 0, 0}, {1, 2, 3, 4}}, 6));
    // RLE4 on 7 x 3: a run alternating two nibbles; end of line; a literal run of 5 nibbles in
    // 3 bytes plus a pad byte, a run of 2; end of line; a delta of 3 along the row, a run of 3.
    cases.push_back(rleCase(
        "Rle4", 4, 7, 3,
        {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 2, 0x89, 0, 0, 0, 2, 3, 0, 3, 0xAB, 0, 1},
        {{0, 0, 0, 10, 11, 10, 0}, {3, 4, 5, 6, 7, 8, 9}, {1, 2, 1, 2, 1, 0, 0}}, 16));
    // A literal run of 3 nibbles takes 2 bytes, already even.
    cases.push_back(rleCase("Rle4OddLiteral", 4, 4, 1, {0, 3, 0x5A, 0xC0, 1, 0xF0, 0, 1},
                            {{5, 10, 12, 15}}, 16));
    // Once the pen leaves the top row the picture is complete and decoding stops: what follows
    // (no end marker, a literal run cut short, endless runs) is never read.
    const std::vector<std::pair<const char*, Bytes>> afterFull = {
        {"Rle8StopsWithoutEndMarker", {}},
        {"Rle8StopsBeforeACutLiteral", {0, 5, 1}},
        {"Rle8StopsBeforeMoreRuns", {255, 1, 255, 2, 255, 3, 0, 0, 255, 4}},
    };
    // Shared prefix: a run of 4 of index 1 fills the bottom row, end of line, a run of 2 of index
    // 2, then an end of line that leaves the top row. The tail is appended after that.
    for (const auto& [name, tail] : afterFull) {
        Bytes stream = {4, 1, 0, 0, 2, 2, 0, 0};
        stream.insert(stream.end(), tail.begin(), tail.end());
        cases.push_back(rleCase(name, 8, 4, 2, stream, {{2, 2, 0, 0}, {1, 1, 1, 1}}, 4));
    }
    // The escape 0, 2 is a delta of 0 right and 7 up from the bottom row, which leaves the 2-row
    // image at once. The final byte is never read, and every pixel stays index 0.
    cases.push_back(rleCase("Rle8StopsAfterADeltaPastTheTop", 8, 4, 2, {0, 2, 0, 7, 0},
                            {{0, 0, 0, 0}, {0, 0, 0, 0}}, 4));
    // A run of 3 from 0x12 gives 1, 2, 1. The end of line then leaves the only row, so the
    // trailing bytes are never read.
    cases.push_back(
        rleCase("Rle4StopsWithoutEndMarker", 4, 3, 1, {3, 0x12, 0, 0, 0, 5}, {{1, 2, 1}}, 4));
    return cases;
}

// Lets googletest print a case by its name instead of dumping its bytes.
void PrintTo(const VariantCase& c, std::ostream* out) {
    *out << c.name;
}

class BmpVariantTest : public ::testing::TestWithParam<VariantCase> {};

// Decodes into a prefilled sentinel image, so the comparison passes only when the decoder replaces
// the whole image with the expected one.
TEST_P(BmpVariantTest, DecodesExactPixels) {
    const VariantCase& c = GetParam();
    Image image = sentinelImage();
    const Status status = decodeBmp(c.file, image);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(sameImage(c.expected, image));
}

// The generator uses each case's name as the test-name suffix. googletest rejects duplicate names,
// so every case name must be distinct.
INSTANTIATE_TEST_SUITE_P(AllVariants, BmpVariantTest, ::testing::ValuesIn(variantCases()),
                         [](const auto& test) { return test.param.name; });

// Every value of a 1- to 8-bit field, and samples of wider ones, scale to the nearest byte.
TEST(BmpBitFields, ChannelsOfEveryWidthScaleToNearestByte) {
    // For widths 1 to 10 the row covers every value (at most 1024 pixels). Wider fields are
    // sampled across 1024 pixels.
    for (int bits = 1; bits <= 16; ++bits) {
        SCOPED_TRACE("field width " + std::to_string(bits));
        const std::uint32_t max = (1u << bits) - 1;
        const int width = static_cast<int>(std::min<std::uint32_t>(max + 1, 1024));
        std::vector<std::uint32_t> values;
        std::vector<ColorWord> colors;
        for (int x = 0; x < width; ++x) {
            // Spreads x evenly over 0..max inclusive. With 12 bits and 1024 pixels, x = 1 gives 4
            // and x = 1023 gives 4095. width is at least 2, so the divisor is never zero.
            const std::uint32_t v = static_cast<std::uint32_t>(
                static_cast<std::uint64_t>(x) * max / static_cast<std::uint64_t>(width - 1));
            // The field sits in the red mask at bit 3; green and blue stay 8-bit.
            values.push_back((v << 3) | (0x5Au << 24));
            // The second mask is green, so byte 0x5A in bits 24 to 31 is the green channel. The
            // zero blue mask leaves blue at 0.
            colors.push_back(makeColor(scaled(v, bits), 0x5A, 0));
        }
        BmpSpec s;
        s.width = width;
        s.height = 1;
        s.bitCount = 32;
        s.compression = 3;
        // Masks are given in the order red, green, blue.
        s.masks = {fieldMask(3, bits), 0xFF000000, 0};
        s.pixels = packRows(width, 1, 32, values);
        Image image;
        const Status status = decodeBmp(buildBmp(s), image);
        ASSERT_TRUE(status.ok()) << status.message();
        EXPECT_TRUE(sameImage(imageFrom(width, 1, colors), image));
    }
}

TEST(BmpBitFields, FiveBitChannelMatchesTheUsualFormula) {
    // (v * 255 + 15) / 31 for every 5-bit value, in the default 5-5-5 layout.
    std::vector<std::uint32_t> values;
    std::vector<ColorWord> colors;
    for (std::uint32_t v = 0; v < 32; ++v) {
        // Red and blue carry v and green carries 31 - v, so each pixel checks two values of the
        // formula.
        values.push_back((v << 10) | ((31 - v) << 5) | v);
        // Integer rounding to nearest. Example: v = 16 gives (4080 + 15) / 31 = 132, the same
        // value scaled returns.
        const int byte = static_cast<int>((v * 255 + 15) / 31);
        const int inverse = static_cast<int>(((31 - v) * 255 + 15) / 31);
        colors.push_back(makeColor(byte, inverse, byte));
    }
    BmpSpec s;
    s.width = 32;
    s.height = 1;
    s.bitCount = 16;
    s.pixels = packRows(32, 1, 16, values);
    Image image;
    ASSERT_TRUE(decodeBmp(buildBmp(s), image).ok());
    EXPECT_TRUE(sameImage(imageFrom(32, 1, colors), image));
}

// ---- Damaged and foreign inputs fail cleanly --------------------------------------------------

BmpSpec small24() {
    // 3 x 2 pixels at 24 bits: 12-byte rows and 24 pixel bytes, giving a 78-byte file.
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.pixels = packRows(3, 2, 24, {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0, 0x010203});
    return s;
}

void expectRefused(const Bytes& file, const std::string& reason) {
    // Adapts decodeBmp to the callable form that test::expectRefusedBy takes.
    test::expectRefusedBy([](const Bytes& bytes, Image& image) { return decodeBmp(bytes, image); },
                          file, reason);
}

struct DamagedCase {
    std::string name;
    Bytes file;
    std::string reason;
};

std::vector<DamagedCase> damagedCases() {
    std::vector<DamagedCase> cases;
    // with changes a fresh spec before building, so the size and offset fields follow the change.
    // patched overwrites one 32-bit field of finished bytes and leaves every other field as it
    // was.
    const auto with = [](auto change) {
        BmpSpec s = small24();
        change(s);
        return buildBmp(s);
    };
    const auto patched = [](Bytes b, std::size_t at, std::uint32_t v) {
        put32(b, at, v);
        return b;
    };
    const Bytes valid = buildBmp(small24());
    cases.push_back({"Empty", {}, "empty"});
    cases.push_back({"SignatureOnly", {'B', 'M'}, "truncated"});
    // Keeps only the 14-byte file header.
    cases.push_back({"FileHeaderOnly", Bytes(valid.begin(), valid.begin() + 14), "truncated"});
    cases.push_back(
        {"PngSignature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "not a BMP"});
    cases.push_back(
        {"JpegSignature", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0}, "not a BMP"});
    cases.push_back({"LowerCaseSignature",
                     [&] {
                         Bytes b = valid;
                         b[0] = 'b';
                         return b;
                     }(),
                     "not a BMP"});
    // 5000 lies past the 78-byte file. The next case puts the offset exactly at the end, so no
    // pixel byte follows it.
    cases.push_back({"DataOffsetBeyondFile", patched(valid, 10, 5000), "offset"});
    cases.push_back({"DataOffsetAtEnd",
                     patched(valid, 10, static_cast<std::uint32_t>(valid.size())), "offset"});
    // Byte 30 lies inside the 54 bytes of headers.
    cases.push_back({"DataOffsetInsideHeader", patched(valid, 10, 30), "offset"});
    cases.push_back({"DataOffsetHuge", patched(valid, 10, 0xFFFFFFFF), "offset"});
    // Starting at byte 58 leaves 20 pixel bytes where 24 are needed.
    cases.push_back({"DataOffsetCutsRows", patched(valid, 10, 58), "truncated"});
    // 20 and 64 are not among the header sizes the variant cases decode.
    cases.push_back({"HeaderSize20", patched(valid, 14, 20), "header size"});
    cases.push_back({"HeaderSize64", patched(valid, 14, 64), "header size"});
    cases.push_back({"HeaderSizeHuge", patched(valid, 14, 0xFFFFFFF0), "header size"});
    // With a 124-byte header and no pixels, the offset 138 equals the file length.
    cases.push_back({"HeaderBeyondFile", with([](BmpSpec& s) {
                         s.headerSize = 124;
                         s.pixels.clear();
                     }),
                     "offset"});
    cases.push_back({"V5HeaderTruncated",
                     [] {
                         BmpSpec s = small24();
                         s.headerSize = 124;
                         Bytes b = buildBmp(s);
                         // Cuts the file at byte 114, inside a header that ends at 138.
                         b.resize(14 + 100);
                         return b;
                     }(),
                     "truncated"});
    cases.push_back({"ZeroWidth", with([](BmpSpec& s) { s.width = 0; }), "not positive"});
    cases.push_back({"ZeroHeight", with([](BmpSpec& s) { s.height = 0; }), "not positive"});
    cases.push_back({"NegativeWidth", with([](BmpSpec& s) { s.width = -3; }), "not positive"});
    // Negating the most negative 32-bit height does not fit in 32 bits, and the case expects "too
    // large", not "not positive".
    cases.push_back({"MostNegativeHeight",
                     with([](BmpSpec& s) { s.height = std::numeric_limits<std::int32_t>::min(); }),
                     "too large"});
    // Ten billion pixels here, and 2^31 - 1 in one row in the next case.
    cases.push_back({"Huge100000Square", with([](BmpSpec& s) {
                         s.width = 100000;
                         s.height = 100000;
                     }),
                     "too large"});
    cases.push_back({"HugeWidthOneRow", with([](BmpSpec& s) {
                         s.width = 0x7FFFFFFF;
                         s.height = 1;
                     }),
                     "too large"});
    // Three rows need 36 bytes but only 24 are stored.
    cases.push_back({"RowsBeyondFile", with([](BmpSpec& s) { s.height = 3; }), "truncated"});
    cases.push_back({"LastRowPaddingMissing",
                     [&] {
                         Bytes b = valid;
                         // Drops one of the three padding bytes after the 9 pixel bytes of the
                         // last stored row.
                         b.pop_back();
                         return b;
                     }(),
                     "truncated"});
    cases.push_back({"PlanesZero", with([](BmpSpec& s) { s.planes = 0; }), "plane"});
    // Depths 0, 2 and 64 are refused, and the message must name the depth given.
    cases.push_back({"BitDepth2", with([](BmpSpec& s) { s.bitCount = 2; }), "bit depth 2"});
    cases.push_back({"BitDepth0", with([](BmpSpec& s) { s.bitCount = 0; }), "bit depth 0"});
    cases.push_back({"BitDepth64", with([](BmpSpec& s) { s.bitCount = 64; }), "bit depth 64"});
    // 16 bits is decoded in an info header but must be refused in a core header.
    cases.push_back({"CoreBitDepth16", with([](BmpSpec& s) {
                         s.headerSize = 12;
                         s.bitCount = 16;
                     }),
                     "bit depth 16"});
    cases.push_back({"JpegCompressed", with([](BmpSpec& s) { s.compression = 4; }), "JPEG"});
    cases.push_back({"PngCompressed", with([](BmpSpec& s) { s.compression = 5; }), "PNG"});
    cases.push_back(
        {"UnknownCompression", with([](BmpSpec& s) { s.compression = 7; }), "compression"});
    // A compression that does not fit the bit depth is refused, just as unknown code 7 is.
    cases.push_back({"Rle8With24Bits", with([](BmpSpec& s) { s.compression = 1; }), "compression"});
    cases.push_back({"Rle4With8Bits", with([](BmpSpec& s) {
                         s.compression = 2;
                         s.bitCount = 8;
                         s.palette = makePalette(2);
                     }),
                     "compression"});
    cases.push_back({"BitFieldsWith24Bits", with([](BmpSpec& s) {
                         s.compression = 3;
                         s.masks = {0xFF0000, 0xFF00, 0xFF};
                     }),
                     "compression"});
    // The red mask 0xF0F000 has zero bits between its set bits.
    cases.push_back({"MaskWithGap", with([](BmpSpec& s) {
                         s.bitCount = 32;
                         s.width = 1;
                         s.height = 1;
                         s.compression = 3;
                         s.masks = {0xF0F000, 0xFF00, 0xFF};
                         s.pixels = Bytes(4, 0);
                     }),
                     "mask"});
    // The red mask 0x1F0000 lies above the 16 bits of a pixel.
    cases.push_back({"MaskBeyond16Bits", with([](BmpSpec& s) {
                         s.bitCount = 16;
                         s.width = 2;
                         s.height = 1;
                         s.compression = 3;
                         s.masks = {0x1F0000, 0x07E0, 0x001F};
                         s.pixels = Bytes(4, 0);
                     }),
                     "mask"});
    cases.push_back({"MasksBeyondFile",
                     [] {
                         Bytes b = buildBmp(small24());
                         // Keeps 6 bytes after the 40-byte header where 12 mask bytes are needed.
                         // The write at 28 sets depth 16 and compression 3 in a single call.
                         b.resize(14 + 40 + 6);
                         put32(b, 28, 16 | (3u << 16));  // 16 bits, bit fields
                         return b;
                     }(),
                     "mask"});
    cases.push_back({"PaletteBeyondFile",
                     [] {
                         BmpSpec s;
                         s.width = 2;
                         s.height = 1;
                         s.bitCount = 8;
                         s.palette = makePalette(256);
                         s.pixels = Bytes(4, 1);
                         Bytes b = buildBmp(s);
                         // Keeps 40 bytes of the 1024-byte palette.
                         b.resize(14 + 40 + 40);
                         return b;
                     }(),
                     "offset"});
    // Builds a run-length file 4 pixels wide with a 4-entry palette. height defaults to 2.
    const auto rle = [](std::uint16_t bpp, Bytes stream, std::int32_t height = 2) {
        BmpSpec s;
        s.width = 4;
        s.height = height;
        s.bitCount = bpp;
        s.compression = bpp == 8 ? 1 : 2;
        s.palette = makePalette(4);
        s.pixels = std::move(stream);
        return buildBmp(s);
    };
    // Run-length files must be bottom-up, so a negative height is refused.
    cases.push_back({"Rle8TopDown", rle(8, {2, 1, 0, 1}, -2), "top-down"});
    cases.push_back({"Rle4TopDown", rle(4, {2, 1, 0, 1}, -2), "top-down"});
    // The data ends while the top row still has pixels left, unlike the afterFull cases, which end
    // only after leaving the top row.
    cases.push_back({"Rle8WithoutEndMarker", rle(8, {2, 1, 0, 0, 2, 3}), "truncated"});
    // A literal run of 5 asks for 5 bytes but only 2 follow.
    cases.push_back({"Rle8LiteralBeyondData", rle(8, {0, 5, 1, 2}), "truncated"});
    // A delta needs two more bytes and only one follows.
    cases.push_back({"Rle8DeltaBeyondData", rle(8, {0, 2, 1}), "truncated"});
    // A literal run of 7 nibbles needs 4 bytes, and only 2 are present.
    cases.push_back({"Rle4LiteralBeyondData", rle(4, {0, 7, 0x12, 0x34}), "truncated"});
    // The escape byte 0 has no second byte after it.
    cases.push_back({"Rle8OddByte", rle(8, {2, 1, 0}), "truncated"});
    return cases;
}

void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.name;
}

class BmpDamagedTest : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(BmpDamagedTest, FailsWithReasonAndKeepsImage) {
    expectRefused(GetParam().file, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(AllDamaged, BmpDamagedTest, ::testing::ValuesIn(damagedCases()),
                         [](const auto& test) { return test.param.name; });

TEST(BmpDamaged, JpegAndPngCompressionAreNamedInTheMessage) {
    // Codes 4 and 5 must be named specifically, not reported only as an unknown compression.
    for (const std::uint32_t compression : {4u, 5u}) {
        BmpSpec s = small24();
        s.compression = compression;
        Image image;
        const Status status = decodeBmp(buildBmp(s), image);
        ASSERT_FALSE(status.ok());
        EXPECT_NE(status.message().find(compression == 4 ? "JPEG-compressed" : "PNG-compressed"),
                  std::string::npos)
            << status.message();
    }
}

// Every length from 0 up to one byte short must fail with a message and leave the sentinel
// untouched.
TEST(BmpDamaged, EveryPrefixOfAValidFileFails) {
    std::vector<std::pair<std::string, Bytes>> files;
    files.emplace_back("Info24", buildBmp(small24()));
    for (const VariantCase& c : variantCases()) {
        // These seven variants plus Info24 make eight files. The count check catches a renamed
        // case that would otherwise drop out unnoticed.
        if (c.name == "Core4" || c.name == "Info8" || c.name == "V5Header32BitFields101010" ||
            c.name == "Info16BitFields565" || c.name == "Rle8" || c.name == "Rle4" ||
            c.name == "Info24TopDown") {
            files.emplace_back(c.name, c.file);
        }
    }
    ASSERT_EQ(files.size(), 8u);
    for (const auto& [name, file] : files) {
        Image whole;
        // Decoding the whole file first shows that each failure below comes from the cut.
        ASSERT_TRUE(decodeBmp(file, whole).ok()) << name;
        for (std::size_t length = 0; length < file.size(); ++length) {
            Image image = sentinelImage();
            const Status status =
                decodeBmp(std::span<const std::uint8_t>(file.data(), length), image);
            EXPECT_FALSE(status.ok()) << name << " cut to " << length << " bytes";
            EXPECT_FALSE(status.message().empty());
            EXPECT_TRUE(sameImage(sentinelImage(), image)) << name << " cut to " << length;
        }
    }
}

TEST(BmpDamaged, HugeSizesAreRefusedBeforeAnythingLargeIsAllocated) {
    // Sizes the pixel-memory bound refuses, and sizes it allows but the file cannot hold.
    const std::vector<std::array<std::int32_t, 3>> sizes = {
        {100000, 100000, 24}, {65535, 65535, 1}, {15000, 15000, 1}, {18000, 18000, 32}};
    for (const auto& [width, height, bpp] : sizes) {
        BmpSpec s;
        s.width = width;
        s.height = height;
        s.bitCount = static_cast<std::uint16_t>(bpp);
        // One-bit pixels need a palette, or the file would be refused for another reason.
        if (bpp == 1)
            s.palette = makePalette(2);
        s.pixels = Bytes(64, 0x55);
        const Bytes file = buildBmp(s);
        Image image = sentinelImage();
        // Large pixel blocks are mapped directly, past operator new: the memory budget, held to
        // 1 MiB more than is in use, sees them as refusals.
        const quorix::testing::ScopedMemoryLimit limit(memoryInUse() + (std::int64_t{1} << 20));
        // An unchanged refusal count afterwards shows that the decoder never asked the budget for
        // a large mapped block.
        const std::uint64_t refusals = memoryRefusals();
        test::resetLargestAllocation();
        const Status status = decodeBmp(file, image);
        // Read straight after the decode, before the assertions below allocate their messages.
        const std::size_t largest = test::largestAllocation();
        EXPECT_FALSE(status.ok()) << width << " x " << height;
        EXPECT_LT(largest, std::size_t{1} << 20) << width << " x " << height;
        EXPECT_EQ(memoryRefusals(), refusals) << width << " x " << height;
        EXPECT_TRUE(sameImage(sentinelImage(), image));
    }
}

// Random changes to the headers of valid files: whatever the outcome, no crash, no partial image,
// and a decoded image has a size the header allows.
TEST(BmpDamaged, MutatedHeadersNeverCrashOrLeavePartialImages) {
    std::vector<Bytes> seeds;
    for (const VariantCase& c : variantCases())
        seeds.push_back(c.file);
    std::mt19937 random(20240611);
    int refused = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes file = seeds[random() % seeds.size()];
        // A few bytes of run-length data may rightly describe an image of any allowed size; the
        // size fields of those files stay as they are, to keep the test small.
        const bool runLength = file[30] == 1 || file[30] == 2;
        const int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Three changes in four land within the first 74 bytes, which hold the file header and
            // the first 60 bytes of the info header.
            const std::size_t headerEnd = std::min<std::size_t>(file.size(), 14 + 60);
            const std::size_t at =
                random() % 4 == 0 ? random() % file.size() : random() % headerEnd;
            // Bytes 18 to 25 hold the width and height of a non-core header.
            if (runLength && at >= 18 && at < 26)
                continue;
            file[at] = static_cast<std::uint8_t>(random());
        }
        Image image = sentinelImage();
        const Status status = decodeBmp(file, image);
        if (status.ok()) {
            EXPECT_GT(image.width(), 0);
            EXPECT_GT(image.height(), 0);
            // A decoded image must fit within kMaxImageBytes.
            EXPECT_LE(image.byteSize(), static_cast<std::size_t>(kMaxImageBytes));
        } else {
            ++refused;
            EXPECT_FALSE(status.message().empty());
            EXPECT_TRUE(sameImage(sentinelImage(), image)) << "round " << round;
        }
    }
    // Shows that the mutations reach fields the decoder checks, not only bytes it ignores.
    EXPECT_GT(refused, 0);
}

TEST(BmpDamaged, RandomBytesAreRefused) {
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        // Lengths run from 0 to 199 bytes.
        Bytes file(random() % 200);
        for (auto& b : file)
            b = static_cast<std::uint8_t>(random());
        // Even rounds get the signature, so half the inputs get past the first check.
        if (file.size() >= 2 && round % 2 == 0) {
            file[0] = 'B';
            file[1] = 'M';
        }
        Image image = sentinelImage();
        const Status status = decodeBmp(file, image);
        if (!status.ok()) {
            EXPECT_TRUE(sameImage(sentinelImage(), image));
        }
        // Random bytes after "BM" only pass when every checked field happens to fit; without the
        // signature nothing passes.
        if (file.size() < 2 || file[0] != 'B' || file[1] != 'M') {
            EXPECT_FALSE(status.ok());
        }
    }
}

// ---- Files ------------------------------------------------------------------------------------

TEST(BmpFile, ReadsAFileWhateverItsExtension) {
    // A valid 8-bit file is saved under a .txt name, so only its contents can mark it as BMP.
    test::TempDir dir;
    const VariantCase c = paletteCase("file", 40, 8);
    test::writeBytes(dir.file("picture.txt"), c.file);
    Image image;
    const Status status = readBmpFile(dir.file("picture.txt"), image);
    ASSERT_TRUE(status.ok()) << status.message();
    EXPECT_TRUE(sameImage(c.expected, image));
}

TEST(BmpFile, FoldersMissingFilesAndOtherFormatsFailWithTheReason) {
    test::TempDir dir;
    // JPEG bytes under a .bmp name must be refused by their content.
    test::writeBytes(dir.file("photo.bmp"), {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F'});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.path(), std::strerror(EISDIR)},
        {dir.file("missing.bmp"), std::strerror(ENOENT)},
        {dir.file("photo.bmp"), "not a BMP"},
    };
    // Each message must contain both the path and the reason, and the image must stay the
    // sentinel.
    for (const auto& [path, reason] : cases) {
        Image image = sentinelImage();
        const Status status = readBmpFile(path, image);
        ASSERT_FALSE(status.ok()) << path;
        EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
        EXPECT_NE(status.message().find(reason), std::string::npos) << status.message();
        EXPECT_TRUE(sameImage(sentinelImage(), image));
    }
}

}  // namespace
}  // namespace quorix
