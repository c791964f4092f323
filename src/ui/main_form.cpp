#include "ui/main_form.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <exception>

#include "ui/about_box.h"
#include "ui/busy_cursor.h"
#include "ui/dialog_runner.h"
#include "ui/image_convert.h"
#include "ui/language.h"
#include "ui/paint_box.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"
#include "ui/tool_bar_pictures.h"

namespace quorix {

namespace {

// No drag in progress while DragStart.x() is negative.
constexpr int kNoDrag = -9999;
// The canvas shows the document's pixel (0, 0) at (kCanvasOffset, kCanvasOffset).
constexpr int kCanvasOffset = 2;

// Outer bounds (frame included) of a first run, and the smallest outer size.
constexpr QPoint kDefaultPosition(96, 112);
constexpr QSize kDefaultOuterSize(268, 320);
constexpr QSize kMinimumOuterSize(240, 240);
// The layout's client area below the menu bar.
constexpr QSize kLayoutClientSize(260, 268);

// Stored positions are applied as they are; only values beyond any screen coordinate are
// brought back to this bound, so that no rectangle arithmetic can overflow.
constexpr int kMaxCoordinate = 1 << 24;

// The document dialogs' one filter.
const char* const kDocumentFilter = QT_TRANSLATE_NOOP("quorix::TMainForm", "Windows 位图 (*.bmp)");

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

std::optional<std::string> chosenPath(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

// The message boxes take the normal pointer, also inside a render's busy cursor.
class ScopedArrowCursor {
  public:
    ScopedArrowCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor)); }
    ~ScopedArrowCursor() { QGuiApplication::restoreOverrideCursor(); }
    ScopedArrowCursor(const ScopedArrowCursor&) = delete;
    ScopedArrowCursor& operator=(const ScopedArrowCursor&) = delete;
};

}  // namespace

template <class Command>
void TMainForm::guarded(Command&& command) {
    try {
        command();
    } catch (const std::exception& error) {
        reportFailure(Failure::Unexpected, error.what());
    } catch (...) {
        reportFailure(Failure::Unexpected, std::string());
    }
    updateActions(editor_->commandStates());
}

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

    Panel4 = new QWidget(client);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setFixedHeight(30);
    Bevel7 = new QFrame(Panel4);
    Bevel7->setObjectName(QStringLiteral("Bevel7"));
    Bevel7->setFrameShape(QFrame::HLine);
    Bevel7->setFrameShadow(QFrame::Sunken);
    Bevel7->setGeometry(0, 0, kLayoutClientSize.width(), 2);
    xy = new QLabel(Panel4);
    xy->setObjectName(QStringLiteral("xy"));
    xy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    xy->setGeometry(kLayoutClientSize.width() - 64 - 8, 8, 64, 16);

    PaintBox1 = new TPaintBox(client);
    column->addWidget(Panel4);
    column->addWidget(PaintBox1, 1);
    setCentralWidget(client);

    createMenus();
    createToolBars();

    connect(PaintBox1, &TPaintBox::mouseDown, this, &TMainForm::PaintBox1MouseDown);
    connect(PaintBox1, &TPaintBox::mouseMove, this, &TMainForm::PaintBox1MouseMove);
    connect(PaintBox1, &TPaintBox::mouseUp, this, &TMainForm::PaintBox1MouseUp);

    setMinimumSize(kMinimumOuterSize);
    // The window system's default placement, with the layout's client size.
    resize(kLayoutClientSize.width(), kLayoutClientSize.height() + menuBar()->sizeHint().height());

    showDocumentName(editor_->document().DisplayName);
    updateActions(editor_->commandStates());
    refreshView(Rect{0, 0, editor_->document().WorkBitmap.width(),
                     editor_->document().WorkBitmap.height()});

    // Files dropped from the desktop; the settings are read as the native window comes into
    // being, so that the frame is known where the window system tells it that early.
    setAcceptDrops(true);
    (void)winId();
    readSettings();

    editor_->setArched(true);
    editor_->setRaised(true);
    editor_->setShapeArea(true, false);

    helpFile_ = QCoreApplication::applicationDirPath() + QStringLiteral("/Quorix.hlp");
    FirstShow = true;
}

