/*
 * Builds the wall-art catalogue once from fixed material and size tables, converting inches or
 * centimetres to points and deriving each price, and serves it as dimensions JSON and per-currency
 * prices JSON. The settings accessors work under the state's mutex, and the getter hands back a
 * copy. Processing checks an uploaded image by reading the pixel size from its JPEG frame header
 * and comparing it with the print's area including bleed. JPEGHeadWithPixelSize and PrintPixelSize
 * produce matching inputs for tests.
 */
#include "endpoints/WallArtService.h"

#include <jansson.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "PrintService.h"

namespace printservice {

WallArtServiceState& WallArtService(PrintService& service) {
    return service.GroupState<WallArtServiceState>("wallartservice");
}

// Returns a copy taken while holding the lock, so a later SetWallArtServiceSettings does not
// change what the caller holds.
WallArtServiceSettings GetWallArtServiceSettings(PrintService& service) {
    auto& s = WallArtService(service);
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.settings;
}

void SetWallArtServiceSettings(PrintService& service, const WallArtServiceSettings& settings) {
    auto& s = WallArtService(service);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.settings = settings;
}

namespace wallart {

namespace {

// One row per material: its bleed and safe area in points are copied into every catalogue entry of
// that material, and setUp plus perSquareInch times the print's area gives the raw dollar price.
struct Material {
    const char* code;
    int64_t bleed;     // points on each side (a canvas wraps round its frame)
    int64_t safeArea;  // points
    double setUp;      // US dollars per print
    double perSquareInch;
};

const Material kMaterials[] = {
    {"acrylic_gloss", 9, 18, 29.0, 0.21},
    {"metal_gloss", 9, 18, 25.0, 0.18},
    {"canvas_matte", 108, 36, 19.0, 0.11},
    {"poster_matte", 9, 18, 6.0, 0.035},
};

// Sizes in whole inches, or in centimetres when metric; the code tells the orientation.
struct Size {
    const char* code;
    double width;
    double height;
    bool metric;
};

const Size kSizes[] = {
    {"portrait_8x10", 8, 10, false},       {"landscape_10x8", 10, 8, false},
    {"square_12x12", 12, 12, false},       {"portrait_16x20", 16, 20, false},
    {"landscape_20x16", 20, 16, false},    {"square_20x20", 20, 20, false},
    {"portrait_24x36", 24, 36, false},     {"landscape_36x24", 36, 24, false},
    {"portrait_30x40cm", 30, 40, true},    {"landscape_40x30cm", 40, 30, true},
    {"square_30x30cm", 30, 30, true},      {"portrait_50x70cm", 50, 70, true},
};

// Which sizes each material is made in (indexes into kSizes).
bool Offered(const std::string& material, const std::string& size) {
    // Metal is not made in the two 24x36 sizes or in 50x70 cm, and acrylic is not made in 50x70
    // cm; any other material, including an unknown code, gets true.
    if (material == "metal_gloss") return size != "portrait_24x36" && size != "landscape_36x24" && size != "portrait_50x70cm";
    if (material == "acrylic_gloss") return size != "portrait_50x70cm";
    return true;  // canvas and posters come in every size
}

// There are 72 points per inch, so 8 inches gives 576 points and 30 cm gives 30 * 72 / 2.54 =
// 850.39, rounded to 850.
int64_t Points(double value, bool metric) { return std::llround(metric ? value * 72.0 / 2.54 : value * 72.0); }

// Walks the materials in table order and, within each, the sizes in table order, which fixes the
// catalogue's order.
std::vector<WallArtSize> Make() {
    std::vector<WallArtSize> out;
    for (const Material& m : kMaterials) {
        for (const Size& z : kSizes) {
            if (!Offered(m.code, z.code)) continue;
            WallArtSize w;
            w.material = m.code;
            w.size = z.code;
            w.trimWidth = Points(z.width, z.metric);
            w.trimHeight = Points(z.height, z.metric);
            w.bleed = m.bleed;
            w.safeArea = m.safeArea;
            // Metric area is converted to square inches so perSquareInch applies to both kinds of
            // size. Example: acrylic portrait_8x10 costs 29 + 0.21 * 80 = 45.8, which is floored
            // to 45 and becomes 45.99.
            const double sqIn = z.metric ? z.width * z.height / (2.54 * 2.54) : z.width * z.height;
            // Whole prices ending in .99 read like a shop's.
            w.usd = std::floor(m.setUp + m.perSquareInch * sqIn) + 0.99;
            out.push_back(w);
        }
    }
    return out;
}

}  // namespace

const std::vector<WallArtSize>& Catalogue() {
    // Built on the first call; function-local static initialisation is thread-safe in C++11, and
    // the returned reference and any pointer into it stay valid for the program's life.
    static const std::vector<WallArtSize> kCatalogue = Make();
    return kCatalogue;
}

// Fills out only for the four known materials; when it returns false, out is left untouched.
bool AttributesOf(const std::string& material, MaterialAttributes& out) {
    if (material == "acrylic_gloss") {
        out = {"flush_mount", "acrylic_print", "square", "standard"};
    } else if (material == "metal_gloss") {
        out = {"flush_mount", "metal_print", "square", ""};
    } else if (material == "canvas_matte") {
        out = {"cable", "canvas_print", "", ""};
    } else if (material == "poster_matte") {
        out = {"none", "poster_print", "", "standard"};
    } else {
        return false;
    }
    return true;
}

const std::vector<Currency>& Currencies() {
    static const std::vector<Currency> kCurrencies = {
        {"AUD", "A$", 1.5}, {"CAD", "C$", 1.35}, {"EUR", "\xE2\x82\xAC", 0.92}, {"GBP", "\xC2\xA3", 0.79}, {"USD", "$", 1.0}};
    return kCurrencies;
}

namespace {

// Takes ownership of value and releases it. If serialising fails, the text falls back to an empty
// object, and the trailing newline is added in both cases.
std::string Dump(json_t* value) {
    char* text = json_dumps(value, JSON_INDENT(2) | JSON_PRESERVE_ORDER);
    std::string out = text ? text : "{}";
    std::free(text);
    json_decref(value);
    return out + "\n";
}

}  // namespace

std::string DimensionsJSON() {
    json_t* list = json_array();
    for (const WallArtSize& w : Catalogue()) {
        // Rendered sizes add the bleed on both sides: canvas portrait_8x10 is 576 + 2 * 108 = 792
        // by 720 + 216 = 936 points.
        json_array_append_new(
            list, json_pack("{s:s,s:s,s:I,s:I,s:I,s:I}", "finish_type", w.material.c_str(), "printable_product_dimension",
                            w.size.c_str(), "bleed", static_cast<json_int_t>(w.bleed), "rendered_width",
                            static_cast<json_int_t>(w.trimWidth + 2 * w.bleed), "rendered_height",
                            static_cast<json_int_t>(w.trimHeight + 2 * w.bleed), "safe_area",
                            static_cast<json_int_t>(w.safeArea)));
    }
    // The o format hands the array's reference to the outer object, so Dump's decref frees both.
    return Dump(json_pack("{s:o}", "photo_print_sizes", list));
}

std::string PricesJSON(const std::string& currency) {
    const Currency* cur = nullptr;
    for (const Currency& c : Currencies()) {
        // There is no break, so the last matching code wins; an unknown code leaves cur null and
        // the prices object empty.
        if (currency == c.code) cur = &c;
    }
    json_t* prints = json_object();
    if (cur) {
        for (const WallArtSize& w : Catalogue()) {
            // Each material gets one nested object, created the first time that material is seen.
            // The catalogue's order keeps each group's sizes in table order under
            // JSON_PRESERVE_ORDER.
            json_t* material = json_object_get(prints, w.material.c_str());
            if (!material) {
                material = json_object();
                json_object_set_new(prints, w.material.c_str(), material);
            }
            char value[48];
            // The rate applies to the dollar price that already ends in .99; the result is floored
            // and given .99 again. Example: 45.99 * 0.92 = 42.31, which becomes 42.99 after the
            // symbol.
            std::snprintf(value, sizeof value, "%s%.2f", cur->symbol, std::floor(w.usd * cur->rate) + 0.99);
            json_object_set_new(material, w.size.c_str(), json_string(value));
        }
    }
    return Dump(json_pack("{s:o}", "photo_prints", prints));
}

// Reads byte by byte from the start. The file must open with the start-of-image pair; after that
// each marker is found in turn, and segments other than a frame header are skipped by their
// length.
bool ReadJPEGPixelSize(const std::string& path, uint32_t& width, uint32_t& height) {
    width = height = 0;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    auto byte = [f]() { return std::fgetc(f); };
    bool found = false;
    if (byte() == 0xFF && byte() == 0xD8) {
        for (;;) {
            int c = byte();
            if (c != 0xFF) break;
            while (c == 0xFF) c = byte();  // fill bytes
            if (c == EOF || c == 0xD9 || c == 0xDA) break;  // end of image, or image data before a frame
            if (c == 0x01 || (c >= 0xD0 && c <= 0xD7)) continue;  // markers without a length
            const int hi = byte(), lo = byte();
            if (hi == EOF || lo == EOF) break;
            // The two length bytes are big-endian and count themselves, hence the skip of length -
            // 2 below and the refusal of anything under 2.
            const long length = (hi << 8) | lo;
            if (length < 2) break;
            // Start-of-frame markers: C0-CF but C4 (Huffman tables), C8 (reserved), CC (arithmetic).
            if (c >= 0xC0 && c <= 0xCF && c != 0xC4 && c != 0xC8 && c != 0xCC) {
                // The first of the five bytes is skipped, and height then width follow, each
                // big-endian. Checking only the last byte for EOF is enough because fgetc keeps
                // returning EOF once the file ends.
                int v[5];
                for (int& x : v) x = byte();
                if (v[4] == EOF) break;
                height = static_cast<uint32_t>((v[1] << 8) | v[2]);
                width = static_cast<uint32_t>((v[3] << 8) | v[4]);
                // A frame header ends the scan either way; a zero in either dimension reports
                // false with the values still set.
                found = width > 0 && height > 0;
                break;
            }
            if (std::fseek(f, length - 2, SEEK_CUR) != 0) break;
        }
    }
    std::fclose(f);
    return found;
}

// Areas are in points, and 72 points make an inch. Example: acrylic portrait_8x10 covers 594 x 738
// points, a ratio of 0.805. A 743 x 923 px image is within 1 % and gives min(90.06, 90.05) ppi, so
// it passes.
std::string ImageRefusal(const WallArtSize& size, uint32_t width, uint32_t height) {
    const double areaW = static_cast<double>(size.trimWidth + 2 * size.bleed);
    const double areaH = static_cast<double>(size.trimHeight + 2 * size.bleed);
    const std::string pixels = std::to_string(width) + " x " + std::to_string(height) + " px";
    const std::string area = std::to_string(static_cast<int64_t>(areaW)) + " x " +
                             std::to_string(static_cast<int64_t>(areaH)) + " pt";
    // The message strings are built first, but a zero size on either side returns before any
    // division.
    if (width == 0 || height == 0 || areaW <= 0 || areaH <= 0) return "the image has no pixels";
    const double want = areaW / areaH, got = static_cast<double>(width) / height;
    if (std::fabs(got - want) > want * 0.01) {
        return "the image is " + pixels + "; " + size.material + " " + size.size + " needs the proportions of " + area;
    }
    const double ppi = std::min(width * 72.0 / areaW, height * 72.0 / areaH);
    // The 1e-9 lets a ppi that equals the minimum up to rounding pass.
    if (ppi + 1e-9 < kMinImagePPI) {
        char text[32];
        // Floored so the reported figure never exceeds the real one.
        std::snprintf(text, sizeof text, "%.0f", std::floor(ppi));
        return "the image is " + pixels + ", " + text + " ppi over " + area + "; at least " +
               std::to_string(static_cast<int>(kMinImagePPI)) + " ppi are needed";
    }
    return {};
}

// Height is written before width, each as two big-endian bytes, matching what ReadJPEGPixelSize
// reads; only the low 16 bits of each value are kept.
std::string JPEGHeadWithPixelSize(uint32_t width, uint32_t height) {
    const unsigned char head[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08,
                                  static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height & 0xFF),
                                  static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width & 0xFF),
                                  0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    return std::string(reinterpret_cast<const char*>(head), sizeof head);
}

void PrintPixelSize(const WallArtSize& size, double ppi, uint32_t& width, uint32_t& height) {
    // This is the inverse of the ppi check. Acrylic portrait_8x10 at 90 ppi gives 594 * 90 / 72 =
    // 742.5 and 738 * 90 / 72 = 922.5, which llround rounds away from zero to 743 x 923.
    width = static_cast<uint32_t>(std::llround(static_cast<double>(size.trimWidth + 2 * size.bleed) * ppi / 72.0));
    height = static_cast<uint32_t>(std::llround(static_cast<double>(size.trimHeight + 2 * size.bleed) * ppi / 72.0));
}

// A linear scan; the returned pointer refers into the static catalogue.
const WallArtSize* FindSize(const std::string& material, const std::string& size) {
    for (const WallArtSize& w : Catalogue()) {
        if (w.material == material && w.size == size) return &w;
    }
    return nullptr;
}

}  // namespace wallart
}  // namespace printservice
