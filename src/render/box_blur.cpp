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
    // A shadow's plane repeats itself: the rows across the middle of a box are one row, and so
    // are, once the rows are blurred, the columns along its middle. Equal rows give equal rows
    // along the rows and equal columns equal columns along the columns, so each is blurred once.
    // Rows: `rowOf[y]` is the distinct row that row y equals.
    std::vector<int> rowOf(static_cast<std::size_t>(height));
    int distinctRows = 0;
    for (int y = 0; y < height; ++y) {
        const bool repeat = y > 0 && std::memcmp(plane.row(y), plane.row(y - 1),
                                                 static_cast<std::size_t>(width)) == 0;
        if (!repeat)
            ++distinctRows;
        rowOf[static_cast<std::size_t>(y)] = distinctRows - 1;
    }
    CoveragePlane rows;
    CoveragePlane rowsScratch;
    rows.reshape(width, distinctRows);
    rowsScratch.reshape(width, distinctRows);
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.row(rowOf[static_cast<std::size_t>(y)]), plane.row(y),
                    static_cast<std::size_t>(width));
    CoveragePlane* from = &rows;
    CoveragePlane* to = &rowsScratch;
    for (const int r : radii) {
        if (r == 0)
            continue;
        const BoxDivisor mean(2 * r + 1);
        for (int y = 0; y < distinctRows; ++y)
            boxAlongRow(from->row(y), to->row(y), width, r, mean);
        std::swap(from, to);
    }
    // Columns: column x of the blurred rows equals column x - 1 where every distinct row says so.
    std::vector<std::uint8_t> sameAsLeft(static_cast<std::size_t>(width), 1);
    sameAsLeft[0] = 0;
    for (int y = 0; y < distinctRows; ++y) {
        const std::uint8_t* row = from->row(y);
        for (int x = 1; x < width; ++x)
            sameAsLeft[static_cast<std::size_t>(x)] &=
                static_cast<std::uint8_t>(row[x] == row[x - 1]);
    }
    std::vector<int> columnAt;  // the plane's column of each distinct column
    for (int x = 0; x < width; ++x) {
        if (!sameAsLeft[static_cast<std::size_t>(x)])
            columnAt.push_back(x);
    }
    const int distinctColumns = static_cast<int>(columnAt.size());
    scratch.reshape(distinctColumns, height);
    CoveragePlane columns;
    columns.reshape(distinctColumns, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = from->row(rowOf[static_cast<std::size_t>(y)]);
        std::uint8_t* out = columns.row(y);
        for (int j = 0; j < distinctColumns; ++j)
            out[j] = source[columnAt[static_cast<std::size_t>(j)]];
    }
    std::vector<std::int32_t> sums(static_cast<std::size_t>(distinctColumns));
    from = &columns;
    to = &scratch;
    for (const int r : radii) {
        if (r == 0)
            continue;
        const BoxDivisor mean(2 * r + 1);
        boxAlongColumns(*from, *to, r, mean, sums);
        std::swap(from, to);
    }
    // Back to full width: each distinct column stands for a run of equal columns.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* source = from->row(y);
        std::uint8_t* out = plane.row(y);
        for (int j = 0; j < distinctColumns; ++j) {
            const int begin = columnAt[static_cast<std::size_t>(j)];
            const int end =
                j + 1 < distinctColumns ? columnAt[static_cast<std::size_t>(j + 1)] : width;
            // Most runs are one column long: a store, not a call.
            if (end - begin == 1) {
                out[begin] = source[j];
            } else {
                std::memset(out + begin, source[j], static_cast<std::size_t>(end - begin));
            }
        }
    }
}

}  // namespace quorix