void TMainForm::createMenus() {
    const auto item = [this](QMenu* menu, const char* name, const QString& caption,
                             QKeySequence shortcut = QKeySequence()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        action->setIconVisibleInMenu(false);
        action->setParent(this);
        return action;
    };
    const auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };

    QMenu* File1 = menuBar()->addMenu(tr("文件[&F]"));
    File1->setObjectName(QStringLiteral("File1"));
    QMenu* MNew = File1->addMenu(tr("新建[&N]"));
    MNew->setObjectName(QStringLiteral("MNew"));
    MNew->menuAction()->setObjectName(QStringLiteral("MNew"));
    NewGray = item(MNew, "NewGray", tr("灰色背景[&G]"), Qt::CTRL | Qt::Key_G);
    NewBlack = item(MNew, "NewBlack", tr("黑色背景[&B]"), Qt::CTRL | Qt::Key_B);
    NewWhite = item(MNew, "NewWhite", tr("白色背景[&W]"), Qt::CTRL | Qt::Key_W);
    NewSurface = item(MNew, "NewSurface", tr("当前表面颜色背景[&C]"), Qt::CTRL | Qt::Key_N);
    MOpen = item(File1, "MOpen", tr("打开[&O]..."), Qt::CTRL | Qt::Key_O);
    separator(File1, "N3");
    MSave = item(File1, "MSave", tr("保存[&S]"), Qt::CTRL | Qt::Key_S);
    MSaveAs = item(File1, "MSaveAs", tr("另存为[&A]..."));
    BackSave = item(File1, "BackSave", tr("背景边框[&B]"));
    BackSave->setCheckable(true);
    BackSave->setChecked(true);

    QMenu* Edit1 = menuBar()->addMenu(tr("编辑[&E]"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    MCopy = item(Edit1, "MCopy", tr("复制[&C]"), Qt::CTRL | Qt::Key_C);
    MPaste = item(Edit1, "MPaste", tr("粘贴[&P]"), Qt::CTRL | Qt::Key_V);
    separator(Edit1, "N2");
    MUndo = item(Edit1, "MUndo", tr("撤消[&U]"), Qt::CTRL | Qt::Key_Z);
    MRedo = item(Edit1, "MRedo", tr("重做[&R]"), Qt::CTRL | Qt::Key_Y);
    MRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});

    QMenu* View1 = menuBar()->addMenu(tr("设置[&S]"));
    View1->setObjectName(QStringLiteral("View1"));
    ShapeSettings1 = item(View1, "ShapeSettings1", tr("外形设置窗口[&H]"));
    ShapeSettings1->setCheckable(true);
    SurfaceSettings1 = item(View1, "SurfaceSettings1", tr("表面设置窗口[&U]"));
    SurfaceSettings1->setCheckable(true);
    separator(View1, "N1");
    MAA = item(View1, "MAA", tr("平滑处理[&A]"));
    MAA->setCheckable(true);
    MAA->setChecked(true);
    separator(View1, "LanguageSeparator");
    // Labelled in both languages, so that it can be found in either.
    MEnglish = item(View1, "MEnglish", tr("English / 英文"));
    MEnglish->setCheckable(true);
    MEnglish->setChecked(currentLanguage() == UiLanguage::English);

    QMenu* Help1 = menuBar()->addMenu(tr("帮助[&H]"));
    Help1->setObjectName(QStringLiteral("Help1"));
    AboutQuorix1 = item(Help1, "AboutQuorix1", tr("关于..."));

    // The tool button New has its own action; the others share the menu item's.
    New = new QAction(tr("新建"), this);
    New->setObjectName(QStringLiteral("New"));

    connect(New, &QAction::triggered, this, [this] { NewClick(NewBackground::Gray); });
    connect(NewGray, &QAction::triggered, this, [this] { NewClick(NewBackground::Gray); });
    connect(NewBlack, &QAction::triggered, this, [this] { NewClick(NewBackground::Black); });
    connect(NewWhite, &QAction::triggered, this, [this] { NewClick(NewBackground::White); });
    connect(NewSurface, &QAction::triggered, this, [this] { NewClick(NewBackground::Surface); });
    connect(MOpen, &QAction::triggered, this, &TMainForm::OpenClick);
    connect(MSave, &QAction::triggered, this, &TMainForm::SaveClick);
    connect(MSaveAs, &QAction::triggered, this, &TMainForm::SaveAsClick);
    // The check mark is the option: the editor follows it however it changes.
    connect(BackSave, &QAction::toggled, this,
            [this](bool on) { editor_->setBackgroundBorder(on); });
    editor_->setBackgroundBorder(BackSave->isChecked());
    connect(MCopy, &QAction::triggered, this, &TMainForm::CopyClick);
    connect(MPaste, &QAction::triggered, this, &TMainForm::PasteClick);
    connect(MUndo, &QAction::triggered, this, &TMainForm::UndoClick);
    connect(MRedo, &QAction::triggered, this, &TMainForm::RedoClick);
    connect(ShapeSettings1, &QAction::triggered, this, &TMainForm::ShapeSettings1Click);
    connect(SurfaceSettings1, &QAction::triggered, this, &TMainForm::SurfaceSettings1Click);
    connect(AboutQuorix1, &QAction::triggered, this, &TMainForm::AboutClick);
    connect(MEnglish, &QAction::triggered, this, &TMainForm::EnglishClick);
}

