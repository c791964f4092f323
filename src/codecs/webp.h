#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "codecs/row_source.h"

namespace quorix {

// The largest side a WebP picture can have.
constexpr int kMaxWebpSide = 16383;

// libwebp's lossless encoder allocates on its own, beyond the picture handed to it: transforms,
// hash chains, backward references, histograms and the encoded bytes. Measured over pictures of
// noise (its worst case) from 100 x 100 to 4000 x 4000 at every method, it took at most 33 bytes
// a pixel beyond the picture and a few MiB whatever the size; smooth pictures such as buttons
// take about half. With libwebp's 32-bit picture (4 bytes a pixel) and the encoded bytes copied
// out at the end (at most about 4 bytes a pixel), these bound the whole encoding with room to
// spare.
constexpr std::int64_t kWebpEncodingBytesPerPixel = 44;
constexpr std::int64_t kWebpEncodingBaseBytes = std::int64_t{32} << 20;

// The memory encoding a width x height picture takes, as bounded above.
std::int64_t webpEncodingBytes(int width, int height);

// Encodes a width x height picture whose rows come from `rowAt` as lossless WebP with libwebp,
// with alpha for RowFormat::Bgra rows. Colours under transparent pixels are kept as they are.
// libwebp needs the whole picture, so it is gathered in its own 32-bit picture first. What the
// encoding takes (webpEncodingBytes) is counted against the memory budget
// before the encoder starts, and a picture that does not fit is refused with the limit's
// message. Pictures wider or higher than kMaxWebpSide are refused.
Status encodeWebp(int width, int height, const RowSource& rowAt, RowFormat format,
                  std::vector<std::uint8_t>& bytes);

// Encodes as encodeWebp and writes the file through writeFileAtomically.
Status writeWebpFile(const std::string& path, int width, int height, const RowSource& rowAt,
                     RowFormat format);

}  // namespace quorix
