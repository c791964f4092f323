#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/image.h"
#include "base/status.h"

namespace quorix {

// Decodes a JPEG held in memory with libjpeg at full size into 24-bit pixels: greyscale as grey
// pixels, CMYK and YCCK converted to RGB. On failure (damaged, truncated, foreign data, zero
// size, or pixel memory over kMaxImageBytes, checked before decoding) `image` is untouched and
// the status carries the decoder's reason. Never exits the process.
// `maxImageBytes` (at most kMaxImageBytes) may lower the bound on the pixel memory.
Status decodeJpeg(std::span<const std::uint8_t> bytes, Image& image,
                  std::int64_t maxImageBytes = kMaxImageBytes);

Status readJpegFile(const std::string& path, Image& image);

}  // namespace quorix
