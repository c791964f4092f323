// libwebp decodes into a buffer we own and count; its own working memory is bounded from the
// header's size (webpDecodingBytes) and counted before the decoder starts, as it cannot be given
// an allocator.

#include <webp/decode.h>

#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "codecs/file_io.h"
#include "codecs/webp.h"

namespace quorix {
namespace {

// The data is not a picture this reader takes; `reason` says why, in the reader's own words.
Status invalid(const std::string& reason) {
    Problem problem = problemOf(ProblemKind::InvalidPicture);
    problem.detail = "Invalid WebP image: " + reason;
    return Status::failure(std::move(problem));
}

// libwebp's reason for refusing the data; empty when it ran out of memory.
std::string decoderReason(VP8StatusCode code, bool headerOnly) {
    switch (code) {
        case VP8_STATUS_OUT_OF_MEMORY:
            return std::string();
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return headerOnly ? "the file ends before the picture starts"
                              : "the picture's data ends too early";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "it uses a feature this reader does not take";
        case VP8_STATUS_BITSTREAM_ERROR:
            return headerOnly ? "the data is not a WebP picture" : "the picture's data is damaged";
        case VP8_STATUS_INVALID_PARAM:
        case VP8_STATUS_SUSPENDED:
        case VP8_STATUS_USER_ABORT:
        case VP8_STATUS_OK:
            break;
    }
    return "the decoder failed (status " + std::to_string(static_cast<int>(code)) + ")";
}

Status refused(VP8StatusCode code, bool headerOnly) {
    const std::string reason = decoderReason(code, headerOnly);
    if (!reason.empty())
        return invalid(reason);
    Problem problem = problemOf(ProblemKind::OutOfMemory);
    problem.detail = "Invalid WebP image: there is not enough memory";
    return Status::failure(std::move(problem));
}

// The RIFF container starts "RIFF", a length, "WEBP"; anything else is not looked at further.
bool hasWebpSignature(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kRiff[] = {'R', 'I', 'F', 'F'};
    static constexpr std::uint8_t kWebp[] = {'W', 'E', 'B', 'P'};
    if (bytes.size() < 12)
        return false;
    for (int i = 0; i < 4; ++i) {
        if (bytes[i] != kRiff[i] || bytes[8 + i] != kWebp[i])
            return false;
    }
    return true;
}

// Frees whatever libwebp kept in the output buffer (nothing for a buffer of ours, but the call
// is the documented end of a decoding).
class OutputGuard {
  public:
    explicit OutputGuard(WebPDecBuffer& output) : output_(output) {}
    OutputGuard(const OutputGuard&) = delete;
    OutputGuard& operator=(const OutputGuard&) = delete;
    ~OutputGuard() { WebPFreeDecBuffer(&output_); }

  private:
    WebPDecBuffer& output_;
};

// A file larger than the pixels of the largest allowed image is refused unread.
constexpr std::size_t kMaxWebpFileBytes = static_cast<std::size_t>(kMaxImageBytes);

}  // namespace

std::int64_t webpDecodingBytes(int width, int height) {
    return static_cast<std::int64_t>(width) * height * (kWebpDecodingBytesPerPixel + 8) +
           kWebpDecodingBaseBytes;
}

Status decodeWebp(std::span<const std::uint8_t> bytes, WebpPicture& picture,
                  std::int64_t maxImageBytes) {
    if (!hasWebpSignature(bytes))
        return invalid("the data does not start with the WebP signature");
    WebPBitstreamFeatures features;
    if (const VP8StatusCode code = WebPGetFeatures(bytes.data(), bytes.size(), &features);
        code != VP8_STATUS_OK) {
        return refused(code, true);
    }
    if (features.has_animation != 0)
        return invalid("animated pictures are not read");
    const std::int64_t width = features.width;
    const std::int64_t height = features.height;
    if (width <= 0 || height <= 0)
        return invalid("the image has no pixels");
    if (width > kMaxWebpSide || height > kMaxWebpSide || !imageSizeAllowed(width, height) ||
        width * height * 3 > maxImageBytes) {
        return invalid("the size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is too large");
    }
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);

    // Everything is asked of the budget first: the picture libwebp decodes into and what is
    // handed back are counted again as they are allocated, so only libwebp's share is held here
    // for the decoding; the whole is asked once so that a refusal comes before any allocation.
    const std::int64_t needed = webpDecodingBytes(w, h);
    if (MemoryReservation probe; !probe.add(needed))
        return Status::failure(overMemoryLimit(needed));
    MemoryReservation decoderMemory;
    const std::int64_t decoderBytes =
        width * height * kWebpDecodingBytesPerPixel + kWebpDecodingBaseBytes;
    if (!decoderMemory.add(decoderBytes))
        return Status::failure(overMemoryLimit(decoderBytes));

    Image image;
    CoveragePlane alpha;
    bool translucent = false;
    try {
        std::vector<std::uint8_t, BudgetAllocator<std::uint8_t>> bgra(
            static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        WebPDecoderConfig config;
        if (WebPInitDecoderConfig(&config) == 0)
            return invalid("the library version does not match");
        OutputGuard guard(config.output);
        config.output.colorspace = MODE_BGRA;
        config.output.is_external_memory = 1;
        config.output.u.RGBA.rgba = bgra.data();
        config.output.u.RGBA.stride = w * 4;
        config.output.u.RGBA.size = bgra.size();
        if (const VP8StatusCode code = WebPDecode(bytes.data(), bytes.size(), &config);
            code != VP8_STATUS_OK) {
            return refused(code, false);
        }
        image = Image(w, h, 0);
        alpha = CoveragePlane(w, h, 255);
        const std::uint8_t* in = bgra.data();
        for (int y = 0; y < h; ++y) {
            std::uint8_t* colour = image.row(y);
            std::uint8_t* coverage = alpha.row(y);
            for (int x = 0; x < w; ++x, in += 4, colour += 3) {
                colour[0] = in[0];
                colour[1] = in[1];
                colour[2] = in[2];
                coverage[x] = in[3];
                translucent = translucent || in[3] != 255;
            }
        }
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return refused(VP8_STATUS_OUT_OF_MEMORY, false);
    }
    WebpPicture decoded;
    decoded.image = std::move(image);
    if (translucent)
        decoded.alpha = std::move(alpha);
    picture = std::move(decoded);
    return Status::success();
}

Status readWebpFile(const std::string& path, WebpPicture& picture) {
    // The file's bytes count against the memory budget, before they are read, for as long as
    // the picture is decoded.
    std::vector<std::uint8_t> bytes;
    MemoryReservation fileMemory;
    if (Status s = readFile(path, bytes, kMaxWebpFileBytes, fileMemory); !s.ok())
        return s;
    if (Status s = decodeWebp(bytes, picture); !s.ok())
        return s.aboutFile(FileAction::None, path);
    return Status::success();
}

}  // namespace quorix
