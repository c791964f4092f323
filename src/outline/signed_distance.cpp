#include "outline/signed_distance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "base/worker_pool.h"

namespace quorix {

namespace {

constexpr std::uint8_t kInsideCoverage = 128;
// The row of a column with no pixel of the other side.
constexpr std::int16_t kNoRow = -1;

template <typename T>
using BudgetVector = std::vector<T, BudgetAllocator<T>>;

bool isInside(std::uint8_t coverage) { return coverage >= kInsideCoverage; }

// All bits set for an inside pixel, none for an outside one.
std::int16_t insideMask(std::uint8_t coverage) {
    return static_cast<std::int16_t>(-static_cast<std::int16_t>(coverage >= kInsideCoverage));
}

// `whenSet` where every bit of `mask` is set, `otherwise` where none is: a select the compiler
// keeps without a branch.
std::int16_t pick(std::int16_t mask, std::int16_t whenSet, std::int16_t otherwise) {
    return static_cast<std::int16_t>((whenSet & mask) | (otherwise & ~mask));
}

// Working memory of one band of columns.
struct ColumnWork {
    BudgetVector<std::int16_t> insideRows;
    BudgetVector<std::int16_t> outsideRows;
    explicit ColumnWork(int width)
        : insideRows(static_cast<std::size_t>(width)), outsideRows(static_cast<std::size_t>(width)) {}
};

// Along columns: for every pixel, the row of the nearest pixel of the other side in its own
// column (kNoRow when the column has none), the upper one of two equally near. Columns
// [x0, x1) only, all of them a row at a time: each step is a select per column, with no branch,
// so that the compiler can take many columns at once.
void nearestRowsInColumns(const CoveragePlane& mask, std::int32_t* rows, ColumnWork& work, int x0,
                          int x1) {
    const int width = mask.width();
    const int height = mask.height();
    const int count = x1 - x0;
    // Downwards: the last inside and outside rows seen in each column; upwards: the next ones.
    // They are apart from the plane written, and saying so lets the compiler take many columns
    // at once.
    std::int16_t* __restrict const lastInside = work.insideRows.data();
    std::int16_t* __restrict const lastOutside = work.outsideRows.data();
    std::fill_n(lastInside, count, kNoRow);
    std::fill_n(lastOutside, count, kNoRow);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const coverage = mask.row(y) + x0;
        std::int32_t* const nearest = rows + static_cast<std::size_t>(width) * y + x0;
        const auto row = static_cast<std::int16_t>(y);
        for (int i = 0; i < count; ++i) {
            const std::int16_t inside = insideMask(coverage[i]);
            const std::int16_t in = pick(inside, row, lastInside[i]);
            const std::int16_t out = pick(inside, lastOutside[i], row);
            lastInside[i] = in;
            lastOutside[i] = out;
            nearest[i] = pick(inside, out, in);
        }
    }
    std::int16_t* __restrict const nextInside = lastInside;
    std::int16_t* __restrict const nextOutside = lastOutside;
    std::fill_n(nextInside, count, kNoRow);
    std::fill_n(nextOutside, count, kNoRow);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* const coverage = mask.row(y) + x0;
        std::int32_t* const nearest = rows + static_cast<std::size_t>(width) * y + x0;
        const auto row = static_cast<std::int16_t>(y);
        for (int i = 0; i < count; ++i) {
            const std::int16_t inside = insideMask(coverage[i]);
            const auto above = static_cast<std::int16_t>(nearest[i]);
            const std::int16_t below = pick(inside, nextOutside[i], nextInside[i]);
            // Rows are below 2^15, so both differences fit 16 bits; kNoRow below is never
            // taken, and kNoRow above always loses to a row below.
            const std::int16_t nearerBelow = static_cast<std::int16_t>(
                -static_cast<std::int16_t>(static_cast<std::int16_t>(below - row) <
                                           static_cast<std::int16_t>(row - above)));
            const std::int16_t noneAbove = static_cast<std::int16_t>(-(above == kNoRow));
            const std::int16_t someBelow = static_cast<std::int16_t>(-(below != kNoRow));
            const auto takeBelow = static_cast<std::int16_t>(someBelow & (noneAbove | nearerBelow));
            nearest[i] = pick(takeBelow, below, above);
            nextInside[i] = pick(inside, row, nextInside[i]);
            nextOutside[i] = pick(inside, nextOutside[i], row);
        }
    }
}

