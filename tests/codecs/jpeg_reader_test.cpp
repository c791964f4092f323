/*
 * Tests the JPEG decoder against files that libjpeg's encoder builds during the test, covering
 * colour spaces, odd sizes, damaged or foreign bytes, oversized headers under a memory budget, and
 * reading from disk. A JpegSpec goes through encodeJpeg to become bytes, and quadrants fills its
 * samples with four flat colour blocks. expectQuadrants then checks only each block's 8 x 8
 * centre, away from the edges where lossy coding blends neighbours. Damage tests patch bytes at
 * offsets found by frameHeader and scanData, then require a refusal carrying libjpeg's reason with
 * the sentinel image left as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "allocation_probe.h"
#include "base/memory_budget.h"
#include "codec_test_support.h"
#include "codecs/jpeg.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::sameImage;
using test::sentinelImage;

// ---- A JPEG builder on libjpeg's encoder ------------------------------------------------------

struct JpegSpec {
    // samples must hold width * height * components bytes, because encodeJpeg reads every row
    // straight out of it; quadrants always gives 32 x 32.
    int width = 32;
    int height = 32;
    J_COLOR_SPACE input = JCS_RGB;        // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK samples
    std::optional<J_COLOR_SPACE> stored;  // the file's colour space, when not the default
    std::optional<bool> adobeMarker;      // overrides whether an Adobe marker is written
    bool fullChroma = false;              // 4:4:4 instead of the default 4:2:0 sampling
    // Passed to jpeg_set_quality with force_baseline TRUE, which keeps the quantization tables
    // within baseline limits.
    int quality = 95;
    Bytes samples;  // interleaved, top row first
};

// Errors go through jpeg_std_error, whose default error_exit ends the process, so a spec libjpeg
// rejects stops the test binary instead of returning.
Bytes encodeJpeg(const JpegSpec& spec) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates buffer and updates size as output grows; the caller owns the buffer, which
    // is copied and freed below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(spec.width);
    info.image_height = static_cast<JDIMENSION>(spec.height);
    info.in_color_space = spec.input;
    // The component count must match the input space (grey 1, CMYK 4, otherwise 3) and be set
    // before jpeg_set_defaults, which picks the stored colour space from in_color_space.
    info.input_components = spec.input == JCS_GRAYSCALE ? 1 : spec.input == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&info);
    // jpeg_set_colorspace also resets write_Adobe_marker for the chosen space, so the marker
    // override has to come after it.
    if (spec.stored)
        jpeg_set_colorspace(&info, *spec.stored);
    if (spec.adobeMarker)
        info.write_Adobe_marker = *spec.adobeMarker ? TRUE : FALSE;
    // Defaults give the first component 2 x 2 sampling and the rest 1 x 1; setting all of them to
    // 1 keeps chroma at full resolution.
    if (spec.fullChroma) {
        for (int i = 0; i < info.num_components; ++i) {
            info.comp_info[i].h_samp_factor = 1;
            info.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_set_quality(&info, spec.quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // Bytes per input row, for example 33 RGB pixels give 99.
    const std::size_t stride = static_cast<std::size_t>(spec.width) * info.input_components;
    while (info.next_scanline < info.image_height) {
        // JSAMPROW is not const, but the encoder only reads the row; next_scanline advances by one
        // per jpeg_write_scanlines call.
        JSAMPROW row = const_cast<JSAMPROW>(spec.samples.data() + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied out before destroy and free, since buffer is released right after.
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// Samples of four 16 x 16 quadrants (top left, top right, bottom left, bottom right), each
// with `components` values.
Bytes quadrants(const std::vector<std::vector<int>>& colors, int components) {
    Bytes samples;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // Picks the quadrant from the block row and column; for example x = 20, y = 5 gives 0
            // * 2 + 1 = 1, the top right colour, which needs at least `components` values.
            const auto& c = colors[static_cast<std::size_t>((y / 16) * 2 + x / 16)];
            for (int i = 0; i < components; ++i)
                samples.push_back(static_cast<std::uint8_t>(c[i]));
        }
    }
    return samples;
}

// Every pixel of each quadrant's 8 x 8 centre is within `tolerance` of the expected colour in
// every channel.
void expectQuadrants(const Image& image, const std::vector<ColorWord>& expected, int tolerance) {
    ASSERT_EQ(image.width(), 32);
    ASSERT_EQ(image.height(), 32);
    for (int q = 0; q < 4; ++q) {
        const ColorWord want = expected[static_cast<std::size_t>(q)];
        for (int y = 4; y < 12; ++y) {
            for (int x = 4; x < 12; ++x) {
                // q % 2 picks the column and q / 2 the row; q = 3 checks x and y from 20 to 27.
                const int px = x + (q % 2) * 16, py = y + (q / 2) * 16;
                const ColorWord got = image.pixel(px, py);
                const bool close = std::abs(redOf(got) - redOf(want)) <= tolerance &&
                                   std::abs(greenOf(got) - greenOf(want)) <= tolerance &&
                                   std::abs(blueOf(got) - blueOf(want)) <= tolerance;
                // Stops at the first pixel out of tolerance so one bad quadrant gives one message.
                ASSERT_TRUE(close)
                    << "pixel (" << px << ", " << py << ") is " << test::colorText(got)
                    << ", expected about " << test::colorText(want);
            }
        }
    }
}

// Finds the Adobe marker by its identifier text anywhere in the file.
bool contains(const Bytes& bytes, const std::string& text) {
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

// Uses EXPECT rather than ASSERT, so after a failed decode the caller goes on with whatever the
// image holds and its own size checks fail.
Image decodeOrFail(const Bytes& file) {
    Image image;
    const Status status = decodeJpeg(file, image);
    EXPECT_TRUE(status.ok()) << status.message();
    return image;
}

// ---- Colour spaces ----------------------------------------------------------------------------

const std::vector<ColorWord> kRgbQuadrants = {makeColor(255, 0, 0), makeColor(0, 255, 0),
                                              makeColor(0, 0, 255), makeColor(200, 100, 30)};

TEST(JpegColours, RgbWithFullChroma) {
    JpegSpec spec;
    spec.fullChroma = true;
    spec.samples = quadrants({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 30}}, 3);
    expectQuadrants(decodeOrFail(encodeJpeg(spec)), kRgbQuadrants, 6);
}

TEST(JpegColours, RgbWithSubsampledChroma) {
    JpegSpec spec;
    spec.samples = quadrants({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 30}}, 3);
    expectQuadrants(decodeOrFail(encodeJpeg(spec)), kRgbQuadrants, 6);
}

// The components are stored as R, G and B directly instead of converted to YCbCr.
TEST(JpegColours, RgbStoredWithoutColourTransform) {
    JpegSpec spec;
    spec.stored = JCS_RGB;
    spec.samples = quadrants({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 30}}, 3);
    expectQuadrants(decodeOrFail(encodeJpeg(spec)), kRgbQuadrants, 6);
}

TEST(JpegColours, GreyscaleBecomesGreyPixels) {
    JpegSpec spec;
    spec.input = JCS_GRAYSCALE;
    spec.samples = quadrants({{0}, {85}, {170}, {255}}, 1);
    const Image image = decodeOrFail(encodeJpeg(spec));
    expectQuadrants(image,
                    {makeColor(0, 0, 0), makeColor(85, 85, 85), makeColor(170, 170, 170),
                     makeColor(255, 255, 255)},
                    3);
    // Beyond the quadrant centres, every pixel, block edges included, must have equal channels, so
    // no colour may appear anywhere.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const ColorWord c = image.pixel(x, y);
            ASSERT_TRUE(redOf(c) == greenOf(c) && greenOf(c) == blueOf(c)) << x << ", " << y;
        }
    }
}

// Ink stored the way print software with an Adobe marker stores it: 255 is no ink.
const std::vector<std::vector<int>> kInvertedInk = {
    {255, 0, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 128}, {200, 100, 255, 200}};
// The same colours with plain ink amounts: 255 is full ink.
const std::vector<std::vector<int>> kPlainInk = {
    {0, 255, 255, 0}, {255, 0, 255, 0}, {0, 0, 0, 127}, {55, 155, 0, 55}};
// Red = (paper left by cyan) * (paper left by black) / 255, and so on.
const std::vector<ColorWord> kInkColours = {makeColor(255, 0, 0), makeColor(0, 255, 0),
                                            makeColor(128, 128, 128), makeColor(157, 78, 200)};

// With CMYK input the defaults write an Adobe marker, confirmed below, so the decoder must read
// 255 as no ink; quadrant 3 {200, 100, 255, 200} gives red 200 * 200 / 255 = 157, green 100 * 200
// / 255 = 78 and blue 255 * 200 / 255 = 200.
TEST(JpegColours, AdobeCmykStoresInvertedInk) {
    JpegSpec spec;
    spec.input = JCS_CMYK;
    spec.fullChroma = true;
    spec.samples = quadrants(kInvertedInk, 4);
    const Bytes file = encodeJpeg(spec);
    ASSERT_TRUE(contains(file, "Adobe"));
    expectQuadrants(decodeOrFail(file), kInkColours, 6);
}

// Without the marker the same colours are stored as plain ink, so 255 - 55 = 200 paper is left by
// cyan, as in the inverted case.
TEST(JpegColours, CmykWithoutAdobeMarkerStoresPlainInk) {
    JpegSpec spec;
    spec.input = JCS_CMYK;
    spec.adobeMarker = false;
    spec.fullChroma = true;
    spec.samples = quadrants(kPlainInk, 4);
    const Bytes file = encodeJpeg(spec);
    ASSERT_FALSE(contains(file, "Adobe"));
    expectQuadrants(decodeOrFail(file), kInkColours, 6);
}

// YCCK stores the ink through a colour transform plus K, and the decoder must undo it to reach the
// same colours as Adobe CMYK.
TEST(JpegColours, YcckIsConvertedLikeAdobeCmyk) {
    JpegSpec spec;
    spec.input = JCS_CMYK;
    spec.stored = JCS_YCCK;
    spec.fullChroma = true;
    spec.samples = quadrants(kInvertedInk, 4);
    const Bytes file = encodeJpeg(spec);
    ASSERT_TRUE(contains(file, "Adobe"));
    expectQuadrants(decodeOrFail(file), kInkColours, 6);
}

TEST(JpegColours, OddSizesDecodeAtFullSize) {
    // None of these sizes is a multiple of the 8 or 16 pixel coding blocks, so partial blocks at
    // the right and bottom must be cropped off.
    for (const auto& [width, height] : {std::pair{1, 1}, std::pair{33, 17}, std::pair{7, 100}}) {
        JpegSpec spec;
        spec.width = width;
        spec.height = height;
        for (int i = 0; i < width * height; ++i) {
            spec.samples.insert(spec.samples.end(), {40, 160, 220});
        }
        const Image image = decodeOrFail(encodeJpeg(spec));
        ASSERT_EQ(image.width(), width);
        ASSERT_EQ(image.height(), height);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, height - 1}}) {
            const ColorWord c = image.pixel(x, y);
            EXPECT_NEAR(redOf(c), 40, 4);
            EXPECT_NEAR(greenOf(c), 160, 4);
            EXPECT_NEAR(blueOf(c), 220, 4);
        }
    }
}

// ---- Damaged and foreign data -----------------------------------------------------------------

Bytes smallJpeg() {
    JpegSpec spec;
    spec.samples = quadrants({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {200, 100, 30}}, 3);
    return encodeJpeg(spec);
}

// The offset of the baseline frame header's marker.
std::size_t frameHeader(const Bytes& file) {
    // Starts after the two-byte start marker; i + 9 < size keeps the height and width bytes at
    // offsets 5 to 8 inside the file.
    for (std::size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0)
            return i;
    }
    // ADD_FAILURE records the failure but lets the test go on, so callers get offset 0.
    ADD_FAILURE() << "no frame header";
    return 0;
}

// The offset just after the start-of-scan header, where entropy-coded data begins.
std::size_t scanData(const Bytes& file) {
    // The segment length counts its own two bytes but not the marker, so i + 2 + length is the
    // first coded byte; a three-component header of length 12 at i gives i + 14.
    for (std::size_t i = 2; i + 3 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
            return i + 2 + (file[i + 2] << 8 | file[i + 3]);
    }
    ADD_FAILURE() << "no scan";
    return 0;
}

// Frame header layout: marker, length, precision at +4, then height at +5 and width at +7, both
// big-endian; 60000 is written as 0xEA, 0x60.
Bytes withSize(Bytes file, unsigned width, unsigned height) {
    const std::size_t sof = frameHeader(file);
    file[sof + 5] = static_cast<std::uint8_t>(height >> 8);
    file[sof + 6] = static_cast<std::uint8_t>(height);
    file[sof + 7] = static_cast<std::uint8_t>(width >> 8);
    file[sof + 8] = static_cast<std::uint8_t>(width);
    return file;
}

void expectRefused(const Bytes& file, const std::string& reason) {
    // The lambda fixes decodeJpeg to two arguments, leaving its optional bound at the default.
    test::expectRefusedBy([](const Bytes& bytes, Image& image) { return decodeJpeg(bytes, image); },
                          file, reason);
}

TEST(JpegDamaged, ForeignAndBrokenDataFailsWithTheDecodersReason) {
    const Bytes valid = smallJpeg();
    const std::size_t sof = frameHeader(valid);
    const std::size_t scan = scanData(valid);
    // The truncation and patch cases work at scan + 20 to scan + 30, so the coded data must run
    // past them.
    ASSERT_GT(valid.size(), scan + 40);
    struct Case {
        std::string name;
        Bytes file;
        std::string reason;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "Invalid JPEG image: "});
    cases.push_back({"bitmap", {'B', 'M', 0x36, 0, 0, 0, 0, 0, 0, 0, 0x36, 0}, "Not a JPEG file"});
    cases.push_back({"start marker only", {0xFF, 0xD8}, "Premature end of JPEG file"});
    cases.push_back({"cut in the middle", Bytes(valid.begin(), valid.begin() + scan + 20),
                     "Premature end of JPEG file"});
    cases.push_back({"end marker missing", Bytes(valid.begin(), valid.end() - 2),
                     "Premature end of JPEG file"});
    {
        Bytes b = valid;
        // sof + 4 is the sample precision byte.
        b[sof + 4] = 7;
        cases.push_back({"precision 7", b, "Unsupported JPEG data precision 7"});
    }
    {
        // An end-of-image marker in the middle of the coded data.
        Bytes b = valid;
        // libjpeg reports a marker found inside coded data as a warning starting "Corrupt JPEG
        // data", so this refusal shows warnings also fail the decode.
        b[scan + 20] = 0xFF;
        b[scan + 21] = 0xD9;
        cases.push_back({"marker inside the scan", b, "Corrupt JPEG data"});
    }
    {
        Bytes b = valid;
        // The scan ends early but the file still closes with a proper end-of-image marker.
        b.resize(scan + 30);
        b.insert(b.end(), {0xFF, 0xD9});
        cases.push_back({"scan cut short", b, "Corrupt JPEG data"});
    }
    cases.push_back({"zero height", withSize(valid, 32, 0), "Empty JPEG image"});
    cases.push_back({"zero width", withSize(valid, 0, 32), "Empty JPEG image"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefused(c.file, c.reason);
    }
}

TEST(JpegDamaged, EveryPrefixFails) {
    const Bytes valid = smallJpeg();
    // Proves the whole file decodes, so every failure below comes from the cut.
    ASSERT_TRUE(decodeOrFail(valid).width() == 32);
    // Lengths run from 0 up to one byte short of the whole file, so even a file missing only the
    // last marker byte must fail and leave the sentinel.
    for (std::size_t length = 0; length < valid.size(); ++length) {
        Image image = sentinelImage();
        const Status status = decodeJpeg(std::span(valid.data(), length), image);
        ASSERT_FALSE(status.ok()) << "cut to " << length << " bytes";
        EXPECT_FALSE(status.message().empty());
        ASSERT_TRUE(sameImage(sentinelImage(), image)) << "cut to " << length;
    }
}

TEST(JpegDamaged, HugeSizeIsRefusedBeforeDecoding) {
    // Only the header changes; the coded data still describes 32 x 32, while the header claims 3.6
    // billion pixels.
    const Bytes file = withSize(smallJpeg(), 60000, 60000);
    Image image = sentinelImage();
    // Large pixel blocks are mapped directly, past operator new: the memory budget sees them. It
    // is held to 64 MiB more than is in use, room for libjpeg's working memory and far less than
    // the picture would take.
    const quorix::testing::ScopedMemoryLimit limit(memoryInUse() + (std::int64_t{64} << 20));
    // An unchanged refusal count shows the decoder turned the size down itself rather than the
    // budget refusing an allocation, and the largest allocation staying under 1 MiB shows nothing
    // picture-sized was requested.
    const std::uint64_t refusals = memoryRefusals();
    test::resetLargestAllocation();
    const Status status = decodeJpeg(file, image);
    EXPECT_LT(test::largestAllocation(), std::size_t{1} << 20);
    EXPECT_EQ(memoryRefusals(), refusals);
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.message(), "Invalid JPEG image: the size 60000 x 60000 is too large");
    EXPECT_TRUE(sameImage(sentinelImage(), image));
}

TEST(JpegDamaged, RandomChangesNeverCrashOrLeavePartialImages) {
    const Bytes valid = smallJpeg();
    // A fixed seed makes the 1500 rounds the same on every run, so a failing round can be
    // repeated.
    std::mt19937 random(99);
    int refused = 0;
    for (int round = 0; round < 1500; ++round) {
        Bytes file = valid;
        // One to three bytes replaced per round; a replacement may equal the old byte and leave
        // the file valid.
        const int changes = 1 + static_cast<int>(random() % 3);
        for (int i = 0; i < changes; ++i) {
            file[random() % file.size()] = static_cast<std::uint8_t>(random());
        }
        Image image = sentinelImage();
        const Status status = decodeJpeg(file, image);
        // Success is allowed, since many changes only alter coded data; only refusals must leave
        // the sentinel untouched.
        if (status.ok()) {
            EXPECT_GT(image.width(), 0);
            EXPECT_GT(image.height(), 0);
        } else {
            ++refused;
            EXPECT_FALSE(status.message().empty());
            ASSERT_TRUE(sameImage(sentinelImage(), image)) << "round " << round;
        }
    }
    // Ensures the changes were strong enough to exercise the refusal path at least once.
    EXPECT_GT(refused, 0);
}

// ---- Files ------------------------------------------------------------------------------------

TEST(JpegFile, ReadsAFile) {
    test::TempDir dir;
    // The upper-case extension is accepted.
    test::writeBytes(dir.file("texture.JPG"), smallJpeg());
    Image image;
    const Status status = readJpegFile(dir.file("texture.JPG"), image);
    ASSERT_TRUE(status.ok()) << status.message();
    expectQuadrants(image, kRgbQuadrants, 6);
}

TEST(JpegFile, MissingAndDamagedFilesNameThePath) {
    test::TempDir dir;
    const Bytes valid = smallJpeg();
    // 100 bytes of the file, cut well inside it, so libjpeg runs out of data.
    test::writeBytes(dir.file("cut.jpg"), Bytes(valid.begin(), valid.begin() + 100));
    // A missing file, a cut file and a directory: each message must name the path and give the
    // system or libjpeg reason.
    for (const auto& [path, reason] :
         {std::pair{dir.file("missing.jpg"), std::string(std::strerror(ENOENT))},
          std::pair{dir.file("cut.jpg"), std::string("Premature end of JPEG file")},
          std::pair{dir.path(), std::string(std::strerror(EISDIR))}}) {
        Image image = sentinelImage();
        const Status status = readJpegFile(path, image);
        ASSERT_FALSE(status.ok()) << path;
        EXPECT_NE(status.message().find(path), std::string::npos) << status.message();
        EXPECT_NE(status.message().find(reason), std::string::npos) << status.message();
        EXPECT_TRUE(sameImage(sentinelImage(), image));
    }
}

}  // namespace
}  // namespace quorix
