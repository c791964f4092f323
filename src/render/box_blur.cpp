#include "render/box_blur.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace quorix {

namespace {

// Columns that repeat fewer times than this are blurred one by one: expanding short runs again
// would cost more than it saves.
constexpr int kShortestColumnRun = 8;

// One box along a row of n values, from `in` to `out` (distinct). Where the box lies wholly
// within a run of equal values (or beyond the row beside a run of 0), the mean is that value and
// is stored as it stands; the running sum covers only the rest.
void boxAlongRow(const std::uint8_t* in, std::uint8_t* out, int n, int r, const BoxDivisor& mean) {
    // Outputs [from, to) by a running sum started afresh at `from`.
    auto slide = [&](int from, int to) {
        if (from >= to)
            return;
        std::int32_t sum = 0;
        for (int i = std::max(from - r, 0); i <= std::min(from + r, n - 1); ++i)
            sum += in[i];
        for (int x = from; x < to; ++x) {
            out[x] = mean(sum);
            const int entering = x + r + 1;
            const int leaving = x - r;
            if (entering < n)
                sum += in[entering];
            if (leaving >= 0)
                sum -= in[leaving];
        }
    };
    int done = 0;  // outputs [0, done) are stored
    int runStart = 0;
    while (runStart < n) {
        const std::uint8_t value = in[runStart];
        int runEnd = runStart + 1;
        while (runEnd < n && in[runEnd] == value)
            ++runEnd;
        // The outputs whose box lies within the run: each run longer than 2r makes the running
        // sum restart once, so the work stays linear in n.
        const int first = runStart == 0 && value == 0 ? 0 : runStart + r;
        const int last = runEnd == n && value == 0 ? n : runEnd - r;
        if (first < last) {
            slide(done, first);
            std::memset(out + first, value, static_cast<std::size_t>(last - first));
            done = last;
        }
        runStart = runEnd;
    }
    slide(done, n);
}

// Where the rows a column box reads come from: row y of `rows` for y in [first, first +
// rows.height()), which covers every row of the plane the box reads; beyond the plane, 0.
struct RowSource {
    const CoveragePlane* rows;
    int first;
    const std::vector<int>* rowOf;  // when set, row y is rows->row((*rowOf)[y]) instead
    const std::uint8_t* zeros;
    int planeHeight;

