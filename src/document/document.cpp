/*
 * Sets the document's size rule, resets a document to an empty picture and brings its image and
 * coverage plane to the size its UsedRect calls for. It also splits a path at its last '/'.
 */
#include "document/document.h"

#include <utility>

namespace quorix {

int documentSide(int usedExtent) {
    if (usedExtent <= kMinimumDocumentSide)
        return kMinimumDocumentSide;
    // Rounds up to a multiple of 64: a used extent of 300 gives (300 + 63) / 64 * 64 = 320.
    return (usedExtent + kDocumentSideStep - 1) / kDocumentSideStep * kDocumentSideStep;
}

int documentSideForImage(int imageExtent) {
    const int side = (imageExtent + kDocumentSideStep - 1) / kDocumentSideStep * kDocumentSideStep;
    // Extents of 0 or below round to 0 or less and are raised to 256.
    return side < kMinimumDocumentSide ? kMinimumDocumentSide : side;
}

void NewPicture(Document& document, ColorWord color) {
    document.UsedRect = kEmptyUsedRect;
    document.FileName.clear();
    document.DisplayName = "New.bmp";
    document.Modified = false;
    document.BackColor = color;
    document.WorkBitmap = Image(kMinimumDocumentSide, kMinimumDocumentSide, color);
    document.Coverage = CoveragePlane(kMinimumDocumentSide, kMinimumDocumentSide, 0);
    document.Imported = ImportedPicture();
}

void FitWorkBitmap(Document& document) {
    const int width = documentSide(document.UsedRect.Right);
    const int height = documentSide(document.UsedRect.Bottom);
    // A plane already of the size is kept: an undo or a render that does not resize the picture
    // needs no new memory.
    if (document.Coverage.sameSize(width, height)) {
        document.WorkBitmap.resize(width, height, document.BackColor);
        return;
    }
    // A throw from building the new plane leaves the document untouched. The plane is moved in
    // only after the image has been resized.
    CoveragePlane coverage = document.Coverage.resized(width, height);
    document.WorkBitmap.resize(width, height, document.BackColor);
    document.Coverage = std::move(coverage);
}

std::string fileNamePart(const std::string& path) {
    // "a/b.bmp" gives "b.bmp"; a path ending in '/' gives an empty name.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // "a/b.bmp" gives "a/", so folderPart and fileNamePart together give back the whole path.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace quorix
