// A PNG of one colour, written with cairo (the tests that place pictures link it).
#pragma once

#include <cairo.h>

#include <filesystem>

namespace testsupport {

inline void WritePng(const std::filesystem::path& p, int w, int h, double r = 0.9, double g = 0.5, double b = 0.2) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(s, p.c_str());
    cairo_surface_destroy(s);
}

}  // namespace testsupport
