/*
 * Builds the wall-art catalogue in memory. The manager's constructor fetches the sizes JSON
 * through the current Sources, falling back to the cached file, then re-reads that cache file to
 * make one item per "photo_print_sizes" entry. It then fetches prices and fills three size texts
 * per item from the locale's files. fItems owns the items, and fLookup indexes them by material
 * code followed by size code with raw pointers into fItems, so the two are always cleared
 * together. fValid is set only when every step except pricing succeeds.
 */
#include "wallart/products/KVRNWallArtItemData.h"

#include <algorithm>
#include <cmath>

#include "host/Session.h"
#include "shared/foundation/PGXFoundation.h"
#include "shared/foundation/PGXPriceGrabber.h"
#include "shared/request/PGXRequestCore.h"
#include "wallart/foundation/PGXDialogs.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"

namespace {

// Whole points beyond this are no print size; refusing them keeps the arithmetic in range.
constexpr double kMaxPoints = 1e9;

// Lets every early return in the parsers below free the parsed tree through json_decref, with no
// explicit release.
struct JsonDeleter {
    void operator()(json_t* j) const { json_decref(j); }
};
using JsonPtr = std::unique_ptr<json_t, JsonDeleter>;

// Duplicate keys in an object make the parse fail. JSON_ALLOW_NUL lets strings hold NUL bytes,
// which is why codes are copied with json_string_length rather than as C strings. On failure the
// result is null and error holds the line and text.
JsonPtr Parse(const std::string& text, json_error_t& error) {
    return JsonPtr(json_loadb(text.data(), text.size(), JSON_REJECT_DUPLICATES | JSON_ALLOW_NUL, &error));
}

// An integer is taken as it is and a real is rounded half away from zero (35.5 becomes 36).
// Anything else fails, including a missing key, because json_object_get then yields null.
bool ReadPoints(const json_t* entry, const char* key, int64& out, std::string* error) {
    const json_t* v = json_object_get(entry, key);
    double value = 0;
    if (json_is_integer(v)) {
        value = static_cast<double>(json_integer_value(v));
    } else if (json_is_real(v)) {
        value = std::round(json_real_value(v));
    } else {
        if (error) *error = std::string("\"") + key + "\" is not a number";
        return false;
    }
    // Written as a negated test so that a NaN, for which every comparison is false, is refused
    // too. The bound keeps 2 * bleed and the sort-key product well inside int64.
    if (!(std::fabs(value) <= kMaxPoints)) {
        if (error) *error = std::string("\"") + key + "\" is out of range";
        return false;
    }
    out = static_cast<int64>(value);
    return true;
}

// Returns the host's translation of key as UTF-8 text.
std::string Translated(const char* key) {
    PMString s(key, PMString::kTranslateDuringCall);
    s.Translate();
    return s.GetUTF8String();
}

WideString NotAvailableText() { return WideString(Translated("0x184600kPriceNotAvailable")); }

// A function-local static built from DefaultSources on first use. SetSources overwrites this same
// object, so it affects only downloads made after the call.
KVRNWallArtItemDataMgr::Sources& CurrentSources() {
    static KVRNWallArtItemDataMgr::Sources sources = KVRNWallArtItemDataMgr::DefaultSources();
    return sources;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// One item

KVRNWallArtItemData::KVRNWallArtItemData(const json_t* entry, const std::string& productType) {
    // A null entry gives an invalid item; CreateItemsFromText builds items this way and then fills
    // them with InitFromJSON so it can get the error text.
    fValid = InitFromJSON(entry, productType) ? 1 : 0;
}

bool KVRNWallArtItemData::InitFromJSON(const json_t* entry, const std::string& productType, std::string* error) {
    // Valid only once an entry was read whole (an item made empty and read later included).
    fValid = 0;
    if (!json_is_object(entry)) {
        if (error) *error = "the entry is not an object";
        return false;
    }
    fProductType = productType;
    const json_t* finish = json_object_get(entry, "finish_type");
    const json_t* size = json_object_get(entry, "printable_product_dimension");
    if (!json_is_string(finish) || !json_is_string(size)) {
        if (error) *error = "\"finish_type\" or \"printable_product_dimension\" is not a string";
        return false;
    }
    fMaterialCode.assign(json_string_value(finish), json_string_length(finish));
    fSizeCode.assign(json_string_value(size), json_string_length(size));

    int64 bleed = 0, renderedWidth = 0, renderedHeight = 0, safeArea = 0;
    if (!ReadPoints(entry, "bleed", bleed, error) || !ReadPoints(entry, "rendered_width", renderedWidth, error) ||
        !ReadPoints(entry, "rendered_height", renderedHeight, error) || !ReadPoints(entry, "safe_area", safeArea, error))
        return false;
    fBleed = bleed;
    // Rendered sizes include bleed on both sides: rendered_width 1512 with bleed 36 gives fWidth
    // 1440 points, 20 inches at 72 points per inch.
    fWidth = renderedWidth - 2 * bleed;
    fHeight = renderedHeight - 2 * bleed;
    fSafeArea = safeArea;

    fOrientation = GetOrientationFromDimensionString(fSizeCode);
    // Portrait (1) and unrecognised (0) codes share band 0, squares get 100000 and landscapes
    // 200000, so sorting groups by band and then by area. Example: a square with width and height
    // 1440 and bleed 36 gives (1404 / 72) = 19 by integer division, 19 * 19 = 361, key 100361.
    const int64 base = fOrientation == 2 ? 100000 : fOrientation == 3 ? 200000 : 0;
    fSortKey = base + ((fHeight - fBleed) / 72) * ((fWidth - fBleed) / 72);
    // Placeholder until a prices reply or the not-available text replaces it.
    fPrice = WideString("---");
    fValid = 1;
    return true;
}

uint32 KVRNWallArtItemData::GetOrientationFromDimensionString(const std::string& sizeCode) {
    // Plain case-sensitive substring tests, so "Portrait_8x10" gives 0.
    if (sizeCode.find("portrait") != std::string::npos) return 1;
    if (sizeCode.find("landscape") != std::string::npos) return 3;
    if (sizeCode.find("square") != std::string::npos) return 2;
    return 0;
}

std::string LocalizePriceDecimalMark(std::string price, const std::string& decimalPoint) {
    // Prices shorter than three bytes are returned untouched. Example: "12.50" with decimal point
    // "," has '.' at index 2 and becomes "12,50", while "9.9" is left alone because its byte at
    // index 0 is '9'.
    if (price.size() < 3 || decimalPoint.empty()) return price;
    char& mark = price[price.size() - 3];
    if ((mark == '.' || mark == ',') && mark != decimalPoint[0]) mark = decimalPoint[0];
    return price;
}

// ---------------------------------------------------------------------------------------------
// The manager

void KVRNWallArtItemDataMgr::SetSources(const Sources& sources) { CurrentSources() = sources; }

KVRNWallArtItemDataMgr::Sources KVRNWallArtItemDataMgr::DefaultSources() {
    Sources s;
    // Fails when the session has no book data, which makes both loaders give up before any
    // request.
    s.urls = [](std::string& dimensionsURL, std::string& pricesURL) {
        InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
        if (!bookData) return false;
        dimensionsURL = bookData->GetDimensionsURL();
        pricesURL = bookData->GetPricesURL();
        return true;
    };
    s.get = [](const std::string& url, int32 seconds) {
        PGXRequestContext ctx;
        ctx.log = [](const std::string& line) { LogMessage(line); };
        PGXFileUtils::GetSSLCertsFilePath(ctx.caFile);
        InterfacePtr<IPGXBookData> bookData(GetExecutionContextSession(), UseDefaultIID());
        // Without session data the HTTPS check setting falls back to the text "true".
        ctx.validateHTTPS = bookData ? bookData->GetValidateHTTPS() : std::string("true");
        const std::string place = "KVRNWallArtItemDataMgr::GetStringDataFromHTTP()";
        // Replies are limited to 16 MiB. Failures are logged with the curl error and this place
        // name, and an empty string is returned.
        return PGXRequestCore::GetStringData(
            url, seconds, ctx, 16u * 1024u * 1024u, place,
            [&place](CURL* curl, CURLcode code, const std::string& u) {
                PGXFileUtils::LogCurlError(curl, static_cast<int32>(code), u, place, "[Alert:GSDFH]", false);
            },
            true);
    };
    s.decimalPoint = [] { return PGXPriceGrabber().GetMonetaryDecimalPoint(); };
    s.cantConnectAlert = [] { PGXDialogs::DoCantConnectToTolvaUpdatesAlert(); };
    return s;
}

KVRNWallArtItemDataMgr::KVRNWallArtItemDataMgr(const std::string& productType) {
    // The order matters: CreateAllDataItems reads the cache file that this step has just written
    // or checked. Any early return leaves fValid false.
    if (LoadDimensionsAndSaveToFile() != 0) return;
    if (!CreateAllDataItems(productType)) {
        LogMessage("CreateAllDataItems() failed in KVRNWallArtItemDataMgr constructor.");
        return;
    }
    std::string currency;
    // An empty or missing preference leaves currency empty, which GetPriceJSON turns into "USD".
    PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", currency);
    // Its result is ignored: a failed price load leaves the not-available text on every item and
    // does not make the manager invalid.
    LoadPricesAndSetAllDataItems(currency, std::string());
    if (!SetLocalizedDimStringForAllItems()) {
        LogMessage("SetLocalizedDimStringForAllItems() failed in KVRNWallArtItemDataMgr constructor.");
        return;
    }
    fValid = true;
}

bool KVRNWallArtItemDataMgr::ValidateDimsJSON(const std::string& text, std::string& error) {
    if (text.empty()) {
        error = "theDimsJSONStr is empty";
        return false;
    }
    json_error_t parseError;
    JsonPtr root = Parse(text, parseError);
    if (!root) {
        error = "Dimensions JSON error on line " + std::to_string(parseError.line) + ": \"" + parseError.text + "\"";
        return false;
    }
    const json_t* sizes = json_object_get(root.get(), "photo_print_sizes");
    if (!json_is_array(sizes)) {
        error = "Dimensions JSON has no \"photo_print_sizes\" array";
        return false;
    }
    // An empty array counts as valid, so it is cached and the manager ends up with no items.
    if (json_array_size(sizes) == 0) return true;
    for (size_t i = 0; i < json_array_size(sizes); ++i) {
        // A throwaway probe with an empty product type; one readable entry is enough to accept the
        // whole text.
        KVRNWallArtItemData item(json_array_get(sizes, i), "");
        if (item.IsValid()) return true;
    }
    error = "Dimensions JSON has no usable entry in \"photo_print_sizes\"";
    return false;
}

int KVRNWallArtItemDataMgr::LoadDimensionsAndSaveToFile() {
    IDFile cache;
    // A missing cache path does not stop the download; a valid reply is then simply not stored.
    const bool haveCachePath = PGXFileUtils::GetCachedDimensionsJSONFile(cache) == 0;
    const Sources& sources = CurrentSources();
    std::string dimensionsURL, pricesURL;
    // No URLs means failure without the can't-connect alert.
    if (!sources.urls || !sources.urls(dimensionsURL, pricesURL)) return 1;

    // 20 seconds for the sizes request.
    const std::string reply = sources.get ? sources.get(dimensionsURL, 20) : std::string();
    std::string error;
    if (ValidateDimsJSON(reply, error)) {
        if (haveCachePath) PGXFileUtils::WriteUTF8StrToFile(reply, cache);
        return 0;
    }
    LogMessage("Downloaded Dims JSON is not valid. Checking for cached data." + error);
    // A negative size is treated as "file absent".
    if (haveCachePath && PGXFileUtils::GetFileSize(cache) >= 0) {
        std::string cached;
        if (PGXFileUtils::ReadUTF8TextFile(cache, cached) != 0) {
            LogMessage("Error reading cached dimensions JSON file from disk. Can't get valid dimension data.");
        } else if (ValidateDimsJSON(cached, error)) {
            return 0;
        } else {
            LogMessage("Cached Dims JSON is not valid. " + error);
        }
    }
    LogMessage(
        "Did not get json data from server or from the cached Dimensions JSON file. "
        "[KVRNWallArtItemDataMgr::LoadDimensionsAndSaveToFile]");
    // The alert shows only when both the server reply and the cache are unusable.
    if (sources.cantConnectAlert) sources.cantConnectAlert();
    return 1;
}

bool KVRNWallArtItemDataMgr::CreateAllDataItems(const std::string& productType) {
    IDFile cache;
    // The dimensions come from the cache file only, never straight from the reply.
    if (PGXFileUtils::GetCachedDimensionsJSONFile(cache) != 0) {
        LogMessage("PGXFileUtils::GetCachedDimensionsJSONFile() in KVRNWallArtItemDataMgr::CreateAllDataItems()");
        return false;
    }
    if (PGXFileUtils::GetFileSize(cache) < 0) {
        LogMessage("The cached file \"Last Dims.json\", does not exist in KVRNWallArtItemDataMgr::CreateAllDataItems().");
        return false;
    }
    std::string text;
    if (PGXFileUtils::ReadUTF8TextFile(cache, text) != 0) {
        LogMessage("Invalid JSON in KVRNWallArtItemDataMgr::GetPricesJSON(). Error: \"unreadable file\"");
        return false;
    }
    return CreateItemsFromText(text, productType);
}

bool KVRNWallArtItemDataMgr::CreateItemsFromText(const std::string& text, const std::string& productType) {
    // Cleared first, so a failed parse leaves the manager with no items rather than a mix of old
    // and new.
    DeleteAllDataItems();
    json_error_t parseError;
    JsonPtr root = Parse(text, parseError);
    if (!root) {
        LogMessage(std::string("Invalid JSON in KVRNWallArtItemDataMgr::GetPricesJSON(). Error: \"") + parseError.text +
                   "\"");
        return false;
    }
    if (!json_is_object(root.get())) {
        LogMessage("JSON is not an object in KVRNWallArtItemDataMgr::GetPricesJSON()");
        return false;
    }
    const json_t* sizes = json_object_get(root.get(), "photo_print_sizes");
    if (!json_is_array(sizes)) {
        LogMessage("Failed to get dimsJSONArray in KVRNWallArtItemDataMgr::CreateAllDataItems()");
        return false;
    }
    for (size_t i = 0; i < json_array_size(sizes); ++i) {
        auto item = std::make_unique<KVRNWallArtItemData>(nullptr, productType);
        std::string why;
        if (!item->InitFromJSON(json_array_get(sizes, i), productType, &why)) {
            // One bad entry loses only itself.
            LogMessage("new KVRNWallArtItemData failed in KVRNWallArtItemDataMgr::CreateAllDataItems. [index " +
                       std::to_string(i) + "]. Entry skipped: " + why + ".");
            continue;
        }
        // A duplicate material and size pair keeps both items in fItems, but the lookup points at
        // the later one. The pointer stays valid after the move into fItems because only the
        // unique_ptr moves.
        fLookup[item->GetMaterialCode() + item->GetSizeCode()] = item.get();
        fItems.push_back(std::move(item));
    }
    // Stable, so items with equal keys keep their file order. Only the unique_ptrs are reordered,
    // so the fLookup pointers stay valid.
    std::stable_sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
        return KVRNWallArtItemData::CompareSortKey(a.get(), b.get());
    });
    return true;
}

