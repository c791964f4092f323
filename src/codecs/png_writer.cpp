// libpng reports errors through a callback that must not return; ours longjmps back to the
// guard in writeGuarded(). The frames it leaves hold no object with a destructor, and the output
// callback catches its own exceptions and turns them into libpng errors, so no C++ exception
// crosses libpng's C frames.

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "base/shown_text.h"
#include "codecs/file_io.h"
#include "codecs/png.h"

namespace quorix {
namespace {

// libpng's error for an output buffer that could not grow.
constexpr const char* kNoMemory = "Not enough memory";

// A problem of encoding a PNG.
Problem encodingPng(Problem problem) {
    problem.encoding = "PNG";
    return problem;
}

// Where the encoded bytes go: into memory, or through a file writer.
struct Writer {
    std::vector<std::uint8_t>* out;
    const ByteWriter* file;
    int fileError;  // errno value of a failed file write, 0 otherwise
    char message[256];
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* writer = static_cast<Writer*>(png_get_error_ptr(png));
    std::strncpy(writer->message, message, sizeof(writer->message) - 1);
    writer->message[sizeof(writer->message) - 1] = '\0';
    png_longjmp(png, 1);
}

// Warnings concern ancillary matters that do not change the pixels written; they are dropped.
void onWarning(png_structp, png_const_charp) {}

void onWrite(png_structp png, png_bytep data, png_size_t size) {
    auto* writer = static_cast<Writer*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        if (writer->file != nullptr) {
            writer->fileError = (*writer->file)(std::span<const std::uint8_t>(data, size));
            failed = writer->fileError != 0;
        } else {
            writer->out->insert(writer->out->end(), data, data + size);
        }
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed)
        png_error(png, writer->fileError != 0 ? "Cannot write the file" : kNoMemory);
}

void onFlush(png_structp) {}

// Writes the whole picture; false after a libpng error, with the reason in the writer. `row`
// holds one row for rowAt.
bool writeGuarded(png_structp png, png_infop info, int width, int height, const RowSource* rowAt,
                  RowFormat format, std::uint8_t* row) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, png_get_error_ptr(png), onWrite, onFlush);
    // Pixels are 8-bit RGB, with alpha for RowFormat::Bgra rows, not interlaced; rows are handed
    // over in blue, green, red (alpha) order and reordered by libpng. Sides up to the format's 2^31
    // - 1 are accepted instead of libpng's default limit of a million.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 format == RowFormat::Bgra ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y) {
        (*rowAt)(y, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

// Encodes through libpng into memory (`out`) or to a file writer (`file`).
Status encode(int width, int height, const RowSource& rowAt, RowFormat format,
              std::vector<std::uint8_t>* out, const ByteWriter* file, int& fileError) {
    std::vector<std::uint8_t> row;
    try {
        row.resize(static_cast<std::size_t>(width) *
                   static_cast<std::size_t>(bytesPerPixel(format)));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
    Writer writer{out, file, 0, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, onError, onWarning);
    if (png == nullptr)
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
    const bool written = writeGuarded(png, info, width, height, &rowAt, format, row.data());
    png_destroy_write_struct(&png, &info);
    fileError = writer.fileError;
    if (!written) {
        if (std::strcmp(writer.message, kNoMemory) == 0)
            return Status::failure(problemOf(ProblemKind::OutOfMemory));
        Problem problem = problemOf(ProblemKind::EncoderFailed);
        problem.detail = writer.message;
        return Status::failure(std::move(problem));
    }
    return Status::success();
}

RowSource imageRows(const Image& image) {
    return [&image](int y, std::uint8_t* out) { std::memcpy(out, image.row(y), image.rowBytes()); };
}

Problem emptyImage(const std::string& path, int width, int height) {
    Problem problem = problemOf(ProblemKind::EmptyImage).about(FileAction::Write, path);
    problem.width = width;
    problem.height = height;
    return problem;
}

}  // namespace

Status encodePng(const Image& image, std::vector<std::uint8_t>& bytes) {
    if (image.empty())
        return Status::failure(encodingPng(problemOf(ProblemKind::EmptyImage)));
    std::vector<std::uint8_t> out;
    int fileError = 0;
    if (Status s = encode(image.width(), image.height(), imageRows(image), RowFormat::Bgr, &out,
                          nullptr, fileError);
        !s.ok()) {
        return Status::failure(encodingPng(s.problem()));
    }
    bytes.swap(out);
    return Status::success();
}

Status encodePng(int width, int height, const RowSource& rowAt, RowFormat format,
                 std::vector<std::uint8_t>& bytes) {
    if (width <= 0 || height <= 0)
        return Status::failure(encodingPng(problemOf(ProblemKind::EmptyImage)));
    std::vector<std::uint8_t> out;
    int fileError = 0;
    if (Status s = encode(width, height, rowAt, format, &out, nullptr, fileError); !s.ok())
        return Status::failure(encodingPng(s.problem()));
    bytes.swap(out);
    return Status::success();
}

Status writePngFile(const std::string& path, const Image& image) {
    if (image.empty())
        return Status::failure(emptyImage(path, image.width(), image.height()));
    return writePngFile(path, image.width(), image.height(), imageRows(image));
}

Status writePngFile(const std::string& path, int width, int height, const RowSource& rowAt,
                    RowFormat format) {
    if (width <= 0 || height <= 0)
        return Status::failure(emptyImage(path, width, height));
    Status encoded = Status::success();
    int fileError = 0;
    const Status written = streamFileAtomically(path, [&](const ByteWriter& write) {
        encoded = encode(width, height, rowAt, format, nullptr, &write, fileError);
        if (fileError != 0)
            return fileError;
        return encoded.ok() ? 0 : EIO;
    });
    // A failed write carries the system's reason; only the encoder's own failures need its.
    if (written.ok() || encoded.ok() || fileError != 0)
        return written;
    return encoded.aboutFile(FileAction::Write, path);
}

}  // namespace quorix
