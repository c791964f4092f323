#include "app/editor.h"

#include <new>
#include <string>
#include <utility>

#include "base/memory_budget.h"

#include "codecs/bmp.h"
#include "codecs/png.h"
#include "codecs/webp.h"
#include "document/export.h"
#include "document/transparent_export.h"
#include "render/rasteriser.h"

namespace quorix {

namespace {

const char* const kNotValidText = "Bitmap image is not valid.";
const char* const kNotValidCaption = "Wrong File Format";
const char* const kNoMemoryText = "There is not enough memory for this picture.";

std::string pictureTooLargeText(int width, int height, int documentWidth, int documentHeight) {
    return "The picture is too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels need a document of " + std::to_string(documentWidth) + " x " +
           std::to_string(documentHeight) + ", more than the " +
           std::to_string(kMaxImageBytes >> 20) + " MiB an image may have.";
}

const char* notValidText(PictureKind kind) {
    switch (kind) {
        case PictureKind::Png:
            return "PNG image is not valid.";
        case PictureKind::Jpeg:
            return "JPEG image is not valid.";
        case PictureKind::Bitmap:
            break;
    }
    return kNotValidText;
}

std::string unknownFormatText(const std::string& path) {
    return "Cannot save " + fileNamePart(path) + ": the name must end in one of " +
           kExportExtensions + ".";
}

}  // namespace

std::optional<std::pair<Image, CoveragePlane>> UserInterface::clipboardPicture() {
    std::optional<Image> image = clipboardImage();
    if (!image)
        return std::nullopt;
    return std::pair<Image, CoveragePlane>(std::move(*image), CoveragePlane());
}

Status UserInterface::setClipboardPicture(const Image& opaque, const std::vector<std::uint8_t>&) {
    return setClipboardImage(opaque);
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

void Editor::setCommandStates(const CommandStates& states) {
    states_ = states;
    ui_.showCommandStates(states_);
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
    setCommandStates({false, false, false});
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
    CoveragePlane alpha;
    if (!readDocumentFile(*path, loaded, alpha))
        return;
    importImage(std::move(loaded), std::move(alpha), *path, fileNamePart(*path));
}

bool Editor::readDocumentFile(const std::string& path, Image& image, CoveragePlane& alpha) {
    // A file refused for want of memory within the process's limit says so; every other failure
    // is the invalid-picture message.
    const std::uint64_t refusals = memoryRefusals();
    const Status read = readPictureFile(path, image, &alpha);
    if (read.ok())
        return true;
    if (memoryRefusals() != refusals) {
        ui_.showError(read.message());
    } else {
        ui_.showMessage(notValidText(pictureKindForName(path)), kNotValidCaption);
    }
    return false;
}

void Editor::DropFiles(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    if (!QuerySave())
        return;
    const std::string& path = paths.front();
    Image loaded;
    CoveragePlane alpha;
    if (!readDocumentFile(path, loaded, alpha))
        return;
    importImage(std::move(loaded), std::move(alpha), path, fileNamePart(path));
}

void Editor::PasteClick() {
    std::optional<std::pair<Image, CoveragePlane>> pasted = ui_.clipboardPicture();
    if (!pasted || pasted->first.empty()) {
        ui_.showMessage("Clipboard contains no image.", "Paste");
        return;
    }
    if (!QuerySave())
        return;
    importImage(std::move(pasted->first), std::move(pasted->second), std::string(), "New.bmp");
}

void Editor::PlaceLoadedImage(Image loaded) {
    importImage(std::move(loaded), CoveragePlane(), document_.FileName, document_.DisplayName);
}

void Editor::PlaceLoadedPicture(Image loaded, CoveragePlane alpha) {
    importImage(std::move(loaded), std::move(alpha), document_.FileName, document_.DisplayName);
}

void Editor::importImage(Image loaded, CoveragePlane alpha, std::string fileName,
                         std::string displayName) {
    const int w = loaded.width();
    const int h = loaded.height();
    const int width = documentSideForImage(w);
    const int height = documentSideForImage(h);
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
    if (translucent)
        composeOver(loaded, alpha, back);

    // The size rule's margin can take a picture within the bound over it.
    if (!imageSizeAllowed(width, height)) {
        ui_.showError(pictureTooLargeText(w, h, width, height));
        return;
    }
    Image work;
    CoveragePlane coverage;
    try {
        work = Image(width, height, back);
        coverage = CoveragePlane(width, height, 0);
    } catch (const MemoryBudgetExceeded& e) {
        ui_.showError(e.what());
        return;
    } catch (const std::bad_alloc&) {
        ui_.showError(kNoMemoryText);
        return;
    }
    work.copyFrom(loaded, 0, 0, used.Left, used.Top, w, h);
    if (translucent) {
        coverage.copyFrom(alpha, 0, 0, used.Left, used.Top, w, h);
    } else {
        coverage.fillRect(used.Left, used.Top, used.Right, used.Bottom, 255);
    }

    document_.FileName = std::move(fileName);
    document_.DisplayName = std::move(displayName);
    document_.WorkBitmap = std::move(work);
    document_.Coverage = std::move(coverage);
    document_.UsedRect = used;
    document_.BackColor = back;
    showDocumentName();
    undo_.ClearUndo();
    setCommandStates({false, true, true});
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
    // BMP carries no alpha: it is always the opaque export.
    const bool transparent = Transparent && format != ExportFormat::Bmp;
    const RowFormat rowFormat = transparent ? RowFormat::Bgra : RowFormat::Bgr;
    const RowSource rows = [this, &layout, transparent](int y, std::uint8_t* out) {
        if (transparent) {
            exportRowTransparent(document_, layout, y, out);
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
    return writeBmpFile(path, layout.width, layout.height, rows);
}

Status Editor::encodeTransparentPng(std::vector<std::uint8_t>& bytes) const {
    const ExportLayout layout = exportLayout(document_, BackSave);
    return encodePng(
        layout.width, layout.height,
        [this, &layout](int y, std::uint8_t* out) {
            exportRowTransparent(document_, layout, y, out);
        },
        RowFormat::Bgra, bytes);
}

Status Editor::writeExport(const std::string& path) {
    const std::optional<ExportFormat> format = exportFormatForName(path);
    if (!format)
        return Status::failure(unknownFormatText(path));
    return writeExportFile(path, *format);
}

bool Editor::SaveAsDialog() {
    if (refuseEmptyExport("Save"))
        return false;
    const std::optional<std::string> path =
        ui_.chooseSaveFile(fileNamePart(document_.DisplayName), DataFolder);
    if (!path)
        return false;
    // A name that says no format is refused before anything changes or is written.
    if (!exportFormatForName(*path)) {
        ui_.showMessage(unknownFormatText(*path), "Save");
        return false;
    }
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
    // Save keeps the format of the current name; a name that says none (an opened JPEG, a
    // bitmap under another extension) asks for a new one.
    if (document_.FileName.empty() || !exportFormatForName(document_.FileName)) {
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
        if (Transparent) {
            std::vector<std::uint8_t> png;
            copied = encodeTransparentPng(png);
            if (copied.ok())
                copied = ui_.setClipboardPicture(BuildExportBitmap(), png);
        } else {
            copied = ui_.setClipboardImage(BuildExportBitmap());
        }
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
    undo_.PopUndo(document_);
    setCommandStates(
        {undo_.UndoCount() > 0, document_.UsedRect.hasContent(), document_.UsedRect.hasContent()});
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
    setCommandStates({true, true, true});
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
