#include <webp/encode.h>

#include <new>
#include <string>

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

std::string encoderError(WebPEncodingError code) {
    switch (code) {
        case VP8_ENC_ERROR_OUT_OF_MEMORY:
        case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
            return "Not enough memory";
        case VP8_ENC_ERROR_BAD_DIMENSION:
            return "the picture is too large for WebP";
        default:
            return "the encoder failed (error " + std::to_string(static_cast<int>(code)) + ")";
    }
}

}  // namespace

Status encodeWebp(int width, int height, const RowSource& rowAt, RowFormat format,
                  std::vector<std::uint8_t>& bytes) {
    if (width <= 0 || height <= 0)
        return Status::failure("Cannot encode an empty image as WebP");
    if (width > kMaxWebpSide || height > kMaxWebpSide) {
        return Status::failure("Cannot encode WebP: the picture is " + std::to_string(width) +
                               " x " + std::to_string(height) + " pixels, WebP allows at most " +
                               std::to_string(kMaxWebpSide) + " on a side");
    }
    const auto stride = static_cast<std::size_t>(width) * bytesPerPixel(format);
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> out;
    try {
        pixels.resize(stride * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            rowAt(y, pixels.data() + stride * static_cast<std::size_t>(y));
    } catch (const std::bad_alloc&) {
        return Status::failure("Cannot encode WebP: Not enough memory");
    }

    WebPConfig config;
    WebPPicture picture;
    WebPMemoryWriter writer;
    if (WebPConfigInit(&config) == 0 || WebPPictureInit(&picture) == 0)
        return Status::failure("Cannot encode WebP: the library version does not match");
    WebPMemoryWriterInit(&writer);
    EncoderGuard guard(picture, writer);
    config.lossless = 1;
    config.exact = 1;  // keep the colours of transparent pixels
    config.quality = 75.0f;
    config.method = 4;
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    const int stride32 = static_cast<int>(stride);
    const int imported = format == RowFormat::Bgra
                             ? WebPPictureImportBGRA(&picture, pixels.data(), stride32)
                             : WebPPictureImportBGR(&picture, pixels.data(), stride32);
    if (imported == 0)
        return Status::failure("Cannot encode WebP: " + encoderError(picture.error_code));
    pixels = std::vector<std::uint8_t>();
    if (WebPEncode(&config, &picture) == 0)
        return Status::failure("Cannot encode WebP: " + encoderError(picture.error_code));
    try {
        out.assign(writer.mem, writer.mem + writer.size);
    } catch (const std::bad_alloc&) {
        return Status::failure("Cannot encode WebP: Not enough memory");
    }
    bytes.swap(out);
    return Status::success();
}

Status writeWebpFile(const std::string& path, int width, int height, const RowSource& rowAt,
                     RowFormat format) {
    std::vector<std::uint8_t> bytes;
    if (Status s = encodeWebp(width, height, rowAt, format, bytes); !s.ok())
        return Status::failure("Cannot write " + shownFileName(path) + ": " + s.message());
    return writeFileAtomically(path, bytes);
}

}  // namespace quorix
