#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/editor.h"
#include "ui/tool_window_parts.h"

class QCheckBox;
class QLabel;
class QSlider;
class QStyle;
class QToolButton;
class QVBoxLayout;

namespace quorix {

class TTexDialog;

// The 68 x 68 preview of the surface: the tiled texture or the plain colour in a sunken frame.
class SurfacePreview : public QWidget {
  public:
    SurfacePreview(QWidget* parent, const RenderSettings& settings, const TextureStore& textures);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    const RenderSettings& settings_;
    const TextureStore& textures_;
};

// The surface settings window "表面": a captioned track bar for each track bar parameter of the
// table (contrast, opacity, gloss), the surface colour or texture with its preview, and the
// labelled colorize switch. A tool window on top of the main window; its close box hides it.
class TSurfaceForm : public ToolWindow {
    Q_OBJECT
  public:
    // Asks for a colour, preset with the current one; nullopt when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current)>;
    // Asks for a texture file; its full path, or nullopt when cancelled.
    using TextureChooser = std::function<std::optional<QString>()>;

    TSurfaceForm(QWidget* mainWindow, Editor& editor, TTexDialog& texDialog);

    int contrastPosition() const;  // the contrast track bar's position
    int opacityPosition() const;   // the opacity track bar's position
    int glossPosition() const;     // the gloss track bar's position
    // Writes the parameters this window sets (contrast, gloss, opacity).
    void shapeParametersInto(ShapeParameters& parameters) const;
    // Shows those parameters of `parameters` on the track bars.
    void showParameters(const ShapeParameters& parameters);

    // Replace the colour dialog and the texture dialog, for instance by scripted answers.
    void setColorChooser(ColorChooser chooser);
    void setTextureChooser(TextureChooser chooser);

  protected:
    void retranslateUi() override;

  private:
    struct ParameterTrackBar {
        ShapeParameter parameter;
        QSlider* trackBar;
        QLabel* label;
        std::string_view caption;  // the row's caption in the table, untranslated
        // The tool tip for a value, in the language installed when it is called.
        std::function<QString(int)> describe;
    };

    void addTrackBar(QVBoxLayout& column, const ShapeParameterRow& row, int spaceAbove);
    QWidget* makePreviewPanel();
    // Centres the chooser buttons and the colorize box, with its outline, in a row as wide as
    // the wider of the two.
    void layOutChoosers();
    int trackBarPosition(ShapeParameter parameter) const;

    void chooseColor();
    void chooseTexture();
    void setColorizeTexture(bool checked);
    // The colorize box is checked exactly while ColorizeTexture is on and enabled exactly while
    // UseTexture is on.
    void showColorizeState();

    Editor& editor_;
    TTexDialog& texDialog_;
    ColorChooser chooseColor_;
    TextureChooser chooseTexture_;
    QStyle* trackBarStyle_;
    std::vector<ParameterTrackBar> trackBars_;
    SurfacePreview* surfacePreview_ = nullptr;
    QWidget* choosers_ = nullptr;
    QWidget* chooserBar_ = nullptr;
    QWidget* colorizeOutline_ = nullptr;
    QToolButton* chooseColorButton_ = nullptr;
    QToolButton* chooseTextureButton_ = nullptr;
    QCheckBox* colorizeTextureBox_ = nullptr;
};

}  // namespace quorix
