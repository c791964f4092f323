/*
 * Builds the main window (a tool panel with a bevel and a size read-out above a CanvasView) and
 * creates its Editor, MainActions and CanvasDrag, then wires them together. Canvas signals go to
 * the drag, actions go to the window's commands, and each command runs its editor call inside
 * guarded. The tool windows arrive later through attachWindows and attachEffectsWindow; until then
 * their pointers are null, so toggling them and showing the about box do nothing. The session is
 * read during construction, applied at the first show, recorded at an accepted close and written
 * at destruction. The window events keep the frame size and any pending outer size in step through
 * followFrame.
 */
#include "ui/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/outline_steps.h"
#include "ui/about_box.h"
#include "ui/canvas.h"
#include "ui/canvas_drag.h"
#include "ui/canvas_view.h"
#include "ui/dialog_runner.h"
#include "ui/effects_form.h"
#include "ui/language.h"
#include "ui/main_actions.h"
#include "ui/main_window_parts.h"
#include "ui/plain_text.h"
#include "ui/settings_store.h"
#include "ui/shape_form.h"
#include "ui/surface_form.h"
#include "ui/tex_dialog.h"
#include "ui/user_guide.h"
#include "ui/window_placement.h"

// The main window's construction, its window events and its commands. The actions, the
// placement and session, the canvas drag and the UserInterface adaptor have files of their own.

