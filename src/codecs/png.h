#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/coverage.h"
#include "base/image.h"
#include "base/status.h"
#include "codecs/row_source.h"

namespace quorix {

// The PNG writer: every row gets the Paeth filter, and bands of rows are deflated on the worker
// pool (src/base/worker_pool.h) with zlib as independent streams joined into one, each band about
// 512 KiB of filtered rows. The bands depend on the picture's width and height alone, so the file
// is the same bytes at every thread count. Rows are asked of the row source in order, once each,
// on the calling thread. The rows, filtered and compressed bytes of the bands in flight (a few
// MiB) are counted against the memory budget before the first row is read; a save that does not
// fit is refused with the limit's message.

// Encodes the image as an 8-bit RGB PNG (no alpha).
Status encodePng(const Image& image, std::vector<std::uint8_t>& bytes);

// Writes a PNG through writeFileAtomically. An empty image is refused.
Status writePngFile(const std::string& path, const Image& image);

// The same for a width x height picture whose rows come from `rowAt`, streamed to the file:
// 8-bit RGB for RowFormat::Bgr rows, 8-bit RGBA for RowFormat::Bgra rows.
Status writePngFile(const std::string& path, int width, int height, const RowSource& rowAt,
                    RowFormat format = RowFormat::Bgr);

// Encodes a width x height picture whose rows come from `rowAt` into memory, as writePngFile.
Status encodePng(int width, int height, const RowSource& rowAt, RowFormat format,
                 std::vector<std::uint8_t>& bytes);

// A decoded PNG: its colours, and its alpha when the file has any pixel that is not opaque
// (empty otherwise).
struct PngPicture {
    Image image;
    CoveragePlane alpha;
};

// Decodes a PNG held in memory with libpng: every colour type and bit depth, palettes and
// transparency chunks, interlaced or not, 16-bit channels reduced to 8 bits. Gamma, colour
// profiles, text and every other ancillary chunk are skipped unread. Compressed data after the
// picture's last row is skipped, not inflated, so the work is bounded by the picture's size and
// the file's length. Everything allocated (the picture,
// an interlaced file's rows, libpng's own memory) is counted against the memory budget first.
// On failure (damaged, truncated, foreign data, zero size, pixel memory over `maxImageBytes`, or
// over the budget) `picture` is untouched and the status carries the reason. Never exits the
// process.
Status decodePng(std::span<const std::uint8_t> bytes, PngPicture& picture,
                 std::int64_t maxImageBytes = kMaxImageBytes);

// Reads and decodes a PNG file, its bytes counted against the memory budget before they are read.
Status readPngFile(const std::string& path, PngPicture& picture);

// The top-left corner of at most maxWidth x maxHeight pixels of a PNG file's colours, for a
// preview: a file without interlacing is decoded only as far as the last row shown; an
// interlaced one is decoded whole, keeping only the rows shown.
Status readPngFileTopLeft(const std::string& path, int maxWidth, int maxHeight, Image& image);

}  // namespace quorix
