#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/rect.h"
#include "base/status.h"
#include "outline/outline_mask.h"

namespace quorix {

// An icon's outline from an SVG file, drawn by librsvg: the picture's alpha is the coverage.
//
// Outside input is bounded so: the file is read only up to kMaxSvgFileBytes (its bytes counted
// against the memory budget); the picture is drawn at the box's size only, whatever canvas the
// file declares, into pixels taken from the budget; the box is at most kMaxSvgSide on a side.
// The XML parser's own limits (entity expansion, nesting depth) and librsvg's (the number of
// elements loaded and referenced) refuse documents built to explode. A file that references
// other files or URLs draws without them: it is read from memory with no base location.
// Dimensions are taken at 96 pixels per inch.

// The largest SVG file that is read.
constexpr std::size_t kMaxSvgFileBytes = std::size_t{16} << 20;
// The most XML entities an SVG may declare: the parser keeps a little of each for as long as the
// process runs, so a file declaring many is refused before it is parsed.
constexpr std::size_t kMaxSvgEntities = 64;
// The largest box an icon is drawn into, and the largest size read from a file, on a side.
constexpr int kMaxSvgSide = 8192;

// The icon in `path` drawn to fit `box` (its aspect kept and centred, or as the SVG's own
// preserveAspectRatio says), its alpha as coverage: `mask` is exactly `box`, at the box's
// document position. Fails, leaving `mask` as it was, for a file that cannot be read, is no
// SVG or cannot be drawn (InvalidSvg with the reason), a box without pixels (EmptyImage) or
// over kMaxSvgSide on a side (MaskTooLarge), or memory.
Status renderSvgMask(const std::string& path, const Rect& box, OutlineMask& mask);

// The same for the bytes of an SVG file; a failure names no file.
Status renderSvgMaskFromData(std::span<const std::uint8_t> svg, const Rect& box, OutlineMask& mask);

// The SVG's own size in whole pixels, for an icon given only a position: its width and height
// (in absolute units, at 96 per inch) or, without them, its viewBox's, each rounded up. Fails
// for a file that says neither or says a percentage only (InvalidSvg), or a size over
// kMaxSvgSide on a side (MaskTooLarge).
Status readSvgSize(const std::string& path, int& width, int& height);

}  // namespace quorix