void TMainForm::createToolBars() {
    struct Button {
        QAction* action;
        ToolBarPicture picture;
        const char* hint;
    };
    const auto makeBar = [this](const char* name, QRect placement,
                                std::initializer_list<Button> buttons) {
        auto* bar = new QToolBar(Panel4);
        bar->setObjectName(QString::fromLatin1(name));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setIconSize(QSize(16, 16));
        bar->layout()->setSpacing(0);
        bar->layout()->setContentsMargins(0, 0, 0, 0);
        bar->setContentsMargins(0, 0, 0, 0);
        bar->setGeometry(placement);
        for (const Button& b : buttons) {
            b.action->setIcon(QIcon(toolBarPicture(b.picture)));
            b.action->setToolTip(tr(b.hint));
            bar->addAction(b.action);
            if (auto* tool = qobject_cast<QToolButton*>(bar->widgetForAction(b.action))) {
                tool->setFixedSize(23, 22);
                tool->setAutoRaise(true);
            }
        }
        return bar;
    };
    ToolBar1 = makeBar("ToolBar1", QRect(4, 5, 77, 29),
                       {{New, ToolBarPicture::NewPage, QT_TR_NOOP("新建")},
                        {MOpen, ToolBarPicture::OpenFolder, QT_TR_NOOP("打开文件")},
                        {MSave, ToolBarPicture::Diskette, QT_TR_NOOP("保存")}});
    ToolBar2 = makeBar("ToolBar2", QRect(84, 5, 73, 29),
                       {{MCopy, ToolBarPicture::TwoPages, QT_TR_NOOP("复制")},
                        {MPaste, ToolBarPicture::Clipboard, QT_TR_NOOP("粘贴")},
                        {MUndo, ToolBarPicture::CurvedArrow, QT_TR_NOOP("撤消")}});
    // Redo sits beside Undo, in the room left before the read-out.
    RedoBar = makeBar("RedoBar", QRect(157, 5, 25, 29),
                      {{MRedo, ToolBarPicture::CurvedArrowForward, QT_TR_NOOP("重做")}});
    xy->raise();
}

