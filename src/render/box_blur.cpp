#include "render/box_blur.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "render/vector_level.h"

#if defined(QUORIX_X86_LANES)
#include <immintrin.h>
#endif

namespace quorix {

namespace {

// Columns that repeat fewer times than this are blurred one by one: expanding short runs again
// would cost more than it saves.
constexpr int kShortestColumnRun = 8;

// The column boxes work on rows whose width is a multiple of this: the widest vector of 16-bit
// sums.
constexpr int kColumnsPerStep = 32;

// A hash of a row of n values, eight at a time.
std::uint64_t rowHash(const std::uint8_t* row, int n) {
    std::uint64_t hash = 0x9e3779b97f4a7c15u;
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        hash = (hash ^ word) * 0x100000001b3u;
        hash ^= hash >> 29;
    }
    for (; x < n; ++x)
        hash = (hash ^ row[x]) * 0x100000001b3u;
    return hash;
}

// The end of the run of values equal to row[from] that starts at `from`, in a row of n values:
// eight at a time while whole words remain.
int endOfRun(const std::uint8_t* row, int from, int n) {
    const std::uint64_t pattern = std::uint64_t{row[from]} * 0x0101010101010101u;
    int x = from + 1;
    for (; x + 8 <= n; x += 8) {
        std::uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        const std::uint64_t differ = word ^ pattern;
        if (differ != 0) {
            // The lowest differing byte is the first in memory on a little-endian machine;
            // elsewhere the bytes are looked at one by one.
            if constexpr (std::endian::native == std::endian::little)
                return x + std::countr_zero(differ) / 8;
            break;
        }
    }
    while (x < n && row[x] == row[from])
        ++x;
    return x;
}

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
        // A run that ends before runStart + 2r, away from the row's ends, holds no box: where the
        // value 2r further on differs, every run up to the one that holds it is passed over.
        const int probe = runStart + 2 * r;
        if (runStart > 0 && probe < n && in[probe] != value) {
            int next = probe;
            while (in[next - 1] == in[probe])
                --next;
            runStart = next;
            continue;
        }
        const int runEnd = endOfRun(in, runStart, n);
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

// One row of a box along the columns with 16-bit sums: each column's output is its running sum's
// mean, then the sum takes the entering row and gives up the leaving one. A sum may wrap in
// between; it ends within its range, where wrapping is exact.
[[gnu::always_inline]] inline void narrowColumnStepBody(
    std::uint16_t* sums, const std::uint8_t* entering, const std::uint8_t* leaving,
    std::uint8_t* out, int width, std::uint16_t half, std::uint16_t multiplier,
    std::uint16_t scale) {
    for (int x = 0; x < width; ++x) {
        const std::uint16_t v = sums[x];
        const auto m = static_cast<std::uint16_t>(v + half);
        out[x] = static_cast<std::uint8_t>(
            NarrowBoxDivisor::highHalf(NarrowBoxDivisor::highHalf(m, multiplier), scale));
        sums[x] = static_cast<std::uint16_t>(v + entering[x] - leaving[x]);
    }
}

using NarrowColumnStep = void (*)(std::uint16_t*, const std::uint8_t*, const std::uint8_t*,
                                  std::uint8_t*, int, std::uint16_t, std::uint16_t, std::uint16_t);

void narrowColumnStepPortable(std::uint16_t* sums, const std::uint8_t* entering,
                              const std::uint8_t* leaving, std::uint8_t* out, int width,
                              std::uint16_t half, std::uint16_t multiplier, std::uint16_t scale) {
    narrowColumnStepBody(sums, entering, leaving, out, width, half, multiplier, scale);
}

#if defined(QUORIX_X86_LANES)
// The same with the vector instructions written out, sixteen columns a step (`width` is a
// multiple of 16): the compiler left to itself widens the products to 32 bits.
[[gnu::target("sse4.1")]] void narrowColumnStepSse41(std::uint16_t* sums,
                                                     const std::uint8_t* entering,
                                                     const std::uint8_t* leaving, std::uint8_t* out,
                                                     int width, std::uint16_t half,
                                                     std::uint16_t multiplier,
                                                     std::uint16_t scale) {
    const __m128i h = _mm_set1_epi16(static_cast<short>(half));
    const __m128i m = _mm_set1_epi16(static_cast<short>(multiplier));
    const __m128i k = _mm_set1_epi16(static_cast<short>(scale));
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < width; x += 16) {
        auto* s = reinterpret_cast<__m128i*>(sums + x);
        const __m128i low = _mm_loadu_si128(s);
        const __m128i high = _mm_loadu_si128(s + 1);
        const __m128i qLow = _mm_mulhi_epu16(_mm_mulhi_epu16(_mm_add_epi16(low, h), m), k);
        const __m128i qHigh = _mm_mulhi_epu16(_mm_mulhi_epu16(_mm_add_epi16(high, h), m), k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(qLow, qHigh));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x));
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x));
        _mm_storeu_si128(s, _mm_sub_epi16(_mm_add_epi16(low, _mm_unpacklo_epi8(e, zero)),
                                          _mm_unpacklo_epi8(l, zero)));
        _mm_storeu_si128(s + 1, _mm_sub_epi16(_mm_add_epi16(high, _mm_unpackhi_epi8(e, zero)),
                                              _mm_unpackhi_epi8(l, zero)));
    }
}
[[gnu::target("avx2")]] void narrowColumnStepAvx2(std::uint16_t* sums, const std::uint8_t* entering,
                                                  const std::uint8_t* leaving, std::uint8_t* out,
                                                  int width, std::uint16_t half,
                                                  std::uint16_t multiplier, std::uint16_t scale) {
    const __m256i h = _mm256_set1_epi16(static_cast<short>(half));
    const __m256i m = _mm256_set1_epi16(static_cast<short>(multiplier));
    const __m256i k = _mm256_set1_epi16(static_cast<short>(scale));
    for (int x = 0; x < width; x += 16) {
        auto* s = reinterpret_cast<__m256i*>(sums + x);
        const __m256i v = _mm256_loadu_si256(s);
        const __m256i q = _mm256_mulhi_epu16(_mm256_mulhi_epu16(_mm256_add_epi16(v, h), m), k);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x),
            _mm_packus_epi16(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1)));
        const __m256i e =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entering + x)));
        const __m256i l =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(leaving + x)));
        _mm256_storeu_si256(s, _mm256_sub_epi16(_mm256_add_epi16(v, e), l));
    }
}
#endif

