#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "codecs/file_io.h"
#include "codecs/webp.h"

namespace quorix {
namespace {

// Frees libwebp's picture and memory writer however the encoding ends.
class EncoderGuard {
  public:
    EncoderGuard(WebPPicture& picture, WebPMemoryWriter& writer)
        : picture_(picture), writer_(writer) {}
    EncoderGuard(const EncoderGuard&) = delete;
    EncoderGuard& operator=(const EncoderGuard&) = delete;
    ~EncoderGuard() {
        WebPPictureFree(&picture_);
        WebPMemoryWriterClear(&writer_);
    }

  private:
    WebPPicture& picture_;
    WebPMemoryWriter& writer_;
};

// A pixel block freed when it goes.
class PictureBlock {
  public:
    PictureBlock() = default;
    PictureBlock(const PictureBlock&) = delete;
    PictureBlock& operator=(const PictureBlock&) = delete;
    ~PictureBlock() { freePixelBlock(block_, bytes_); }
    void reset(void* block, std::size_t bytes) {
        freePixelBlock(block_, bytes_);
        block_ = block;
        bytes_ = bytes;
    }
    void* get() const { return block_; }

  private:
    void* block_ = nullptr;
    std::size_t bytes_ = 0;
};

// libwebp's reason for a failed encoding; empty when it ran out of memory.
std::string encoderError(WebPEncodingError code) {
    switch (code) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return std::string();
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "the picture is too large for WebP";
        default:
            return "the encoder failed (error " + std::to_string(static_cast<int>(code)) + ")";
    }
}

// A failure of encoding a WebP.
Status failure(Problem problem) {
    problem.encoding = "WebP";
    return Status::failure(std::move(problem));
}

// The encoder's failure for `reason`; no reason: it ran out of memory.
Status encoderFailed(std::string reason) {
    if (reason.empty())
        return failure(problemOf(ProblemKind::OutOfMemory));
    Problem problem = problemOf(ProblemKind::EncoderFailed);
    problem.detail = std::move(reason);
    return failure(std::move(problem));
}

}  // namespace

std::int64_t webpEncodingBytes(int width, int height) {
    return static_cast<std::int64_t>(width) * height * kWebpEncodingBytesPerPixel +
           kWebpEncodingBaseBytes;
}

Status encodeWebp(int width, int height, const RowSource& rowAt, RowFormat format,
                  std::vector<std::uint8_t>& bytes) {
    if (width <= 0 || height <= 0)
        return failure(problemOf(ProblemKind::EmptyImage));
    if (width > kMaxWebpSide || height > kMaxWebpSide) {
        Problem problem = problemOf(ProblemKind::TooLargeForFormat);
        problem.width = width;
        problem.height = height;
        problem.limit = kMaxWebpSide;
        return failure(std::move(problem));
    }
    // Everything the encoding takes is counted before the encoder starts: the picture handed to
    // libwebp, its working memory, and the encoded bytes copied out at the end.
    const std::int64_t needed = webpEncodingBytes(width, height);
    // The picture is a pixel block of ours rather than libwebp's own allocation: a large one
    // lies on huge pages, so that filling it takes one page fault per 2 MiB instead of one per
    // 4 KiB (about a twentieth of a second for 4000 x 4000). The block counts itself; the rest
    // is reserved here.
    const std::size_t pictureBytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const auto pictureHeld = static_cast<std::int64_t>(pixelBlockHeld(pictureBytes));
    MemoryReservation reservation;
    if (!reservation.add(std::max<std::int64_t>(needed - pictureHeld, 0)) ||
        memoryAvailable() < pictureHeld) {
        return failure(overMemoryLimit(needed));
    }
    PictureBlock block;
    try {
        block.reset(allocatePixelBlock(pictureBytes), pictureBytes);
    } catch (const MemoryBudgetExceeded&) {
        return failure(overMemoryLimit(needed));
    } catch (const std::bad_alloc&) {
        return failure(problemOf(ProblemKind::OutOfMemory));
    }

    WebPConfig config;
    WebPPicture picture;
    WebPMemoryWriter writer;
    if (WebPConfigInit(&config) == 0 || WebPPictureInit(&picture) == 0)
        return encoderFailed("the library version does not match");
    WebPMemoryWriterInit(&writer);
    EncoderGuard guard(picture, writer);
    config.lossless = 1;
    config.exact = 1;  // keep the colours of transparent pixels
    // For lossless pictures `quality` is the encoder's effort, and it decides the time: at 0 the
    // backward references are searched over a short window and a single set of transforms is
    // tried. The method then makes no difference to a large button and keeps the small one as
    // small as at higher efforts. The encoder's second thread only serves when it tries several
    // sets of transforms, which effort 0 does not; it is asked for so that a picture that gives
    // it work is done sooner, and the bytes do not depend on it. Measured with libwebp 1.2.4 (one
    // run each, user and system time of the whole encoding):
    //   4000 x 4000 glossy button: method 4, effort 75 (before): 8124 bytes, 0.56 s;
    //     method 1-4, effort 0: 8772 bytes, 0.32 s; method 1, effort 25: 9282 bytes, 0.54 s;
    //     method 0, effort 0: 64556 bytes, 0.69 s; method 6, effort 100: 7488 bytes, 7.6 s.
    //   300 x 120 button: method 4, effort 75: 774 bytes; method 4, effort 0: 774 bytes;
    //     method 1, effort 0: 786 bytes; method 0, effort 0: 2670 bytes; all within 10 ms.
    config.quality = 0.0f;
    config.method = 4;
    config.thread_level = 1;
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    // The pixels stay ours: WebPPictureFree frees only what the library allocated itself.
    picture.argb = static_cast<std::uint32_t*>(block.get());
    picture.argb_stride = width;
    // The rows go straight into libwebp's picture, one 32-bit ARGB word a pixel.
    std::vector<std::uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(width) * bytesPerPixel(format));
    } catch (const std::bad_alloc&) {
        return failure(problemOf(ProblemKind::OutOfMemory));
    }
    const int step = bytesPerPixel(format);
    for (int y = 0; y < height; ++y) {
        rowAt(y, row.data());
        std::uint32_t* argb = picture.argb + static_cast<std::size_t>(picture.argb_stride) *
                                                 static_cast<std::size_t>(y);
        const std::uint8_t* p = row.data();
        for (int x = 0; x < width; ++x, p += step) {
            const std::uint32_t alpha = format == RowFormat::Bgra ? p[3] : 255u;
            argb[x] = alpha << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        }
    }
    if (WebPEncode(&config, &picture) == 0)
        return encoderFailed(encoderError(picture.error_code));
    std::vector<std::uint8_t> out;
    try {
        out.assign(writer.mem, writer.mem + writer.size);
    } catch (const std::bad_alloc&) {
        return failure(problemOf(ProblemKind::OutOfMemory));
    }
    bytes.swap(out);
    return Status::success();
}

Status writeWebpFile(const std::string& path, int width, int height, const RowSource& rowAt,
                     RowFormat format) {
    std::vector<std::uint8_t> bytes;
    if (Status s = encodeWebp(width, height, rowAt, format, bytes); !s.ok())
        return s.aboutFile(FileAction::Write, path);
    return writeFileAtomically(path, bytes);
}

}  // namespace quorix
