// libjpeg reports errors through a callback that must not return. Ours longjmps back to the
// guard in runGuarded(); the frames it leaves (libjpeg's and the step functions') hold no object
// with a destructor, so nothing is skipped. Warnings, which libjpeg otherwise lets pass while
// it fills damaged or missing data with grey, end the decoding in the same way.

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include <jpeglib.h>
// After jpeglib.h, whose types its macros use.
#include <jerror.h>

#include "base/memory_budget.h"
#include "base/shown_text.h"
#include "codecs/file_io.h"
#include "codecs/jpeg.h"

namespace quorix {
namespace {

// Memory libjpeg may use before the picture's own needs are known (headers, tables, markers).
constexpr long kDecoderBaseMemory = 16L << 20;

struct ErrorManager {
    jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to this
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Watches the scans as libjpeg reads them: a progressive file may hold any number of scans,
// each a pass over the whole picture, so their number is bounded.
struct ScanLimit {
    jpeg_progress_mgr base;  // first, so libjpeg's pointer to it is a pointer to this
    std::jmp_buf* jump;
    char* message;
};

struct Decoder {
    jpeg_decompress_struct info;
    ErrorManager error;
    ScanLimit scanLimit;
};

[[noreturn]] void abortDecoding(j_common_ptr info) {
    auto* error = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Level -1 is a warning about damaged data (premature end, corrupt entropy data, a marker where
// data should be): a failure. Trace messages (levels 0 and up) are dropped.
void onMessage(j_common_ptr info, int level) {
    if (level < 0)
        abortDecoding(info);
}

void checkScans(j_common_ptr common) {
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    auto* limit = reinterpret_cast<ScanLimit*>(common->progress);
    if (info->input_scan_number > kMaxJpegScans) {
        std::snprintf(limit->message, JMSG_LENGTH_MAX,
                      "the file has more than %d scans, the most Quorix reads", kMaxJpegScans);
        std::longjmp(*limit->jump, 1);
    }
}

// Runs one step of the decoding; false when libjpeg gave up, with the reason in
// decoder.error.message.
bool runGuarded(Decoder* decoder, void (*step)(Decoder*, void*), void* context) {
    if (setjmp(decoder->error.jump) != 0)
        return false;
    step(decoder, context);
    return true;
}

struct Input {
    const std::uint8_t* data;
    std::size_t size;
};

void startStep(Decoder* decoder, void* context) {
    const auto* input = static_cast<const Input*>(context);
    jpeg_create_decompress(&decoder->info);
    // Nothing beyond what decodeJpeg counts against the memory budget: it raises this once it
    // knows what the picture needs.
    decoder->info.mem->max_memory_to_use = kDecoderBaseMemory;
    decoder->scanLimit.base.progress_monitor = checkScans;
    decoder->scanLimit.jump = &decoder->error.jump;
    decoder->scanLimit.message = decoder->error.message;
    decoder->info.progress = &decoder->scanLimit.base;
    jpeg_mem_src(&decoder->info, input->data, static_cast<unsigned long>(input->size));
    jpeg_read_header(&decoder->info, TRUE);
}

std::uint8_t mulDiv255(unsigned a, unsigned b) {
    // a * b / 255 rounded to nearest; 255 is odd, so there is no tie to break.
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Converts one decoded scanline to blue, green, red pixels.
//
// CMYK: files with an Adobe marker (all YCCK files, and the CMYK files of most print software)
// store inverted ink: 255 means no ink. Then red = C * K / 255, green = M * K / 255 and
// blue = Y * K / 255 with the stored bytes. Without the marker the bytes are ink amounts and
// red = (255 - C) * (255 - K) / 255, and so on. Both round to nearest.
void convertRow(const JSAMPLE* in, std::uint8_t* out, JDIMENSION width, J_COLOR_SPACE space,
                bool invertedInk) {
    for (JDIMENSION x = 0; x < width; ++x, out += 3) {
        switch (space) {
            case JCS_GRAYSCALE:
                out[0] = out[1] = out[2] = in[x];
                break;
            case JCS_CMYK: {
                const JSAMPLE* p = in + 4 * x;
                const auto paper = [invertedInk](JSAMPLE v) -> unsigned {
                    return invertedInk ? v : 255u - v;
                };
                const unsigned k = paper(p[3]);
                out[0] = mulDiv255(paper(p[2]), k);
                out[1] = mulDiv255(paper(p[1]), k);
                out[2] = mulDiv255(paper(p[0]), k);
                break;
            }
            default: {
                const JSAMPLE* p = in + 3 * x;
                out[0] = p[2];
                out[1] = p[1];
                out[2] = p[0];
                break;
            }
        }
    }
}

// The decoded picture, or its top-left `image` size when that is smaller: the rows below it
// are not decoded.
struct Output {
    Image* image;
    bool sizeChanged;
    bool cropped;
};

void decodeStep(Decoder* decoder, void* context) {
    auto* output = static_cast<Output*>(context);
    jpeg_decompress_struct& info = decoder->info;
    jpeg_start_decompress(&info);
    const auto width = static_cast<JDIMENSION>(output->image->width());
    const auto height = static_cast<JDIMENSION>(output->image->height());
    if (output->cropped ? info.output_width < width || info.output_height < height
                        : info.output_width != width || info.output_height != height) {
        output->sizeChanged = true;
        return;
    }
    JSAMPARRAY line = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    const bool invertedInk = info.saw_Adobe_marker != 0;
    while (info.output_scanline < height) {
        const auto y = static_cast<int>(info.output_scanline);
        if (jpeg_read_scanlines(&info, line, 1) != 1) {
            // A memory source never suspends; no line means the data ran out.
            ERREXIT(&info, JERR_INPUT_EOF);
        }
        convertRow(line[0], output->image->row(y), width, info.out_color_space, invertedInk);
    }
    if (info.output_scanline == info.output_height)
        jpeg_finish_decompress(&info);
}

// The data is not a picture this reader takes; `reason` says why, in the reader's own words.
Problem invalidPicture(const std::string& reason) {
    Problem problem = problemOf(ProblemKind::InvalidPicture);
    problem.detail = "Invalid JPEG image: " + reason;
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

class DecoderGuard {
  public:
    explicit DecoderGuard(Decoder& decoder) : decoder_(decoder) {}
    DecoderGuard(const DecoderGuard&) = delete;
    DecoderGuard& operator=(const DecoderGuard&) = delete;
    ~DecoderGuard() { jpeg_destroy_decompress(&decoder_.info); }

  private:
    Decoder& decoder_;
};

// The coefficient memory libjpeg keeps for a file of several scans (progressive ones among
// them): every block of every component, 128 bytes each, padded to whole MCUs. Zero for a file
// of one scan, which libjpeg decodes a row of blocks at a time.
std::int64_t coefficientBytes(const jpeg_decompress_struct& info) {
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&info)))
        return 0;
    std::int64_t bytes = 0;
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::int64_t n, std::int64_t m) { return (n + m - 1) / m * m; };
        bytes += roundUp(component.width_in_blocks, component.h_samp_factor) *
                 roundUp(component.height_in_blocks, component.v_samp_factor) *
                 static_cast<std::int64_t>(sizeof(JBLOCK));
    }
    return bytes;
}

Status decode(std::span<const std::uint8_t> bytes, Image& image, std::int64_t maxImageBytes,
              int maxWidth, int maxHeight) {
    Decoder decoder{};
    decoder.info.err = jpeg_std_error(&decoder.error.base);
    decoder.error.base.error_exit = abortDecoding;
    decoder.error.base.emit_message = onMessage;
    // Destroying a decoder that was never created is harmless: its memory manager is null.
    DecoderGuard guard(decoder);

    MemoryReservation reservation;
    if (!reservation.add(kDecoderBaseMemory))
        return Status::failure(overMemoryLimit(kDecoderBaseMemory));
    Input input{bytes.data(), bytes.size()};
    if (!runGuarded(&decoder, startStep, &input))
        return invalid(decoder.error.message);

    jpeg_decompress_struct& info = decoder.info;
    const std::int64_t width = info.image_width;
    const std::int64_t height = info.image_height;
    if (width == 0 || height == 0)
        return invalid("the image has no pixels");
    if (!imageSizeAllowed(width, height) || width * height * 3 > maxImageBytes) {
        return invalid("the size " + std::to_string(width) + " x " + std::to_string(height) +
                       " is too large");
    }
    switch (info.jpeg_color_space) {
        case JCS_GRAYSCALE:
            info.out_color_space = JCS_GRAYSCALE;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            info.out_color_space = JCS_CMYK;
            break;
        default:
            info.out_color_space = JCS_RGB;
            break;
    }

    // libjpeg's own memory counts against the budget too: the coefficients of a file of several
    // scans, and a few rows of samples. Beyond what is counted here it stops with an error
    // instead of allocating.
    const std::int64_t working = coefficientBytes(info) + width * 4 * 48;
    if (!reservation.add(working))
        return Status::failure(overMemoryLimit(working));
    info.mem->max_memory_to_use = static_cast<long>(reservation.bytes());

    const bool cropped = width > maxWidth || height > maxHeight;
    Image decoded;
    try {
        decoded = Image(static_cast<int>(std::min<std::int64_t>(width, maxWidth)),
                        static_cast<int>(std::min<std::int64_t>(height, maxHeight)), 0);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return noMemoryForPixels();
    }
    Output output{&decoded, false, cropped};
    if (!runGuarded(&decoder, decodeStep, &output))
        return invalid(decoder.error.message);
    if (output.sizeChanged)
        return invalid("the decoder changed the image size");
    image = std::move(decoded);
    return Status::success();
}

}  // namespace

Status decodeJpeg(std::span<const std::uint8_t> bytes, Image& image, std::int64_t maxImageBytes) {
    return decode(bytes, image, maxImageBytes, std::numeric_limits<int>::max(),
                  std::numeric_limits<int>::max());
}

Status readJpegFileTopLeft(const std::string& path, int maxWidth, int maxHeight, Image& image) {
    // The file's bytes count against the memory budget, before they are read, for as long as
    // the picture is decoded.
    std::vector<std::uint8_t> bytes;
    MemoryReservation fileMemory;
    if (Status s = readFile(path, bytes, static_cast<std::size_t>(kMaxImageBytes), fileMemory);
        !s.ok()) {
        return s;
    }
    if (Status s = decode(bytes, image, kMaxImageBytes, maxWidth, maxHeight); !s.ok()) {
        return s.aboutFile(FileAction::None, path);
    }
    return Status::success();
}

Status readJpegFile(const std::string& path, Image& image) {
    // A file larger than the pixels of the largest allowed image is refused unread.
    // The file's bytes count against the memory budget, before they are read, for as long as
    // the picture is decoded.
    std::vector<std::uint8_t> bytes;
    MemoryReservation fileMemory;
    if (Status s = readFile(path, bytes, static_cast<std::size_t>(kMaxImageBytes), fileMemory);
        !s.ok()) {
        return s;
    }
    if (Status s = decodeJpeg(bytes, image); !s.ok()) {
        return s.aboutFile(FileAction::None, path);
    }
    return Status::success();
}

}  // namespace quorix
