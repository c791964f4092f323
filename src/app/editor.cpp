/*
 * Editor joins the document, the undo history, the recipe journal, the texture store, the preview
 * and the user interface. Opening, pasting and placing a picture all end in importImage, which
 * builds a centred work bitmap and coverage plane, clears the history and, on success, lets the
 * caller start a new journal. Saving and copying read rows through an export layout; the
 * transparent form builds the whole BGRA picture first. Drags and outlines go through renderStep,
 * which captures the settings, may roll the texture onto the shape, renders into the document and
 * history, then updates the journal and the view. Failures are reported through ui_, and caught
 * allocation failures become problem reports.
 */
#include "app/editor.h"

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "app/outline_steps.h"
#include "app/recipe_export.h"
#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "codecs/bmp.h"
#include "codecs/file_io.h"
#include "codecs/png.h"
#include "codecs/webp.h"
#include "document/export.h"
#include "document/transparent_export.h"
#include "outline/lit_outline.h"
#include "render/rasteriser.h"
#include "texture/rolled_texture.h"

namespace quorix {

namespace {

// A picture too large for its document: its size and the document's.
Problem pictureTooLarge(int width, int height, int documentWidth, int documentHeight) {
    // The report carries both the picture's size and the larger document size it would need, with
    // the byte bound it exceeds.
    Problem problem = problemOf(ProblemKind::PictureTooLarge);
    problem.width = width;
    problem.height = height;
    problem.documentWidth = documentWidth;
    problem.documentHeight = documentHeight;
    problem.limit = kMaxImageBytes;
    return problem;
}

// Bitmap has no notice of its own and falls through to the generic invalid-picture notice.
Notice notValidNotice(PictureKind kind) {
    switch (kind) {
        case PictureKind::Png:
            return Notice::NotAValidPng;
        case PictureKind::Jpeg:
            return Notice::NotAValidJpeg;
        case PictureKind::Webp:
            return Notice::NotAValidWebp;
        case PictureKind::Bitmap:
            break;
    }
    return Notice::NotAValidImage;
}

// The whole transparent export of `layout` (transparentExport); a failure for want of memory
// leaves `picture` as it was.
Status makeTransparentExport(const Document& document, const ExportLayout& layout,
                             PictureBytes& picture) {
    // A budget overrun keeps its own details through overMemoryLimit; a plain bad_alloc becomes
    // the generic out-of-memory problem.
    try {
        picture = transparentExport(document, layout);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
    return Status::success();
}

}  // namespace

CommandStates commandStatesFor(const Document& document, const UndoHistory& history) {
    // True when the history has steps and none is undone. For example, one shape drawn then undone
    // gives UndoCount 0 and RedoCount 1, so export depends on UsedRect alone.
    const bool newestStepIsDone = history.UndoCount() > 0 && history.RedoCount() == 0;
    const bool exportable = document.UsedRect.hasContent() || newestStepIsDone;
    return {.undo = history.UndoCount() > 0,
            .save = exportable,
            .copy = exportable,
            .redo = history.RedoCount() > 0};
}

// Calls NewPicture directly rather than newDocument, so no history clear, journal start or view
// refresh happens during construction.
Editor::Editor(UserInterface& ui) : ui_(ui) {
    NewPicture(document_, makeColor(128, 128, 128));
}

ColorWord Editor::newBackgroundColor(NewBackground which) const {
    switch (which) {
        case NewBackground::Gray:
            return makeColor(128, 128, 128);
        case NewBackground::Black:
            return makeColor(0, 0, 0);
        case NewBackground::White:
            return makeColor(255, 255, 255);
        case NewBackground::Surface:
            break;
    }
    // With a texture in use and not colourized, a surface background takes the texture's average
    // colour; otherwise it takes the chosen surface colour.
    return settings_.UseTexture && !settings_.ColorizeTexture ? textures_.TexAverageColor()
                                                              : settings_.SurfaceColor;
}

Rect Editor::wholeImage() const {
    return {0, 0, document_.WorkBitmap.width(), document_.WorkBitmap.height()};
}

void Editor::refreshAfterStep(int widthBefore, int heightBefore, const Rect& changed) {
    const bool resized = document_.WorkBitmap.width() != widthBefore ||
                         document_.WorkBitmap.height() != heightBefore;
    // A step that changed the bitmap's size makes the changed rectangle meaningless against the
    // new size, so the whole image is redrawn instead.
    ui_.refreshView(resized ? wholeImage() : changed);
}

void Editor::newPicture(NewBackground which) {
    if (!mayClose())
        return;
    newDocument(newBackgroundColor(which));
}

void Editor::newDocument(ColorWord background) {
    // Order matters: the document is rebuilt before its name is shown, and the journal restarts
    // with the same background the picture was filled with.
    NewPicture(document_, background);
    ui_.showDocumentName(document_.DisplayName);
    undo_.ClearUndo();
    journal_.startNew(background);
    ui_.refreshView(wholeImage());
}

void Editor::open() {
    // The dialog's folder is taken before the save prompt, which may change the data folder.
    const std::string initialFolder = dataFolder_;
    if (!mayClose())
        return;
    const std::optional<std::string> path = ui_.chooseOpenFile(initialFolder);
    if (!path)
        return;
    // The folder is remembered even when the file then proves unreadable.
    dataFolder_ = folderPart(*path);
    readPicture(*path);
}

bool Editor::open(const std::string& path) {
    if (!mayClose())
        return false;
    // Unlike the dialog form, this form leaves dataFolder_ unchanged.
    return readPicture(path);
}

bool Editor::readPicture(const std::string& path) {
    // A file refused for want of memory within the process's limit says so; every other failure
    // is the invalid-picture notice of the reader its name chose, with the reader's cause.
    const std::uint64_t refusals = memoryRefusals();
    Image loaded;
    CoveragePlane alpha;
    const Status read = readPictureFile(path, loaded, &alpha);
    if (!read.ok()) {
        // The refusal counter grew during the read, so the failure is put down to the memory limit
        // rather than to the file's contents.
        if (memoryRefusals() != refusals) {
            ui_.reportFailure(Failure::OverMemoryLimit, read.problem());
        } else {
            ui_.tellPictureRefused(notValidNotice(pictureKindForName(path)), read.problem());
        }
        return false;
    }
    // Taken before the import, which may replace BackColor with the picture's corner colour; the
    // journal needs the colour from before.
    const ColorWord previousBackground = document_.BackColor;
    if (!importImage(loaded, alpha, path, fileNamePart(path)))
        return false;
    journal_.startOpen(path, previousBackground);
    return true;
}

void Editor::paste() {
    std::optional<std::pair<Image, CoveragePlane>> pasted = ui_.clipboardPicture();
    if (!pasted || pasted->first.empty()) {
        ui_.tell(Notice::ClipboardHasNoImage);
        return;
    }
    // The clipboard is checked first so an empty clipboard never prompts to save. The pasted
    // picture gets no file name, so a later save asks for one.
    if (!mayClose())
        return;
    placeFromMemory(std::move(pasted->first), std::move(pasted->second), std::string(), "New.bmp");
}

void Editor::placeImage(Image loaded) {
    placeFromMemory(std::move(loaded), CoveragePlane(), document_.FileName, document_.DisplayName);
}

void Editor::placePicture(Image loaded, CoveragePlane alpha) {
    placeFromMemory(std::move(loaded), std::move(alpha), document_.FileName, document_.DisplayName);
}

void Editor::placeFromMemory(Image loaded, CoveragePlane alpha, std::string fileName,
                             std::string displayName) {
    const ColorWord previousBackground = document_.BackColor;
    // importImage takes the picture by reference, so loaded and alpha are still whole here and can
    // be moved into the journal.
    if (importImage(loaded, alpha, std::move(fileName), std::move(displayName)))
        journal_.startPicture(std::move(loaded), std::move(alpha), previousBackground);
}

bool Editor::importImage(const Image& loaded, const CoveragePlane& alpha, std::string fileName,
                         std::string displayName) {
    const int w = loaded.width();
    const int h = loaded.height();
    const int width = documentSideForImage(w);
    const int height = documentSideForImage(h);
    // The picture is centred in the larger document; the halving rounds down, so an odd spare
    // pixel goes right or below. For example a 100-wide picture in a 141-wide document spans 20 to
    // 120.
    const Rect used{(width - w) / 2, (height - h) / 2, (width - w) / 2 + w, (height - h) / 2 + h};

    // An opaque picture is covered everywhere and its background follows its corners when all
    // four agree. A picture with alpha (of its own size) keeps the current background and is
    // laid over it.
    const bool translucent = alpha.sameSize(w, h);
    ColorWord back = document_.BackColor;
    const ColorWord corner = loaded.pixel(0, 0);
    if (!translucent && loaded.pixel(w - 1, 0) == corner && loaded.pixel(0, h - 1) == corner &&
        loaded.pixel(w - 1, h - 1) == corner) {
        back = corner;
    }

    // The size rule's margin can take a picture within the bound over it.
    if (!imageSizeAllowed(width, height)) {
        ui_.reportFailure(Failure::PictureTooLarge, pictureTooLarge(w, h, width, height));
        return false;
    }
    Image work;
    CoveragePlane coverage;
    ImportedPicture imported;
    try {
        // Everything is allocated into locals first; the document is only assigned after all
        // allocations succeed, so a failure here leaves it as it was.
        work = Image(width, height, back);
        coverage = CoveragePlane(width, height, 0);
        if (translucent)
            imported = ImportedPicture{loaded, alpha, used.Left, used.Top};
    } catch (const MemoryBudgetExceeded& e) {
        ui_.reportFailure(Failure::OverMemoryLimit, overMemoryLimit(e));
        return false;
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory));
        return false;
    }
    work.copyFrom(loaded, 0, 0, used.Left, used.Top, w, h);
    if (translucent) {
        // Laid over the background in place, so that `loaded` stays as it was read.
        composeOver(work, used.Left, used.Top, alpha, back);
        coverage.copyFrom(alpha, 0, 0, used.Left, used.Top, w, h);
    } else {
        // An opaque picture covers exactly its used rectangle; the margin stays at coverage 0.
        coverage.fillRect(used.Left, used.Top, used.Right, used.Bottom, 255);
    }

