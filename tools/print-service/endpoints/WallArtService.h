// The wall-art side of the stand-in: its catalogue (sizes, materials, prices), printable
// products and their chunked uploads and processing. Log-in, sessions, the API key, the
// signing value and the service clock are the book service's (one account, one key).
// Tests reach the state through WallArtService(service).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "PageAddressForm.h"

namespace printservice {

class PrintService;

struct WallArtServiceSettings {
    // Processing: the status reads "processing" for this many polls once both files are
    // finalized, then finalStatus ("success", "failure" or "invalid"); "success" turns into
    // "invalid" when the image is no JPEG or the metadata file no XML.
    int pollsBeforeFinal = 2;
    std::string finalStatus = "success";
    bool productURLIsHttp = false;  // the printable product's page uses plain http
    // How every final status carries "printable_product_url" (left out, or a number, in place
    // of its text).
    PageAddressForm productURLForm = PageAddressForm::kText;
    // The next this many chunk requests are answered 503 without storing anything, so the
    // client sends them again.
    int busyChunks = 0;
    // Successful upload IDs, start upload, chunk and finalize replies use 202 instead of 200.
    bool accepted202 = false;
    // Served as they are when set ("{BASE}" becomes the base URL).
    std::string rawSizes;
    std::string rawPrices;
    std::string rawUploadIDs;
    std::string rawStartUpload;
    std::string rawStatus;
};

// One orderable print: material and size with the print's dimensions in points.
struct WallArtSize {
    std::string material;   // "finish_type"
    std::string size;       // "printable_product_dimension"
    int64_t trimWidth = 0;  // points, without bleed
    int64_t trimHeight = 0;
    int64_t bleed = 0;
    int64_t safeArea = 0;
    double usd = 0;         // price in US dollars
};

struct WallArtFile {
    std::string pieceID;
    std::string kind;  // "image" or "metadata_file"
    std::string fileName;
    uint64_t size = 0;
    uint64_t numChunks = 0;
    uint64_t received = 0;  // chunks 0..received-1 have arrived
    bool finalized = false;
    std::string path;  // where the chunks are written
};

struct WallArtPiece {
    std::string id;  // "quillbase_id"
    std::string material;
    std::string size;
    std::string title;
    int polls = 0;
    bool announced = false;  // start upload happened
    // The finalized image's pixel size as its JPEG frame header gives it (0 until read), and
    // why the image cannot be printed as this product (empty when it can).
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    std::string imageRefusal;
};

struct WallArtServiceState {
    std::mutex mutex;
    WallArtServiceSettings settings;
    std::map<std::string, WallArtPiece> pieces;  // by quillbase id
    std::map<std::string, WallArtFile> files;    // by file id
    int64_t nextID = 5000;
    // What the upload endpoints received, in arrival order: "ids", "start", "chunk <kind> <n>",
    // "finish <kind>", "status".
    std::vector<std::string> wire;
};

WallArtServiceState& WallArtService(PrintService& service);
WallArtServiceSettings GetWallArtServiceSettings(PrintService& service);
void SetWallArtServiceSettings(PrintService& service, const WallArtServiceSettings& settings);

namespace wallart {

inline constexpr uint64_t kChunkSize = 0x500000;

// The catalogue: every orderable size of every material, in a fixed order.
const std::vector<WallArtSize>& Catalogue();
// The product attributes the upload must name for a material; false for an unknown one.
struct MaterialAttributes {
    std::string hangingHardware;
    std::string productType;
    std::string corner;
    std::string paperBase;
};
bool AttributesOf(const std::string& material, MaterialAttributes& out);

// The image check of processing. An image is printed over the print and its bleed
// (trimWidth + 2 bleed by trimHeight + 2 bleed points): its proportions must be those within
// 1 %, and it must hold at least kMinImagePPI pixels per inch of that area each way.
inline constexpr double kMinImagePPI = 90;
// The pixel size a JPEG file's frame header declares; false when the file is no JPEG or ends
// before a frame header.
bool ReadJPEGPixelSize(const std::string& path, uint32_t& width, uint32_t& height);
// Why an image of that pixel size cannot be printed as the size; empty when it can.
std::string ImageRefusal(const WallArtSize& size, uint32_t width, uint32_t height);
// The start of a JPEG file (start of image and a baseline frame header) with that pixel size,
// for tests and benchmarks that upload made-up images.
std::string JPEGHeadWithPixelSize(uint32_t width, uint32_t height);
// The pixel size an image of the size gets at ppi pixels per inch (rounded), bleed included.
void PrintPixelSize(const WallArtSize& size, double ppi, uint32_t& width, uint32_t& height);
// The catalogue's entry; nullptr when the material is not made in that size.
const WallArtSize* FindSize(const std::string& material, const std::string& size);

// The five currencies: code, symbol and rate against the US dollar.
struct Currency {
    const char* code;
    const char* symbol;
    double rate;
};
const std::vector<Currency>& Currencies();

// The dimensions JSON ({"photo_print_sizes": [...]}) and the prices JSON of one currency
// ({"photo_prints": {material: {size: "price"}}}); the prices are empty for an unknown currency.
std::string DimensionsJSON();
std::string PricesJSON(const std::string& currency);

}  // namespace wallart
}  // namespace printservice
