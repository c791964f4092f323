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

// Along columns: for every pixel, the row of the nearest pixel of the other side in its own
// column (kNoRow when the column has none), the upper one of two equally near. Columns
// [x0, x1) only.
void nearestRowsInColumns(const CoveragePlane& mask, BudgetVector<std::int16_t>& rows, int x0,
                          int x1) {
    const int width = mask.width();
    const int height = mask.height();
    const auto count = static_cast<std::size_t>(x1 - x0);
    // Downwards: the last inside and outside rows seen in each column; upwards: the next ones.
    BudgetVector<std::int16_t> lastInside(count, kNoRow);
    BudgetVector<std::int16_t> lastOutside(count, kNoRow);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* coverage = mask.row(y);
        std::int16_t* nearest = rows.data() + static_cast<std::size_t>(width) * y;
        const auto row = static_cast<std::int16_t>(y);
        for (int x = x0; x < x1; ++x) {
            const auto i = static_cast<std::size_t>(x - x0);
            if (isInside(coverage[x])) {
                lastInside[i] = row;
                nearest[x] = lastOutside[i];
            } else {
                lastOutside[i] = row;
                nearest[x] = lastInside[i];
            }
        }
    }
    BudgetVector<std::int16_t>& nextInside = lastInside;
    BudgetVector<std::int16_t>& nextOutside = lastOutside;
    std::fill(nextInside.begin(), nextInside.end(), kNoRow);
    std::fill(nextOutside.begin(), nextOutside.end(), kNoRow);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* coverage = mask.row(y);
        std::int16_t* nearest = rows.data() + static_cast<std::size_t>(width) * y;
        const auto row = static_cast<std::int16_t>(y);
        for (int x = x0; x < x1; ++x) {
            const auto i = static_cast<std::size_t>(x - x0);
            const bool inside = isInside(coverage[x]);
            const std::int16_t below = inside ? nextOutside[i] : nextInside[i];
            if (below != kNoRow && (nearest[x] == kNoRow || below - y < y - nearest[x]))
                nearest[x] = below;
            (inside ? nextInside[i] : nextOutside[i]) = row;
        }
    }
}

// The lower envelope of the parabolas (x - p[k])^2 + f[k], k = 0 .. count - 1, over
// x = 0 .. m - 1, by the linear scan over them; the positions p rise strictly. Calls
// use(x, k) for every x from m - 1 down to 0 with the k whose parabola is lowest at x, the
// smallest of several equally low. `start` and `owner` are working memory of `count` entries:
// the segments of the envelope, where each begins and whose parabola it is.
template <typename Use>
void lowerEnvelope(const int* p, const std::int64_t* f, int count, int m, int* start,
                   int* owner, Use&& use) {
    const auto at = [p, f](std::int64_t x, int k) {
        const std::int64_t d = x - p[k];
        return d * d + f[k];
    };
    // The last x at which the parabola of k is at most that of l (k < l): the floor of where
    // they cross, a / b. It is called only where the parabola of k is at most that of l at some
    // x >= 0, so a >= 0 and truncation is the floor. Both are integers below 2^53, so the
    // quotient in double precision is correctly rounded: exact when a / b is a whole number,
    // and otherwise, since a / b is at least 1 / b (b < 2^17) from the nearest whole number and
    // below 2^34, never rounded onto or past it. So it is exact, and much cheaper than a 64-bit
    // integer division.
    const auto lastOfFirst = [p, f](int k, int l) {
        const std::int64_t pk = p[k];
        const std::int64_t pl = p[l];
        const std::int64_t a = pl * pl - pk * pk + f[l] - f[k];
        const std::int64_t b = 2 * (pl - pk);
        return static_cast<std::int64_t>(static_cast<double>(a) / static_cast<double>(b));
    };
    int q = 0;
    owner[0] = 0;
    start[0] = 0;
    for (int l = 1; l < count; ++l) {
        while (q >= 0 && at(start[q], owner[q]) > at(start[q], l))
            --q;
        if (q < 0) {
            q = 0;
            owner[0] = l;
        } else {
            const std::int64_t begin = 1 + lastOfFirst(owner[q], l);
            if (begin < m) {
                ++q;
                owner[q] = l;
                start[q] = static_cast<int>(begin);
            }
        }
    }
    for (int x = m - 1; x >= 0; --x) {
        use(x, owner[q]);
        if (x == start[q])
            --q;
    }
}

