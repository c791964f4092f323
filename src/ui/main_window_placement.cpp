#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <utility>

#include "ui/canvas_view.h"
#include "ui/effects_form.h"
#include "ui/main_window_parts.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"
#include "ui/window_placement.h"

// The main window's placement and the persisted session: reading it at creation, applying the
// outer bounds once the frame is known, placing the tool windows at the first show, and
// recording and writing everything when the window goes.

namespace quorix {

namespace {

// The outer position (frame included) of a first run; its size shows the whole picture.
constexpr QPoint kDefaultPosition(96, 112);

// Stored positions are applied as they are; only values beyond any screen coordinate are
// brought back to this bound, so that no rectangle arithmetic can overflow.
constexpr int kMaxCoordinate = 1 << 24;

}  // namespace

void MainWindow::readSession() {
    session_ = readWindowSession(store_);
    editor_->setDataFolder(session_.dataFolder);
    editor_->setTextureFolder(session_.textureFolder);
    actions_->transparentAction->setChecked(session_.transparent);
    actions_->livePreviewAction->setChecked(session_.livePreview);
    if (const std::optional<CanvasZoom> zoom = zoomOfPermille(session_.zoomPermille.value_or(0)))
        canvasView_->setZoom(*zoom);
    actions_->pixelGridAction->setChecked(session_.pixelGrid);
    if (const std::optional<WindowSession::Bounds> bounds = session_.windowBounds()) {
        if (session_.maximized) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            setOuterBounds(bounds->position, bounds->size);
        }
    } else {
        // The frame is not known yet: the client is sized around the picture, and the window
        // manager adds its frame to that.
        const Image& picture = editor_->document().WorkBitmap;
        const QSize client = clientSizeAround(picture.width(), picture.height())
                                 .expandedTo(kMinimumOuterSize)
                                 .expandedTo(QSize(menuBar()->sizeHint().width(), 0));
        const QRect placed = QRect(kDefaultPosition, client);
        const QRect bounded = boundedBy(placed, availableAreaFor(placed));
        move(bounded.topLeft());
        resize(bounded.size());
    }
}

void MainWindow::setOuterBounds(QPoint position, QSize size) {
    const auto coordinate = [](int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    // Like the desktop's own limit on window sizes: no larger than all screens together.
    QSize largest(kMaxCoordinate, kMaxCoordinate);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        largest = screen->virtualSize().expandedTo(kMinimumOuterSize) + frameExtras_;
    }
    pendingOuterSize_ =
        QSize(std::clamp(size.width(), kMinimumOuterSize.width(), largest.width()),
              std::clamp(size.height(), kMinimumOuterSize.height(), largest.height()));
    move(reachablePosition(
        QRect(QPoint(coordinate(position.x()), coordinate(position.y())), *pendingOuterSize_)));
    followFrame();
}

void MainWindow::followFrame() {
    // Qt's size and minimum size are the client's; the stored and minimum sizes are outer ones.
    // The frame's size is known only once the window system has framed the window.
    const QSize extras = frameGeometry().size() - geometry().size();
    if (extras != frameExtras_) {
        frameExtras_ = extras;
        setMinimumSize(kMinimumOuterSize - extras);
    }
    if (pendingOuterSize_ && !isMaximized()) {
        requestedClientSize_ = *pendingOuterSize_ - extras;
        if (!extras.isNull())
            pendingOuterSize_.reset();
        resize(requestedClientSize_);
    }
}

void MainWindow::writeSession() {
    if (sessionWritten_)
        return;
    sessionWritten_ = true;
    const QRect outer = frameGeometry();
    session_.windowLeft = outer.left();
    session_.windowTop = outer.top();
    session_.windowWidth = outer.width();
    session_.windowHeight = outer.height();
    session_.maximized = isMaximized();
    session_.antiAlias = actions_->antiAliasAction->isChecked();
    session_.backgroundBorder = actions_->backgroundBorderAction->isChecked();
    session_.transparent = actions_->transparentAction->isChecked();
    session_.livePreview = actions_->livePreviewAction->isChecked();
    session_.zoomPermille = canvasView_->zoom().permille();
    session_.pixelGrid = actions_->pixelGridAction->isChecked();
    session_.dataFolder = editor_->dataFolder();
    session_.textureFolder = editor_->textureFolder();

    guarded([this] {
        writeWindowSession(store_, session_);
        const Status written = store_.flush();
        if (!written.ok())
            showMessageBox(QString::fromStdString(written.message()), applicationTitle_);
    });
}

void MainWindow::applySessionOnFirstShow() {
    firstShowPending_ = false;
    if (texDialog_) {
        // Without a texture folder the dialog starts where the open dialog does.
        const std::string& folder =
            editor_->textureFolder().empty() ? editor_->dataFolder() : editor_->textureFolder();
        texDialog_->setStartingFolder(fromUtf8(folder));
    }
    actions_->antiAliasAction->setChecked(session_.antiAlias);
    actions_->backgroundBorderAction->setChecked(session_.backgroundBorder);
    // A tool window without a stored position stays at its own place.
    const auto place = [](QWidget& tool, std::optional<QPoint> position) {
        if (!position)
            return;
        const QPoint stored(std::clamp(position->x(), -kMaxCoordinate, kMaxCoordinate),
                            std::clamp(position->y(), -kMaxCoordinate, kMaxCoordinate));
        tool.move(reachablePosition(QRect(stored, tool.frameGeometry().size())));
    };
    if (shapeForm_)
        place(*shapeForm_, session_.shapePosition());
    if (surfaceForm_)
        place(*surfaceForm_, session_.surfacePosition());
    toolWindowsToShow_ = {session_.shapeVisible, session_.surfaceVisible};
    if (effectsForm_) {
        place(*effectsForm_, session_.effectsPosition());
        effectsWindowToShow_ = session_.effectsVisible;
    }
}

void MainWindow::setVisible(bool visible) {
    QMainWindow::setVisible(visible);
    // The tool windows are shown after the main window has asked to be mapped, so that the
    // window manager knows the window they belong to and keeps them above it.
    if (const auto show = std::exchange(toolWindowsToShow_, std::nullopt); show && visible) {
        if (shapeForm_)
            shapeForm_->setVisible(show->first);
        if (surfaceForm_)
            surfaceForm_->setVisible(show->second);
    }
    if (const auto show = std::exchange(effectsWindowToShow_, std::nullopt); show && visible) {
        if (effectsForm_)
            effectsForm_->setVisible(*show);
    }
}

void MainWindow::recordToolWindows() {
    if (shapeForm_) {
        session_.shapeLeft = shapeForm_->pos().x();
        session_.shapeTop = shapeForm_->pos().y();
        session_.shapeVisible = shapeForm_->isVisible();
    }
    if (surfaceForm_) {
        session_.surfaceLeft = surfaceForm_->pos().x();
        session_.surfaceTop = surfaceForm_->pos().y();
        session_.surfaceVisible = surfaceForm_->isVisible();
    }
    if (effectsForm_) {
        session_.effectsLeft = effectsForm_->pos().x();
        session_.effectsTop = effectsForm_->pos().y();
        session_.effectsVisible = effectsForm_->isVisible();
    }
}

}  // namespace quorix
