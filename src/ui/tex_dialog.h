#pragma once

#include <QFileDialog>
#include <QImage>
#include <QString>
#include <cstdint>

template <typename T>
class QFutureWatcher;

namespace quorix {

class TTexDialog;

// The preview area of the texture dialog: the selected file tiled at its real size from (2, 2)
// inside a two-pixel sunken frame. A paint starts the decode of a changed selection; the box
// shows the picture once the decode is done.
class TexPreviewBox : public QWidget {
  public:
    explicit TexPreviewBox(TTexDialog& dialog, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    TTexDialog& dialog_;
};

// The open dialog for texture files (*.bmp and *.jpg), with a tiled preview of the selected file
// below the standard controls. Not resizable; the chosen file must exist.
class TTexDialog : public QFileDialog {
    Q_OBJECT
  public:
    explicit TTexDialog(QWidget* parent);

    // Runs the dialog modally; true when a file was chosen.
    bool Execute();
    // Full path of the chosen file after Execute() returned true.
    QString chosenFile() const;
    void setStartingFolder(const QString& folder);

    // The preview's state: the last successfully loaded file and whether it is shown.
    bool previewValid() const { return PreviewValid; }
    const QImage& previewImage() const { return PreviewBitmap; }
    // A decode is running, or the selection changed since the last one started.
    bool previewPending() const { return decoding_ || SelectionChanged; }

    // The label shown for the one file type.
    static QString filterLabel();

    void done(int result) override;

  signals:
    // The preview shows the decode of the current selection: a picture, or nothing.
    void previewShown();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    friend class TexPreviewBox;

    // The title and the type's label in the language now installed.
    void retranslateUi();
    // The selection changed since the preview was last loaded.
    void selectionChanged(const QString& path);
    // Starts the decode of the current selection when it changed since the last one started and
    // no decode is running; the window's thread never waits for it.
    void loadSelectionIfChanged();
    // A decode is done: its picture is shown unless the selection changed meanwhile, and the
    // decode of a newer selection follows at the next paint.
    void previewDecoded();

    QWidget* PaintPanel;
    TexPreviewBox* PaintBox;
    QImage PreviewBitmap;  // RGB32, the top-left part of the picture that the box shows
    QString currentPath_;
    QString chosenFile_;
    bool PreviewValid = false;
    bool SelectionChanged = false;
    bool sizeFixed_ = false;
    // One decode at a time, on a pool thread; the selection changes are counted so that the
    // result of a decode started for an earlier one is dropped.
    QFutureWatcher<QImage>* decodeWatcher_;
    bool decoding_ = false;
    std::uint64_t selectionNumber_ = 0;
    std::uint64_t decodedSelection_ = 0;
};

}  // namespace quorix
