#include "render/box_blur.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace quorix {

namespace {

// One box along a row of n values, from `in` to `out` (distinct).
void boxAlongRow(const std::uint8_t* in, std::uint8_t* out, int n, int r, const BoxDivisor& mean) {
    std::int32_t sum = 0;
    // The window of pixel 0 holds pixels -r .. r; those outside the row count as 0.
    for (int i = 0; i <= std::min(r, n - 1); ++i)
        sum += in[i];
    for (int x = 0; x < n; ++x) {
        out[x] = mean(sum);
        const int entering = x + r + 1;
        const int leaving = x - r;
        if (entering < n)
            sum += in[entering];
        if (leaving >= 0)
            sum -= in[leaving];
    }
}

// One box along the columns of `in` into `out`, all columns at once: `sums` holds each column's
// running sum, so that rows are read and written whole.
void boxAlongColumns(const CoveragePlane& in, CoveragePlane& out, int r, const BoxDivisor& mean,
                     std::vector<std::int32_t>& sums) {
    const int width = in.width();
    const int height = in.height();
    std::fill(sums.begin(), sums.end(), 0);
    std::int32_t* s = sums.data();
    for (int y = 0; y <= std::min(r, height - 1); ++y) {
        const std::uint8_t* row = in.row(y);
        for (int x = 0; x < width; ++x)
            s[x] += row[x];
    }
    for (int y = 0; y < height; ++y) {
        std::uint8_t* o = out.row(y);
        for (int x = 0; x < width; ++x)
            o[x] = mean(s[x]);
        const int entering = y + r + 1;
        const int leaving = y - r;
        if (entering < height) {
            const std::uint8_t* row = in.row(entering);
            for (int x = 0; x < width; ++x)
                s[x] += row[x];
        }
        if (leaving >= 0) {
            const std::uint8_t* row = in.row(leaving);
            for (int x = 0; x < width; ++x)
                s[x] -= row[x];
        }
    }
}

}  // namespace

std::array<int, 3> blurRadii(int blur) {
    const int b = std::clamp(blur, 0, kMaxBlur);
    const int base = b / 3;
    const int rest = b % 3;
    return {base + (rest > 0 ? 1 : 0), base + (rest > 1 ? 1 : 0), base};
}

void blurPlane(CoveragePlane& plane, int blur, CoveragePlane& scratch) {
    const std::array<int, 3> radii = blurRadii(blur);
    if (radii[0] == 0 || plane.width() == 0 || plane.height() == 0)
        return;
    const int width = plane.width();
    const int height = plane.height();
    scratch.reshape(width, height);
    std::vector<std::int32_t> sums(static_cast<std::size_t>(width));
    // Each box goes from one plane to the other; there are as many boxes along columns as along
    // rows, so the last lands in `plane`.
    CoveragePlane* from = &plane;
    CoveragePlane* to = &scratch;
    for (const int r : radii) {
        if (r == 0)
            continue;
        const BoxDivisor mean(2 * r + 1);
        for (int y = 0; y < height; ++y)
            boxAlongRow(from->row(y), to->row(y), width, r, mean);
        std::swap(from, to);
    }
    for (const int r : radii) {
        if (r == 0)
            continue;
        const BoxDivisor mean(2 * r + 1);
        boxAlongColumns(*from, *to, r, mean, sums);
        std::swap(from, to);
    }
    if (from != &plane)
        std::swap(plane, scratch);
}

}  // namespace quorix