NarrowColumnStep narrowColumnStepFor(VectorLevel level) {
    switch (level) {
#if defined(QUORIX_X86_LANES)
        case VectorLevel::Sse41:
            return narrowColumnStepSse41;
        case VectorLevel::Avx2:
        case VectorLevel::Avx512:
            return narrowColumnStepAvx2;
#endif
        default:
            return narrowColumnStepPortable;
    }
}

const NarrowColumnStep kNarrowColumnStep = narrowColumnStepFor(vectorLevel());

// One row of a box along the columns with 32-bit sums, for the divisors too large for 16 bits.
void wideColumnStep(std::int32_t* sums, const std::uint8_t* entering, const std::uint8_t* leaving,
                    std::uint8_t* out, int width, const BoxDivisor& mean) {
    // The divisor is copied so that the stores to `out` cannot be taken to change it.
    const BoxDivisor m = mean;
    for (int x = 0; x < width; ++x) {
        const std::int32_t v = sums[x];
        out[x] = m(v);
        sums[x] = v + entering[x] - leaving[x];
    }
}

void columnStep(std::uint16_t* sums, const std::uint8_t* entering, const std::uint8_t* leaving,
                std::uint8_t* out, int width, const NarrowBoxDivisor& mean) {
    kNarrowColumnStep(sums, entering, leaving, out, width, mean.half(), mean.multiplier(),
                      mean.scale());
}
void columnStep(std::int32_t* sums, const std::uint8_t* entering, const std::uint8_t* leaving,
                std::uint8_t* out, int width, const BoxDivisor& mean) {
    wideColumnStep(sums, entering, leaving, out, width, mean);
}

