/*
 * Loads librsvg at run time and fills an SvgLibrary table with the functions drawing needs, at
 * most once per process. load opens the library, then looks each symbol up in turn with find,
 * stopping at the first that is missing and keeping the reason. svgLibrary runs load under a once
 * flag and afterwards hands out either the table or that saved reason. Nothing here closes the
 * library, so the pointers stay usable to the end of the process.
 */
#include "outline/svg_library.h"

#include <dlfcn.h>

#include <mutex>

namespace quorix {

namespace {

struct Loaded {
    SvgLibrary functions{};
    // True only when every lookup succeeded; otherwise the table may be partly filled and is never
    // handed out.
    bool ok = false;
    std::string problem;
};

template <class Function>
bool find(void* library, const char* name, Function& function, std::string& problem) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) {
        problem = std::string("librsvg has no ") + name;
        return false;
    }
    // Function is deduced from the SvgLibrary field passed in, so the pointer takes that field's
    // declared type.
    function = reinterpret_cast<Function>(symbol);
    return true;
}

Loaded load() {
    Loaded loaded;
    // Its dependencies, cairo and GLib among them, come with it, and a symbol looked up in it is
    // found in them too.
    void* library = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // dlerror can return null, so a fallback reason is given.
        const char* reason = dlerror();
        loaded.problem = std::string("SVG icons need librsvg, which could not be loaded: ") +
                         (reason != nullptr ? reason : "librsvg-2.so.2 was not found");
        return loaded;
    }
    SvgLibrary& f = loaded.functions;
    std::string& p = loaded.problem;
    // The && chain stops at the first missing symbol, so the problem names that one and later
    // fields stay unset.
    loaded.ok =
        find(library, "g_object_unref", f.g_object_unref, p) &&
        find(library, "g_error_free", f.g_error_free, p) &&
        find(library, "rsvg_handle_new_from_data", f.rsvg_handle_new_from_data, p) &&
        find(library, "rsvg_handle_set_dpi", f.rsvg_handle_set_dpi, p) &&
        find(library, "rsvg_handle_render_document", f.rsvg_handle_render_document, p) &&
        find(library, "rsvg_handle_get_intrinsic_size_in_pixels",
             f.rsvg_handle_get_intrinsic_size_in_pixels, p) &&
        find(library, "rsvg_handle_get_intrinsic_dimensions",
             f.rsvg_handle_get_intrinsic_dimensions, p) &&
        find(library, "cairo_format_stride_for_width", f.cairo_format_stride_for_width, p) &&
        find(library, "cairo_image_surface_create_for_data", f.cairo_image_surface_create_for_data,
             p) &&
        find(library, "cairo_surface_status", f.cairo_surface_status, p) &&
        find(library, "cairo_surface_flush", f.cairo_surface_flush, p) &&
        find(library, "cairo_surface_destroy", f.cairo_surface_destroy, p) &&
        find(library, "cairo_create", f.cairo_create, p) &&
        find(library, "cairo_status", f.cairo_status, p) &&
        find(library, "cairo_destroy", f.cairo_destroy, p) &&
        find(library, "cairo_status_to_string", f.cairo_status_to_string, p);
    return loaded;
}

}  // namespace

const SvgLibrary* svgLibrary(std::string& problem) {
    static std::once_flag once;
    static Loaded loaded;
    // Concurrent first callers wait for the one load; a failed load is never retried.
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok) {
        problem = loaded.problem;
        return nullptr;
    }
    return &loaded.functions;
}

}  // namespace quorix
