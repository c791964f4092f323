#pragma once

#include <optional>
#include <string>

#include "base/coverage.h"
#include "base/image.h"
#include "base/status.h"

namespace quorix {

// The readers a picture file can go to. The extension chooses, never the contents: a JPEG named
// ".bmp" is read as a bitmap and fails as one.
enum class PictureKind { Bitmap, Png, Jpeg, Webp };

// The extension of a path's last component, from its last dot, in lower case; empty without one.
std::string lowerExtension(const std::string& path);

// ".png" is PNG; ".jpg" and ".jpeg" are JPEG; ".webp" is WebP; anything else is a bitmap. Any
// letter case.
PictureKind pictureKindForName(const std::string& path);

// Whether the name ends in the extension of a format that is read: ".bmp", ".png", ".jpg",
// ".jpeg" or ".webp", in any letter case.
bool hasPictureExtension(const std::string& path);

// Reads a picture through the reader its name chooses. `alpha` receives the PNG's or WebP's
// alpha when it has a pixel that is not opaque and is emptied otherwise; pass nullptr to ignore
// alpha. On failure `image` and `alpha` are untouched and the status carries the reader's
// reason; a file whose name has no picture extension and that is no bitmap either is refused as
// UnsupportedFormat, whatever the bitmap reader found wrong.
Status readPictureFile(const std::string& path, Image& image, CoveragePlane* alpha);

// The formats a picture is saved in.
enum class ExportFormat { Bmp, Png, Webp };

// The extensions that name a format to save in, as shown to the user.
inline constexpr const char* kExportExtensions = ".bmp, .png, .webp";

// ".bmp", ".png" or ".webp" in any letter case; nullopt for every other name.
std::optional<ExportFormat> exportFormatForName(const std::string& path);

}  // namespace quorix
