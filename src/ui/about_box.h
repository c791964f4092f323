#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace quorix {

// The modal about box "关于 Quorix": the logo on a bevelled panel, two lines about the program
// and its version. It is as wide as its longest line needs and has a close box alone; it is
// centred on the main window at every showing and closes on Enter, Escape, Space or its close
// box.
class AboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit AboutBox(QWidget* mainWindow);

    // Centres the box on the main window, then runs it modally.
    void showCentred();

    // The logo as loaded from the program's resources: 125 x 40, 8 bits per pixel.
    const QImage& logo() const { return LogoBitmap; }

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // The texts in the language now installed; the box is sized to them again.
    void retranslateUi();
    void layOut();
    // Moves the box so that its outer bounds are centred on the main window's.
    void centreOnMainWindow();

    QImage LogoBitmap;
    QWidget* panel_ = nullptr;
    QWidget* logoBox_ = nullptr;
    QLabel* subjectLine_ = nullptr;
    QLabel* hintLine_ = nullptr;
    QLabel* versionLine_ = nullptr;
};

}  // namespace quorix