    document_.FileName = std::move(fileName);
    document_.DisplayName = std::move(displayName);
    document_.WorkBitmap = std::move(work);
    document_.Coverage = std::move(coverage);
    document_.UsedRect = used;
    document_.BackColor = back;
    document_.Imported = std::move(imported);
    ui_.showDocumentName(document_.DisplayName);
    undo_.ClearUndo();
    // A freshly imported picture counts as unchanged, so closing it straight away asks nothing.
    document_.Modified = false;
    ui_.fitWindowAround(width, height);
    ui_.refreshView(wholeImage());
    return true;
}

// Returns true when the export was refused and the user has been told; callers stop on true.
bool Editor::refuseEmptyExport(Notice notice) {
    if (document_.UsedRect.hasContent())
        return false;
    ui_.tell(notice);
    return true;
}

Image Editor::exportBitmap() const {
    return BuildExportBitmap(document_, backgroundBorder_);
}

Status Editor::writeExportFile(const std::string& path, ExportFormat format) const {
    const ExportLayout layout = exportLayout(document_, backgroundBorder_);
    // BMP carries no alpha: it is always the opaque export.
    const bool transparent = transparent_ && format != ExportFormat::Bmp;
    const RowFormat rowFormat = transparent ? RowFormat::Bgra : RowFormat::Bgr;
    // The transparent picture is made whole, for its clear pixels take their neighbours' colours.
    PictureBytes picture;
    if (transparent) {
        if (const Status made = makeTransparentExport(document_, layout, picture); !made.ok())
            return made;
    }
    // Rows are four bytes per pixel in the built picture; for example, with width 300, row 2
    // starts at byte 2400.
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(layout.width);
    const RowSource rows = [this, &layout, &picture, rowBytes, transparent](int y,
                                                                            std::uint8_t* out) {
        // The opaque path builds each row on demand from the document instead of holding the whole
        // picture.
        if (transparent) {
            std::copy_n(picture.data() + rowBytes * static_cast<std::size_t>(y), rowBytes, out);
        } else {
            exportRow(document_, layout, y, out);
        }
    };
    switch (format) {
        case ExportFormat::Png:
            return writePngFile(path, layout.width, layout.height, rows, rowFormat);
        case ExportFormat::Webp:
            return writeWebpFile(path, layout.width, layout.height, rows, rowFormat);
        case ExportFormat::Bmp:
            break;
    }
    // BMP is the fallback case and takes no row format, since its rows are always opaque.
    return writeBmpFile(path, layout.width, layout.height, rows);
}

