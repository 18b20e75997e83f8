// The wall-art catalogue: sizes from the service or the "Last Dims.json" cache (checked before
// it is cached), display order and size texts, prices per currency with the decimal mark.
#include <gtest/gtest.h>

#include <filesystem>

#include "../foundation/WallArtTestKit.h"
#include "host/HostSession.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/KVRNWallArtItemData.h"

namespace {

namespace fs = std::filesystem;

// Builds one JSON size entry with numeric fields; tests that need a bad field write the entry out
// by hand.
std::string Entry(const std::string& material, const std::string& size, int bleed, int w, int h, int safe = 18) {
    return "{\"finish_type\":\"" + material + "\",\"printable_product_dimension\":\"" + size +
           "\",\"bleed\":" + std::to_string(bleed) + ",\"rendered_width\":" + std::to_string(w) +
           ",\"rendered_height\":" + std::to_string(h) + ",\"safe_area\":" + std::to_string(safe) + "}";
}
// Sizes("") gives an empty array, which the catalogue accepts as a valid list with no items.
std::string Sizes(const std::string& entries) { return "{\"photo_print_sizes\":[" + entries + "]}"; }

// Given in the order landscape, portrait, square; the catalogue reorders them to portrait, square,
// landscape by sort key.
const std::string kGood = Sizes(Entry("acrylic_gloss", "landscape_10x8", 9, 738, 594) + "," +
                                Entry("acrylic_gloss", "portrait_8x10", 9, 594, 738) + "," +
                                Entry("metal_gloss", "square_12x12", 9, 882, 882));

std::string Text(const WideString& w) { return w.GetUTF8String(); }
// Expected price texts are built from the same translation keys, so they follow whatever the UI
// language supplies.
std::string Translated(const char* key) {
    PMString s(key, PMString::kTranslateDuringCall);
    s.Translate();
    return s.GetUTF8String();
}

class WallArtCatalogue : public ::testing::Test {
protected:
    // Copies the data folder from the source tree so the locale size texts exist; the parent is
    // created first because the recursive copy creates only the last folder.
    void SetUp() override {
        const fs::path data = Support() / "Tolva Wall Art Data";
        fs::create_directories(data.parent_path());
        fs::copy(fs::path(PGX_SOURCE_DIR) / "data" / "wallart", data, fs::copy_options::recursive);
        KVRNWallArtItemDataMgr::Sources s;
        // The URLs are never contacted, because get below answers from the fixture's strings,
        // choosing the dimensions reply when the URL contains "/sizes".
        s.urls = [](std::string& dims, std::string& prices) {
            dims = "https://127.0.0.1:9/printableProduct/sizes";
            prices = "https://127.0.0.1:9/api/v2/printable_product_prices";
            return true;
        };
        // Each request is recorded as the URL, a space and the timeout in seconds, so tests can
        // check the exact query.
        s.get = [this](const std::string& url, int32 seconds) {
            requests.push_back(url + " " + std::to_string(seconds));
            return url.find("/sizes") != std::string::npos ? dimsReply : pricesReply;
        };
        s.decimalPoint = [this] { return decimalPoint; };
        s.cantConnectAlert = [this] { ++alerts; };
        KVRNWallArtItemDataMgr::SetSources(s);
    }
    // Puts back the default sources because the lambdas capture this fixture, which is destroyed
    // after the test.
    void TearDown() override { KVRNWallArtItemDataMgr::SetSources(KVRNWallArtItemDataMgr::DefaultSources()); }
    fs::path Support() const { return wallarttest::SupportFolder(home); }
    fs::path Cache() const { return Support() / "Last Dims.json"; }
    // Unlike Contains in the preferences tests, this matches any part of any message.
    bool Logged(const std::string& part) const {
        for (const auto& line : wallarttest::LogMessages(home))
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // Joins size codes in display order, each followed by a comma; an empty manager gives "".
    static std::string Codes(const KVRNWallArtItemDataMgr& m) {
        std::string s;
        for (size_t i = 0; i < m.GetItemCount(); ++i) s += m.GetNthItem(i)->GetSizeCode() + ",";
        return s;
    }

    testsupport::TempHome home;
    host::Session session;
    std::string dimsReply, pricesReply, decimalPoint = ".";
    std::vector<std::string> requests;
    int alerts = 0;
};

TEST_F(WallArtCatalogue, SizesFromTheServiceOrTheCache) {
    struct Case {
        const char* name;
        std::string reply;
        std::string cache;  // empty: no cache file
        bool valid;
        std::string codes;
        std::string cacheAfter;  // what "Last Dims.json" holds afterwards
        std::string logged;
    };
    // A one-entry cache, so falling back to it shows up as the single code square_20x20.
    const std::string older = Sizes(Entry("canvas_matte", "square_20x20", 108, 1656, 1656));
    // A good reply overwrites the cache with the reply's exact text; a bad reply falls back to the
    // cache and leaves it as it was; with no usable data the manager is invalid and the file is
    // left untouched or absent.
    const Case cases[] = {
        {"good reply is cached", kGood, older, true, "portrait_8x10,square_12x12,landscape_10x8,", kGood, ""},
        {"empty reply, no cache", "", "", false, "", "",
         "Downloaded Dims JSON is not valid. Checking for cached data.theDimsJSONStr is empty"},
        {"not JSON, good cache", "<html>", older, true, "square_20x20,", older, "Dimensions JSON error on line 1"},
        {"JSON of the wrong shape keeps the cache", "{\"sizes\":[]}", older, true, "square_20x20,", older,
         "has no \"photo_print_sizes\" array"},
        {"only bad entries keep the cache", Sizes("{\"bleed\":\"9\"},7"), older, true, "square_20x20,", older,
         "no usable entry"},
        {"bad reply, bad cache", "[", "{", false, "", "{", "Cached Dims JSON is not valid. "},
        {"empty list is a valid catalogue", Sizes(""), "", true, "", Sizes(""), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fs::remove does not fail when the file is absent, so each case starts without a cache
        // unless it writes one.
        fs::remove(Cache());
        if (!c.cache.empty()) testsupport::WriteFile(Cache(), c.cache);
        dimsReply = c.reply;
        pricesReply = "";
        alerts = 0;
        // The constructor does the fetching, so each case's result is decided here.
        KVRNWallArtItemDataMgr m("photo_print");
        EXPECT_EQ(m.IsValid(), c.valid);
        EXPECT_EQ(Codes(m), c.codes);
        // The connection alert fires exactly once when neither source gives a catalogue and never
        // otherwise.
        EXPECT_EQ(alerts, c.valid ? 0 : 1);
        if (c.cacheAfter.empty()) {
            EXPECT_FALSE(fs::exists(Cache()));
        } else {
            EXPECT_EQ(testsupport::ReadFile(Cache()), c.cacheAfter);
        }
        if (!c.logged.empty()) {
            EXPECT_TRUE(Logged(c.logged)) << c.logged;
        }
    }
}

// Entries 1 (string bleed), 2 (not an object) and 4 (out-of-range bleed) are dropped and logged by
// their zero-based index, while 0 and 3 remain, in sort-key order.
TEST_F(WallArtCatalogue, ABadEntryLosesOnlyItself) {
    dimsReply = Sizes(Entry("metal_gloss", "square_12x12", 9, 882, 882) +
                      ",{\"finish_type\":\"metal_gloss\",\"printable_product_dimension\":\"portrait_8x10\","
                      "\"bleed\":\"9\",\"rendered_width\":594,\"rendered_height\":738,\"safe_area\":18}," +
                      "\"not an object\"," + Entry("metal_gloss", "portrait_16x20", 9, 1170, 1458) +
                      ",{\"finish_type\":\"x\",\"printable_product_dimension\":\"y\",\"bleed\":1e300,"
                      "\"rendered_width\":1,\"rendered_height\":1,\"safe_area\":1}");
    KVRNWallArtItemDataMgr m("photo_print");
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(Codes(m), "portrait_16x20,square_12x12,");
    for (int index : {1, 2, 4})
        EXPECT_TRUE(Logged("new KVRNWallArtItemData failed in KVRNWallArtItemDataMgr::CreateAllDataItems. [index " +
                           std::to_string(index) + "]."))
            << index;
}

// Width and height are the rendered size less twice the bleed (882 − 18 = 864), and orientation
// follows the words in the code, not the pixels: odd_size is wider than tall yet gets 0, and
// canvas_landscape_square gets 3.
TEST_F(WallArtCatalogue, DisplayOrderDimensionsAndSizeTexts) {
    struct Row {
        const char* code;
        int bleed, w, h;
        int64 width, height;
        uint32 orientation;
        int64 sortKey;
    };
    // Sort keys are 100000 for square or 200000 for landscape, plus the product of (size − bleed)
    // / 72 truncated on each side: square_12x12 gives (864 − 9) / 72 = 11, so 100000 + 11 × 11.
    const Row rows[] = {
        {"square_12x12", 9, 882, 882, 864, 864, 2, 100121},  // 855 / 72 truncates to 11
        {"portrait_8x10", 9, 594, 738, 576, 720, 1, 7 * 9},
        {"landscape_10x8", 9, 738, 594, 720, 576, 3, 200000 + 7 * 9},
        {"portrait_30x40cm", 9, 868, 1152, 850, 1134, 1, 11 * 15},
        {"odd_size", 0, 144, 72, 144, 72, 0, 2 * 1},
        {"canvas_landscape_square", 108, 1656, 1440, 1440, 1224, 3, 200000 + 15 * 18},
    };
    std::string entries;
    for (const Row& r : rows) entries += (entries.empty() ? "" : ",") + Entry("acrylic_gloss", r.code, r.bleed, r.w, r.h);
    dimsReply = Sizes(entries);
    KVRNWallArtItemDataMgr m("photo_print");
    ASSERT_TRUE(m.IsValid());
    // Ascending sort key: 2, 63, 165, 100121, 200063, 200270.
    EXPECT_EQ(Codes(m), "odd_size,portrait_8x10,portrait_30x40cm,square_12x12,landscape_10x8,canvas_landscape_square,");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        const KVRNWallArtItemData* item = m.GetItemFromMaterialAndSizeCodes("acrylic_gloss", r.code);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetWidth(), r.width);
        EXPECT_EQ(item->GetHeight(), r.height);
        EXPECT_EQ(item->GetBleed(), r.bleed);
        EXPECT_EQ(item->GetOrientation(), r.orientation);
        EXPECT_EQ(item->GetSortKey(), r.sortKey);
        EXPECT_EQ(item->GetProductType(), "photo_print");
    }
    // Size texts of the UI language (enUS); a code without a line gets empty texts.
    const KVRNWallArtItemData* p = m.GetItemFromMaterialAndSizeCodes("acrylic_gloss", "portrait_8x10");
    EXPECT_EQ(Text(p->GetLocalizedDimensionsInches()), "8\" x 10\"");
    EXPECT_EQ(Text(p->GetLocalizedDimensionsCentimeters()), "20 x 25 cm");
    EXPECT_EQ(Text(p->GetLocalizedDimensionsCombo()), "8\" x 10\" (20 x 25 cm)");
    // odd_size has no line in the locale files, so its texts stay empty.
    EXPECT_TRUE(m.GetItemFromMaterialAndSizeCodes("acrylic_gloss", "odd_size")->GetLocalizedDimensionsCombo().empty());
    EXPECT_EQ(m.GetItemFromMaterialAndSizeCodes("metal_gloss", "portrait_8x10"), nullptr);
    EXPECT_EQ(m.GetItemsForMaterial("acrylic_gloss").size(), 6u);
    // A prefix of a material code matches nothing.
    EXPECT_TRUE(m.GetItemsForMaterial("acrylic").empty()) << "material codes match whole";
}

TEST_F(WallArtCatalogue, DecimalMarkOfPriceTexts) {
    struct Case {
        const char* price;
        const char* point;
        const char* shown;
    };
    // The cases fit swapping only a mark that stands three bytes from the end: the multibyte euro
    // sign pushes the comma further back, and "1,299" keeps its comma; strings too short for that,
    // or an empty mark, come back unchanged.
    const Case cases[] = {
        {"$29.99", ",", "$29,99"},       {"29,99 €", ".", "29,99 €"},  // the mark is not three bytes from the end
        {"29,99", ".", "29.99"},         {"$29.99", ".", "$29.99"},
        {"1,299", ".", "1,299"},         {"1.299", ",", "1.299"},      // a thousands separator stays as it is
        {"$1,299.99", ",", "$1,299,99"}, {"99", ",", "99"},
        {"9", ",", "9"},                 {"", ",", ""},
        {".99", ",", ",99"},             {"$29.99", "", "$29.99"},
    };
    for (const Case& c : cases) EXPECT_EQ(LocalizePriceDecimalMark(c.price, c.point), c.shown) << c.price << " " << c.point;
}

// A price that is not a string (7), a material that is not an object ("canvas") and a size key
// naming no item ("nowhere") each leave the item without a price or are ignored.
TEST_F(WallArtCatalogue, PricesPerCurrency) {
    dimsReply = kGood;
    pricesReply = "{\"photo_prints\":{\"acrylic_gloss\":{\"portrait_8x10\":\"$49.99\",\"landscape_10x8\":\"$59.99\","
                  "\"nowhere\":\"$1.00\"},\"metal_gloss\":{\"square_12x12\":7},\"canvas\":\"no\"}}";
    decimalPoint = ",";
    KVRNWallArtItemDataMgr m("photo_print");
    ASSERT_TRUE(m.IsValid());
    // A priced item shows the localized price followed by the translated each and excluding-VAT
    // texts, each after a space.
    const std::string suffix = " " + Translated("0x184600kPriceEachSuffix") + " " + Translated("0x184600kPriceExcludingVAT");
    const std::string none = Translated("0x184600kPriceNotAvailable");
    auto price = [&m](const char* material, const char* size) {
        return Text(m.GetItemFromMaterialAndSizeCodes(material, size)->GetPriceString());
    };
    EXPECT_EQ(price("acrylic_gloss", "portrait_8x10"), "$49,99" + suffix);
    EXPECT_EQ(price("metal_gloss", "square_12x12"), none);
    EXPECT_TRUE(Logged("The value for size key, \"square_12x12\" is not an object."));
    EXPECT_TRUE(Logged("The prices JSON key \"canvas\" does not have an JSON object value."));
    ASSERT_FALSE(requests.empty());
    // The first load asks for USD and en_US with a 5-second timeout.
    EXPECT_EQ(requests.back(),
              "https://127.0.0.1:9/api/v2/printable_product_prices?currency_id=USD&locale=en_US&quantity=1&"
              "price_option=total_price 5");

    // A currency whose reply lacks an item: that item shows no price, not the earlier one.
    pricesReply = "{\"photo_prints\":{\"acrylic_gloss\":{\"portrait_8x10\":\"£39.99\"}}}";
    // A reload clears earlier prices, so landscape_10x8, which the GBP reply leaves out, shows
    // none instead of keeping $59.99; the locale "N/A" is escaped in the query.
    EXPECT_TRUE(m.LoadPricesAndSetAllDataItems("GBP", "N/A"));
    EXPECT_EQ(price("acrylic_gloss", "portrait_8x10"), "£39,99" + suffix);
    EXPECT_EQ(price("acrylic_gloss", "landscape_10x8"), none);
    EXPECT_NE(requests.back().find("currency_id=GBP&locale=N%2FA&"), std::string::npos) << requests.back();

    struct Failure {
        const char* name;
        std::string reply;
        const char* logged;
    };
    // Each failing reply still returns true but leaves every item showing the not-available text.
    const Failure failures[] = {
        {"no reply", "", "No JSON retured by server in KVRNWallArtItemDataMgr::LoadPricesAndSetAllDataItems()"},
        {"not JSON", "oops", "Invalid JSON [KVRNWallArtItemDataMgr::LoadPricesAndSetAllDataItems]. Error: \""},
        {"no photo_prints", "{\"prints\":{}}", "Failed to get pricesJSONRoot"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.name);
        pricesReply = f.reply;
        EXPECT_TRUE(m.LoadPricesAndSetAllDataItems("EUR", ""));
        EXPECT_EQ(price("acrylic_gloss", "portrait_8x10"), none);
        EXPECT_TRUE(Logged(f.logged));
    }
}

TEST_F(WallArtCatalogue, PriceQueryValuesAreEscaped) {
    struct Case {
        const char* currency;
        const char* locale;
        const char* query;
    };
    // Reserved characters are percent-encoded in uppercase hex, and a space becomes %20 rather
    // than a plus sign.
    const Case cases[] = {
        {"USD", "en_US", "?currency_id=USD&locale=en_US&quantity=1&price_option=total_price"},
        {"U&D=1", "en US", "?currency_id=U%26D%3D1&locale=en%20US&quantity=1&price_option=total_price"},
        {"#x", "a/b?c", "?currency_id=%23x&locale=a%2Fb%3Fc&quantity=1&price_option=total_price"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KVRNWallArtItemDataMgr::BuildPricesRequestURL("https://h/p", c.currency, c.locale),
                  std::string("https://h/p") + c.query);
}

}  // namespace
