#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/recipe_journal.h"
#include "app/shape_preview.h"
#include "base/color.h"
#include "base/image.h"
#include "base/rect.h"
#include "base/status.h"
#include "codecs/picture_file.h"
#include "document/document.h"
#include "render/render_settings.h"
#include "render/shape_parameters.h"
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

// What a command tells the user; each front end chooses its own words for it.
enum class Notice {
    NotAValidImage,       // an opened or dropped bitmap file holds no picture that can be read
    NotAValidPng,         // the same for a file named as a PNG
    NotAValidJpeg,        // the same for a file named as a JPEG
    ClipboardHasNoImage,  // paste found no picture on the clipboard
    NothingToSave,        // save or save as on a picture without content
    NothingToCopy,        // copy of a picture without content
};

// Which command failed, and how. The Problem reported with it says why, as data: the file and
// the system's error code, the sizes and limits involved.
enum class Failure {
    OutOfMemory,      // the picture's memory could not be had; nothing changed
    WriteFailed,      // a file could not be written; an existing file is as it was
    TextureNotRead,   // a texture file could not be read; the texture is as it was. The
                      // problem names the file.
    ShapeNotDrawn,    // a shape could not be drawn; the picture is as it was
    ClipboardFailed,  // the clipboard refused the picture; the problem's detail is its reason
    PictureTooLarge,  // the picture's document would go over the bound of an image
    OverMemoryLimit,  // the process's memory budget cannot hold the picture
    UnknownFormat,    // a save name ends in no extension of a format; the problem names it
    Unexpected,       // anything else that escaped a command; the detail is what it said

    // A recipe cannot describe what was done; nothing was written.
    RecipeTextureWithoutFile,  // a texture in use was not read from a file
    RecipeNameNotText,         // a file name is not UTF-8 text; the problem names it
    RecipeShapeOutOfRange,     // a shape lies beyond the coordinates a recipe holds
    RecipeTooLarge,            // the recipe would be longer than a recipe may be
    RecipeNameNotJson,         // a recipe's name does not end in .json; the problem names it
    RecipeIncomplete,          // a step could not be kept; the problem's detail says which
};

// Everything the command sequences ask of or tell the user. The window layer and the
// command-line renderer implement it; tests script it. It reports intents, never words.
class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // Whether to save the changes before they are lost: Yes, No or Cancel.
    virtual SaveAnswer askSaveChanges() = 0;
    // A document file to open, starting in `initialFolder`; nullopt when cancelled.
    virtual std::optional<std::string> chooseOpenFile(const std::string& initialFolder) = 0;
    // A file to save the document to, proposed as `fileName` in `initialFolder`; confirms before
    // overwriting; nullopt when cancelled.
    virtual std::optional<std::string> chooseSaveFile(const std::string& fileName,
                                                      const std::string& initialFolder) = 0;
    virtual void tell(Notice notice) = 0;
    virtual void reportFailure(Failure failure, const Problem& problem) = 0;
    // The clipboard's bitmap, or nullopt when it holds none.
    virtual std::optional<Image> clipboardImage() = 0;
    virtual Status setClipboardImage(const Image& image) = 0;
    // The clipboard's picture with its alpha (empty when every pixel is opaque). By default the
    // bitmap of clipboardImage, opaque.
    virtual std::optional<std::pair<Image, CoveragePlane>> clipboardPicture();
    // Puts the opaque picture and, beside it, the transparent export encoded as PNG with alpha
    // on the clipboard. By default the opaque picture alone.
    virtual Status setClipboardPicture(const Image& opaque, const std::vector<std::uint8_t>& png);
    // A recipe file to write, proposed as `fileName` in `initialFolder`; confirms before
    // overwriting; nullopt when cancelled. By default nothing is chosen.
    virtual std::optional<std::string> chooseRecipeFile(const std::string& fileName,
                                                        const std::string& initialFolder);
    // The document's display name changed ("New.bmp", the file's name).
    virtual void showDocumentName(const std::string& displayName) = 0;
    // Repaint the document; `changed` is the document rectangle that changed (the whole image
    // when the image was replaced or resized).
    virtual void refreshView(const Rect& changed) = 0;
    // Resize the view around a document image of this size, unless it is maximised.
    virtual void fitWindowAround(int width, int height) = 0;
};

// The background colours of the New command's controls.
enum class NewBackground { Gray, Black, White, Surface };

// The application's state and its command sequences, independent of any window system. Every
// change of state goes through these commands; the views are read-only.
class Editor {
  public:
    explicit Editor(UserInterface& ui);
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    const Document& document() const { return document_; }
    const RenderSettings& settings() const { return settings_; }
    const TextureStore& textures() const { return textures_; }
    const UndoHistory& undoHistory() const { return undo_; }
    CommandStates commandStates() const { return commandStatesFor(document_, undo_); }

    // Export with the one-pixel background border where needed.
    bool backgroundBorder() const { return backgroundBorder_; }
    void setBackgroundBorder(bool on) { backgroundBorder_ = on; }
    // Folder of document files, with trailing separator, or empty; persisted between runs.
    const std::string& dataFolder() const { return dataFolder_; }
    void setDataFolder(std::string folder) { dataFolder_ = std::move(folder); }
    // Folder of the last chosen texture file, or empty; persisted between runs.
    const std::string& textureFolder() const { return textureFolder_; }
    void setTextureFolder(std::string folder) { textureFolder_ = std::move(folder); }
    // PNG and WebP saves and copies carry the transparent export (coverage as alpha).
    bool transparent() const { return transparent_; }
    void setTransparent(bool on) { transparent_ = on; }

