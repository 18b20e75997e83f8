/*
 * Holds the order panel's price state: five fixed currencies, a quantity drop-down filled from
 * volume discounts, and one price text per currency. SetPriceText is the entry point. It compares
 * the product selections with the ones priced last; when they differ, FetchPrices gets base prices
 * and Compose builds the display texts with the chosen quantity's discount, filling a code-to-text
 * cache. A change of currency or quantity alone is recomposed from the base prices already held.
 * The chosen currency is kept in the prefs file under "CurrencyLocale", with USD as fallback, and
 * InitializeDialogFields resets everything so the next SetPriceText fetches again.
 */
#include "book/dialog/PGXProjectPrices.h"

#include <cmath>

#include "book/data/IPGXBookData.h"
#include "book/data/PGXBookDataEnv.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXFileUtils.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/foundation/PGXPriceGrabber.h"
#include "host/IPMUnknown.h"

namespace {

using W = PGXPriceWidgets;

const char kEmDash[] = "\xE2\x80\x94";
// A page count equal to kNotANumber counts as unset, and SetPriceText treats the settings as
// incomplete.
constexpr int32 kNotANumber = 0x7FFFFFFF;

// The five currencies of the drop-down, in its order, with the keys of their names.
const std::pair<const char*, const char*> kCurrencies[] = {
    {"AUD", "0x16f100kProjectDialogAUDollarKey"}, {"CAD", "0x16f100kProjectDialogCanDollarKey"},
    {"EUR", "0x16f100kProjectDialogEuroKey"},     {"GBP", "0x16f100kProjectDialogBritPoundKey"},
    {"USD", "0x16f100kProjectDialogUSDollarKey"},
};

// Layflat books take the photo books' discounts and prices.
std::string KindKey(const std::string& kind) { return kind == "layflat" ? "photo" : kind; }

// Wraps UTF-8 text that is shown as it is, without translation.
PMString NotTranslated(const std::string& utf8) {
    PMString s;
    s.SetUTF8String(utf8);
    s.SetTranslatable(false);
    return s;
}

// Wraps a string key that is marked for translation.
PMString Translatable(const std::string& key) {
    PMString s(key.c_str());
    s.SetTranslatable(true);
    return s;
}

// code is cleared first, so a failed read leaves it empty; returns true only when the prefs file
// yields a value.
bool ReadCurrencyPreference(std::string& code) {
    code.clear();
    return PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", code) == 0;
}

void WriteCurrencyPreference(const std::string& code) { PGXFileUtils::SetDataInPrefsFile("CurrencyLocale", code); }

// A price as the service writes it: digits with "." or "," as marks, at least one digit.
bool IsPriceText(const std::string& text) {
    // Signs, spaces and letters fail: "12.50" and "1,234" pass, while "-3", "." and "" fail.
    bool digit = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c != '.' && c != ',') {
            return false;
        }
    }
    return digit;
}

}  // namespace

// Builds the code list in drop-down order, the code-to-index map (AUD 0 through USD 4) and each
// code's name key, so list indexes and codes convert both ways.
PGXProjectPrices::PGXProjectPrices() {
    for (int32 i = 0; i < static_cast<int32>(std::size(kCurrencies)); ++i) {
        const auto& [code, key] = kCurrencies[i];
        fCurrencyCodes.push_back(code);
        fCurrencyIndexes[code] = i;
        fCurrencyNameKeys[code] = Translatable(key);
    }
}

void PGXProjectPrices::InitializeDialogFields(PGXPriceWidgets& w) {
    // Setting the remembered selections to -1 makes any real selection differ, so the next
    // SetPriceText fetches.
    fPriceCoverIndex = fPriceSizeIndex = fPricePaperIndex = fPricePageCount = -1;
    fPricesValid = false;
    SetPriceLocalesDropDownToLocaleNames(w);
    fLastQuantityIndex = 0;
    fComposedCurrency.clear();
    fBasePrices.clear();
    fPriceTexts.clear();
    fCurrencySymbols.clear();
    fCachedPriceCodes.clear();
    fCachedPriceTexts.clear();
    // The quantity list starts as the placeholder; whatever it was filled for before is gone.
    fLastVolCurrency.clear();
    fLastVolBookKind.clear();
    // The placeholder is added without notification.
    if (w.Has(W::kQuantityList)) PutUpQuantityPlaceholder(w, false);
}

