#include "document/document.h"

namespace quorix {

int documentSide(int usedExtent) {
    if (usedExtent <= kMinimumDocumentSide)
        return kMinimumDocumentSide;
    return (usedExtent + kDocumentSideStep - 1) / kDocumentSideStep * kDocumentSideStep;
}

int documentSideForImage(int imageExtent) {
    const int side = (imageExtent + kDocumentSideStep - 1) / kDocumentSideStep * kDocumentSideStep;
    return side < kMinimumDocumentSide ? kMinimumDocumentSide : side;
}

void NewPicture(Document& document, ColorWord color) {
    document.UsedRect = kEmptyUsedRect;
    document.FileName.clear();
    document.DisplayName = "New.bmp";
    document.Modified = false;
    document.BackColor = color;
    document.WorkBitmap = Image(kMinimumDocumentSide, kMinimumDocumentSide, color);
}

void FitWorkBitmap(Document& document) {
    document.WorkBitmap.resize(documentSide(document.UsedRect.Right),
                               documentSide(document.UsedRect.Bottom), document.BackColor);
}

std::string fileNamePart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderPart(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace quorix
