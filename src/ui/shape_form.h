#pragma once

#include <QIcon>
#include <QWidget>
#include <vector>

#include "app/editor.h"
#include "ui/tool_window_parts.h"

class QSpinBox;
class QToolButton;

namespace quorix {

// The shape settings window "外形": the depth and corner radius spinners and the picture buttons
// of the area mode, the relief and the edge profile. A tool window on top of the main window;
// its close box hides it.
class TShapeForm : public ToolWindow {
    Q_OBJECT
  public:
    // The buttons choose the area mode, the relief and the profile of the next shapes.
    TShapeForm(QWidget* mainWindow, Editor& editor);

    int depthPosition() const;         // position of SDepth, 0..999
    int cornerRadiusPosition() const;  // position of SRounded, 0..999
    // Writes the parameters this window sets (depth, radius, area, relief, profile).
    void shapeParametersInto(ShapeParameters& parameters) const;
    // Shows those parameters of `parameters` on the controls.
    void showParameters(const ShapeParameters& parameters);

    // Gives each button the picture of ImageList1 that shows whether its choice is the current
    // one. A button's picture index is also kept in its property "imageIndex".
    void UpdateButtonImages();

  private:
    void BArea0Click();
    void BArea1Click();
    void BArea2Click();
    void BArea3Click();
    void BRaisedClick();
    void BNRaisedClick();
    void BNArcedClick();
    void BArcedClick();

    void setImage(QToolButton* button, int index);

    Editor& editor_;
    // The buttons' choices: area, relief and profile.
    ShapeParameters buttons_;
    std::vector<QIcon> images_;
    QToolButton* BArea0;
    QToolButton* BArea1;
    QToolButton* BArea2;
    QToolButton* BArea3;
    QToolButton* BRaised;
    QToolButton* BNRaised;
    QToolButton* BNArced;
    QToolButton* BArced;
    QSpinBox* SDepth;
    QSpinBox* SRounded;
};

}  // namespace quorix