    const std::uint8_t* row(int y) const {
        if (y < 0 || y >= planeHeight)
            return zeros;
        if (rowOf != nullptr)
            return rows->row((*rowOf)[static_cast<std::size_t>(y)]);
        return rows->row(y - first);
    }
};

// One box of radius r along the columns for rows [outFirst, outFirst + out.height()) of the
// plane, all columns at once: `sums` holds each column's running sum, so that rows are read and
// written whole and the loop over a row is one the compiler can do many columns at a time.
template <class Sum, class Mean>
void boxAlongColumns(const RowSource& in, CoveragePlane& out, int outFirst, int r, const Mean& mean,
                     std::vector<Sum>& sums) {
    const int width = out.width();
    std::fill(sums.begin(), sums.end(), Sum{0});
    Sum* s = sums.data();
    for (int y = std::max(outFirst - r, 0); y <= std::min(outFirst + r, in.planeHeight - 1); ++y) {
        const std::uint8_t* row = in.row(y);
        for (int x = 0; x < width; ++x)
            s[x] = static_cast<Sum>(s[x] + row[x]);
    }
    for (int i = 0; i < out.height(); ++i) {
        const int y = outFirst + i;
        std::uint8_t* o = out.row(i);
        const std::uint8_t* entering = in.row(y + r + 1);
        const std::uint8_t* leaving = in.row(y - r);
        // A narrow sum may wrap in between; it ends within its range, where wrapping is exact.
        // The divisor is copied so that the stores to `o` cannot be taken to change it.
        const Mean m = mean;
        for (int x = 0; x < width; ++x) {
            const Sum v = s[x];
            o[x] = m(v);
            s[x] = static_cast<Sum>(v + entering[x] - leaving[x]);
        }
    }
}

// Columns of the row-blurred plane grouped for the column boxes: a long run of equal columns is
// blurred as one, the rest each on its own.
struct ColumnRuns {
    struct Piece {
        int at;       // first column of the plane
        int length;   // columns of the plane
        int source;   // first blurred column
        bool repeat;  // one blurred column stands for all `length`; else `length` columns
    };
    std::vector<Piece> pieces;
    std::vector<int> blurredColumn;  // the plane's column each blurred column takes
};

ColumnRuns columnRuns(const CoveragePlane& rows) {
    const int width = rows.width();
    std::vector<std::uint8_t> sameAsLeft(static_cast<std::size_t>(width), 1);
    sameAsLeft[0] = 0;
    for (int y = 0; y < rows.height(); ++y) {
        const std::uint8_t* row = rows.row(y);
        for (int x = 1; x < width; ++x)
            sameAsLeft[static_cast<std::size_t>(x)] &=
                static_cast<std::uint8_t>(row[x] == row[x - 1]);
    }
    ColumnRuns runs;
    int x = 0;
    while (x < width) {
        int end = x + 1;
        while (end < width && sameAsLeft[static_cast<std::size_t>(end)])
            ++end;
        const int source = static_cast<int>(runs.blurredColumn.size());
        if (end - x >= kShortestColumnRun) {
            runs.pieces.push_back({x, end - x, source, true});
            runs.blurredColumn.push_back(x);
        } else {
            if (!runs.pieces.empty() && !runs.pieces.back().repeat) {
                runs.pieces.back().length += end - x;
            } else {
                runs.pieces.push_back({x, end - x, source, false});
            }
            for (int c = x; c < end; ++c)
                runs.blurredColumn.push_back(c);
        }
        x = end;
    }
    return runs;
}

// The column boxes over rows [first, last) of the plane from the row-blurred distinct rows
// `rows` (row y of the plane is rows.row(rowOf[y])), into those rows of `plane`.
template <class Sum, class Mean>
void blurColumnsOfBand(const CoveragePlane& rows, const std::vector<int>& rowOf,
                       const std::array<int, 3>& radii, const std::vector<Mean>& means, int first,
                       int last, const ColumnRuns& runs, CoveragePlane& plane,
                       CoveragePlane& scratch) {
    const int height = plane.height();
    const int width = rows.width();
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width), 0);
    std::vector<Sum> sums(static_cast<std::size_t>(width));
    // Each box needs the rows of the one before it within its radius: box i covers the band
    // grown by the radii of the boxes after it.
    int reach = radii[0] + radii[1] + radii[2];
    RowSource in{&rows, 0, &rowOf, zeros.data(), height};
    CoveragePlane other;
    CoveragePlane* to = &scratch;
    int outFirst = 0;
    for (std::size_t i = 0; i < radii.size(); ++i) {
        const int r = radii[i];
        if (r == 0)
            continue;
        reach -= r;
        outFirst = std::max(first - reach, 0);
        const int outLast = std::min(last + reach, height);
        to->reshape(width, outLast - outFirst);
        boxAlongColumns<Sum>(in, *to, outFirst, r, means[i], sums);
        in = RowSource{to, outFirst, nullptr, zeros.data(), height};
        to = to == &scratch ? &other : &scratch;
    }
    const CoveragePlane& blurred = *in.rows;
    for (int y = first; y < last; ++y) {
        const std::uint8_t* source = blurred.row(y - outFirst);
        std::uint8_t* out = plane.row(y);
        for (const ColumnRuns::Piece& piece : runs.pieces) {
            if (piece.repeat) {
                std::memset(out + piece.at, source[piece.source],
                            static_cast<std::size_t>(piece.length));
            } else {
                std::memcpy(out + piece.at, source + piece.source,
                            static_cast<std::size_t>(piece.length));
            }
        }
    }
}

}  // namespace

