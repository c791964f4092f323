#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/rect.h"
#include "base/status.h"
#include "outline/outline_mask.h"

namespace quorix {

// A label's text as coverage: shaped with HarfBuzz (any script; direction, script and language
// guessed from the text), each glyph's outline drawn unhinted by FreeType into 8-bit coverage.
//
// Font choice. A `fontFile` is read as it is (face 0 of a collection; `bold` and `italic` are
// then ignored: the file is the style). Otherwise `family` is matched through fontconfig with
// the weight and slant that `bold` and `italic` ask for; when none of the matched font's family
// names is `family` (compared without regard to ASCII letter case) the label fails with
// FontNotInstalled, unless `allowFallback`, when the matched font is used. A character the font
// has no glyph for fails with GlyphMissing naming it (U+XXXX), unless `allowFallback`, when the
// font's missing-glyph shape (.notdef) is drawn. The font chosen for a family depends only on
// the fonts installed and fontconfig's configuration.
//
// Why unhinted: hinting moves outline points by the font's own instructions or by FreeType's
// automatic hinter, both of which change between FreeType versions; an unhinted outline is the
// font's outline scaled, so the bytes depend only on the font and the rasteriser, and the
// glyphs drawn agree with the unhinted advances HarfBuzz lays them out by. Embedded bitmaps are
// not used either, for the same reason.

// The largest text size, in pixels per em.
constexpr int kMaxTextSize = 2000;
// The longest text, in bytes of UTF-8. A longer one is refused before anything is shaped.
constexpr std::size_t kMaxTextBytes = 4096;
// The largest font file that is read.
constexpr std::size_t kMaxFontFileBytes = std::size_t{64} << 20;
// The largest text mask, in pixels on a side (the memory budget bounds its area as well).
constexpr int kMaxTextMaskSide = 16384;

enum class TextAlign { Left, Center, Right };

struct TextLabel {
    std::string text;      // UTF-8; lines split at '\n'
    std::string family;    // a font family, found through fontconfig; or
    std::string fontFile;  // a font file's path (when not empty it is used and `family` is not)
    bool bold = false;
    bool italic = false;
    int size = 24;  // pixels per em, 1 .. kMaxTextSize
    TextAlign align = TextAlign::Left;
    bool allowFallback = false;
    friend bool operator==(const TextLabel&, const TextLabel&) = default;
};

// Where a label goes, in document pixels.
//
// At a point: the first line's baseline starts at (x, y) (Left), is centred on it (Center) or
// ends at it (Right); every further line lies one line height lower and is aligned the same way
// on x, so that lines keep their alignment within the widest line.
//
// Centred in a box: each line is centred horizontally by its advance width; vertically, the
// block from the first line's ascender to the last line's descender (the font's, not the ink's)
// is centred, so labels of one font, size and line count share a baseline in boxes of one
// height whatever their letters.
//
// Rounding, so that no byte depends on a sub-pixel position: the font's ascender, descender and
// line height (ascender - descender + line gap) are rounded to whole pixels; a line's start is
// x minus its advance width times 0, 1/2 or 1 (point), or the box's left plus half the room the
// line leaves (box), and the block's top is the box's top plus half the room it leaves; each
// glyph's pen position (the line's start plus the advances before it, plus its own offset) is
// then rounded to a whole pixel. Every rounding takes the nearest pixel, halves to the right
// and downwards. A glyph is therefore always drawn at a whole pixel, and the same label gives
// the same bytes wherever it is placed.
struct TextPlacement {
    enum class Kind { AtPoint, CentredInBox };
    Kind kind = Kind::AtPoint;
    int x = 0;  // the point, for AtPoint
    int y = 0;
    Rect box;  // the box, for CentredInBox (half-open)

    static TextPlacement at(int x, int y) { return {Kind::AtPoint, x, y, {}}; }
    static TextPlacement centredIn(const Rect& box) { return {Kind::CentredInBox, 0, 0, box}; }
    friend bool operator==(const TextPlacement&, const TextPlacement&) = default;
};

// Draws `label` at `place` into `mask`: its plane is exactly the ink's box (the smallest
// rectangle holding every pixel of coverage above 0), placed at that box's document position.
// Overlapping glyphs (joined scripts, accents) combine by the larger coverage, so that a join is
// never darker than either glyph alone. A text without ink (empty, spaces only) gives an empty
// plane at the first line's pen position. The plane's memory comes from the budget.
//
// Fails, leaving `mask` as it was, for: a text over kMaxTextBytes (TextTooLong), not UTF-8
// (InvalidText), a size outside 1 .. kMaxTextSize, a family not installed or a missing glyph
// (see above), a font file that cannot be read or is no font (InvalidFont), a mask over
// kMaxTextMaskSide on a side (MaskTooLarge), ink beyond half the range of an int from the
// origin (ShapeOutsidePicture), or memory (OverMemoryLimit, OutOfMemory).
//
// Safe to call from several threads at once: the fonts (the last 8 files used, at most 96 MiB
// together, their bytes counted in the budget while they are kept), their shaped texts (the
// last 64 labels' glyph runs, kept per font file, size and text) and FreeType are shared behind
// one lock, so labels are drawn one after another. A font file is read again when its size or
// modification time has changed.
Status renderTextMask(const TextLabel& label, const TextPlacement& place, OutlineMask& mask);

// The same with the font given as the bytes of a font file (face 0): `label.fontFile` and
// `label.family` are not used, nothing is cached, and a failure of the font names no file.
Status renderTextMaskFromFontData(std::span<const std::uint8_t> fontData, const TextLabel& label,
                                  const TextPlacement& place, OutlineMask& mask);

}  // namespace quorix
