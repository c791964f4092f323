/*
 * Lays out a sprite sheet and writes it, together with its two JSON descriptions. sheetLayoutFor
 * sizes every cell to the largest frame. The geometry that SheetLayout's frameLeft, width and
 * height give is shared by writeSheetLaidOut, atlasText and spritesText, so the picture and its
 * descriptions place every frame alike. writeSheetLaidOut produces rows on demand through a
 * RowSource handed to the PNG, WebP or BMP writer. For each pixel it picks padding, a frame pixel,
 * fill, or an edge pixel repeated for the extrude. writeAtlasFiles writes the .atlas.json and then
 * the .sprites.json text, each through writeFileAtomically.
 */
#include "cli/atlas.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>
#include <nlohmann/json.hpp>

#include "base/shown_text.h"
#include "cli/scale.h"
#include "codecs/bmp.h"
#include "codecs/file_io.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "codecs/webp.h"
#include "recipe/limits.h"

namespace quorix::cli {

std::int64_t SheetLayout::frameLeft(int i) const {
    // Example: with cellWidth 40 and padding 2, the frames start at 2, 44 and 86; the arithmetic
    // is 64-bit, so a large count cannot overflow before the size check.
    return padding + std::int64_t{i} * (std::int64_t{cellWidth} + padding);
}

std::int64_t SheetLayout::width() const {
    // The left edge of a frame one past the last, which already includes the trailing padding: 3
    // frames give 2 + 3 × 42 = 128.
    return frameLeft(frames);
}

std::int64_t SheetLayout::height() const {
    return std::int64_t{cellHeight} + 2 * padding;
}

// Every pointer must be non-null. With no frames the cells stay 0 × 0, which writeSheetLaidOut
// refuses.
SheetLayout sheetLayoutFor(const std::vector<const SheetFrame*>& frames, int padding, int extrude) {
    SheetLayout layout;
    layout.frames = static_cast<int>(frames.size());
    for (const SheetFrame* f : frames) {
        layout.cellWidth = std::max(layout.cellWidth, f->width);
        layout.cellHeight = std::max(layout.cellHeight, f->height);
    }
    layout.padding = padding;
    layout.extrude = extrude;
    return layout;
}

namespace {

// The pixel of cell `frame` at (x, y) inside the cell, clamped to the cell for the extrude.
const std::uint8_t* cellPixel(const SheetFrame& frame, const SheetLayout& layout, std::int64_t x,
                              std::int64_t y, const std::uint8_t* fill) {
    // Clamping to the cell makes extrude positions outside it repeat the nearest edge pixel: a
    // cellX of −2 reads column 0.
    x = std::clamp<std::int64_t>(x, 0, layout.cellWidth - 1);
    y = std::clamp<std::int64_t>(y, 0, layout.cellHeight - 1);
    // The clamp is to the cell, not to the frame, so positions past a smaller frame, including its
    // extrude, give `fill`.
    if (x >= frame.width || y >= frame.height)
        return fill;
    return frame.bgra.data() + (static_cast<std::size_t>(y) * frame.width + x) * 4;
}

}  // namespace

Status writeSheetLaidOut(const std::string& file, const std::vector<const SheetFrame*>& frames,
                         const SheetLayout& layout, bool transparent, const std::uint8_t fill[4]) {
    if (frames.empty() || layout.cellWidth <= 0 || layout.cellHeight <= 0 ||
        layout.width() > kMaxRecipeCoordinate || layout.height() > kMaxRecipeCoordinate) {
        return Status::failure(shownFileName(file) + ": a sprite sheet of " +
                               std::to_string(frames.size()) + " frames " +
                               std::to_string(layout.cellWidth) + " pixels wide is too wide");
    }
    const std::uint8_t clear[4] = {0, 0, 0, 0};
    // Transparent sheets pad with zero alpha; opaque sheets pad with the fill colour.
    const std::uint8_t* padding = transparent ? clear : fill;
    const RowFormat format = transparent ? RowFormat::Bgra : RowFormat::Bgr;
    const int bytes = bytesPerPixel(format);
    // The distance between the left edges of two neighbouring frames.
    const std::int64_t stride = std::int64_t{layout.cellWidth} + layout.padding;
    const int reach = layout.extrude;
    const RowSource rows = [&](int y, std::uint8_t* out) {
        const std::int64_t cellY = std::int64_t{y} - layout.padding;
        // Rows beyond the cells' height plus the extrude are pure padding, so their pixel search
        // is skipped.
        const bool rowNearCells = cellY >= -reach && cellY < layout.cellHeight + reach;
        for (std::int64_t x = 0; x < layout.width(); ++x, out += bytes) {
            const std::uint8_t* p = padding;
            if (rowNearCells) {
                // The cell at or left of x, then the one to its right for the extrude before it.
                const std::int64_t i =
                    std::clamp<std::int64_t>((x - layout.padding) / stride, 0, layout.frames - 1);
                const std::int64_t cellX = x - layout.frameLeft(static_cast<int>(i));
                if (cellX >= -reach && cellX < layout.cellWidth + reach) {
                    p = cellPixel(*frames[static_cast<std::size_t>(i)], layout, cellX, cellY, fill);
                } else if (i + 1 < layout.frames && cellX - stride >= -reach) {
                    p = cellPixel(*frames[static_cast<std::size_t>(i + 1)], layout, cellX - stride,
                                  cellY, fill);
                }
            }
            // With Bgr only the first three bytes of each four-byte pixel are copied, so alpha is
            // dropped.
            std::memcpy(out, p, static_cast<std::size_t>(bytes));
        }
    };
    const int w = static_cast<int>(layout.width());
    const int h = static_cast<int>(layout.height());
    // The file's extension must be one exportFormatForName recognises, because the result is
    // dereferenced without a check.
    switch (*exportFormatForName(file)) {
        case ExportFormat::Png:
            return writePngFile(file, w, h, rows, format);
        case ExportFormat::Webp:
            return writeWebpFile(file, w, h, rows, format);
        case ExportFormat::Bmp:
            break;
    }
    return writeBmpFile(file, w, h, rows);
}

namespace {

std::string withExtension(const std::string& file, const char* extension) {
    return std::filesystem::path(file).replace_extension(extension).string();
}

std::string fileNameOf(const std::string& file) {
    return std::filesystem::path(file).filename().string();
}

nlohmann::ordered_json rectangle(std::int64_t x, std::int64_t y, int w, int h) {
    return {{"x", x}, {"y", y}, {"w", w}, {"h", h}};
}

// Indented by two spaces, not escaped to ASCII, and ended with a newline.
std::string dumped(const nlohmann::ordered_json& json) {
    // Names are written as given; bytes that are not UTF-8 become U+FFFD, as JSON needs.
    return json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace

std::string atlasFileFor(const std::string& sheet) {
    return withExtension(sheet, ".atlas.json");
}

std::string spritesFileFor(const std::string& sheet) {
    return withExtension(sheet, ".sprites.json");
}

std::string atlasText(const AtlasSheet& sheet, const std::vector<AtlasFrame>& frames) {
    const SheetLayout& l = sheet.layout;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // Frame i's x comes from frameLeft(i), so `frames` must be in the same order as the
        // pictures given to writeSheetLaidOut.
        nlohmann::ordered_json frame = {{"state", frames[i].state},
                                        {"name", frames[i].key},
                                        {"x", l.frameLeft(static_cast<int>(i))},
                                        {"y", l.padding},
                                        {"width", l.cellWidth},
                                        {"height", l.cellHeight}};
        // The "insets" entry is added only for a sliced frame.
        if (const auto& n = frames[i].insets) {
            frame["insets"] = {
                {"left", n->left}, {"top", n->top}, {"right", n->right}, {"bottom", n->bottom}};
        }
        list.push_back(std::move(frame));
    }
    const nlohmann::ordered_json json = {{"image", fileNameOf(sheet.file)},
                                         {"scale", scaleText(sheet.quarters)},
                                         {"width", l.width()},
                                         {"height", l.height()},
                                         {"padding", l.padding},
                                         {"extrude", l.extrude},
                                         {"frames", std::move(list)}};
    return dumped(json);
}

std::string spritesText(const AtlasSheet& sheet, const std::vector<AtlasFrame>& frames) {
    const SheetLayout& l = sheet.layout;
    nlohmann::ordered_json list = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // The list is an object keyed by the frame key; a later frame with a key already present
        // replaces the earlier entry.
        list[frames[i].key] = {{"frame", rectangle(l.frameLeft(static_cast<int>(i)), l.padding,
                                                   l.cellWidth, l.cellHeight)},
                               {"rotated", false},
                               {"trimmed", false},
                               {"spriteSourceSize", rectangle(0, 0, l.cellWidth, l.cellHeight)},
                               {"sourceSize", {{"w", l.cellWidth}, {"h", l.cellHeight}}}};
    }
    const nlohmann::ordered_json json = {{"frames", std::move(list)},
                                         {"meta",
                                          {{"app", "quorix-render"},
                                           {"image", fileNameOf(sheet.file)},
                                           {"format", sheet.transparent ? "RGBA8888" : "RGB888"},
                                           {"size", {{"w", l.width()}, {"h", l.height()}}},
                                           {"scale", scaleText(sheet.quarters)}}}};
    return dumped(json);
}

Status writeAtlasFiles(const AtlasSheet& sheet, const std::vector<AtlasFrame>& frames) {
    try {
        // The atlas is written before the sprites file; a failure in the first stops before the
        // second is written.
        for (const bool ours : {true, false}) {
            const std::string file = ours ? atlasFileFor(sheet.file) : spritesFileFor(sheet.file);
            const std::string text = ours ? atlasText(sheet, frames) : spritesText(sheet, frames);
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            if (const Status s = writeFileAtomically(file, {bytes, text.size()}); !s.ok()) {
                const std::string name = shownFileName(file);
                // The file's name is added in front of the message only when the message does not
                // already contain it, so the name appears once.
                return s.message().find(name) != std::string::npos
                           ? s
                           : Status::failure(name + ": " + s.message());
            }
        }
    } catch (const std::bad_alloc&) {
        return Status::failure(shownFileName(sheet.file) +
                               ": there is not enough memory for the sheet's atlas");
    }
    return Status::success();
}

}  // namespace quorix::cli