// The first column from `x` on whose pixel is not on the side `inside`, or `width`: eight pixels
// at a time while all eight are on it (a pixel is inside exactly when its top bit is set).
int runEndFrom(const std::uint8_t* coverage, int x, int width, bool inside) {
    static_assert(kInsideCoverage == 0x80);
    constexpr std::uint64_t kTopBits = 0x8080808080808080u;
    const std::uint64_t same = inside ? kTopBits : 0;
    while (x + 8 <= width) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, coverage + x, sizeof eight);
        if ((eight & kTopBits) != same)
            break;
        x += 8;
    }
    while (x < width && isInside(coverage[x]) == inside)
        ++x;
    return x;
}

// The walk along the runs of a row through the envelope's entries, writing each pixel's
// result: entry k is nearest to the pixels from start[k] up to start[k + 1], and within that
// stretch each result is a plain function of x, which the compiler takes several at a time.
// Nothing written is read, which lets it keep everything in registers.
template <bool Inside>
void walk(const std::int32_t* __restrict runBegin, const std::int32_t* __restrict runEnd, int runs,
          const std::int32_t* __restrict column, const std::int32_t* __restrict f,
          const std::int32_t* __restrict featureRow, const std::int32_t* __restrict start, int y,
          std::int32_t* __restrict squared, OutlineOffset* __restrict offsets) {
    std::size_t k = 0;
    for (int j = 0; j < runs; ++j) {
        int x = runBegin[j];
        const int runStop = runEnd[j];
        while (x < runStop) {
            while (start[k + 1] <= x)
                ++k;
            const int stop = std::min(start[k + 1], runStop);
            const std::int32_t p = column[k];
            const std::int32_t fk = f[k];
            const auto dy = static_cast<std::int16_t>(featureRow[k] - y);
            for (; x < stop; ++x) {
                const std::int32_t dx = p - x;
                const std::int32_t d = dx * dx + fk;
                squared[x] = Inside ? -d : d;
                offsets[x] = OutlineOffset{static_cast<std::int16_t>(dx), dy};
            }
        }
    }
}

// The lower envelope of the parabolas (x - p)^2 + f of one side of a row, built as they come
// in order of rising p, and kept as structure-of-arrays so that the walk along the row reads
// them in order. Entry k holds its column p, p^2 + f, f, the row of its feature, and where it
// takes over from entry k - 1: for x > crossingNumerator / crossingDenominator (the denominator
// is positive).
//
// Parabola k is at most parabola l (p_k < p_l) exactly for x up to their crossing a / b, where
// a = (p_l^2 + f_l) - (p_k^2 + f_k) and b = 2 (p_l - p_k) > 0. Crossings are compared by
// cross-multiplying (|a| < 2^32 and b < 2^17, so every product fits 64 bits), so building it
// takes no quotient; the walk takes one per entry that stays, to know where it starts. An entry
// leaves the envelope when the next parabola crosses it no later than it
// crossed the one before: it is then nowhere strictly lowest, and where it ties the one before,
// that one wins, being of the smaller column. An entry that stays is strictly lowest over a real
// interval, which may hold no whole x; the walk along x passes over it.
class Envelope {
  public:
    explicit Envelope(int width)
        : column_(slots(width)), height_(slots(width)), f_(slots(width)),
          featureRow_(slots(width)), crossingNumerator_(slots(width)),
          crossingDenominator_(slots(width)), runBegin_(runSlots(width)),
          runEnd_(runSlots(width)), gathered_(static_cast<std::size_t>(width)),
          start_(slots(width)) {}

