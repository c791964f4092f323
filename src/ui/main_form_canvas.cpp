#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <exception>

#include "ui/busy_cursor.h"
#include "ui/main_form_parts.h"
#include "ui/paint_box.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"

// The drag on the canvas: the rubber band or the live preview and the read-out while a button
// is held, the render of the finished drag with the controls' positions of that moment.

namespace quorix {

void TMainForm::PaintBox1MouseDown(QPoint point) {
    // A press during a drag starts it again from its own point; the preview of the old
    // rectangle goes.
    if (previewing_)
        endPreview(false);
    DragStart = point;
    dragMoved_ = false;
    previewing_ = DragStart.x() >= 0 && MLivePreview->isChecked() &&
                  PaintBox1->pressedButton() == Qt::LeftButton;
    // A second button pressed while the first drags beyond the left edge arrives at a negative
    // x and ends the drag; its band goes too, or every later paint of the canvas would keep it.
    if (DragStart.x() < 0 && RubberBandVisible) {
        PaintBox1->RemoveRubberBand();
        RubberBandVisible = false;
    }
}

void TMainForm::PaintBox1MouseMove(QPoint point) {
    if (DragStart.x() >= 0 && previewing_) {
        DragEnd = point;
        dragMoved_ = true;
        xy->setText(QString::asprintf("%d x %d", std::abs(point.x() - DragStart.x()) + 1,
                                      std::abs(point.y() - DragStart.y()) + 1));
        if (!previewTimer_->isActive())
            previewTimer_->start();
        return;
    }
    if (DragStart.x() >= 0) {
        dragMoved_ = true;
        PaintBox1->DrawRubberBand(DragStart, point);
        RubberBandVisible = true;
        DragEnd = point;
        xy->setText(QString::asprintf("%d x %d", std::abs(point.x() - DragStart.x()) + 1,
                                      std::abs(point.y() - DragStart.y()) + 1));
        return;
    }
    const Rect& used = editor_->document().UsedRect;
    if (used.Right < 0) {
        xy->setText(QString());
    } else {
        xy->setText(QString::asprintf("(%d, %d)", point.x() - kCanvasOffset - used.Left,
                                      point.y() - kCanvasOffset - used.Top));
    }
}

void TMainForm::PaintBox1MouseUp(QPoint point) {
    if (DragStart.x() < 0)
        return;
    const QPoint start = DragStart;
    // The drag ends before the render repaints the view, so that repaint wipes the band or the
    // preview. The preview's memory is given back first: the render then has the same memory
    // budget as without it.
    previewing_ = false;
    previewEnd_.reset();
    previewTimer_->stop();
    editor_->endPreview();
    DragStart.setX(kNoDrag);
    RubberBandVisible = false;
    PaintBox1->forgetRubberBand();
    PaintBox1->forgetPreview();
    bool rendered = false;
    guarded([&] {
        const ScopedOverrideCursor busy(Qt::WaitCursor);
        rendered = editor_
                       ->renderDrag(controlPositions(), start.x() - kCanvasOffset,
                                    start.y() - kCanvasOffset, point.x() - kCanvasOffset,
                                    point.y() - kCanvasOffset)
                       .ok();
    });
    if (!rendered)
        PaintBox1->repaint();
}

void TMainForm::setUpPreview() {
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(0);
    connect(previewTimer_, &QTimer::timeout, this, &TMainForm::showPreviewFrame);
}

void TMainForm::showPreviewFrame() {
    if (!previewing_ || DragStart.x() < 0 || !dragMoved_)
        return;
    // Only a changed rectangle is shaded again.
    if (previewEnd_ == DragEnd)
        return;
    bool shown = false;
    try {
        shown = editor_
                    ->previewDrag(controlPositions(), DragStart.x() - kCanvasOffset,
                                  DragStart.y() - kCanvasOffset, DragEnd.x() - kCanvasOffset,
                                  DragEnd.y() - kCanvasOffset)
                    .ok();
    } catch (const std::exception&) {
        shown = false;
    }
    if (!shown) {
        // A shape the preview cannot show (out of memory, too large) is banded as without the
        // preview; the release reports what it finds.
        endPreview(true);
        return;
    }
    if (RubberBandVisible) {
        PaintBox1->RemoveRubberBand();
        RubberBandVisible = false;
    }
    const ShapePreview& preview = editor_->preview();
    if (preview.shown()) {
        PaintBox1->ShowPreview(preview.pixels(), QPoint(preview.block().Left, preview.block().Top));
    } else {
        PaintBox1->RemovePreview();
    }
    previewEnd_ = DragEnd;
}

void TMainForm::endPreview(bool toBand) {
    previewing_ = false;
    previewEnd_.reset();
    previewTimer_->stop();
    editor_->endPreview();
    PaintBox1->RemovePreview();
    if (toBand && DragStart.x() >= 0 && dragMoved_) {
        PaintBox1->DrawRubberBand(DragStart, DragEnd);
        RubberBandVisible = true;
    }
}

void TMainForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && previewing_) {
        endPreview(true);
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

ShapeParameters TMainForm::controlPositions() const {
    ShapeParameters positions;
    if (shapeForm_)
        shapeForm_->shapeParametersInto(positions);
    if (surfaceForm_)
        surfaceForm_->shapeParametersInto(positions);
    positions.set(ShapeParameter::AntiAlias, MAA->isChecked() ? 1 : 0);
    return positions;
}

}  // namespace quorix