void KVRNWallArtItemDataMgr::DeleteAllDataItems() {
    fLookup.clear();
    fItems.clear();
}

std::vector<KVRNWallArtItemData*> KVRNWallArtItemDataMgr::GetItemsForMaterial(const std::string& materialCode) const {
    std::vector<KVRNWallArtItemData*> out;
    // A linear scan in fItems order, so results come in sort-key order.
    for (const auto& item : fItems)
        if (item->GetMaterialCode() == materialCode) out.push_back(item.get());
    return out;
}

KVRNWallArtItemData* KVRNWallArtItemDataMgr::GetItemFromMaterialAndSizeCodes(const std::string& materialCode,
                                                                             const std::string& sizeCode) const {
    // The key is built the same way as when the items were added.
    auto it = fLookup.find(materialCode + sizeCode);
    return it == fLookup.end() ? nullptr : it->second;
}

std::vector<std::string> KVRNWallArtItemDataMgr::GetMaterialCodes() const {
    std::vector<std::string> out;
    // A quadratic de-duplication that keeps the first appearance in sorted order.
    for (const auto& item : fItems)
        if (std::find(out.begin(), out.end(), item->GetMaterialCode()) == out.end()) out.push_back(item->GetMaterialCode());
    return out;
}

std::string KVRNWallArtItemDataMgr::BuildPricesRequestURL(const std::string& pricesURL, const std::string& currency,
                                                          const std::string& locale) {
    auto escaped = [](const std::string& value) {
        std::string out;
        // A value that fails to encode becomes an empty parameter instead of failing the whole
        // URL.
        return PGXFileUtils::EncodeURIComponent(value, out) ? out : std::string();
    };
    return pricesURL + "?" + "currency_id=" + escaped(currency) + "&" + "locale=" + escaped(locale) + "&" +
           "quantity=1" + "&" + "price_option=total_price";
}

