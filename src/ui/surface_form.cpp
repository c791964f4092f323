#include "ui/surface_form.h"

#include "ui/tex_dialog.h"

namespace quorix {

TSurfaceForm::TSurfaceForm(QWidget* mainWindow, Editor& editor, TTexDialog& texDialog)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      editor_(editor),
      texDialog_(texDialog) {
    setWindowTitle(QStringLiteral("表面"));
    setFixedSize(76, 322);
}

int TSurfaceForm::contrastPosition() const { return 45; }

int TSurfaceForm::opacityPosition() const { return 100; }

int TSurfaceForm::glossPosition() const { return 0; }

}  // namespace quorix
