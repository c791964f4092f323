/*
 * Holds 24-bit images in one packed block from the budgeted pixel allocator; capacity_ records the
 * block's bytes so that reshape can reuse it after a shrink. Every allocation goes through
 * allocatePixels, which refuses sizes over kMaxImageBytes before the budget is asked. Methods that
 * change the size build the new pixels first and assign the fields last, so a failed allocation
 * leaves the image unchanged. Copy assignment gets the same effect by copying into a temporary and
 * moving it in. Fills and copies between images hand bands of rows to forEachBand.
 */
#include "base/image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "base/memory_budget.h"
#include "base/rect.h"
#include "base/worker_pool.h"

namespace quorix {

void ImagePixelDeleter::operator()(std::uint8_t* pixels) const noexcept {
    freePixelBlock(pixels, bytes);
}

// A refused size throws std::bad_alloc here, before any budget is counted. A 0-byte size gets a
// null block, which unique_ptr never passes to the deleter.
Image::Pixels Image::allocatePixels(int width, int height) {
    if (!imageSizeAllowed(width, height))
        throw std::bad_alloc();
    const std::size_t bytes =
        static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height);
    // The deleter keeps the byte count, because freePixelBlock needs the same count to free the
    // block and return its budget.
    return Pixels(static_cast<std::uint8_t*>(allocatePixelBlock(bytes)), ImagePixelDeleter{bytes});
}

void Image::fillPixels(std::uint8_t* p, std::size_t count, ColorWord color) {
    if (count == 0)
        return;
    const std::uint8_t b = static_cast<std::uint8_t>(blueOf(color));
    const std::uint8_t g = static_cast<std::uint8_t>(greenOf(color));
    const std::uint8_t r = static_cast<std::uint8_t>(redOf(color));
    // When the three bytes are equal, as in a grey such as 0x808080, the run is one repeated byte
    // and a single memset fills it.
    if (b == g && g == r) {
        std::memset(p, b, count * 3);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        p[3 * i] = b;
        p[3 * i + 1] = g;
        p[3 * i + 2] = r;
    }
}

bool imageSizeAllowed(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0)
        return false;
    // Capping each side at 2^30 first keeps the product within int64: it is at most 3 * 2^60
    // before the comparison.
    if (width > kMaxImageBytes || height > kMaxImageBytes)
        return false;
    return width * height * 3 <= kMaxImageBytes;
}

Image::Image(int width, int height, ColorWord fillColor)
    : width_(width), height_(height), capacity_(byteSize()), data_(allocatePixels(width, height)) {
    fill(fillColor);
}

Image::Image(const Image& other)
    : width_(other.width_),
      height_(other.height_),
      capacity_(byteSize()),
      data_(allocatePixels(width_, height_)) {
    // An empty source may have null pixels, so the copy is skipped instead of handing memcpy a
    // null pointer.
    if (other.byteSize() != 0)
        std::memcpy(data_.get(), other.data_.get(), other.byteSize());
}

