#include "ui/tex_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QFutureWatcher>
#include <QGridLayout>
#include <QPainter>
#include <QShowEvent>
#include <QStringList>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include "codecs/jpeg.h"
#include "codecs/picture_file.h"
#include "codecs/png.h"
#include "ui/dialog_looks.h"
#include "ui/image_convert.h"
#include "ui/plain_text.h"
#include "ui/tool_window_parts.h"

namespace quorix {

namespace {

// Height of the preview area below the standard controls, and its distance from the dialog's
// left, right and bottom edges.
constexpr int kPreviewHeight = 118;
constexpr int kPreviewMargin = 8;

// The top-left corner of at most `maxWidth` x `maxHeight` pixels of the picture at `path`,
// through the reader its name chooses, as for the texture itself. JPEG and PNG files are decoded
// only as far as the last row shown (an interlaced PNG whole, keeping those rows); a bitmap is
// read whole.
Status readPreview(const std::string& path, int maxWidth, int maxHeight, Image& image) {
    switch (pictureKindForName(path)) {
        case PictureKind::Jpeg:
            return readJpegFileTopLeft(path, maxWidth, maxHeight, image);
        case PictureKind::Png:
            return readPngFileTopLeft(path, maxWidth, maxHeight, image);
        case PictureKind::Webp:
        case PictureKind::Bitmap:
            break;
    }
    return readPictureFile(path, image, nullptr);
}

// That corner as RGB32 for painting; a null image when it cannot be read. Runs on a pool thread:
// it touches no widget, and the readers count their memory against the process's budget, which
// any thread may use.
QImage decodePreview(const std::string& path, int maxWidth, int maxHeight) {
    try {
        Image image;
        const Status read = readPreview(path, maxWidth, maxHeight, image);
        if (!read.ok() || image.empty())
            return QImage();
        return toDisplayImage(image, maxWidth, maxHeight);
    } catch (...) {
        // Out of memory, or anything else: no preview, and nothing else changes.
        return QImage();
    }
}

}  // namespace

TexPreviewBox::TexPreviewBox(TTexDialog& dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog) {
    setObjectName(QStringLiteral("PaintBox"));
}

void TexPreviewBox::paintEvent(QPaintEvent*) {
    dialog_.loadSelectionIfChanged();
    QPainter painter(this);
    const int pw = width();
    const int ph = height();
    if (dialog_.PreviewValid) {
        const QImage& image = dialog_.PreviewBitmap;
        const int w = image.width();
        const int h = image.height();
        // Tiles from (2, 2) at real size; the last column and row reach at least the frame and
        // are cut off at the box's edges. Bounds include both ends and truncate toward zero.
        for (int i = 0; i <= (pw - 4) / w; ++i) {
            for (int j = 0; j <= (ph - 4) / h; ++j) {
                painter.drawImage(2 + i * w, 2 + j * h, image);
            }
        }
    }
    drawSunkenFrame(painter, pw, ph, palette());
}

QString TTexDialog::filterLabel() {
    return tr("纹理文件      (*.bmp, *.jpg, *.jpeg, *.png)");
}

TTexDialog::TTexDialog(QWidget* parent) : QFileDialog(parent) {
    setObjectName(QStringLiteral("TexDialog"));
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::HideNameFilterDetails);
    retranslateUi();
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setSizeGripEnabled(false);
    keepMessagesPlain(*this);

    PaintPanel = new QWidget(this);
    PaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    PaintPanel->setAutoFillBackground(true);
    PaintPanel->setBackgroundRole(QPalette::Button);
    PaintPanel->setFixedHeight(kPreviewHeight);
    auto* fill = new QVBoxLayout(PaintPanel);
    fill->setContentsMargins(0, 0, 0, 0);
    PaintBox = new TexPreviewBox(*this, PaintPanel);
    fill->addWidget(PaintBox);

    // The preview takes a full-width row below all standard controls.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(PaintPanel, grid->rowCount(), 0, 1, grid->columnCount());
        grid->setContentsMargins(kPreviewMargin, kPreviewMargin, kPreviewMargin, kPreviewMargin);
    } else if (layout() != nullptr) {
        layout()->addWidget(PaintPanel);
    }
    resize(sizeHint());
    widenDetailColumns(*this);

    decodeWatcher_ = new QFutureWatcher<QImage>(this);
    connect(decodeWatcher_, &QFutureWatcher<QImage>::finished, this, &TTexDialog::previewDecoded);
    connect(this, &QFileDialog::currentChanged, this, &TTexDialog::selectionChanged);
}

void TTexDialog::retranslateUi() {
    setWindowTitle(tr("选择纹理      "));
    // Qt reads the patterns from the last parenthesised group, blank-separated, and shows only the
    // text before it. The label with its blanks and comma is set on the type box afterwards,
    // since Qt folds runs of blanks in a filter.
    setNameFilter(filterLabel() + QStringLiteral(" (*.bmp *.jpg *.jpeg *.png *.webp)"));
    if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        types->setItemText(0, filterLabel());
    }
}

void TTexDialog::changeEvent(QEvent* event) {
    // Qt's own labels first, then ours over them.
    QFileDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

bool TTexDialog::Execute() {
    centreOnMainWindow(*this);
    if (exec() != QDialog::Accepted)
        return false;
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return false;
    chosenFile_ = files.first();
    return true;
}

QString TTexDialog::chosenFile() const {
    return chosenFile_;
}

void TTexDialog::setStartingFolder(const QString& folder) {
    // No folder: the dialog stays where Qt opens its file dialogs, as the open dialog does.
    if (!folder.isEmpty())
        setDirectory(folder);
}

void TTexDialog::done(int result) {
    closeCompletionPopups(*this);
    QFileDialog::done(result);
}

void TTexDialog::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    // Laid out now; from here on the dialog keeps its size.
    if (!sizeFixed_) {
        setFixedSize(size());
        sizeFixed_ = true;
    }
}

void TTexDialog::selectionChanged(const QString& path) {
    currentPath_ = path;
    SelectionChanged = true;
    ++selectionNumber_;
    // The previous picture is not shown under the new name, not even while a decode runs.
    PreviewValid = false;
    PaintBox->update();
}

void TTexDialog::loadSelectionIfChanged() {
    if (!SelectionChanged || decoding_)
        return;
    SelectionChanged = false;
    PreviewValid = false;
    const std::string path = QFile::encodeName(currentPath_).toStdString();
    // The box shows the picture's top-left corner at real size from (2, 2).
    const int shownWidth = std::max(1, PaintBox->width() - 2);
    const int shownHeight = std::max(1, PaintBox->height() - 2);
    decoding_ = true;
    decodedSelection_ = selectionNumber_;
    decodeWatcher_->setFuture(QtConcurrent::run(decodePreview, path, shownWidth, shownHeight));
}

void TTexDialog::previewDecoded() {
    decoding_ = false;
    if (decodedSelection_ == selectionNumber_) {
        PreviewBitmap = decodeWatcher_->result();
        PreviewValid = !PreviewBitmap.isNull();
        emit previewShown();
    }
    PaintBox->update();
}

}  // namespace quorix
