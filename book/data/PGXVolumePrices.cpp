/*
 * Builds quantity-discount rows for each currency and book kind and answers index and quantity
 * lookups over them. LoadVolumePrices first gives each currency in Currencies() default rows for
 * the magazine, photo and trade kinds. When the cached XML has a VolumePrices root, it replaces a
 * kind's rows with those that BuildRows derives from its Discount elements. The query methods all
 * go through RowsOf, which maps layflat onto photo.
 */
#include "book/data/PGXVolumePrices.h"

#include <tinyxml.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "book/data/PGXBookDataEnv.h"

namespace {
const char kEnDash[] = "\xE2\x80\x93";
const char kEmDash[] = "\xE2\x80\x94";

std::string KindKey(const std::string& kind) { return kind == "layflat" ? "photo" : kind; }

// Null or empty text gives fallback, text that strtol cannot read gives 0, and values outside the
// int32 range are clamped to its ends.
int32 ParseWhole(const char* text, int32 fallback) {
    if (!text || !*text) return fallback;
    const long v = std::strtol(text, nullptr, 10);
    if (v > 0x7FFFFFFFL) return 0x7FFFFFFF;
    if (v < -0x7FFFFFFFL - 1) return -0x7FFFFFFF - 1;
    return static_cast<int32>(v);
}

PMString Label(const std::string& utf8) {
    PMString s;
    s.SetUTF8String(utf8);
    s.SetTranslatable(false);
    return s;
}
}  // namespace

const std::vector<std::string>& PGXVolumePrices::Currencies() {
    static const std::vector<std::string> currencies = {"USD", "AUD", "CAD", "EUR", "GBP"};
    return currencies;
}

PGXVolumePrices::PGXVolumePrices() {
    if (LoadVolumePrices() == 0) fIsValid = 1;
}

PGXVolumePrices::~PGXVolumePrices() = default;

// Each currency and kind gets the same list: one row with the default fields (min 1, max -1,
// factor 1.0), then a contact row when secondLabel is non-empty.
void PGXVolumePrices::LoadDefaultVolumePrices(const PMString& firstLabel, const PMString& secondLabel) {
    fDiscounts.clear();
    Rows rows{PGXVolumeDiscount(firstLabel)};
    if (!secondLabel.empty()) {
        PGXVolumeDiscount second(secondLabel);
        second.isContactRow = true;
        rows.push_back(second);
    }
    for (const std::string& currency : Currencies())
        for (const char* kind : {"magazine", "photo", "trade"}) fDiscounts[currency][kind] = rows;
}

int32 PGXVolumePrices::LoadVolumePrices() {
    using namespace PGXBookDataEnv;
    fBooks = Translate("0x16f100kBooks");
    fBasePrice = Translate("0x16f100kBasePrice");
    fSite = Translate("0x16f100kTolvaURLNoWWWLowercase");

    // This is used when no usable root exists: one kEmDash row per currency and kind, and no
    // contact row.
    auto defaultsWithoutRoot = [this] {
        LoadDefaultVolumePrices(Label(kEmDash), PMString());
        return 0;
    };

    IDFile file;
    std::error_code ec;
    if (!GetCachedVolumePricesFile(file) || !std::filesystem::exists(file.GetPath(), ec)) {
        Log("Could not find cached volume prices file. Using default data.");
        return defaultsWithoutRoot();
    }
    fXMLDoc = std::make_unique<TiXmlDocument>();
    std::string error;
    if (!LoadXMLFile(file, *fXMLDoc, error)) {
        Log("XML load error in PGXVolumePrices::LoadVolumePrices(), using default data. Error: \"" + error + "\".");
        return defaultsWithoutRoot();
    }
    const TiXmlElement* root = fXMLDoc->FirstChildElement("VolumePrices");
    if (!root) {
        Log("Didn't find the first child node named <VolumePrices> in volume discounts XML file. "
            "[PGXVolumePrices::LoadVolumePrices]");
        return defaultsWithoutRoot();
    }

    // With a root present, the defaults get a two-row list first, so a currency or kind missing
    // from the XML, or one whose rows come out empty, keeps this base and contact pair.
    LoadDefaultVolumePrices(Label(std::string("1") + kEnDash + "99 " + fBooks + " " + kEmDash + " " + fBasePrice),
                            Label("100+ " + fBooks + " " + kEmDash + " " + fSite));
    static const std::pair<const char*, const char*> kinds[] = {
        {"MagazinePriceDiscounts", "magazine"}, {"PhotoPriceDiscounts", "photo"}, {"TradePriceDiscounts", "trade"}};
    for (const std::string& currency : Currencies()) {
        const TiXmlElement* c = root->FirstChildElement(currency.c_str());
        if (!c) continue;
        for (const auto& [element, key] : kinds) {
            const TiXmlElement* k = c->FirstChildElement(element);
            if (!k) continue;
            Rows rows = BuildRows(*k, key);
            if (!rows.empty()) fDiscounts[currency][key] = std::move(rows);
        }
    }
    return 0;
}