struct RowWork {
    BudgetVector<int> position;
    BudgetVector<std::int64_t> f;
    BudgetVector<int> start;
    BudgetVector<int> owner;
    explicit RowWork(int width)
        : position(static_cast<std::size_t>(width)), f(static_cast<std::size_t>(width)),
          start(static_cast<std::size_t>(width)), owner(static_cast<std::size_t>(width)) {}
};

// Along rows: the results of row y from the column pass's nearest rows, for the pixels of one
// side (`insidePixels`), whose features are the pixels of the other side.
//
// Each column is a parabola (x - i)^2 + g^2, g the distance in the column to its nearest
// feature. Only the columns that can be nearest to a pixel of this side enter the envelope: a
// column with no feature never can, and of a run of features on row y itself only its two ends
// can (every pixel of this side lies beyond the run, strictly nearer to one of its ends than to
// any pixel inside it). Leaving the others out changes no result and no tie.
void finishRowSide(const CoveragePlane& mask, const std::int16_t* nearestRows, int y,
                   bool insidePixels, RowWork& work, std::int32_t* squared,
                   OutlineOffset* offsets) {
    const int width = mask.width();
    const std::uint8_t* coverage = mask.row(y);
    const auto isFeature = [&](int i) { return isInside(coverage[i]) != insidePixels; };
    bool anyPixel = false;
    int count = 0;
    for (int i = 0; i < width; ++i) {
        std::int64_t g = 0;
        if (!isFeature(i)) {
            anyPixel = true;
            if (nearestRows[i] == kNoRow)
                continue;
            g = std::abs(nearestRows[i] - y);
        } else if (i > 0 && i + 1 < width && isFeature(i - 1) && isFeature(i + 1)) {
            continue;
        }
        work.position[static_cast<std::size_t>(count)] = i;
        work.f[static_cast<std::size_t>(count)] = g * g;
        ++count;
    }
    if (!anyPixel)
        return;
    if (count == 0) {  // no feature anywhere in the mask
        for (int x = 0; x < width; ++x) {
            if (!isFeature(x)) {
                squared[x] = insidePixels ? -kNoOutline : kNoOutline;
                offsets[x] = OutlineOffset{};
            }
        }
        return;
    }
    // Plain pointers: the results written below cannot then be taken to change the vectors.
    const int* const position = work.position.data();
    const std::int64_t* const f = work.f.data();
    lowerEnvelope(position, f, count, width, work.start.data(), work.owner.data(),
                  [&](int x, int k) {
                      if (isFeature(x))
                          return;
                      const int c = position[k];
                      const std::int64_t d = std::int64_t{x - c} * (x - c) + f[k];
                      squared[x] = static_cast<std::int32_t>(insidePixels ? -d : d);
                      const int featureRow = isFeature(c) ? y : nearestRows[c];
                      offsets[x] = OutlineOffset{static_cast<std::int16_t>(c - x),
                                                 static_cast<std::int16_t>(featureRow - y)};
                  });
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
            nearestRowsInColumns(mask, nearestRows, x0, x1);
        });
        const std::int64_t rowBytes = std::int64_t{width} * height * 11;
        forEachBand(0, height, rowBytes, [&](int y0, int y1) {
            RowWork work(width);
            for (int y = y0; y < y1; ++y) {
                const std::int16_t* rows = nearestRows.data() + static_cast<std::size_t>(width) * y;
                std::int32_t* squared = distances.squared_.data() + distances.index(0, y);
                OutlineOffset* offsets = distances.offsets_.data() + distances.index(0, y);
                finishRowSide(mask, rows, y, false, work, squared, offsets);
                finishRowSide(mask, rows, y, true, work, squared, offsets);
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
