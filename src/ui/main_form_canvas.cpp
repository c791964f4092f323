#include <QAction>
#include <QLabel>
#include <cstdlib>

#include "ui/busy_cursor.h"
#include "ui/main_form_parts.h"
#include "ui/paint_box.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"

// The drag on the canvas: the rubber band and the read-out while a button is held, the render
// of the finished drag with the controls' positions of that moment.

namespace quorix {

void TMainForm::PaintBox1MouseDown(QPoint point) {
    DragStart = point;
    // A second button pressed while the first drags beyond the left edge arrives at a negative
    // x and ends the drag; its band goes too, or every later paint of the canvas would keep it.
    if (DragStart.x() < 0 && RubberBandVisible) {
        PaintBox1->RemoveRubberBand();
        RubberBandVisible = false;
    }
}

void TMainForm::PaintBox1MouseMove(QPoint point) {
    if (DragStart.x() >= 0) {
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
    // The drag ends before the render repaints the view, so that repaint wipes the band.
    DragStart.setX(kNoDrag);
    RubberBandVisible = false;
    PaintBox1->forgetRubberBand();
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

ControlPositions TMainForm::controlPositions() const {
    ControlPositions positions;
    if (shapeForm_) {
        positions.depth = shapeForm_->depthPosition();
        positions.cornerRadius = shapeForm_->cornerRadiusPosition();
    }
    if (surfaceForm_) {
        positions.contrast = surfaceForm_->contrastPosition();
        positions.gloss = surfaceForm_->glossPosition();
        positions.opacity = surfaceForm_->opacityPosition();
    }
    positions.antiAlias = MAA->isChecked();
    return positions;
}

}  // namespace quorix
