#pragma once

#include <QScrollArea>
#include <optional>

#include "ui/canvas_zoom.h"

namespace quorix {

class Canvas;

// The canvas in a scrolled view: the canvas is as large as the picture at its zoom (frame
// included) or as the view, whichever is larger, and the view scrolls over the rest. Ctrl with
// the wheel zooms about the pointer, and a drag beyond the view's edge scrolls the view after the
// pointer, so that the place drawn is shown.
class CanvasView : public QScrollArea {
    Q_OBJECT
  public:
    explicit CanvasView(QWidget* parent);

    Canvas* canvas() const { return canvas_; }
    CanvasZoom zoom() const;

    // Zooms to `zoom`, keeping the picture point under `anchor` (a point of the view's viewport)
    // where it is; without an anchor, the point at the viewport's centre.
    void setZoom(CanvasZoom zoom, std::optional<QPoint> anchor = std::nullopt);
    void zoomIn(std::optional<QPoint> anchor = std::nullopt);
    void zoomOut(std::optional<QPoint> anchor = std::nullopt);
    // The largest zoom step that shows the whole picture in the view as it is now.
    void zoomToFit();

  signals:
    void zoomChanged(CanvasZoom zoom);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Sizes the canvas to the larger of its content and the room the view gives it.
    void fitCanvas();

    Canvas* canvas_ = nullptr;
};

}  // namespace quorix