    // The envelope for the pixels of side `Inside` of row y, and their runs along the row.
    //
    // Each column is a parabola (x - i)^2 + g^2, g the distance in the column to its nearest
    // feature (a pixel of the other side). Only the columns that can be nearest to a pixel of
    // the side enter: a column with no feature never can, and of a run of features on row y
    // itself only its two ends can (every pixel of the side lies beyond the run, strictly nearer
    // to one of its ends than to any pixel inside it). Leaving the others out changes no result
    // and no tie.
    template <bool Inside>
    void build(const std::uint8_t* coverage, const std::int32_t* nearestRows, int width, int y) {
        // Plain locals and pointers, so that the top of the envelope stays in a register
        // while entries are stored.
        std::int32_t* const column = column_.data();
        std::int64_t* const height = height_.data();
        std::int32_t* const f = f_.data();
        std::int32_t* const featureRow = featureRow_.data();
        std::int64_t* const numerator = crossingNumerator_.data();
        std::int64_t* const denominator = crossingDenominator_.data();
        int top = -1;
        const auto add = [&](std::int32_t p, std::int32_t fp, std::int32_t row) {
            const std::int64_t h = std::int64_t{p} * p + fp;
            // The first entry's crossing, -1 / 0, is one that every later entry passes (b > 0),
            // so it never leaves and the loop needs no test for the bottom.
            std::int64_t a = -1;
            std::int64_t b = 0;
            if (top >= 0) {
                for (;;) {
                    a = h - height[top];
                    b = 2 * std::int64_t{p - column[top]};
                    if (a * denominator[top] > numerator[top] * b)
                        break;
                    --top;
                }
            }
            ++top;
            column[top] = p;
            height[top] = h;
            f[top] = fp;
            featureRow[top] = row;
            numerator[top] = a;
            denominator[top] = b;
        };
        std::int32_t* const runBegin = runBegin_.data();
        std::int32_t* const runEnd = runEnd_.data();
        std::int32_t* const gathered = gathered_.data();
        int runs = 0;
        int i = 0;
        while (i < width) {
            // A run [begin, end) of one side or the other.
            const bool mine = isInside(coverage[i]) == Inside;
            const int begin = i;
            const int end = runEndFrom(coverage, i + 1, width, isInside(coverage[i]));
            i = end;
            if (!mine) {
                // Features: only the ends of the run.
                add(begin, 0, y);
                if (end - 1 != begin)
                    add(end - 1, 0, y);
                continue;
            }
            runBegin[runs] = begin;
            runEnd[runs] = end;
            ++runs;
            // The columns within reach, gathered without a branch, then added.
            const std::int32_t reach = runReach(begin, end, width);
            const std::int64_t reachSquared = std::int64_t{reach} * reach;
            int count = 0;
            for (int c = begin; c < end; ++c) {
                const std::int32_t r = nearestRows[c];
                const std::int64_t g = r - y;
                gathered[count] = c;
                count += static_cast<int>(r != kNoRow && g * g <= reachSquared);
            }
            for (int n = 0; n < count; ++n) {
                const int c = gathered[n];
                const std::int32_t r = nearestRows[c];
                add(c, (r - y) * (r - y), r);
            }
        }
        top_ = top;
        runs_ = runs;
    }