void TMainForm::attachWindows(TTexDialog& texDialog, TAboutBox& aboutBox, TShapeForm& shapeForm,
                              TSurfaceForm& surfaceForm) {
    texDialog_ = &texDialog;
    aboutBox_ = &aboutBox;
    shapeForm_ = &shapeForm;
    surfaceForm_ = &surfaceForm;
    // The check marks follow the windows, also when their own close box hides them.
    connect(shapeForm_, &TShapeForm::visibilityChanged, ShapeSettings1, &QAction::setChecked);
    connect(surfaceForm_, &TSurfaceForm::visibilityChanged, SurfaceSettings1, &QAction::setChecked);
}

// ---- Settings -------------------------------------------------------------------------------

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

// ---- Window events --------------------------------------------------------------------------

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    followFrame();
    if (FirstShow)
        guarded([this] { FormShow(); });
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
    Bevel7->setGeometry(0, 0, width(), 2);
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
        event->acceptProposedAction();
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
    event->acceptProposedAction();
    // The save prompt must not keep the drag's source waiting: open after the drop has ended.
    QTimer::singleShot(0, this, [this, path] { dropFiles({path}); });
}

// ---- Canvas ---------------------------------------------------------------------------------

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
        const ScopedBusyCursor busy;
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
    // The help file beside the executable; where there is none, its read-me.
    QString file = helpFile_;
    if (!QFileInfo::exists(file)) {
        const QString readMe =
            QCoreApplication::applicationDirPath() + QStringLiteral("/README.md");
        if (QFileInfo::exists(readMe))
            file = readMe;
    }
    if (!QFileInfo::exists(file) || !QDesktopServices::openUrl(QUrl::fromLocalFile(file))) {
        showMessageBox(tr("Cannot open the help file %1.").arg(helpFile_), applicationTitle_);
    }
}

void TMainForm::EnglishClick() {
    guarded([this] {
        storeLanguage(store_, MEnglish->isChecked() ? UiLanguage::English : UiLanguage::Chinese);
        // The windows are built in one language; the new one is used from the next start.
        QMessageBox box(QMessageBox::Information, QStringLiteral("Quorix"),
                        MEnglish->isChecked() ? tr("英文将在下次启动 Quorix 时使用。")
                                              : tr("中文将在下次启动 Quorix 时使用。"),
                        QMessageBox::Ok, this);
        dialogs_.runMessageBox(box);
    });
}

void TMainForm::ShapeSettings1Click() {
    if (!shapeForm_)
        return;
    shapeForm_->setVisible(!shapeForm_->isVisible());
    ShapeSettings1->setChecked(shapeForm_->isVisible());
}

void TMainForm::SurfaceSettings1Click() {
    if (!surfaceForm_)
        return;
    surfaceForm_->setVisible(!surfaceForm_->isVisible());
    SurfaceSettings1->setChecked(surfaceForm_->isVisible());
}

void TMainForm::updateActions(const CommandStates& states) {
    MSave->setEnabled(states.save);
    MSaveAs->setEnabled(states.save);
    MCopy->setEnabled(states.copy);
    MUndo->setEnabled(states.undo);
    MRedo->setEnabled(states.redo);
}

// ---- UserInterface --------------------------------------------------------------------------

SaveAnswer TMainForm::askSaveChanges() {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorix"), tr("保存更改吗？ "),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Yes);
    const ScopedArrowCursor arrow;
    switch (dialogs_.runMessageBox(box)) {
        case QMessageBox::Yes:
            return SaveAnswer::Yes;
        case QMessageBox::No:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
    }
}

namespace {

// The document file dialogs: Qt's own, with the one filter over *.bmp and the default suffix.
std::unique_ptr<QFileDialog> documentDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                            const QString& initialFolder) {
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setModal(true);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilter(TMainForm::tr(kDocumentFilter));
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setDefaultSuffix(QStringLiteral("bmp"));
    dialog->setSizeGripEnabled(true);
    if (!initialFolder.isEmpty())
        dialog->setDirectory(initialFolder);
    return dialog;
}

}  // namespace