std::string KVRNWallArtItemDataMgr::GetPriceJSON(const std::string& currencyIn, const std::string& localeIn) {
    const std::string currency = currencyIn.empty() ? std::string("USD") : currencyIn;
    std::string locale = localeIn.empty() ? PGXFileUtils::GetLocaleCodeStr() : localeIn;
    // A four-character code such as "enUS" becomes "en_US"; other lengths pass unchanged.
    if (locale.size() == 4) locale = locale.substr(0, 2) + "_" + locale.substr(2, 2);
    const Sources& sources = CurrentSources();
    std::string dimensionsURL, pricesURL;
    std::string reply;
    if (sources.urls && sources.urls(dimensionsURL, pricesURL) && sources.get)
        reply = sources.get(BuildPricesRequestURL(pricesURL, currency, locale), 5);
    if (reply.empty()) LogMessage("Did not get price JSON from server in KVRNWallArtItemDataMgr::GetPriceJSON().");
    return reply;
}

void KVRNWallArtItemDataMgr::SetAllPrices(const WideString& text) {
    for (auto& item : fItems) item->SetPriceString(text);
}

bool KVRNWallArtItemDataMgr::LoadPricesAndSetAllDataItems(const std::string& currency, const std::string& locale) {
    const std::string text = GetPriceJSON(currency, locale);
    // Still returns true; every item shows the not-available text.
    if (text.empty()) {
        LogMessage("No JSON retured by server in KVRNWallArtItemDataMgr::LoadPricesAndSetAllDataItems()");
        LogMessage("   Likely a connect timeout: ID starting up, no internet connection, evil spirits, etc.");
        SetAllPrices(NotAvailableText());
        return true;
    }
    // ApplyPricesJSON changes nothing when it fails, so the caller itself blanks all prices.
    if (!ApplyPricesJSON(text)) SetAllPrices(NotAvailableText());
    return true;
}

