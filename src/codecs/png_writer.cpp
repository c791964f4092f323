// The PNG writer makes the file itself: signature, IHDR, IDAT and IEND chunks around one zlib
// stream built from bands of rows compressed on their own. Each band is a raw deflate stream
// that starts with an empty window and ends on a byte boundary (a sync flush, the last band a
// finish), so the bands join into one valid stream; the stream's Adler-32 is combined from the
// bands' own. The bands are a fixed number of rows for a given width, whatever the number of
// threads, so the bytes are the same for every thread count.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <span>
#include <string>
#include <utility>

#include "base/memory_budget.h"
#include "base/worker_pool.h"
#include "codecs/file_io.h"
#include "codecs/png.h"

namespace quorix {
namespace {

// Filtered bytes (a filter byte and a row's samples per row) a band aims at. Every band starts
// with an empty window and ends with its own code tables and flush: on a 4000 x 4000 button its
// 92 bands cost about 30 bytes each (60987 bytes against 58174 as one stream), and a picture of
// over a MiB still splits into enough bands to keep two or more threads busy.
constexpr std::int64_t kBandBytes = std::int64_t{1} << 19;

// The longest filtered row written.
constexpr std::size_t kMaxRowBytes = std::size_t{1} << 30;

// At most this many bands are held at once: their rows, filtered bytes and compressed bytes.
constexpr int kMaxBandsInFlight = 16;

// zlib's level and strategy for every band. After the Paeth filter a button's rows are mostly
// zeros and short runs, which matches at distance one (the run-length strategy) code as well as
// a full search and in a fraction of the time; the level then only names the header's hint.
// Measured on a 4000 x 4000 glossy button as one stream, against libpng's 60808-byte file
// (adaptive filters, level 6): Paeth with run lengths 58174 bytes; Up with run lengths 105409;
// Sub with run lengths 177755; Paeth at levels 1 to 3 without run lengths about 224500 and at
// level 6 60689 bytes in three times the time. Choosing the filter per row by the least sum of
// differences, as libpng does, gave 58053 bytes for five times the filtering work.
constexpr int kDeflateLevel = 1;
constexpr int kDeflateStrategy = Z_RLE;
// Run lengths find nothing in a texture or a photograph: the filtered band shrinks less than
// kWeakRunRatio times (a button's shrinks several hundred times), and zlib's full search at its
// default level is tried as well. On the gallery's pictures, against libpng's files: buttons and
// sprite sheets from 5 % smaller to 4 % larger, the textured panel 1 % smaller (it was 4.7 times
// larger with run lengths alone), the transparent looks 2 % larger (32 %).
constexpr std::size_t kWeakRunRatio = 32;
constexpr int kSearchLevel = 6;
// A raw deflate stream (no zlib header or trailer of its own) with the largest window.
constexpr int kRawDeflateWindowBits = -15;
constexpr int kDeflateMemoryLevel = 8;
// What deflateInit2 allocates for these settings: the window, the hash chains and the pending
// buffer (zlib documents (1 << (windowBits + 2)) + (1 << (memLevel + 9))), with room for its
// state.
constexpr std::int64_t kDeflateStateBytes =
    (std::int64_t{1} << 17) + (std::int64_t{1} << 17) + (std::int64_t{16} << 10);

// The zlib stream's two header bytes: deflate with a 32 KiB window, no preset dictionary, the
// "fastest" level hint; 0x7801 is a multiple of 31 as the format requires.
constexpr std::array<std::uint8_t, 2> kZlibHeader = {0x78, 0x01};

// PNG's filter types.
constexpr std::uint8_t kFilterPaeth = 4;

// A problem of encoding a PNG.
Problem encodingPng(Problem problem) {
    problem.encoding = "PNG";
    return problem;
}

void putBigEndian32(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value >> 24);
    out[1] = static_cast<std::uint8_t>(value >> 16);
    out[2] = static_cast<std::uint8_t>(value >> 8);
    out[3] = static_cast<std::uint8_t>(value);
}

// Where the encoded bytes go: into memory, or through a file writer.
class Output {
  public:
    Output(std::vector<std::uint8_t>* memory, const ByteWriter* file)
        : memory_(memory), file_(file) {}

