#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "codecs/bmp.h"
#include "codecs/file_io.h"

namespace quorix {
namespace {

constexpr std::int64_t kFileHeaderSize = 14;

// Compression codes of the info headers.
constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kRle8 = 1;
constexpr std::uint32_t kRle4 = 2;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kJpeg = 4;
constexpr std::uint32_t kPng = 5;
constexpr std::uint32_t kAlphaBitFields = 6;

// A colour table entry as blue, green, red bytes.
using Bgr = std::array<std::uint8_t, 3>;

// The data is not a picture this reader takes; `reason` says why, in the reader's own words.
Problem invalidPicture(const std::string& reason) {
    Problem problem = problemOf(ProblemKind::InvalidPicture);
    problem.detail = "Invalid BMP image: " + reason + ".";
    return problem;
}

Status invalid(const std::string& reason) {
    return Status::failure(invalidPicture(reason));
}

// The system had no memory for the picture's pixels.
Status noMemoryForPixels() {
    Problem problem = invalidPicture("there is not enough memory for its pixels");
    problem.kind = ProblemKind::OutOfMemory;
    return Status::failure(std::move(problem));
}

std::uint32_t u16At(std::span<const std::uint8_t> b, std::int64_t at) {
    const auto i = static_cast<std::size_t>(at);
    return static_cast<std::uint32_t>(b[i] | (b[i + 1] << 8));
}
std::uint32_t u32At(std::span<const std::uint8_t> b, std::int64_t at) {
    const auto i = static_cast<std::size_t>(at);
    return static_cast<std::uint32_t>(b[i]) | (static_cast<std::uint32_t>(b[i + 1]) << 8) |
           (static_cast<std::uint32_t>(b[i + 2]) << 16) |
           (static_cast<std::uint32_t>(b[i + 3]) << 24);
}
std::int32_t i32At(std::span<const std::uint8_t> b, std::int64_t at) {
    return static_cast<std::int32_t>(u32At(b, at));
}

// One channel of a bit-field pixel, scaled to 0..255 by rounding to nearest:
// byte = (v * 255 + max / 2) / max with max = 2^bits - 1. An 8-bit channel gives its stored byte
// exactly, a 5-bit one (v * 255 + 15) / 31. Since max is odd, v * 255 / max never ends in one
// half, so the rounding is never a tie. A zero mask reads as 0.
class Channel {
  public:
    Channel() = default;
    explicit Channel(std::uint32_t mask) {
        if (mask == 0)
            return;
        shift_ = std::countr_zero(mask);
        bits_ = std::popcount(mask);
        mask_ = mask;
        const std::uint64_t max = (std::uint64_t{1} << bits_) - 1;
        if (bits_ <= 16) {
            table_.resize(static_cast<std::size_t>(max) + 1);
            for (std::uint64_t v = 0; v <= max; ++v)
                table_[v] = scale(v, max);
        }
    }
    static bool contiguous(std::uint32_t mask) {
        if (mask == 0)
            return true;
        const std::uint32_t run = mask >> std::countr_zero(mask);
        return (run & (run + 1)) == 0;
    }
    std::uint8_t operator()(std::uint32_t pixel) const {
        if (mask_ == 0)
            return 0;
        const std::uint32_t v = (pixel & mask_) >> shift_;
        if (!table_.empty())
            return table_[v];
        return scale(v, (std::uint64_t{1} << bits_) - 1);
    }

