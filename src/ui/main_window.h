#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/editor.h"
#include "ui/text_dialog.h"
#include "ui/window_session.h"

class QFileDialog;
class QFrame;
class QLabel;

namespace quorix {

class AboutBox;
class Canvas;
class CanvasDrag;
class CanvasView;
class DialogRunner;
class MainActions;
class SettingsStore;
class TShapeForm;
class TSurfaceForm;
class TEffectsForm;
class TTexDialog;
class ToolWindow;
class UserGuideOpener;

// The main window: the document on the canvas, the menus and tool bars of every command
// (MainActions), the drag on the canvas (CanvasDrag), and the persisted session of the whole
// application. It is the Editor's user interface: every modal dialog and message box goes
// through the DialogRunner.
class MainWindow : public QMainWindow, public UserInterface {
    Q_OBJECT
  public:
    // Builds the window, creates the editor and a new grey document, and reads the session from
    // `store`, which must outlive the window.
    MainWindow(SettingsStore& store, DialogRunner& dialogs);
    ~MainWindow() override;

    // The windows created after this one, which the first show, the close, the menu and a render
    // use. They must outlive every use of this window before its writeSession.
    void attachWindows(TTexDialog& texDialog, AboutBox& aboutBox, TShapeForm& shapeForm,
                       TSurfaceForm& surfaceForm);
    // The effects window, created after the others; the same holds for it.
    void attachEffectsWindow(TEffectsForm& effectsForm);

    Editor& editor() { return *editor_; }
    const WindowSession& session() const { return session_; }
    Canvas* canvas() const { return canvas_; }
    CanvasView* canvasView() const { return canvasView_; }
    QLabel* sizeReadout() const { return sizeReadout_; }
    const MainActions& actions() const { return *actions_; }
    // The title that the application shows for itself; follows the caption.
    const QString& applicationTitle() const { return applicationTitle_; }

    // Records the placement and the options and writes the settings store; runs once, at the
    // latest from the destructor. A store that cannot be written is reported in a message box.
    void writeSession();

    // The commands.
    void newPicture(NewBackground which);
    void openDocument();
    void save();
    void saveAs();
    // Writes what was done since the last new picture, open or paste as a recipe.
    void exportRecipe();
    void copy();
    void paste();
    void undo();
    void redo();
    // The text tool: a label from its dialog, centred in the last shape or placed by a click.
    void insertText();
    // An SVG icon at its own size, or a PNG or WebP picture's alpha, placed by a click.
    void openIcon();
    void openMask();
    // The drag of the canvas, which places labels, icons and masks too.
    CanvasDrag& canvasDrag() { return *drag_; }
    void showAbout();
    // Opens the user guide (F1); where it cannot be shown, a message says where it is.
    void showUserGuide();
    // Hands the guide to the browser; a test replaces its program.
    UserGuideOpener& guideOpener() { return *guideOpener_; }
    void toggleShapeWindow();
    void toggleSurfaceWindow();
    void toggleEffectsWindow();
    // Switches every window between Chinese and English at once and stores the choice for the
    // next starts.
    void switchLanguage();
    // Opens the first of the dropped files, as a drop onto the window does.
    void dropFiles(const std::vector<std::string>& paths);
    // While set, every message box's text and cause are also written to standard error, each
    // line after "quorix: " (for the picture named on the command line).
    void setEchoMessagesToStandardError(bool echo) { echoMessages_ = echo; }

    // UserInterface.
    SaveAnswer askSaveChanges() override;
    std::optional<std::string> chooseOpenFile(const std::string& initialFolder) override;
    std::optional<std::string> chooseSaveFile(const std::string& fileName,
                                              const std::string& initialFolder) override;
    std::optional<std::string> chooseRecipeFile(const std::string& fileName,
                                                const std::string& initialFolder) override;
    void tell(Notice notice) override;
    void tellPictureRefused(Notice notice, const Problem& cause) override;
    void reportFailure(Failure failure, const Problem& problem) override;
    std::optional<Image> clipboardImage() override;
    Status setClipboardImage(const Image& image) override;
    std::optional<std::pair<Image, CoveragePlane>> clipboardPicture() override;
    Status setClipboardPicture(const Image& opaque, const std::vector<std::uint8_t>& png) override;
    void showDocumentName(const std::string& displayName) override;