    // Appends bytes; false after a failed write (fileError() says why) or want of memory.
    bool put(std::span<const std::uint8_t> bytes) {
        if (file_ != nullptr) {
            fileError_ = (*file_)(bytes);
            return fileError_ == 0;
        }
        memory_->insert(memory_->end(), bytes.begin(), bytes.end());  // may throw bad_alloc
        return true;
    }

    // One chunk whose data is the parts given, one after another.
    bool putChunk(const char (&type)[5],
                  std::initializer_list<std::span<const std::uint8_t>> parts) {
        std::size_t length = 0;
        for (const auto& part : parts)
            length += part.size();
        std::uint8_t head[8];
        putBigEndian32(head, static_cast<std::uint32_t>(length));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32_z(0, head + 4, 4);
        for (const auto& part : parts)
            crc = crc32_z(crc, part.data(), part.size());
        std::uint8_t tail[4];
        putBigEndian32(tail, static_cast<std::uint32_t>(crc));
        if (!put(head))
            return false;
        for (const auto& part : parts) {
            if (!part.empty() && !put(part))
                return false;
        }
        return put(tail);
    }

    int fileError() const { return fileError_; }

  private:
    std::vector<std::uint8_t>* memory_;
    const ByteWriter* file_;
    int fileError_ = 0;
};

// One row with the Paeth filter: its filter byte, then each sample less the Paeth prediction
// from the samples to its left (a), above (b) and above-left (c), zero outside the picture,
// modulo 256. The prediction is whichever of a, b and c is nearest to a + b - c, the first of
// them on a tie; it depends on the unfiltered samples alone, so the loop has no carried
// dependency and is written in 16-bit lanes for the compiler to turn into vector code. `row` and
// `above` are samples in the file's order, `step` bytes a pixel.
void filterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t samples, int step,
               std::uint8_t* out) {
    *out++ = kFilterPaeth;
    const auto first = static_cast<std::size_t>(step);
    for (std::size_t i = 0; i < first; ++i)
        out[i] = static_cast<std::uint8_t>(row[i] - above[i]);
    for (std::size_t i = first; i < samples; ++i) {
        const std::int16_t a = row[i - first];
        const std::int16_t b = above[i];
        const std::int16_t c = above[i - first];
        // |estimate - a|, |estimate - b| and |estimate - c| for estimate = a + b - c.
        const auto toA = static_cast<std::int16_t>(std::abs(b - c));
        const auto toB = static_cast<std::int16_t>(std::abs(a - c));
        const auto toC = static_cast<std::int16_t>(std::abs(a + b - 2 * c));
        const std::int16_t bOrC = toB <= toC ? b : c;
        const std::int16_t prediction = toA <= toB && toA <= toC ? a : bOrC;
        out[i] = static_cast<std::uint8_t>(row[i] - prediction);
    }
}

// Reorders a row's blue, green, red (alpha) pixels into the file's red, green, blue (alpha).
void toFileOrder(const std::uint8_t* in, int width, int step, std::uint8_t* out) {
    for (int x = 0; x < width; ++x, in += step, out += step) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
        if (step == 4)
            out[3] = in[3];
    }
}

// The band layout of a picture: fixed by its width, height and format alone.
struct Bands {
    std::size_t sourceRowBytes;    // a row as the row source writes it
    std::size_t filteredRowBytes;  // a filter byte and the row's samples
    int rowsPerBand;
    int count;
};

Bands bandsOf(int width, int height, RowFormat format) {
    Bands bands{};
    bands.sourceRowBytes = static_cast<std::size_t>(width) * bytesPerPixel(format);
    bands.filteredRowBytes = bands.sourceRowBytes + 1;
    const auto rows = kBandBytes / static_cast<std::int64_t>(bands.filteredRowBytes);
    bands.rowsPerBand = static_cast<int>(std::clamp<std::int64_t>(rows, 1, height));
    bands.count = (height + bands.rowsPerBand - 1) / bands.rowsPerBand;
    return bands;
}

