#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/color.h"
#include "base/image.h"
#include "base/rect.h"
#include "base/status.h"
#include "document/document.h"
#include "render/render_settings.h"
#include "render/undo_history.h"
#include "texture/texture_store.h"

namespace quorix {

enum class SaveAnswer { Yes, No, Cancel };

// The enabled states of the commands that depend on the document. Save As follows Save; a menu
// item and its tool button always share one state.
struct CommandStates {
    bool undo = false;
    bool save = false;  // Save, Save As
    bool copy = false;
    bool redo = false;
    friend constexpr bool operator==(const CommandStates&, const CommandStates&) = default;
};

// The states of the commands, derived from the document and the undo history alone: Undo and
// Redo while there is a step to take back or do again; Save and Copy while the picture has
// content, and also right after a step that drew outside the picture, so that they then explain
// that the picture is empty.
CommandStates commandStatesFor(const Document& document, const UndoHistory& history);

// Everything the command sequences ask of or show to the user. The window layer implements it;
// tests script it.
class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // The save prompt "保存更改吗？ " with Yes, No and Cancel (Yes default), caption "Quorix".
    virtual SaveAnswer askSaveChanges() = 0;
    // The open dialog for documents; nullopt when cancelled.
    virtual std::optional<std::string> chooseOpenFile(const std::string& initialFolder) = 0;
    // The save dialog, preset with a file name and folder; asks before overwriting; nullopt when
    // cancelled.
    virtual std::optional<std::string> chooseSaveFile(const std::string& fileName,
                                                      const std::string& initialFolder) = 0;
    // A message box with one OK button and the error icon.
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;
    // The general error report: a failure that escaped a command, shown with its text.
    virtual void showError(const std::string& text) = 0;
    // The clipboard's bitmap, or nullopt when it holds none.
    virtual std::optional<Image> clipboardImage() = 0;
    virtual Status setClipboardImage(const Image& image) = 0;
    // The caption of the main window and the application title.
    virtual void showCaption(const std::string& caption) = 0;
    // Repaint the canvas; `changed` is the document rectangle that changed (the whole image
    // when the image was replaced or resized).
    virtual void refreshView(const Rect& changed) = 0;
    // Resize the main window around a document image of this size, unless it is maximised.
    virtual void fitWindowAround(int width, int height) = 0;
};

enum class ExportFormat { Bmp, Png };

// The background colours of the New command's controls.
enum class NewBackground { Gray, Black, White, Surface };

// The application's state and its command sequences, independent of any window system.
class Editor {
  public:
    explicit Editor(UserInterface& ui);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Document& document() { return document_; }
    const Document& document() const { return document_; }
    RenderSettings& settings() { return settings_; }
    const RenderSettings& settings() const { return settings_; }
    TextureStore& textures() { return textures_; }
    const TextureStore& textures() const { return textures_; }
    UndoHistory& undoHistory() { return undo_; }
    const UndoHistory& undoHistory() const { return undo_; }
    CommandStates commandStates() const { return commandStatesFor(document_, undo_); }

    // Options and folders persisted between runs.
    bool BackSave = true;    // export with the one-pixel background border where needed
    std::string DataFolder;  // folder of document files, with trailing separator, or empty
    std::string TexFolder;   // folder of the last chosen texture file, or empty

    // "New.bmp - Quorix" style caption for the current document.
    std::string caption() const;

    // The colour that the New command gives for a control.
    ColorWord newBackgroundColor(NewBackground which) const;

    // Commands. Each asks the user through the interface as its sequence says; a cancel leaves
    // everything as it was.
    void NewClick(NewBackground which);
    // The New command's work after the save prompt, with any background colour: an empty
    // document, no undo history, the document commands disabled.
    void newDocument(ColorWord background);
    void OpenClick();
    void DropFiles(const std::vector<std::string>& paths);
    void PasteClick();
    void SaveClick();
    void SaveAsClick();
    bool SaveAsDialog();
    void CopyClick();
    void UndoClick();
    // Does the newest undone step again.
    void RedoClick();
    void BackSaveClick() { BackSave = !BackSave; }
    bool QuerySave();
    // The close request of the main window: true when it may close.
    bool FormCloseQuery() { return QuerySave(); }

    // The render of a finished drag, from press to release point in document coordinates, with
    // the controls' positions captured first. Enables Undo, Save and Copy, marks the document
    // modified and repaints the changed rectangle. A failure (out of memory, too large) changes
    // nothing and is reported through showError.
    Status renderDrag(const ControlPositions& controls, int x1, int y1, int x2, int y2);

    // Makes `loaded` the document, centred, with the background from its corners. The caller has
    // set FileName and DisplayName.
    void PlaceLoadedImage(Image loaded);

    // The used part of the document, with a background frame when BackSave asks for one.
    // Requires UsedRect to have content.
    Image BuildExportBitmap() const;

    // Writes the picture BuildExportBitmap would give straight from the document, without a
    // copy of it in memory, as an uncompressed 24-bit BMP or a PNG. Requires UsedRect to have
    // content. A failure leaves an existing file as it was.
    Status writeExportFile(const std::string& path, ExportFormat format) const;

    // Texture commands of the surface window; failures are reported through showError.
    Status loadTexture(const std::string& fileName);
    void setColorizeTexture(bool on) { textures_.SetColorizeTexture(on); }
    void setSurfaceColor(ColorWord color) { textures_.SetSurfaceColor(color); }

  private:
    // Builds the centred document image first, so that a failure changes nothing.
    void importImage(Image loaded, std::string fileName, std::string displayName);
    Status writeExport(const std::string& path);
    bool refuseEmptyExport(const std::string& caption);
    void showDocumentName();
    Rect wholeImage() const;

    UserInterface& ui_;
    Document document_;
    RenderSettings settings_;
    TextureStore textures_{settings_};
    UndoHistory undo_;
};

}  // namespace quorix