void PGXProjectPrices::SetPriceLocalesDropDownToLocaleNames(PGXPriceWidgets& w) {
    // Refills the currency list and selects the stored preference without notification; a missing
    // or unsupported preference selects USD.
    if (!w.Has(W::kCurrencyList)) return;
    w.ClearList(W::kCurrencyList, false);
    for (const std::string& code : fCurrencyCodes) w.AddEntry(W::kCurrencyList, fCurrencyNameKeys[code], false);
    std::string code;
    if (!ReadCurrencyPreference(code)) {
        LogMessage("Could not get currency locale in PGXProjectDialogController::SetPriceLocalesDropDownToLocaleNames(). "
                   "Using 'USD'.");
        code = "USD";
    }
    if (fCurrencyIndexes.find(code) == fCurrencyIndexes.end()) {
        LogMessage("Unsupported currency locale found: " + code +
                   " [PGXProjectDialogController::SetPriceLocalesDropDownToLocaleNames]");
        code = "USD";
    }
    w.Select(W::kCurrencyList, fCurrencyIndexes[code], false);
}

// Leaves one disabled entry selected at index 0; notifyAdd only decides whether adding it
// notifies.
void PGXProjectPrices::PutUpQuantityPlaceholder(PGXPriceWidgets& w, bool notifyAdd) {
    w.ClearList(W::kQuantityList, false);
    w.AddEntry(W::kQuantityList, NotTranslated(kEmDash), notifyAdd);
    w.Select(W::kQuantityList, 0, false);
    w.EnableEntry(W::kQuantityList, 0, false);
}

int32 PGXProjectPrices::SetPriceQuantityDiscountsDropDown(PGXPriceWidgets& w, const std::string& currency,
                                                          const std::string& bookKind, int32 storedQuantity) {
    // The list is refilled only when the currency or the kind key changes, so switching between
    // layflat and photo keeps it. Returns 0 when no refill is needed or the fill succeeded, and 1
    // when the list could not be filled.
    const std::string kind = KindKey(bookKind);
    if (currency == fLastVolCurrency && kind == fLastVolBookKind) return 0;
    fLastVolCurrency = currency;
    fLastVolBookKind = kind;
    if (!w.Has(W::kQuantityList)) return 1;
    w.ClearList(W::kQuantityList, false);
    if (!fVolPrices.IsValid()) {
        LogMessage("fVolPrices is not valid in PGXProjectDialogController::SetPriceQuantityDiscountsDropDown()");
        return 1;
    }
    const int32 n = fVolPrices.GetNumDiscounts(currency, kind);
    // -1 means no volume pricing for this currency and kind; an empty kind is not logged, and the
    // placeholder is added with notification.
    if (n == -1) {
        if (!kind.empty()) {
            LogMessage("Volume pricing is not availble for [" + currency + "][" + kind +
                       "] in PGXProjectDialogController::SetPriceQuantityDiscountsDropDown().");
        }
        PutUpQuantityPlaceholder(w, true);
        return 1;
    }
    // No discounts leaves the list empty and counts as success.
    if (n == 0) return 0;
    for (int32 i = 0; i < n; ++i) {
        PGXVolumeDiscount row;
        if (fVolPrices.GetDiscountInfoByIndex(currency, kind, i, row) != 0) {
            LogMessage("fVolPrices.GetDiscountInfoByIndex failed in "
                       "PGXProjectDialogController::SetPriceQuantityDiscountsDropDown()");
            // Selected without notification: a notified selection would store entry 0's
            // quantity in the project.
            PutUpQuantityPlaceholder(w, false);
            return 1;
        }
        PMString label = row.label;
        label.SetTranslatable(false);
        w.AddEntry(W::kQuantityList, label, false);
    }
    // The project keeps its quantity: the refill shows it and tells nobody.
    int32 entry = 0;
    // A negative stored quantity, or one that finds no row, keeps entry 0.
    if (storedQuantity >= 0) {
        const int32 row = fVolPrices.GetIndexByQuantity(currency, kind, storedQuantity);
        if (row >= 0 && row < n - 1) entry = row;
    }
    w.Select(W::kQuantityList, entry, false);
    return 0;
}

void PGXProjectPrices::SetQuantityDropDown(PGXPriceWidgets& w, const std::string& currency,
                                           const std::string& bookKind, uint32 quantity) {
    if (!w.Has(W::kQuantityList)) return;
    // An empty book kind or a quantity without a row replaces the list with the placeholder,
    // clearing it with notification. Otherwise the entries stay as
    // SetPriceQuantityDiscountsDropDown filled them, and only the selection moves.
    const int32 row = bookKind.empty() ? -1 : GetVolumePriceIndexByQuantity(currency, bookKind, quantity);
    if (row < 0) {
        w.ClearList(W::kQuantityList, true);
        w.AddEntry(W::kQuantityList, NotTranslated(kEmDash), false);
        w.Select(W::kQuantityList, 0, false);
        w.EnableEntry(W::kQuantityList, 0, false);
        return;
    }
    const int32 count = w.EntryCount(W::kQuantityList);
    if (count > 0) w.Select(W::kQuantityList, row < count - 1 ? row : 0, false);
}