std::unique_ptr<QFileDialog> TMainForm::makeOpenDialog(const QString& initialFolder) {
    return documentDialog(this, QFileDialog::AcceptOpen, initialFolder);
}

std::unique_ptr<QFileDialog> TMainForm::makeSaveDialog(const QString& fileName,
                                                       const QString& initialFolder) {
    auto dialog = documentDialog(this, QFileDialog::AcceptSave, initialFolder);
    dialog->selectFile(fileName);
    return dialog;
}

std::optional<std::string> TMainForm::chooseOpenFile(const std::string& initialFolder) {
    const std::unique_ptr<QFileDialog> dialog = makeOpenDialog(fromUtf8(initialFolder));
    return chosenPath(dialogs_.runFileDialog(*dialog));
}

std::optional<std::string> TMainForm::chooseSaveFile(const std::string& fileName,
                                                     const std::string& initialFolder) {
    const std::unique_ptr<QFileDialog> dialog =
        makeSaveDialog(fromUtf8(fileName), fromUtf8(initialFolder));
    return chosenPath(dialogs_.runFileDialog(*dialog));
}

void TMainForm::showMessageBox(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, this);
    const ScopedArrowCursor arrow;
    dialogs_.runMessageBox(box);
}

void TMainForm::tell(Notice notice) {
    switch (notice) {
        case Notice::NotAValidImage:
            showMessageBox(tr("Bitmap image is not valid."), tr("Wrong File Format"));
            return;
        case Notice::ClipboardHasNoImage:
            showMessageBox(tr("Clipboard contains no image."), tr("Paste"));
            return;
        case Notice::NothingToSave:
            showMessageBox(tr("The picture is empty: there is nothing to save."), tr("Save"));
            return;
        case Notice::NothingToCopy:
            showMessageBox(tr("The picture is empty: there is nothing to copy."), tr("Copy"));
            return;
    }
}

void TMainForm::reportFailure(Failure failure, const std::string& reason) {
    // The reasons come from the system and the file readers and are shown as they are.
    QString text = QString::fromStdString(reason);
    if (failure == Failure::OutOfMemory)
        text = tr("There is not enough memory for this picture.");
    else if (text.isEmpty())
        text = tr("An unexpected error occurred.");
    showMessageBox(text, applicationTitle_);
}

void TMainForm::showError(const std::string& text) {
    showMessageBox(QString::fromStdString(text), applicationTitle_);
}

std::optional<Image> TMainForm::clipboardImage() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard->mimeData();
    if (mime == nullptr || !mime->hasImage())
        return std::nullopt;
    const QImage image = clipboard->image();
    if (image.isNull())
        return std::nullopt;
    return fromQImage(image);
}

Status TMainForm::setClipboardImage(const Image& image) {
    QGuiApplication::clipboard()->setImage(toQImage(image));
    return Status::success();
}

void TMainForm::showDocumentName(const std::string& displayName) {
    applicationTitle_ = tr("%1 - Quorix").arg(fromUtf8(displayName));
    setWindowTitle(applicationTitle_);
}

void TMainForm::refreshView(const Rect& changed) {
    const Document& document = editor_->document();
    PaintBox1->RefreshView(document.WorkBitmap, document.BackColor, changed);
}

void TMainForm::fitWindowAround(int imageWidth, int imageHeight) {
    if (isMaximized())
        return;
    pendingOuterSize_.reset();
    // The canvas's size as the layout gives it for the window's current size.
    if (QLayout* outer = layout())
        outer->activate();
    if (QLayout* inner = centralWidget()->layout())
        inner->activate();
    // Outer minus canvas equals client minus canvas plus the frame, so client sizes serve.
    const int clientWidth = imageWidth + (width() - PaintBox1->width()) + 2 * kCanvasOffset;
    const int clientHeight = imageHeight + (height() - PaintBox1->height()) + 2 * kCanvasOffset;
    resize(clientWidth, clientHeight);
}

}  // namespace quorix
