/*
 * Runs each dialog modally after preparing it with the helpers of dialog_looks: wider detail
 * columns for file dialogs, title room for message boxes, and centring on the main window; the
 * about box shows and centres itself.
 */
#include "ui/dialog_runner.h"

#include <QDialog>
#include <QFileDialog>

#include "ui/about_box.h"
#include "ui/dialog_looks.h"

namespace quorix {

QMessageBox::StandardButton ModalDialogRunner::runMessageBox(QMessageBox& box) {
    makeRoomForTitle(box);
    centreOnMainWindow(box);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString ModalDialogRunner::runFileDialog(QFileDialog& dialog) {
    widenDetailColumns(dialog);
    centreOnMainWindow(dialog);
    const int result = dialog.exec();
    closeCompletionPopups(dialog);
    if (result != QDialog::Accepted)
        return QString();
    // value(0) gives an empty string when an accepted dialog lists no file.
    return dialog.selectedFiles().value(0);
}

void ModalDialogRunner::runAboutBox(AboutBox& box) {
    box.showCentred();
}

bool ModalDialogRunner::runDialog(QDialog& dialog) {
    centreOnMainWindow(dialog);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace quorix
