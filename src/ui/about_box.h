#pragma once

#include <QDialog>

namespace quorix {

// The modal about box "Vexilo 3.2" with the logo and two lines of text.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* mainWindow);

    // Centres the box on the main window, then runs it modally.
    void showCentred();
};

}  // namespace quorix
