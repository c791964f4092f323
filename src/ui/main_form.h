#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/adjustments.h"
#include "app/editor.h"

class QAction;
class QFileDialog;
class QFrame;
class QLabel;
class QKeyEvent;
class QMenu;
class QTimer;
class QToolBar;

namespace quorix {

class DialogRunner;
class SettingsStore;
class TAboutBox;
class TPaintBox;
class TShapeForm;
class TSurfaceForm;
class TTexDialog;
class ToolWindow;

// The main window: the document on the canvas, the rubber band and read-out of a drag, the
// menus and tool bars of every command, and the persisted settings of the whole application.
// It is the Editor's user interface: every modal dialog and message box goes through the
// DialogRunner.
class TMainForm : public QMainWindow, public UserInterface {
    Q_OBJECT
  public:
    // Runs FormCreate: builds the window, creates the editor and a new grey document, and reads
    // the settings from `store`, which must outlive the window.
    TMainForm(SettingsStore& store, DialogRunner& dialogs);
    ~TMainForm() override;

    // The windows created after this one, which the first show, the close, the menu and a render
    // use. They must outlive every use of this window before its FormDestroy.
    void attachWindows(TTexDialog& texDialog, TAboutBox& aboutBox, TShapeForm& shapeForm,
                       TSurfaceForm& surfaceForm);

    Editor& editor() { return *editor_; }
    const Adjustments& adjustments() const { return Adjustments_; }
    TPaintBox* paintBox() const { return PaintBox1; }
    QLabel* readOut() const { return xy; }
    // The title that the application shows for itself; follows the caption.
    const QString& applicationTitle() const { return applicationTitle_; }

    // Records the placement and the options and writes the settings store; runs once, at the
    // latest from the destructor. A store that cannot be written is reported in a message box.
    void FormDestroy();

    // The commands.
    void NewClick(NewBackground which);
    void OpenClick();
    void SaveClick();
    void SaveAsClick();
    // Writes what was done since the last new picture, open or paste as a recipe.
    void ExportRecipeClick();
    void CopyClick();
    void PasteClick();
    void UndoClick();
    void RedoClick();
    void AboutClick();
    // Opens the user guide (F1).
    void HelpClick();
    void ShapeSettings1Click();
    void SurfaceSettings1Click();
    // Switches the language of the windows between Chinese and English from the next start.
    void EnglishClick();
    // Opens the first of the dropped files, as a drop onto the window does.
    void dropFiles(const std::vector<std::string>& paths);

    // Sets the enabled state of every action from the command states.
    void updateActions(const CommandStates& states);

    // UserInterface.
    SaveAnswer askSaveChanges() override;
    std::optional<std::string> chooseOpenFile(const std::string& initialFolder) override;
    std::optional<std::string> chooseSaveFile(const std::string& fileName,
                                              const std::string& initialFolder) override;
    std::optional<std::string> chooseRecipeFile(const std::string& fileName,
                                                const std::string& initialFolder) override;
    void tell(Notice notice) override;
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Escape during a drag with the live preview goes back to the rubber band.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void FormCreate();
    void showMessageBox(const QString& text, const QString& caption);
    // Hides a tool window the user sees, or brings back one that is hidden or minimised; its
    // menu item's check mark follows.
    void toggleToolWindow(ToolWindow* window, QAction* item);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FormResize();
    void readSettings();
    void createMenus();
    void createToolBars();
    void PaintBox1MouseDown(QPoint point);
    void PaintBox1MouseMove(QPoint point);
    void PaintBox1MouseUp(QPoint point);
    // The live preview: the timer that coalesces the moves of a drag, one render per turn of
    // the event loop at most; the render of the latest rectangle; the end of the preview, back
    // to the band when `toBand` (Escape, a failure) or to nothing.
    void setUpPreview();
    void showPreviewFrame();
    void endPreview(bool toBand);
    ShapeParameters controlPositions() const;

    // Outer bounds (frame included) for the window, applied as soon as the frame is known.
    void setOuterBounds(QPoint position, QSize size);
    void followFrame();

    // Runs a command; a failure that escapes it is shown with its text.
    template <class Command>
    void guarded(Command&& command);

    SettingsStore& store_;
    DialogRunner& dialogs_;
    std::unique_ptr<Editor> editor_;

    Adjustments Adjustments_;
    bool FirstShow = false;
    bool destroyed_ = false;
    QString applicationTitle_;

    QPoint DragStart;
    QPoint DragEnd;
    bool RubberBandVisible = false;
    // The drag shows the live preview instead of the band; the end point of the rectangle it
    // shows, once one is shown; whether the drag has moved since its press.
    bool previewing_ = false;
    std::optional<QPoint> previewEnd_;
    bool dragMoved_ = false;
    QTimer* previewTimer_ = nullptr;

    // The frame's extra width and height as last seen, and an outer size still to be applied.
    QSize frameExtras_;
    std::optional<QSize> pendingOuterSize_;
    QSize requestedClientSize_;
    // Whether the shape and surface windows are to be shown once the main window is.
    std::optional<std::pair<bool, bool>> toolWindowsToShow_;

    TTexDialog* texDialog_ = nullptr;
    TAboutBox* aboutBox_ = nullptr;
    TShapeForm* shapeForm_ = nullptr;
    TSurfaceForm* surfaceForm_ = nullptr;

    QWidget* toolPanel = nullptr;
    QFrame* toolPanelBevel = nullptr;
    QToolBar* fileBar = nullptr;
    QToolBar* editBar = nullptr;
    QToolBar* redoBar = nullptr;
    QLabel* xy = nullptr;
    TPaintBox* PaintBox1 = nullptr;

    QAction* NewGray = nullptr;
    QAction* NewBlack = nullptr;
    QAction* NewWhite = nullptr;
    QAction* NewSurface = nullptr;
    QAction* MOpen = nullptr;
    QAction* MSave = nullptr;
    QAction* MSaveAs = nullptr;
    QAction* MExportRecipe = nullptr;
    QAction* BackSave = nullptr;
    QAction* Transparent = nullptr;              // PNG and WebP saves and copies with alpha
    ExportFormat saveType_ = ExportFormat::Bmp;  // offered first by Save As; the last one used
    QAction* MCopy = nullptr;
    QAction* MPaste = nullptr;
    QAction* MUndo = nullptr;
    QAction* MRedo = nullptr;
    QAction* ShapeSettings1 = nullptr;
    QAction* SurfaceSettings1 = nullptr;
    QAction* MAA = nullptr;
    QAction* MLivePreview = nullptr;  // the live preview while dragging; persisted
    QAction* MEnglish = nullptr;
    QAction* Contents1 = nullptr;
    QAction* AboutQuorix1 = nullptr;
    QAction* New = nullptr;  // the tool button's own action: grey background
};

}  // namespace quorix
