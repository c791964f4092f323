#include "outline/signed_distance.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// Along columns: for every pixel, the row of the nearest pixel of the other side in its own
// column (kNoRow when the column has none), the upper one of two equally near. Columns
// [x0, x1) only, all of them a row at a time: each step is a select per column, with no branch,
// so that the compiler can take many columns at once.
void nearestRowsInColumns(const CoveragePlane& mask, BudgetVector<std::int16_t>& rows,
                          BudgetVector<std::int16_t>& insideRows,
                          BudgetVector<std::int16_t>& outsideRows, int x0, int x1) {
    // The working rows are apart from the result plane; saying so lets each step take many
    // columns at once.
    const int width = mask.width();
    const int height = mask.height();
    const int count = x1 - x0;
    // Downwards: the last inside and outside rows seen in each column; upwards: the next ones.
    std::int16_t* __restrict const lastInside = insideRows.data();
    std::int16_t* __restrict const lastOutside = outsideRows.data();
    std::fill_n(lastInside, count, kNoRow);
    std::fill_n(lastOutside, count, kNoRow);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* const coverage = mask.row(y) + x0;
        std::int16_t* const nearest = rows.data() + static_cast<std::size_t>(width) * y + x0;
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
        std::int16_t* const nearest = rows.data() + static_cast<std::size_t>(width) * y + x0;
        const auto row = static_cast<std::int16_t>(y);
        for (int i = 0; i < count; ++i) {
            const std::int16_t inside = insideMask(coverage[i]);
            const std::int16_t above = nearest[i];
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

// The candidates of one side of a row: column, squared distance in that column to its nearest
// feature, and that feature's row; columns rise strictly.
struct Candidates {
    BudgetVector<std::int32_t> column;
    BudgetVector<std::int32_t> f;
    BudgetVector<std::int32_t> featureRow;
    int count = 0;
    explicit Candidates(int width)
        : column(static_cast<std::size_t>(width)), f(static_cast<std::size_t>(width)),
          featureRow(static_cast<std::size_t>(width)) {}
};

// Working memory of one band of rows, made before any result is written and reused row by row.
struct RowWork {
    Candidates sides[2];  // [0]: for the outside pixels, [1]: for the inside ones
    // The lower envelope: which candidate each segment is, and where it takes over from the one
    // before as the crossing numerator / denominator (denominator > 0).
    BudgetVector<std::int32_t> owner;
    BudgetVector<std::int64_t> crossingNumerator;
    BudgetVector<std::int64_t> crossingDenominator;
    explicit RowWork(int width)
        : sides{Candidates(width), Candidates(width)}, owner(static_cast<std::size_t>(width)),
          crossingNumerator(static_cast<std::size_t>(width)),
          crossingDenominator(static_cast<std::size_t>(width)) {}
};

// The candidates of both sides of row y from the column pass's nearest rows. Each column is a
// parabola (x - i)^2 + g^2, g the distance in the column to its nearest feature. Only the columns
// that can be nearest to a pixel of a side enter its list: a column with no feature never can,
// and of a run of features on row y itself only its two ends can (every pixel of the side lies
// beyond the run, strictly nearer to one of its ends than to any pixel inside it). Leaving the
// others out changes no result and no tie. Sets hasPixels[s] when the row has a pixel of side s.
void collectCandidates(const std::uint8_t* coverage, const std::int16_t* nearestRows, int width,
                       int y, RowWork& work, bool hasPixels[2]) {
    int counts[2] = {0, 0};
    std::int32_t* columns[2] = {work.sides[0].column.data(), work.sides[1].column.data()};
    std::int32_t* fs[2] = {work.sides[0].f.data(), work.sides[1].f.data()};
    std::int32_t* rows[2] = {work.sides[0].featureRow.data(), work.sides[1].featureRow.data()};
    int seen[2] = {0, 0};
    for (int i = 0; i < width; ++i) {
        const int side = isInside(coverage[i]) ? 1 : 0;
        seen[side] = 1;
        // As a pixel of its own side.
        const int r = nearestRows[i];
        if (r != kNoRow) {
            const std::int32_t g = r - y;
            const int n = counts[side]++;
            columns[side][n] = i;
            fs[side][n] = g * g;
            rows[side][n] = r;
        }
        // As a feature of the other side, unless inside a run of its own side on this row.
        const int other = 1 - side;
        if (i == 0 || i + 1 == width || isInside(coverage[i - 1]) != (side == 1) ||
            isInside(coverage[i + 1]) != (side == 1)) {
            const int n = counts[other]++;
            columns[other][n] = i;
            fs[other][n] = 0;
            rows[other][n] = y;
        }
    }
    for (int s = 0; s < 2; ++s) {
        work.sides[s].count = counts[s];
        hasPixels[s] = seen[s] != 0;
    }
}

// The results of the pixels of one side of row y: the lower envelope of the side's candidate
// parabolas over x = 0 .. width - 1, the smallest candidate of several equally low.
//
// Candidate k is at most candidate l (k < l) exactly for x up to their crossing a / b, where
// a = (p_l^2 + f_l) - (p_k^2 + f_k) and b = 2 (p_l - p_k) > 0. Crossings are compared by
// cross-multiplying (|a| < 2^32 and b < 2^17, so every product fits 64 bits), so no quotient is
// taken. A candidate leaves the envelope when the next one crosses it no later than it crossed
// the one before: it is then nowhere strictly lowest, and where it ties the one before wins. A
// candidate that stays is strictly lowest over a real interval, which may hold no whole x; the
// walk along x passes over it.
void finishRowSide(const std::uint8_t* coverage, int width, int y, bool insidePixels,
                   RowWork& work, std::int32_t* squared, OutlineOffset* offsets) {
    const Candidates& side = work.sides[insidePixels ? 1 : 0];
    const std::int32_t* const column = side.column.data();
    const std::int32_t* const f = side.f.data();
    const std::int32_t* const featureRow = side.featureRow.data();
    const int count = side.count;
    if (count == 0) {  // no feature anywhere in the mask
        for (int x = 0; x < width; ++x) {
            if (isInside(coverage[x]) == insidePixels) {
                squared[x] = insidePixels ? -kNoOutline : kNoOutline;
                offsets[x] = OutlineOffset{};
            }
        }
        return;
    }
    std::int32_t* const owner = work.owner.data();
    std::int64_t* const numerator = work.crossingNumerator.data();
    std::int64_t* const denominator = work.crossingDenominator.data();
    const auto height = [column, f](int k) {
        const std::int64_t p = column[k];
        return p * p + f[k];
    };
    int top = 0;
    owner[0] = 0;
    for (int l = 1; l < count; ++l) {
        const std::int64_t heightL = height(l);
        std::int64_t a = 0;
        std::int64_t b = 0;
        for (;;) {
            const int k = owner[top];
            a = heightL - height(k);
            b = 2 * std::int64_t{column[l] - column[k]};
            if (top == 0 || a * denominator[top] > numerator[top] * b)
                break;
            --top;
        }
        ++top;
        owner[top] = l;
        numerator[top] = a;
        denominator[top] = b;
    }
    int segment = 0;
    for (int x = 0; x < width; ++x) {
        while (segment < top && x * denominator[segment + 1] > numerator[segment + 1])
            ++segment;
        if (isInside(coverage[x]) != insidePixels)
            continue;
        const int k = owner[segment];
        const std::int32_t dx = column[k] - x;
        const std::int32_t d = dx * dx + f[k];
        squared[x] = insidePixels ? -d : d;
        offsets[x] = OutlineOffset{static_cast<std::int16_t>(dx),
                                   static_cast<std::int16_t>(featureRow[k] - y)};
    }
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
    return pixels * static_cast<std::int64_t>(sizeof(std::int32_t) + sizeof(OutlineOffset) +
                                              sizeof(std::int16_t));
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
        OutlineDistances distances;
        distances.width_ = width;
        distances.height_ = height;
        distances.squared_.resize(pixels);
        distances.offsets_.resize(pixels);
        BudgetVector<std::int16_t> nearestRows(pixels);

        // Each pass reads the mask and writes its planes once: bytes per pixel for the pool.
        const std::int64_t columnBytes = std::int64_t{width} * height * 3;
        forEachBand(0, width, columnBytes, [&](int x0, int x1) {
            BudgetVector<std::int16_t> insideRows(static_cast<std::size_t>(x1 - x0));
            BudgetVector<std::int16_t> outsideRows(static_cast<std::size_t>(x1 - x0));
            nearestRowsInColumns(mask, nearestRows, insideRows, outsideRows, x0, x1);
        });
        const std::int64_t rowBytes = std::int64_t{width} * height * 11;
        forEachBand(0, height, rowBytes, [&](int y0, int y1) {
            RowWork work(width);
            for (int y = y0; y < y1; ++y) {
                const std::uint8_t* coverage = mask.row(y);
                const std::int16_t* rows = nearestRows.data() + static_cast<std::size_t>(width) * y;
                std::int32_t* squared = distances.squared_.data() + distances.index(0, y);
                OutlineOffset* offsets = distances.offsets_.data() + distances.index(0, y);
                bool hasPixels[2] = {false, false};
                collectCandidates(coverage, rows, width, y, work, hasPixels);
                if (hasPixels[0])
                    finishRowSide(coverage, width, y, false, work, squared, offsets);
                if (hasPixels[1])
                    finishRowSide(coverage, width, y, true, work, squared, offsets);
            }
        });
        result = std::move(distances);
    } catch (const MemoryBudgetExceeded& refusal) {
        return Status::failure(overMemoryLimit(refusal));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
    return Status::success();
}

}  // namespace quorix
