// Draws a document page's items with cairo (shared by the PDF and the JPEG export).
#pragma once

#include <cairo.h>

#include <map>
#include <memory>
#include <string>

#include "host/Document.h"

namespace host::render {

// A decoded placed image as a cairo surface (JPEG files keep their bytes attached, so that a
// PDF embeds them as they are).
struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceFree>;
struct CairoFree {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoFree>;

// Decodes a JPEG or PNG file; nullptr (and err) when it cannot.
SurfacePtr LoadImage(const std::string& path, std::string* err);

// Images decoded once per export.
class ImageCache {
public:
    // nullptr when the file cannot be decoded (the frame is then drawn empty).
    cairo_surface_t* Get(const std::string& path);

private:
    std::map<std::string, SurfacePtr> fImages;
};

// Draws the page's printing items (guides are left out) with the page's top left corner at
// the current origin (1 unit = 1 pt).
void DrawPage(cairo_t* cr, const Document& doc, const Page& page, ImageCache& images);

}  // namespace host::render
