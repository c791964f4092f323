#include "app/editor.h"

#include <new>
#include <utility>

#include "codecs/bmp.h"
#include "codecs/png.h"
#include "document/export.h"
#include "render/rasteriser.h"

namespace quorix {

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

void Editor::newPicture(NewBackground which) {
    if (!mayClose())
        return;
    newDocument(newBackgroundColor(which));
}

void Editor::newDocument(ColorWord background) {
    NewPicture(document_, background);
    ui_.showDocumentName(document_.DisplayName);
    undo_.ClearUndo();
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
    return readPicture(path);
}

bool Editor::readPicture(const std::string& path) {
    Image loaded;
    if (!readBmpFile(path, loaded).ok()) {
        ui_.tell(Notice::NotAValidImage);
        return false;
    }
    return importImage(std::move(loaded), path, fileNamePart(path));
}

void Editor::paste() {
    std::optional<Image> pasted = ui_.clipboardImage();
    if (!pasted || pasted->empty()) {
        ui_.tell(Notice::ClipboardHasNoImage);
        return;
    }
    if (!mayClose())
        return;
    importImage(std::move(*pasted), std::string(), "New.bmp");
}

void Editor::placeImage(Image loaded) {
    importImage(std::move(loaded), document_.FileName, document_.DisplayName);
}

bool Editor::importImage(Image loaded, std::string fileName, std::string displayName) {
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
        ui_.reportFailure(Failure::OutOfMemory, std::string());
        return false;
    }
    work.copyFrom(loaded, 0, 0, used.Left, used.Top, w, h);

    document_.FileName = std::move(fileName);
    document_.DisplayName = std::move(displayName);
    document_.WorkBitmap = std::move(work);
    document_.UsedRect = used;
    document_.BackColor = back;
    ui_.showDocumentName(document_.DisplayName);
    undo_.ClearUndo();
    document_.Modified = false;
    ui_.fitWindowAround(width, height);
    ui_.refreshView(wholeImage());
    return true;
}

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
    const RowSource rows = [this, &layout](int y, std::uint8_t* out) {
        exportRow(document_, layout, y, out);
    };
    return format == ExportFormat::Png ? writePngFile(path, layout.width, layout.height, rows)
                                       : writeBmpFile(path, layout.width, layout.height, rows);
}

bool Editor::write(const std::string& path) {
    const Status written = writeExportFile(path, ExportFormat::Bmp);
    if (!written.ok()) {
        ui_.reportFailure(Failure::WriteFailed, written.message());
        return false;
    }
    document_.Modified = false;
    return true;
}

bool Editor::saveAs() {
    if (refuseEmptyExport(Notice::NothingToSave))
        return false;
    const std::optional<std::string> path =
        ui_.chooseSaveFile(fileNamePart(document_.DisplayName), dataFolder_);
    if (!path)
        return false;
    dataFolder_ = folderPart(*path);
    return saveAs(*path);
}

bool Editor::saveAs(const std::string& path) {
    if (refuseEmptyExport(Notice::NothingToSave))
        return false;
    document_.FileName = path;
    document_.DisplayName = fileNamePart(path);
    if (!write(document_.FileName))
        return false;
    ui_.showDocumentName(document_.DisplayName);
    return true;
}

void Editor::save() {
    if (document_.FileName.empty()) {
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
        copied = ui_.setClipboardImage(exportBitmap());
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, std::string());
        return;
    }
    if (!copied.ok())
        ui_.reportFailure(Failure::ClipboardFailed, copied.message());
}

void Editor::undo() {
    if (undo_.UndoCount() == 0)
        return;
    const Rect area = undo_.record(undo_.UndoCount()).Area;
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    if (!undo_.PopUndo(document_)) {
        ui_.reportFailure(Failure::OutOfMemory, std::string());
        return;
    }
    const bool resized =
        document_.WorkBitmap.width() != width || document_.WorkBitmap.height() != height;
    ui_.refreshView(resized ? wholeImage() : area);
}

void Editor::redo() {
    if (undo_.RedoCount() == 0)
        return;
    const Rect area = undo_.record(undo_.UndoCount() + 1).Area;
    const int width = document_.WorkBitmap.width();
    const int height = document_.WorkBitmap.height();
    if (!undo_.Redo(document_)) {
        ui_.reportFailure(Failure::OutOfMemory, std::string());
        return;
    }
    document_.Modified = true;
    const bool resized =
        document_.WorkBitmap.width() != width || document_.WorkBitmap.height() != height;
    ui_.refreshView(resized ? wholeImage() : area);
}

bool Editor::mayClose() {
    if (!document_.Modified)
        return true;
    if (document_.UsedRect.Right < 0)
        return true;
    switch (ui_.askSaveChanges()) {
        case SaveAnswer::Yes:
            return saveAs();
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
        ui_.reportFailure(Failure::ShapeNotDrawn, rendered.message());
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
        ui_.reportFailure(Failure::TextureNotRead, loaded.message());
    return loaded;
}

void Editor::placeTexture(Image image) {
    try {
        textures_.placeTexture(std::move(image));
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, std::string());
    }
}

void Editor::setColorizeTexture(bool on) {
    try {
        textures_.SetColorizeTexture(on);
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, std::string());
    }
}

void Editor::setSurfaceColor(ColorWord color) {
    try {
        textures_.SetSurfaceColor(color);
    } catch (const std::bad_alloc&) {
        ui_.reportFailure(Failure::OutOfMemory, std::string());
    }
}

void Editor::setShapeArea(bool inner, bool outer) {
    settings_.InnerArea = inner;
    settings_.OuterArea = outer;
}

void Editor::setRaised(bool raised) {
    settings_.Relief = raised ? 1.0f : -1.0f;
}

void Editor::setArched(bool arched) {
    settings_.Arced = arched;
}

}  // namespace quorix