// The rows of the plane as a box along the columns reads or gives them: row y's values and a key
// that is equal for equal rows, -1 for rows of 0 (as beyond the plane).
struct RowTable {
    std::vector<const std::uint8_t*> row;
    std::vector<int> key;
};

// One box of radius r along the columns, all columns at once. A row whose box reads rows of one
// key keeps that row. The others lie in bands within r of a change of key; each band keeps a
// running sum per column in `sums`, so that rows are read and written whole, and its rows are
// worked out into `storage` with keys of their own, `firstKey` + y. `zeros` is a row of 0.
template <class Sum, class Mean>
RowTable boxAlongColumns(const RowTable& in, int r, const Mean& mean, int width,
                         const std::uint8_t* zeros, std::vector<Sum>& sums, CoveragePlane& storage,
                         int firstKey) {
    const int height = static_cast<int>(in.key.size());
    auto keyAt = [&](int y) {
        return y < 0 || y >= height ? -1 : in.key[static_cast<std::size_t>(y)];
    };
    auto rowAt = [&](int y) {
        return y < 0 || y >= height ? zeros : in.row[static_cast<std::size_t>(y)];
    };
    // Rows y - r .. y - 1 + r see both sides of a change of key between rows y - 1 and y.
    std::vector<int> bandDepth(static_cast<std::size_t>(height) + 1, 0);
    for (int y = 0; y <= height; ++y) {
        if (keyAt(y - 1) == keyAt(y))
            continue;
        const int a = std::max(y - r, 0);
        const int b = std::min(y + r, height);
        if (a < b) {
            ++bandDepth[static_cast<std::size_t>(a)];
            --bandDepth[static_cast<std::size_t>(b)];
        }
    }
    int worked = 0;
    for (int y = 0, depth = 0; y < height; ++y) {
        depth += bandDepth[static_cast<std::size_t>(y)];
        bandDepth[static_cast<std::size_t>(y)] = depth;
        worked += depth > 0 ? 1 : 0;
    }
    storage.reshape(width, worked);
    RowTable out = in;
    int stored = 0;
    int y = 0;
    while (y < height) {
        if (bandDepth[static_cast<std::size_t>(y)] == 0) {
            ++y;
            continue;
        }
        // The band's first sums: rows of 0 add nothing, and a row repeated k times adds k times.
        std::fill(sums.begin(), sums.end(), Sum{0});
        Sum* s = sums.data();
        const int last = std::min(y + r, height - 1);
        for (int i = std::max(y - r, 0); i <= last;) {
            int repeats = 1;
            while (i + repeats <= last && keyAt(i + repeats) == keyAt(i))
                ++repeats;
            if (keyAt(i) >= 0) {
                const std::uint8_t* row = rowAt(i);
                const auto k = static_cast<Sum>(repeats);
                for (int x = 0; x < width; ++x)
                    s[x] = static_cast<Sum>(s[x] + k * row[x]);
            }
            i += repeats;
        }
        for (; y < height && bandDepth[static_cast<std::size_t>(y)] > 0; ++y) {
            std::uint8_t* o = storage.row(stored++);
            columnStep(s, rowAt(y + r + 1), rowAt(y - r), o, width, mean);
            out.row[static_cast<std::size_t>(y)] = o;
            out.key[static_cast<std::size_t>(y)] = firstKey + y;
        }
    }
    return out;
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
    std::uint8_t* same = sameAsLeft.data();
    for (int y = 0; y < rows.height(); ++y) {
        const std::uint8_t* row = rows.row(y);
        for (int x = 1; x < width; ++x)
            same[x] = static_cast<std::uint8_t>(same[x] & (row[x] == row[x - 1] ? 1 : 0));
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

// The column boxes over the row-blurred plane, into `plane`. Row y of the plane is row rowOf[y]
// of `blurredRows` (full width) and of `narrowRows` (the columns of `runs`, padded), and
// `rowKey` is the key of each distinct row. `storage` holds the worked out rows of each box;
// `scratch` serves as one of them.
template <class Sum, class Mean>
void blurColumns(const CoveragePlane& blurredRows, const CoveragePlane& narrowRows,
                 const std::vector<int>& rowOf, const std::vector<int>& rowKey,
                 const std::array<int, 3>& radii, const std::vector<Mean>& means,
                 const ColumnRuns& runs, CoveragePlane& plane, CoveragePlane& scratch) {
    const int height = plane.height();
    const int width = narrowRows.width();
    const int distinctRows = narrowRows.height();
    std::vector<std::uint8_t> zeros(static_cast<std::size_t>(width), 0);
    std::vector<Sum> sums(static_cast<std::size_t>(width));
    RowTable table;
    table.row.resize(static_cast<std::size_t>(height));
    table.key.resize(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        const int j = rowOf[static_cast<std::size_t>(y)];
        table.row[static_cast<std::size_t>(y)] = narrowRows.row(j);
        table.key[static_cast<std::size_t>(y)] = rowKey[static_cast<std::size_t>(j)];
    }
    // A box reads the rows the box before it gave, worked out or kept, so each box's storage
    // lives until the end.
    CoveragePlane storage[2];
    CoveragePlane* stores[3] = {&scratch, &storage[0], &storage[1]};
    for (std::size_t i = 0; i < radii.size(); ++i) {
        if (radii[i] == 0)
            continue;
        const int firstKey = distinctRows + static_cast<int>(i) * height;
        table = boxAlongColumns<Sum>(table, radii[i], means[i], width, zeros.data(), sums,
                                     *stores[i], firstKey);
    }
    for (int y = 0; y < height; ++y) {
        const int key = table.key[static_cast<std::size_t>(y)];
        std::uint8_t* out = plane.row(y);
        if (key < 0) {
            std::memset(out, 0, static_cast<std::size_t>(plane.width()));
        } else if (key < distinctRows) {
            // Kept through every box: the row as blurred along the rows.
            std::memcpy(out, blurredRows.row(key), static_cast<std::size_t>(plane.width()));
        } else {
            const std::uint8_t* source = table.row[static_cast<std::size_t>(y)];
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
}

}  // namespace

std::optional<NarrowBoxDivisor> NarrowBoxDivisor::forDivisor(int d) {
    if (d < 1 || d % 2 == 0)
        return std::nullopt;
    const std::uint64_t largest = 255 * std::uint64_t(d) + std::uint64_t(d - 1) / 2;
    if (largest > 0xffff)
        return std::nullopt;
    for (int shift = 1; shift < 16; ++shift) {
        const std::uint64_t power = std::uint64_t{1} << (16 + shift);
        const std::uint64_t multiplier = (power + std::uint64_t(d) - 1) / std::uint64_t(d);
        if (multiplier > 0xffff)
            break;
        const std::uint64_t excess = multiplier * std::uint64_t(d) - power;
        if (largest * excess < power)
            return NarrowBoxDivisor(static_cast<std::uint16_t>((d - 1) / 2),
                                    static_cast<std::uint16_t>(multiplier),
                                    static_cast<std::uint16_t>(1u << (16 - shift)));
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
    const int width = plane.width();
    const int height = plane.height();
    // A shadow's plane repeats itself: the rows across the middle of a box are one row, and so
    // are, once the rows are blurred, the columns along its middle; the rows of its bottom
    // corners are those of its top ones. Equal rows give equal rows along the rows, so each is
    // blurred once. `rowOf[y]` is the distinct row that row y equals. A row is compared with the
    // one above it, and when it differs, with the distinct rows of the same hash.
    std::vector<int> rowOf(static_cast<std::size_t>(height));
    int distinctRows = 0;
    std::vector<int> firstRowOf;  // the plane's first row of each distinct row
    std::unordered_multimap<std::uint64_t, int> distinctByHash;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = plane.row(y);
        const auto bytes = static_cast<std::size_t>(width);
        if (y > 0 && std::memcmp(row, plane.row(y - 1), bytes) == 0) {
            rowOf[static_cast<std::size_t>(y)] = rowOf[static_cast<std::size_t>(y) - 1];
            continue;
        }
        const std::uint64_t hash = rowHash(row, width);
        int id = -1;
        const auto [from, to] = distinctByHash.equal_range(hash);
        for (auto it = from; it != to && id < 0; ++it) {
            if (std::memcmp(row, plane.row(firstRowOf[static_cast<std::size_t>(it->second)]),
                            bytes) == 0)
                id = it->second;
        }
        if (id < 0) {
            id = distinctRows++;
            firstRowOf.push_back(y);
            distinctByHash.emplace(hash, id);
        }
        rowOf[static_cast<std::size_t>(y)] = id;
    }
    CoveragePlane rows;
    CoveragePlane rowsScratch;
    rows.reshape(width, distinctRows);
    rowsScratch.reshape(width, distinctRows);
    for (int j = 0; j < distinctRows; ++j)
        std::memcpy(rows.row(j), plane.row(firstRowOf[static_cast<std::size_t>(j)]),
                    static_cast<std::size_t>(width));
    // Distinct rows that are all 0 are one row as far as the columns go, and so is what lies
    // beyond the plane: -1 stands for them.
    std::vector<int> rowKey(static_cast<std::size_t>(distinctRows));
    for (int j = 0; j < distinctRows; ++j) {
        const std::uint8_t* row = rows.row(j);
        const bool zero = std::all_of(row, row + width, [](std::uint8_t v) { return v == 0; });
        rowKey[static_cast<std::size_t>(j)] = zero ? -1 : j;
    }
    CoveragePlane* from = &rows;
    CoveragePlane* to = &rowsScratch;
    for (const int r : radii) {
        if (r == 0)
            continue;
        const BoxDivisor mean(2 * r + 1);
        for (int y = 0; y < distinctRows; ++y) {
            if (rowKey[static_cast<std::size_t>(y)] < 0) {
                std::memset(to->row(y), 0, static_cast<std::size_t>(width));
            } else {
                boxAlongRow(from->row(y), to->row(y), width, r, mean);
            }
        }
        std::swap(from, to);
    }
    const CoveragePlane& blurredRows = *from;

    const ColumnRuns runs = columnRuns(blurredRows);
    const int blurredWidth = static_cast<int>(runs.blurredColumn.size());
    // Whole vectors of columns: the loops along a row then have no odd end. The extra columns
    // are 0 and are never read back.
    const int paddedWidth =
        (blurredWidth + kColumnsPerStep - 1) / kColumnsPerStep * kColumnsPerStep;
    CoveragePlane narrowRows;
    narrowRows.reshape(paddedWidth, distinctRows);
    for (int j = 0; j < distinctRows; ++j) {
        const std::uint8_t* source = blurredRows.row(j);
        std::uint8_t* out = narrowRows.row(j);
        for (int c = 0; c < blurredWidth; ++c)
            out[c] = source[runs.blurredColumn[static_cast<std::size_t>(c)]];
        std::memset(out + blurredWidth, 0, static_cast<std::size_t>(paddedWidth - blurredWidth));
    }
    // 16-bit sums when every box's divisor allows them (blurs up to 300 at least).
    std::vector<std::optional<NarrowBoxDivisor>> narrow;
    bool narrowSums = true;
    for (const int r : radii) {
        narrow.push_back(NarrowBoxDivisor::forDivisor(2 * r + 1));
        if (r > 0 && !narrow.back())
            narrowSums = false;
    }
    if (narrowSums) {
        // A box of radius 0 is passed over; any divisor stands in for it.
        std::vector<NarrowBoxDivisor> means;
        for (const auto& mean : narrow)
            means.push_back(mean ? *mean : *narrow[0]);
        blurColumns<std::uint16_t>(blurredRows, narrowRows, rowOf, rowKey, radii, means, runs,
                                   plane, scratch);
    } else {
        std::vector<BoxDivisor> means;
        for (const int r : radii)
            means.emplace_back(2 * r + 1);
        blurColumns<std::int32_t>(blurredRows, narrowRows, rowOf, rowKey, radii, means, runs, plane,
                                  scratch);
    }
}

}  // namespace quorix
