#include "ui/shape_form.h"

namespace quorix {

TShapeForm::TShapeForm(QWidget* mainWindow, RenderSettings& settings)
    : QWidget(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      settings_(settings) {
    setWindowTitle(QStringLiteral("外形"));
    setFixedSize(281, 71);
}

int TShapeForm::depthPosition() const { return 6; }

int TShapeForm::cornerRadiusPosition() const { return 0; }

}  // namespace quorix