PGXVolumePrices::Rows PGXVolumePrices::BuildRows(const TiXmlElement& kindElement, const std::string& kindKey) const {
    // A missing contactUnits gives 100; this value sets where the final contact row begins.
    const int32 contact = ParseWhole(kindElement.Attribute("contactUnits"), 100);
    const std::string tail = " " + fBooks + " " + kEmDash + " ";
    Rows rows;
    std::vector<const TiXmlElement*> discounts;
    for (const TiXmlElement* d = kindElement.FirstChildElement("Discount"); d; d = d->NextSiblingElement("Discount"))
        discounts.push_back(d);
    bool first = true;
    for (size_t i = 0; i < discounts.size(); ++i) {
        const TiXmlElement* d = discounts[i];
        const char* minText = d->Attribute("minUnits");
        const char* maxText = d->Attribute("maxUnits");
        const char* percentText = d->Attribute("percent");
        // A Discount missing any of the three attributes discards the whole element, so the kind
        // keeps its defaults.
        if (!minText || !maxText || !percentText) return {};
        const std::string percent = percentText;
        double factor = 0.0;
        // An empty percent leaves factor at 0, the same as 100%. A value outside 0–100 skips only
        // that Discount, and because first is not cleared, the next kept Discount can still
        // produce the base row.
        if (!percent.empty()) {
            const double p = PGXBookDataEnv::GetDoubleFromString(percent);
            if (!std::isfinite(p) || p < 0.0 || p > 100.0) {
                PGXBookDataEnv::Log("Discount percent \"" + percent + "\" outside 0-100 dropped for " + kindKey +
                                    " in PGXVolumePrices::LoadVolumePrices().");
                continue;
            }
            factor = 1.0 - p / 100.0;
        }
        const int32 minUnits = ParseWhole(minText, 0);
        const int32 maxUnits = ParseWhole(maxText, 0);
        // A full-price base row fills the gap before the first discount: minUnits 10 gives a row
        // covering 1 to 9, and minUnits 2 gives a row labeled just "1".
        if (first && minUnits >= 2) {
            PGXVolumeDiscount base(Label("1" + (minUnits > 2 ? kEnDash + std::to_string(minUnits - 1) : std::string()) +
                                         tail + fBasePrice));
            base.minUnits = 1;
            base.maxUnits = minUnits - 1;
            base.priceFactor = 1.0;
            base.bookKind = Label(kindKey);
            rows.push_back(base);
        }
        first = false;
        std::string label = std::to_string(minUnits);
        // Worked case, contact 100, Discounts 10–24 at 5% and 25–49 at 10%: the rows are 1–9 base
        // (factor 1) and 10–24 (0.95). The last Discount is labeled 25 to 99, because 25 is below
        // 99, while its maxUnits stays 49 (0.9). The contact row from 100 follows.
        if (i + 1 < discounts.size()) {
            label += kEnDash + std::to_string(maxUnits);
        } else if (static_cast<uint32>(minUnits) >= static_cast<uint32>(contact - 1)) {
            label += "+";
        } else {
            label += kEnDash + std::to_string(contact - 1);
        }
        PGXVolumeDiscount row(Label(label + tail + percent + "%"));
        row.minUnits = minUnits;
        row.maxUnits = maxUnits;
        row.priceFactor = factor;
        row.bookKind = Label(kindKey);
        rows.push_back(row);
    }
    if (rows.empty()) return rows;
    // The contact row starts at contact, has no maximum (-1) and repeats the last row's factor;
    // its isContactRow stays false.
    PGXVolumeDiscount contactRow(Label(std::to_string(contact) + "+" + tail + fSite));
    contactRow.minUnits = contact;
    contactRow.maxUnits = -1;
    contactRow.priceFactor = rows.back().priceFactor;
    contactRow.bookKind = Label(kindKey);
    rows.push_back(contactRow);
    return rows;
}