std::optional<NarrowBoxDivisor> NarrowBoxDivisor::forDivisor(int d) {
    if (d < 1 || d % 2 == 0)
        return std::nullopt;
    const std::uint64_t largest = 255 * std::uint64_t(d) + std::uint64_t(d - 1) / 2;
    if (largest > 0xffff)
        return std::nullopt;
    for (int shift = 0; shift < 16; ++shift) {
        const std::uint64_t power = std::uint64_t{1} << (16 + shift);
        const std::uint64_t multiplier = (power + std::uint64_t(d) - 1) / std::uint64_t(d);
        if (multiplier > 0xffff)
            break;
        const std::uint64_t excess = multiplier * std::uint64_t(d) - power;
        if (largest * excess < power)
            return NarrowBoxDivisor(static_cast<std::uint16_t>((d - 1) / 2),
                                    static_cast<std::uint16_t>(multiplier), shift);
    }
    return std::nullopt;
}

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
    const int reach = radii[0] + radii[1] + radii[2];
    const int width = plane.width();
    const int height = plane.height();
    // A shadow's plane repeats itself: the rows across the middle of a box are one row, and so
    // are, once the rows are blurred, the columns along its middle. Equal rows give equal rows
    // along the rows, so each is blurred once. `rowOf[y]` is the distinct row that row y equals.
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
    // Distinct rows that are all 0 are one row as far as the columns go, and so is what lies
    // beyond the plane: -1 stands for them.
    std::vector<int> columnKey(static_cast<std::size_t>(distinctRows));
    for (int j = 0; j < distinctRows; ++j) {
        const std::uint8_t* row = rows.row(j);
        const bool zero = std::all_of(row, row + width, [](std::uint8_t v) { return v == 0; });
        columnKey[static_cast<std::size_t>(j)] = zero ? -1 : j;
    }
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
    const CoveragePlane& blurredRows = *from;

    // Along the columns, a pixel whose rows within `reach` all have one key keeps its value of
    // the blurred rows: every box there averages equal values. The others lie in bands within
    // `reach` of a change of key (the plane's edges count, beyond them the key is -1).
    auto keyAt = [&](int y) {
        if (y < 0 || y >= height)
            return -1;
        return columnKey[static_cast<std::size_t>(rowOf[static_cast<std::size_t>(y)])];
    };
    std::vector<int> unsettled(static_cast<std::size_t>(height) + 1, 0);  // differences
    for (int y = 0; y <= height; ++y) {
        if (keyAt(y - 1) == keyAt(y))
            continue;
        // Rows from y - reach to y - 1 + reach see both sides of the change.
        const int a = std::max(y - reach, 0);
        const int b = std::min(y + reach, height);
        if (a < b) {
            ++unsettled[static_cast<std::size_t>(a)];
            --unsettled[static_cast<std::size_t>(b)];
        }
    }

    const ColumnRuns runs = columnRuns(blurredRows);
    const int blurredWidth = static_cast<int>(runs.blurredColumn.size());
    CoveragePlane narrowRows;
    narrowRows.reshape(blurredWidth, distinctRows);
    for (int j = 0; j < distinctRows; ++j) {
        const std::uint8_t* source = blurredRows.row(j);
        std::uint8_t* out = narrowRows.row(j);
        for (int c = 0; c < blurredWidth; ++c)
            out[c] = source[runs.blurredColumn[static_cast<std::size_t>(c)]];
    }
    // 16-bit sums when every box's divisor allows them (blurs up to 300 at least).
    std::vector<std::optional<NarrowBoxDivisor>> narrow;
    bool narrowSums = true;
    for (const int r : radii) {
        narrow.push_back(NarrowBoxDivisor::forDivisor(2 * r + 1));
        if (r > 0 && !narrow.back())
            narrowSums = false;
    }
    auto blurBand = [&](int first, int last) {
        if (narrowSums) {
            // A box of radius 0 is passed over; any divisor stands in for it.
            std::vector<NarrowBoxDivisor> means;
            for (const auto& mean : narrow)
                means.push_back(mean ? *mean : *narrow[0]);
            blurColumnsOfBand<std::uint16_t>(narrowRows, rowOf, radii, means, first, last, runs,
                                             plane, scratch);
        } else {
            std::vector<BoxDivisor> means;
            for (const int r : radii)
                means.emplace_back(2 * r + 1);
            blurColumnsOfBand<std::int32_t>(narrowRows, rowOf, radii, means, first, last, runs,
                                            plane, scratch);
        }
    };
    // The settled rows are written first, as the bands only read the blurred rows.
    int depth = 0;
    int bandFirst = -1;
    for (int y = 0; y < height; ++y) {
        depth += unsettled[static_cast<std::size_t>(y)];
        if (depth > 0) {
            if (bandFirst < 0)
                bandFirst = y;
            continue;
        }
        if (bandFirst >= 0) {
            blurBand(bandFirst, y);
            bandFirst = -1;
        }
        std::memcpy(plane.row(y), blurredRows.row(rowOf[static_cast<std::size_t>(y)]),
                    static_cast<std::size_t>(width));
    }
    if (bandFirst >= 0)
        blurBand(bandFirst, height);
}

}  // namespace quorix
