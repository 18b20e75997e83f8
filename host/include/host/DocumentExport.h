// Export of host documents: PDF files (cairo) through a PDF export preset, and JPEG images of
// one page (libjpeg-turbo) at a given resolution. Both draw each page's items: frames painted
// with their swatches and the placed JPEG or PNG images scaled into their frames.
#pragma once

#include <filesystem>
#include <string>

#include "host/Document.h"

namespace host {

// What the host takes from a PDF export preset (a ".joboptions" file):
//   /UseDocumentBleed true|false   true: each page gets the document's bleed
//   /BleedOffset [top left bottom right]   the bleed (points) when the document's is not used
// A preset that says neither exports without bleed.
struct PDFExportSettings {
    std::string presetName;  // its /Name, or the file's base name
    bool useDocumentBleed = false;
    Bounds bleed;            // used when useDocumentBleed is false
};

// The folder of the host's PDF export presets: "Adobe/Adobe PDF/Settings" in the roaming
// application data ($XDG_CONFIG_HOME). Empty when there is no home.
std::filesystem::path PDFExportPresetFolder();
// Reads the settings of a preset text.
PDFExportSettings ParsePDFExportPreset(const std::string& text, const std::string& fallbackName);
// Finds an installed preset by its name: "<name>.joboptions" in the preset folder.
bool FindPDFExportPreset(const std::string& name, PDFExportSettings& out, std::string* err = nullptr);

// Writes the document as a PDF: one PDF page per document page, each the page's size plus the
// bleed the settings give (points). The file is written aside and renamed into place.
bool ExportPDF(const Document& doc, const std::filesystem::path& out, const PDFExportSettings& settings,
               std::string* err = nullptr);

struct JPEGExportSettings {
    double resolution = 72;   // pixels per inch
    int quality = 90;         // 1-100
    int32 pageIndex = 0;      // from 0
    bool includeBleed = false;
};
// Pixels of an exported page: the page's size (plus bleed when asked) at the resolution,
// rounded to the nearest pixel.
bool JPEGPixelSize(const Document& doc, const JPEGExportSettings& s, int64& width, int64& height,
                   std::string* err = nullptr);
// Writes one page as a baseline JPEG (RGB) with its resolution in the header. Memory stays
// small however large the image: the page is drawn and compressed in bands.
bool ExportJPEG(const Document& doc, const std::filesystem::path& out, const JPEGExportSettings& settings,
                std::string* err = nullptr);

// The pixel size and type ("JPEG" or "PNG") of an image file, from its header.
bool ReadImageInfo(const std::filesystem::path& file, int64& width, int64& height, std::string& type,
                   std::string* err = nullptr);

}  // namespace host
