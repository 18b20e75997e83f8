// PDF export with cairo: one PDF page per document page, the page's size plus the bleed.
#include <cairo-pdf.h>

#include <cstdio>

#include "host/DocumentExport.h"
#include "ExportFile.h"
#include "PageRenderer.h"
#include "host/HostSession.h"

namespace host {
namespace {

// Fills err when given and answers false, so that callers can return the result directly.
bool Fail(std::string* err, const std::string& text) {
    if (err) *err = text;
    return false;
}

// The closure is the FILE*. A short write reports CAIRO_STATUS_WRITE_ERROR to cairo, so the
// failure surfaces in the status checked after finishing.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool ExportPDF(const Document& doc, const std::filesystem::path& out, const PDFExportSettings& settings,
               std::string* err) {
    if (doc.Pages().empty()) return Fail(err, "the document has no pages");
    // The document's own bleed or the preset's bleed, applied on all four sides of every page.
    const Bounds bleed = settings.useDocumentBleed ? doc.GetBleed() : settings.bleed;
    for (const Page& p : doc.Pages()) {
        // Every page is checked before the output is opened, so a bad size writes nothing. Each
        // side must be above 0 and at most 14400 pt.
        if (!(p.width > 0 && p.height > 0 && p.width <= 14400 && p.height <= 14400))
            return Fail(err, "a page size a PDF cannot have");
    }
    ExportFile file(out);
    FILE* f = file.Stream();
    if (!f) return Fail(err, "cannot write " + out.string() + file.Reason());
    const Page& first = doc.Pages().front();
    // The initial size is the first page plus its bleed, e.g. 612x792 with 9 pt on each side gives
    // 630x810. Each page sets its own size again below.
    render::SurfacePtr surface(cairo_pdf_surface_create_for_stream(
        WriteToFile, f, first.width + bleed.left + bleed.right, first.height + bleed.top + bleed.bottom));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, doc.GetNameUTF8().c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Headless Host");
    render::ImageCache images;
    {
        // The context lives only in this block, so it is destroyed before the surface is finished.
        render::CairoPtr cr(cairo_create(surface.get()));
        for (const Page& p : doc.Pages()) {
            // The size must be set before anything is drawn on the page, because it applies to the
            // page being started.
            cairo_pdf_surface_set_size(surface.get(), p.width + bleed.left + bleed.right,
                                       p.height + bleed.top + bleed.bottom);
            cairo_save(cr.get());
            // Moves the origin so the page's top left corner sits inside the bleed, where DrawPage
            // expects it. The bleed area then lies at negative coordinates.
            cairo_translate(cr.get(), bleed.left, bleed.top);
            render::DrawPage(cr.get(), doc, p, images);
            cairo_restore(cr.get());
            cairo_show_page(cr.get());
        }
    }
    // Finishing flushes the remaining PDF output through WriteToFile, so the status read next
    // includes any write error.
    cairo_surface_finish(surface.get());
    const cairo_status_t status = cairo_surface_status(surface.get());
    // The surface is released before the file is committed.
    surface.reset();
    // The short-circuit skips Commit once cairo has already failed.
    if (status != CAIRO_STATUS_SUCCESS || !file.Commit()) {
        // The system's reason where a call failed; the stream's own error where it alone knows.
        std::string why = file.Reason();
        if (why.empty() && status != CAIRO_STATUS_SUCCESS)
            why = std::string(": ") + cairo_status_to_string(status);
        return Fail(err, "cannot write " + out.string() + why);
    }
    // The transcript line is added only after a successful commit and only when a session is
    // current.
    if (Session* s = Session::Current()) {
        s->GetTranscript().Add("export", "PDF " + out.string() + " from " + doc.GetNameUTF8() + " (" +
                                             PageCountText(static_cast<size_t>(doc.PageCount())) + ", preset \"" +
                                             settings.presetName + "\")");
    }
    return true;
}

}  // namespace host