bool KVRNWallArtItemDataMgr::ApplyPricesJSON(const std::string& text) {
    json_error_t parseError;
    JsonPtr root = Parse(text, parseError);
    if (!root) {
        LogMessage(std::string("Invalid JSON [KVRNWallArtItemDataMgr::LoadPricesAndSetAllDataItems]. Error: \"") +
                   parseError.text + "\"");
        LogMessage("JSON text:");
        LogMessage(text);
        return false;
    }
    const json_t* prices = json_object_get(root.get(), "photo_prints");
    if (!json_is_object(prices)) {
        LogMessage("Failed to get pricesJSONRoot in KVRNWallArtItemDataMgr::LoadPricesAndSetAllDataItems().");
        return false;
    }
    const WideString suffix(" " + Translated("0x184600kPriceEachSuffix") + " " +
                            Translated("0x184600kPriceExcludingVAT"));
    const Sources& sources = CurrentSources();
    const std::string decimalPoint = sources.decimalPoint ? sources.decimalPoint() : std::string(".");
    // An item the reply does not price has no price in this currency.
    SetAllPrices(NotAvailableText());
    const char* material = nullptr;
    const json_t* sizes = nullptr;
    // json_object_foreach takes a non-const object; the loop only reads from it.
    json_object_foreach(const_cast<json_t*>(prices), material, sizes) {
        if (!json_is_object(sizes)) {
            LogMessage(std::string("The prices JSON key \"") + material + "\" does not have an JSON object value.");
            continue;
        }
        const char* size = nullptr;
        const json_t* price = nullptr;
        json_object_foreach(const_cast<json_t*>(sizes), size, price) {
            if (!json_is_string(price)) {
                LogMessage(std::string("Error in prices JSON object named, \"") + material +
                           "\". The value for size key, \"" + size +
                           "\" is not an object. No price will be displayed for this product.");
                continue;
            }
            // Pairs in the reply that the catalogue does not hold are skipped without a log line.
            KVRNWallArtItemData* item = GetItemFromMaterialAndSizeCodes(material, size);
            if (!item) continue;
            const std::string shown = LocalizePriceDecimalMark(
                std::string(json_string_value(price), json_string_length(price)), decimalPoint);
            WideString priceText(shown);
            // The translated "each" and "excluding VAT" texts follow the number, each after a
            // space.
            priceText.Append(suffix);
            item->SetPriceString(priceText);
        }
    }
    return true;
}

