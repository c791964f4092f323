#pragma once

#include <string>

#include "base/color.h"
#include "base/coverage.h"
#include "base/image.h"
#include "base/rect.h"

namespace quorix {

// The one document: its image, background colour, the rectangle enclosing all content, names
// and the unsaved-changes flag.
//
// Invariants: the image is sized by the size rule for UsedRect; UsedRect.Left and Top are never
// negative and Right and Bottom never exceed the image; every pixel outside UsedRect has
// BackColor. Coverage has the image's size and is 0 outside UsedRect.
// The colours and alpha of a picture with alpha as it was read, before it was laid over the
// background, and where it lies in the document. Laying a colour over the background with a
// partial alpha loses precision; the transparent export gives these back where the picture still
// shows as it was placed.
struct ImportedPicture {
    Image colours;
    CoveragePlane alpha;
    int left = 0;
    int top = 0;
};

struct Document {
    Image WorkBitmap;
    CoveragePlane Coverage;
    ColorWord BackColor = makeColor(128, 128, 128);
    Rect UsedRect = kEmptyUsedRect;  // half-open; kEmptyUsedRect when nothing is drawn or loaded
    std::string FileName;            // full path, empty for a new or pasted document
    std::string DisplayName = "New.bmp";
    bool Modified = false;
    ImportedPicture Imported;  // empty unless the document was made from a picture with alpha
};

constexpr int kMinimumDocumentSide = 256;
constexpr int kDocumentSideStep = 64;

// The size rule for one side: 256 when the used extent reaches at most 256, otherwise the
// extent rounded up to the next multiple of 64.
int documentSide(int usedExtent);
// Rounds an image extent up to a multiple of 64, at least 256 (the size of a loaded image's
// document). Equals documentSide for positive extents.
int documentSideForImage(int imageExtent);

// Makes the document empty on background `color`: no content, no file name, "New.bmp",
// not modified, a 256 x 256 image in that colour with coverage 0. Does not touch undo, commands or
// the view.
void NewPicture(Document& document, ColorWord color);

// Brings WorkBitmap to the size rule for the current UsedRect, growing or shrinking; new pixels
// take BackColor and coverage 0. Throws std::bad_alloc, changing nothing, when the memory cannot
// be had.
void FitWorkBitmap(Document& document);

// The file-name part of a path (after the last '/').
std::string fileNamePart(const std::string& path);
// The folder part of a path, with its trailing separator; empty when the path has no folder.
std::string folderPart(const std::string& path);

}  // namespace quorix
