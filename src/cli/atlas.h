#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/status.h"
#include "cli/asset_set.h"
#include "render/nine_slice.h"

namespace quorix::cli {

// The largest --padding and --extrude, in pixels of the sheet.
inline constexpr int kMaxSheetPadding = 64;

// Where a sprite sheet's frames lie. Every frame is as wide as the widest state's picture and as
// high as the highest (a cell); `padding` pixels lie between the cells and at the sheet's edges;
// `extrude` (at most `padding`) of them next to each cell repeat the cell's edge pixels outward.
struct SheetLayout {
    int frames = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int padding = 0;
    int extrude = 0;

    // The left edge of frame `i`: padding + i x (cellWidth + padding); every frame's top is
    // `padding`.
    std::int64_t frameLeft(int i) const;
    std::int64_t width() const;
    std::int64_t height() const;
};

// The layout of `frames` with the given padding and extrude.
SheetLayout sheetLayoutFor(const std::vector<const SheetFrame*>& frames, int padding, int extrude);

// Writes `frames` as one picture in the format `file`'s extension names, laid out as `layout`
// says. A frame's picture smaller than its cell lies at the cell's top-left corner, the rest of
// the cell filled with `fill` (blue, green, red, alpha). Padding is transparent (0, 0, 0, 0) in
// a sheet with alpha and `fill` in an opaque one, but where the extrude repeats a cell's edge.
Status writeSheetLaidOut(const std::string& file, const std::vector<const SheetFrame*>& frames,
                         const SheetLayout& layout, bool transparent, const std::uint8_t fill[4]);

// One frame of a sheet's descriptions.
struct AtlasFrame {
    std::string state;  // the state's name
    std::string key;    // the file name the state's picture has without --sheet, at scale 1
    std::optional<NineSliceInsets> insets;  // in pixels of the sheet, when sliced
};

// What the descriptions of one sheet say besides its frames.
struct AtlasSheet {
    std::string file;  // the sheet, as written
    int quarters = 4;  // its scale
    bool transparent = false;
    SheetLayout layout;
};

// The description of our own format beside a sheet "NAME.EXT": "NAME.atlas.json".
std::string atlasFileFor(const std::string& sheet);
// The frame list in the JSON hash layout that sprite tools and game frameworks read:
// "NAME.sprites.json".
std::string spritesFileFor(const std::string& sheet);

// The texts of the two descriptions (see docs/recipe-format.md, "Atlases").
std::string atlasText(const AtlasSheet& sheet, const std::vector<AtlasFrame>& frames);
std::string spritesText(const AtlasSheet& sheet, const std::vector<AtlasFrame>& frames);

// Writes both descriptions beside the sheet.
Status writeAtlasFiles(const AtlasSheet& sheet, const std::vector<AtlasFrame>& frames);

}  // namespace quorix::cli
