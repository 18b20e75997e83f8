// Quantity discounts per currency and book kind, from the cached "Last Volume Prices.xml"
// or built-in defaults: the rows of the project dialog's quantity drop-down.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/PMString.h"

class TiXmlDocument;
class TiXmlElement;

struct PGXVolumeDiscount {
    int32 minUnits = 1;
    int32 maxUnits = -1;
    double priceFactor = 1.0;
    bool isContactRow = false;
    PMString bookKind;
    PMString label;

    PGXVolumeDiscount() = default;
    explicit PGXVolumeDiscount(const PMString& l) : label(l) { label.SetTranslatable(false); }
};

class PGXVolumePrices {
public:
    PGXVolumePrices();
    ~PGXVolumePrices();
    PGXVolumePrices(const PGXVolumePrices&) = delete;
    PGXVolumePrices& operator=(const PGXVolumePrices&) = delete;

    bool IsValid() const { return fIsValid != 0; }
    int32 LoadVolumePrices();
    void LoadDefaultVolumePrices(const PMString& firstLabel, const PMString& secondLabel);

    bool HasDiscounts(const std::string& currency, const std::string& kind) const;
    int32 GetNumDiscounts(const std::string& currency, const std::string& kind) const;
    int32 GetDiscountInfoByIndex(const std::string& currency, const std::string& kind, int32 index,
                                 PGXVolumeDiscount& row) const;
    int32 GetDiscountedPriceStringByIndex(const std::string& currency, const std::string& kind, int32 index,
                                          double basePrice, PMString& text) const;
    int32 GetIndexByQuantity(const std::string& currency, const std::string& kind, int32 quantity) const;
    int32 GetQuantityByIndex(const std::string& currency, const std::string& kind, int32 index) const;

    // The currencies read and filled with defaults, in order.
    static const std::vector<std::string>& Currencies();

private:
    using Rows = std::vector<PGXVolumeDiscount>;
    const Rows* RowsOf(const std::string& currency, const std::string& kind) const;
    // The rows of one book-kind element; empty when the element gives none.
    Rows BuildRows(const TiXmlElement& kindElement, const std::string& kindKey) const;

    int32 fIsValid = 0;
    std::map<std::string, std::map<std::string, Rows>> fDiscounts;
    std::unique_ptr<TiXmlDocument> fXMLDoc;
    std::string fBooks, fBasePrice, fSite;
};
