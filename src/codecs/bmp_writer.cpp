#include <cstring>
#include <new>

#include "codecs/bmp.h"
#include "codecs/file_io.h"

namespace quorix {
namespace {

constexpr std::uint32_t kHeadersSize = 14 + 40;
// The resolution written into both axes: 96 dots per inch, the screen's, in pixels per metre
// (96 / 0.0254 = 3779.5, rounded up).
constexpr std::uint32_t kPixelsPerMetre = 3780;

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encodeBmp(const Image& image) {
    // Rows are padded to whole 32-bit words. An allowed image has at most 2^30 pixel bytes, so
    // every size below fits the 32-bit header fields.
    const std::size_t stride = (image.rowBytes() + 3) / 4 * 4;
    const std::size_t dataSize = stride * static_cast<std::size_t>(image.height());
    std::vector<std::uint8_t> file(kHeadersSize + dataSize, 0);
    std::uint8_t* h = file.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(file.size()));
    put32(h + 10, kHeadersSize);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(image.width()));
    put32(h + 22, static_cast<std::uint32_t>(image.height()));  // positive: bottom-up rows
    put16(h + 26, 1);                                           // planes
    put16(h + 28, 24);                                          // bits per pixel
    put32(h + 30, 0);                                           // uncompressed
    put32(h + 34, static_cast<std::uint32_t>(dataSize));
    put32(h + 38, kPixelsPerMetre);
    put32(h + 42, kPixelsPerMetre);
    // Colours used and important stay 0: there is no colour table.
    // An empty image has no pixel memory to copy from: its file is the headers alone.
    for (int y = 0; y < (image.empty() ? 0 : image.height()); ++y) {
        const std::size_t fileRow = static_cast<std::size_t>(image.height() - 1 - y);
        std::memcpy(h + kHeadersSize + fileRow * stride, image.row(y), image.rowBytes());
    }
    return file;
}

Status writeBmpFile(const std::string& path, const Image& image) {
    if (image.empty()) {
        return Status::failure("Cannot write " + path + ": the image is empty (" +
                               std::to_string(image.width()) + " x " +
                               std::to_string(image.height()) + " pixels)");
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = encodeBmp(image);
    } catch (const std::bad_alloc&) {
        return Status::failure("Cannot write " + path + ": Not enough memory");
    }
    return writeFileAtomically(path, bytes);
}

}  // namespace quorix
