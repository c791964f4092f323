#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <exception>
#include <utility>

#include "ui/document_files.h"
#include "ui/main_form_parts.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"
#include "ui/window_placement.h"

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
            Transparent->setChecked(store_.readString("Transparent") == std::string("1"));
            MLivePreview->setChecked(store_.readString("LivePreview") == std::string("1"));
            saveType_ = DocumentFiles::formatOfSetting(
                            store_.readString("SaveType").value_or(std::string()))
                            .value_or(ExportFormat::Bmp);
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
    pendingOuterSize_ =
        QSize(std::clamp(size.width(), kMinimumOuterSize.width(), largest.width()),
              std::clamp(size.height(), kMinimumOuterSize.height(), largest.height()));
    move(reachablePosition(
        QRect(QPoint(coordinate(position.x()), coordinate(position.y())), *pendingOuterSize_)));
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
        store_.writeString("Transparent", Transparent->isChecked() ? "1" : "0");
        store_.writeString("LivePreview", MLivePreview->isChecked() ? "1" : "0");
        store_.writeString("SaveType", DocumentFiles::settingOf(saveType_));
        const auto record = Adjustments_.toBytes();
        store_.writeBinary("Adjustments", record);
        const Status written = store_.flush();
        if (!written.ok())
            showMessageBox(QString::fromStdString(written.message()), applicationTitle_);
    });
}

void TMainForm::FormShow() {
    FirstShow = false;
    if (texDialog_) {
        // Without a texture folder the dialog starts where the open dialog does.
        const std::string& folder =
            editor_->textureFolder().empty() ? editor_->dataFolder() : editor_->textureFolder();
        texDialog_->setStartingFolder(fromUtf8(folder));
    }
    if (Adjustments_.WindowWidth < 0) {
        // Nothing stored: both tool windows at their own places, the options as they are.
        toolWindowsToShow_ = {true, true};
        return;
    }
    MAA->setChecked(Adjustments_.MAAChecked);
    BackSave->setChecked(Adjustments_.BackSaveChecked);
    const auto place = [](QWidget& tool, int left, int top) {
        const QPoint stored(std::clamp(left, -kMaxCoordinate, kMaxCoordinate),
                            std::clamp(top, -kMaxCoordinate, kMaxCoordinate));
        tool.move(reachablePosition(QRect(stored, tool.frameGeometry().size())));
    };
    if (shapeForm_)
        place(*shapeForm_, Adjustments_.ShapeLeft, Adjustments_.ShapeTop);
    if (surfaceForm_)
        place(*surfaceForm_, Adjustments_.SurfaceLeft, Adjustments_.SurfaceTop);
    toolWindowsToShow_ = {Adjustments_.ShapeVisible, Adjustments_.SurfaceVisible};
}

void TMainForm::setVisible(bool visible) {
    QMainWindow::setVisible(visible);
    // The tool windows are shown after the main window has asked to be mapped, so that the
    // window manager knows the window they belong to and keeps them above it.
    if (const auto show = std::exchange(toolWindowsToShow_, std::nullopt); show && visible) {
        if (shapeForm_)
            shapeForm_->setVisible(show->first);
        if (surfaceForm_)
            surfaceForm_->setVisible(show->second);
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
