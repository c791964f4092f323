// libpng reports errors through a callback that must not return; ours longjmps back to the
// guard in decodeGuarded(). The frames it leaves (libpng's and the callbacks') hold no object
// with a destructor: every buffer is owned outside the guarded call, and the callbacks finish
// anything that could throw before they call png_error.
//
// The file is decoded progressively, handed to libpng whole in one call: libpng's progressive
// reader stops inflating once the picture's last row is complete, so compressed data after it
// costs no more than reading it, and a preview of the top rows stops after them. Every allocation
// libpng makes is counted against the process's memory budget, and every ancillary chunk but the
// transparency chunk is skipped without being read into memory.

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "codecs/file_io.h"
#include "codecs/png.h"

namespace quorix {
namespace {

// The largest side libpng is allowed to announce; larger pictures are refused from the header.
constexpr png_uint_32 kMaxPngSide = 1000000;
// The most memory libpng may take for one chunk's data, and the most ancillary chunks it may
// keep. We skip every ancillary chunk but tRNS (at most 256 bytes), so these only back that up.
constexpr png_alloc_size_t kMaxPngChunkBytes = 1 << 20;
constexpr png_uint_32 kMaxCachedChunks = 32;

// libpng's allocations come from the memory budget: each block carries its size in a header
// of kAllocationHeader bytes (which keeps the block 16-byte aligned), so that freeing it gives
// exactly that much back.
constexpr std::size_t kAllocationHeader = 16;

// How much the budget last refused libpng, for the message; libpng's memory pointer.
struct RefusedMemory {
    std::int64_t bytes = 0;
};

png_voidp allocateCounted(png_structp png, png_alloc_size_t size) {
    auto* refused = static_cast<RefusedMemory*>(png_get_mem_ptr(png));
    // Beyond what the budget can count, and beyond any memory there is.
    if (size >
        static_cast<png_alloc_size_t>(std::numeric_limits<std::int64_t>::max()) - kAllocationHeader)
        return nullptr;
    const std::size_t total = size + kAllocationHeader;
    if (!tryReserveMemory(static_cast<std::int64_t>(total))) {
        refused->bytes = static_cast<std::int64_t>(total);
        return nullptr;
    }
    auto* block = static_cast<unsigned char*>(std::malloc(total));
    if (block == nullptr) {
        releaseMemory(static_cast<std::int64_t>(total));
        return nullptr;
    }
    std::memcpy(block, &total, sizeof total);
    return block + kAllocationHeader;
}

void freeCounted(png_structp, png_voidp pointer) {
    if (pointer == nullptr)
        return;
    unsigned char* block = static_cast<unsigned char*>(pointer) - kAllocationHeader;
    std::size_t total = 0;
    std::memcpy(&total, block, sizeof total);
    std::free(block);
    releaseMemory(static_cast<std::int64_t>(total));
}

// Which part of the picture is wanted: all of it, or its top-left corner for a preview.
struct Wanted {
    std::int64_t maxImageBytes;
    png_uint_32 maxWidth;
    png_uint_32 maxHeight;
};

// Everything the callbacks share. The buffers are allocated by the info callback (for the
// picture's size) and owned here, outside the guarded frames.
struct Decoding {
    Wanted wanted;
    char message[256] = {};
    bool memoryRefused = false;
    Problem refusal;  // what the budget refused, when memoryRefused

    png_uint_32 width = 0;  // of the picture in the file
    png_uint_32 height = 0;
    bool interlaced = false;
    int shownWidth = 0;  // of the decoded picture: the file's, cut to the wanted corner
    int shownHeight = 0;

    Image image;
    CoveragePlane alpha;
    // Interlaced files only: the wanted rows at four bytes a pixel, across the file's whole
    // width, which every pass fills in further.
    std::vector<std::uint8_t, BudgetAllocator<std::uint8_t>> passRows;

