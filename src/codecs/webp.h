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
// libwebp needs the whole picture, so it is gathered in a 32-bit picture first. What the
// encoding takes (webpEncodingBytes) is counted against the memory budget
// before the encoder starts, and a picture that does not fit is refused with the limit's
// message. Pictures wider or higher than kMaxWebpSide are refused.
Status encodeWebp(int width, int height, const RowSource& rowAt, RowFormat format,
                  std::vector<std::uint8_t>& bytes);

// Encodes as encodeWebp and writes the file through writeFileAtomically.
Status writeWebpFile(const std::string& path, int width, int height, const RowSource& rowAt,
                     RowFormat format);

// libwebp's decoder allocates on its own beside the picture it decodes into: a lossless stream
// keeps the whole picture as 32-bit pixels plus a few rows of cache, its transforms' sub-sampled
// planes and its Huffman tables; a lossy one keeps a few macroblock rows and, with alpha, an
// alpha plane of a byte a pixel. Measured over pictures of noise (the worst case) of 1000 x 1000
// and 3000 x 3000, it took at most 4.6 bytes a pixel lossless and 1.3 lossy with alpha; the bound
// below leaves room to spare.
constexpr std::int64_t kWebpDecodingBytesPerPixel = 8;
constexpr std::int64_t kWebpDecodingBaseBytes = std::int64_t{16} << 20;

// The memory decoding a width x height picture takes: libwebp's own, the picture it decodes
// into (4 bytes a pixel) and the colours and alpha handed back (4 bytes a pixel).
std::int64_t webpDecodingBytes(int width, int height);

// A decoded WebP: its colours, and its alpha when the file has any pixel that is not opaque
// (empty otherwise).
struct WebpPicture {
    Image image;
    CoveragePlane alpha;
};

// Decodes a still WebP picture held in memory with libwebp, lossless or lossy, with or without
// alpha. The header's size is checked against kMaxWebpSide, the bound of an image and
// `maxImageBytes`, and everything the decoding takes (webpDecodingBytes) is counted against the
// memory budget, before anything is allocated; the work is bounded by the picture's size and the
// data's length. Animations are refused. On failure (damaged, truncated, foreign data, too large
// or over the budget) `picture` is untouched and the status carries the reason.
Status decodeWebp(std::span<const std::uint8_t> bytes, WebpPicture& picture,
                  std::int64_t maxImageBytes = kMaxImageBytes);

// Reads and decodes a WebP file, its bytes counted against the memory budget before they are
// read.
Status readWebpFile(const std::string& path, WebpPicture& picture);

}  // namespace quorix
