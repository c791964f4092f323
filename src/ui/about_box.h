#pragma once

#include <QDialog>
#include <QImage>

namespace quorix {

// The modal about box "Vexilo 3.2": the logo on a bevelled panel and two lines of text. It is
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

  private:
    // Moves the box so that its outer bounds are centred on the main window's.
    void centreOnMainWindow();

    QImage LogoBitmap;
};

}  // namespace quorix
