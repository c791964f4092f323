#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/status.h"
#include "codecs/row_source.h"

namespace quorix {

// Decodes a Windows BMP held in memory: OS/2 core header and the 40-, 52-, 56-, 108- and
// 124-byte info headers; 1, 4, 8, 16, 24 and 32 bits per pixel; uncompressed, RLE8, RLE4 and bit
// fields; bottom-up and top-down rows; short palettes. On success `image` holds every pixel with
// its exact colour in 24 bits; on failure `image` is untouched and the status names the reason.
// Images over `maxImageBytes` of pixel memory (at most kMaxImageBytes) are refused before
// anything large is allocated.
Status decodeBmp(std::span<const std::uint8_t> bytes, Image& image,
                 std::int64_t maxImageBytes = kMaxImageBytes);

// Reads a file as a BMP whatever its extension.
Status readBmpFile(const std::string& path, Image& image);

// Encodes an uncompressed 24-bit bottom-up BMP with 4-byte row padding (40-byte info header).
std::vector<std::uint8_t> encodeBmp(const Image& image);

// Writes an uncompressed 24-bit BMP through writeFileAtomically, whatever the file's extension.
// An empty image is refused.
Status writeBmpFile(const std::string& path, const Image& image);

// The same for a width x height picture whose rows come from `rowAt`, streamed to the file.
Status writeBmpFile(const std::string& path, int width, int height, const RowSource& rowAt);

}  // namespace quorix