Status Editor::encodeTransparentPng(std::vector<std::uint8_t>& bytes) const {
    const ExportLayout layout = exportLayout(document_, backgroundBorder_);
    PictureBytes picture;
    if (const Status made = makeTransparentExport(document_, layout, picture); !made.ok())
        return made;
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(layout.width);
    // Used for the clipboard: the same transparent picture as a file export, encoded into memory.
    return encodePng(
        layout.width, layout.height,
        [&picture, rowBytes](int y, std::uint8_t* out) {
            std::copy_n(picture.data() + rowBytes * static_cast<std::size_t>(y), rowBytes, out);
        },
        RowFormat::Bgra, bytes);
}

bool Editor::refuseUnknownFormat(const std::string& path) {
    if (exportFormatForName(path))
        return false;
    // The report names only the file part of the refused path.
    ui_.reportFailure(Failure::UnknownFormat, refusedName(fileNamePart(path)));
    return true;
}

bool Editor::write(const std::string& path) {
    // Dereferences the format without checking, so callers must already have refused unknown
    // names.
    const Status written = writeExportFile(path, *exportFormatForName(path));
    if (!written.ok()) {
        ui_.reportFailure(Failure::WriteFailed, written.problem());
        return false;
    }
    // Modified is cleared only after a successful write.
    document_.Modified = false;
    return true;
}