// What a band being worked on holds.
struct BandWork {
    std::vector<std::uint8_t> filtered;
    std::vector<std::uint8_t> compressed;
    std::vector<std::uint8_t> searched;  // the second try of a band that runs do not serve
    std::size_t filteredBytes = 0;
    std::size_t compressedBytes = 0;
    uLong adler = 1;
    bool failed = false;  // zlib ran out of memory or refused
};

// Deflates `size` bytes as one raw stream into `out`, which has room for zlib's bound, ended by
// a finish (`last`) or a sync flush; `written` is the stream's length. False when zlib fails.
bool deflateBand(const std::uint8_t* in, std::size_t size, int level, int strategy, bool last,
                 std::vector<std::uint8_t>& out, std::size_t& written) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemoryLevel,
                     strategy) != Z_OK)
        return false;
    stream.next_in = const_cast<std::uint8_t*>(in);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    // The output has room for the whole band, so one call takes all of it; a sync flush is only
    // complete when room is left over.
    const bool done = last ? result == Z_STREAM_END
                           : result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0;
    written = out.size() - stream.avail_out;
    deflateEnd(&stream);
    return done;
}

// Filters and compresses rows [first, last) of the picture; `rows` holds the source rows from
// first - 1 (zeros for the top row) to last - 1, one after another. `lastBand` ends the stream.
void compressBand(const Bands& bands, int width, int step, const std::uint8_t* rows, int first,
                  int last, bool lastBand, std::vector<std::uint8_t>& scratch, BandWork& work) {
    const std::size_t samples = bands.sourceRowBytes;
    std::uint8_t* above = scratch.data();
    std::uint8_t* row = scratch.data() + samples;
    toFileOrder(rows, width, step, above);
    std::uint8_t* out = work.filtered.data();
    for (int y = first; y < last; ++y, out += bands.filteredRowBytes) {
        toFileOrder(rows + samples * static_cast<std::size_t>(y - first + 1), width, step, row);
        filterRow(row, above, samples, step, out);
        std::swap(above, row);
    }
    work.filteredBytes = bands.filteredRowBytes * static_cast<std::size_t>(last - first);
    work.adler = adler32_z(1, work.filtered.data(), work.filteredBytes);

    std::size_t bytes = 0;
    if (!deflateBand(work.filtered.data(), work.filteredBytes, kDeflateLevel, kDeflateStrategy,
                     lastBand, work.compressed, bytes)) {
        work.failed = true;
        return;
    }
    // Runs alone serve a texture or a photograph poorly; a band that they do not shrink to
    // under 1/kWeakRunRatio is compressed again with full matching, the smaller kept.
    if (bytes * kWeakRunRatio > work.filteredBytes) {
        std::size_t searched = 0;
        if (!deflateBand(work.filtered.data(), work.filteredBytes, kSearchLevel, Z_DEFAULT_STRATEGY,
                         lastBand, work.searched, searched)) {
            work.failed = true;
            return;
        }
        if (searched < bytes) {
            std::swap(work.compressed, work.searched);
            bytes = searched;
        }
    }
    work.compressedBytes = bytes;
}

// The room a band's compressed bytes can take: zlib's bound for a raw stream of that many bytes,
// with room for the sync flush's empty block.
std::size_t compressedBound(std::size_t filteredBytes) {
    z_stream stream{};
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, kRawDeflateWindowBits, kDeflateMemoryLevel,
                     kDeflateStrategy) != Z_OK)
        return 0;
    const std::size_t bound = deflateBound(&stream, static_cast<uLong>(filteredBytes)) + 16;
    deflateEnd(&stream);
    return bound;
}

