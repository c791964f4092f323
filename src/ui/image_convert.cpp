#include "ui/image_convert.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace quorix {

QImage toQImage(const Image& image) {
    if (image.empty())
        return QImage();
    QImage result(image.width(), image.height(), QImage::Format_BGR888);
    if (result.isNull())
        throw std::bad_alloc();
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(result.scanLine(y), image.row(y), image.rowBytes());
    }
    return result;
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
    for (int y = top; y < bottom; ++y) {
        const std::uint8_t* from = source.row(y) + 3 * static_cast<std::size_t>(left);
        auto* to = reinterpret_cast<QRgb*>(display.scanLine(y)) + left;
        for (int x = left; x < right; ++x, from += 3)
            *to++ = qRgb(from[2], from[1], from[0]);
    }
}

}  // namespace quorix
