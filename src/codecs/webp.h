#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "codecs/row_source.h"

namespace quorix {

// The largest side a WebP picture can have.
constexpr int kMaxWebpSide = 16383;

// Encodes a width x height picture whose rows come from `rowAt` as lossless WebP with libwebp,
// with alpha for RowFormat::Bgra rows. Colours under transparent pixels are kept as they are.
// libwebp needs the whole picture, so it is gathered in memory first. Pictures wider or higher
// than kMaxWebpSide are refused.
Status encodeWebp(int width, int height, const RowSource& rowAt, RowFormat format,
                  std::vector<std::uint8_t>& bytes);

// Encodes as encodeWebp and writes the file through writeFileAtomically.
Status writeWebpFile(const std::string& path, int width, int height, const RowSource& rowAt,
                     RowFormat format);

}  // namespace quorix