bool Editor::saveAs() {
    // Emptiness is checked before showing the dialog, so the user is not asked for a name that
    // would be refused.
    if (refuseEmptyExport(Notice::NothingToSave))
        return false;
    const std::optional<std::string> path =
        ui_.chooseSaveFile(fileNamePart(document_.DisplayName), dataFolder_);
    if (!path)
        return false;
    // A name that says no format is refused before anything changes or is written.
    if (refuseUnknownFormat(*path))
        return false;
    // The folder is remembered only once the name has been accepted; saveAs(path) then repeats
    // both checks so it can also be called on its own.
    dataFolder_ = folderPart(*path);
    return saveAs(*path);
}

bool Editor::saveAs(const std::string& path) {
    if (refuseEmptyExport(Notice::NothingToSave) || refuseUnknownFormat(path))
        return false;
    // write reads its path from FileName, so the names are set before it.
    document_.FileName = path;
    document_.DisplayName = fileNamePart(path);
    if (!write(document_.FileName))
        return false;
    ui_.showDocumentName(document_.DisplayName);
    return true;
}

void Editor::save() {
    // Save keeps the format of the current name; a name that says none (an opened JPEG, a
    // bitmap under another extension) asks for a new one.
    if (document_.FileName.empty() || !exportFormatForName(document_.FileName)) {
        // No current name, or one without a known format, turns save into saveAs with its dialog.
        saveAs();
        return;
    }
    if (refuseEmptyExport(Notice::NothingToSave))
        return;
    write(document_.FileName);
}

void Editor::copy() {
    if (refuseEmptyExport(Notice::NothingToCopy))
        return;
    Status copied = Status::success();
    try {
        // The transparent copy puts both the opaque bitmap and a PNG with alpha on the clipboard;
        // a PNG encoding failure puts nothing there.
        if (transparent_) {
            std::vector<std::uint8_t> png;
            copied = encodeTransparentPng(png);
            if (copied.ok())
                copied = ui_.setClipboardPicture(exportBitmap(), png);
        } else {
            copied = ui_.setClipboardImage(exportBitmap());
        }
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory));
        return;
    }
    if (!copied.ok())
        ui_.reportFailure(Failure::ClipboardFailed, copied.problem());
}

void Editor::undo() {
    if (undo_.UndoCount() == 0)
        return;
    // Area and size are read before popping, since the pop changes the record count and may resize
    // the bitmap. Unlike redo, undo leaves Modified as it is.
    const Rect area = undo_.record(undo_.UndoCount()).Area;
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    if (!undo_.PopUndo(document_)) {
        ui_.reportFailure(Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory));
        return;
    }
    journal_.shapeUndone();
    refreshAfterStep(width, height, area);
}

