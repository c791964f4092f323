/*
 * Keeps a byte-per-pixel coverage plane whose storage comes from the budget allocator, so creating
 * or growing one can throw MemoryBudgetExceeded. Block operations first clip the block against
 * both planes and then work row by row. Between two distinct planes the rows go to forEachBand in
 * bands; within one plane they run in a single pass. resized is built on copyFrom, and fillRect
 * clips for itself.
 */
#include "base/coverage.h"

#include <algorithm>
#include <cstring>

#include "base/rect.h"
#include "base/worker_pool.h"

namespace quorix {

CoveragePlane::CoveragePlane(int width, int height, std::uint8_t value)
    : width_(width),
      height_(height),
      data_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), value) {}

// The new plane starts all 0, and the whole old plane is copied in, clipped to the overlap. For
// example, 10 x 10 resized to 5 x 20 keeps columns 0..4 of rows 0..9 and leaves rows 10..19 at 0.
CoveragePlane CoveragePlane::resized(int width, int height) const {
    CoveragePlane out(width, height, 0);
    out.copyFrom(*this, 0, 0, 0, 0, width_, height_);
    return out;
}

void CoveragePlane::reshape(int width, int height) {
    // The vector is resized before the sizes change, so a throw leaves width_ and height_ matching
    // the storage.
    data_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    width_ = width;
    height_ = height;
}

void CoveragePlane::swapBlock(CoveragePlane& other, int sx, int sy, int dx, int dy, int width,
                              int height) {
    clipBlock(sx, dx, width, other.width_, width_);
    clipBlock(sy, dy, height, other.height_, height_);
    if (width <= 0 || height <= 0)
        return;
    auto swapRows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            std::uint8_t* mine = row(dy + y) + dx;
            std::swap_ranges(mine, mine + width, other.row(sy + y) + sx);
        }
    };
    if (&other == this) {
        swapRows(0, height);
        return;
    }
    // The work is counted as the bytes of both blocks.
    forEachBand(0, height, std::int64_t{width} * height * 2, swapRows);
}

void CoveragePlane::copyFrom(const CoveragePlane& source, int sx, int sy, int dx, int dy, int width,
                             int height) {
    clipBlock(sx, dx, width, source.width_, width_);
    clipBlock(sy, dy, height, source.height_, height_);
    if (width <= 0 || height <= 0)
        return;
    auto copyRows = [&](int begin, int end) {
        for (int y = begin; y < end; ++y)
            std::memmove(row(dy + y) + dx, source.row(sy + y) + sx,
                         static_cast<std::size_t>(width));
    };
    // Within one plane the rows are copied in order, as overlapping blocks need.
    if (&source == this) {
        copyRows(0, height);
        return;
    }
    forEachBand(0, height, std::int64_t{width} * height * 2, copyRows);
}

void CoveragePlane::fillRect(int x0, int y0, int x1, int y1, std::uint8_t value) {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, width_);
    y1 = std::min(y1, height_);
    // Only the column range needs a check, because an empty or inverted row range never enters the
    // loop below.
    if (x0 >= x1)
        return;
    for (int y = y0; y < y1; ++y)
        std::memset(row(y) + x0, value, static_cast<std::size_t>(x1 - x0));
}

}  // namespace quorix
