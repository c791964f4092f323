#include "ui/dialog_runner.h"

#include <QFileDialog>

#include "ui/about_box.h"

namespace quorix {

QMessageBox::StandardButton ModalDialogRunner::runMessageBox(QMessageBox& box) {
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString ModalDialogRunner::runFileDialog(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void ModalDialogRunner::runAboutBox(TAboutBox& box) {
    box.showCentred();
}

}  // namespace quorix
