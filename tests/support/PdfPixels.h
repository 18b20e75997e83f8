// A PDF page's pixels: rasterised by pdftoppm, read back with cairo (link PkgConfig::CAIRO).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <cstring>

#include "support/PdfInfo.h"
#include "support/Pixels.h"

namespace testsupport {
// Page (from 1) of a PDF at dpi dots per inch; empty when pdftoppm cannot draw it.
inline Pixels RenderPdfPage(const std::filesystem::path& pdf, int page, int dpi) {
    Pixels d;
    // With -singlefile pdftoppm adds only ".png" to this base, so the image lands beside the PDF
    // under a name known in advance.
    const std::filesystem::path base = pdf.string() + ".page" + std::to_string(page);
    // Its output is not read; whether the page was drawn is judged only by whether the PNG loads.
    Shell("pdftoppm -png -singlefile -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
          std::to_string(page) + " " + ShellQuote(pdf) + " " + ShellQuote(base) + " 2>&1");
    const std::string png = base.string() + ".png";
    // On a missing or broken file cairo returns a surface in an error state rather than null,
    // which is why it is destroyed below in every case.
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        d.width = cairo_image_surface_get_width(s);
        d.height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        d.rgb.reserve(static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 3);
        for (int y = 0; y < d.height; ++y) {
            for (int x = 0; x < d.width; ++x) {
                uint32_t px;
                // Rows are found by stride, which may exceed width × 4; memcpy reads each 32-bit
                // pixel without an alignment demand, and bits 16–23, 8–15 and 0–7 are taken as
                // red, green and blue, cairo's layout for its 32-bit formats.
                std::memcpy(&px, data + static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x) * 4, 4);
                d.rgb.push_back(static_cast<unsigned char>((px >> 16) & 0xFF));
                d.rgb.push_back(static_cast<unsigned char>((px >> 8) & 0xFF));
                d.rgb.push_back(static_cast<unsigned char>(px & 0xFF));
            }
        }
    }
    cairo_surface_destroy(s);
    std::error_code ec;
    // The error_code form does not throw when pdftoppm wrote nothing.
    std::filesystem::remove(png, ec);
    return d;
}
}  // namespace testsupport