    // The colour that the New command gives for a control.
    ColorWord newBackgroundColor(NewBackground which) const;

    // Commands. Each asks the user through the interface as its sequence says; a cancel leaves
    // everything as it was.
    void newPicture(NewBackground which);
    // The new picture's work after the save prompt, with any background colour: an empty
    // document and no undo history.
    void newDocument(ColorWord background);
    // Opens a document file chosen in the open dialog; the dialog's folder is remembered.
    void open();
    // Opens the document file `path` (a dropped file, a recipe's file). True when it became the
    // document.
    bool open(const std::string& path);
    void paste();
    void save();
    // Saves under a name chosen in the save dialog. True when the document was written.
    bool saveAs();
    // Saves to `path`, which becomes the document's file. True when the document was written.
    bool saveAs(const std::string& path);
    void copy();
    void undo();
    // Does the newest undone step again.
    void redo();
    // Writes what was done since the last new picture, open or paste as a recipe, under a name
    // chosen in the recipe dialog. True when the recipe was written.
    bool exportRecipe();
    // The same to `path`, which must end in ".json" (any letter case). A pasted picture is written
    // beside it as "<recipe name>-pasted.png" (or, when that name holds another file,
    // "-pasted-2.png", "-pasted-3.png", ...); a file that already holds exactly that picture is
    // used as it is. Refusals and failures are reported and leave every file as it was.
    bool exportRecipe(const std::string& path);
    // The journal the recipe is written from.
    const RecipeJournal& journal() const { return journal_; }

    // Offers to save unsaved changes: true when the document may be closed or replaced.
    bool mayClose();

    // The render of a finished drag, from press to release point in document coordinates, with
    // the shape's parameters captured first: the one command that draws a shape, for the window
    // and for recipes. A texture anchored at the shape has its texel (0, 0) on the outline's
    // top-left corner. Marks the document modified and repaints the changed rectangle. A
    // failure (out of memory, too large) changes nothing and is reported.
    Status renderDrag(const ShapeParameters& parameters, int x1, int y1, int x2, int y2);

    // The live preview of a drag still in progress: the shape renderDrag would draw for the same
    // parameters and points, shaded over a scratch copy of the block it changes. Changes neither
    // the document nor the history nor the settings, and reports nothing: a failure leaves
    // nothing shown and is returned.
    Status previewDrag(const ShapeParameters& parameters, int x1, int y1, int x2, int y2);
    const ShapePreview& preview() const { return preview_; }
    // Ends the preview and gives its memory back; called before the release renders, so that
    // the memory budget is the same as without a preview.
    void endPreview() { preview_.clear(); }

    // The shape the newest step that can be undone drew, or nullptr when there is none.
    const DrawnShape* newestShape() const { return undo_.NewestShape(); }

    // Makes `loaded` the document, centred, with the background from its corners, keeping the
    // document's names.
    void placeImage(Image loaded);
    // The same for a picture with alpha (0..255 per pixel, the picture's size): the alpha becomes
    // the coverage, the colours are laid over the current background colour, which stays.
    void placePicture(Image loaded, CoveragePlane alpha);

    // The used part of the document, with a background frame when the border option asks for
    // one. Requires UsedRect to have content.
    Image exportBitmap() const;

    // Writes the picture exportBitmap would give straight from the document, as an uncompressed
    // 24-bit BMP, a PNG or a lossless WebP; with the transparent option, PNG and WebP carry the
    // transparent export (8-bit RGBA). Requires UsedRect to have content. A failure leaves an
    // existing file as it was.
    Status writeExportFile(const std::string& path, ExportFormat format) const;

    // The transparent export encoded as PNG with alpha. Requires UsedRect to have content.
    Status encodeTransparentPng(std::vector<std::uint8_t>& bytes) const;

    // Texture commands of the surface window. A file that cannot be read is reported.
    Status loadTexture(const std::string& fileName);
    // Makes a picture already in memory the texture, as a successful load does; it must not be
    // empty.
    void placeTexture(Image image);
    // Running out of memory is reported and changes nothing.
    void setColorizeTexture(bool on);
    void setSurfaceColor(ColorWord color);

  private:
    bool readPicture(const std::string& path);
    // Builds the centred document image first, so that a failure changes nothing.
    // `loaded` and `alpha` are left as they were, for the journal to keep.
    bool importImage(const Image& loaded, const CoveragePlane& alpha, std::string fileName,
                     std::string displayName);
    // Places a picture from memory and starts the journal with it.
    void placeFromMemory(Image loaded, CoveragePlane alpha, std::string fileName,
                         std::string displayName);
    // A save name that says no format is reported; true when it was.
    bool refuseUnknownFormat(const std::string& path);
    bool refuseEmptyExport(Notice notice);
    bool write(const std::string& path);
    Rect wholeImage() const;
    // After an undo, a redo or a render: the view takes `changed` (document coordinates), or the
    // whole image when the step grew or shrank it from `widthBefore` x `heightBefore`.
    void refreshAfterStep(int widthBefore, int heightBefore, const Rect& changed);

    UserInterface& ui_;
    Document document_;
    RenderSettings settings_;
    TextureStore textures_{settings_};
    UndoHistory undo_;
    ShapePreview preview_;
    RecipeJournal journal_;
    bool backgroundBorder_ = true;
    std::string dataFolder_;
    std::string textureFolder_;
    bool transparent_ = false;
};

}  // namespace quorix
