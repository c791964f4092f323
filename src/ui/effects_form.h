#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "app/editor.h"
#include "ui/tool_window_parts.h"

class QSpinBox;
class QToolButton;

class QLabel;

namespace quorix {

// The effects window "效果": the looks around and inside the shape (drop shadow, inner shadow,
// outer glow, focus ring), a labelled spinner for each EffectSpinner row of the table and a
// colour button for each EffectColor row, in two columns so that the window stays small. Every
// control's tool tip shows its caption and value. A tool window on top of the main window; its
// close box hides it.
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
        ColorWord color = 0;            // the button's colour
    };

    // Shows a spinner's caption and value in its tool tip.
    void describe(const Control& control);
    void chooseColor(Control& control);
    void showColor(Control& control, ColorWord color);

    ColorChooser chooseColor_;
    std::vector<Control> controls_;
};

}  // namespace quorix
