// JPEG export of one page with libjpeg-turbo: the page is drawn by cairo in bands of rows and
// each band is handed to the compressor, so memory does not grow with the image.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cmath>

#include <jpeglib.h>

#include "host/DocumentExport.h"
#include "ExportFile.h"
#include "PageRenderer.h"
#include "host/HostSession.h"

namespace host {
namespace {

// The band is the full pixel width and 128 rows tall, so 4 * width * 128 bytes. For example, 10000
// px wide is about 5 MB.
constexpr int kBandRows = 128;
constexpr int64 kMaxSide = 65500;  // what a JPEG can hold
constexpr int64 kMaxPixels = 1000LL * 1000 * 1000;

bool Fail(std::string* err, const std::string& text) {
    if (err) *err = text;
    return false;
}

// mgr must be the first member, because cinfo->err points at it and OnError casts it back to the
// whole struct.
struct ErrorJump {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default exit. It formats the message into the struct, then jumps back to
// Compress's setjmp and never returns.
void OnError(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<ErrorJump*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->message);
    std::longjmp(e->jump, 1);
}

struct Frame {
    double left, top, width, height;  // points, the exported area in page coordinates
};

// Only plain data lives in this function's frame across setjmp: the compressor's errors jump
// back here.
bool Compress(FILE* f, int width, int height, double ppi, int quality, cairo_surface_t* band,
              void (*draw)(void*, int firstRow), void* ctx, char* message) {
    // Runs libjpeg over the page. For each band, draw fills the band surface starting at
    // next_scanline, then up to kBandRows rows are fed one by one. On a libjpeg error, setjmp
    // returns nonzero, the message is copied out and the compressor is freed.
    jpeg_compress_struct cinfo;
    ErrorJump err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnError;
    err.message[0] = 0;
    // Set before jpeg_create_compress, so errors during creation also land here.
    if (setjmp(err.jump)) {
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", err.message);
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;  // cairo's RGB24 on a little-endian machine
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, JCS_YCbCr);
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.density_unit = 1;  // dots per inch
    const long dpi = std::lround(ppi);
    // The density field holds 1 to 65535. So 300.4 ppi is stored as 300 and 0.4 as 1.
    cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(dpi > 65535 ? 65535 : (dpi < 1 ? 1 : dpi));
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char* data = cairo_image_surface_get_data(band);
    const int stride = cairo_image_surface_get_stride(band);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = static_cast<int>(cinfo.next_scanline);
        draw(ctx, first);
        // The last band may be shorter: for a height of 300, bands start at rows 0, 128 and 256,
        // and the last feeds 44 rows.
        const int rows = std::min(kBandRows, height - first);
        for (int r = 0; r < rows; ++r) {
            JSAMPROW row = data + static_cast<size_t>(r) * static_cast<size_t>(stride);
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

struct DrawContext {
    const Document* doc;
    const Page* page;
    render::ImageCache* images;
    cairo_surface_t* band;
    Frame frame;
    double scale;  // pixels per point
};

// The transforms combine to band row = (page y - frame.top) * scale - firstRow. At 300 ppi (scale
// about 4.167) with firstRow 128, the point 30.72 pt below the frame top lands on band row 0.
void DrawBand(void* p, int firstRow) {
    auto* c = static_cast<DrawContext*>(p);
    render::CairoPtr cr(cairo_create(c->band));
    // The band is reused, so it is painted white first; otherwise the previous band's pixels would
    // show through.
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    cairo_translate(cr.get(), 0, -firstRow);
    cairo_scale(cr.get(), c->scale, c->scale);
    cairo_translate(cr.get(), -c->frame.left, -c->frame.top);
    render::DrawPage(cr.get(), *c->doc, *c->page, *c->images);
    // Flushed so that libjpeg reads the finished pixels from the surface memory.
    cairo_surface_flush(c->band);
}

// Bleed pushes the frame outward. A bleed of 9 on each side of a 612 x 792 page gives origin -9,
// -9 and size 630 x 810.
Frame ExportedArea(const Document& doc, const Page& page, bool includeBleed) {
    Frame f{0, 0, page.width, page.height};
    if (includeBleed) {
        const Bounds& b = doc.GetBleed();
        f = {-b.left, -b.top, page.width + b.left + b.right, page.height + b.top + b.bottom};
    }
    return f;
}

}  // namespace

// Converts points to pixels at resolution / 72, so 612 pt at 300 ppi gives 2550 px. It then checks
// the result against the JPEG side limit and kMaxPixels.
bool JPEGPixelSize(const Document& doc, const JPEGExportSettings& s, int64& width, int64& height,
                   std::string* err) {
    if (s.pageIndex < 0 || s.pageIndex >= doc.PageCount()) return Fail(err, "the document has no such page");
    // Written as a negation so that a NaN resolution is refused as well.
    if (!(s.resolution >= 1 && s.resolution <= 2400)) return Fail(err, "the resolution must be from 1 to 2400 ppi");
    const Frame f = ExportedArea(doc, doc.Pages()[static_cast<size_t>(s.pageIndex)], s.includeBleed);
    width = std::llround(f.width * s.resolution / 72.0);
    height = std::llround(f.height * s.resolution / 72.0);
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return Fail(err, "the image would be too large for a JPEG");
    return true;
}

bool ExportJPEG(const Document& doc, const std::filesystem::path& out, const JPEGExportSettings& settings,
                std::string* err) {
    int64 width = 0, height = 0;
    if (!JPEGPixelSize(doc, settings, width, height, err)) return false;
    const Page& page = doc.Pages()[static_cast<size_t>(settings.pageIndex)];
    // One band surface serves the whole export. The int cast holds because the width is at most
    // kMaxSide.
    render::SurfacePtr band(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), kBandRows));
    if (cairo_surface_status(band.get()) != CAIRO_STATUS_SUCCESS) return Fail(err, "no memory for the image");
    // One cache per export, so each placed image is decoded once although DrawPage runs once per
    // band.
    render::ImageCache images;
    const Frame frame = ExportedArea(doc, page, settings.includeBleed);
    DrawContext ctx{&doc, &page, &images, band.get(), frame, settings.resolution / 72.0};

    ExportFile file(out);
    FILE* f = file.Stream();
    if (!f) return Fail(err, "cannot write " + out.string() + file.Reason());
    char message[JMSG_LENGTH_MAX] = {};
    // Quality is clamped to 1..100 before it reaches jpeg_set_quality.
    const int quality = settings.quality < 1 ? 1 : (settings.quality > 100 ? 100 : settings.quality);
    const bool ok = Compress(f, static_cast<int>(width), static_cast<int>(height), settings.resolution,
                             quality, band.get(), DrawBand, &ctx, message);
    // When Compress fails, Commit is skipped and the ExportFile destructor discards the file
    // aside. The system's reason takes precedence over libjpeg's message.
    if (!ok || !file.Commit()) {
        std::string why = file.Reason();
        if (why.empty() && message[0]) why = std::string(": ") + message;
        return Fail(err, "cannot write " + out.string() + why);
    }
    // Recorded only when a session exists. The page number is shown counting from 1.
    if (Session* s = Session::Current()) {
        s->GetTranscript().Add("export", "JPEG " + out.string() + " from " + doc.GetNameUTF8() + " page " +
                                             std::to_string(settings.pageIndex + 1) + " (" + std::to_string(width) + " x " +
                                             std::to_string(height) + " px)");
    }
    return true;
}

}  // namespace host
