#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <exception>

#include "ui/main_form_parts.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"

// The main window's placement and the persisted settings: reading them at creation, applying
// the outer bounds once the frame is known, placing the tool windows at the first show, and
// recording and writing everything when the window goes.

namespace quorix {

namespace {

// Outer bounds (frame included) of a first run.
constexpr QPoint kDefaultPosition(96, 112);
constexpr QSize kDefaultOuterSize(268, 320);

// Stored positions are applied as they are; only values beyond any screen coordinate are
// brought back to this bound, so that no rectangle arithmetic can overflow.
constexpr int kMaxCoordinate = 1 << 24;

}  // namespace

void TMainForm::readSettings() {
    Adjustments_.WindowWidth = -1;
    Editor& editor = *editor_;
    try {
        if (store_.keyExists()) {
            editor.setDataFolder(store_.readString("DataFolder").value_or(std::string()));
            editor.setTextureFolder(store_.readString("TexFolder").value_or(std::string()));
            // A value longer than the record is not a record and is ignored.
            if (const auto stored = store_.readBinary("Adjustments")) {
                Adjustments_.overlay(*stored);
            }
            if (Adjustments_.WindowWidth >= 0) {
                if (Adjustments_.Maximized) {
                    setWindowState(windowState() | Qt::WindowMaximized);
                } else {
                    setOuterBounds(QPoint(Adjustments_.WindowLeft, Adjustments_.WindowTop),
                                   QSize(Adjustments_.WindowWidth, Adjustments_.WindowHeight));
                }
            }
        } else {
            editor.setDataFolder(std::string());
            editor.setTextureFolder(std::string());
        }
    } catch (const std::exception&) {
        // An unreadable store counts as no store.
        editor.setDataFolder(std::string());
        editor.setTextureFolder(std::string());
        Adjustments_ = Adjustments();
        Adjustments_.WindowWidth = -1;
    }
    if (Adjustments_.WindowWidth < 0)
        setOuterBounds(kDefaultPosition, kDefaultOuterSize);
}

void TMainForm::setOuterBounds(QPoint position, QSize size) {
    const auto coordinate = [](int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    // Like the desktop's own limit on window sizes: no larger than all screens together.
    QSize largest(kMaxCoordinate, kMaxCoordinate);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        largest = screen->virtualSize().expandedTo(kMinimumOuterSize) + frameExtras_;
    }
    move(coordinate(position.x()), coordinate(position.y()));
    pendingOuterSize_ =
        QSize(std::clamp(size.width(), kMinimumOuterSize.width(), largest.width()),
              std::clamp(size.height(), kMinimumOuterSize.height(), largest.height()));
    followFrame();
}

void TMainForm::followFrame() {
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

void TMainForm::FormDestroy() {
    if (destroyed_)
        return;
    destroyed_ = true;
    const QRect outer = frameGeometry();
    Adjustments_.WindowLeft = outer.left();
    Adjustments_.WindowTop = outer.top();
    Adjustments_.WindowWidth = outer.width();
    Adjustments_.WindowHeight = outer.height();
    Adjustments_.Maximized = isMaximized();
    Adjustments_.MAAChecked = MAA->isChecked();
    Adjustments_.BackSaveChecked = BackSave->isChecked();

    guarded([this] {
        store_.writeString("DataFolder", editor_->dataFolder());
        store_.writeString("TexFolder", editor_->textureFolder());
        const auto record = Adjustments_.toBytes();
        store_.writeBinary("Adjustments", record);
        const Status written = store_.flush();
        if (!written.ok())
            showMessageBox(QString::fromStdString(written.message()), applicationTitle_);
    });
}

void TMainForm::FormShow() {
    FirstShow = false;
    if (texDialog_)
        texDialog_->setStartingFolder(fromUtf8(editor_->textureFolder()));
    if (Adjustments_.WindowWidth < 0) {
        // Nothing stored: both tool windows at their own places, the options as they are.
        if (shapeForm_)
            shapeForm_->show();
        if (surfaceForm_)
            surfaceForm_->show();
        return;
    }
    MAA->setChecked(Adjustments_.MAAChecked);
    BackSave->setChecked(Adjustments_.BackSaveChecked);
    const auto coordinate = [](int v) { return std::clamp(v, -kMaxCoordinate, kMaxCoordinate); };
    if (shapeForm_) {
        shapeForm_->move(coordinate(Adjustments_.ShapeLeft), coordinate(Adjustments_.ShapeTop));
        shapeForm_->setVisible(Adjustments_.ShapeVisible);
    }
    if (surfaceForm_) {
        surfaceForm_->move(coordinate(Adjustments_.SurfaceLeft),
                           coordinate(Adjustments_.SurfaceTop));
        surfaceForm_->setVisible(Adjustments_.SurfaceVisible);
    }
}

void TMainForm::FormClose() {
    if (shapeForm_) {
        Adjustments_.ShapeLeft = shapeForm_->pos().x();
        Adjustments_.ShapeTop = shapeForm_->pos().y();
        Adjustments_.ShapeVisible = shapeForm_->isVisible();
    }
    if (surfaceForm_) {
        Adjustments_.SurfaceLeft = surfaceForm_->pos().x();
        Adjustments_.SurfaceTop = surfaceForm_->pos().y();
        Adjustments_.SurfaceVisible = surfaceForm_->isVisible();
    }
}

}  // namespace quorix
