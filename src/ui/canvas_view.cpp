#include "ui/canvas_view.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "ui/canvas.h"

namespace quorix {

CanvasView::CanvasView(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("canvasView"));
    // The canvas draws its own sunken frame; the view adds none and takes no keyboard focus,
    // which stays where the window puts it.
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas_ = new Canvas(this);
    setWidget(canvas_);
    canvas_->installEventFilter(this);
    connect(canvas_, &Canvas::contentSizeChanged, this, &CanvasView::fitCanvas);
    fitCanvas();
}

CanvasZoom CanvasView::zoom() const {
    return canvas_->zoom();
}

void CanvasView::fitCanvas() {
    const QSize content = canvas_->contentSize();
    // The room with the scroll bars that the content needs: a bar along one side takes room
    // from the other direction.
    QSize room = maximumViewportSize();
    const bool wide = content.width() > room.width();
    const bool tall = content.height() > room.height();
    if (wide)
        room.rheight() -= horizontalScrollBar()->sizeHint().height();
    if (tall)
        room.rwidth() -= verticalScrollBar()->sizeHint().width();
    if (!wide && content.width() > room.width())
        room.rheight() -= horizontalScrollBar()->sizeHint().height();
    canvas_->resize(content.expandedTo(room));
}

void CanvasView::setZoom(CanvasZoom zoom, std::optional<QPoint> anchor) {
    const CanvasZoom before = canvas_->zoom();
    if (zoom == before)
        return;
    const QPoint at = anchor.value_or(viewport()->rect().center());
    // The picture position under the anchor, in picture pixels with their fraction.
    const double pictureX =
        double(horizontalScrollBar()->value() + at.x() - kCanvasOffset) * before.shrink /
        before.magnify;
    const double pictureY =
        double(verticalScrollBar()->value() + at.y() - kCanvasOffset) * before.shrink /
        before.magnify;
    canvas_->setZoom(zoom);
    horizontalScrollBar()->setValue(
        int(std::lround(pictureX * zoom.magnify / zoom.shrink)) + kCanvasOffset - at.x());
    verticalScrollBar()->setValue(
        int(std::lround(pictureY * zoom.magnify / zoom.shrink)) + kCanvasOffset - at.y());
    emit zoomChanged(zoom);
}

void CanvasView::zoomIn(std::optional<QPoint> anchor) {
    setZoom(zoomedIn(zoom()), anchor);
}

void CanvasView::zoomOut(std::optional<QPoint> anchor) {
    setZoom(zoomedOut(zoom()), anchor);
}

void CanvasView::zoomToFit() {
    const QSize frame(2 * kCanvasOffset, 2 * kCanvasOffset);
    const QSize picture = canvas_->displayCopy().size();
    setZoom(quorix::zoomToFit(picture, maximumViewportSize() - frame));
}

void CanvasView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    fitCanvas();
}

void CanvasView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // One step per notch; a high-resolution wheel's smaller steps add up to one.
    const int notch = event->angleDelta().y();
    const QPoint anchor = viewport()->mapFrom(this, event->position().toPoint());
    if (notch > 0)
        zoomIn(anchor);
    else if (notch < 0)
        zoomOut(anchor);
    event->accept();
}

bool CanvasView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_ && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        // A drag beyond the view's edge scrolls it after the pointer.
        if (move->buttons() != Qt::NoButton) {
            const QPoint p = move->position().toPoint();
            ensureVisible(p.x(), p.y(), 1, 1);
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace quorix
