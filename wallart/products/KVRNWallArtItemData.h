// The wall-art product catalogue: one orderable print (a size of a material) with its print
// dimensions, size texts and price text, and the manager that loads all of them from the
// sizes service (cached in "Last Dims.json"), the prices service and the data folder's
// size-text files.
#pragma once

#include <jansson.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/PMString.h"

class KVRNWallArtItemData {
public:
    KVRNWallArtItemData(const json_t* entry, const std::string& productType);

    // False (with why in error) when the entry is not an object with string codes and four
    // numbers of a sane size.
    bool InitFromJSON(const json_t* entry, const std::string& productType, std::string* error = nullptr);
    int32 IsValid() const { return fValid; }

    std::string GetProductType() const { return fProductType; }
    std::string GetSizeCode() const { return fSizeCode; }
    std::string GetMaterialCode() const { return fMaterialCode; }
    int64 GetWidth() const { return fWidth; }
    int64 GetHeight() const { return fHeight; }
    int64 GetBleed() const { return fBleed; }
    int64 GetSafeArea() const { return fSafeArea; }
    int64 GetSortKey() const { return fSortKey; }
    uint32 GetOrientation() const { return fOrientation; }
    WideString GetLocalizedDimensionsInches() const { return fInches; }
    WideString GetLocalizedDimensionsCentimeters() const { return fCentimetres; }
    WideString GetLocalizedDimensionsCombo() const { return fCombo; }
    WideString GetPriceString() const { return fPrice; }

    void SetLocalizedDimensionsInches(const WideString& s) { fInches = s; }
    void SetLocalizedDimensionsCentimeters(const WideString& s) { fCentimetres = s; }
    void SetLocalizedDimensionsCombo(const WideString& s) { fCombo = s; }
    void SetPriceString(const WideString& s) { fPrice = s; }

    // 1 portrait, 3 landscape, 2 square (tested in that order), 0 none.
    static uint32 GetOrientationFromDimensionString(const std::string& sizeCode);
    static bool CompareSortKey(const KVRNWallArtItemData* a, const KVRNWallArtItemData* b) {
        return a->fSortKey < b->fSortKey;
    }

private:
    int32 fValid = 0;
    std::string fProductType, fSizeCode, fMaterialCode;
    WideString fInches, fCentimetres, fCombo, fPrice;
    int64 fWidth = 0, fHeight = 0, fBleed = 0, fSafeArea = 0, fSortKey = 0;
    uint32 fOrientation = 0;
};

// The price text as shown: the decimal mark three bytes from the end ("." or ",") becomes the
// first byte of decimalPoint; nothing else changes (a thousands separator stays as it is).
std::string LocalizePriceDecimalMark(std::string price, const std::string& decimalPoint);

class KVRNWallArtItemDataMgr {
public:
    // Where the catalogue comes from; the plug-in's own by default, tests give their own.
    struct Sources {
        std::function<bool(std::string& dimensionsURL, std::string& pricesURL)> urls;  // false: no session data
        // GET of a URL with seconds as connect and total time-out; empty on any failure.
        std::function<std::string(const std::string& url, int32 seconds)> get;
        std::function<std::string()> decimalPoint;  // the monetary decimal mark
        std::function<void()> cantConnectAlert;
    };
    static void SetSources(const Sources& sources);
    static Sources DefaultSources();

    explicit KVRNWallArtItemDataMgr(const std::string& productType);
    KVRNWallArtItemDataMgr(const KVRNWallArtItemDataMgr&) = delete;
    KVRNWallArtItemDataMgr& operator=(const KVRNWallArtItemDataMgr&) = delete;

    bool IsValid() const { return fValid; }
    // The items of the material, in display order (not owned).
    std::vector<KVRNWallArtItemData*> GetItemsForMaterial(const std::string& materialCode) const;
    KVRNWallArtItemData* GetItemFromMaterialAndSizeCodes(const std::string& materialCode, const std::string& sizeCode) const;
    // The material codes in order of first appearance in the item list.
    std::vector<std::string> GetMaterialCodes() const;
    size_t GetItemCount() const { return fItems.size(); }
    KVRNWallArtItemData* GetNthItem(size_t n) const { return n < fItems.size() ? fItems[n].get() : nullptr; }

    // Prices in the currency (empty: "USD") and locale (empty: the plug-in's); always true.
    // Items the reply does not price show the not-available text.
    bool LoadPricesAndSetAllDataItems(const std::string& currency, const std::string& locale);
    // Sets the price texts of a prices reply; false (nothing changed) when it is no usable reply.
    bool ApplyPricesJSON(const std::string& text);

    // True when text holds a "photo_print_sizes" array with no entry or at least one good one.
    static bool ValidateDimsJSON(const std::string& text, std::string& error);
    // The prices request: the prices URL and the escaped query.
    static std::string BuildPricesRequestURL(const std::string& pricesURL, const std::string& currency,
                                             const std::string& locale);
    // Replaces the items by those of a dimensions text (bad entries skipped with a log line).
    bool CreateItemsFromText(const std::string& text, const std::string& productType);

private:
    int LoadDimensionsAndSaveToFile();
    bool CreateAllDataItems(const std::string& productType);
    std::string GetPriceJSON(const std::string& currency, const std::string& locale);
    bool SetLocalizedDimStringForAllItems();
    void DeleteAllDataItems();
    void SetAllPrices(const WideString& text);

    bool fValid = false;
    std::vector<std::unique_ptr<KVRNWallArtItemData>> fItems;
    std::map<std::string, KVRNWallArtItemData*> fLookup;
};