const PGXVolumePrices::Rows* PGXVolumePrices::RowsOf(const std::string& currency, const std::string& kind) const {
    auto c = fDiscounts.find(currency);
    if (c == fDiscounts.end()) return nullptr;
    // "layflat" is looked up as "photo". An unknown currency or kind gives nullptr, which the
    // callers turn into false, -1 or 1.
    auto k = c->second.find(KindKey(kind));
    return k == c->second.end() ? nullptr : &k->second;
}

bool PGXVolumePrices::HasDiscounts(const std::string& currency, const std::string& kind) const {
    return RowsOf(currency, kind) != nullptr;
}

int32 PGXVolumePrices::GetNumDiscounts(const std::string& currency, const std::string& kind) const {
    const Rows* rows = RowsOf(currency, kind);
    return rows ? static_cast<int32>(rows->size()) : -1;
}

int32 PGXVolumePrices::GetDiscountInfoByIndex(const std::string& currency, const std::string& kind, int32 index,
                                              PGXVolumeDiscount& row) const {
    // An empty currency or kind fails without logging; other misses log, return 1 and leave row
    // untouched.
    if (currency.empty() || kind.empty()) return 1;
    const Rows* rows = RowsOf(currency, kind);
    if (!rows || index < 0 || static_cast<size_t>(index) >= rows->size()) {
        PGXBookDataEnv::Log("Index is out of range in PGXVolumePrices::GetDiscountInfoByIndex().");
        return 1;
    }
    row = (*rows)[static_cast<size_t>(index)];
    return 0;
}

int32 PGXVolumePrices::GetDiscountedPriceStringByIndex(const std::string& currency, const std::string& kind,
                                                       int32 index, double basePrice, PMString& text) const {
    text.clear();
    PGXVolumeDiscount row;
    if (GetDiscountInfoByIndex(currency, kind, index, row) != 0) return 1;
    // A zero factor returns success with text left empty, so 100% or a blank percent shows no
    // price.
    if (row.priceFactor == 0.0) return 0;
    char buf[64];
    // The amount is formatted with two decimals independent of locale, and then the dot is
    // replaced by the first byte of the monetary mark. For example, factor 0.85 on 20.0 gives
    // "17.00", or "17,00" with a comma mark.
    auto res = std::to_chars(buf, buf + sizeof buf, row.priceFactor * basePrice, std::chars_format::fixed, 2);
    std::string amount = res.ec == std::errc() ? std::string(buf, res.ptr) : std::string("0.00");
    const std::string mark = PGXBookDataEnv::GetMonetaryDecimalPoint();
    if (!mark.empty() && mark[0] != '.') {
        const size_t dot = amount.rfind('.');
        if (dot != std::string::npos) amount.replace(dot, 1, 1, mark[0]);
    }
    text.SetUTF8String(amount);
    text.SetTranslatable(false);
    return 0;
}

int32 PGXVolumePrices::GetIndexByQuantity(const std::string& currency, const std::string& kind,
                                          int32 quantity) const {
    const Rows* rows = RowsOf(currency, kind);
    if (!rows || rows->empty()) {
        PGXBookDataEnv::Log("LoadVolumePrices array is empty in PGXVolumePrices::GetIndexByQuantity().");
        return -1;
    }
    // Returns the row before the first row whose minUnits exceeds quantity. With rows starting at
    // 1, 10, 25 and 100, quantity 30 gives 2, 5 gives 0 and 150 gives 3. With the two default
    // rows, both starting at 1, any quantity of 1 or more gives 1. The comparison is unsigned.
    for (size_t i = 1; i < rows->size(); ++i)
        if (static_cast<uint32>(quantity) < static_cast<uint32>((*rows)[i].minUnits)) return static_cast<int32>(i - 1);
    return static_cast<int32>(rows->size() - 1);
}

int32 PGXVolumePrices::GetQuantityByIndex(const std::string& currency, const std::string& kind, int32 index) const {
    const Rows* rows = RowsOf(currency, kind);
    if (!rows || rows->empty()) {
        PGXBookDataEnv::Log("LoadVolumePrices array is empty in PGXVolumePrices::GetQuantityByIndex().");
        return -1;
    }
    // An index out of range gives 0 without logging, unlike the -1 returned when no rows exist.
    if (index < 0 || static_cast<size_t>(index) >= rows->size()) return 0;
    return (*rows)[static_cast<size_t>(index)].minUnits;
}