Image& Image::operator=(const Image& other) {
    if (this != &other) {
        // The copy is made before anything in this image changes, so a failed allocation throws
        // with this image untouched; the move then frees the old pixels.
        Image copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The moved-from image is left 0 x 0 with no pixels, which is a valid empty image.
Image::Image(Image&& other) noexcept
    : width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      data_(std::move(other.data_)) {}

Image& Image::operator=(Image&& other) noexcept {
    width_ = std::exchange(other.width_, 0);
    height_ = std::exchange(other.height_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    data_ = std::move(other.data_);
    return *this;
}

ColorWord Image::pixel(int x, int y) const {
    const std::uint8_t* p = row(y) + 3 * static_cast<std::size_t>(x);
    // Bytes are stored blue first, so 0xC0A080 (red 128, green 160, blue 192) sits in memory as
    // 192, 160, 128, and p[2] is the red.
    return makeColor(p[2], p[1], p[0]);
}

void Image::setPixel(int x, int y, ColorWord color) {
    std::uint8_t* p = row(y) + 3 * static_cast<std::size_t>(x);
    p[0] = static_cast<std::uint8_t>(blueOf(color));
    p[1] = static_cast<std::uint8_t>(greenOf(color));
    p[2] = static_cast<std::uint8_t>(redOf(color));
}

void Image::fill(ColorWord color) {
    // Rows are packed, so a band of rows is one run of pixels.
    forEachBand(0, height_, static_cast<std::int64_t>(byteSize()), [&](int begin, int end) {
        fillPixels(row(begin),
                   static_cast<std::size_t>(width_) * static_cast<std::size_t>(end - begin), color);
    });
}

void Image::fillRect(int x0, int y0, int x1, int y1, ColorWord color) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int y = y0; y < y1; ++y) {
        fillPixels(row(y) + 3 * static_cast<std::size_t>(x0), static_cast<std::size_t>(x1 - x0),
                   color);
    }
}

void Image::resize(int width, int height, ColorWord fillColor) {
    if (width == width_ && height == height_)
        return;
    // Dropping bottom rows reuses the buffer and leaves capacity_ at the larger size for reshape
    // to use later. Shrinking to 0 takes the general path instead, which releases the pixels.
    if (width == width_ && height < height_ && width > 0 && height > 0) {
        height_ = height;  // dropping bottom rows keeps the packed layout
        return;
    }
    auto pixels = allocatePixels(width, height);
    const std::size_t newRowBytes = static_cast<std::size_t>(width) * 3;
    const int keepW = std::min(width, width_);
    const int keepH = std::min(height, height_);
    const auto bytes = static_cast<std::int64_t>(newRowBytes) * height;
    forEachBand(0, height, bytes, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* dst = pixels.get() + newRowBytes * static_cast<std::size_t>(y);
            int kept = 0;
            // For example, 4 x 2 grown to 6 x 3 copies 4 pixels and fills 2 in rows 0 and 1, and
            // fills all 6 in row 2.
            if (y < keepH && keepW > 0) {
                std::memcpy(dst, row(y), static_cast<std::size_t>(keepW) * 3);
                kept = keepW;
            }
            fillPixels(dst + 3 * static_cast<std::size_t>(kept),
                       static_cast<std::size_t>(width - kept), fillColor);
        }
    });
    // The fields change only after the new pixels are complete, and assigning data_ frees the old
    // block.
    width_ = width;
    height_ = height;
    capacity_ = byteSize();
    data_ = std::move(pixels);
}

void Image::reshape(int width, int height) {
    if (!imageSizeAllowed(width, height))
        throw std::bad_alloc();
    const std::size_t bytes =
        static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height);
    // A smaller size keeps the larger block and capacity_, so growing back up to it allocates
    // nothing. A new block replaces the old one without copying its contents.
    if (bytes > capacity_) {
        data_ = allocatePixels(width, height);
        capacity_ = bytes;
    }
    width_ = width;
    height_ = height;
}

void Image::clear() {
    width_ = 0;
    height_ = 0;
    capacity_ = 0;
    data_.reset();
}

void Image::copyFrom(const Image& source, int sx, int sy, int dx, int dy, int width, int height) {
    // clipBlock narrows the offsets and length to both images; a block left empty returns without
    // copying.
    clipBlock(sx, dx, width, source.width_, width_);
    clipBlock(sy, dy, height, source.height_, height_);
    if (width <= 0 || height <= 0)
        return;
    auto copyRows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::memmove(row(dy + y) + 3 * static_cast<std::size_t>(dx),
                         source.row(sy + y) + 3 * static_cast<std::size_t>(sx),
                         static_cast<std::size_t>(width) * 3);
        }
    };
    // Within one image the rows are copied in order, as overlapping blocks need.
    if (&source == this) {
        copyRows(0, height);
        return;
    }
    // Between different images the rows go to forEachBand in bands, with the work counted as bytes
    // read plus bytes written.
    forEachBand(0, height, std::int64_t{width} * 3 * height * 2, copyRows);
}

void Image::swapBlock(Image& other, int sx, int sy, int dx, int dy, int width, int height) {
    clipBlock(sx, dx, width, other.width_, width_);
    clipBlock(sy, dy, height, other.height_, height_);
    if (width <= 0 || height <= 0)
        return;
    const std::size_t bytes = static_cast<std::size_t>(width) * 3;
    auto swapRows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* mine = row(dy + y) + 3 * static_cast<std::size_t>(dx);
            std::swap_ranges(mine, mine + bytes,
                             other.row(sy + y) + 3 * static_cast<std::size_t>(sx));
        }
    };
    if (&other == this) {
        swapRows(0, height);
        return;
    }
    // The work is counted as the bytes of both blocks.
    forEachBand(0, height, static_cast<std::int64_t>(bytes) * height * 2, swapRows);
}

bool operator==(const Image& a, const Image& b) {
    if (a.width_ != b.width_ || a.height_ != b.height_)
        return false;
    // Only the width x height pixels are compared, not any spare capacity. Empty images compare
    // equal without touching their possibly null pixels.
    return a.byteSize() == 0 || std::memcmp(a.data(), b.data(), a.byteSize()) == 0;
}

}  // namespace quorix
