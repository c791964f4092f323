#pragma once

#include <string>

#include "base/status.h"
#include "outline/outline_mask.h"

namespace quorix {

// A picture file's alpha as an outline: the PNG or WebP at `path` (any picture the readers take,
// chosen by its extension) read through readPictureFile, its alpha the coverage, placed with its
// top-left pixel at document pixel (left, top). A picture without any pixel that is not opaque
// (and a BMP or JPEG, which carry no alpha) covers its whole rectangle with 255. Fails, leaving
// `mask` as it was, with the reader's reason or for memory.
Status readPictureMask(const std::string& path, int left, int top, OutlineMask& mask);

}  // namespace quorix
