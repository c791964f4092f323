/*
 * Draws an SVG into an 8-bit coverage mask, or reads its own size, through the functions
 * svgLibrary loads. The file-taking entry points go through withSvgFile, which reads the bytes
 * under the memory budget and adds the path to InvalidSvg failures. Each path then calls openSvg,
 * which fails when the library is missing, refuses too many entity declarations and parses the
 * rest into a Handle. renderSvgMaskFromData draws into an alpha-only cairo surface over budgeted
 * pixels and copies its rows into the mask. Running out of memory is caught and returned as a
 * failure.
 */
#include "outline/svg_mask.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/memory_budget.h"
#include "codecs/file_io.h"
#include "outline/svg_library.h"

namespace quorix {

namespace {

// The loaded library's functions; only called once openSvg found it.
const SvgLibrary& library() {
    // The pointer is used unchecked: callers reach this only after openSvg has seen svgLibrary
    // succeed.
    std::string unused;
    return *svgLibrary(unused);
}

// A Handle is only ever filled after openSvg found the library, and a null Handle never calls
// this.
struct HandleRelease {
    void operator()(RsvgHandle* handle) const { library().g_object_unref(handle); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleRelease>;

Status invalidSvg(std::string reason) {
    Problem problem = problemOf(ProblemKind::InvalidSvg);
    problem.detail = std::move(reason);
    return Status::failure(std::move(problem));
}

// The reason in `error`, which it frees.
std::string takeMessage(GError* error, const char* otherwise) {
    // Without an error there is nothing to free, only the fallback text.
    if (error == nullptr)
        return otherwise;
    std::string message = error->message != nullptr ? error->message : otherwise;
    library().g_error_free(error);
    return message;
}

Status tooLarge(std::int64_t width, std::int64_t height) {
    Problem problem = problemOf(ProblemKind::MaskTooLarge);
    problem.width = width;
    problem.height = height;
    problem.limit = kMaxSvgSide;
    return Status::failure(std::move(problem));
}

// Parses the SVG's bytes. The flags are librsvg's defaults, which keep its limits on.
Status openSvg(std::span<const std::uint8_t> svg, Handle& handle) {
    // The library check comes first, so no library() call below can meet an unloaded library.
    if (std::string problem; svgLibrary(problem) == nullptr)
        return Status::failure(problem);
    // The XML parser keeps about 100 bytes of every entity declared until the process ends; a
    // file may declare only a few, as drawing programs' exports do.
    const std::string_view text(reinterpret_cast<const char*>(svg.data()), svg.size());
    constexpr std::string_view kEntity = "<!ENTITY";
    std::size_t entities = 0;
    // The count is over raw bytes, so a declaration inside a comment counts too; with a limit of
    // 64, the 65th match fails before any parsing.
    for (std::size_t at = text.find(kEntity); at != std::string_view::npos;
         at = text.find(kEntity, at + kEntity.size())) {
        if (++entities > kMaxSvgEntities)
            return invalidSvg("it declares more than " + std::to_string(kMaxSvgEntities) +
                              " entities");
    }
    GError* error = nullptr;
    // librsvg may return a handle and still set an error; only a null handle is a failure, and
    // such an error is just freed.
    handle.reset(library().rsvg_handle_new_from_data(svg.data(), svg.size(), &error));
    if (handle == nullptr)
        return invalidSvg(takeMessage(error, "the document could not be read"));
    if (error != nullptr)
        library().g_error_free(error);
    // 96 dpi fixes how absolute units such as millimetres turn into pixels.
    library().rsvg_handle_set_dpi(handle.get(), 96.0);
    return Status::success();
}

// Reads the file at `path` (at most kMaxSvgFileBytes, counted against the budget) and runs
// `body` on its bytes; an InvalidSvg failure is then said of `path`.
template <typename Body>
Status withSvgFile(const std::string& path, Body body) {
    try {
        std::vector<std::uint8_t> bytes;
        // The reservation lives to the end of this scope, so the file's bytes stay counted while
        // body runs.
        MemoryReservation reservation;
        if (Status s = readFile(path, bytes, kMaxSvgFileBytes, reservation); !s.ok())
            return s;
        Status s = body(std::span<const std::uint8_t>(bytes));
        // Only InvalidSvg failures get the path; every other status passes through unchanged.
        if (!s.ok() && s.problem().kind == ProblemKind::InvalidSvg) {
            Problem problem = s.problem();
            problem.path = path;
            return Status::failure(std::move(problem));
        }
        return s;
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e).about(FileAction::Read, path));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory).about(FileAction::Read, path));
    }
}

}  // namespace