    png_uint_32 rowsSeen = 0;  // rows that came with data, of every pass
    bool complete = false;
    bool translucent = false;  // some pixel is not opaque
};

// What a callback passes to png_longjmp to end the decoding because it has all it wants;
// errors pass 1.
constexpr int kStopReading = 2;

Decoding* decodingOf(png_structp png) {
    return static_cast<Decoding*>(png_get_progressive_ptr(png));
}

[[noreturn]] void onError(png_structp png, png_const_charp message) {
    auto* decoding = static_cast<Decoding*>(png_get_error_ptr(png));
    std::strncpy(decoding->message, message, sizeof(decoding->message) - 1);
    decoding->message[sizeof(decoding->message) - 1] = '\0';
    png_longjmp(png, 1);
}

// Warnings concern ancillary chunks that do not change the pixels, and data after the picture,
// which is ignored; they are dropped.
void onWarning(png_structp, png_const_charp) {}

// Keeps `message` as the reason for the failure.
void noteFailure(Decoding* decoding, const std::string& message) {
    std::strncpy(decoding->message, message.c_str(), sizeof(decoding->message) - 1);
    decoding->message[sizeof(decoding->message) - 1] = '\0';
}

// Sets up the picture's buffers; false with the reason noted when they cannot be had.
bool allocatePicture(Decoding* d) {
    try {
        d->image = Image(d->shownWidth, d->shownHeight, 0);
        d->alpha = CoveragePlane(d->shownWidth, d->shownHeight, 255);
        if (d->interlaced) {
            d->passRows.resize(static_cast<std::size_t>(d->width) * 4 *
                               static_cast<std::size_t>(d->shownHeight));
        }
    } catch (const MemoryBudgetExceeded& e) {
        d->memoryRefused = true;
        d->refusal = overMemoryLimit(e);
        return false;
    } catch (const std::bad_alloc&) {
        noteFailure(d, "there is not enough memory for its pixels");
        return false;
    }
    return true;
}

// Whether a width x height picture (as the file says) can be decoded as wanted; false with the
// reason noted. Everything that will be allocated for it is counted first: the colours and
// alpha of what is shown and, for interlaced files, its rows at four bytes a pixel across the
// file's width.
bool pictureFits(Decoding* d, std::int64_t width, std::int64_t height) {
    if (width == 0 || height == 0) {
        noteFailure(d, "the image has no pixels");
        return false;
    }
    const std::int64_t shownWidth = std::min<std::int64_t>(width, d->wanted.maxWidth);
    const std::int64_t shownHeight = std::min<std::int64_t>(height, d->wanted.maxHeight);
    if (!imageSizeAllowed(width, height) ||
        shownWidth * shownHeight * 3 > d->wanted.maxImageBytes) {
        noteFailure(d, "the size " + std::to_string(width) + " x " + std::to_string(height) +
                           " is too large");
        return false;
    }
    const std::int64_t pictureBytes =
        shownWidth * shownHeight * 4 + (d->interlaced ? width * shownHeight * 4 : 0);
    // Asked of the budget (and given back at once), so that a refusal is counted as one.
    if (MemoryReservation probe; !probe.add(pictureBytes)) {
        d->memoryRefused = true;
        d->refusal = overMemoryLimit(pictureBytes);
        return false;
    }
    d->shownWidth = static_cast<int>(shownWidth);
    d->shownHeight = static_cast<int>(shownHeight);
    return true;
}

// The chunks before the pixels are read: asks libpng for 8-bit blue, green, red, alpha rows
// whatever the file holds (palettes and small grey depths expanded, transparency chunks turned
// into alpha, grey copied to the three colours, 16-bit channels scaled to 8 bits with rounding,
// opaque files given alpha 255), checks the size and allocates the picture.
void onInfo(png_structp png, png_infop info) {
    Decoding* d = decodingOf(png);
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS) != 0)
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_scale_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_bgr(png);
    d->interlaced = png_set_interlace_handling(png) > 1;
    png_read_update_info(png, info);
    d->width = png_get_image_width(png, info);
    d->height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(d->width) * 4) {
        noteFailure(d, "unexpected row layout");
        png_longjmp(png, 1);
    }
    if (!pictureFits(d, d->width, d->height) || !allocatePicture(d))
        png_longjmp(png, 1);
}