    // The results of the pixels of side `Inside` of row y, from the envelope `build` made.
    template <bool Inside>
    void finishRow(int width, int y, std::int32_t* squared, OutlineOffset* offsets) {
        const std::int32_t* const runBegin = runBegin_.data();
        const std::int32_t* const runEnd = runEnd_.data();
        if (top_ < 0) {  // no feature anywhere in the mask
            for (int j = 0; j < runs_; ++j) {
                std::fill(squared + runBegin[j], squared + runEnd[j],
                          Inside ? -kNoOutline : kNoOutline);
                std::fill(offsets + runBegin[j], offsets + runEnd[j], OutlineOffset{});
            }
            return;
        }
        // Where each entry takes over: the first whole x past its crossing with the one before,
        // a / b. The quotient in double precision is exact where a / b is a whole number, and
        // otherwise, a / b being at least 1 / b (b < 2^17) from the nearest whole number and
        // below 2^31, it is never rounded onto or past it: its floor is the exact floor. Past
        // the last entry, a start that is never reached.
        std::int32_t* const start = start_.data();
        const std::int64_t* const numerator = crossingNumerator_.data();
        const std::int64_t* const denominator = crossingDenominator_.data();
        const auto last = static_cast<double>(width);
        start[0] = 0;
        for (int k = 1; k <= top_; ++k) {
            const double crossing = std::floor(static_cast<double>(numerator[k]) /
                                               static_cast<double>(denominator[k]));
            start[k] = static_cast<std::int32_t>(std::clamp(crossing + 1.0, 0.0, last));
        }
        start[top_ + 1] = width + 1;
        walk<Inside>(runBegin, runEnd, runs_, column_.data(), f_.data(), featureRow_.data(), start,
                     y, squared, offsets);
    }

  private:
    // The column of a pixel of the side in run [begin, end) can be nearest only to pixels of
    // that run: beyond either end, the feature at that end lies strictly nearer on the same row.
    // And within the run, a pixel is at most `reach` from a feature at one of its ends, so a
    // column whose own feature is further than `reach` away is strictly beaten at every pixel of
    // the run, and leaving it out changes no result and no tie. A run spanning the whole row has
    // no end to bound it.
    static std::int32_t runReach(int begin, int end, int width) {
        const bool leftEnd = begin > 0;
        const bool rightEnd = end < width;
        if (leftEnd && rightEnd)
            return (end - begin + 1) / 2;
        if (leftEnd || rightEnd)
            return end - begin;
        return kMaxOutlineSide * 2;
    }

    // One more than the widest envelope, for the entry after the last.
    static std::size_t slots(int width) { return static_cast<std::size_t>(width) + 1; }
    // The most runs of one side a row can hold.
    static std::size_t runSlots(int width) { return static_cast<std::size_t>(width) / 2 + 1; }

    BudgetVector<std::int32_t> column_;
    BudgetVector<std::int64_t> height_;
    BudgetVector<std::int32_t> f_;
    BudgetVector<std::int32_t> featureRow_;
    BudgetVector<std::int64_t> crossingNumerator_;
    BudgetVector<std::int64_t> crossingDenominator_;
    BudgetVector<std::int32_t> runBegin_;
    BudgetVector<std::int32_t> runEnd_;
    BudgetVector<std::int32_t> gathered_;
    BudgetVector<std::int32_t> start_;
    int top_ = -1;
    int runs_ = 0;
};

// Working memory of one band of rows, reused row by row.
struct RowWork {
    Envelope outsidePixels;
    Envelope insidePixels;
    explicit RowWork(int width) : outsidePixels(width), insidePixels(width) {}
};

// Along rows: the results of row y from the column pass's nearest rows. Both sides' envelopes
// are built before any result is written, so `nearestRows` may be the row of `squared` itself.
void finishRow(const std::uint8_t* coverage, const std::int32_t* nearestRows, int width, int y,
               RowWork& work, std::int32_t* squared, OutlineOffset* offsets) {
    work.outsidePixels.build<false>(coverage, nearestRows, width, y);
    work.insidePixels.build<true>(coverage, nearestRows, width, y);
    work.outsidePixels.finishRow<false>(width, y, squared, offsets);
    work.insidePixels.finishRow<true>(width, y, squared, offsets);
}

}  // namespace

float distanceFromSquared(std::int32_t signedSquared) {
    if (signedSquared == kNoOutline)
        return std::numeric_limits<float>::infinity();
    if (signedSquared == -kNoOutline)
        return -std::numeric_limits<float>::infinity();
    const double magnitude = std::sqrt(static_cast<double>(std::abs(signedSquared))) - 0.5;
    return static_cast<float>(signedSquared < 0 ? -magnitude : magnitude);
}