void Editor::redo() {
    if (undo_.RedoCount() == 0)
        return;
    // Record UndoCount is the newest applied step and UndoCount + 1 the next undone one; with
    // three steps applied and one undone, undo reads record 3 and redo record 4.
    const Rect area = undo_.record(undo_.UndoCount() + 1).Area;
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    if (!undo_.Redo(document_)) {
        ui_.reportFailure(Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory));
        return;
    }
    journal_.shapeRedone();
    document_.Modified = true;
    refreshAfterStep(width, height, area);
}

bool Editor::exportRecipe() {
    std::string name = fileNamePart(document_.DisplayName);
    const std::size_t dot = name.rfind('.');
    // A leading dot is kept: "photo.bmp" suggests "photo.json", while ".hidden" suggests
    // ".hidden.json".
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    const std::optional<std::string> path = ui_.chooseRecipeFile(name + ".json", dataFolder_);
    if (!path)
        return false;
    return exportRecipe(*path);
}

bool Editor::exportRecipe(const std::string& path) {
    // writeRecipeFiles returns a report only on failure; an empty optional means success.
    if (const std::optional<FailureReport> failed = writeRecipeFiles(journal_, path)) {
        ui_.reportFailure(failed->failure, failed->problem);
        return false;
    }
    return true;
}

