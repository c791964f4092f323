#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/editor.h"
#include "ui/tool_window_parts.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace quorix {

// The effects window "效果": the looks beyond the basic shape (the light's height, each
// corner's radius, the outline stroke, drop shadow, inner shadow, outer glow and focus ring), a
// labelled spinner for each EffectSpinner row of the table, a colour button for each EffectColor
// row and a list of words for each EffectWords row. The controls sit in titled groups, one per
// look, in three columns, so that the window stays small. Every control's tool tip shows its
// caption and value, and the row's own tip where it has one. A tool window on top of the main
// window; its close box hides it.
class TEffectsForm : public ToolWindow {
    Q_OBJECT
  public:
    // Asks for a colour, preset with the current one; nullopt when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current)>;

    explicit TEffectsForm(QWidget* mainWindow);

    // Writes the parameters this window sets.
    void shapeParametersInto(ShapeParameters& parameters) const;
    // Shows those parameters of `parameters` on the controls.
    void showParameters(const ShapeParameters& parameters);

    // Replaces the colour dialog, for instance by scripted answers.
    void setColorChooser(ColorChooser chooser);

  protected:
    void retranslateUi() override;

  private:
    struct Control {
        ShapeParameter parameter;
        QLabel* label = nullptr;
        QSpinBox* spinner = nullptr;    // an EffectSpinner row
        QToolButton* button = nullptr;  // an EffectColor row
        QComboBox* words = nullptr;     // an EffectWords row
        ColorWord color = 0;            // the button's colour
    };
    struct Group {
        QGroupBox* box;
        const char* title;
    };

    // Adds the control of `row` at the end of `grid`, a caption and its control on one line.
    void addControl(QWidget& parent, QGridLayout& grid, const ShapeParameterRow& row);
    // Shows a control's caption and value (and the row's own tip) in its tool tip.
    void describe(const Control& control);
    void chooseColor(Control& control);
    void showColor(Control& control, ColorWord color);

    ColorChooser chooseColor_;
    std::vector<Control> controls_;
    std::vector<Group> groups_;
};

}  // namespace quorix
