#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QToolButton>
#include <QWidget>
#include <span>
#include <string_view>

#include "base/color.h"
#include "base/image.h"
#include "render/shape_parameters.h"

class QButtonGroup;
class QHBoxLayout;
class QPainter;
class QPalette;
class QSpacerItem;
class QVBoxLayout;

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
    // Names the window, gives it the application's font and its place (the frame's top-left
    // corner), and returns its column of parts: no margins, no spacing, the window sized to what
    // the column holds, so that longer texts widen it.
    QVBoxLayout* setUp(const QString& name, const QPoint& place);
    // Gives every text its translation in the language now installed, the title included;
    // called by finishSetUp and at each change of language.
    virtual void retranslateUi() = 0;
    // Gives the texts, sizes the window to its parts and its title and declares its type to the
    // window system; called once the parts are in place.
    void finishSetUp();

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Watches the main window's state.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void followState();
    void settleLayout();
    // Widens the window so that the title bar shows the whole title beside its close box.
    void makeRoomForTitle();

    bool shownToUser_ = false;
    QSpacerItem* titleRoom_ = nullptr;
};

// The width a title bar needs for `title` beside a window icon and a close box, in the bold
// face of `font` that window managers use for titles.
int titleBarWidth(const QString& title, const QFont& font);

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

// A panel in a plain colour, as wide as the window: a lowered outer and a raised inner
// one-pixel bevel along its top and bottom edges; its sides run on past the window's edges, so
// they have none.
class BevelPanel : public QWidget {
  public:
    BevelPanel(QWidget* parent, const QString& name);
    // Placed at `geometry`, outside any layout.
    BevelPanel(QWidget* parent, const QString& name, const QRect& geometry);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A flat 31 x 30 picture button with a 24 x 24 picture and its hint as tool tip; it never takes
// the keyboard focus. A checkable one is drawn the same checked or not: its picture tells.
class PictureButton : public QToolButton {
  public:
    PictureButton(QWidget* parent, const QString& name, const QString& hint);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A row of picture buttons without gaps, opaque in the panel colour, sized to its buttons. With
// `exclusive`, its buttons are the choices of one setting: checkable, exactly one checked.
class PictureButtonBar : public QWidget {
  public:
    PictureButtonBar(QWidget* parent, const QString& name, bool exclusive);

    // Adds a button at the right end; `id` is its id in group().
    PictureButton* addButton(const QString& name, const QString& hint, int id);
    QButtonGroup& group() { return *group_; }

  private:
    QHBoxLayout* row_;
    QButtonGroup* group_;
};

// The caption of a parameter's control or of one of its words, as shown: the table's source text
// translated in the context "ShapeParameter".
QString parameterCaption(std::string_view caption);
// The source texts that the tool windows translate with parameterCaption(), written out where
// the translation tools find them; every caption of a row shown in a tool window is among them.
std::span<const char* const> toolWindowParameterCaptions();
// Whether the tool windows show a control for `row`.
bool shownInToolWindow(const ShapeParameterRow& row);

// An object name made of `key` in lower camel case followed by `suffix`: "depth" and "Spinner"
// give "depthSpinner", "area", "inner" and "Button" give "areaInnerButton".
QString controlName(std::string_view key, std::string_view suffix);
QString controlName(std::string_view key, std::string_view word, std::string_view suffix);

}  // namespace quorix