std::string PGXProjectPrices::GetCurrencyLocaleByIndex(int32 index) const {
    // An index that EntryAtPosition finds no entry for gives an empty code.
    const std::string* code = pgx::EntryAtPosition(fCurrencyCodes, index, 0);
    return code ? *code : std::string();
}

int32 PGXProjectPrices::GetCurrencyIndex(const std::string& code) const {
    auto it = fCurrencyIndexes.find(code);
    // Returns -1 for any code outside the five currencies.
    return it == fCurrencyIndexes.end() ? -1 : it->second;
}

int32 PGXProjectPrices::GetVolumePriceIndexByQuantity(const std::string& currency, const std::string& bookKind,
                                                      uint32 quantity) const {
    // The kind goes through KindKey, so layflat looks up photo rows; the quantity is cast to
    // int32.
    return fVolPrices.GetIndexByQuantity(currency, KindKey(bookKind), static_cast<int32>(quantity));
}

int32 PGXProjectPrices::GetVolumePriceQuantityByIndex(const std::string& currency, const std::string& bookKind,
                                                      uint32 index) const {
    return fVolPrices.GetQuantityByIndex(currency, KindKey(bookKind), static_cast<int32>(index));
}

PMString PGXProjectPrices::CachedPriceText(const std::string& code) const {
    // Searches the parallel code and text vectors in step, bounded by the shorter one; a code
    // without cached text gives empty, untranslated text.
    for (size_t i = 0; i < fCachedPriceCodes.size() && i < fCachedPriceTexts.size(); ++i)
        if (fCachedPriceCodes[i] == code) return fCachedPriceTexts[i];
    return NotTranslated("");
}

std::string PGXProjectPrices::SelectedCurrency(PGXPriceWidgets& w) const {
    const std::string code = GetCurrencyLocaleByIndex(w.Selected(W::kCurrencyList));
    // A selection with no currency code falls back to USD.
    return code.empty() ? std::string("USD") : code;
}

void PGXProjectPrices::SelectCurrency(PGXPriceWidgets& w, const std::string& code) {
    const int32 index = GetCurrencyIndex(code);
    // An unknown code or an index that is already selected leaves the list untouched; selecting
    // does not notify.
    if (index >= 0 && w.Selected(W::kCurrencyList) != index) w.Select(W::kCurrencyList, index, false);
}

void PGXProjectPrices::EnableOrderWidgets(PGXPriceWidgets& w, bool enable) {
    for (W::Widget x : {W::kPriceText, W::kPriceLabel, W::kCurrencyList, W::kQuantityLabel, W::kQuantityList})
        w.Enable(x, enable);
}

void PGXProjectPrices::ShowError(PGXPriceWidgets& w) {
    // Nothing of an earlier configuration is shown or kept as if it were current.
    fPricesValid = false;
    fPriceTexts.clear();
    fCurrencySymbols.clear();
    fBasePrices.clear();
    fCachedPriceCodes.clear();
    fCachedPriceTexts.clear();
    // Shows "--" and leaves the order widgets enabled.
    w.SetPriceText(NotTranslated("--"));
    EnableOrderWidgets(w, true);
}