  private:
    static std::uint8_t scale(std::uint64_t v, std::uint64_t max) {
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
    std::vector<std::uint8_t> table_;
};

struct Header {
    std::int64_t dataOffset = 0;
    std::uint32_t headerSize = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;  // always positive here; topDown carries the sign
    bool topDown = false;
    int bitCount = 0;
    std::uint32_t compression = kRgb;
    std::array<std::uint32_t, 3> masks{};  // red, green, blue
    std::vector<Bgr> palette;
};

// Bytes per stored row: rows are padded to whole 32-bit words, the last row included.
std::int64_t rowStride(const Header& h) {
    return (h.width * h.bitCount + 31) / 32 * 4;
}

// Checks the masks of a bit-field image against the pixel size.
Status checkMasks(const Header& h) {
    for (const std::uint32_t mask : h.masks) {
        if (!Channel::contiguous(mask))
            return invalid("a colour mask has gaps between its bits");
        if (h.bitCount == 16 && mask > 0xFFFF) {
            return invalid("a colour mask reaches past the 16 bits of a pixel");
        }
    }
    return Status::success();
}

Status parseHeader(std::span<const std::uint8_t> b, Header& h) {
    const auto size = static_cast<std::int64_t>(b.size());
    if (size == 0)
        return invalid("the file is empty");
    if (size < 2 || b[0] != 'B' || b[1] != 'M')
        return invalid("the file is not a BMP image");
    if (size < kFileHeaderSize + 4)
        return invalid("the file header is truncated");
    h.dataOffset = u32At(b, 10);
    h.headerSize = u32At(b, 14);
    const bool core = h.headerSize == 12;
    if (!core && h.headerSize != 40 && h.headerSize != 52 && h.headerSize != 56 &&
        h.headerSize != 108 && h.headerSize != 124) {
        return invalid("unsupported info header size " + std::to_string(h.headerSize));
    }
    const std::int64_t headerEnd = kFileHeaderSize + h.headerSize;
    if (size < headerEnd)
        return invalid("the info header is truncated");

    int planes = 0;
    std::int64_t paletteStart = headerEnd;
    std::int64_t entrySize = 4;
    std::int64_t colorsUsed = 0;
    if (core) {
        h.width = u16At(b, 18);
        h.height = u16At(b, 20);
        planes = static_cast<int>(u16At(b, 22));
        h.bitCount = static_cast<int>(u16At(b, 24));
        entrySize = 3;
        if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) {
            return invalid("unsupported bit depth " + std::to_string(h.bitCount));
        }
    } else {
        h.width = i32At(b, 18);
        const std::int64_t height = i32At(b, 22);
        h.topDown = height < 0;
        h.height = height < 0 ? -height : height;
        planes = static_cast<int>(u16At(b, 26));
        h.bitCount = static_cast<int>(u16At(b, 28));
        h.compression = u32At(b, 30);
        colorsUsed = u32At(b, 46);
        if (h.compression == kJpeg)
            return invalid("JPEG-compressed bitmaps are not supported");
        if (h.compression == kPng)
            return invalid("PNG-compressed bitmaps are not supported");

        const int bpp = h.bitCount;
        bool depthFits = false;
        switch (h.compression) {
            case kRgb:
                depthFits = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
                break;
            case kRle8:
                depthFits = bpp == 8;
                break;
            case kRle4:
                depthFits = bpp == 4;
                break;
            case kBitFields:
            case kAlphaBitFields:
                depthFits = bpp == 16 || bpp == 32;
                break;
            default:
                return invalid("unsupported compression method " + std::to_string(h.compression));
        }
        if (!depthFits) {
            return invalid("bit depth " + std::to_string(bpp) +
                           " does not fit compression method " + std::to_string(h.compression));
        }
        if (h.topDown && (h.compression == kRle8 || h.compression == kRle4)) {
            return invalid("a compressed bitmap cannot be stored top-down");
        }

        if (bpp == 16) {
            h.masks = {0x7C00, 0x03E0, 0x001F};
        } else if (bpp == 32) {
            h.masks = {0xFF0000, 0xFF00, 0xFF};
        }
        if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
            // Headers of 52 bytes and more carry the masks; after a 40-byte header they follow
            // it, the alpha mask included for the alpha form.
            std::int64_t maskAt = kFileHeaderSize + 40;
            if (h.headerSize == 40) {
                paletteStart += h.compression == kAlphaBitFields ? 16 : 12;
                if (size < paletteStart)
                    return invalid("the colour masks are truncated");
            }
            for (std::uint32_t& mask : h.masks) {
                mask = u32At(b, maskAt);
                maskAt += 4;
            }
            if (Status s = checkMasks(h); !s.ok())
                return s;
        }
    }
    if (planes != 1)
        return invalid("the plane count is " + std::to_string(planes) + ", not 1");
    if (h.width <= 0 || h.height <= 0) {
        return invalid("the size " + std::to_string(h.width) + " x " +
                       std::to_string(h.topDown ? -h.height : h.height) + " is not positive");
    }
    if (!imageSizeAllowed(h.width, h.height) || h.width > std::numeric_limits<int>::max() ||
        h.height > std::numeric_limits<int>::max()) {
        return invalid("the size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                       " is too large");
    }
    if (h.dataOffset < paletteStart)
        return invalid("the pixel data offset lies inside the headers");
    if (h.dataOffset >= size)
        return invalid("the pixel data offset lies beyond the end of the file");

    const bool rle = h.compression == kRle8 || h.compression == kRle4;
    if (!rle && rowStride(h) * h.height > size - h.dataOffset) {
        return invalid("the pixel data is truncated");
    }

    if (h.bitCount <= 8) {
        // The table holds biClrUsed entries, or all 2^bpp when that is 0. A table that the pixel
        // data offset cuts short keeps the entries before it: the offset decides where pixels
        // start. Indexes beyond the table read as black.
        const std::int64_t full = std::int64_t{1} << h.bitCount;
        std::int64_t count = colorsUsed == 0 ? full : std::min(colorsUsed, full);
        count = std::min(count, (h.dataOffset - paletteStart) / entrySize);
        h.palette.resize(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i) {
            const auto at = static_cast<std::size_t>(paletteStart + i * entrySize);
            h.palette[static_cast<std::size_t>(i)] = {b[at], b[at + 1], b[at + 2]};
        }
    }
    return Status::success();
}

// Rows of an image under decoding: file row `r` counts from the first stored row.
std::uint8_t* imageRow(Image& image, const Header& h, std::int64_t r) {
    const auto y = static_cast<int>(h.topDown ? r : h.height - 1 - r);
    return image.row(y);
}

void putColor(std::uint8_t* p, const Bgr& c) {
    p[0] = c[0];
    p[1] = c[1];
    p[2] = c[2];
}

void decodeUncompressed(std::span<const std::uint8_t> b, const Header& h, Image& image) {
    const std::int64_t stride = rowStride(h);
    const Bgr black{0, 0, 0};
    const auto lookup = [&](std::uint32_t index) -> const Bgr& {
        return index < h.palette.size() ? h.palette[index] : black;
    };
    const Channel red(h.masks[0]);
    const Channel green(h.masks[1]);
    const Channel blue(h.masks[2]);
    const auto width = static_cast<std::size_t>(h.width);
    for (std::int64_t r = 0; r < h.height; ++r) {
        const std::uint8_t* src = b.data() + h.dataOffset + r * stride;
        std::uint8_t* dst = imageRow(image, h, r);
        switch (h.bitCount) {
            case 1:
            case 4:
            case 8: {
                // Pixels are packed from the most significant bits of each byte.
                const int bits = h.bitCount;
                const std::uint32_t valueMask = (1u << bits) - 1;
                for (std::size_t x = 0; x < width; ++x) {
                    const std::size_t bit = x * static_cast<std::size_t>(bits);
                    const int shift = 8 - bits - static_cast<int>(bit % 8);
                    putColor(dst + 3 * x, lookup((src[bit / 8] >> shift) & valueMask));
                }
                break;
            }
            case 24:
                std::memcpy(dst, src, width * 3);
                break;
            case 16:
            case 32: {
                const std::size_t step = static_cast<std::size_t>(h.bitCount / 8);
                for (std::size_t x = 0; x < width; ++x) {
                    const std::uint8_t* p = src + x * step;
                    std::uint32_t v = static_cast<std::uint32_t>(p[0] | (p[1] << 8));
                    if (step == 4) {
                        v |= (static_cast<std::uint32_t>(p[2]) << 16) |
                             (static_cast<std::uint32_t>(p[3]) << 24);
                    }
                    dst[3 * x] = blue(v);
                    dst[3 * x + 1] = green(v);
                    dst[3 * x + 2] = red(v);
                }
                break;
            }
        }
    }
}

// Run-length data: pairs (count, index) are runs; (0, 0) ends a line, (0, 1) ends the bitmap,
// (0, 2, dx, dy) moves the pen right and up, (0, n >= 3) starts n literal pixels padded to an
// even byte count. Pixels past the right edge are dropped. The data ends with the end-of-bitmap
// marker, or as soon as the pen leaves the top row: the picture is then complete and the rest is
// not read. The caller has filled the image with colour index 0, which is what pixels that no run
// reaches keep.
Status decodeRle(std::span<const std::uint8_t> b, const Header& h, Image& image) {
    const bool four = h.compression == kRle4;
    const Bgr black{0, 0, 0};
    const auto lookup = [&](std::uint32_t index) -> const Bgr& {
        return index < h.palette.size() ? h.palette[index] : black;
    };
    const auto end = static_cast<std::int64_t>(b.size());
    std::int64_t pos = h.dataOffset;
    std::int64_t x = 0;
    std::int64_t row = 0;  // counts from the bottom
    const auto put = [&](std::uint32_t index) {
        if (x < h.width && row < h.height) {
            putColor(imageRow(image, h, row) + 3 * x, lookup(index));
        }
        ++x;
    };
    const auto truncated = [] { return invalid("the run-length data is truncated"); };
    for (;;) {
        if (end - pos < 2)
            return truncated();
        const std::uint32_t count = b[static_cast<std::size_t>(pos)];
        const std::uint32_t value = b[static_cast<std::size_t>(pos + 1)];
        pos += 2;
        if (count > 0) {
            for (std::uint32_t i = 0; i < count; ++i) {
                put(four ? ((i % 2 == 0) ? value >> 4 : value & 0x0F) : value);
            }
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            return Status::success();
        } else if (value == 2) {
            if (end - pos < 2)
                return truncated();
            x += b[static_cast<std::size_t>(pos)];
            row += b[static_cast<std::size_t>(pos + 1)];
            pos += 2;
        } else {
            const std::int64_t bytes = four ? (value + 1) / 2 : value;
            if (end - pos < bytes)
                return truncated();
            for (std::uint32_t i = 0; i < value; ++i) {
                const std::uint8_t byte = b[static_cast<std::size_t>(pos + (four ? i / 2 : i))];
                put(four ? ((i % 2 == 0) ? byte >> 4 : byte & 0x0Fu) : byte);
            }
            pos += bytes + (bytes % 2);
        }
        // Once the pen has left the top row the picture is complete: whatever follows could
        // only be dropped, so decoding stops there. Clamping keeps the counters small whatever
        // the deltas add up to.
        x = std::min(x, h.width);
        if (row >= h.height)
            return Status::success();
    }
}

}  // namespace

Status decodeBmp(std::span<const std::uint8_t> bytes, Image& image, std::int64_t maxImageBytes) {
    Header header;
    if (Status s = parseHeader(bytes, header); !s.ok())
        return s;
    if (header.width * header.height * 3 > maxImageBytes) {
        return invalid("the size " + std::to_string(header.width) + " x " +
                       std::to_string(header.height) + " is too large");
    }
    const bool rle = header.compression == kRle8 || header.compression == kRle4;
    Image decoded;
    try {
        const Bgr background = rle && !header.palette.empty() ? header.palette[0] : Bgr{0, 0, 0};
        decoded = Image(static_cast<int>(header.width), static_cast<int>(header.height),
                        makeColor(background[2], background[1], background[0]));
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return noMemoryForPixels();
    }
    if (rle) {
        if (Status s = decodeRle(bytes, header, decoded); !s.ok())
            return s;
    } else {
        decodeUncompressed(bytes, header, decoded);
    }
    image = std::move(decoded);
    return Status::success();
}

Status readBmpFile(const std::string& path, Image& image) {
    // The largest sensible file: the largest allowed image stored at 32 bits per pixel, plus
    // headers and a full colour table.
    constexpr std::size_t kMaxFileBytes = static_cast<std::size_t>(kMaxImageBytes / 3 * 4) + 4096;
    // The file's bytes count against the memory budget, before they are read, for as long as
    // the picture is decoded.
    std::vector<std::uint8_t> bytes;
    MemoryReservation fileMemory;
    if (Status s = readFile(path, bytes, kMaxFileBytes, fileMemory); !s.ok())
        return s;
    if (Status s = decodeBmp(bytes, image); !s.ok()) {
        return s.aboutFile(FileAction::None, path);
    }
    return Status::success();
}

}  // namespace quorix
