#include "ui/main_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/about_box.h"
#include "ui/dialog_runner.h"
#include "ui/language.h"
#include "ui/main_form_parts.h"
#include "ui/paint_box.h"
#include "ui/plain_text.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"
#include "ui/user_guide.h"
#include "ui/window_placement.h"

// The main window's construction, its window events and its commands. The menus and tool bars,
// the placement and settings, the canvas drag and the UserInterface adaptor have files of their
// own.

namespace quorix {

TMainForm::TMainForm(SettingsStore& store, DialogRunner& dialogs)
    : QMainWindow(nullptr), store_(store), dialogs_(dialogs) {
    FormCreate();
}

TMainForm::~TMainForm() {
    FormDestroy();
}

void TMainForm::FormCreate() {
    setObjectName(QStringLiteral("MainForm"));
    // The editor computes the light vectors, creates the document, undo and texture images and
    // starts a new grey document.
    editor_ = std::make_unique<Editor>(*this);
    DragStart = QPoint(kNoDrag, 0);
    RubberBandVisible = false;

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolPanel = new QWidget(client);
    toolPanel->setObjectName(QStringLiteral("ToolPanel"));
    toolPanel->setFixedHeight(30);
    toolPanelBevel = new QFrame(toolPanel);
    toolPanelBevel->setObjectName(QStringLiteral("ToolPanelBevel"));
    toolPanelBevel->setFrameShape(QFrame::HLine);
    toolPanelBevel->setFrameShadow(QFrame::Sunken);
    toolPanelBevel->setGeometry(0, 0, kLayoutClientSize.width(), 2);
    xy = plainLabel(QString(), toolPanel);
    xy->setObjectName(QStringLiteral("xy"));
    xy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    xy->setGeometry(kLayoutClientSize.width() - 64 - 8, 8, 64, 16);

    PaintBox1 = new TPaintBox(client);
    column->addWidget(toolPanel);
    column->addWidget(PaintBox1, 1);
    setCentralWidget(client);

    createMenus();
    createToolBars();

    connect(PaintBox1, &TPaintBox::mouseDown, this, &TMainForm::PaintBox1MouseDown);
    connect(PaintBox1, &TPaintBox::mouseMove, this, &TMainForm::PaintBox1MouseMove);
    connect(PaintBox1, &TPaintBox::mouseUp, this, &TMainForm::PaintBox1MouseUp);
    setUpPreview();

    setMinimumSize(kMinimumOuterSize);
    // The window system's default placement, with the layout's client size.
    resize(kLayoutClientSize.width(), kLayoutClientSize.height() + menuBar()->sizeHint().height());

    showDocumentName(editor_->document().DisplayName);
    updateActions(editor_->commandStates());
    refreshView(Rect{0, 0, editor_->document().WorkBitmap.width(),
                     editor_->document().WorkBitmap.height()});

    // Files dropped from the desktop. The settings are read before the native window exists:
    // a position given then is the frame's, which the window manager honours when it maps the
    // window.
    setAcceptDrops(true);
    readSettings();
    (void)winId();
    // The frame is known once the window manager has framed and mapped the window.
    callWhenExposed(*this, [this] { followFrame(); });

    FirstShow = true;
}

void TMainForm::attachWindows(TTexDialog& texDialog, TAboutBox& aboutBox, TShapeForm& shapeForm,
                              TSurfaceForm& surfaceForm) {
    texDialog_ = &texDialog;
    aboutBox_ = &aboutBox;
    shapeForm_ = &shapeForm;
    surfaceForm_ = &surfaceForm;
    // The check marks follow the windows, also when their own close box hides them or the
    // window system minimises them.
    connect(shapeForm_, &TShapeForm::visibilityChanged, ShapeSettings1, &QAction::setChecked);
    connect(surfaceForm_, &TSurfaceForm::visibilityChanged, SurfaceSettings1, &QAction::setChecked);
}

// ---- Window events --------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    followFrame();
    if (FirstShow)
        guarded([this] { FormShow(); });
}