void PGXProjectPrices::SetPriceText(PGXPriceWidgets& w, const PGXPriceSelections& sel, const std::string& currency,
                                    const std::string& bookKind) {
    const std::string kind = KindKey(bookKind);
    // Prices count as valid only while texts exist.
    if (fPriceTexts.empty()) fPricesValid = false;
    const bool logoPageChosen = sel.logoPageType != "none";
    if (!w.Has(W::kCurrencyList) || !w.Has(W::kQuantityList)) return;

    // Any change of size, paper, cover, page count or logo-page choice since the last pricing
    // makes the prices invalid.
    const bool changed = sel.sizeIndex != fPriceSizeIndex || sel.paperIndex != fPricePaperIndex ||
                         sel.coverIndex != fPriceCoverIndex || sel.pageCount != fPricePageCount ||
                         logoPageChosen != fPriceLogoPageChosen;
    if (changed) fPricesValid = false;

    // A new currency or quantity alone is answered from the prices at hand, without a request.
    bool recomposeOnly = false;
    // With valid prices, the selected currency is written to the prefs when it differs from the
    // stored one, and its cached text is shown at once.
    if (fPricesValid) {
        const std::string code = SelectedCurrency(w);
        std::string pref;
        if (!ReadCurrencyPreference(pref)) pref = "USD";
        if (pref != code) WriteCurrencyPreference(code);
        if (code != fComposedCurrency) recomposeOnly = true;
        if (w.Selected(W::kQuantityList) != fLastQuantityIndex) recomposeOnly = true;
        w.SetPriceText(CachedPriceText(code));
    }

    if (!w.Has(W::kPriceText) || !w.Has(W::kPriceLabel) || !w.Has(W::kQuantityLabel)) return;
    w.Enable(W::kCurrencyList, true);
    w.Enable(W::kQuantityList, true);
    // The price label is enabled only when some price text is showing.
    if (!w.GetPriceText().empty()) {
        w.Enable(W::kPriceLabel, true);
        w.Show(W::kPriceText);
    }

    // Stored before the completeness check, so the next call also compares against an incomplete
    // configuration.
    fPriceSizeIndex = sel.sizeIndex;
    fPricePaperIndex = sel.paperIndex;
    fPriceCoverIndex = sel.coverIndex;
    fPricePageCount = sel.pageCount;
    fPriceLogoPageChosen = logoPageChosen;

    // Entry 0 of the size, paper and cover lists counts as no choice; FetchPrices maps list entry
    // i to code index i-1.
    if (sel.sizeIndex <= 0 || sel.paperIndex <= 0 || sel.coverIndex <= 0 || sel.pageCount == kNotANumber) {
        w.SetPriceText(Translatable("0x16f100kBookSettingsIncomplete"));
        EnableOrderWidgets(w, false);
        return;
    }

    std::string requestType, paper, cover, pages;
    // recomposeOnly skips the request and reuses fBasePrices; a failed fetch clears everything and
    // shows the error text.
    if (!recomposeOnly && !FetchPrices(sel, requestType, paper, cover, pages)) {
        ShowError(w);
        return;
    }
    Compose(w, currency, kind, requestType, paper, cover, pages);
}

// Writes the selected currency to the prefs when it differs from the stored one or the stored one
// cannot be read; a selection with no code writes nothing.
void PGXProjectPrices::StoreChosenCurrency(PGXPriceWidgets& w) {
    if (!w.Has(W::kCurrencyList)) return;
    const std::string code = GetCurrencyLocaleByIndex(w.Selected(W::kCurrencyList));
    if (code.empty()) return;
    std::string pref;
    if (!ReadCurrencyPreference(pref) || pref != code) WriteCurrencyPreference(code);
}

bool PGXProjectPrices::FetchPrices(const PGXPriceSelections& sel, std::string& requestType, std::string& paper,
                                   std::string& cover, std::string& pages) {
    // The book data comes from the injected source when one is set, otherwise from the session.
    InterfacePtr<IPGXBookData> bookData(fBookDataSource ? fBookDataSource() : PGXBookDataEnv::QuerySessionBookData());
    if (!bookData) return false;
    fPriceTexts.clear();
    fCurrencySymbols.clear();
    WideString sizeW, paperW, coverW;
    // Size is found by its localized name (kind 1); paper (kind 2) and cover (kind 0) by their
    // list entry minus one. Any lookup failure ends the fetch before a request is made.
    if (bookData->GetCodeFromLocalizedName(sel.sizeName, 1, sizeW) != 0 ||
        bookData->GetCodeByIndex(static_cast<uint64>(sel.paperIndex - 1), 2, paperW) != 0 ||
        bookData->GetCodeByIndex(static_cast<uint64>(sel.coverIndex - 1), 0, coverW) != 0) {
        return false;
    }
    const std::string size = sizeW.GetUTF8String();
    paper = paperW.GetUTF8String();
    cover = coverW.GetUTF8String();
    uint32 userMod = 0, mfgMod = 0;
    // With a manufacturing modulus of 4, 24 pages pass, while 26 pages or a negative count fail
    // without a request.
    bookData->GetPageCountModVals(&sizeW, &paperW, &coverW, userMod, mfgMod);
    pages = std::to_string(sel.pageCount);
    // A modulus of 0 means the product has no multiple rule.
    if (mfgMod > 0 && (sel.pageCount < 0 || static_cast<uint32>(sel.pageCount) % mfgMod != 0)) return false;

    fBasePrices.clear();
    const size_t percent = size.find('%');
    // The request type is the size code after its first '%', or the whole code when it has none.
    requestType = percent == std::string::npos ? size : size.substr(percent + 1);
    std::string linen, endsheet;
    // Trade books add fixed linen and endsheet options for image-wrap and dust-jacket covers; all
    // other books send both empty.
    if (bookData->GetBookTypeValue(sizeW).GetUTF8String() == "trade") {
        if (cover == "imagewrap") {
            endsheet = "standard_white_endsheet";
        } else if (cover == "dustjacket") {
            linen = "standard_grey_linen_covering";
            endsheet = "standard_white_endsheet";
        }
    }
    const bool logoPageChosen = sel.logoPageType != "none";
    // An injected fetcher takes the price grabber's place; either one fills fPriceTexts and
    // fCurrencySymbols by currency code.
    const int32 rc = fFetcher ? fFetcher(requestType, paper, cover, pages, linen, endsheet, logoPageChosen,
                                         fPriceTexts, fCurrencySymbols)
                              : PGXPriceGrabber().GetPrices(requestType, paper, cover, pages, linen, endsheet,
                                                            logoPageChosen, fPriceTexts, fCurrencySymbols);
    if (rc != 0) return false;
    // Every text must be price text that converts to a finite, non-negative number, which is
    // stored as that currency's base price.
    for (const auto& [code, value] : fPriceTexts) {
        const double v = IsPriceText(value) ? PGXBookDataEnv::GetDoubleFromString(value) : -1.0;
        // A value that is no price makes the reply unusable as a whole.
        if (!std::isfinite(v) || v < 0.0) {
            LogMessage("Price value \"" + value + "\" for " + code + " is not a price in PGXProjectDialogController::SetPriceText().");
            return false;
        }
        fBasePrices[code] = v;
    }
    return true;
}

