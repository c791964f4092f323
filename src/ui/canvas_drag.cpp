#include "ui/canvas_drag.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <cstdlib>
#include <exception>
#include <utility>

#include "ui/busy_cursor.h"
#include "ui/canvas.h"
#include "ui/effects_form.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"

namespace quorix {

CanvasDrag::CanvasDrag(Editor& editor, Canvas& canvas, QLabel& sizeReadout,
                       const QAction& antiAlias, const QAction& livePreview,
                       CommandRunner runCommand, QObject* parent)
    : QObject(parent),
      editor_(editor),
      canvas_(canvas),
      sizeReadout_(sizeReadout),
      antiAlias_(antiAlias),
      livePreview_(livePreview),
      runCommand_(std::move(runCommand)) {
    previewTimer_ = new QTimer(this);
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(0);
    connect(previewTimer_, &QTimer::timeout, this, &CanvasDrag::showPreviewFrame);
}

void CanvasDrag::setToolWindows(const TShapeForm* shapeForm, const TSurfaceForm* surfaceForm) {
    shapeForm_ = shapeForm;
    surfaceForm_ = surfaceForm;
}

void CanvasDrag::press(QPoint point, bool onCanvas) {
    // A press during a drag starts it again from its own point; the preview of the old
    // rectangle goes.
    if (previewing_)
        endPreview(false);
    start_ = point;
    dragging_ = onCanvas;
    moved_ = false;
    listenForEscape(dragging_);
    previewing_ =
        dragging() && livePreview_.isChecked() && canvas_.pressedButton() == Qt::LeftButton;
    // A second button pressed while the first drags beyond the left edge arrives at a negative
    // x and ends the drag; its band goes too, or every later paint of the canvas would keep it.
    if (!dragging() && bandShown_) {
        canvas_.removeRubberBand();
        bandShown_ = false;
    }
}

void CanvasDrag::move(QPoint point) {
    if (dragging() && previewing_) {
        end_ = point;
        moved_ = true;
        showSize(point);
        if (!previewTimer_->isActive())
            previewTimer_->start();
        return;
    }
    if (dragging()) {
        moved_ = true;
        canvas_.drawRubberBand(start_, point);
        bandShown_ = true;
        end_ = point;
        showSize(point);
        return;
    }
    // The pointer's picture pixel while it is over the picture.
    const Image& picture = editor_.document().WorkBitmap;
    if (point.x() >= 0 && point.y() >= 0 && point.x() < picture.width() &&
        point.y() < picture.height()) {
        sizeReadout_.setText(QString::asprintf("(%d, %d)", point.x(), point.y()));
    } else {
        sizeReadout_.setText(QString());
    }
}

void CanvasDrag::pointerLeft() {
    if (!dragging())
        sizeReadout_.setText(QString());
}

void CanvasDrag::listenForEscape(bool listen) {
    // Escape reaches the drag wherever the keyboard focus is (a menu bar left active by a
    // mnemonic, a tool window): the application's filter sees every key first.
    if (listen == listeningForEscape_)
        return;
    listeningForEscape_ = listen;
    if (listen)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
}

bool CanvasDrag::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && previewing_) {
        // The override is taken so that no shortcut on Escape claims the key first.
        event->accept();
        if (event->type() == QEvent::KeyPress)
            cancel();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void CanvasDrag::showSize(QPoint point) {
    sizeReadout_.setText(QString::asprintf("%d x %d", std::abs(point.x() - start_.x()) + 1,
                                           std::abs(point.y() - start_.y()) + 1));
}

void CanvasDrag::release(QPoint point) {
    if (!dragging())
        return;
    const QPoint start = start_;
    // The drag ends before the render repaints the view, so that repaint wipes the band or the
    // preview. The preview's memory is given back first: the render then has the same memory
    // budget as without it.
    previewing_ = false;
    previewEnd_.reset();
    previewTimer_->stop();
    editor_.endPreview();
    dragging_ = false;
    listenForEscape(false);
    bandShown_ = false;
    canvas_.forgetRubberBand();
    canvas_.forgetPreview();
    // The size belongs to the drag; nothing is dragged any more.
    sizeReadout_.setText(QString());
    bool rendered = false;
    runCommand_([&] {
        const ScopedOverrideCursor busy(Qt::WaitCursor);
        rendered =
            editor_.renderDrag(controlPositions(), start.x(), start.y(), point.x(), point.y())
                .ok();
    });
    if (!rendered)
        canvas_.repaint();
}

bool CanvasDrag::cancel() {
    if (!previewing_)
        return false;
    endPreview(true);
    return true;
}

void CanvasDrag::documentChanged() {
    if (previewing_ && previewEnd_) {
        previewEnd_.reset();
        previewTimer_->start();
    }
}

void CanvasDrag::showPreviewFrame() {
    if (!previewing_ || !dragging() || !moved_)
        return;
    // Only a changed rectangle is shaded again.
    if (previewEnd_ == end_)
        return;
    bool shown = false;
    try {
        shown = editor_.previewDrag(controlPositions(), start_.x(), start_.y(), end_.x(), end_.y())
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
    if (bandShown_) {
        canvas_.removeRubberBand();
        bandShown_ = false;
    }
    const ShapePreview& preview = editor_.preview();
    if (preview.shown()) {
        canvas_.showPreview(preview.pixels(), QPoint(preview.block().Left, preview.block().Top));
    } else {
        canvas_.removePreview();
    }
    previewEnd_ = end_;
}

void CanvasDrag::endPreview(bool toBand) {
    previewing_ = false;
    previewEnd_.reset();
    previewTimer_->stop();
    editor_.endPreview();
    canvas_.removePreview();
    if (toBand && dragging() && moved_) {
        canvas_.drawRubberBand(start_, end_);
        bandShown_ = true;
    }
}

ShapeParameters CanvasDrag::controlPositions() const {
    ShapeParameters positions;
    if (shapeForm_)
        shapeForm_->shapeParametersInto(positions);
    if (surfaceForm_)
        surfaceForm_->shapeParametersInto(positions);
    if (effectsForm_)
        effectsForm_->shapeParametersInto(positions);
    positions.set(ShapeParameter::AntiAlias, antiAlias_.isChecked() ? 1 : 0);
    return positions;
}

}  // namespace quorix
