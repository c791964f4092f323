#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/editor.h"
#include "ui/tool_window_parts.h"

class QCheckBox;
class QSlider;
class QToolButton;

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

// The surface settings window "表面": contrast, opacity and gloss track bars, the surface colour
// or texture with its preview, and the colorize switch. A tool window on top of the main
// window; its close box hides it.
class TSurfaceForm : public ToolWindow {
    Q_OBJECT
  public:
    // Asks for a colour, preset with the current one; nullopt when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor& current)>;
    // Asks for a texture file; its full path, or nullopt when cancelled.
    using TextureChooser = std::function<std::optional<QString>()>;

    TSurfaceForm(QWidget* mainWindow, Editor& editor, TTexDialog& texDialog);

    int contrastPosition() const;  // TContrast, 0..90
    int opacityPosition() const;   // TOpacity, 0..100
    int glossPosition() const;     // TGloss, 0..255

    // Replace the colour dialog and the texture dialog, for instance by scripted answers.
    void setColorChooser(ColorChooser chooser);
    void setTextureChooser(TextureChooser chooser);

  private:
    void SColorClick();
    void STextureClick();
    void CTexColClick(bool checked);
    // CTexCol is checked exactly while ColorizeTexture is on and enabled exactly while
    // UseTexture is on.
    void showColorizeState();

    Editor& editor_;
    TTexDialog& texDialog_;
    ColorChooser chooseColor_;
    TextureChooser chooseTexture_;
    QSlider* TContrast;
    QSlider* TOpacity;
    QSlider* TGloss;
    SurfacePreview* PaintBox2;
    QToolButton* SColor;
    QToolButton* STexture;
    QCheckBox* CTexCol;
};

}  // namespace quorix
