#pragma once

#include <QColor>
#include <QIcon>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/editor.h"
#include "ui/tool_window_parts.h"

class QButtonGroup;
class QHBoxLayout;
class QLabel;
class QSpinBox;
class QVBoxLayout;

namespace quorix {

// The shape settings window "外形": a bar of picture buttons for each word parameter of the
// table (area mode, relief, edge profile) and a labelled spinner for each spinner parameter
// (depth, corner radius). A tool window on top of the main window; its close box hides it.
class TShapeForm : public ToolWindow {
    Q_OBJECT
  public:
    // Asks for a colour, preset with the current one; nullopt when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current)>;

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

    // What a colour button asks for a colour with: the colour dialog, or a test's script.
    void setColorChooser(ColorChooser chooser);

  protected:
    void retranslateUi() override;

  private:
    struct WordButton {
        QToolButton* button;
        std::string_view caption;  // the word's caption in the table, untranslated
        int chosenPicture;         // index into pictures_, or -1 for none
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
    // A button that shows a colour parameter's colour and picks another.
    struct ParameterColor {
        ShapeParameter parameter;
        QToolButton* button;
        QLabel* label;
        ColorWord color;
    };

    void addButtonBar(QHBoxLayout& panelRow, const ShapeParameterRow& row);
    void addSpinner(QHBoxLayout& line, const ShapeParameterRow& row);
    void addColorButton(QHBoxLayout& line, const ShapeParameterRow& row);
    // The line of the next spinner or colour button: a new one after every three controls.
    QHBoxLayout& controlLine(QVBoxLayout& column);
    void chooseColor(std::size_t index);
    static void showColor(const ParameterColor& color);
    int spinnerPosition(ShapeParameter parameter) const;

    Editor& editor_;
    std::vector<QIcon> pictures_;  // ImageList1's, then the outline places' (outlinePictures_)
    int outlinePictures_ = 0;
    std::vector<WordGroup> wordGroups_;
    std::vector<WordButton> wordButtons_;
    std::vector<ParameterSpinner> spinners_;
    std::vector<ParameterColor> colors_;  // the buttons' handlers hold their index
    std::vector<QHBoxLayout*> controlLines_;
    int controlsOnLine_ = 0;
    ColorChooser chooseColor_;
};

}  // namespace quorix
