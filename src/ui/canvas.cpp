#include "ui/canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "ui/image_convert.h"

namespace quorix {

namespace {

const QColor kBandColor(0x80, 0x80, 0x80);

QRect normalisedBand(QPoint a, QPoint b) {
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

}  // namespace

Canvas::Canvas(QWidget* parent)
    : QWidget(parent), probe24_(1, 1, QImage::Format_BGR888), probeDevice_(1, 1) {
    setObjectName(QStringLiteral("canvas"));
    // Every pixel is covered by the paint, so nothing is erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    fill_ = displayColor(backColor_);
}

QRgb Canvas::displayColor(ColorWord color) {
    probe24_.setPixel(0, 0, qRgb(redOf(color), greenOf(color), blueOf(color)));
    {
        QPainter probe(&probeDevice_);
        probe.setCompositionMode(QPainter::CompositionMode_Source);
        probe.drawImage(0, 0, probe24_);
    }
    return probeDevice_.toImage().pixel(0, 0) | 0xff000000u;
}

void Canvas::refreshView(const Image& work, ColorWord backColor, const Rect& changed) {
    const bool resized = display_.width() != work.width() || display_.height() != work.height();
    if (resized) {
        display_ = QImage(work.width(), work.height(), QImage::Format_RGB32);
        convertArea(work, Rect{0, 0, work.width(), work.height()}, display_);
    } else {
        convertArea(work, changed, display_);
    }
    if (backColor != backColor_) {
        backColor_ = backColor;
        fill_ = displayColor(backColor);
    }
    if (resized)
        emit contentSizeChanged();
    repaint();
}

void Canvas::setZoom(CanvasZoom zoom) {
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    if (previewArea_)
        previewArea_ = previewAreaAtZoom();
    emit contentSizeChanged();
    update();
}

void Canvas::setPixelGrid(bool shown) {
    if (shown == pixelGrid_)
        return;
    pixelGrid_ = shown;
    update();
}

QSize Canvas::contentSize() const {
    return zoom_.toView(display_.size()) + QSize(2 * kCanvasOffset, 2 * kCanvasOffset);
}

QPoint Canvas::pictureAt(QPoint point) const {
    return zoom_.toPicture(point - QPoint(kCanvasOffset, kCanvasOffset));
}

QRect Canvas::canvasRectOf(const QRect& pictureRect) const {
    return zoom_.toView(pictureRect).translated(kCanvasOffset, kCanvasOffset);
}

QRegion Canvas::bandOutline(const QRect& band) {
    const int l = band.left();
    const int t = band.top();
    const int r = band.right();
    const int b = band.bottom();
    QRegion outline(QRect(l, t, r - l + 1, 1));
    if (b > t)
        outline += QRect(l, b, r - l + 1, 1);
    if (b - t > 1) {
        outline += QRect(l, t + 1, 1, b - t - 1);
        if (r > l)
            outline += QRect(r, t + 1, 1, b - t - 1);
    }
    return outline;
}

QRegion Canvas::bandOnCanvas(const QRect& band) const {
    // Shrunk, neighbouring spans may share canvas pixels; the union holds each once, so that
    // the XOR never takes a pixel back.
    QRegion onCanvas;
    for (const QRect& part : bandOutline(band))
        onCanvas += canvasRectOf(part);
    return onCanvas;
}

void Canvas::drawRubberBand(QPoint a, QPoint b) {
    const QRect band = normalisedBand(a, b);
    QRegion dirty = bandOnCanvas(band);
    if (band_)
        dirty += bandOnCanvas(*band_);
    band_ = band;
    repaint(dirty);
}

void Canvas::removeRubberBand() {
    if (!band_)
        return;
    const QRegion dirty = bandOnCanvas(*band_);
    band_.reset();
    repaint(dirty);
}

void Canvas::showPreview(const Image& pixels, QPoint topLeft) {
    QRegion dirty;
    if (previewArea_)
        dirty += *previewArea_;
    previewOrigin_ = topLeft;
    previewImage_ = QImage();
    previewArea_.reset();
    const std::size_t count =
        static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(pixels.height());
    if (count > 0) {
        if (previewPixels_.size() < count)
            previewPixels_.resize(count);
        previewImage_ = QImage(reinterpret_cast<uchar*>(previewPixels_.data()), pixels.width(),
                               pixels.height(), pixels.width() * 4, QImage::Format_RGB32);
        // All of the block: a zoom or a larger canvas may show more of it before the next one.
        convertArea(pixels, Rect{0, 0, pixels.width(), pixels.height()}, previewImage_);
        previewArea_ = previewAreaAtZoom();
    }
    if (previewArea_)
        dirty += *previewArea_;
    repaint(dirty);
}

std::optional<QRect> Canvas::previewAreaAtZoom() const {
    if (previewImage_.isNull())
        return std::nullopt;
    const QRect inside(kCanvasOffset, kCanvasOffset, width() - 2 * kCanvasOffset,
                       height() - 2 * kCanvasOffset);
    const QRect area =
        canvasRectOf(QRect(previewOrigin_, previewImage_.size())).intersected(inside);
    if (area.isEmpty())
        return std::nullopt;
    return area;
}

void Canvas::removePreview() {
    if (!previewArea_)
        return;
    const QRect dirty = *previewArea_;
    forgetPreview();
    repaint(dirty);
}

void Canvas::forgetPreview() {
    previewArea_.reset();
    previewImage_ = QImage();
    previewPixels_ = std::vector<std::uint32_t>();
}

void Canvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    paintCanvas(painter, event->rect());
}

void Canvas::paintCanvas(QPainter& painter, const QRect& exposed) {
    const QSize shown = zoom_.toView(display_.size());
    const int w = shown.width();
    const int h = shown.height();
    const int cw = width();
    const int ch = height();

    // The document's pixels under the exposed part, each a square of the zoom (nearest
    // neighbour: no smoothing), clipped by the paint's own region.
    // Whole picture pixels: shrunk, all those a view pixel stands for, so that the scaled
    // drawing covers every exposed view pixel.
    const QPoint first = pictureAt(exposed.topLeft());
    const QRect source = QRect(first, QPoint(zoom_.toPictureEnd(exposed.right() - kCanvasOffset),
                                             zoom_.toPictureEnd(exposed.bottom() - kCanvasOffset)) -
                                          QPoint(1, 1))
                             .intersected(display_.rect());
    if (!source.isEmpty()) {
        if (zoom_ == CanvasZoom{})
            painter.drawImage(source.topLeft() + QPoint(kCanvasOffset, kCanvasOffset), display_,
                              source);
        else
            painter.drawImage(canvasRectOf(source), display_, source);
    }

    // Right of the document as high as it, then below it across the inner width.
    const QColor fill = QColor::fromRgb(fill_);
    if (cw - kCanvasOffset > w + kCanvasOffset && h > 0) {
        painter.fillRect(
            QRect(w + kCanvasOffset, kCanvasOffset, cw - kCanvasOffset - (w + kCanvasOffset), h),
            fill);
    }
    if (cw - kCanvasOffset > kCanvasOffset && ch - kCanvasOffset > h + kCanvasOffset) {
        painter.fillRect(QRect(kCanvasOffset, h + kCanvasOffset, cw - 2 * kCanvasOffset,
                               ch - kCanvasOffset - (h + kCanvasOffset)),
                         fill);
    }

    // The preview over document and fills, inside the frame.
    if (previewArea_) {
        const QRect target = previewArea_->intersected(exposed);
        if (!target.isEmpty()) {
            painter.save();
            painter.setClipRect(target, Qt::IntersectClip);
            painter.drawImage(canvasRectOf(QRect(previewOrigin_, previewImage_.size())),
                              previewImage_);
            painter.restore();
        }
    }

    // The pixel grid: a line along the left and top edge of every magnified pixel.
    if (pixelGrid_ && zoom_.magnify >= kPixelGridFromMagnify && !source.isEmpty()) {
        const QColor line(0x80, 0x80, 0x80, 0x60);
        const QRect picture = canvasRectOf(source);
        for (int x = source.left(); x <= source.right(); ++x)
            painter.fillRect(QRect(canvasRectOf(QRect(x, 0, 1, 1)).left(), picture.top(), 1,
                                   picture.height()),
                             line);
        for (int y = source.top(); y <= source.bottom(); ++y)
            painter.fillRect(QRect(picture.left(), canvasRectOf(QRect(0, y, 1, 1)).top(),
                                   picture.width(), 1),
                             line);
    }

    // The sunken two-pixel frame: shadow and black above and to the left, highlight and face
    // below and to the right; the four sets do not overlap.
    const QPalette& pal = palette();
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor highlight = pal.color(QPalette::Light);
    const QColor face = pal.color(QPalette::Button);
    const auto span = [&painter](int x, int y, int spanWidth, int spanHeight, const QColor& c) {
        if (spanWidth > 0 && spanHeight > 0)
            painter.fillRect(QRect(x, y, spanWidth, spanHeight), c);
    };
    span(0, 0, 1, ch, shadow);
    span(0, 0, cw - 1, 1, shadow);
    span(cw - 1, 0, 1, ch, highlight);
    span(1, ch - 1, cw - 1, 1, highlight);
    span(1, 1, 1, ch - 2, Qt::black);
    span(1, 1, cw - 3, 1, Qt::black);
    span(cw - 2, 1, 1, ch - 2, face);
    span(2, ch - 2, cw - 3, 1, face);

    if (band_) {
        // XOR with 0x808080: drawing the same band twice restores every pixel.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        for (const QRect& part : bandOnCanvas(*band_))
            painter.fillRect(part, kBandColor);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    pressedButton_ = event->button();
    const QPoint point = event->position().toPoint();
    emit pressed(pictureAt(point), point.x() >= 0);
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    emit moved(pictureAt(event->position().toPoint()));
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    emit released(pictureAt(event->position().toPoint()));
}

void Canvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The view sized the canvas anew: the preview covers what lies inside the new frame.
    if (previewArea_)
        previewArea_ = previewAreaAtZoom();
}

void Canvas::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    emit pointerLeft();
}

}  // namespace quorix
