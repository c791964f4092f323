#pragma once

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/color.h"
#include "base/image.h"
#include "base/rect.h"
#include "ui/canvas_zoom.h"

namespace quorix {

// The canvas shows the document's pixel (0, 0) at (kCanvasOffset, kCanvasOffset), inside its
// two-pixel sunken frame.
constexpr int kCanvasOffset = 2;

// The canvas: shows the document at its zoom (nearest neighbour) with its top-left pixel at
// canvas (2, 2), fills the rest inside a sunken two-pixel frame with the background colour, and
// draws the rubber band in XOR. It keeps a display copy of the document so that a paint only
// copies pixels; refreshView converts just the rectangle that changed. Mouse input is passed on
// as signals in picture coordinates (the picture pixel under the pointer at any zoom), which lie
// outside the picture while a pressed button is dragged beyond the canvas's edges.
class Canvas : public QWidget {
    Q_OBJECT
  public:
    explicit Canvas(QWidget* parent);

    // Takes `changed` (document coordinates, half-open; clipped) of `work` into the display copy
    // (all of it when the document's size changed), then repaints the whole canvas at once.
    void refreshView(const Image& work, ColorWord backColor, const Rect& changed);

    // The zoom; the canvas asks for its new content size (contentSizeChanged).
    void setZoom(CanvasZoom zoom);
    CanvasZoom zoom() const { return zoom_; }
    // Lines between the picture's pixels from kPixelGridFromMagnify times on.
    void setPixelGrid(bool shown);
    bool pixelGrid() const { return pixelGrid_; }
    // The size the picture needs at the zoom, frame included.
    QSize contentSize() const;
    // The picture pixel under canvas point `point` (floor, also beyond the picture).
    QPoint pictureAt(QPoint point) const;
    // The canvas pixels that show the picture pixels in `pictureRect`.
    QRect canvasRectOf(const QRect& pictureRect) const;

    // Moves the XOR band to the outline through the columns and rows of picture pixels a and b
    // (both included), repainting only the old and the new outline.
    void drawRubberBand(QPoint a, QPoint b);
    // Forgets the band without repainting; the next paint leaves it out.
    void forgetRubberBand() { band_.reset(); }
    // Takes the band off the canvas, repainting only its outline.
    void removeRubberBand();
    bool rubberBandShown() const { return band_.has_value(); }

    // Shows `pixels`, a block of the document with its top-left pixel at document pixel
    // `topLeft`, over the document (the live preview of a drag), and repaints the old and the
    // new block. The display memory is kept from one call to the next.
    void showPreview(const Image& pixels, QPoint topLeft);
    // Takes the preview off, repainting its block, and gives its memory back.
    void removePreview();
    // Forgets the preview without repainting; the next paint leaves it out.
    void forgetPreview();
    bool previewShown() const { return previewArea_.has_value(); }
    // The canvas rectangle the preview covers (within the frame), when it is shown.
    std::optional<QRect> previewArea() const { return previewArea_; }
    // The button of the last press on the canvas.
    Qt::MouseButton pressedButton() const { return pressedButton_; }

    // The display copy (Format_RGB32, the document's size).
    const QImage& displayCopy() const { return display_; }
    // The background colour as the display's own pixel format gives it.
    QRgb fillColor() const { return fill_; }

    // The pixel set of a band's outline with corners (left, top) and (right, bottom), both
    // included, as disjoint spans: each pixel lies in exactly one of them.
    static QRegion bandOutline(const QRect& band);

  signals:
    // `onCanvas` is false for a press left of the canvas, which a second button makes while
    // the first drags beyond the left edge.
    void pressed(QPoint point, bool onCanvas);
    void moved(QPoint point);
    void released(QPoint point);
    // The pointer left the canvas with no button held.
    void pointerLeft();
    // The zoom or the picture's size changed the size the canvas asks for.
    void contentSizeChanged();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void paintCanvas(QPainter& painter, const QRect& exposed);
    QRgb displayColor(ColorWord color);
    // The canvas pixels of the band's outline, each once.
    QRegion bandOnCanvas(const QRect& band) const;
    // The part of the canvas inside the frame that the preview's block covers.
    std::optional<QRect> previewAreaAtZoom() const;

    QImage display_;
    ColorWord backColor_ = 0;
    QRgb fill_ = 0;
    CanvasZoom zoom_;
    bool pixelGrid_ = false;
    std::optional<QRect> band_;  // picture pixels: left, top, right, bottom included

    // The preview: its block as Format_RGB32 over previewPixels_ (the memory kept between
    // frames), the picture position of the block's top-left pixel, and the part of the canvas
    // inside the frame that it covers.
    std::vector<std::uint32_t> previewPixels_;
    QImage previewImage_;
    QPoint previewOrigin_;
    std::optional<QRect> previewArea_;
    Qt::MouseButton pressedButton_ = Qt::NoButton;

    QImage probe24_;       // 1 x 1, 24-bit
    QPixmap probeDevice_;  // 1 x 1, in the display's format
};

}  // namespace quorix
