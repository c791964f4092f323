#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include "base/color.h"
#include "base/image.h"

class QPainter;
class QPalette;
class QToolButton;

namespace quorix {

// Pieces shared by the shape and surface windows, the texture dialog and the about box.

// Red 204, green 187, blue 170: the bevelled panels behind the picture buttons and the logo.
QColor toolPanelColor();

// A small tool window with only a close box.
Qt::WindowFlags toolWindowFlags();

// A tool window on top of the main window (`mainWindow`, its parent), with toolWindowFlags();
// its close box hides it. It tells when the user can see it: shown and not minimised, except
// that a window minimised together with its main window still counts as seen, since it comes
// back with it. Some window managers minimise tool windows on their own; such a window is then
// not seen.
class ToolWindow : public QWidget {
    Q_OBJECT
  public:
    explicit ToolWindow(QWidget* mainWindow);

    bool shownToUser() const { return shownToUser_; }
    // Shows the window, restored if it was minimised, on top of the main window.
    void bringBack();

  signals:
    // Emitted when shownToUser() changes: a show or hide by the program or the close box, a
    // minimise or restore by the window system.
    void visibilityChanged(bool shownToUser);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Watches the main window's state.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followState();

    bool shownToUser_ = false;
};

// Asks an X11 window manager for a close box alone: the window is declared a tool bar torn off
// the main window (besides a utility window), the type for which window managers offer neither
// minimise nor maximise; it then goes and comes back with the main window. Called in the tool
// window's constructor; does nothing on other platforms.
void declareToolWindowType(QWidget& window);

QColor toQColor(ColorWord color);
ColorWord toColorWord(const QColor& color);

// The two-pixel sunken frame over a width x height area: shadow and highlight outside, black
// and button face inside. Each of the four polylines includes its start pixel and excludes its
// end pixel:
//   shadow    (0, h-1) -> (0, 0) -> (w-1, 0)
//   highlight (w-1, 0) -> (w-1, h-1) -> (0, h-1)
//   black     (1, h-2) -> (1, 1) -> (w-2, 1)
//   face      (w-2, 1) -> (w-2, h-2) -> (1, h-2)
void drawSunkenFrame(QPainter& painter, int width, int height, const QPalette& palette);

// A panel in a plain colour with a lowered outer and a raised inner one-pixel bevel.
class BevelPanel : public QWidget {
  public:
    BevelPanel(QWidget* parent, const QString& name, const QRect& geometry);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row of flat 31 x 30 picture buttons, opaque in the panel colour, at `geometry` in `panel`.
QWidget* makeToolBar(QWidget* panel, const QString& name, const QRect& geometry);

// A flat picture button with a 24 x 24 picture and its hint as tool tip, placed as button
// number `slot` (0 at the left) of `toolBar`; never takes the keyboard focus.
QToolButton* makePictureButton(QWidget* toolBar, const QString& name, const QString& hint,
                               int slot);

}  // namespace quorix