void TMainForm::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    guarded([this, &mayClose] { mayClose = FormCloseQuery(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
}

bool TMainForm::FormCloseQuery() {
    return editor_->mayClose();
}

void TMainForm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A size chosen by someone else (the user, the window system) wins over a pending one.
    if (pendingOuterSize_ && size() != requestedClientSize_ && isVisible()) {
        pendingOuterSize_.reset();
    }
    followFrame();
    FormResize();
}

void TMainForm::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    followFrame();
}

void TMainForm::FormResize() {
    // The read-out's right edge stays 8 pixels from the client's right edge.
    xy->move(width() - xy->width() - 8, 8);
    toolPanelBevel->setGeometry(0, 0, width(), 2);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
        // A drop only reads the file: whatever the source proposes, it is a copy.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (!mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile()) {
        event->ignore();
        return;
    }
    const std::string path = mime->urls().first().toLocalFile().toStdString();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The save prompt must not keep the drag's source waiting: open after the drop has ended.
    QTimer::singleShot(0, this, [this, path] { dropFiles({path}); });
}

// ---- Commands -------------------------------------------------------------------------------

void TMainForm::NewClick(NewBackground which) {
    guarded([this, which] { editor_->newPicture(which); });
}

void TMainForm::OpenClick() {
    guarded([this] { editor_->open(); });
}

void TMainForm::SaveClick() {
    guarded([this] { editor_->save(); });
}

void TMainForm::SaveAsClick() {
    guarded([this] { editor_->saveAs(); });
}

void TMainForm::ExportRecipeClick() {
    guarded([this] { editor_->exportRecipe(); });
}

void TMainForm::CopyClick() {
    guarded([this] { editor_->copy(); });
}

void TMainForm::PasteClick() {
    guarded([this] { editor_->paste(); });
}

void TMainForm::UndoClick() {
    guarded([this] { editor_->undo(); });
}

void TMainForm::RedoClick() {
    guarded([this] { editor_->redo(); });
}

void TMainForm::dropFiles(const std::vector<std::string>& paths) {
    guarded([this, &paths] {
        if (!paths.empty())
            editor_->open(paths.front());
    });
}

void TMainForm::AboutClick() {
    if (aboutBox_)
        dialogs_.runAboutBox(*aboutBox_);
}

void TMainForm::HelpClick() {
    // The HTML guide in the desktop's browser; where that cannot be, where the guide is.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString guide = findUserGuide(programFolder);
    if (!guide.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(guide)))
        return;
    const QString text = guide.isEmpty()
                             ? tr("找不到使用指南。安装后它在 %1；在源代码中它是 docs/guide.md。")
                                   .arg(userGuideCandidates(programFolder).constFirst())
                             : tr("无法在浏览器中打开使用指南。请用浏览器打开 %1。").arg(guide);
    showMessageBox(text, applicationTitle_);
}

void TMainForm::EnglishClick() {
    guarded([this] {
        storeLanguage(store_, MEnglish->isChecked() ? UiLanguage::English : UiLanguage::Chinese);
        // The windows are built in one language; the new one is used from the next start.
        PlainMessageBox box(QMessageBox::Information, QStringLiteral("Quorix"),
                            MEnglish->isChecked() ? tr("英文将在下次启动 Quorix 时使用。")
                                                  : tr("中文将在下次启动 Quorix 时使用。"),
                            QMessageBox::Ok, this);
        dialogs_.runMessageBox(box);
    });
}

void TMainForm::ShapeSettings1Click() {
    toggleToolWindow(shapeForm_, ShapeSettings1);
}

void TMainForm::SurfaceSettings1Click() {
    toggleToolWindow(surfaceForm_, SurfaceSettings1);
}

void TMainForm::toggleToolWindow(ToolWindow* window, QAction* item) {
    if (!window)
        return;
    // A window the user cannot see, hidden or minimised on its own, comes back at once.
    if (window->shownToUser())
        window->hide();
    else
        window->bringBack();
    item->setChecked(window->shownToUser());
}

}  // namespace quorix