Status renderSvgMaskFromData(std::span<const std::uint8_t> svg, const Rect& box,
                             OutlineMask& mask) {
    // Sides in 64 bits: Left = INT32_MIN and Right = INT32_MAX give 4294967295, rejected as too
    // large rather than overflowing.
    const std::int64_t width = std::int64_t{box.Right} - box.Left;
    const std::int64_t height = std::int64_t{box.Bottom} - box.Top;
    if (width <= 0 || height <= 0) {
        Problem problem = problemOf(ProblemKind::EmptyImage);
        problem.width = width;
        problem.height = height;
        return Status::failure(std::move(problem));
    }
    if (width > kMaxSvgSide || height > kMaxSvgSide)
        return tooLarge(width, height);
    try {
        Handle handle(nullptr);
        if (Status s = openSvg(svg, handle); !s.ok())
            return s;

        // An 8-bit alpha surface over pixels from the budget: what librsvg draws is the coverage.
        const int w = static_cast<int>(width);
        const int h = static_cast<int>(height);
        // cairo may round the row length up for alignment, so stride can exceed w; a non-positive
        // value means the width was refused.
        const int stride = library().cairo_format_stride_for_width(CAIRO_FORMAT_A8, w);
        if (stride <= 0)
            return tooLarge(width, height);
        // Zero-filled, so undrawn pixels have coverage 0; the budget may throw here, caught below.
        std::vector<std::uint8_t, BudgetAllocator<std::uint8_t>> pixels(
            static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
        // Declared after pixels, so the surface is destroyed before the memory it draws into; cr
        // is likewise destroyed before the surface.
        std::unique_ptr<cairo_surface_t, decltype(library().cairo_surface_destroy)> surface(
            library().cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_A8, w, h,
                                                          stride),
            library().cairo_surface_destroy);
        // cairo reports a failed creation through its status rather than a null pointer.
        if (library().cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            throw std::bad_alloc();
        std::unique_ptr<cairo_t, decltype(library().cairo_destroy)> cr(
            library().cairo_create(surface.get()), library().cairo_destroy);
        if (library().cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            throw std::bad_alloc();

        // The viewport is the whole surface, so the picture fills the box whatever canvas the file
        // declares.
        const RsvgRectangle viewport{0.0, 0.0, static_cast<double>(w), static_cast<double>(h)};
        GError* error = nullptr;
        if (!library().rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error))
            return invalidSvg(takeMessage(error, "the picture could not be drawn"));
        if (error != nullptr)
            library().g_error_free(error);
        // Drawing can report success while the context has gone into error; only a lack of memory
        // becomes bad_alloc, any other status an InvalidSvg with cairo's text.
        if (cairo_status_t status = library().cairo_status(cr.get());
            status != CAIRO_STATUS_SUCCESS) {
            if (status == CAIRO_STATUS_NO_MEMORY)
                throw std::bad_alloc();
            return invalidSvg(library().cairo_status_to_string(status));
        }
        // The context is destroyed and the surface flushed before the pixels are read, so every
        // drawn pixel is in them.
        cr.reset();
        library().cairo_surface_flush(surface.get());
        surface.reset();

        // Built apart and moved in last, so any failure above leaves mask as it was.
        OutlineMask result;
        result.left = box.Left;
        result.top = box.Top;
        result.coverage = CoveragePlane(w, h, 0);
        // Only w bytes of each row are copied, dropping the stride's padding.
        for (int y = 0; y < h; ++y)
            std::memcpy(result.coverage.row(y),
                        pixels.data() + static_cast<std::size_t>(y) * stride,
                        static_cast<std::size_t>(w));
        mask = std::move(result);
    } catch (const MemoryBudgetExceeded& e) {
        return Status::failure(overMemoryLimit(e));
    } catch (const std::bad_alloc&) {
        return Status::failure(problemOf(ProblemKind::OutOfMemory));
    }
    return Status::success();
}

Status renderSvgMask(const std::string& path, const Rect& box, OutlineMask& mask) {
    return withSvgFile(path, [&](std::span<const std::uint8_t> bytes) {
        return renderSvgMaskFromData(bytes, box, mask);
    });
}

Status readSvgSize(const std::string& path, int& width, int& height) {
    return withSvgFile(path, [&](std::span<const std::uint8_t> bytes) -> Status {
        Handle handle(nullptr);
        if (Status s = openSvg(bytes, handle); !s.ok())
            return s;
        double w = 0.0;
        double h = 0.0;
        // This fails when the size is missing or not in absolute units; the viewBox's size is then
        // used instead.
        if (!library().rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h)) {
            gboolean hasWidth = FALSE, hasHeight = FALSE, hasViewBox = FALSE;
            RsvgLength lengthW{}, lengthH{};
            RsvgRectangle viewBox{};
            library().rsvg_handle_get_intrinsic_dimensions(
                handle.get(), &hasWidth, &lengthW, &hasHeight, &lengthH, &hasViewBox, &viewBox);
            if (!hasViewBox)
                return invalidSvg("it gives no size in absolute units and no viewBox");
            w = viewBox.width;
            h = viewBox.height;
        }
        // Written as negations so that NaN fails too.
        if (!(w > 0.0) || !(h > 0.0))
            return invalidSvg("its size is empty");
        // A side over the limit is reported as kMaxSvgSide + 1, so an enormous or infinite size
        // never reaches the integer cast.
        if (!(w <= kMaxSvgSide) || !(h <= kMaxSvgSide))
            return tooLarge(
                w <= kMaxSvgSide ? static_cast<std::int64_t>(std::ceil(w)) : kMaxSvgSide + 1,
                h <= kMaxSvgSide ? static_cast<std::int64_t>(std::ceil(h)) : kMaxSvgSide + 1);
        // Rounded up: a width of 100.2 becomes 101.
        width = static_cast<int>(std::ceil(w));
        height = static_cast<int>(std::ceil(h));
        return Status::success();
    });
}

}  // namespace quorix