    // The general error report: a failure that escaped everything else, shown with its text.
    void showError(const std::string& text);
    void refreshView(const Rect& changed) override;
    void fitWindowAround(int width, int height) override;

    // The dialogs as the commands set them up, before they are run.
    std::unique_ptr<QFileDialog> makeOpenDialog(const QString& initialFolder);
    std::unique_ptr<QFileDialog> makeSaveDialog(const QString& fileName,
                                                const QString& initialFolder);
    std::unique_ptr<QFileDialog> makeRecipeDialog(const QString& fileName,
                                                  const QString& initialFolder);

    void setVisible(bool visible) override;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // A new language: every text of the window, its menus and tool tips again.
    void changeEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void buildWindow();
    void connectActions();
    // A notice's box, with `cause` beneath its text when not empty.
    void showNotice(Notice notice, const QString& cause);
    // A message box with `text` and, beneath it when not empty, `cause`.
    void showMessageBox(const QString& text, const QString& caption,
                        const QString& cause = QString());
    // Where the guide is, when it cannot be shown.
    void tellWhereTheGuideIs(const QString& text);
    void retranslateUi();
    // Hides a tool window the user sees, or brings back one that is hidden or minimised; its
    // menu item's check mark follows.
    void toggleToolWindow(ToolWindow* window, QAction* item);
    // The first show: the texture dialog's folder, the stored options and tool window places.
    void applySessionOnFirstShow();
    // Records where the tool windows are and whether they are shown, as the window closes.
    void recordToolWindows();
    // Keeps the read-out at the tool panel's right edge.
    void layOutToolPanel();
    // The title's unsaved-changes marker follows the document.
    void showModified();
    // The client size that shows the whole picture of `imageWidth` x `imageHeight` at the zoom.
    QSize clientSizeAround(int imageWidth, int imageHeight);
    void readSession();

    // Outer bounds (frame included) for the window, applied as soon as the frame is known.
    void setOuterBounds(QPoint position, QSize size);
    void followFrame();

    // Has the next click on the canvas draw `step` there.
    void placeByClick(const OutlineStep& step);
    // The file of an icon or mask from the open dialog; nullopt when it was cancelled.
    std::optional<std::string> chooseOutlineFile(const QString& title, const QString& filter);

    // Runs a command; a failure that escapes it is shown with its text.
    template <class Command>
    void guarded(Command&& command);

    SettingsStore& store_;
    DialogRunner& dialogs_;
    std::unique_ptr<Editor> editor_;

    WindowSession session_;
    bool firstShowPending_ = false;
    bool echoMessages_ = false;
    bool sessionWritten_ = false;
    QString applicationTitle_;

    // The frame's extra width and height as last seen, and an outer size still to be applied.
    QSize frameExtras_;
    std::optional<QSize> pendingOuterSize_;
    QSize requestedClientSize_;
    // Whether the shape and surface windows are to be shown once the main window is.
    std::optional<std::pair<bool, bool>> toolWindowsToShow_;

    TTexDialog* texDialog_ = nullptr;
    AboutBox* aboutBox_ = nullptr;
    TShapeForm* shapeForm_ = nullptr;
    TSurfaceForm* surfaceForm_ = nullptr;
    TEffectsForm* effectsForm_ = nullptr;
    // Whether the effects window is to be shown once the main window is.
    std::optional<bool> effectsWindowToShow_;

    QWidget* toolPanel_ = nullptr;
    QFrame* toolPanelBevel_ = nullptr;
    QLabel* sizeReadout_ = nullptr;
    CanvasView* canvasView_ = nullptr;
    Canvas* canvas_ = nullptr;
    MainActions* actions_ = nullptr;
    CanvasDrag* drag_ = nullptr;
    // The text tool's last choice, offered again.
    TextChoice lastText_;
    UserGuideOpener* guideOpener_ = nullptr;
};

}  // namespace quorix
