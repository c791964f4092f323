#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/memory_budget.h"

namespace quorix {

// How much of each document pixel the shapes, opened pictures and pastes cover: 0 untouched
// background, 255 opaque, values between partly covered. Rows top to bottom, one byte per pixel.
// A transparent export takes its alpha from here; the opaque pixels never depend on it.
class CoveragePlane {
  public:
    CoveragePlane() = default;
    // Every pixel has coverage `value`. Throws std::bad_alloc when memory cannot be had, and
    // MemoryBudgetExceeded when it would go over the process's budget.
    CoveragePlane(int width, int height, std::uint8_t value);

    int width() const { return width_; }
    int height() const { return height_; }
    bool sameSize(int width, int height) const { return width_ == width && height_ == height; }

    std::uint8_t* row(int y) { return data_.data() + rowStart(y); }
    const std::uint8_t* row(int y) const { return data_.data() + rowStart(y); }
    std::uint8_t at(int x, int y) const { return row(y)[x]; }

    // A plane of the new size: pixels inside both keep their coordinates and values, new pixels
    // are 0. Throws std::bad_alloc, leaving this plane as it is, when memory cannot be had.
    CoveragePlane resized(int width, int height) const;

    // Gives the plane the size width x height with undefined contents, keeping its memory when
    // that is large enough. Throws std::bad_alloc, leaving the plane as it is, when memory cannot
    // be had.
    void reshape(int width, int height);

    // Copies a width x height block from `source` at (sx, sy) to (dx, dy), clipped to both.
    void copyFrom(const CoveragePlane& source, int sx, int sy, int dx, int dy, int width,
                  int height);
    // Exchanges a width x height block of `other` at (sx, sy) with this plane's at (dx, dy),
    // clipped to both.
    void swapBlock(CoveragePlane& other, int sx, int sy, int dx, int dy, int width, int height);
    // Sets columns x0 .. x1 - 1 of rows y0 .. y1 - 1 (clipped to the plane) to `value`.
    void fillRect(int x0, int y0, int x1, int y1, std::uint8_t value);

    friend bool operator==(const CoveragePlane&, const CoveragePlane&) = default;

  private:
    std::size_t rowStart(int y) const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(y);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t, BudgetAllocator<std::uint8_t>> data_;
};

// Paint of coverage n laid over a pixel of coverage a, both 0..255, as painting one layer over
// another does: a' = n + a * (255 - n) / 255, the quotient rounded to nearest. An odd divisor
// never leaves a tie, so adding 127 before the truncating division rounds exactly.
inline std::uint8_t coverOver(std::uint8_t a, int n) {
    return static_cast<std::uint8_t>(n + (a * (255 - n) + 127) / 255);
}

}  // namespace quorix
