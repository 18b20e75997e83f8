// The price state of the project dialog's controller and what it does with the order group:
// the currency drop-down and its preference, the quantity drop-down from the quantity-discount
// tables, the price request and the composed price text with its caches. The controller holds
// one and hands it the order group's widgets and the dialog's current selections.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "book/data/PGXVolumePrices.h"
#include "book/dialog/PGXPriceWidgets.h"
#include "host/HostTypes.h"
#include "host/PMString.h"

class IPGXBookData;

// The product selections of the dialog that a price belongs to.
struct PGXPriceSelections {
    int32 sizeIndex = 0;              // entry 0 is the prompt ("no choice")
    int32 paperIndex = 0;
    int32 coverIndex = 0;
    int32 pageCount = 0x7FFFFFFF;     // 2147483647 when the page-count box holds no number
    std::string logoPageType = "none";
    PMString sizeName;                // the text of the selected size entry
};

class PGXProjectPrices {
public:
    using PriceMap = std::map<std::string, std::string>;
    // The price request (PGXPriceGrabber::GetPrices unless replaced).
    using Fetcher = std::function<int32(const std::string& bookType, const std::string& paper,
                                        const std::string& cover, const std::string& pages,
                                        const std::string& linen, const std::string& endsheet,
                                        bool logoPageChosen, PriceMap& prices, PriceMap& symbols)>;
    // The session's book data (with a reference) unless replaced.
    using BookDataSource = std::function<IPGXBookData*()>;

    PGXProjectPrices();  // reads the quantity-discount tables
    PGXProjectPrices(const PGXProjectPrices&) = delete;
    PGXProjectPrices& operator=(const PGXProjectPrices&) = delete;

    void SetFetcher(Fetcher fetcher) { fFetcher = std::move(fetcher); }
    void SetBookDataSource(BookDataSource source) { fBookDataSource = std::move(source); }

    // The dialog opens: the snapshot and caches are reset, the currency list refilled and
    // selected from the preference, the quantity list shows its placeholder.
    void InitializeDialogFields(PGXPriceWidgets& w);

    void SetPriceLocalesDropDownToLocaleNames(PGXPriceWidgets& w);
    // Refills the quantity list for a currency and book kind (unchanged when both are the
    // ones it was last filled for). The refill notifies nobody; it shows the row of
    // storedQuantity when a project's quantity is given and its row is not the large-order
    // row, else entry 0. 0 when filled or unchanged, 1 when filling failed.
    int32 SetPriceQuantityDiscountsDropDown(PGXPriceWidgets& w, const std::string& currency,
                                            const std::string& bookKind, int32 storedQuantity = -1);
    void SetPriceText(PGXPriceWidgets& w, const PGXPriceSelections& sel, const std::string& currency,
                      const std::string& bookKind);
    // The user chose a currency: the choice is the preference from now on, whether or not a
    // price is shown, so the next price comes in it.
    void StoreChosenCurrency(PGXPriceWidgets& w);

    // A project was loaded: its stored quantity is shown (without notification) where its row
    // exists and is not the large-order row; entry 0 otherwise; the placeholder when the
    // tables have no row for it.
    void SetQuantityDropDown(PGXPriceWidgets& w, const std::string& currency, const std::string& bookKind,
                             uint32 quantity);

    std::string GetCurrencyLocaleByIndex(int32 index) const;
    int32 GetCurrencyIndex(const std::string& code) const;  // -1 for none of the five
    int32 GetVolumePriceIndexByQuantity(const std::string& currency, const std::string& bookKind,
                                        uint32 quantity) const;
    int32 GetVolumePriceQuantityByIndex(const std::string& currency, const std::string& bookKind,
                                        uint32 index) const;

    const PGXVolumePrices& VolumePrices() const { return fVolPrices; }
    bool PricesValid() const { return fPricesValid; }

    // The cached text of a currency code; empty when none is cached for it.
    PMString CachedPriceText(const std::string& code) const;

private:
    void PutUpQuantityPlaceholder(PGXPriceWidgets& w, bool notifyAdd);
    void ShowError(PGXPriceWidgets& w);
    void EnableOrderWidgets(PGXPriceWidgets& w, bool enable);
    bool FetchPrices(const PGXPriceSelections& sel, std::string& requestType, std::string& paper,
                     std::string& cover, std::string& pages);
    void Compose(PGXPriceWidgets& w, const std::string& currency, const std::string& kind,
                 const std::string& requestType, const std::string& paper, const std::string& cover,
                 const std::string& pages);
    // The selected currency code: that of the drop-down's entry, "USD" when it has none.
    std::string SelectedCurrency(PGXPriceWidgets& w) const;
    // Selects a currency's entry without notification (the list follows the preference).
    void SelectCurrency(PGXPriceWidgets& w, const std::string& code);

    bool fPriceLogoPageChosen = false;
    int32 fPriceCoverIndex = -1;
    int32 fPriceSizeIndex = -1;
    int32 fPricePaperIndex = -1;
    int32 fPricePageCount = -1;
    bool fPricesValid = false;
    std::vector<std::string> fCachedPriceCodes;
    std::vector<PMString> fCachedPriceTexts;
    PriceMap fPriceTexts;
    PriceMap fCurrencySymbols;
    std::map<std::string, double> fBasePrices;
    std::map<std::string, PMString> fCurrencyNameKeys;
    std::map<std::string, int32> fCurrencyIndexes;
    std::vector<std::string> fCurrencyCodes;
    PGXVolumePrices fVolPrices;
    int32 fLastQuantityIndex = 0;
    // The drop-down's currency the cached texts were last composed for.
    std::string fComposedCurrency;
    std::string fLastVolCurrency;
    std::string fLastVolBookKind;

    Fetcher fFetcher;
    BookDataSource fBookDataSource;
};
