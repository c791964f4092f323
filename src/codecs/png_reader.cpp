// libpng reports errors through a callback that must not return; ours longjmps back to the
// guard in runGuarded(). The frames it leaves (libpng's and the step functions') hold no object
// with a destructor: every buffer is owned outside the guarded steps.

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "codecs/file_io.h"
#include "codecs/png.h"

namespace quorix {
namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
    char message[256];
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    std::strncpy(reader->message, message, sizeof(reader->message) - 1);
    reader->message[sizeof(reader->message) - 1] = '\0';
    png_longjmp(png, 1);
}

// Warnings concern ancillary chunks that do not change the pixels; they are dropped.
void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, png_size_t size) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (size > reader->size - reader->offset)
        png_error(png, "the file ends too early");
    std::memcpy(out, reader->data + reader->offset, size);
    reader->offset += size;
}

struct Header {
    png_uint_32 width;
    png_uint_32 height;
    bool interlaced;
};

// Reads the chunks before the pixels and asks libpng for 8-bit blue, green, red, alpha rows
// whatever the file holds: palettes and small grey depths expanded, transparency chunks turned
// into alpha, grey copied to the three colours, 16-bit channels scaled to 8 bits with rounding,
// opaque files given alpha 255.
void headerStep(png_structp png, png_infop info, Header* header) {
    png_set_read_fn(png, png_get_error_ptr(png), onRead);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    header->interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    header->width = png_get_image_width(png, info);
    header->height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(header->width) * 4)
        png_error(png, "unexpected row layout");
}

// Where the rows go: one row buffer handed out row after row, or (interlaced files, whose passes
// revisit every row) a buffer for the whole picture.
struct Pixels {
    png_bytep* rows;  // the whole picture, for interlaced files; otherwise null
    png_bytep row;
    Image* image;
    CoveragePlane* alpha;
    bool translucent;  // some pixel is not opaque
};

void storeRow(Pixels* p, int y, const std::uint8_t* bgra) {
    std::uint8_t* colour = p->image->row(y);
    std::uint8_t* alpha = p->alpha->row(y);
    for (int x = 0; x < p->image->width(); ++x, bgra += 4, colour += 3) {
        colour[0] = bgra[0];
        colour[1] = bgra[1];
        colour[2] = bgra[2];
        alpha[x] = bgra[3];
        p->translucent = p->translucent || bgra[3] != 255;
    }
}

void pixelStep(png_structp png, png_infop info, Pixels* p) {
    const int height = p->image->height();
    if (p->rows != nullptr) {
        png_read_image(png, p->rows);
        for (int y = 0; y < height; ++y)
            storeRow(p, y, p->rows[y]);
    } else {
        for (int y = 0; y < height; ++y) {
            png_read_row(png, p->row, nullptr);
            storeRow(p, y, p->row);
        }
    }
    png_read_end(png, info);
}

template <class Step, class Context>
bool runGuarded(png_structp png, png_infop info, Step step, Context* context) {
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    step(png, info, context);
    return true;
}

Status invalid(const std::string& reason) {
    return Status::failure("Invalid PNG image: " + reason);
}

class ReadGuard {
  public:
    ReadGuard(png_structp& png, png_infop& info) : png_(png), info_(info) {}
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;
    ~ReadGuard() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }

  private:
    png_structp& png_;
    png_infop& info_;
};

}  // namespace

Status decodePng(std::span<const std::uint8_t> bytes, PngPicture& picture,
                 std::int64_t maxImageBytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return invalid("the data does not start with the PNG signature");
    Reader reader{bytes.data(), bytes.size(), 0, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    if (png == nullptr)
        return invalid("there is not enough memory");
    png_infop info = png_create_info_struct(png);
    ReadGuard guard(png, info);
    if (info == nullptr)
        return invalid("there is not enough memory");

    Header header{};
    if (!runGuarded(png, info, headerStep, &header))
        return invalid(reader.message);
    const std::int64_t width = header.width;
    const std::int64_t height = header.height;
    if (width == 0 || height == 0)
        return invalid("the image has no pixels");
    // The colours, the alpha plane and (interlaced) the whole picture at four bytes a pixel.
    if (!imageSizeAllowed(width, height) || width * height * 3 > maxImageBytes ||
        width * height * 4 > kMaxImageBytes / 3 * 4) {
        return invalid("the size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is too large");
    }

    PngPicture decoded;
    std::vector<std::uint8_t> buffer;
    std::vector<png_bytep> rows;
    try {
        decoded.image = Image(static_cast<int>(width), static_cast<int>(height), 0);
        decoded.alpha = CoveragePlane(static_cast<int>(width), static_cast<int>(height), 255);
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
        buffer.resize(header.interlaced ? rowBytes * static_cast<std::size_t>(height) : rowBytes);
        if (header.interlaced) {
            rows.resize(static_cast<std::size_t>(height));
            for (std::size_t y = 0; y < rows.size(); ++y)
                rows[y] = buffer.data() + rowBytes * y;
        }
    } catch (const std::bad_alloc&) {
        return invalid("there is not enough memory for its pixels");
    }
    Pixels pixels{header.interlaced ? rows.data() : nullptr, buffer.data(), &decoded.image,
                  &decoded.alpha, false};
    if (!runGuarded(png, info, pixelStep, &pixels))
        return invalid(reader.message);
    if (!pixels.translucent)
        decoded.alpha = CoveragePlane();
    picture = std::move(decoded);
    return Status::success();
}

Status readPngFile(const std::string& path, PngPicture& picture) {
    // A file larger than the pixels of the largest allowed image is refused unread.
    std::vector<std::uint8_t> bytes;
    if (Status s = readFile(path, bytes, static_cast<std::size_t>(kMaxImageBytes)); !s.ok())
        return s;
    if (Status s = decodePng(bytes, picture); !s.ok())
        return Status::failure(path + ": " + s.message());
    return Status::success();
}

}  // namespace quorix
