#include "app/editor.h"

#include <new>
#include <utility>

#include "codecs/bmp.h"
#include "codecs/png.h"
#include "document/export.h"
#include "render/rasteriser.h"

namespace quorix {

namespace {

const char* const kNotValidText = "Bitmap image is not valid.";
const char* const kNotValidCaption = "Wrong File Format";
const char* const kNoMemoryText = "There is not enough memory for this picture.";

}  // namespace

CommandStates commandStatesFor(const Document& document, const UndoHistory& history) {
    const bool newestStepIsDone = history.UndoCount() > 0 && history.RedoCount() == 0;
    const bool exportable = document.UsedRect.hasContent() || newestStepIsDone;
    return {.undo = history.UndoCount() > 0,
            .save = exportable,
            .copy = exportable,
            .redo = history.RedoCount() > 0};
}

Editor::Editor(UserInterface& ui) : ui_(ui) {
    NewPicture(document_, makeColor(128, 128, 128));
}

std::string Editor::caption() const {
    return document_.DisplayName + " - Quorix";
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
    return settings_.UseTexture && !settings_.ColorizeTexture ? textures_.TexAverageColor
                                                              : settings_.SurfaceColor;
}

Rect Editor::wholeImage() const {
    return {0, 0, document_.WorkBitmap.width(), document_.WorkBitmap.height()};
}

void Editor::showDocumentName() {
    ui_.showCaption(caption());
}

void Editor::NewClick(NewBackground which) {
    if (!QuerySave())
        return;
    newDocument(newBackgroundColor(which));
}

void Editor::newDocument(ColorWord background) {
    NewPicture(document_, background);
    showDocumentName();
    undo_.ClearUndo();
    ui_.refreshView(wholeImage());
}

void Editor::OpenClick() {
    // The dialog's folder is taken before the save prompt, which may change DataFolder.
    const std::string initialFolder = DataFolder;
    if (!QuerySave())
        return;
    const std::optional<std::string> path = ui_.chooseOpenFile(initialFolder);
    if (!path)
        return;
    // The folder is remembered even when the file then proves unreadable.
    DataFolder = folderPart(*path);
    Image loaded;
    if (!readBmpFile(*path, loaded).ok()) {
        ui_.showMessage(kNotValidText, kNotValidCaption);
        return;
    }
    importImage(std::move(loaded), *path, fileNamePart(*path));
}

void Editor::DropFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    if (!QuerySave())
        return;
    const std::string& path = paths.front();
    Image loaded;
    if (!readBmpFile(path, loaded).ok()) {
        ui_.showMessage(kNotValidText, kNotValidCaption);
        return;
    }
    importImage(std::move(loaded), path, fileNamePart(path));
}

void Editor::PasteClick() {
    std::optional<Image> pasted = ui_.clipboardImage();
    if (!pasted || pasted->empty()) {
        ui_.showMessage("Clipboard contains no image.", "Paste");
        return;
    }
    if (!QuerySave())
        return;
    importImage(std::move(*pasted), std::string(), "New.bmp");
}

void Editor::PlaceLoadedImage(Image loaded) {
    importImage(std::move(loaded), document_.FileName, document_.DisplayName);
}

void Editor::importImage(Image loaded, std::string fileName, std::string displayName) {
    const int w = loaded.width();
    const int h = loaded.height();
    const int width = documentSideForImage(w);
    const int height = documentSideForImage(h);
    const Rect used{(width - w) / 2, (height - h) / 2, (width - w) / 2 + w, (height - h) / 2 + h};

    // The background follows the image's corners when all four agree.
    ColorWord back = document_.BackColor;
    const ColorWord corner = loaded.pixel(0, 0);
    if (loaded.pixel(w - 1, 0) == corner && loaded.pixel(0, h - 1) == corner &&
        loaded.pixel(w - 1, h - 1) == corner) {
        back = corner;
    }

    Image work;
    try {
        if (!imageSizeAllowed(width, height))
            throw std::bad_alloc();
        work = Image(width, height, back);
    } catch (const std::bad_alloc&) {
        ui_.showError(kNoMemoryText);
        return;
    }
    work.copyFrom(loaded, 0, 0, used.Left, used.Top, w, h);

    document_.FileName = std::move(fileName);
    document_.DisplayName = std::move(displayName);
    document_.WorkBitmap = std::move(work);
    document_.UsedRect = used;
    document_.BackColor = back;
    showDocumentName();
    undo_.ClearUndo();
    document_.Modified = false;
    ui_.fitWindowAround(width, height);
    ui_.refreshView(wholeImage());
}

