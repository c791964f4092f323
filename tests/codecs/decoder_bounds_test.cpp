// Bounded work and memory for the decoders: the JPEG scan limit, libjpeg's memory counted
// against the process's budget, and the top-left decoding for previews.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "allocation_probe.h"
#include "base/memory_budget.h"
#include "codec_test_support.h"
#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/png.h"
#include "support/scoped_memory_limit.h"

namespace quorix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using quorix::testing::ScopedMemoryLimit;
using test::TempDir;

// A 4:4:4 colour JPEG of `width` x `height` with a smooth pattern. `scans` = 0 writes a
// baseline file; otherwise a progressive one of exactly that many scans: the DC coefficients of
// all components, then single AC coefficients one component at a time (at most 190 scans).
Bytes encodeJpeg(int width, int height, int scans) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    // With libjpeg's standard error manager, an encoder error ends the process instead of
    // returning here.
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output and sets buffer and size as compression finishes. The
    // buffer is freed once its bytes are copied out.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.in_color_space = JCS_RGB;
    info.input_components = 3;
    // jpeg_set_defaults picks per-component settings from the colour space and component count, so
    // those two must be set first. The sampling factors are then forced to 1 to get 4:4:4.
    jpeg_set_defaults(&info);
    for (int i = 0; i < info.num_components; ++i) {
        info.comp_info[i].h_samp_factor = 1;
        info.comp_info[i].v_samp_factor = 1;
    }
    std::vector<jpeg_scan_info> script;
    if (scans > 0) {
        // The first scan carries the DC coefficients of all three components. Leaving Ss, Se, Ah
        // and Al at zero selects DC alone at full precision.
        jpeg_scan_info dc{};
        dc.comps_in_scan = 3;
        dc.component_index[0] = 0;
        dc.component_index[1] = 1;
        dc.component_index[2] = 2;
        script.push_back(dc);
        // Then comes one scan per component for each AC coefficient k, stopping once `scans`
        // exist. Ten scans are the DC scan plus k = 1, 2 and 3 for three components each. 1 + 63 *
        // 3 = 190 is the most this can build.
        for (int k = 1; k <= 63 && static_cast<int>(script.size()) < scans; ++k) {
            for (int c = 0; c < 3 && static_cast<int>(script.size()) < scans; ++c) {
                jpeg_scan_info ac{};
                ac.comps_in_scan = 1;
                ac.component_index[0] = c;
                ac.Ss = k;
                ac.Se = k;
                script.push_back(ac);
            }
        }
        // A request above 190 leaves fewer scans than asked, and this check reports it.
        EXPECT_EQ(static_cast<int>(script.size()), scans);
        // libjpeg reads the script through this pointer while compressing, so `script` must
        // outlive jpeg_finish_compress.
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
    while (info.next_scanline < info.image_height) {
        const auto y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < width; ++x) {
            // Values wrap into 0..255 through the JSAMPLE cast. At x = 40, y = 0, x * 7 + y is
            // 280, which is stored as 24.
            row[3 * static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(x * 7 + y);
            row[3 * static_cast<std::size_t>(x) + 1] = static_cast<JSAMPLE>(y * 5);
            row[3 * static_cast<std::size_t>(x) + 2] = static_cast<JSAMPLE>((x ^ y) * 3);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied before the compress object is destroyed and the buffer freed.
    Bytes bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// Sets the memory limit for the life of the object.
struct ScanRow {
    // The number of scans to encode, and whether decodeJpeg must accept a file with that many.
    int scans;
    bool accepted;
};

TEST(JpegScanLimit, ProgressiveFilesAreReadUpToTheScanLimit) {
    // kMaxJpegScans itself must pass and one more must fail, so the limit is inclusive. 190 is the
    // largest file encodeJpeg can build.
    for (const ScanRow row : {ScanRow{10, true}, ScanRow{kMaxJpegScans, true},
                              ScanRow{kMaxJpegScans + 1, false}, ScanRow{190, false}}) {
        SCOPED_TRACE(row.scans);
        // The sentinel shows whether a refused file left the caller's image as it was.
        Image image = test::sentinelImage();
        const Status s = decodeJpeg(encodeJpeg(16, 16, row.scans), image);
        EXPECT_EQ(s.ok(), row.accepted) << s.message();
        if (row.accepted) {
            EXPECT_EQ(image.width(), 16);
        } else {
            EXPECT_EQ(s.message(), "Invalid JPEG image: the file has more than " +
                                       std::to_string(kMaxJpegScans) +
                                       " scans, the most Quorix reads");
            EXPECT_TRUE(test::sameImage(image, test::sentinelImage()));
        }
    }
}

TEST(JpegMemory, TheDecodersCoefficientsCountAgainstTheBudget) {
    // 1024 x 1024 pixels take 3 MiB; a progressive file's coefficients take 6 MiB more.
    const Bytes baseline = encodeJpeg(1024, 1024, 0);
    const Bytes progressive = encodeJpeg(1024, 1024, 10);
    // memoryInUse is a process-wide count, so every limit below is set relative to what is already
    // in use.
    const std::int64_t before = memoryInUse();
    {
        // Room for the pixels and libjpeg's tables, not for the coefficients.
        ScopedMemoryLimit limit(before + (std::int64_t{24} << 20));
        Image image;
        EXPECT_TRUE(decodeJpeg(baseline, image).ok());
        // Clearing the decoded image returns its pixels to the budget, so only the sentinel stays
        // counted during the refused decode.
        image.clear();
        Image kept = test::sentinelImage();
        const Status s = decodeJpeg(progressive, kept);
        ASSERT_FALSE(s.ok());
        EXPECT_NE(s.message().find("more than is left of the"), std::string::npos) << s.message();
        EXPECT_TRUE(test::sameImage(kept, test::sentinelImage()));
        // After the refusal, nothing of libjpeg's remains counted. The only addition is the
        // sentinel's pixels.
        EXPECT_EQ(memoryInUse(), before + static_cast<std::int64_t>(kept.byteSize()));
    }
    {
        // With 32 MiB the coefficients fit as well. Once decoding ends, only the image's pixels
        // stay counted.
        ScopedMemoryLimit limit(before + (std::int64_t{32} << 20));
        Image image;
        EXPECT_TRUE(decodeJpeg(progressive, image).ok());
        EXPECT_EQ(memoryInUse(), before + static_cast<std::int64_t>(image.byteSize()));
    }
    // Every image has gone out of scope, so the count is back where it started.
    EXPECT_EQ(memoryInUse(), before);
}

TEST(JpegTopLeft, DecodesOnlyTheCornerAPreviewShows) {
    TempDir dir;
    for (const int scans : {0, 10}) {
        SCOPED_TRACE(scans);
        // Each corner case runs on both a baseline and a progressive 300 x 200 file.
        const Bytes file = encodeJpeg(300, 200, scans);
        test::writeBytes(dir.file("t.jpg"), file);
        Image full;
        ASSERT_TRUE(decodeJpeg(file, full).ok());
        struct Case {
            int maxWidth, maxHeight, width, height;
        };
        // The expected size is the smaller of the picture and the maximum on each side. So 1000 x
        // 118 gives 300 x 118, and 4096 x 4096 gives the whole 300 x 200.
        for (const Case c : {Case{64, 40, 64, 40}, Case{1000, 118, 300, 118},
                             Case{300, 200, 300, 200}, Case{4096, 4096, 300, 200}}) {
            Image corner;
            const Status s =
                readJpegFileTopLeft(dir.file("t.jpg"), c.maxWidth, c.maxHeight, corner);
            ASSERT_TRUE(s.ok()) << s.message();
            ASSERT_EQ(corner.width(), c.width);
            ASSERT_EQ(corner.height(), c.height);
            Image expected(c.width, c.height, 0);
            // The expected corner is cut from the full decode, so the corner read must match its
            // pixels, not only its size.
            expected.copyFrom(full, 0, 0, 0, 0, c.width, c.height);
            EXPECT_TRUE(test::sameImage(corner, expected));
        }
    }
}

TEST(ImageMemory, PixelsAreCountedWhileTheyLiveAndRefusedBeyondTheLimit) {
    const std::int64_t before = memoryInUse();
    {
        // 100 x 100 pixels at 3 bytes each count 30000 bytes.
        Image a(100, 100, 0);
        EXPECT_EQ(memoryInUse(), before + 30000);
        // A copy counts its own pixels, which makes 60000 in all.
        Image b(a);
        EXPECT_EQ(memoryInUse(), before + 60000);
        // a grows to 200 x 100, or 60000 bytes, so a and b together count 90000.
        a.resize(200, 100, 0);
        EXPECT_EQ(memoryInUse(), before + 90000);
        // b's old 30000 bytes are released and a's 60000 are moved, not copied, so 60000 remain.
        b = std::move(a);
        EXPECT_EQ(memoryInUse(), before + 60000);
        {
            // The limit leaves 20000 bytes above what is in use. That is too few for a new
            // 30000-byte image, or for b to grow to 300 x 100, which is 90000 bytes.
            ScopedMemoryLimit limit(before + 80000);
            EXPECT_THROW(Image(100, 100, 0), MemoryBudgetExceeded);
            EXPECT_THROW(b.resize(300, 100, 0), MemoryBudgetExceeded);
            // A refused resize leaves b at its old size, and the count unchanged.
            EXPECT_EQ(b.width(), 200);
            EXPECT_EQ(memoryInUse(), before + 60000);
        }
    }
    EXPECT_EQ(memoryInUse(), before);
}

// Reads a picture through the reader its name's extension chooses.
Status readAny(const std::string& path, Image& image) {
    // The image is moved out of the PngPicture only on success, so a failed read leaves `image` as
    // it was.
    if (path.ends_with(".png")) {
        PngPicture picture;
        const Status s = readPngFile(path, picture);
        if (s.ok())
            image = std::move(picture.image);
        return s;
    }
    // Any name ending in neither .png nor .bmp goes to the JPEG reader.
    return path.ends_with(".bmp") ? readBmpFile(path, image) : readJpegFile(path, image);
}

// A 100 x 100 picture in each format the readers take.
void writeEveryFormat(TempDir& dir) {
    ASSERT_TRUE(writeBmpFile(dir.file("p.bmp"), Image(100, 100, 0)).ok());
    // The JPEG comes from encodeJpeg and is stored as raw bytes.
    test::writeBytes(dir.file("p.jpg"), encodeJpeg(100, 100, 0));
    ASSERT_TRUE(writePngFile(dir.file("p.png"), Image(100, 100, 0)).ok());
}

TEST(ReaderMemory, TheFilesBytesCountWhileThePictureIsDecoded) {
    TempDir dir;
    writeEveryFormat(dir);
    for (const char* name : {"p.bmp", "p.jpg", "p.png"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        const auto read = [&](Image& image) { return readAny(path, image); };
        const std::int64_t before = memoryInUse();
        {
            // Less than the file itself.
            ScopedMemoryLimit limit(before + 1000);
            Image image = test::sentinelImage();
            const Status s = read(image);
            ASSERT_FALSE(s.ok());
            // The refusal must start with the path, followed by how much is needed.
            EXPECT_TRUE(s.message().starts_with(path + ": This needs ")) << s.message();
            EXPECT_TRUE(test::sameImage(image, test::sentinelImage()));
        }
        // A refused read must hand back every byte it counted, before the unlimited read below.
        EXPECT_EQ(memoryInUse(), before);
        Image image;
        EXPECT_TRUE(read(image).ok());
    }
}

// A file's bytes are asked of the budget before they are read: a file larger than what is left
// is refused without a buffer for it ever being allocated.
TEST(ReaderMemory, TheFilesBytesAreCountedBeforeTheyAreRead) {
    TempDir dir;
    writeEveryFormat(dir);
    for (const char* name : {"p.bmp", "p.jpg", "p.png"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.file(name);
        // The picture, then 80 MiB that read as zeros (a sparse file, so nothing is written).
        std::filesystem::resize_file(path, std::uintmax_t{80} << 20);
        const std::int64_t before = memoryInUse();
        // 64 MiB is less than the 80 MiB file but far more than a 100 x 100 picture needs.
        ScopedMemoryLimit limit(before + (64 << 20));
        // The largest single allocation is measured from here, so the check below covers this read
        // alone.
        test::resetLargestAllocation();
        {
            Image image = test::sentinelImage();
            const Status s = readAny(path, image);
            ASSERT_FALSE(s.ok());
            EXPECT_TRUE(s.message().starts_with(path + ": This needs ")) << s.message();
            // No buffer anywhere near the file's size was made: the largest allocation stayed
            // under 1 MiB.
            EXPECT_LT(test::largestAllocation(), std::size_t{1} << 20);
            EXPECT_TRUE(test::sameImage(image, test::sentinelImage()));
        }
        EXPECT_EQ(memoryInUse(), before);
    }
}

TEST(MemoryLimitSetting, ParsesSizesAndRefusesTheRest) {
    struct Case {
        const char* text;
        std::int64_t bytes;  // 0: refused
    };
    // Accepted values run from 64 MiB, written as the plain 67108864, up to 1024 GiB. 63M and
    // 1025G are refused, as are a missing number, a sign, a fraction, the T suffix, a value beyond
    // 64 bits and trailing space.
    const Case cases[] = {
        {"2G", std::int64_t{2} << 30},
        {"4GiB", std::int64_t{4} << 30},
        {"1536M", std::int64_t{1536} << 20},
        {"1536m", std::int64_t{1536} << 20},
        {"3GB", std::int64_t{3} << 30},
        {"67108864", std::int64_t{64} << 20},
        {"1024G", std::int64_t{1024} << 30},
        {"", 0},
        {"G", 0},
        {"-1G", 0},
        {"1.5G", 0},
        {"2T", 0},
        {"63M", 0},
        {"1025G", 0},
        {"99999999999999999999", 0},
        {"2G ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // bytes is only compared for accepted texts. It starts at -1, so a success that never
        // stores a value fails.
        std::int64_t bytes = -1;
        EXPECT_EQ(parseMemoryLimit(c.text, bytes), c.bytes != 0);
        if (c.bytes != 0) {
            EXPECT_EQ(bytes, c.bytes);
        }
    }
}

}  // namespace
}  // namespace quorix