void PGXProjectPrices::Compose(PGXPriceWidgets& w, const std::string& currency, const std::string& kind,
                               const std::string& requestType, const std::string& paper, const std::string& cover,
                               const std::string& pages) {
    const std::string each = PGXBookDataEnv::Translate("0x16f100kPriceEachSuffix");
    const std::string vat = PGXBookDataEnv::Translate("0x16f100kPriceExcludingVAT");
    // The quantity and currency used here are remembered so that SetPriceText can recognise a
    // change of currency or quantity alone.
    const int32 quantityIndex = w.Selected(W::kQuantityList);
    fLastQuantityIndex = quantityIndex;
    fComposedCurrency = currency;
    for (auto& [code, text] : fPriceTexts) {
        PMString discounted;
        std::string amount;
        // Each currency's base price gets the selected quantity row's discount. With symbol "$",
        // amount "9.50", suffix E and note V, the text is "$9.50 E V". A failed discount puts
        // "Error!" into that currency's text only.
        if (fVolPrices.GetDiscountedPriceStringByIndex(currency, kind, quantityIndex, fBasePrices[code], discounted) != 0) {
            LogMessage("GetDiscountedPriceStringByIndex() failed in PGXProjectDialogController::SetPriceText().");
            amount = "Error!";
        } else {
            amount = discounted.GetUTF8String();
        }
        text = fCurrencySymbols[code] + amount + " " + each + " " + vat;
    }
    // The cache is rebuilt from the new texts in the map's code order.
    fPricesValid = !fPriceTexts.empty();
    fCachedPriceCodes.clear();
    fCachedPriceTexts.clear();
    for (const auto& [code, text] : fPriceTexts) {
        fCachedPriceCodes.push_back(code);
        fCachedPriceTexts.push_back(NotTranslated(text));
    }

    std::string pref;
    if (!ReadCurrencyPreference(pref)) {
        LogMessage("Could not get currency locale in PGXProjectDialogController::SetPriceText(). Using 'USD'.");
        pref = "USD";
    }
    // An empty reply shows empty text; otherwise a stored currency that is missing from the reply
    // is replaced by USD and written back.
    if (fPriceTexts.empty()) {
        LogMessage("No prices found for: " + requestType + ", " + paper + ", " + cover + ", " + pages +
                   " [PGXProjectDialogController::SetPriceText]");
        w.SetPriceText(NotTranslated(""));
    } else {
        if (fPriceTexts.find(pref) == fPriceTexts.end()) {
            LogMessage("Unsupported currency locale found: " + pref + " [PGXProjectDialogController::SetPriceText]");
            pref = "USD";
            WriteCurrencyPreference(pref);
        }
        // The drop-down names the currency whose price is shown.
        SelectCurrency(w, pref);
        w.SetPriceText(CachedPriceText(pref));
    }
    w.Show(W::kPriceText);
    EnableOrderWidgets(w, true);
}
