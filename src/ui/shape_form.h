#pragma once

#include <QIcon>
#include <string_view>
#include <vector>

#include "app/editor.h"
#include "ui/tool_window_parts.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QSpinBox;

namespace quorix {

// The shape settings window "外形": a bar of picture buttons for each word parameter of the
// table (area mode, relief, edge profile) and a labelled spinner for each spinner parameter
// (depth, corner radius). A tool window on top of the main window; its close box hides it.
class TShapeForm : public ToolWindow {
    Q_OBJECT
  public:
    // The buttons choose the area mode, the relief and the profile of the next shapes.
    TShapeForm(QWidget* mainWindow, Editor& editor);

    int depthPosition() const;         // the depth spinner's position
    int cornerRadiusPosition() const;  // the corner radius spinner's position
    // Writes the parameters this window sets (depth, radius, area, relief, profile).
    void shapeParametersInto(ShapeParameters& parameters) const;
    // Shows those parameters of `parameters` on the controls.
    void showParameters(const ShapeParameters& parameters);

    // Gives each picture button the picture of ImageList1 that shows whether its word is the
    // chosen one. A button's picture index is also kept in its property "imageIndex".
    void updateButtonPictures();

  protected:
    void retranslateUi() override;

  private:
    struct WordButton {
        QToolButton* button;
        std::string_view caption;  // the word's caption in the table, untranslated
        int chosenPicture;         // index into ImageList1, or -1 for none
        int otherPicture;
    };
    struct WordGroup {
        ShapeParameter parameter;
        QButtonGroup* group;  // the button's id is the word's index
    };
    struct ParameterSpinner {
        ShapeParameter parameter;
        QSpinBox* spinner;
        QLabel* label;
        std::string_view caption;  // the row's caption in the table, untranslated
    };

    void addButtonBar(QHBoxLayout& panelRow, const ShapeParameterRow& row);
    void addSpinner(QHBoxLayout& line, const ShapeParameterRow& row);
    int spinnerPosition(ShapeParameter parameter) const;

    Editor& editor_;
    std::vector<QIcon> pictures_;
    std::vector<WordGroup> wordGroups_;
    std::vector<WordButton> wordButtons_;
    std::vector<ParameterSpinner> spinners_;
};

}  // namespace quorix
