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

// Encodes the image as an 8-bit RGB PNG (no alpha) with libpng.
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
// transparency chunks, interlaced or not, 16-bit channels reduced to 8 bits. Gamma and colour
// profiles are ignored. On failure (damaged, truncated, foreign data, zero size, or pixel
// memory over `maxImageBytes`, checked before anything large is allocated) `picture` is untouched
// and the status carries the reason. Never exits the process.
Status decodePng(std::span<const std::uint8_t> bytes, PngPicture& picture,
                 std::int64_t maxImageBytes = kMaxImageBytes);

Status readPngFile(const std::string& path, PngPicture& picture);

}  // namespace quorix