// Encodes into memory (`memory`) or to a file writer (`file`).
Status encode(int width, int height, const RowSource& rowAt, RowFormat format,
              std::vector<std::uint8_t>* memory, const ByteWriter* file, int& fileError) {
    const Bands bands = bandsOf(width, height, format);
    // zlib takes at most 4 GiB a call and a chunk holds under 2 GiB: a band of one row over
    // kMaxRowBytes is refused (a picture over 268 million pixels wide).
    if (bands.filteredRowBytes > kMaxRowBytes) {
        Problem problem = problemOf(ProblemKind::EncoderFailed);
        problem.detail = "a row of " + std::to_string(width) + " pixels is too long for PNG";
        return Status::failure(std::move(problem));
    }
    const int step = bytesPerPixel(format);
    const int inFlight =
        std::clamp(2 * workerThreads(), 1, std::min(kMaxBandsInFlight, bands.count));
    const std::size_t bandFiltered =
        bands.filteredRowBytes * static_cast<std::size_t>(bands.rowsPerBand);
    const std::size_t bandCompressed = compressedBound(bandFiltered);
    if (bandCompressed == 0)
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    // The rows of the bands in flight and the row above them, and per band its filtered and
    // compressed bytes, two rows of scratch and zlib's state.
    const std::size_t rowsHeld = static_cast<std::size_t>(inFlight) * bands.rowsPerBand + 1;
    const std::int64_t needed =
        static_cast<std::int64_t>(rowsHeld * bands.sourceRowBytes) +
        inFlight * static_cast<std::int64_t>(bandFiltered + 2 * bandCompressed +
                                             2 * bands.sourceRowBytes) +
        inFlight * kDeflateStateBytes;
    MemoryReservation reservation;
    if (!reservation.add(needed))
        return Status::failure(overMemoryLimit(needed));

    Output output(memory, file);
    try {
        std::vector<std::uint8_t> rows(rowsHeld * bands.sourceRowBytes);
        std::vector<BandWork> work(static_cast<std::size_t>(inFlight));
        std::vector<std::vector<std::uint8_t>> scratch(static_cast<std::size_t>(inFlight));
        for (int i = 0; i < inFlight; ++i) {
            work[static_cast<std::size_t>(i)].filtered.resize(bandFiltered);
            work[static_cast<std::size_t>(i)].compressed.resize(bandCompressed);
            work[static_cast<std::size_t>(i)].searched.resize(bandCompressed);
            scratch[static_cast<std::size_t>(i)].resize(2 * bands.sourceRowBytes);
        }

        static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        std::uint8_t header[13];
        putBigEndian32(header, static_cast<std::uint32_t>(width));
        putBigEndian32(header + 4, static_cast<std::uint32_t>(height));
        header[8] = 8;                                  // bits a sample
        header[9] = format == RowFormat::Bgra ? 6 : 2;  // RGBA or RGB
        header[10] = 0;                                 // deflate
        header[11] = 0;                                 // adaptive filtering
        header[12] = 0;                                 // not interlaced
        bool written = output.put(kSignature) && output.putChunk("IHDR", {header});

        // The row above the first band in flight: zeros above the picture's top row.
        std::uint8_t* const firstRow = rows.data() + bands.sourceRowBytes;
        uLong adler = 1;
        for (int firstBand = 0; written && firstBand < bands.count; firstBand += inFlight) {
            const int bandsNow = std::min(inFlight, bands.count - firstBand);
            const int top = firstBand * bands.rowsPerBand;
            const int bottom = std::min(height, (firstBand + bandsNow) * bands.rowsPerBand);
            for (int y = top; y < bottom; ++y)
                rowAt(y, firstRow + bands.sourceRowBytes * static_cast<std::size_t>(y - top));
            const bool lastRound = firstBand + bandsNow == bands.count;
            forEachBand(0, bandsNow,
                        static_cast<std::int64_t>(bottom - top) *
                            static_cast<std::int64_t>(bands.filteredRowBytes),
                        [&](int begin, int end) {
                            for (int i = begin; i < end; ++i) {
                                const int first = top + i * bands.rowsPerBand;
                                const int last = std::min(height, first + bands.rowsPerBand);
                                compressBand(
                                    bands, width, step,
                                    rows.data() + bands.sourceRowBytes *
                                                      static_cast<std::size_t>(first - top),
                                    first, last, lastRound && i == bandsNow - 1,
                                    scratch[static_cast<std::size_t>(i)],
                                    work[static_cast<std::size_t>(i)]);
                            }
                        });
            for (int i = 0; written && i < bandsNow; ++i) {
                const BandWork& band = work[static_cast<std::size_t>(i)];
                if (band.failed)
                    return Status::failure(problemOf(ProblemKind::OutOfMemory));
                adler =
                    adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
                const bool firstOfAll = firstBand + i == 0;
                const bool lastOfAll = firstBand + i == bands.count - 1;
                std::uint8_t trailer[4];
                putBigEndian32(trailer, static_cast<std::uint32_t>(adler));
                written = output.putChunk(
                    "IDAT",
                    {std::span<const std::uint8_t>(kZlibHeader.data(), firstOfAll ? 2 : 0),
                     std::span<const std::uint8_t>(band.compressed.data(), band.compressedBytes),
                     std::span<const std::uint8_t>(trailer, lastOfAll ? 4 : 0)});
            }
            // The last row read is the row above the next round's first band.
            std::memmove(
                rows.data(),
                firstRow + bands.sourceRowBytes * static_cast<std::size_t>(bottom - top - 1),
                bands.sourceRowBytes);
        }
        written = written && output.putChunk("IEND", {});
        fileError = output.fileError();
        if (!written) {
            Problem problem = problemOf(ProblemKind::EncoderFailed);
            problem.detail = "Cannot write the file";
            return Status::failure(std::move(problem));
        }
    } catch (const MemoryBudgetExceeded& refusal) {
        return Status::failure(overMemoryLimit(refusal));
    } catch (const std::bad_alloc&) {
        fileError = output.fileError();
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
    return Status::success();
}

RowSource imageRows(const Image& image) {
    return [&image](int y, std::uint8_t* out) { std::memcpy(out, image.row(y), image.rowBytes()); };
}

Problem emptyImage(const std::string& path, int width, int height) {
    Problem problem = problemOf(ProblemKind::EmptyImage).about(FileAction::Write, path);
    problem.width = width;
    problem.height = height;
    return problem;
}

}  // namespace

