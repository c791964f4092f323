#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/coverage.h"
#include "base/image.h"
#include "base/problem.h"
#include "base/rect.h"
#include "base/status.h"

namespace quorix {

enum class SaveAnswer { Yes, No, Cancel };

// What a command tells the user; each front end chooses its own words for it.
enum class Notice {
    NotAValidImage,       // an opened or dropped bitmap file holds no picture that can be read
    NotAValidPng,         // the same for a file named as a PNG
    NotAValidJpeg,        // the same for a file named as a JPEG
    NotAValidWebp,        // the same for a file named as a WebP
    ClipboardHasNoImage,  // paste found no picture on the clipboard
    NothingToSave,        // save or save as on a picture without content
    NothingToCopy,        // copy of a picture without content
};

// Which command failed, and how. The Problem reported with it says why, as data: the file and
// the system's error code, the sizes and limits involved.
enum class Failure {
    OutOfMemory,      // the picture's memory could not be had; nothing changed
    WriteFailed,      // a file could not be written; an existing file is as it was
    TextureNotRead,   // a texture file could not be read; the texture is as it was. The
                      // problem names the file.
    ShapeNotDrawn,    // a shape could not be drawn; the picture is as it was
    ClipboardFailed,  // the clipboard refused the picture; the problem's detail is its reason
    PictureTooLarge,  // the picture's document would go over the bound of an image
    OverMemoryLimit,  // the process's memory budget cannot hold the picture
    UnknownFormat,    // a save name ends in no extension of a format; the problem names it
    Unexpected,       // anything else that escaped a command; the detail is what it said

    // A recipe cannot describe what was done; nothing was written.
    RecipeTextureWithoutFile,  // a texture in use was not read from a file
    RecipeNameNotText,         // a file name is not UTF-8 text; the problem names it
    RecipeShapeOutOfRange,     // a shape lies beyond the coordinates a recipe holds
    RecipeTooLarge,            // the recipe would be longer than a recipe may be
    RecipeNameNotJson,         // a recipe's name does not end in .json; the problem names it
    RecipeIncomplete,          // a step could not be kept; the problem's detail says which
};

// Everything the command sequences ask of or tell the user. The window layer and the
// command-line renderer implement it; tests script it. It reports intents, never words.
class UserInterface {
  public:
    virtual ~UserInterface() = default;

    // Whether to save the changes before they are lost: Yes, No or Cancel.
    virtual SaveAnswer askSaveChanges() = 0;
    // A document file to open, starting in `initialFolder`; nullopt when cancelled.
    virtual std::optional<std::string> chooseOpenFile(const std::string& initialFolder) = 0;
    // A file to save the document to, proposed as `fileName` in `initialFolder`; confirms before
    // overwriting; nullopt when cancelled.
    virtual std::optional<std::string> chooseSaveFile(const std::string& fileName,
                                                      const std::string& initialFolder) = 0;
    virtual void tell(Notice notice) = 0;
    // A picture that could not be opened: the notice of the reader its name chose, with the
    // cause (the file is missing, a folder, of no format that is read, or damaged, with the
    // reader's reason). By default the notice alone.
    virtual void tellPictureRefused(Notice notice, const Problem& cause);
    virtual void reportFailure(Failure failure, const Problem& problem) = 0;
    // The clipboard's bitmap, or nullopt when it holds none.
    virtual std::optional<Image> clipboardImage() = 0;
    virtual Status setClipboardImage(const Image& image) = 0;
    // The clipboard's picture with its alpha (empty when every pixel is opaque). By default the
    // bitmap of clipboardImage, opaque.
    virtual std::optional<std::pair<Image, CoveragePlane>> clipboardPicture();
    // Puts the opaque picture and, beside it, the transparent export encoded as PNG with alpha
    // on the clipboard. By default the opaque picture alone.
    virtual Status setClipboardPicture(const Image& opaque, const std::vector<std::uint8_t>& png);
    // A recipe file to write, proposed as `fileName` in `initialFolder`; confirms before
    // overwriting; nullopt when cancelled. By default nothing is chosen.
    virtual std::optional<std::string> chooseRecipeFile(const std::string& fileName,
                                                        const std::string& initialFolder);
    // The document's display name changed ("New.bmp", the file's name).
    virtual void showDocumentName(const std::string& displayName) = 0;
    // Repaint the document; `changed` is the document rectangle that changed (the whole image
    // when the image was replaced or resized).
    virtual void refreshView(const Rect& changed) = 0;
    // Resize the view around a document image of this size, unless it is maximised.
    virtual void fitWindowAround(int width, int height) = 0;
};

}  // namespace quorix
