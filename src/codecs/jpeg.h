#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/image.h"
#include "base/status.h"

namespace quorix {

// Decodes a JPEG held in memory with libjpeg at full size into 24-bit pixels: greyscale as grey
// pixels, CMYK and YCCK converted to RGB. On failure (damaged, truncated, foreign data, zero
// size, pixel memory over kMaxImageBytes, checked before decoding, more than kMaxJpegScans
// scans, or the decoder's memory beyond what is left of the process's memory budget) `image` is
// untouched and the status carries the reason. Never exits the process.
// `maxImageBytes` (at most kMaxImageBytes) may lower the bound on the pixel memory.
Status decodeJpeg(std::span<const std::uint8_t> bytes, Image& image,
                  std::int64_t maxImageBytes = kMaxImageBytes);

Status readJpegFile(const std::string& path, Image& image);

// Progressive files with more scans than this are refused: every scan is a pass over the whole
// picture, and encoders write about ten.
constexpr int kMaxJpegScans = 100;

// Reads only the top-left part of a JPEG file, at most maxWidth x maxHeight pixels, at full
// resolution: rows below it are never decoded. For previews that show a corner of a picture.
Status readJpegFileTopLeft(const std::string& path, int maxWidth, int maxHeight, Image& image);

}  // namespace quorix
