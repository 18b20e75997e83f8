// The controller's price operations: the order group's widgets and the dialog's current
// selections go to the price state (PGXProjectPrices), which keeps the caches.
#include "book/dialog/PGXPriceWidgets.h"
#include "book/dialog/PGXProjectDialog.h"

using namespace pgxdlg;

// Combines the raw positions from GetDropDownSelections with the logo setting and the shown size
// name. An invalid page count stays kNoPageCount.
PGXPriceSelections PGXProjectDialogController::GetPriceSelections() {
    PGXPriceSelections s;
    int32 size = 0, paper = 0, count = kNoPageCount, cover = 0;
    GetDropDownSelections(size, paper, count, cover);
    s.sizeIndex = size;
    s.paperIndex = paper;
    s.coverIndex = cover;
    s.pageCount = count;
    s.logoPageType = GetLogoPageTypeSetting();
    PMString sizeName, paperName, coverName;
    int32 pages = 0;
    // Only the size name is taken from this call; its page count is discarded.
    GetDropDownSettings(sizeName, paperName, pages, coverName);
    s.sizeName = sizeName;
    return s;
}

void PGXProjectDialogController::SetPriceLocalesDropDownToLocaleNames() {
    // A widget wrapper over the current panel is made on every call, while the caches stay in the
    // price state.
    PGXPanelPriceWidgets widgets(Panel(nullptr));
    fPrices.SetPriceLocalesDropDownToLocaleNames(widgets);
}

int32 PGXProjectDialogController::SetPriceQuantityDiscountsDropDown(const std::string& currency,
                                                                     const std::string& bookKind,
                                                                     int32 storedQuantity) {
    PGXPanelPriceWidgets widgets(Panel(nullptr));
    // Whatever index the price state returns for the stored quantity is passed straight back to
    // the caller.
    return fPrices.SetPriceQuantityDiscountsDropDown(widgets, currency, bookKind, storedQuantity);
}

void PGXProjectDialogController::SetPriceText(const std::string& currency, const std::string& bookKind) {
    PGXPanelPriceWidgets widgets(Panel(nullptr));
    // The selections are read at the moment of the call, so the price follows what the dialog
    // shows now.
    fPrices.SetPriceText(widgets, GetPriceSelections(), currency, bookKind);
}

void PGXProjectDialogController::StoreChosenCurrency() {
    PGXPanelPriceWidgets widgets(Panel(nullptr));
    fPrices.StoreChosenCurrency(widgets);
}

void PGXProjectDialogController::ShowQuantity(const std::string& currency, const std::string& bookKind,
                                              uint32 quantity) {
    PGXPanelPriceWidgets widgets(Panel(nullptr));
    fPrices.SetQuantityDropDown(widgets, currency, bookKind, quantity);
}

// The const readers go straight to the price state without touching the panel.
std::string PGXProjectDialogController::GetCurrencyLocaleByIndex(int32 index) const {
    return fPrices.GetCurrencyLocaleByIndex(index);
}

int32 PGXProjectDialogController::GetVolumePriceIndexByQuantity(const std::string& currency,
                                                                const std::string& bookKind, uint32 quantity) const {
    return fPrices.GetVolumePriceIndexByQuantity(currency, bookKind, quantity);
}

int32 PGXProjectDialogController::GetVolumePriceQuantityByIndex(const std::string& currency,
                                                                const std::string& bookKind, uint32 index) const {
    return fPrices.GetVolumePriceQuantityByIndex(currency, bookKind, index);
}
