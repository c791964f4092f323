#include "ui/tex_dialog.h"

#include <QStringList>

namespace quorix {

TTexDialog::TTexDialog(QWidget* parent) : QFileDialog(parent) {
    setWindowTitle(QStringLiteral("选择纹理      "));
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFile);
}

bool TTexDialog::Execute() {
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty()) {
        return false;
    }
    chosenFile_ = selectedFiles().first();
    return true;
}

QString TTexDialog::chosenFile() const { return chosenFile_; }

void TTexDialog::setStartingFolder(const QString& folder) { setDirectory(folder); }

}  // namespace quorix
