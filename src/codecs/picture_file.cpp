/*
 * Maps a file name's extension to a picture reader or a save format, and reads a picture through
 * the chosen reader. pictureKindForName picks the reader, and readPictureFile dispatches on it;
 * both rely on lowerExtension. PNG and WebP return colours with alpha, while JPEG and bitmap
 * return colours only, with any alpha cleared.
 */
#include "codecs/picture_file.h"

#include <utility>

#include "codecs/bmp.h"
#include "codecs/jpeg.h"
#include "codecs/png.h"
#include "codecs/webp.h"

namespace quorix {

std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    // Only '/' separates components, so for "dir.v2/file" the last component is "file" and the
    // result is empty.
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = last.find_last_of('.');
    if (dot == std::string::npos)
        return std::string();
    // The dot is kept, and only the last one counts: "Photo.TAR.PNG" gives ".png".
    std::string extension = last.substr(dot);
    for (char& c : extension) {
        // Only ASCII capitals are lowered.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

PictureKind pictureKindForName(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".png")
        return PictureKind::Png;
    if (extension == ".jpg" || extension == ".jpeg")
        return PictureKind::Jpeg;
    if (extension == ".webp")
        return PictureKind::Webp;
    // The fallback is Bitmap, so a bitmap kind alone does not prove a ".bmp" name.
    return PictureKind::Bitmap;
}

bool hasPictureExtension(const std::string& path) {
    // "a.txt" gives Bitmap but not ".bmp", so false; "A.BMP" gives true.
    return pictureKindForName(path) != PictureKind::Bitmap || lowerExtension(path) == ".bmp";
}

Status readPictureFile(const std::string& path, Image& image, CoveragePlane* alpha) {
    switch (pictureKindForName(path)) {
        case PictureKind::Png: {
            PngPicture picture;
            if (Status s = readPngFile(path, picture); !s.ok())
                return s;
            // Outputs are assigned only after the reader succeeds, so a failure leaves them as
            // they were.
            image = std::move(picture.image);
            if (alpha != nullptr)
                *alpha = std::move(picture.alpha);
            return Status::success();
        }
        case PictureKind::Webp: {
            WebpPicture picture;
            if (Status s = readWebpFile(path, picture); !s.ok())
                return s;
            image = std::move(picture.image);
            if (alpha != nullptr)
                *alpha = std::move(picture.alpha);
            return Status::success();
        }
        case PictureKind::Jpeg:
            if (Status s = readJpegFile(path, image); !s.ok())
                return s;
            break;
        case PictureKind::Bitmap:
            // "notes.txt" holding no bitmap becomes UnsupportedFormat; "x.bmp" or a read error
            // keeps the reader's status.
            if (Status s = readBmpFile(path, image); !s.ok()) {
                // The file could be read but holds no bitmap: under a name of no format that is
                // read, that is the reason, more than what the bitmap reader found wrong.
                if (s.problem().kind != ProblemKind::InvalidPicture || hasPictureExtension(path))
                    return s;
                return Status::failure(
                    problemOf(ProblemKind::UnsupportedFormat).about(FileAction::None, path));
            }
            break;
    }
    // Only JPEG and bitmap reach here, and neither has alpha, so an earlier plane is cleared.
    if (alpha != nullptr)
        *alpha = CoveragePlane();
    return Status::success();
}

// There is no JPEG save format: ".jpg" gives nullopt.
std::optional<ExportFormat> exportFormatForName(const std::string& path) {
    const std::string extension = lowerExtension(path);
    if (extension == ".bmp")
        return ExportFormat::Bmp;
    if (extension == ".png")
        return ExportFormat::Png;
    if (extension == ".webp")
        return ExportFormat::Webp;
    return std::nullopt;
}

}  // namespace quorix
