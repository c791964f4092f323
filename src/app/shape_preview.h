#pragma once

#include <cstdint>

#include "base/coverage.h"
#include "base/image.h"
#include "base/rect.h"
#include "base/status.h"
#include "document/document.h"
#include "outline/outline_mask.h"
#include "render/render_settings.h"

namespace quorix {

// A drag's shape shown before it is drawn: the block of the document that the release will
// change, copied into scratch memory and shaded there exactly as the release will shade the
// document. The document and the undo history are never touched. The scratch memory is kept
// from one render to the next, so that a drag allocates only when its block outgrows it.
class ShapePreview {
  public:
    // Shades the shape of the drag from (x1, y1) to (x2, y2) (document coordinates) with
    // `settings` as the release would capture them over a copy of the document's block, with
    // the background colour (coverage 0) where the picture would grow. Fails, leaving nothing
    // shown, when the shape is out of range, too large or out of memory. The texture's texel
    // (0, 0) lies on document pixel (textureLeft, textureTop).
    Status render(const Document& document, const RenderSettings& settings, const Image* texture,
                  int x1, int y1, int x2, int y2, int textureLeft = 0, int textureTop = 0);

    // The same for a shape whose outline is `mask`, as the editor's renderOutline would draw it.
    Status renderOutline(const Document& document, const RenderSettings& settings,
                         const Image* texture, OutlineMask mask, int textureLeft = 0,
                         int textureTop = 0);

    // The document block that pixels() shows (half-open); it may reach beyond the document's
    // right and bottom edges, where the release grows the picture. Empty when nothing is shown.
    const Rect& block() const { return block_; }
    // The shaded block, block()'s size, pixel (0, 0) at the block's top-left corner.
    const Image& pixels() const { return pixels_; }
    bool shown() const { return block_.hasContent(); }

    // Shows nothing any more and gives the scratch memory back.
    void clear();

  private:
    // Copies the document's part of `area` (clipped at the picture's left and top edges) into
    // the scratch block and has `shade(turned texture, block)` shade it.
    template <class Shade>
    Status shadeBlock(const Document& document, const RenderSettings& settings,
                      const Image* texture, const Rect& area, int textureLeft, int textureTop,
                      Shade shade);

    // The texture tiled from the block's corner as the document's texture is tiled from
    // (textureLeft, textureTop): its texel (0, 0) is the texel of document pixel (left, top). The
    // turned copy is kept for the next render while the texture stays the same image; clear() drops
    // it.
    const Image* textureFrom(const Image& texture, int left, int top, int textureLeft,
                             int textureTop);

    Rect block_{};
    Image pixels_;
    CoveragePlane coverage_;       // what the scan writes beside the colours; never read
    std::int64_t roomPixels_ = 0;  // pixels that pixels_ and coverage_ hold without reallocating
    Image turnedTexture_;
    const Image* turnedFrom_ = nullptr;
    const std::uint8_t* turnedFromPixels_ = nullptr;
    int turnedLeft_ = -1;
    int turnedTop_ = -1;
};

}  // namespace quorix
