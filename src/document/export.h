#pragma once

#include <cstdint>

#include "base/image.h"
#include "document/document.h"

namespace quorix {

// What an export writes: the used rectangle, framed by a one-pixel border of BackColor when the
// background-border option is on and a corner pixel of UsedRect differs from BackColor.
struct ExportLayout {
    Rect used;
    bool frame = false;
    int width = 0;  // of the exported picture
    int height = 0;
};

// Requires UsedRect to have content.
ExportLayout exportLayout(const Document& document, bool backgroundBorder);

// Row y of the exported picture, layout.width * 3 bytes of blue, green, red, read straight from
// the document, so that an export can be streamed without a copy of the picture.
void exportRow(const Document& document, const ExportLayout& layout, int y, std::uint8_t* out);

// The exported picture as an image of its own. Requires UsedRect to have content.
Image BuildExportBitmap(const Document& document, bool backgroundBorder);

}  // namespace quorix
