/*
 * Shows a drag's shape before the release by copying the affected block of the document's work
 * bitmap into reusable scratch images and shading it there with the release's render calls. render
 * and renderOutline check the coordinates, then hand shadeBlock a callback that moves the shape
 * into block coordinates. shadeBlock sizes the scratch, copies and pads the block, prepares a
 * texture shifted to the block's corner through textureFrom, and records block_ only on success.
 * Scratch room and the shifted texture persist between renders until clear.
 */
#include "app/shape_preview.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "outline/lit_outline.h"
#include "render/rasteriser.h"

namespace quorix {

namespace {

bool outOfRange(int v) {
    // Bounds are inclusive: plus or minus kMaxShapeCoordinate itself is accepted.
    return v < -kMaxShapeCoordinate || v > kMaxShapeCoordinate;
}

}  // namespace

Status ShapePreview::render(const Document& document, const RenderSettings& settings,
                            const Image* texture, int x1, int y1, int x2, int y2, int textureLeft,
                            int textureTop) {
    // Reset first so that every failure below leaves nothing shown.
    block_ = Rect{};
    if (outOfRange(x1) || outOfRange(y1) || outOfRange(x2) || outOfRange(y2))
        return Status::failure(problemOf(ProblemKind::ShapeOutsidePicture));
    return shadeBlock(document, settings, texture, ShapeMarginBox(settings, x1, y1, x2, y2),
                      textureLeft, textureTop, [&](const Image* turned, const Rect& block) {
                          // Example: a drag from (-5, 10) to (40, 60) whose block corner is (0, 3)
                          // is shaded from (-5, 7) to (40, 57) inside the block.
                          return RenderShapeOnto(pixels_, coverage_, settings, turned,
                                                 x1 - block.Left, y1 - block.Top, x2 - block.Left,
                                                 y2 - block.Top);
                      });
}

Status ShapePreview::renderOutline(const Document& document, const RenderSettings& settings,
                                   const Image* texture, OutlineMask mask, int textureLeft,
                                   int textureTop) {
    block_ = Rect{};
    const Rect area = OutlineDrawnBox(settings, mask);
    if (outOfRange(area.Left) || outOfRange(area.Top) || outOfRange(area.Right) ||
        outOfRange(area.Bottom)) {
        return Status::failure(problemOf(ProblemKind::ShapeOutsidePicture));
    }
    return shadeBlock(document, settings, texture, area, textureLeft, textureTop,
                      [&](const Image* turned, const Rect& block) {
                          // The mask is placed in the block's coordinates.
                          mask.left -= block.Left;
                          // mask was taken by value, so this shift changes only the local copy.
                          mask.top -= block.Top;
                          return RenderOutlineOnto(pixels_, coverage_, settings, turned, mask);
                      });
}

template <class Shade>
Status ShapePreview::shadeBlock(const Document& document, const RenderSettings& settings,
                                const Image* texture, const Rect& area, int textureLeft,
                                int textureTop, Shade shade) {
    // The release clips the margin box at the picture's left and top edges only; it grows the
    // picture to the right and downward.
    const Rect block{std::max(area.Left, 0), std::max(area.Top, 0), area.Right, area.Bottom};
    // A block clipped away entirely shows nothing yet succeeds; block_ stays empty from the
    // caller's reset.
    if (!block.hasContent())
        return Status::success();
    const int width = block.width();
    const int height = block.height();
    if (!imageSizeAllowed(width, height)) {
        Problem problem = problemOf(ProblemKind::ShapeTooLarge);
        problem.width = width;
        problem.height = height;
        problem.limit = kMaxImageBytes;
        return Status::failure(std::move(problem));
    }

    try {
        // Example: a 200 by 100 block with no room yet reserves 300 by 150, 45000 pixels, so the
        // drag can grow that far before reserving again.
        if (std::int64_t{width} * height > roomPixels_) {
            // A growing drag would otherwise reallocate at almost every step: room for half as
            // much again on both sides is taken at once.
            const int roomWidth = std::min(width + width / 2, kMaxShapeCoordinate);
            const int roomHeight = std::min(height + height / 2, kMaxShapeCoordinate);
            if (imageSizeAllowed(roomWidth, roomHeight)) {
                pixels_.reshape(roomWidth, roomHeight);
                coverage_.reshape(roomWidth, roomHeight);
                roomPixels_ = std::int64_t{roomWidth} * roomHeight;
            } else {
                // When the larger room is not allowed, the exact size is recorded, so later
                // renders at this size skip the attempt.
                roomPixels_ = std::int64_t{width} * height;
            }
        }
        pixels_.reshape(width, height);
        coverage_.reshape(width, height);

        const Image& work = document.WorkBitmap;
        // Example: a 100 pixel wide bitmap and a 50 wide block from column 80 copy 20 columns and
        // fill the other 30 with the background; a block wholly beyond the picture copies none.
        const int insideWidth = std::clamp(work.width() - block.Left, 0, width);
        const int insideHeight = std::clamp(work.height() - block.Top, 0, height);
        pixels_.copyFrom(work, block.Left, block.Top, 0, 0, insideWidth, insideHeight);
        pixels_.fillRect(insideWidth, 0, width, insideHeight, document.BackColor);
        // The right strip covers only the copied rows; this band below them spans the full width.
        pixels_.fillRect(0, insideHeight, width, height, document.BackColor);
        // The scan lays coverage over coverage_ as it shades, but no colour byte depends on the
        // coverage beneath, and the preview shows colours only: coverage_ is not filled in.

        const bool useTexture = settings.UseTexture && texture != nullptr && !texture->empty();
        const Image* turned =
            useTexture ? textureFrom(*texture, block.Left, block.Top, textureLeft, textureTop)
                       : nullptr;
        const Status shaded = shade(turned, block);
        if (!shaded.ok())
            return shaded;
    } catch (const std::bad_alloc&) {
        // Frees all scratch, so running out of memory also gives memory back and leaves nothing
        // shown.
        clear();
        return Status::failure(problemOf(ProblemKind::ShapeOutOfMemory));
    }
    // Set only once shading has succeeded.
    block_ = block;
    return Status::success();
}

const Image* ShapePreview::textureFrom(const Image& texture, int left, int top, int textureLeft,
                                       int textureTop) {
    const int width = texture.width();
    const int height = texture.height();
    // Both differences lie within a few times kMaxShapeCoordinate.
    const int columns = ((left - textureLeft) % width + width) % width;
    const int rows = ((top - textureTop) % height + height) % height;
    if (columns == 0 && rows == 0)
        return &texture;
    // Reuse needs the same image object and pixel buffer as well as the same size and shift.
    if (turnedFrom_ == &texture && turnedFromPixels_ == texture.data() &&
        turnedTexture_.width() == width && turnedTexture_.height() == height &&
        turnedLeft_ == columns && turnedTop_ == rows) {
        return &turnedTexture_;
    }
    // Cleared before reshaping so that a throw leaves no cache claiming the old shift.
    turnedFrom_ = nullptr;
    turnedTexture_.reshape(width, height);
    const std::size_t head = static_cast<std::size_t>(width - columns) * 3;
    const std::size_t tail = static_cast<std::size_t>(columns) * 3;
    for (int y = 0; y < height; ++y) {
        // Each row starts at texel `columns` of texture row (y + rows) mod height and wraps round;
        // pixels are three bytes.
        const std::uint8_t* from = texture.row((y + rows) % height);
        std::uint8_t* to = turnedTexture_.row(y);
        std::memcpy(to, from + tail, head);
        std::memcpy(to + head, from, tail);
    }
    turnedFrom_ = &texture;
    turnedFromPixels_ = texture.data();
    turnedLeft_ = columns;
    turnedTop_ = rows;
    return &turnedTexture_;
}

void ShapePreview::clear() {
    block_ = Rect{};
    pixels_.clear();
    coverage_ = CoveragePlane();
    roomPixels_ = 0;
    turnedTexture_.clear();
    turnedFrom_ = nullptr;
    turnedFromPixels_ = nullptr;
    // -1 matches no shift, since shifts lie in 0..size-1.
    turnedLeft_ = -1;
    turnedTop_ = -1;
}

}  // namespace quorix
