#include "ui/image_convert.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "base/worker_pool.h"

namespace quorix {

namespace {

// The top-left width x height pixels of `image` as Format_BGR888, which keeps the core's byte
// order (blue, green, red); only the row padding differs, so rows are copied one by one. A null
// QImage when the memory cannot be had.
QImage bgrCopy(const Image& image, int width, int height) {
    QImage bgr(width, height, QImage::Format_BGR888);
    if (bgr.isNull())
        return bgr;
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y)
        std::memcpy(bgr.scanLine(y), image.row(y), bytes);
    return bgr;
}

}  // namespace

QImage toQImage(const Image& image) {
    if (image.empty())
        return QImage();
    QImage result = bgrCopy(image, image.width(), image.height());
    if (result.isNull())
        throw std::bad_alloc();
    return result;
}

QImage toDisplayImage(const Image& image) {
    return toDisplayImage(image, image.width(), image.height());
}

QImage toDisplayImage(const Image& image, int width, int height) {
    const int w = std::min(width, image.width());
    const int h = std::min(height, image.height());
    if (w <= 0 || h <= 0)
        return QImage();
    const QImage bgr = bgrCopy(image, w, h);
    if (bgr.isNull())
        return QImage();
    return bgr.convertToFormat(QImage::Format_RGB32);
}

Image fromQImage(const QImage& image) {
    if (image.isNull())
        return Image();
    const QImage bgr = image.format() == QImage::Format_BGR888
                           ? image
                           : image.convertToFormat(QImage::Format_BGR888);
    if (bgr.isNull())
        throw std::bad_alloc();
    Image result(bgr.width(), bgr.height(), 0);
    for (int y = 0; y < bgr.height(); ++y) {
        std::memcpy(result.row(y), bgr.constScanLine(y), result.rowBytes());
    }
    return result;
}

void convertArea(const Image& source, const Rect& area, QImage& display) {
    const int left = std::max(area.Left, 0);
    const int top = std::max(area.Top, 0);
    const int right = std::min({area.Right, source.width(), display.width()});
    const int bottom = std::min({area.Bottom, source.height(), display.height()});
    if (left >= right || top >= bottom)
        return;
    // Rows are converted in bands on the worker pool. The display copy is detached from any
    // sharer here, once, so that the bands only write through plain row pointers.
    uchar* const bits = display.bits();
    const qsizetype stride = display.bytesPerLine();
    const std::int64_t workBytes = std::int64_t{right - left} * (bottom - top) * 7;
    forEachBand(top, bottom, workBytes, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const std::uint8_t* from = source.row(y) + 3 * static_cast<std::size_t>(left);
            auto* to = reinterpret_cast<QRgb*>(bits + y * stride) + left;
            for (int x = left; x < right; ++x, from += 3)
                *to++ = qRgb(from[2], from[1], from[0]);
        }
    });
}

}  // namespace quorix
