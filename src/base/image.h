#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/color.h"

namespace quorix {

// Images larger than this many bytes of pixel memory are refused everywhere: by the readers
// before they allocate, and by the document before it grows.
constexpr std::int64_t kMaxImageBytes = std::int64_t{1} << 30;

// True when a width x height image of 24-bit pixels is allowed (both sides >= 0, bytes within
// kMaxImageBytes).
bool imageSizeAllowed(std::int64_t width, std::int64_t height);

// Frees an image's pixels (a pixel block of `bytes`) and gives their memory back to the
// process's memory budget.
struct ImagePixelDeleter {
    std::size_t bytes = 0;
    void operator()(std::uint8_t* pixels) const noexcept;
};

// A 24-bit image: rows top to bottom, three bytes per pixel in the order blue, green, red,
// rows packed without padding.
class Image {
  public:
    Image() = default;
    // Every pixel has the colour `fill`. Throws std::bad_alloc when memory cannot be had, and
    // MemoryBudgetExceeded (a std::bad_alloc) when it would go over the process's budget.
    Image(int width, int height, ColorWord fill);

    Image(const Image& other);
    Image& operator=(const Image& other);
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;
    ~Image() = default;

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width_) * 3; }
    std::size_t byteSize() const { return rowBytes() * static_cast<std::size_t>(height_); }

    std::uint8_t* row(int y) { return data_.get() + rowBytes() * static_cast<std::size_t>(y); }
    const std::uint8_t* row(int y) const {
        return data_.get() + rowBytes() * static_cast<std::size_t>(y);
    }
    std::uint8_t* data() { return data_.get(); }
    const std::uint8_t* data() const { return data_.get(); }

    ColorWord pixel(int x, int y) const;
    void setPixel(int x, int y, ColorWord color);

    void fill(ColorWord color);
    // Fills the pixels of columns x0 .. x1 - 1 and rows y0 .. y1 - 1 (clipped to the image).
    void fillRect(int x0, int y0, int x1, int y1, ColorWord color);

    // Changes the size in place: pixels inside the new size keep their coordinates, columns
    // and rows beyond the new edges are dropped, new pixels get `fill`. On failure to allocate
    // it throws std::bad_alloc and the image is unchanged.
    void resize(int width, int height, ColorWord fill);

    // Gives the image the size width x height with undefined contents, keeping its pixel memory
    // when that is large enough. On failure to allocate it throws std::bad_alloc and the image is
    // unchanged.
    void reshape(int width, int height);

    // Empties the image to 0 x 0 and releases its pixel memory.
    void clear();

    // Copies a width x height block from `source` at (sx, sy) to (dx, dy) of this image. The
    // block is clipped to both images; pixels that fall outside either are skipped.
    void copyFrom(const Image& source, int sx, int sy, int dx, int dy, int width, int height);

    // Exchanges a width x height block of `other` at (sx, sy) with the block of this image at
    // (dx, dy), clipped like copyFrom. Doing it twice restores both images.
    void swapBlock(Image& other, int sx, int sy, int dx, int dy, int width, int height);

    friend bool operator==(const Image& a, const Image& b);

    // Writes `count` pixels of `color` as blue, green, red bytes from `p` on.
    static void fillPixels(std::uint8_t* p, std::size_t count, ColorWord color);

  private:
    int width_ = 0;
    int height_ = 0;
    using Pixels = std::unique_ptr<std::uint8_t[], ImagePixelDeleter>;
    static Pixels allocatePixels(int width, int height);

    std::size_t capacity_ = 0;  // bytes of data_
    Pixels data_;
};

}  // namespace quorix