std::int64_t signedDistanceBytes(int width, int height) {
    const std::int64_t pixels = std::int64_t{width} * height;
    return pixels * static_cast<std::int64_t>(sizeof(std::int32_t) + sizeof(OutlineOffset));
}

Status signedDistance(const CoveragePlane& mask, OutlineDistances& result) {
    const int width = mask.width();
    const int height = mask.height();
    if (width > kMaxOutlineSide || height > kMaxOutlineSide) {
        return Status::failure("The mask is " + std::to_string(width) + " x " +
                               std::to_string(height) + " pixels; its outline's distances are " +
                               "worked out for at most " + std::to_string(kMaxOutlineSide) +
                               " pixels on a side");
    }
    if (width == 0 || height == 0) {
        result = OutlineDistances();
        result.width_ = width;
        result.height_ = height;
        return Status::success();
    }
    try {
        const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        // A result of the same size is written over where it lies, sparing fresh pages; but
        // only once every allocation has succeeded, so that a refusal leaves it as it was.
        const bool reuse = result.width_ == width && result.height_ == height &&
                           result.squared_.size() == pixels && result.offsets_.size() == pixels;
        OutlineDistances fresh;
        if (!reuse) {
            fresh.width_ = width;
            fresh.height_ = height;
            fresh.squared_.resize(pixels);
            fresh.offsets_.resize(pixels);
        }
        OutlineDistances& distances = reuse ? result : fresh;

        // What each pass costs, for the pool to judge whether to split it, as the bytes a copy
        // would move in the same time. The column pass is a copy's work: it reads the mask and
        // writes its plane. The row pass reads and writes 13 bytes a pixel but builds envelopes
        // too, and takes about as long as copying 100 bytes a pixel would (measured on a
        // 4000 x 4000 mask of rings). The working memory of every band the pool can run is made
        // here, each band taking its own.
        const std::int64_t columnBytes = std::int64_t{width} * height * 5;
        const std::int64_t rowBytes = std::int64_t{width} * height * 100;
        const int columnBands = bandCount(0, width, columnBytes);
        const int rowBands = bandCount(0, height, rowBytes);
        std::vector<ColumnWork> columnWork;
        columnWork.reserve(static_cast<std::size_t>(columnBands));
        for (int band = 0; band < columnBands; ++band)
            columnWork.emplace_back(width);
        std::vector<RowWork> rowWork;
        rowWork.reserve(static_cast<std::size_t>(rowBands));
        for (int band = 0; band < rowBands; ++band)
            rowWork.emplace_back(width);

        // The column pass leaves each pixel's nearest row of the other side in its column in
        // the squared plane, where the row pass reads it before writing the row's results.
        std::int32_t* const squared = distances.squared_.data();
        OutlineOffset* const offsets = distances.offsets_.data();
        std::atomic<int> nextColumnWork{0};
        forEachBand(
            0, width, columnBytes,
            [&](int x0, int x1) {
                ColumnWork& work = columnWork[static_cast<std::size_t>(nextColumnWork++)];
                nearestRowsInColumns(mask, squared, work, x0, x1);
            },
            columnBands);
        std::atomic<int> nextRowWork{0};
        forEachBand(
            0, height, rowBytes,
            [&](int y0, int y1) {
                RowWork& work = rowWork[static_cast<std::size_t>(nextRowWork++)];
                for (int y = y0; y < y1; ++y) {
                    const std::size_t start = distances.index(0, y);
                    finishRow(mask.row(y), squared + start, width, y, work, squared + start,
                              offsets + start);
                }
            },
            rowBands);
        if (!reuse)
            result = std::move(fresh);
    } catch (const MemoryBudgetExceeded& refusal) {
        return Status::failure(overMemoryLimit(refusal));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
    return Status::success();
}

}  // namespace quorix
