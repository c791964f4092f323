/*
 * Builds Problem values and turns them into English sentences. The builder helpers start from
 * problemOf, which leaves every field but the kind at its default, and then fill only the fields
 * that kind uses. about copies a problem and sets its action and file. reasonText words the reason
 * alone from the kind and its fields. englishText wraps that reason with the encoding, the file
 * and the action, then appends counts of files placed or dropped. File names and outside text pass
 * through shownFileName or shownText before they go into a sentence.
 */
#include "base/problem.h"

#include <cstring>
#include <utility>

#include "base/memory_budget.h"
#include "base/shown_text.h"

namespace quorix {

Problem Problem::about(FileAction fileAction, std::string file) const {
    // Works on a copy, so the caller's problem keeps its own action and path; Status::aboutFile
    // relies on this to reword a failure without touching the original.
    Problem problem = *this;
    problem.action = fileAction;
    problem.path = std::move(file);
    return problem;
}

Problem refusedName(std::string name) {
    Problem problem = problemOf(ProblemKind::FileName);
    problem.path = std::move(name);
    return problem;
}

Problem problemOf(ProblemKind kind) {
    Problem problem;
    problem.kind = kind;
    return problem;
}

Problem systemProblem(FileAction action, std::string path, int systemError) {
    // about sets the action and path, so englishText later puts the verb and the file before the
    // strerror text of systemError.
    Problem problem = problemOf(ProblemKind::SystemError).about(action, std::move(path));
    problem.systemError = systemError;
    return problem;
}

Problem overMemoryLimit(std::int64_t bytes) {
    Problem problem = problemOf(ProblemKind::OverMemoryLimit);
    problem.bytes = bytes;
    // The limit is read when the problem is built, so the message shows the budget in force at
    // that moment; the other overload takes both numbers from the refusal instead.
    problem.limit = memoryLimit();
    return problem;
}

Problem overMemoryLimit(const MemoryBudgetExceeded& refusal) {
    Problem problem = problemOf(ProblemKind::OverMemoryLimit);
    problem.bytes = refusal.requested();
    problem.limit = refusal.limit();
    return problem;
}

namespace {

std::string sizeOf(std::int64_t width, std::int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string systemText(int error) {
    // Used for SystemError and the two folder kinds, all of which keep the errno value in
    // systemError.
    return std::strerror(error);
}

// The reason alone, without the file or the encoding it concerns.
std::string reasonText(const Problem& p) {
    switch (p.kind) {
        case ProblemKind::Unexplained:
        case ProblemKind::InvalidPicture:
        case ProblemKind::EncoderFailed:
            // These kinds carry their whole reason in detail, coming from a reader, an encoder or
            // outside the program.
            return p.detail;
        case ProblemKind::FileName:
            return shownFileName(p.path);
        case ProblemKind::SystemError:
            return systemText(p.systemError);
        case ProblemKind::NotRegularFile:
            return "Not a regular file";
        case ProblemKind::FileTooLarge:
            return "The file is larger than " + std::to_string(p.limit) + " bytes";
        case ProblemKind::LinkLoop:
            return "The symbolic links form a loop or a chain too long to follow";
        case ProblemKind::FolderRefusesCreate:
            return systemText(p.systemError) + ": the folder " + shownFileName(p.folder) +
                   " does not allow creating files; save it in another folder";
        case ProblemKind::FolderRefusesReplace:
            return systemText(p.systemError) + ": the folder " + shownFileName(p.folder) +
                   " does not allow replacing the file safely; save it in another folder";
        case ProblemKind::NoFreeName:
            return "every name for it is taken";
        case ProblemKind::OverMemoryLimit:
            // An encoding's memory is said to be WebP's: a PNG of the same picture takes little.
            return memoryLimitMessage(p.bytes, p.limit) +
                   (p.encoding == "WebP" ? " A PNG of the picture needs far less." : "");
        case ProblemKind::OutOfMemory:
            return p.detail.empty() ? "Not enough memory" : p.detail;
        case ProblemKind::ShapeOutOfMemory:
            return "There is not enough memory for this shape.";
        case ProblemKind::TextureOutOfMemory:
            return "There is not enough memory for this texture.";
        case ProblemKind::EmptyImage:
            return "the image is empty (" + sizeOf(p.width, p.height) + " pixels)";
        case ProblemKind::ImageTooLarge:
            return "the image is too large";
        case ProblemKind::TooLargeForFormat:
            return "the picture is " + sizeOf(p.width, p.height) + " pixels, " + p.encoding +
                   " allows at most " + std::to_string(p.limit) + " on a side";
        case ProblemKind::PictureTooLarge:
            return "The picture is too large: " + sizeOf(p.width, p.height) +
                   " pixels need a document of " + sizeOf(p.documentWidth, p.documentHeight) +
                   ", more than the " + std::to_string(p.limit >> 20) + " MiB an image may have.";
        case ProblemKind::ShapeOutsidePicture:
            return "The shape lies too far outside the picture.";
        case ProblemKind::ShapeTooLarge:
            return "The shape would make the picture too large.";
        case ProblemKind::ShapeDoesNotFit:
            return "The shape does not fit the image it is drawn into.";
        case ProblemKind::TextureEmpty:
            return "The texture image has no pixels.";
        case ProblemKind::UnsupportedFormat:
            return std::string("not a format Quorix reads (") + kReadPictureFormats + ")";
        case ProblemKind::FontNotInstalled:
            return "The font family \"" + shownText(p.detail) + "\" is not installed.";
        case ProblemKind::GlyphMissing:
            return "the font has no glyph for " + p.detail;
        case ProblemKind::InvalidFont:
            return "not a font FreeType can read: " + shownText(p.detail, kMaxShownFileNameBytes);
        case ProblemKind::InvalidSvg:
            return "not an SVG picture that can be drawn: " +
                   shownText(p.detail, kMaxShownFileNameBytes);
        case ProblemKind::InvalidText:
            return "The text is not valid UTF-8.";
        case ProblemKind::TextTooLong:
            return "The text has " + std::to_string(p.bytes) + " bytes, more than the " +
                   std::to_string(p.limit) + " a label may have.";
        case ProblemKind::TextSizeOutOfRange:
            return "The text size " + std::to_string(p.bytes) + " is outside 1 to " +
                   std::to_string(p.limit) + " pixels.";
        case ProblemKind::MaskTooLarge:
            return "The outline would be " + sizeOf(p.width, p.height) + " pixels, more than " +
                   std::to_string(p.limit) + " on a side.";
    }
    // Reached only for a kind value outside the enumerators, since every case above returns;
    // detail is then the only text there is.
    return p.detail;
}

const char* verbOf(FileAction action) {
    switch (action) {
        case FileAction::Open:
            return "open";
        case FileAction::Read:
            return "read";
        case FileAction::Write:
        case FileAction::None:
            break;
    }
    // None also gives write, though englishText calls this only when the action is not None.
    return "write";
}

}  // namespace

std::string englishText(const Problem& p) {
    // A refused name is the whole message: its reason text is the escaped name itself, with no
    // verb or file put before it.
    if (p.kind == ProblemKind::FileName)
        return reasonText(p);
    if (p.kind == ProblemKind::NoFreeName)
        return "Cannot write the pasted picture beside " + shownFileName(p.path) + ": " +
               reasonText(p);
    // This wording applies only when an encoder is named and no file is; an empty image bound for
    // a file gets the general wording below, with the file.
    if (p.kind == ProblemKind::EmptyImage && !p.encoding.empty() && p.path.empty())
        return "Cannot encode an empty image as " + p.encoding;

    // A file that is no font or no SVG picture is named first, as the subject of the sentence.
    if ((p.kind == ProblemKind::InvalidFont || p.kind == ProblemKind::InvalidSvg) &&
        p.action == FileAction::None && !p.path.empty())
        return shownFileName(p.path) + " is " + reasonText(p);

    // The sentence grows outward from the reason: first the encoding, then the action and file,
    // then the counts. For Write on a.png with encoding PNG and reason R, it becomes Cannot write
    // a.png: Cannot encode PNG: R.
    std::string text = reasonText(p);
    if (!p.encoding.empty())
        text = "Cannot encode " + p.encoding + ": " + text;
    if (p.action != FileAction::None) {
        text = std::string("Cannot ") + verbOf(p.action) + " " +
               shownFileName(p.path.empty() ? "an unnamed file" : p.path) + ": " + text;
    } else if (!p.path.empty()) {
        text = shownFileName(p.path) + ": " + text;
    }
    // With filesPlaced 2 and filesDropped 1, the text gains ; the 2 files renamed into place
    // before it stay; the other 1 file was not written.
    if (p.filesPlaced > 0) {
        text += "; the " + std::to_string(p.filesPlaced) + " file" +
                (p.filesPlaced == 1 ? "" : "s") + " renamed into place before it stay";
    }
    if (p.filesDropped > 0) {
        text += "; the other " + std::to_string(p.filesDropped) + " file" +
                (p.filesDropped == 1 ? " was" : "s were") + " not written";
    }
    return text;
}

}  // namespace quorix