bool Editor::refuseEmptyExport(const std::string& caption) {
    if (document_.UsedRect.hasContent())
        return false;
    ui_.showMessage(caption == "Copy" ? "The picture is empty: there is nothing to copy."
                                      : "The picture is empty: there is nothing to save.",
                    caption);
    return true;
}

Image Editor::BuildExportBitmap() const {
    return quorix::BuildExportBitmap(document_, BackSave);
}

Status Editor::writeExportFile(const std::string& path, ExportFormat format) const {
    const ExportLayout layout = exportLayout(document_, BackSave);
    const RowSource rows = [this, &layout](int y, std::uint8_t* out) {
        exportRow(document_, layout, y, out);
    };
    return format == ExportFormat::Png ? writePngFile(path, layout.width, layout.height, rows)
                                       : writeBmpFile(path, layout.width, layout.height, rows);
}

Status Editor::writeExport(const std::string& path) {
    return writeExportFile(path, ExportFormat::Bmp);
}

bool Editor::SaveAsDialog() {
    if (refuseEmptyExport("Save"))
        return false;
    const std::optional<std::string> path =
        ui_.chooseSaveFile(fileNamePart(document_.DisplayName), DataFolder);
    if (!path)
        return false;
    DataFolder = folderPart(*path);
    document_.FileName = *path;
    document_.DisplayName = fileNamePart(*path);
    const Status written = writeExport(document_.FileName);
    if (!written.ok()) {
        ui_.showError(written.message());
        return false;
    }
    document_.Modified = false;
    showDocumentName();
    return true;
}

void Editor::SaveAsClick() {
    SaveAsDialog();
}

void Editor::SaveClick() {
    if (document_.FileName.empty()) {
        SaveAsDialog();
        return;
    }
    if (refuseEmptyExport("Save"))
        return;
    const Status written = writeExport(document_.FileName);
    if (!written.ok()) {
        ui_.showError(written.message());
        return;
    }
    document_.Modified = false;
}

void Editor::CopyClick() {
    if (refuseEmptyExport("Copy"))
        return;
    Status copied = Status::success();
    try {
        copied = ui_.setClipboardImage(BuildExportBitmap());
    } catch (const std::bad_alloc&) {
        copied = Status::failure(kNoMemoryText);
    }
    if (!copied.ok())
        ui_.showError(copied.message());
}

void Editor::UndoClick() {
    if (undo_.UndoCount() == 0)
        return;
    const Rect area = undo_.record(undo_.UndoCount()).Area;
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    if (!undo_.PopUndo(document_)) {
        ui_.showError(kNoMemoryText);
        return;
    }
    const bool resized =
        document_.WorkBitmap.width() != width || document_.WorkBitmap.height() != height;
    ui_.refreshView(resized ? wholeImage() : area);
}

void Editor::RedoClick() {
    if (undo_.RedoCount() == 0)
        return;
    const Rect area = undo_.record(undo_.UndoCount() + 1).Area;
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    if (!undo_.Redo(document_)) {
        ui_.showError(kNoMemoryText);
        return;
    }
    document_.Modified = true;
    const bool resized =
        document_.WorkBitmap.width() != width || document_.WorkBitmap.height() != height;
    ui_.refreshView(resized ? wholeImage() : area);
}

bool Editor::QuerySave() {
    if (!document_.Modified)
        return true;
    if (document_.UsedRect.Right < 0)
        return true;
    switch (ui_.askSaveChanges()) {
        case SaveAnswer::Yes:
            return SaveAsDialog();
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Cancel:
            break;
    }
    return false;
}

Status Editor::renderDrag(const ControlPositions& controls, int x1, int y1, int x2, int y2) {
    captureRenderSettings(settings_, controls);
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    const Status rendered =
        RenderShape(document_, undo_, settings_, &textures_.TexColored, x1, y1, x2, y2);
    if (!rendered.ok()) {
        ui_.showError(rendered.message());
        return rendered;
    }
    document_.Modified = true;
    const bool resized =
        document_.WorkBitmap.width() != width || document_.WorkBitmap.height() != height;
    ui_.refreshView(resized ? wholeImage() : undo_.record(undo_.UndoCount()).Area);
    return rendered;
}

Status Editor::loadTexture(const std::string& fileName) {
    const Status loaded = textures_.LoadTexture(fileName);
    if (!loaded.ok())
        ui_.showError(loaded.message());
    return loaded;
}

}  // namespace quorix