bool KVRNWallArtItemDataMgr::SetLocalizedDimStringForAllItems() {
    using Setter = void (KVRNWallArtItemData::*)(const WideString&);
    // Each file maps size codes to texts; one pass per file fills one of the three text fields.
    static const std::pair<const char*, Setter> files[] = {
        {"DimensionsCMs.txt", &KVRNWallArtItemData::SetLocalizedDimensionsCentimeters},
        {"DimensionsInches.txt", &KVRNWallArtItemData::SetLocalizedDimensionsInches},
        {"DimensionsCombo.txt", &KVRNWallArtItemData::SetLocalizedDimensionsCombo},
    };
    std::map<std::string, WideString> texts;
    for (const auto& [name, set] : files) {
        // Cleared for each file so a size missing from this file gets empty text, not the previous
        // file's.
        texts.clear();
        IDFile file;
        if (PGXFileUtils::GetFileFromCurrentLocaleUIFolder(name, file) != 0) {
            LogMessage(std::string("PGXFileUtils::GetFileFromCurrentLocaleUIFolder() failed to get \"") + name +
                       "\" file in KVRNWallArtItemData::SetLocalizedDimensionsCentimeters().");
            // One missing or unreadable file fails the whole step. Items keep the texts already
            // set from the files before it, but the manager stays invalid.
            return false;
        }
        if (PGXFileUtils::LoadTabDelLocalizationsFromUTF8File(file, texts, nullptr) != 0) {
            LogMessage(std::string("PGXFileUtils::LoadTabDelLocalizationsFromUTF8File() failed to load data from the \"") +
                       name + "\" file KVRNWallArtItemData::SetLocalizedDimensionsCentimeters().");
            return false;
        }
        for (auto& item : fItems) {
            auto it = texts.find(item->GetSizeCode());
            ((*item).*set)(it == texts.end() ? WideString() : it->second);
        }
    }
    return true;
}