void storeRow(Decoding* d, int y, const std::uint8_t* bgra) {
    std::uint8_t* colour = d->image.row(y);
    std::uint8_t* alpha = d->alpha.row(y);
    for (int x = 0; x < d->shownWidth; ++x, bgra += 4, colour += 3) {
        colour[0] = bgra[0];
        colour[1] = bgra[1];
        colour[2] = bgra[2];
        alpha[x] = bgra[3];
        d->translucent = d->translucent || bgra[3] != 255;
    }
}

// A row of the picture, or for interlaced files a row of one pass (null where the pass has
// nothing for that row). A preview of the top rows of a file without interlacing stops reading
// once its last row is in (libpng offers a pause, but not from a row callback in the middle of
// its compressed data).
void onRow(png_structp png, png_bytep row, png_uint_32 rowNumber, int) {
    Decoding* d = decodingOf(png);
    if (row == nullptr)
        return;
    ++d->rowsSeen;
    if (rowNumber >= static_cast<png_uint_32>(d->shownHeight))
        return;
    if (d->interlaced) {
        png_progressive_combine_row(
            png, d->passRows.data() + static_cast<std::size_t>(d->width) * 4 * rowNumber, row);
        return;
    }
    storeRow(d, static_cast<int>(rowNumber), row);
    if (rowNumber + 1 == static_cast<png_uint_32>(d->shownHeight) &&
        static_cast<png_uint_32>(d->shownHeight) < d->height) {
        d->complete = true;
        png_longjmp(png, kStopReading);
    }
}

// The file ended (its IEND chunk). The picture is complete when every row came (for interlaced
// files: libpng went past its last pass); a compressed stream that ended early leaves it
// incomplete. The chunks' checksums were checked on the way; compressed data after the
// picture's last row was not inflated (libpng stops at it with a warning) but only skipped.
void onEnd(png_structp png, png_infop) {
    Decoding* d = decodingOf(png);
    if (d->image.empty())
        return;
    if (d->interlaced) {
        if (png_get_current_pass_number(png) < 7)
            return;
        for (int y = 0; y < d->shownHeight; ++y)
            storeRow(d, y, d->passRows.data() + static_cast<std::size_t>(d->width) * 4 * y);
    } else if (d->rowsSeen != d->height) {
        return;
    }
    d->complete = true;
}

// Hands libpng the whole file; false when libpng gave up, with the reason in decoding.message.
// A preview that has its rows jumps out early, which is no failure.
bool decodeGuarded(png_structp png, png_infop info, std::span<const std::uint8_t> bytes) {
    if (const int jumped = setjmp(png_jmpbuf(png)); jumped != 0)
        return jumped == kStopReading;
    png_process_data(png, info, const_cast<png_bytep>(bytes.data()), bytes.size());
    return true;
}

class ReadGuard {
  public:
    ReadGuard(png_structp& png, png_infop& info) : png_(png), info_(info) {}
    ReadGuard(const ReadGuard&) = delete;
    ReadGuard& operator=(const ReadGuard&) = delete;
    ~ReadGuard() { png_destroy_read_struct(&png_, info_ != nullptr ? &info_ : nullptr, nullptr); }

  private:
    png_structp& png_;
    png_infop& info_;
};

// The data is not a picture this reader takes; `reason` says why, in the reader's own words.
Problem invalidPicture(const std::string& reason) {
    Problem problem = problemOf(ProblemKind::InvalidPicture);
    problem.detail = "Invalid PNG image: " + reason;
    return problem;
}

