#pragma once

#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>

#include "app/editor.h"

class QAction;
class QLabel;
class QTimer;

namespace quorix {

class Canvas;
class TShapeForm;
class TSurfaceForm;
class TEffectsForm;

// The drag on the canvas, from a press to its release: the XOR rubber band, or with the live
// preview on the shape as the release will render it; the size read-out while a button is held
// and the pointer's place in the drawing while none is; and the render of the finished drag with
// the controls' positions of that moment. Points are picture coordinates, which lie outside the
// picture while a pressed button is dragged beyond the canvas's edges.
class CanvasDrag : public QObject {
    Q_OBJECT
  public:
    // How the release runs its render: as one of the window's commands, which reports a failure
    // that escapes it and applies the command states afterwards.
    using CommandRunner = std::function<void(const std::function<void()>&)>;

    // `antiAlias` and `livePreview` are the options' actions, read at each press and render.
    CanvasDrag(Editor& editor, Canvas& canvas, QLabel& sizeReadout, const QAction& antiAlias,
               const QAction& livePreview, CommandRunner runCommand, QObject* parent);

    // The windows whose controls a render reads; either may be absent.
    void setToolWindows(const TShapeForm* shapeForm, const TSurfaceForm* surfaceForm);
    // The window of the looks around the shape; may be absent.
    void setEffectsWindow(const TEffectsForm* effectsForm) { effectsForm_ = effectsForm; }

    // `onCanvas` false: a press left of the canvas (a second button while the first drags beyond
    // the left edge), which ends the drag instead of starting one.
    void press(QPoint point, bool onCanvas = true);
    void move(QPoint point);
    void release(QPoint point);
    // The pointer left the canvas: the pointer's place goes from the read-out.
    void pointerLeft();
    // Goes back from the live preview to the rubber band (Escape); false when there was no
    // preview to leave.
    bool cancel();

    // The document changed under a previewing drag: the preview is shaded again.
    void documentChanged();

    // The shape's parameters as the tool windows' controls and the options show them now.
    ShapeParameters controlPositions() const;

    bool dragging() const { return dragging_; }
    bool previewing() const { return previewing_; }

    // A label, icon or mask waiting for its place: the next press of the left button on the
    // canvas draws it at the press's picture point with the controls' positions of that moment,
    // through `draw`, as one of the window's commands. Until then, with the live preview on,
    // `preview` shows it at the pointer. Escape, a press of another button or a new placement
    // gives it up. The read-out says what a click does meanwhile.
    struct Placement {
        std::function<Status(QPoint, const ShapeParameters&)> preview;
        std::function<Status(QPoint, const ShapeParameters&)> draw;
    };
    void placeNext(Placement placement);
    bool placing() const { return placement_.has_value(); }
    // Gives the waiting placement up; false when there was none.
    bool cancelPlacement();
    // The read-out's hint of a waiting placement, in the language now installed.
    void retranslatePlacementHint();

  protected:
    // Escape during a drag, wherever the keyboard focus is.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void listenForEscape(bool listen);
    void showSize(QPoint point);
    // The render of the latest rectangle, at most once per turn of the event loop.
    void showPreviewFrame();
    // Ends the preview, back to the band when `toBand` (Escape, a failure) or to nothing.
    void endPreview(bool toBand);

    Editor& editor_;
    Canvas& canvas_;
    QLabel& sizeReadout_;
    const QAction& antiAlias_;
    const QAction& livePreview_;
    CommandRunner runCommand_;
    const TShapeForm* shapeForm_ = nullptr;
    const TSurfaceForm* surfaceForm_ = nullptr;
    const TEffectsForm* effectsForm_ = nullptr;

    // Whether a drag is in progress, from the press's point; the latest point.
    bool dragging_ = false;
    QPoint start_;
    QPoint end_;
    bool listeningForEscape_ = false;
    bool bandShown_ = false;
    // The drag shows the live preview instead of the band; the end point of the rectangle it
    // shows, once one is shown; whether the drag has moved since its press.
    bool previewing_ = false;
    std::optional<QPoint> previewEnd_;
    bool moved_ = false;
    // Coalesces the moves of a previewing drag.
    QTimer* previewTimer_ = nullptr;

    // The placement waiting for a click, and the point its preview was last shown at.
    std::optional<Placement> placement_;
    std::optional<QPoint> placementShownAt_;
    QPoint pointer_;
    void showPlacementPreview();
};

}  // namespace quorix
