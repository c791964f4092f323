#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "base/worker_pool.h"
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

// The two headers of an uncompressed 24-bit bottom-up file of width x height pixels.
std::array<std::uint8_t, kHeadersSize> bmpHeaders(int width, int height) {
    // Rows are padded to whole 32-bit words. An allowed image has at most 2^30 pixel bytes, so
    // every size below fits the 32-bit header fields.
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    const std::size_t dataSize = stride * static_cast<std::size_t>(height);
    std::array<std::uint8_t, kHeadersSize> headers{};
    std::uint8_t* h = headers.data();
    h[0] = 'B';
    h[1] = 'M';
    put32(h + 2, static_cast<std::uint32_t>(kHeadersSize + dataSize));
    put32(h + 10, kHeadersSize);
    put32(h + 14, 40);
    put32(h + 18, static_cast<std::uint32_t>(width));
    put32(h + 22, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    put16(h + 26, 1);                                   // planes
    put16(h + 28, 24);                                  // bits per pixel
    put32(h + 30, 0);                                   // uncompressed
    put32(h + 34, static_cast<std::uint32_t>(dataSize));
    put32(h + 38, kPixelsPerMetre);
    put32(h + 42, kPixelsPerMetre);
    // Colours used and important stay 0: there is no colour table.
    return headers;
}

Problem emptyImage(const std::string& path, int width, int height) {
    Problem problem = problemOf(ProblemKind::EmptyImage).about(FileAction::Write, path);
    problem.width = width;
    problem.height = height;
    return problem;
}

}  // namespace

std::vector<std::uint8_t> encodeBmp(const Image& image) {
    const auto headers = bmpHeaders(image.width(), image.height());
    const std::size_t stride = (image.rowBytes() + 3) / 4 * 4;
    const std::size_t size = kHeadersSize + stride * static_cast<std::size_t>(image.height());
    std::vector<std::uint8_t> file;
    file.reserve(size);
    adviseHugePages(file.data(), size);
    file.resize(size, 0);
    std::memcpy(file.data(), headers.data(), kHeadersSize);
    // An empty image has no pixel memory to copy from: its file is the headers alone.
    const int rows = image.empty() ? 0 : image.height();
    forEachBand(0, rows, static_cast<std::int64_t>(size) * 2, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::size_t fileRow = static_cast<std::size_t>(image.height() - 1 - y);
            std::memcpy(file.data() + kHeadersSize + fileRow * stride, image.row(y),
                        image.rowBytes());
        }
    });
    return file;
}

Status writeBmpFile(const std::string& path, const Image& image) {
    if (image.empty())
        return Status::failure(emptyImage(path, image.width(), image.height()));
    return writeBmpFile(path, image.width(), image.height(), [&image](int y, std::uint8_t* out) {
        std::memcpy(out, image.row(y), image.rowBytes());
    });
}

Status writeBmpFile(const std::string& path, int width, int height, const RowSource& rowAt) {
    if (width <= 0 || height <= 0)
        return Status::failure(emptyImage(path, width, height));
    if (!imageSizeAllowed(width, height)) {
        Problem problem = problemOf(ProblemKind::ImageTooLarge).about(FileAction::Write, path);
        problem.width = width;
        problem.height = height;
        problem.limit = kMaxImageBytes;
        return Status::failure(std::move(problem));
    }
    const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
    // Rows go out bottom row first, gathered into chunks of about a mebibyte.
    const int rowsPerChunk =
        static_cast<int>(std::max<std::size_t>(1, (std::size_t{1} << 20) / stride));
    std::vector<std::uint8_t> chunk;
    try {
        chunk.assign(stride * static_cast<std::size_t>(std::min(rowsPerChunk, height)), 0);
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory).about(FileAction::Write, path));
    }
    return streamFileAtomically(path, [&](const ByteWriter& write) {
        const auto headers = bmpHeaders(width, height);
        if (const int error = write(headers))
            return error;
        for (int y = height - 1; y >= 0;) {
            const int rows = std::min(rowsPerChunk, y + 1);
            for (int i = 0; i < rows; ++i)
                rowAt(y - i, chunk.data() + stride * static_cast<std::size_t>(i));
            if (const int error =
                    write(std::span(chunk.data(), stride * static_cast<std::size_t>(rows)))) {
                return error;
            }
            y -= rows;
        }
        return 0;
    });
}

}  // namespace quorix
