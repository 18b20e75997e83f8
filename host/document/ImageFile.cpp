// Placed images: their pixel size from the header, and decoding into cairo surfaces.
#include <turbojpeg.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "host/DocumentExport.h"
#include "PageRenderer.h"
#include "platform/Platform.h"

namespace host {
namespace {

// Larger placed images are refused rather than decoded.
constexpr int64 kMaxImagePixels = 200LL * 1000 * 1000;
// Caps how much ReadWhole loads into memory; the size is checked before any byte is read.
constexpr std::uintmax_t kMaxImageFileBytes = 512u * 1024u * 1024u;

bool Fail(std::string* err, const std::string& text) {
    if (err) *err = text;
    return false;
}

// Reads a four-byte big-endian number, so bytes 00 00 02 58 give 600.
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

struct TjFree {
    void operator()(void* h) const { tjDestroy(h); }
};

bool ReadWhole(const std::filesystem::path& file, std::string& bytes, std::string* err) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return Fail(err, "cannot read " + file.string());
    if (size > kMaxImageFileBytes) return Fail(err, "the image file is too big: " + file.string());
    if (!platform::ReadFileBytes(file, bytes)) return Fail(err, "cannot read " + file.string());
    return true;
}

}  // namespace

// A PNG's size comes from its first 24 bytes: the PNG signature, then the IHDR chunk with width
// and height at offsets 16 and 20. A JPEG needs the whole file, read through ReadWhole and passed
// to turbojpeg's header reader. Any other file fails.
bool ReadImageInfo(const std::filesystem::path& file, int64& width, int64& height, std::string& type,
                   std::string* err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(err, "cannot read " + file.string());
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // head starts zeroed and gcount is checked, so a short file cannot match on leftover bytes.
    if (in.gcount() >= 24 && std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(head + 12, "IHDR", 4) == 0) {
        width = BigEndian32(head + 16);
        height = BigEndian32(head + 20);
        type = "PNG";
        // A zero width or height fails. Values up to 2^32 - 1 fit in int64.
        return width > 0 && height > 0 ? true : Fail(err, "a PNG file without pixels: " + file.string());
    }
    // Every JPEG file begins with FF D8 FF.
    if (in.gcount() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) {
        std::string bytes;
        if (!ReadWhole(file, bytes, err)) return false;
        std::unique_ptr<void, TjFree> tj(tjInitDecompress());
        int w = 0, h = 0, sub = 0, space = 0;
        if (!tj || tjDecompressHeader3(tj.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<unsigned long>(bytes.size()), &w, &h, &sub, &space) != 0)
            return Fail(err, "not a readable JPEG file: " + file.string());
        width = w;
        height = h;
        type = "JPEG";
        return true;
    }
    return Fail(err, "not a JPEG or PNG file: " + file.string());
}

namespace render {

namespace {
void FreeBytes(void* p) { std::free(p); }

// Decodes the whole file into a cairo RGB24 surface and refuses images above kMaxImagePixels. The
// size is checked again here rather than relying on LoadImage.
SurfacePtr LoadJPEG(const std::string& path, std::string* err) {
    std::string bytes;
    if (!ReadWhole(path, bytes, err)) return nullptr;
    std::unique_ptr<void, TjFree> tj(tjInitDecompress());
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto len = static_cast<unsigned long>(bytes.size());
    int w = 0, h = 0, sub = 0, space = 0;
    if (!tj || tjDecompressHeader3(tj.get(), src, len, &w, &h, &sub, &space) != 0) {
        Fail(err, "not a readable JPEG file: " + path);
        return nullptr;
    }
    // The product is taken in int64, so two large ints cannot overflow before the comparison.
    if (w <= 0 || h <= 0 || int64{w} * h > kMaxImagePixels) {
        Fail(err, "the image has too many pixels: " + path);
        return nullptr;
    }
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        Fail(err, "no memory for the image " + path);
        return nullptr;
    }
    // Flushing before writing straight into the surface's memory, and mark_dirty after, keeps
    // cairo's view of the pixels in step.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const bool cmyk = space == TJCS_CMYK || space == TJCS_YCCK;
    if (!cmyk) {
        // TJPF_BGRX matches cairo's RGB24 byte order on little-endian machines. Decoding goes
        // straight into the surface rows at cairo's stride.
        if (tjDecompress2(tj.get(), src, len, data, w, stride, h, TJPF_BGRX, 0) != 0) {
            Fail(err, std::string("cannot decode ") + path + ": " + tjGetErrorStr2(tj.get()));
            return nullptr;
        }
    } else {
        // CMYK files (as written by most layout programs, inverted): decode, then turn each
        // pixel into RGB in place, row by row.
        std::vector<unsigned char> row(static_cast<size_t>(w) * 4 * static_cast<size_t>(h));
        // The buffer holds every row at 4 bytes per pixel with no padding, hence a pitch of w * 4.
        if (tjDecompress2(tj.get(), src, len, row.data(), w, w * 4, h, TJPF_CMYK, 0) != 0) {
            Fail(err, std::string("cannot decode ") + path + ": " + tjGetErrorStr2(tj.get()));
            return nullptr;
        }
        for (int y = 0; y < h; ++y) {
            const unsigned char* s = row.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
            auto* d = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * static_cast<size_t>(stride));
            for (int x = 0; x < w; ++x, s += 4) {
                // Stored inverted: 255 is no ink.
                const uint32_t k = s[3];
                // Each channel is scaled by the inverted black. With C = 200 and K = 255 (no
                // black), r = 200. With K = 128, r = 200 * 128 / 255 = 100.
                const uint32_t r = s[0] * k / 255, g = s[1] * k / 255, b = s[2] * k / 255;
                d[x] = (r << 16) | (g << 8) | b;
            }
        }
    }
    cairo_surface_mark_dirty(surface.get());
    if (!cmyk) {
        // The PDF embeds the file's own bytes instead of re-compressing the pixels.
        void* copy = std::malloc(bytes.size());
        if (copy) {
            std::memcpy(copy, bytes.data(), bytes.size());
            cairo_surface_set_mime_data(surface.get(), CAIRO_MIME_TYPE_JPEG, static_cast<unsigned char*>(copy),
                                        bytes.size(), FreeBytes, copy);
        }
    }
    return surface;
}
}  // namespace

// Checks size and type first, so an oversized image is refused before decoding. PNGs are decoded
// by cairo straight from the path.
SurfacePtr LoadImage(const std::string& path, std::string* err) {
    int64 w = 0, h = 0;
    std::string type;
    if (!ReadImageInfo(path, w, h, type, err)) return nullptr;
    // Each side is below 2^32, so the product cannot overflow int64.
    if (w * h > kMaxImagePixels) {
        Fail(err, "the image has too many pixels: " + path);
        return nullptr;
    }
    if (type == "JPEG") return LoadJPEG(path, err);
    SurfacePtr surface(cairo_image_surface_create_from_png(path.c_str()));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        Fail(err, "cannot decode " + path);
        return nullptr;
    }
    return surface;
}

// Failures are cached too: a null surface is stored, so a path that will not load is tried only
// once per cache. The cache keeps ownership of the returned surface.
cairo_surface_t* ImageCache::Get(const std::string& path) {
    auto it = fImages.find(path);
    if (it == fImages.end()) it = fImages.emplace(path, LoadImage(path, nullptr)).first;
    return it->second.get();
}

}  // namespace render
}  // namespace host
