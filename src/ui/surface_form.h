#pragma once

#include <QWidget>

#include "app/editor.h"

namespace quorix {

class TTexDialog;

// The surface settings window "表面": contrast, opacity and gloss track bars, the surface colour
// or texture with its preview, and the colorize switch.
class TSurfaceForm : public QWidget {
    Q_OBJECT
public:
    TSurfaceForm(QWidget* mainWindow, Editor& editor, TTexDialog& texDialog);

    int contrastPosition() const;  // TContrast, 0..90
    int opacityPosition() const;   // TOpacity, 0..100
    int glossPosition() const;     // TGloss, 0..255

signals:
    void visibilityChanged(bool visible);

private:
    Editor& editor_;
    TTexDialog& texDialog_;
};

}  // namespace quorix
