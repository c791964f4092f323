#pragma once

#include <QFileDialog>
#include <QImage>
#include <QString>

namespace quorix {

class TTexDialog;

// The preview area of the texture dialog: the selected file tiled at its real size from (2, 2)
// inside a two-pixel sunken frame. It loads the selection at paint time, once per change.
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

    // The label shown for the one file type.
    static QString filterLabel();

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    friend class TexPreviewBox;

    // The selection changed since the preview was last loaded.
    void selectionChanged(const QString& path);
    // Loads the current selection when it changed since the last paint.
    void loadSelectionIfChanged();

    QWidget* PaintPanel;
    TexPreviewBox* PaintBox;
    QImage PreviewBitmap;  // RGB32, the top-left part of the picture that the box shows
    QString currentPath_;
    QString chosenFile_;
    bool PreviewValid = false;
    bool SelectionChanged = false;
    bool sizeFixed_ = false;
};

}  // namespace quorix
