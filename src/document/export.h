#pragma once

#include "base/image.h"
#include "document/document.h"

namespace quorix {

// The used part of the document as an image of its own. With `backgroundBorder` on, the image
// gains a one-pixel frame of BackColor unless all four corner pixels of UsedRect already have
// BackColor. Requires UsedRect to have content.
Image BuildExportBitmap(const Document& document, bool backgroundBorder);

}  // namespace quorix
