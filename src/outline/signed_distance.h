#pragma once

// The signed distance from every pixel of a coverage mask to its outline, the first step of
// lighting a shape given only as coverage (a text, an icon, a picture's alpha).
//
// The rule. A pixel is inside when its coverage is 128 or more, outside otherwise. For each
// pixel p, let q be the nearest pixel centre of the other side, D = |q - p|^2 its squared
// distance in whole pixels (an integer, at least 1), and
//
//     distance(p) = sqrt(D) - 1/2,  negative inside and positive outside.
//
// The outline is taken to run halfway between a pixel and its nearest pixel across it, so a
// pixel beside a straight edge of the mask lies at -1/2 or +1/2 and the distance grows by one per
// pixel away from the edge along a row or column. Partial coverage decides only the side: a
// pixel of coverage 200 and one of 255 have the same distance, and the outline is known to half
// a pixel. (A straight edge across a pixel, parallel to its sides, that leaves coverage c lies
// 1/2 - c / 255 from its centre, negative when more than half is covered; a lighting step that
// wants the edge finer than the pixel grid can take that for the partly covered pixels along
// the outline. This transform leaves that to it, so that its results stay exact integers.)
//
// The nearest pixel's offset q - p is kept with each pixel: it points across the outline, along
// its normal as nearly as whole pixels can, outwards from an inside pixel and inwards from an
// outside one. Among several
// pixels equally near, the one of the smallest column is taken, and of those the one of the
// smallest row.
//
// A mask whose pixels are all on one side (empty, or full) has no outline: every pixel then
// holds kNoOutline and an offset of (0, 0), and its distance is infinite, of its side's sign.
//
// Everything is exact integer arithmetic (one quotient per envelope entry is taken in double
// precision, where it is provably exact): the Euclidean distance transform in two passes, each
// linear in the number of pixels. Along columns, the nearest row of the other side above and
// below, kept for many columns at once row by row; then along each row, the lower envelope of
// the parabolas those rows give. The float distance is sqrt of an integer in double precision
// (correctly rounded on every machine), less one half, rounded to float: the same bytes
// everywhere and at every thread count.

#include <cstdint>
#include <vector>

#include "base/coverage.h"
#include "base/memory_budget.h"
#include "base/status.h"

namespace quorix {

// The widest and tallest mask taken: every offset then fits 16 bits and every squared distance
// (at most 2 * 32766^2) a signed 32-bit integer.
constexpr int kMaxOutlineSide = 32767;

// The squared distance of a pixel of a mask with no outline.
constexpr std::int32_t kNoOutline = INT32_MAX;

// From a pixel to the nearest pixel centre of the other side, in whole pixels.
struct OutlineOffset {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    friend bool operator==(const OutlineOffset&, const OutlineOffset&) = default;
};

// The distance of a pixel whose signed squared distance is `signedSquared` (as
// OutlineDistances::signedSquared gives it): -(sqrt(-s) - 1/2) inside, sqrt(s) - 1/2 outside,
// -infinity or +infinity for -kNoOutline or kNoOutline.
float distanceFromSquared(std::int32_t signedSquared);

// The signed distances of a mask, pixel by pixel, rows top to bottom.
class OutlineDistances {
  public:
    int width() const { return width_; }
    int height() const { return height_; }

    // D for an outside pixel, -D for an inside one (never 0); kNoOutline and -kNoOutline when
    // the mask has no outline.
    std::int32_t signedSquared(int x, int y) const { return squared_[index(x, y)]; }
    bool inside(int x, int y) const { return signedSquared(x, y) < 0; }
    // distance(p) of the rule above.
    float distance(int x, int y) const { return distanceFromSquared(signedSquared(x, y)); }
    // The nearest pixel of the other side, relative to this one.
    OutlineOffset nearest(int x, int y) const { return offsets_[index(x, y)]; }

    const std::int32_t* squaredRow(int y) const { return squared_.data() + index(0, y); }
    const OutlineOffset* nearestRow(int y) const { return offsets_.data() + index(0, y); }

    friend bool operator==(const OutlineDistances&, const OutlineDistances&) = default;

  private:
    friend Status signedDistance(const CoveragePlane& mask, OutlineDistances& result);

    std::size_t index(int x, int y) const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(y) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::int32_t, BudgetAllocator<std::int32_t>> squared_;
    std::vector<OutlineOffset, BudgetAllocator<OutlineOffset>> offsets_;
};

// Bytes of budgeted memory signedDistance holds for a mask of width x height while it works:
// the result's 8 bytes a pixel, before the blocks are rounded to whole pages (none when the
// result it is given already has that size); each band adds working memory of about 100 bytes
// per column.
std::int64_t signedDistanceBytes(int width, int height);

// Sets `result` to the signed distances of `mask`. Bands of columns and then of rows run on the
// worker pool. A result of the same size is written over in place. Fails, leaving `result` as
// it was, for a mask wider or taller than kMaxOutlineSide, or when the memory it needs goes over
// the budget or cannot be had; no exception leaves it.
Status signedDistance(const CoveragePlane& mask, OutlineDistances& result);

}  // namespace quorix
