#pragma once

#include <cstdint>
#include <string>

namespace quorix {

class MemoryBudgetExceeded;

// Why an operation failed, as data: each front end words it in its own language. The fields a
// kind uses are named beside it; the others stay at their defaults.
enum class ProblemKind {
    Unexplained,     // `detail` is all there is: a text from outside (a library, the clipboard)
    FileName,        // the name `path` itself is refused; the failure says why
    SystemError,     // a system call failed with `systemError`
    NotRegularFile,  // `path` is a device, a pipe or a socket
    FileTooLarge,    // the file is larger than `limit` bytes
    LinkLoop,        // the symbolic links at `path` form a loop or a chain too long to follow
    FolderRefusesCreate,   // `folder` refuses new files (`systemError` EACCES or EPERM)
    FolderRefusesReplace,  // the same, for a file there that is itself writable
    NoFreeName,            // every name for the pasted picture beside the recipe `path` is taken
    OverMemoryLimit,       // `bytes` needed, more than is left of the memory budget `limit`
    OutOfMemory,           // the system had no memory; `detail` may hold a reader's wording
    ShapeOutOfMemory,      // the same, for a shape
    TextureOutOfMemory,    // the same, for a texture
    InvalidPicture,        // a reader refused the file's data; `detail` is the reader's reason
    EmptyImage,            // a picture of `width` x `height` has no pixels to write
    ImageTooLarge,         // a picture of `width` x `height` is larger than an image may be
    TooLargeForFormat,     // `width` x `height` pixels; the format allows `limit` on a side
    EncoderFailed,         // the encoder of `encoding` failed; `detail` is its reason
    PictureTooLarge,       // `width` x `height` need a document of `documentWidth` x
                           // `documentHeight`, more than `limit` bytes an image may have
    ShapeOutsidePicture,   // the shape's points lie too far outside the picture
    ShapeTooLarge,         // the shape would need a picture of `width` x `height`, over `limit`
    ShapeDoesNotFit,       // the shape does not fit the image it is drawn into
    TextureEmpty,          // the texture's picture has no pixels
    UnsupportedFormat,     // `path` is named as no format that is read and is no bitmap either
    // Outlines from text, icons and pictures:
    FontNotInstalled,    // no installed font has the family `detail`
    GlyphMissing,        // the font in `path` has no glyph for the character `detail` ("U+4FDD")
    InvalidFont,         // `path` is no font that can be read; `detail` is the reason
    InvalidSvg,          // `path` is no SVG picture that can be drawn; `detail` is the reason
    InvalidText,         // the text is not valid UTF-8
    TextTooLong,         // the text has `bytes` bytes, more than `limit`
    TextSizeOutOfRange,  // a text size of `bytes` pixels, outside 1 .. `limit`
    MaskTooLarge,        // an outline of `width` x `height` pixels, over `limit` on a side
};

// The formats pictures are read in, as the messages list them.
inline constexpr const char* kReadPictureFormats = "BMP, PNG, JPEG, WebP";

// What was being done to `path` when the problem arose.
enum class FileAction { None, Open, Read, Write };

struct Problem {
    ProblemKind kind = ProblemKind::Unexplained;
    FileAction action = FileAction::None;
    std::string path;      // the file concerned, raw (the front ends escape it); may be empty
    std::string folder;    // the folder that refused, for the folder kinds
    std::string encoding;  // the format being encoded ("PNG", "WebP"), or empty
    int systemError = 0;   // the errno value of the failed call, 0 for none
    std::int64_t bytes = 0;
    std::int64_t limit = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t documentWidth = 0;
    std::int64_t documentHeight = 0;
    // For a set of files renamed into place together: how many were renamed before the one that
    // failed (and stay), and how many after it were not written.
    std::int64_t filesPlaced = 0;
    std::int64_t filesDropped = 0;
    // A technical reason in English, from a reader, an encoder or outside the program; shown
    // after a front end's own sentence, untranslated.
    std::string detail;

    // This problem, arisen while `action` was done to `path`.
    Problem about(FileAction action, std::string path) const;
};

// A problem of this kind with no more to it.
Problem problemOf(ProblemKind kind);
// A name refused for what it says (FileName); the failure it comes with tells why.
Problem refusedName(std::string name);
// A failed system call on `path`.
Problem systemProblem(FileAction action, std::string path, int systemError);
// A want of `bytes` beyond the memory budget, with the limit in force now or at the refusal.
Problem overMemoryLimit(std::int64_t bytes);
Problem overMemoryLimit(const MemoryBudgetExceeded& refusal);

// The problem in plain English, as the command-line renderer shows it. File names are escaped.
std::string englishText(const Problem& problem);

}  // namespace quorix
