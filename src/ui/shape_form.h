#pragma once

#include <QWidget>

#include "render/render_settings.h"

namespace quorix {

// The shape settings window "外形": depth and corner radius spinners and the picture buttons of
// the area mode, relief and edge profile. A tool window on top of the main window; its close box
// hides it.
class TShapeForm : public QWidget {
    Q_OBJECT
public:
    // The buttons write InnerArea, OuterArea, Relief and Arced of `settings` directly on a click.
    TShapeForm(QWidget* mainWindow, RenderSettings& settings);

    int depthPosition() const;         // position of SDepth, 0..999
    int cornerRadiusPosition() const;  // position of SRounded, 0..999

signals:
    void visibilityChanged(bool visible);

private:
    RenderSettings& settings_;
};

}  // namespace quorix
