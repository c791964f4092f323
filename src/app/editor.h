#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/recipe_journal.h"
#include "app/shape_preview.h"
#include "app/user_interface.h"
#include "base/color.h"
#include "base/image.h"
#include "base/rect.h"
#include "base/status.h"
#include "codecs/picture_file.h"
#include "document/document.h"
#include "outline/outline_mask.h"
#include "recipe/steps.h"
#include "render/render_settings.h"
#include "render/shape_parameters.h"
#include "render/undo_history.h"
#include "texture/texture_store.h"

namespace quorix {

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

    // The render of a shape whose outline is a coverage mask (a label, an icon, a picture's
    // alpha), lit with the shape's parameters as renderDrag lights a rectangle: the parameters
    // captured first, the shape's own colour, one undo step, the document marked modified and
    // the changed rectangle repainted. A texture anchored at the shape has its texel (0, 0) on
    // the mask's top-left pixel. The undo record describes the mask's box as an outline; the
    // recipe journal records nothing (drawOutline records the step). A failure changes nothing
    // and is reported.
    Status renderOutline(const ShapeParameters& parameters, const OutlineMask& mask);

    // Draws a label, icon or mask step (its file names absolute) with `parameters`, as
    // renderOutline draws a mask: a placement in the content centres in the content of the
    // newest rectangle shape that can be undone. The undo record describes the mask's box and
    // the recipe journal keeps the step. A failure (a font that is not installed, a file that
    // cannot be read, out of memory) is reported and changes nothing.
    Status drawOutline(OutlineStep step, const ShapeParameters& parameters);
    // The live preview of drawOutline, shaded over a scratch copy as previewDrag shades a drag;
    // reports nothing.
    Status previewOutline(const OutlineStep& step, const ShapeParameters& parameters);
    // The content of the newest rectangle shape that can be undone, where a placement in the
    // content goes; empty when there is none or it has no content.
    Rect contentToCentreIn() const;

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
    // A render of one step with the shape's parameters captured first: a texture anchored at
    // the shape rolled so that its texel (0, 0) lies on (textureLeft, textureTop), `render`
    // given the shape's settings and that texture, then the step described, the document
    // marked modified and the changed rectangle repainted. A failure is reported.
    Status renderStep(const ShapeParameters& parameters, int textureLeft, int textureTop,
                      const DrawnShape& described,
                      const std::function<Status(const RenderSettings&, const Image*)>& render);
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