namespace quorix {

// The store and the dialog runner are kept as references, so both must outlive the window.
MainWindow::MainWindow(SettingsStore& store, DialogRunner& dialogs)
    : QMainWindow(nullptr), store_(store), dialogs_(dialogs) {
    buildWindow();
}

// The session is written at every destruction, whether or not a close event came first.
MainWindow::~MainWindow() {
    writeSession();
}

// The editor is created first because the actions, the drag and the initial refresh all use it.
void MainWindow::buildWindow() {
    setObjectName(QStringLiteral("mainWindow"));
    // The editor computes the light vectors, creates the document, undo and texture images and
    // starts a new grey document.
    editor_ = std::make_unique<Editor>(*this);

    // The column has no margins or spacing, so the panel and the canvas meet each other and the
    // window's edges.
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    toolPanel_ = new QWidget(client);
    toolPanel_->setObjectName(QStringLiteral("toolPanel"));
    toolPanel_->setFixedHeight(30);
    toolPanelBevel_ = new QFrame(toolPanel_);
    toolPanelBevel_->setObjectName(QStringLiteral("toolPanelBevel"));
    toolPanelBevel_->setFrameShape(QFrame::HLine);
    toolPanelBevel_->setFrameShadow(QFrame::Sunken);
    // The bevel and the read-out are first placed for the layout's width; layOutToolPanel moves
    // them at every resize.
    toolPanelBevel_->setGeometry(0, 0, kLayoutClientSize.width(), 2);
    sizeReadout_ = plainLabel(QString(), toolPanel_);
    sizeReadout_->setObjectName(QStringLiteral("sizeReadout"));
    sizeReadout_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sizeReadout_->setGeometry(kLayoutClientSize.width() - 64 - 8, 8, 64, 16);

    canvasView_ = new CanvasView(client);
    canvas_ = canvasView_->canvas();
    column->addWidget(toolPanel_);
    // Stretch factor 1 gives the canvas view all extra height, while the panel stays at 30 pixels.
    column->addWidget(canvasView_, 1);
    setCentralWidget(client);

    actions_ = new MainActions(*this);
    // The bars go onto the panel before the read-out is raised, so the read-out ends up above
    // them.
    actions_->addToolBars(*toolPanel_);
    // The mark shows the stored choice, also when the command line asked for another language
    // for this start.
    actions_->englishAction->setChecked(storedLanguage(store_) == UiLanguage::English);
    guideOpener_ = new UserGuideOpener(this);
    sizeReadout_->raise();
    connectActions();

    // The drag receives the anti-alias and live-preview actions, whose marks it reads, and a
    // callback that runs its editor commands through the same guarded as the menu commands.
    drag_ = new CanvasDrag(
        *editor_, *canvas_, *sizeReadout_, *actions_->antiAliasAction, *actions_->livePreviewAction,
        [this](const std::function<void()>& command) { guarded(command); }, this);
    // Each press, move, release and pointer exit on the canvas is handed on to the drag.
    connect(canvas_, &Canvas::pressed, drag_, &CanvasDrag::press);
    connect(canvas_, &Canvas::moved, drag_, &CanvasDrag::move);
    connect(canvas_, &Canvas::released, drag_, &CanvasDrag::release);
    connect(canvas_, &Canvas::pointerLeft, drag_, &CanvasDrag::pointerLeft);
    connect(canvasView_, &CanvasView::zoomChanged, actions_, &MainActions::updateZoomActions);
    // zoomChanged reports only later changes, so the zoom actions are set here once for the
    // starting zoom.
    actions_->updateZoomActions(canvasView_->zoom());

    setMinimumSize(kMinimumOuterSize);
    // The window system's default placement, with the layout's client size, as wide as every
    // menu's title needs.
    resize(std::max(kLayoutClientSize.width(), menuBar()->sizeHint().width()),
           kLayoutClientSize.height() + menuBar()->sizeHint().height());

    showDocumentName(editor_->document().DisplayName);
    actions_->updateActions(editor_->commandStates());
    // The first refresh covers the whole working bitmap, from (0, 0) to its width and height.
    refreshView(Rect{0, 0, editor_->document().WorkBitmap.width(),
                     editor_->document().WorkBitmap.height()});

    // Files dropped from the desktop. The settings are read before the native window exists:
    // a position given then is the frame's, which the window manager honours when it maps the
    // window.
    setAcceptDrops(true);
    // The session is read before winId creates the native window.
    readSession();
    (void)winId();
    // The frame is known once the window manager has framed and mapped the window.
    callWhenExposed(*this, [this] { followFrame(); });

    // While this flag is set, showEvent applies the stored session.
    firstShowPending_ = true;
}

// Only pointers are stored; the window does not own these forms.
void MainWindow::attachWindows(TTexDialog& texDialog, AboutBox& aboutBox, TShapeForm& shapeForm,
                               TSurfaceForm& surfaceForm) {
    texDialog_ = &texDialog;
    aboutBox_ = &aboutBox;
    shapeForm_ = &shapeForm;
    surfaceForm_ = &surfaceForm;
    drag_->setToolWindows(shapeForm_, surfaceForm_);
    // The check marks follow the windows, also when their own close box hides them or the
    // window system minimises them.
    connect(shapeForm_, &TShapeForm::visibilityChanged, actions_->shapeWindowAction,
            &QAction::setChecked);
    connect(surfaceForm_, &TSurfaceForm::visibilityChanged, actions_->surfaceWindowAction,
            &QAction::setChecked);
}

// The effects window is attached separately, and its menu mark follows its visibility in the same
// way.
void MainWindow::attachEffectsWindow(TEffectsForm& effectsForm) {
    effectsForm_ = &effectsForm;
    drag_->setEffectsWindow(effectsForm_);
    connect(effectsForm_, &TEffectsForm::visibilityChanged, actions_->effectsWindowAction,
            &QAction::setChecked);
}

// Connects every action to its command. Options use toggled, so the editor follows each change to
// the mark, whether a user made it or setChecked did.
void MainWindow::connectActions() {
    const MainActions& a = *actions_;
    connect(a.newButtonAction, &QAction::triggered, this,
            [this] { newPicture(NewBackground::Gray); });
    connect(a.newGrayAction, &QAction::triggered, this,
            [this] { newPicture(NewBackground::Gray); });
    connect(a.newBlackAction, &QAction::triggered, this,
            [this] { newPicture(NewBackground::Black); });
    connect(a.newWhiteAction, &QAction::triggered, this,
            [this] { newPicture(NewBackground::White); });
    connect(a.newSurfaceColorAction, &QAction::triggered, this,
            [this] { newPicture(NewBackground::Surface); });
    connect(a.openAction, &QAction::triggered, this, &MainWindow::openDocument);
    connect(a.saveAction, &QAction::triggered, this, &MainWindow::save);
    connect(a.saveAsAction, &QAction::triggered, this, &MainWindow::saveAs);
    connect(a.exportRecipeAction, &QAction::triggered, this, &MainWindow::exportRecipe);
    // Closing the main window ends the program, after the save prompt.
    connect(a.quitAction, &QAction::triggered, this, &QWidget::close);
    // The check mark is the option: the editor follows it however it changes.
    connect(a.backgroundBorderAction, &QAction::toggled, this,
            [this](bool on) { editor_->setBackgroundBorder(on); });
    // The connection sees only later changes, so the editor is told the starting state here.
    editor_->setBackgroundBorder(a.backgroundBorderAction->isChecked());
    // Transparent gets no starting push; a later change to its mark reaches the editor through
    // toggled.
    connect(a.transparentAction, &QAction::toggled, this,
            [this](bool on) { editor_->setTransparent(on); });
    connect(a.copyAction, &QAction::triggered, this, &MainWindow::copy);
    connect(a.pasteAction, &QAction::triggered, this, &MainWindow::paste);
    connect(a.undoAction, &QAction::triggered, this, &MainWindow::undo);
    connect(a.redoAction, &QAction::triggered, this, &MainWindow::redo);
    connect(a.insertTextAction, &QAction::triggered, this, &MainWindow::insertText);
    connect(a.openIconAction, &QAction::triggered, this, &MainWindow::openIcon);
    connect(a.openMaskAction, &QAction::triggered, this, &MainWindow::openMask);
    connect(a.shapeWindowAction, &QAction::triggered, this, &MainWindow::toggleShapeWindow);
    connect(a.surfaceWindowAction, &QAction::triggered, this, &MainWindow::toggleSurfaceWindow);
    connect(a.effectsWindowAction, &QAction::triggered, this, &MainWindow::toggleEffectsWindow);
    connect(a.userGuideAction, &QAction::triggered, this, &MainWindow::showUserGuide);
    connect(a.aboutAction, &QAction::triggered, this, &MainWindow::showAbout);
    connect(a.englishAction, &QAction::triggered, this, &MainWindow::switchLanguage);
    connect(a.zoomInAction, &QAction::triggered, this, [this] { canvasView_->zoomIn(); });
    connect(a.zoomOutAction, &QAction::triggered, this, [this] { canvasView_->zoomOut(); });
    // A default CanvasZoom is the actual-size zoom.
    connect(a.actualSizeAction, &QAction::triggered, this,
            [this] { canvasView_->setZoom(CanvasZoom{}); });
    connect(a.fitToWindowAction, &QAction::triggered, this, [this] { canvasView_->zoomToFit(); });
    connect(a.pixelGridAction, &QAction::toggled, canvas_, &Canvas::setPixelGrid);
}

// ---- Window events --------------------------------------------------------------------------

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The frame may be known only once the window has been shown, so followFrame runs again here.
    followFrame();
    if (firstShowPending_)
        guarded([this] { applySessionOnFirstShow(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    bool mayClose = false;
    // If the lambda does not finish, mayClose stays false and the window stays open.
    guarded([this, &mayClose] { mayClose = editor_->mayClose(); });
    if (!mayClose) {
        event->ignore();
        return;
    }
    // The tool windows' state is recorded only for a close that will go ahead.
    recordToolWindows();
    QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A size chosen by someone else (the user, the window system) wins over a pending one.
    if (pendingOuterSize_ && size() != requestedClientSize_ && isVisible()) {
        pendingOuterSize_.reset();
    }
    followFrame();
    layOutToolPanel();
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    followFrame();
}

void MainWindow::changeEvent(QEvent* event) {
    // The window retranslates itself before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslateUi() {
    // Retranslation is skipped until the actions exist.
    if (actions_ == nullptr)
        return;
    actions_->retranslateUi();
    if (drag_ != nullptr)
        drag_->retranslatePlacementHint();
    showDocumentName(editor_->document().DisplayName);
}

void MainWindow::layOutToolPanel() {
    // The read-out's right edge stays 8 pixels from the client's right edge.
    sizeReadout_->move(width() - sizeReadout_->width() - 8, 8);
    toolPanelBevel_->setGeometry(0, 0, width(), 2);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    // Only the first URL is checked, and it must be a local file; any other drag is refused.
    if (mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
        // A drop only reads the file: whatever the source proposes, it is a copy.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    // The same test as in dragEnterEvent, repeated because the data is read again at the drop.
    if (!mime->hasUrls() || mime->urls().isEmpty() || !mime->urls().first().isLocalFile()) {
        event->ignore();
        return;
    }
    // The path is copied out now, because the mime data does not outlive the event.
    const std::string path = mime->urls().first().toLocalFile().toStdString();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The save prompt must not keep the drag's source waiting: open after the drop has ended.
    QTimer::singleShot(0, this, [this, path] { dropFiles({path}); });
}

// ---- Commands -------------------------------------------------------------------------------

void MainWindow::newPicture(NewBackground which) {
    // Each command from here on runs its editor call inside guarded.
    guarded([this, which] { editor_->newPicture(which); });
}

void MainWindow::openDocument() {
    guarded([this] { editor_->open(); });
}

void MainWindow::save() {
    guarded([this] { editor_->save(); });
}

void MainWindow::saveAs() {
    guarded([this] { editor_->saveAs(); });
}

void MainWindow::exportRecipe() {
    guarded([this] { editor_->exportRecipe(); });
}

void MainWindow::copy() {
    guarded([this] { editor_->copy(); });
}

void MainWindow::paste() {
    guarded([this] { editor_->paste(); });
}

void MainWindow::undo() {
    guarded([this] { editor_->undo(); });
}

void MainWindow::redo() {
    guarded([this] { editor_->redo(); });
}

void MainWindow::insertText() {
    guarded([this] {
        // Any placement that is waiting for a click is cancelled before the dialog opens.
        drag_->cancelPlacement();
        TTextDialog dialog(this);
        // The dialog starts with the last choice and offers centring only when there is content to
        // centre in.
        dialog.setChoice(lastText_, editor_->contentToCentreIn().hasContent());
        if (!dialogs_.runDialog(dialog))
            return;
        lastText_ = dialog.choice();
        TextStep step;
        step.text = lastText_.text.toStdString();
        step.font = lastText_.family.toStdString();
        step.size = lastText_.size;
        step.bold = lastText_.bold;
        step.italic = lastText_.italic;
        // The dialog's alignment is stored as an integer and cast to LabelAlign.
        step.align = static_cast<LabelAlign>(lastText_.align);
        // Centring draws the text at once on the content; otherwise the text waits for a click on
        // the canvas.
        if (lastText_.centreInLastShape) {
            step.place.kind = PlacementKind::Content;
            // A failure was reported by the editor, and changed nothing.
            (void)editor_->drawOutline(step, drag_->controlPositions());
            return;
        }
        placeByClick(step);
    });
}

// Uses Qt's own modal dialog to choose one existing file, starting in the data folder when one is
// set. A cancelled dialog gives an empty string, which becomes nullopt.
std::optional<std::string> MainWindow::chooseOutlineFile(const QString& title,
                                                         const QString& filter) {
    auto dialog = std::make_unique<QFileDialog>(this);
    dialog->setModal(true);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setWindowTitle(title);
    dialog->setNameFilters({filter});
    dialog->setSizeGripEnabled(true);
    if (!editor_->dataFolder().empty())
        dialog->setDirectory(QString::fromStdString(editor_->dataFolder()));
    const QString chosen = dialogs_.runFileDialog(*dialog);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen.toStdString();
}

void MainWindow::openIcon() {
    guarded([this] {
        drag_->cancelPlacement();
        const std::optional<std::string> file =
            chooseOutlineFile(tr("打开图标"), tr("SVG 图标 (*.svg)"));
        if (file)
            placeByClick(IconStep{*file, Placement{}, ShapeParameters()});
    });
}

void MainWindow::openMask() {
    guarded([this] {
        drag_->cancelPlacement();
        const std::optional<std::string> file =
            chooseOutlineFile(tr("打开遮罩"), tr("带透明度的图片 (*.png *.webp)"));
        if (file)
            placeByClick(MaskStep{*file, 0, 0, ShapeParameters()});
    });
}

// The step is copied into both lambdas. The drag calls the first to preview the step at the
// pointer and the second to draw it where the user clicks, each time with the current controls.
void MainWindow::placeByClick(const OutlineStep& step) {
    drag_->placeNext(CanvasDrag::Placement{
        [this, step](QPoint at, const ShapeParameters& controls) {
            return editor_->previewOutline(placedAt(step, at.x(), at.y()), controls);
        },
        [this, step](QPoint at, const ShapeParameters& controls) {
            return editor_->drawOutline(placedAt(step, at.x(), at.y()), controls);
        }});
}

void MainWindow::dropFiles(const std::vector<std::string>& paths) {
    guarded([this, &paths] {
        // Only the first path is opened, and an empty list does nothing.
        if (!paths.empty())
            editor_->open(paths.front());
    });
}

void MainWindow::showAbout() {
    // Does nothing until attachWindows has supplied the about box.
    if (aboutBox_)
        dialogs_.runAboutBox(*aboutBox_);
}

void MainWindow::showUserGuide() {
    // The HTML guide in the desktop's browser; where that cannot be, where the guide is.
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString guide = findUserGuide(programFolder);
    if (guide.isEmpty()) {
        tellWhereTheGuideIs(
            tr("找不到使用指南。安装后它在 %1；在源代码中它是 docs/guide.md。")
                .arg(shownName(userGuideCandidates(programFolder).constFirst().toStdString())));
        return;
    }
    // The opener may answer after this window is gone.
    const QPointer<MainWindow> self(this);
    guideOpener_->open(guide, [self, guide] {
        if (self) {
            self->tellWhereTheGuideIs(tr("无法在浏览器中打开使用指南。请用浏览器打开 %1。")
                                          .arg(shownName(guide.toStdString())));
        }
    });
}

void MainWindow::tellWhereTheGuideIs(const QString& text) {
    guarded([this, &text] {
        PlainMessageBox box(QMessageBox::Information, tr("使用指南"), text, QMessageBox::Ok, this);
        dialogs_.runMessageBox(box);
    });
}

void MainWindow::switchLanguage() {
    guarded([this] {
        // By the time triggered fires, the mark has already flipped, so it gives the newly chosen
        // language.
        const UiLanguage chosen =
            actions_->englishAction->isChecked() ? UiLanguage::English : UiLanguage::Chinese;
        // The choice is stored before it is applied.
        storeLanguage(store_, chosen);
        // The new translators send every window a LanguageChange, and each retranslates itself.
        useLanguage(chosen);
    });
}

void MainWindow::toggleShapeWindow() {
    toggleToolWindow(shapeForm_, actions_->shapeWindowAction);
}

void MainWindow::toggleSurfaceWindow() {
    toggleToolWindow(surfaceForm_, actions_->surfaceWindowAction);
}

void MainWindow::toggleEffectsWindow() {
    toggleToolWindow(effectsForm_, actions_->effectsWindowAction);
}

void MainWindow::toggleToolWindow(ToolWindow* window, QAction* item) {
    // A window that has not been attached yet is ignored.
    if (!window)
        return;
    // A window the user cannot see, hidden or minimised on its own, comes back at once.
    if (window->shownToUser())
        window->hide();
    else
        window->bringBack();
    // The mark is set from the window's actual state afterwards rather than flipped, so it stays
    // correct even if the hide or bringBack did not take effect.
    item->setChecked(window->shownToUser());
}

}  // namespace quorix
