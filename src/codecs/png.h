#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/image.h"
#include "base/status.h"
#include "codecs/row_source.h"

namespace quorix {

// Encodes the image as an 8-bit RGB PNG (no alpha) with libpng.
Status encodePng(const Image& image, std::vector<std::uint8_t>& bytes);

// Writes a PNG through writeFileAtomically. An empty image is refused.
Status writePngFile(const std::string& path, const Image& image);

// The same for a width x height picture whose rows come from `rowAt`, streamed to the file.
Status writePngFile(const std::string& path, int width, int height, const RowSource& rowAt);

}  // namespace quorix
