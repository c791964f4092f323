#include "ui/canvas_drag.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>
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

void CanvasDrag::placeNext(Placement placement) {
    cancelPlacement();
    if (dragging_)
        return;
    placement_ = std::move(placement);
    listenForEscape(true);
    retranslatePlacementHint();
}

namespace {

// The read-out's width for `text`: its usual 64 pixels, or wider for a longer hint, its right
// edge kept where it is.
void fitReadout(QLabel& readout, const QString& text) {
    readout.setText(text);
    const int width = std::max(64, readout.fontMetrics().horizontalAdvance(text) + 4);
    const QRect at = readout.geometry();
    readout.setGeometry(at.right() + 1 - width, at.top(), width, at.height());
}

}  // namespace

void CanvasDrag::retranslatePlacementHint() {
    if (placement_)
        fitReadout(sizeReadout_, tr("单击画布放置，按 Esc 取消"));
}

bool CanvasDrag::cancelPlacement() {
    if (!placement_)
        return false;
    placement_.reset();
    placementShownAt_.reset();
    editor_.endPreview();
    canvas_.removePreview();
    listenForEscape(false);
    fitReadout(sizeReadout_, QString());
    return true;
}

void CanvasDrag::showPlacementPreview() {
    if (!placement_ || !livePreview_.isChecked() || placementShownAt_ == pointer_)
        return;
    bool shown = false;
    try {
        shown = placement_->preview(pointer_, controlPositions()).ok();
    } catch (const std::exception&) {
        shown = false;
    }
    const ShapePreview& preview = editor_.preview();
    if (shown && preview.shown()) {
        canvas_.showPreview(preview.pixels(), QPoint(preview.block().Left, preview.block().Top));
    } else {
        // What the preview cannot show (a font that is missing, out of memory) the click reports.
        editor_.endPreview();
        canvas_.removePreview();
    }
    placementShownAt_ = pointer_;
}

void CanvasDrag::press(QPoint point, bool onCanvas) {
    if (placement_) {
        // The press places the label, icon or mask; it starts no drag.
        Placement placement = std::move(*placement_);
        const bool place = onCanvas && canvas_.pressedButton() == Qt::LeftButton;
        cancelPlacement();
        if (!place)
            return;
        bool drawn = false;
        runCommand_([&] {
            const ScopedOverrideCursor busy(Qt::WaitCursor);
            drawn = placement.draw(point, controlPositions()).ok();
        });
        if (!drawn)
            canvas_.repaint();
        return;
    }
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
    if (placement_) {
        pointer_ = point;
        if (livePreview_.isChecked() && !previewTimer_->isActive())
            previewTimer_->start();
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
    if (placement_) {
        // The placement waits on; its preview leaves with the pointer.
        placementShownAt_.reset();
        editor_.endPreview();
        canvas_.removePreview();
        return;
    }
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
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && (previewing_ || placement_)) {
        // The override is taken so that no shortcut on Escape claims the key first.
        event->accept();
        if (event->type() == QEvent::KeyPress && !cancelPlacement())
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
            editor_.renderDrag(controlPositions(), start.x(), start.y(), point.x(), point.y()).ok();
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
    if (placement_ && placementShownAt_) {
        placementShownAt_.reset();
        previewTimer_->start();
    }
    if (previewing_ && previewEnd_) {
        previewEnd_.reset();
        previewTimer_->start();
    }
}

void CanvasDrag::showPreviewFrame() {
    if (placement_) {
        showPlacementPreview();
        return;
    }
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
