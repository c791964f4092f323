/*
 * Turns the editor's requests into Qt interaction: prompts and file dialogs run modally through
 * the DialogRunner and come back as answers or chosen paths; notices and failures become critical
 * message boxes, optionally echoed to standard error; the clipboard, the caption and the canvas
 * are updated on request. Every box and dialog goes through dialogs_, so whatever the DialogRunner
 * does with them applies to each one. fitWindowAround and clientSizeAround share the frame and
 * pending-size state with the placement code: a fit clears any outer size still waiting for the
 * frame.
 */
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QTimer>
#include <cstdio>

#include "ui/busy_cursor.h"
#include "ui/canvas.h"
#include "ui/canvas_drag.h"
#include "ui/canvas_view.h"
#include "ui/dialog_runner.h"
#include "ui/document_files.h"
#include "ui/image_convert.h"
#include "ui/main_window_parts.h"
#include "ui/plain_text.h"
#include "ui/problem_words.h"
#include "ui/window_placement.h"

// The main window as the editor's UserInterface: the words for its notices and failures, the
// save prompt, the document dialogs, the clipboard, the caption and the view.

namespace quorix {

namespace {

// A dialog that was cancelled yields an empty path, so emptiness is read as "no choice"; a chosen
// path is handed on as UTF-8.
std::optional<std::string> chosenPath(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

// The document file dialogs: Qt's own. The open dialog lists every picture Open reads; the save
// dialog's types are set by DocumentFiles::offerSaveTypes.
std::unique_ptr<QFileDialog> documentDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                            const QString& initialFolder) {
    // Open and save share this set-up and both start with the open filters; the save dialog's
    // types are replaced afterwards. ExistingFile lets the open dialog accept only files that
    // exist, AnyFile lets a save name a new one. An empty folder leaves Qt's default directory.
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setModal(true);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
    dialog->setNameFilters(DocumentFiles::openFilters());
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setSizeGripEnabled(true);
    keepMessagesPlain(*dialog);
    if (!initialFolder.isEmpty())
        dialog->setDirectory(initialFolder);
    return dialog;
}

}  // namespace

// Yes is the default button; the arrow cursor replaces any busy cursor while the box waits. Any
// result other than Yes or No, such as closing the box, counts as Cancel.
SaveAnswer MainWindow::askSaveChanges() {
    PlainMessageBox box(QMessageBox::Question, QStringLiteral("Quorix"), tr("保存更改吗？ "),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    box.setDefaultButton(QMessageBox::Yes);
    const ScopedOverrideCursor arrow(Qt::ArrowCursor);
    switch (dialogs_.runMessageBox(box)) {
        case QMessageBox::Yes:
            return SaveAnswer::Yes;
        case QMessageBox::No:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
    }
}

std::unique_ptr<QFileDialog> MainWindow::makeOpenDialog(const QString& initialFolder) {
    return documentDialog(this, QFileDialog::AcceptOpen, initialFolder);
}

// The type last saved, from the session, is what offerSaveTypes offers first.
std::unique_ptr<QFileDialog> MainWindow::makeSaveDialog(const QString& fileName,
                                                        const QString& initialFolder) {
    auto dialog = documentDialog(this, QFileDialog::AcceptSave, initialFolder);
    DocumentFiles::offerSaveTypes(*dialog, fileName, session_.saveType);
    return dialog;
}

// The dialog lives only for this call and is destroyed as the unique_ptr leaves scope.
std::optional<std::string> MainWindow::chooseOpenFile(const std::string& initialFolder) {
    const std::unique_ptr<QFileDialog> dialog = makeOpenDialog(fromUtf8(initialFolder));
    return chosenPath(dialogs_.runFileDialog(*dialog));
}

// The json filter and default suffix make Qt add ".json" to a name typed without a suffix;
// selectFile pre-fills the proposed name.
std::unique_ptr<QFileDialog> MainWindow::makeRecipeDialog(const QString& fileName,
                                                          const QString& initialFolder) {
    auto dialog = std::make_unique<QFileDialog>(this);
    dialog->setModal(true);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowTitle(tr("导出配方"));
    dialog->setNameFilters({tr("配方 (*.json)")});
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setSizeGripEnabled(true);
    keepMessagesPlain(*dialog);
    if (!initialFolder.isEmpty())
        dialog->setDirectory(initialFolder);
    dialog->selectFile(fileName);
    return dialog;
}

std::optional<std::string> MainWindow::chooseRecipeFile(const std::string& fileName,
                                                        const std::string& initialFolder) {
    const std::unique_ptr<QFileDialog> dialog =
        makeRecipeDialog(fromUtf8(fileName), fromUtf8(initialFolder));
    return chosenPath(dialogs_.runFileDialog(*dialog));
}

// Only a name whose format exportFormatForName recognises changes the stored type; any other name
// leaves the previous choice for next time.
std::optional<std::string> MainWindow::chooseSaveFile(const std::string& fileName,
                                                      const std::string& initialFolder) {
    const std::unique_ptr<QFileDialog> dialog =
        makeSaveDialog(fromUtf8(fileName), fromUtf8(initialFolder));
    std::optional<std::string> path = chosenPath(dialogs_.runFileDialog(*dialog));
    // The type of a name the editor will write is offered first next time.
    if (path) {
        if (const std::optional<ExportFormat> format = exportFormatForName(*path))
            session_.saveType = *format;
    }
    return path;
}

// Every box here is critical with a single OK. The echo is written and flushed before the modal
// box runs, in the local 8-bit encoding, with each of text and cause on its own prefixed line.
void MainWindow::showMessageBox(const QString& text, const QString& caption, const QString& cause) {
    PlainMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, this);
    if (!cause.isEmpty()) {
        box.setInformativeText(cause);
        // Qt guesses the cause's format, and a file name in it could read as markup.
        if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
            label->setTextFormat(Qt::PlainText);
    }
    if (echoMessages_) {
        QString echoed = QStringLiteral("quorix: ") + text + QLatin1Char('\n');
        if (!cause.isEmpty())
            echoed += QStringLiteral("quorix: ") + cause + QLatin1Char('\n');
        std::fputs(echoed.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    const ScopedOverrideCursor arrow(Qt::ArrowCursor);
    dialogs_.runMessageBox(box);
}

// The refusal's problem is worded by ProblemWords and shown as the cause beneath the notice's
// fixed sentence.
void MainWindow::tellPictureRefused(Notice notice, const Problem& cause) {
    showNotice(notice, ProblemWords::text(cause));
}

void MainWindow::tell(Notice notice) {
    showNotice(notice, QString());
}

// Each notice has a fixed sentence and caption; tell passes an empty cause, so only
// tellPictureRefused adds a second line.
void MainWindow::showNotice(Notice notice, const QString& cause) {
    switch (notice) {
        case Notice::NotAValidImage:
            showMessageBox(tr("Bitmap image is not valid."), tr("Wrong File Format"), cause);
            return;
        case Notice::NotAValidPng:
            showMessageBox(tr("PNG image is not valid."), tr("Wrong File Format"), cause);
            return;
        case Notice::NotAValidJpeg:
            showMessageBox(tr("JPEG image is not valid."), tr("Wrong File Format"), cause);
            return;
        case Notice::NotAValidWebp:
            showMessageBox(tr("WebP 图片无效。"), tr("Wrong File Format"), cause);
            return;
        case Notice::ClipboardHasNoImage:
            showMessageBox(tr("Clipboard contains no image."), tr("Paste"), cause);
            return;
        case Notice::NothingToSave:
            showMessageBox(tr("The picture is empty: there is nothing to save."), tr("Save"),
                           cause);
            return;
        case Notice::NothingToCopy:
            showMessageBox(tr("The picture is empty: there is nothing to copy."), tr("Copy"),
                           cause);
            return;
    }
}

// The problem's wording is computed first and then replaced for the failures with their own
// sentences. UnknownFormat alone shows its box under the Save caption and returns; for example the
// name "a.txt" gets a sentence listing kExportExtensions. Any other failure whose problem gives no
// words falls back to the generic sentence, and the rest use the application title as caption.
void MainWindow::reportFailure(Failure failure, const Problem& problem) {
    // The recipe's failures and a refused name have their own sentences; every other failure is
    // worded from its problem.
    QString text = ProblemWords::text(problem);
    if (failure == Failure::OutOfMemory) {
        text = tr("There is not enough memory for this picture.");
    } else if (failure == Failure::RecipeTextureWithoutFile) {
        text = tr("无法导出配方：所用的纹理不是从文件读取的，配方无法记录它。请从文件选择纹理。");
    } else if (failure == Failure::RecipeNameNotText) {
        text = tr("无法导出配方：文件名 %1 不是 UTF-8 文本，配方无法记录它。")
                   .arg(shownName(problem.path));
    } else if (failure == Failure::RecipeShapeOutOfRange) {
        text = tr("无法导出配方：有形状超出了配方能记录的坐标范围（±1000000）。");
    } else if (failure == Failure::RecipeNameNotJson) {
        text = tr("无法导出配方 %1：文件名必须以 .json 结尾。").arg(shownName(problem.path));
    } else if (failure == Failure::RecipeTooLarge) {
        text = tr("无法导出配方：它将超过 16 MiB，超出 quorix-render 能读取的大小。");
    } else if (failure == Failure::RecipeIncomplete) {
        text =
            tr("无法导出配方：有一步未能记录（%1）。").arg(QString::fromStdString(problem.detail));
    } else if (failure == Failure::UnknownFormat) {
        showMessageBox(tr("无法保存 %1：文件名必须以 %2 之一结尾。")
                           .arg(shownName(problem.path), QString::fromLatin1(kExportExtensions)),
                       tr("Save"));
        return;
    } else if (text.isEmpty()) {
        text = tr("An unexpected error occurred.");
    }
    showMessageBox(text, applicationTitle_);
}

// The text is shown as it stands, under the application title.
void MainWindow::showError(const std::string& text) {
    showMessageBox(QString::fromStdString(text), applicationTitle_);
}

// The MIME data is checked for an image before the image is fetched, and a null image is refused
// too, so fromQImage only ever sees a real picture.
std::optional<Image> MainWindow::clipboardImage() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard->mimeData();
    if (mime == nullptr || !mime->hasImage())
        return std::nullopt;
    const QImage image = clipboard->image();
    if (image.isNull())
        return std::nullopt;
    return fromQImage(image);
}

// QClipboard::setImage reports nothing, so success is returned unconditionally.
Status MainWindow::setClipboardImage(const Image& image) {
    QGuiApplication::clipboard()->setImage(toQImage(image));
    return Status::success();
}

std::optional<std::pair<Image, CoveragePlane>> MainWindow::clipboardPicture() {
    return DocumentFiles::fromClipboard();
}

Status MainWindow::setClipboardPicture(const Image& opaque, const std::vector<std::uint8_t>& png) {
    DocumentFiles::putOnClipboard(opaque, png);
    return Status::success();
}

// The application title keeps the plain name; only the window title gets the escaping and the
// marker. A name "a[*]b.png" becomes "a[*][*]b.png[*] - Quorix", which the window shows as
// "a[*]b.png - Quorix" with the marker at the end.
void MainWindow::showDocumentName(const std::string& displayName) {
    applicationTitle_ = tr("%1 - Quorix").arg(shownName(displayName));
    // "[*]" is where the window shows its unsaved-changes marker; one in the name itself is
    // doubled, which the window shows as it stands.
    QString name = shownName(displayName);
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(tr("%1 - Quorix").arg(name + QStringLiteral("[*]")));
    showModified();
}

// Does nothing while editor_ is null; otherwise the marker follows the document's Modified flag.
void MainWindow::showModified() {
    if (editor_)
        setWindowModified(editor_->document().Modified);
}

// The canvas redraws the changed rectangle from the work bitmap and background colour before the
// drag is told.
void MainWindow::refreshView(const Rect& changed) {
    const Document& document = editor_->document();
    canvas_->refreshView(document.WorkBitmap, document.BackColor, changed);
    // A command during a previewing drag changed the document: the preview is shaded again.
    drag_->documentChanged();
}

// A maximised window keeps its size. Clearing the pending outer size stops followFrame from later
// resizing to a stored size over this fit. With a client size of 300x280 and frame extras of 10x30
// the outer rectangle asked for is 310x310 at the frame's current corner; after boundedBy, the
// client is resized to the bounded size minus the extras.
void MainWindow::fitWindowAround(int imageWidth, int imageHeight) {
    if (isMaximized())
        return;
    pendingOuterSize_.reset();
    // Never past the available area of the window's screen: the frame stays on it; beyond
    // that the view scrolls.
    const QRect frame = frameGeometry();
    const QSize extras = frameExtras(*this);
    const QRect outer =
        boundedBy(QRect(frame.topLeft(), clientSizeAround(imageWidth, imageHeight) + extras),
                  availableAreaFor(frame));
    if (outer.topLeft() != frame.topLeft())
        move(outer.topLeft());
    resize(outer.size() - extras);
}

// The layouts are activated first so that the view's size matches the window's current size. With
// a zoomed picture of 200x150 and an offset of 4 the view must show 208x158; a window of 400x300
// around a view of 350x220 adds 50x80, giving a client size of 258x238.
QSize MainWindow::clientSizeAround(int imageWidth, int imageHeight) {
    // The view's size as the layout gives it for the window's current size.
    if (QLayout* outer = layout())
        outer->activate();
    if (QLayout* inner = centralWidget()->layout())
        inner->activate();
    // Outer minus view equals client minus view plus the frame, so client sizes serve.
    const QSize shown = canvasView_->zoom().toView(QSize(imageWidth, imageHeight)) +
                        QSize(2 * kCanvasOffset, 2 * kCanvasOffset);
    return shown + (size() - canvasView_->size());
}

}  // namespace quorix