Status encodePng(const Image& image, std::vector<std::uint8_t>& bytes) {
    if (image.empty())
        return Status::failure(encodingPng(problemOf(ProblemKind::EmptyImage)));
    return encodePng(image.width(), image.height(), imageRows(image), RowFormat::Bgr, bytes);
}

Status encodePng(int width, int height, const RowSource& rowAt, RowFormat format,
                 std::vector<std::uint8_t>& bytes) {
    if (width <= 0 || height <= 0)
        return Status::failure(encodingPng(problemOf(ProblemKind::EmptyImage)));
    std::vector<std::uint8_t> out;
    int fileError = 0;
    if (Status s = encode(width, height, rowAt, format, &out, nullptr, fileError); !s.ok())
        return Status::failure(encodingPng(s.problem()));
    bytes.swap(out);
    return Status::success();
}

Status writePngFile(const std::string& path, const Image& image) {
    if (image.empty())
        return Status::failure(emptyImage(path, image.width(), image.height()));
    return writePngFile(path, image.width(), image.height(), imageRows(image));
}

Status writePngFile(const std::string& path, int width, int height, const RowSource& rowAt,
                    RowFormat format) {
    if (width <= 0 || height <= 0)
        return Status::failure(emptyImage(path, width, height));
    Status encoded = Status::success();
    int fileError = 0;
    const Status written = streamFileAtomically(path, [&](const ByteWriter& write) {
        encoded = encode(width, height, rowAt, format, nullptr, &write, fileError);
        if (fileError != 0)
            return fileError;
        return encoded.ok() ? 0 : EIO;
    });
    // A failed write carries the system's reason; only the encoder's own failures need its.
    if (written.ok() || encoded.ok() || fileError != 0)
        return written;
    return encoded.aboutFile(FileAction::Write, path);
}

}  // namespace quorix
