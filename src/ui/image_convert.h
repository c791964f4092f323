#pragma once

#include <QImage>

#include "base/image.h"
#include "base/rect.h"

namespace quorix {

// A deep copy of `image` as a QImage of Format_BGR888 (same byte order, rows padded to 4 bytes).
// An empty image gives a null QImage.
QImage toQImage(const Image& image);

// Any QImage as a 24-bit image. Alpha is dropped: each pixel keeps its colour channels as
// stored, so a translucent pixel gives its opaque colour. A null QImage gives an empty image.
// Throws std::bad_alloc when the memory cannot be had.
Image fromQImage(const QImage& image);

// The 24-bit image as a QImage of format RGB32, pixel for pixel, for painting; a null QImage
// when the memory cannot be had.
QImage toDisplayImage(const Image& image);
// The top-left width x height pixels of `image` (less where it is smaller) as RGB32.
QImage toDisplayImage(const Image& image, int width, int height);

// Writes the pixels of `area` (document coordinates, half-open, clipped to both images) of
// `source` into `display`, a Format_RGB32 image of the same size, as 0xffRRGGBB.
void convertArea(const Image& source, const Rect& area, QImage& display);

}  // namespace quorix
