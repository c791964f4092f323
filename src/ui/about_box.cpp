#include "ui/about_box.h"

namespace quorix {

TAboutBox::TAboutBox(QWidget* mainWindow) : QDialog(mainWindow) {
    setWindowTitle(QStringLiteral("Vexilo 3.2"));
    setFixedSize(193, 117);
}

void TAboutBox::showCentred() {
    QWidget* main = parentWidget();
    if (main != nullptr) {
        const QRect outer = main->frameGeometry();
        move(outer.x() + (outer.width() - frameGeometry().width()) / 2,
             outer.y() + (outer.height() - frameGeometry().height()) / 2);
    }
    exec();
}

}  // namespace quorix