Status invalid(const std::string& reason) {
    return Status::failure(invalidPicture(reason));
}

// The picture's memory refused: over the budget when `refusedBytes` were asked of it, otherwise
// the system had none.
Status noMemory(std::int64_t refusedBytes) {
    if (refusedBytes > 0)
        return Status::failure(overMemoryLimit(refusedBytes));
    Problem problem = invalidPicture("there is not enough memory");
    problem.kind = ProblemKind::OutOfMemory;
    return Status::failure(std::move(problem));
}

Status decode(std::span<const std::uint8_t> bytes, PngPicture& picture, Wanted wanted) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0)
        return invalid("the data does not start with the PNG signature");
    Decoding decoding;
    decoding.wanted = wanted;
    RefusedMemory refused;
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &decoding, onError, onWarning,
                                               &refused, allocateCounted, freeCounted);
    if (png == nullptr) {
        return noMemory(refused.bytes);
    }
    png_infop info = png_create_info_struct(png);
    ReadGuard guard(png, info);
    if (info == nullptr) {
        return noMemory(refused.bytes);
    }
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_set_chunk_malloc_max(png, kMaxPngChunkBytes);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    // Text, profiles, palettes' histograms and every chunk libpng does not know are skipped by
    // their length, unread; the transparency chunk (and the critical chunks) are still read.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_progressive_read_fn(png, &decoding, onInfo, onRow, onEnd);

    if (!decodeGuarded(png, info, bytes)) {
        // libpng says "Out of Memory" when the budget refused one of its own allocations.
        if (decoding.memoryRefused)
            return Status::failure(decoding.refusal);
        if (refused.bytes > 0)
            return Status::failure(overMemoryLimit(refused.bytes));
        return invalid(decoding.message);
    }
    if (!decoding.complete) {
        return invalid(decoding.image.empty() ? "the file ends before the picture starts"
                                              : "the picture's data ends too early");
    }
    PngPicture decoded;
    decoded.image = std::move(decoding.image);
    if (decoding.translucent)
        decoded.alpha = std::move(decoding.alpha);
    picture = std::move(decoded);
    return Status::success();
}

// A file larger than the pixels of the largest allowed image is refused unread.
constexpr std::size_t kMaxPngFileBytes = static_cast<std::size_t>(kMaxImageBytes);

Status readWhole(const std::string& path, PngPicture& picture, Wanted wanted) {
    // The file's bytes count against the memory budget, before they are read, for as long as
    // the picture is decoded.
    std::vector<std::uint8_t> bytes;
    MemoryReservation fileMemory;
    if (Status s = readFile(path, bytes, kMaxPngFileBytes, fileMemory); !s.ok())
        return s;
    if (Status s = decode(bytes, picture, wanted); !s.ok())
        return s.aboutFile(FileAction::None, path);
    return Status::success();
}

}  // namespace

Status decodePng(std::span<const std::uint8_t> bytes, PngPicture& picture,
                 std::int64_t maxImageBytes) {
    return decode(bytes, picture, {maxImageBytes, kMaxPngSide, kMaxPngSide});
}

Status readPngFile(const std::string& path, PngPicture& picture) {
    return readWhole(path, picture, {kMaxImageBytes, kMaxPngSide, kMaxPngSide});
}

Status readPngFileTopLeft(const std::string& path, int maxWidth, int maxHeight, Image& image) {
    if (maxWidth <= 0 || maxHeight <= 0)
        return Status::failure(invalidPicture("nothing to show").about(FileAction::None, path));
    PngPicture picture;
    const Wanted wanted{kMaxImageBytes, static_cast<png_uint_32>(maxWidth),
                        static_cast<png_uint_32>(maxHeight)};
    if (Status s = readWhole(path, picture, wanted); !s.ok())
        return s;
    image = std::move(picture.image);
    return Status::success();
}

}  // namespace quorix