bool Editor::mayClose() {
    if (!document_.Modified)
        return true;
    // A document with a negative used right edge is not prompted for, even when marked modified.
    if (document_.UsedRect.Right < 0)
        return true;
    switch (ui_.askSaveChanges()) {
        case SaveAnswer::Yes:
            // A cancelled dialog or a failed save also refuses the close.
            return saveAs();
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

Status Editor::renderStep(
    const ShapeParameters& parameters, int textureLeft, int textureTop, const DrawnShape& described,
    const std::function<Status(const RenderSettings&, const Image*)>& render) {
    // Writes the parameters into settings_ itself, so later previews and steps start from them.
    captureRenderSettings(settings_, parameters);
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    const Image* texture = &textures_.TexColored();
    Image anchored;
    // Rolling happens only when textures are in use; otherwise the coloured texture is passed
    // unrolled.
    if (parameters.anchor() == TextureAnchor::Shape && settings_.UseTexture) {
        // The render tiles the texture from the picture's origin: rolled onto the shape's
        // corner, its texel (0, 0) lands there.
        try {
            anchored = rolledTexture(*texture, textureLeft, textureTop);
        } catch (const std::bad_alloc&) {
            const Status failed = Status::failure(problemOf(ProblemKind::ShapeOutOfMemory));
            ui_.reportFailure(Failure::ShapeNotDrawn, failed.problem());
            return failed;
        }
        texture = &anchored;
    }
    const Status rendered = render(settingsForShape(settings_, parameters), texture);
    // A shape, even one that failed, may have made the history forget what could be redone.
    journal_.keepRedoable(undo_.RedoCount());
    if (!rendered.ok()) {
        ui_.reportFailure(Failure::ShapeNotDrawn, rendered.problem());
        return rendered;
    }
    // The newest record is described and the view refreshed only after a successful render.
    undo_.DescribeNewest(described);
    document_.Modified = true;
    refreshAfterStep(width, height, undo_.record(undo_.UndoCount()).Area);
    return rendered;
}

Status Editor::renderDrag(const ShapeParameters& parameters, int x1, int y1, int x2, int y2) {
    // The texture is anchored at the drag's top-left whichever way it was dragged; the journal
    // gets the shape only on success.
    const Status rendered = renderStep(
        parameters, std::min(x1, x2), std::min(y1, y2), DrawnShape{parameters, x1, y1, x2, y2},
        [&](const RenderSettings& settings, const Image* texture) {
            return RenderShape(document_, undo_, settings, texture, x1, y1, x2, y2);
        });
    if (rendered.ok())
        journal_.shapeDrawn(*undo_.NewestShape());
    return rendered;
}

Status Editor::renderOutline(const ShapeParameters& parameters, const OutlineMask& mask) {
    // The described box is inclusive: a mask at left 3 and 48 wide gives x2 = 50. The last field
    // marks the shape as an outline.
    const DrawnShape described{
        parameters, mask.left, mask.top, mask.left + mask.width() - 1, mask.top + mask.height() - 1,
        true};
    return renderStep(parameters, mask.left, mask.top, described,
                      [&](const RenderSettings& settings, const Image* texture) {
                          return RenderOutline(document_, undo_, settings, texture, mask);
                      });
}

// Walks from the newest step down and skips outlines, so an outline centres on the last drawn
// shape; with none, the rectangle is empty.
Rect Editor::contentToCentreIn() const {
    for (int n = undo_.UndoCount(); n >= 1; --n) {
        const DrawnShape& shape = undo_.record(n).Shape;
        if (!shape.outline)
            return contentBoxOf(shape);
    }
    return Rect{};
}

Status Editor::drawOutline(OutlineStep step, const ShapeParameters& parameters) {
    // The step is a copy; the parameters stored in it are what the journal records on success.
    parametersOf(step) = parameters;
    const Rect content = contentToCentreIn();
    OutlineMask mask;
    try {
        if (const Status made = outlineMaskOf(step, &content, mask); !made.ok()) {
            ui_.reportFailure(Failure::ShapeNotDrawn, made.problem());
            return made;
        }
    } catch (const std::bad_alloc&) {
        const Status failed = Status::failure(problemOf(ProblemKind::ShapeOutOfMemory));
        ui_.reportFailure(Failure::ShapeNotDrawn, failed.problem());
        return failed;
    }
    const Status rendered = renderOutline(parameters, mask);
    if (!rendered.ok())
        return rendered;
    journal_.outlineDrawn(*undo_.NewestShape(), step);
    return rendered;
}

Status Editor::previewOutline(const OutlineStep& step, const ShapeParameters& parameters) {
    const Rect content = contentToCentreIn();
    OutlineMask mask;
    if (const Status made = outlineMaskOf(step, &content, mask); !made.ok())
        return made;
    // Works on a copy, so a preview never changes settings_.
    RenderSettings settings = settings_;
    captureRenderSettings(settings, parameters);
    settings = settingsForShape(settings, parameters);
    const bool anchored = parameters.anchor() == TextureAnchor::Shape;
    // The preview gets the unrolled texture and its anchor offset instead of a rolled copy.
    const int left = anchored ? mask.left : 0;
    const int top = anchored ? mask.top : 0;
    return preview_.renderOutline(document_, settings, &textures_.TexColored(), std::move(mask),
                                  left, top);
}

Status Editor::previewDrag(const ShapeParameters& parameters, int x1, int y1, int x2, int y2) {
    RenderSettings settings = settings_;
    captureRenderSettings(settings, parameters);
    settings = settingsForShape(settings, parameters);
    const bool anchored = parameters.anchor() == TextureAnchor::Shape;
    return preview_.render(document_, settings, &textures_.TexColored(), x1, y1, x2, y2,
                           anchored ? std::min(x1, x2) : 0, anchored ? std::min(y1, y2) : 0);
}

Status Editor::loadTexture(const std::string& fileName) {
    // The preview keeps a turned copy of the texture; it would no longer match.
    preview_.clear();
    const Status loaded = textures_.LoadTexture(fileName);
    if (!loaded.ok()) {
        // The report names the file even where the reason alone does not.
        Problem problem = loaded.problem();
        if (problem.path.empty())
            problem.path = fileName;
        ui_.reportFailure(Failure::TextureNotRead, problem);
        return loaded;
    }
    // Only a successful load enters the journal.
    journal_.textureLoaded(fileName);
    return loaded;
}

void Editor::placeTexture(Image image) {
    preview_.clear();
    try {
        textures_.placeTexture(std::move(image));
        // The journal is updated only if the store accepted the texture without throwing.
        journal_.texturePlaced();
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory));
    }
}

void Editor::setColorizeTexture(bool on) {
    preview_.clear();
    // The switch does nothing without a texture in use, as the window then disables it.
    const bool inUse = settings_.UseTexture;
    try {
        textures_.SetColorizeTexture(on);
        if (inUse)
            journal_.colorizeSet(on);
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory));
    }
}

void Editor::setSurfaceColor(ColorWord color) {
    preview_.clear();
    // Read before SetSurfaceColor so the journal gets the colourize state from before the change.
    const bool dropsTexture = !settings_.ColorizeTexture;
    try {
        textures_.SetSurfaceColor(color);
        journal_.colorChosen(color, dropsTexture);
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, problemOf(ProblemKind::OutOfMemory));
    }
}

}  // namespace quorix
