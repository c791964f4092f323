#pragma once

#include <QObject>
#include <vector>

#include "app/editor.h"
#include "ui/canvas_zoom.h"

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

namespace quorix {

// Every action of the main window, each serving its menu item and, where it has one, its tool
// button; the menus, the tool bars and the enabled states derived from the command states. The
// actions belong to the window; the window connects them to its commands.
class MainActions : public QObject {
    Q_OBJECT
  public:
    // Builds every action and the menus of `window`'s menu bar.
    explicit MainActions(QMainWindow& window);

    // Builds the file, edit and redo tool bars on `panel`, at their fixed places.
    void addToolBars(QWidget& panel);

    // Sets the enabled state of every action from the command states.
    void updateActions(const CommandStates& states);
    // Zooming in stops at the last step, out at the first; actual size is there at 100 %.
    void updateZoomActions(CanvasZoom zoom);

    // Gives every menu, menu item and tool tip its text in the language now installed.
    void retranslateUi();

    // File menu.
    QAction* newGrayAction = nullptr;
    QAction* newBlackAction = nullptr;
    QAction* newWhiteAction = nullptr;
    QAction* newSurfaceColorAction = nullptr;
    QAction* openAction = nullptr;
    QAction* saveAction = nullptr;
    QAction* saveAsAction = nullptr;
    QAction* exportRecipeAction = nullptr;
    QAction* backgroundBorderAction = nullptr;  // checked: the export keeps the background border
    QAction* transparentAction = nullptr;       // PNG and WebP saves and copies with alpha
    QAction* quitAction = nullptr;              // closes the main window, which ends the program
    // Edit menu.
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;
    QAction* undoAction = nullptr;
    QAction* redoAction = nullptr;
    QAction* insertTextAction = nullptr;  // the text tool
    QAction* openIconAction = nullptr;    // an SVG icon lit as a shape
    QAction* openMaskAction = nullptr;    // a picture's alpha lit as a shape
    // View menu.
    QAction* zoomInAction = nullptr;
    QAction* zoomOutAction = nullptr;
    QAction* actualSizeAction = nullptr;
    QAction* fitToWindowAction = nullptr;
    QAction* pixelGridAction = nullptr;  // checked: lines between magnified pixels
    // Settings menu.
    QAction* shapeWindowAction = nullptr;    // checked while the shape window is shown
    QAction* surfaceWindowAction = nullptr;  // checked while the surface window is shown
    QAction* effectsWindowAction = nullptr;  // checked while the effects window is shown
    QAction* antiAliasAction = nullptr;
    QAction* livePreviewAction = nullptr;  // the live preview while dragging
    QAction* englishAction = nullptr;      // checked: the stored choice is English
    // Help menu.
    QAction* userGuideAction = nullptr;
    QAction* aboutAction = nullptr;
    // The tool button's own action: a new picture on grey.
    QAction* newButtonAction = nullptr;

  private:
    // An action or menu with the untranslated source of its text.
    struct Caption {
        QAction* action;
        const char* source;
    };
    struct MenuCaption {
        QMenu* menu;
        const char* source;
    };
    std::vector<Caption> captions_;
    std::vector<Caption> toolTips_;
    std::vector<MenuCaption> menus_;
};

}  // namespace quorix
