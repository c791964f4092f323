// libpng reports errors through a callback that must not return; ours longjmps back to the
// guard in writeGuarded(). The frames it leaves hold no object with a destructor, and the output
// callback catches its own exceptions and turns them into libpng errors, so no C++ exception
// crosses libpng's C frames.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "codecs/file_io.h"
#include "codecs/png.h"

namespace quorix {
namespace {

struct Writer {
    std::vector<std::uint8_t>* out;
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
        writer->out->insert(writer->out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed)
        png_error(png, "Not enough memory");
}

void onFlush(png_structp) {}

// Writes the whole image; false after a libpng error, with the reason in the writer.
bool writeGuarded(png_structp png, png_infop info, const Image* image) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_set_write_fn(png, png_get_error_ptr(png), onWrite, onFlush);
    // Pixels are 8-bit RGB without alpha, not interlaced; rows are handed over in the image's
    // blue, green, red order and reordered by libpng. Sides up to the format's 2^31 - 1 are
    // accepted instead of libpng's default limit of a million.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width()),
                 static_cast<png_uint_32>(image->height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < image->height(); ++y)
        png_write_row(png, image->row(y));
    png_write_end(png, info);
    return true;
}

}  // namespace

Status encodePng(const Image& image, std::vector<std::uint8_t>& bytes) {
    if (image.empty())
        return Status::failure("Cannot encode an empty image as PNG");
    std::vector<std::uint8_t> out;
    Writer writer{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, onError, onWarning);
    if (png == nullptr)
        return Status::failure("Cannot encode PNG: Not enough memory");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Status::failure("Cannot encode PNG: Not enough memory");
    }
    const bool written = writeGuarded(png, info, &image);
    png_destroy_write_struct(&png, &info);
    if (!written)
        return Status::failure(std::string("Cannot encode PNG: ") + writer.message);
    bytes.swap(out);
    return Status::success();
}

Status writePngFile(const std::string& path, const Image& image) {
    if (image.empty()) {
        return Status::failure("Cannot write " + path + ": the image is empty (" +
                               std::to_string(image.width()) + " x " +
                               std::to_string(image.height()) + " pixels)");
    }
    std::vector<std::uint8_t> bytes;
    if (Status s = encodePng(image, bytes); !s.ok()) {
        return Status::failure("Cannot write " + path + ": " + s.message());
    }
    return writeFileAtomically(path, bytes);
}

}  // namespace quorix
