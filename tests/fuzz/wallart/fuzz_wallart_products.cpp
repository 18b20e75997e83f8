// Wall-art catalogue and project records from arbitrary bytes. The first byte picks the
// reader: sizes JSON, prices JSON (over a fixed catalogue) or "Projects.xml". Nothing may
// crash; a project record written once reads back as the same record and the same bytes.
#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/ProjectRecordsRoundTrip.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/WallArtItem.h"

namespace {

const char kCatalogue[] =
    "{\"photo_print_sizes\":[{\"finish_type\":\"acrylic_gloss\",\"printable_product_dimension\":\"portrait_8x10\","
    "\"bleed\":9,\"rendered_width\":594,\"rendered_height\":738,\"safe_area\":18},{\"finish_type\":\"metal_gloss\","
    "\"printable_product_dimension\":\"square_12x12\",\"bleed\":9,\"rendered_width\":882,\"rendered_height\":882,"
    "\"safe_area\":18}]}";

KVRNWallArtItemDataMgr& Manager() {
    static KVRNWallArtItemDataMgr* mgr = [] {
        KVRNWallArtItemDataMgr::Sources offline;  // no service: the constructor stops at once
        offline.urls = [](std::string&, std::string&) { return false; };
        offline.decimalPoint = [] { return std::string(","); };
        KVRNWallArtItemDataMgr::SetSources(offline);
        return new KVRNWallArtItemDataMgr("photo_print");
    }();
    return *mgr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    KVRNWallArtItemDataMgr& m = Manager();
    switch (data[0] % 3) {
        case 0: {
            std::string error;
            const bool valid = KVRNWallArtItemDataMgr::ValidateDimsJSON(text, error);
            if (valid != error.empty()) std::abort();  // a refusal always says why
            m.CreateItemsFromText(text, "photo_print");
            for (size_t i = 0; i < m.GetItemCount(); ++i)
                if (!m.GetItemFromMaterialAndSizeCodes(m.GetNthItem(i)->GetMaterialCode(), m.GetNthItem(i)->GetSizeCode()))
                    std::abort();
            for (size_t i = 1; i < m.GetItemCount(); ++i)
                if (m.GetNthItem(i)->GetSortKey() < m.GetNthItem(i - 1)->GetSortKey()) std::abort();
            break;
        }
        case 1:
            m.CreateItemsFromText(kCatalogue, "photo_print");
            m.ApplyPricesJSON(text);
            LocalizePriceDecimalMark(text, ",");
            break;
        default:
            fuzzkit::ProjectRecordsRoundTrip<WallArtItem>(text, [](WallArtItem&, const WallArtItem&, const std::string&) {});
    }
    return 0;
}
