/*
 * Paints a page's items onto a cairo context in page order, so later items cover earlier ones. For
 * each printing item it fills the bounds with the fill swatch's colour, draws its placed image
 * scaled to the frame by its fit mode, then strokes the bounds with the stroke swatch. Swatch
 * values are converted to screen RGB from RGB in 0 to 255, Gray ink in 0 to 100, or any other
 * space with four values read as CMYK in 0 to 100.
 */
#include "PageRenderer.h"

#include <algorithm>

namespace host::render {
namespace {

struct RGB {
    double r, g, b;
};

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// The swatch's colour on screen; false for "None", an unknown name or an empty colour.
bool SwatchColor(const Document& doc, const std::string& name, RGB& out) {
    if (name.empty() || name == "None") return false;
    const Swatch* s = doc.FindSwatch(name);
    if (!s || s->values.empty()) return false;
    const auto& v = s->values;
    if (s->space == "RGB" && v.size() >= 3) {
        out = {Clamp01(v[0] / 255), Clamp01(v[1] / 255), Clamp01(v[2] / 255)};
    } else if (s->space == "Gray") {
        // The value is ink coverage, so Gray 25 gives 0.75 on each channel.
        const double g = 1 - Clamp01(v[0] / 100);
        out = {g, g, g};
    } else if (v.size() >= 4) {
        // Any other space with at least four values is taken as CMYK, e.g. C100 M0 Y0 K0 gives (0,
        // 1, 1). An RGB swatch with fewer than three values reaches the final false.
        const double k = 1 - Clamp01(v[3] / 100);
        out = {(1 - Clamp01(v[0] / 100)) * k, (1 - Clamp01(v[1] / 100)) * k, (1 - Clamp01(v[2] / 100)) * k};
    } else {
        return false;
    }
    return true;
}

void DrawImage(cairo_t* cr, const PageItem& item, cairo_surface_t* image) {
    const double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    const double fw = item.bounds.Width(), fh = item.bounds.Height();
    if (iw <= 0 || ih <= 0 || fw <= 0 || fh <= 0) return;
    // By default the image is stretched to the frame on each axis. Fill takes the larger scale and
    // covers the frame, with the clip cropping the overflow. Proportionally takes the smaller
    // scale: a 200x100 image in a 100x100 frame scales by 0.5 to 100x50 and is centred 25 pt down.
    double sx = fw / iw, sy = fh / ih;
    if (item.fit == ImageFit::Fill) sx = sy = std::max(sx, sy);
    if (item.fit == ImageFit::Proportionally) sx = sy = std::min(sx, sy);
    cairo_save(cr);
    cairo_rectangle(cr, item.bounds.left, item.bounds.top, fw, fh);
    cairo_clip(cr);
    cairo_translate(cr, item.bounds.left + (fw - iw * sx) / 2, item.bounds.top + (fh - ih * sy) / 2);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, image, 0, 0);
    // Padding repeats the edge pixels outward, so filtering at the image border does not fade
    // toward transparency.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

void DrawPage(cairo_t* cr, const Document& doc, const Page& page, ImageCache& images) {
    for (const PageItem& item : page.items) {
        if (item.nonprinting) continue;  // a guide
        const Bounds& b = item.bounds;
        RGB c{};
        if (SwatchColor(doc, item.fill, c)) {
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_rectangle(cr, b.left, b.top, b.Width(), b.Height());
            cairo_fill(cr);
        }
        // An image that cannot be loaded leaves the frame with only its fill and stroke.
        if (!item.image.empty()) {
            if (cairo_surface_t* image = images.Get(item.image)) DrawImage(cr, item, image);
        }
        // The stroke is drawn only when the weight is above 0, and cairo centres it on the bounds'
        // edge.
        if (item.strokeWeight > 0 && SwatchColor(doc, item.stroke, c)) {
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
            cairo_set_line_width(cr, item.strokeWeight);
            cairo_rectangle(cr, b.left, b.top, b.Width(), b.Height());
            cairo_stroke(cr);
        }
    }
}

}  // namespace host::render
