#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <string>

namespace quorix {

// The functions of librsvg, cairo and GLib that drawing an SVG icon takes, loaded with librsvg
// when the first icon is drawn rather than when the program starts: librsvg brings some forty
// shared libraries, whose loading would otherwise make every start of the program several times
// slower, icons or not. The library is found by its versioned name on the system's library path,
// as the dynamic loader finds any other, and stays loaded to the end of the process.
struct SvgLibrary {
    decltype(&::g_object_unref) g_object_unref;
    decltype(&::g_error_free) g_error_free;
    decltype(&::rsvg_handle_new_from_data) rsvg_handle_new_from_data;
    decltype(&::rsvg_handle_set_dpi) rsvg_handle_set_dpi;
    decltype(&::rsvg_handle_render_document) rsvg_handle_render_document;
    decltype(&::rsvg_handle_get_intrinsic_size_in_pixels) rsvg_handle_get_intrinsic_size_in_pixels;
    decltype(&::rsvg_handle_get_intrinsic_dimensions) rsvg_handle_get_intrinsic_dimensions;
    decltype(&::cairo_format_stride_for_width) cairo_format_stride_for_width;
    decltype(&::cairo_image_surface_create_for_data) cairo_image_surface_create_for_data;
    decltype(&::cairo_surface_status) cairo_surface_status;
    decltype(&::cairo_surface_flush) cairo_surface_flush;
    decltype(&::cairo_surface_destroy) cairo_surface_destroy;
    decltype(&::cairo_create) cairo_create;
    decltype(&::cairo_status) cairo_status;
    decltype(&::cairo_destroy) cairo_destroy;
    decltype(&::cairo_status_to_string) cairo_status_to_string;
};

// The library, loaded at the first call from any thread; nullptr, with `problem` saying why, when
// it or one of its functions cannot be had (every later call says the same).
const SvgLibrary* svgLibrary(std::string& problem);

}  // namespace quorix
