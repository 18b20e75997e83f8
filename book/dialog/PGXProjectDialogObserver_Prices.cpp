// The observer's price and script operations: the price follows every accepted change of the
// product, the currency and the quantity; the spine width and cover bounds scripts run for the
// dialog's product.
#include "book/data/IPGXBookData.h"
#include "book/data/ProjectManager.h"
#include "book/dialog/PGXProjectDialog.h"
#include "book/dialog/PGXSpineAndCoverScripts.h"
#include "book/foundation/LogMessage.h"
#include "book/foundation/PGXDialogs.h"
#include "book/foundation/PGXFileUtils.h"

using namespace pgxdlg;

// --- Prices ---------------------------------------------------------------------------------------

void PGXProjectDialogObserver::GetSelectedCurrencyCode(std::string& code) {
    // The code stays empty without a controller. Otherwise it is looked up by the currency
    // drop-down's selected index.
    code.clear();
    if (PGXProjectDialogController* controller = Controller())
        code = controller->GetCurrencyLocaleByIndex(SelectedEntry(kCurrency));
}

void PGXProjectDialogObserver::GetSelectedBookType(std::string& kind) {
    kind.clear();
    // The book type comes from the size drop-down's code. With no size chosen or no book data, it
    // stays empty.
    const std::string size = DropDownCode(kSizeKind, kSize);
    IPGXBookData* bookData = BookData();
    if (!size.empty() && bookData) kind = bookData->GetBookTypeValue(WideString(size)).GetUTF8String();
}

int32 PGXProjectDialogObserver::GetDiscountedPriceIndex(uint32 quantity) {
    std::string currency, kind;
    GetSelectedCurrencyCode(currency);
    GetSelectedBookType(kind);
    PGXProjectDialogController* controller = Controller();
    // Returns -1 without a book type or controller; an empty currency code is still passed on.
    if (kind.empty() || !controller) return -1;
    return controller->GetVolumePriceIndexByQuantity(currency, kind, quantity);
}

int32 PGXProjectDialogObserver::GetQuantityForIndex(uint32 index) {
    std::string currency, kind;
    GetSelectedCurrencyCode(currency);
    GetSelectedBookType(kind);
    PGXProjectDialogController* controller = Controller();
    // Returns 0 in the same cases where GetDiscountedPriceIndex returns -1.
    if (kind.empty() || !controller) return 0;
    return controller->GetVolumePriceQuantityByIndex(currency, kind, index);
}

void PGXProjectDialogObserver::UpdatePriceDisplay() {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    std::string currency, kind;
    GetSelectedCurrencyCode(currency);
    GetSelectedBookType(kind);
    // A refill of the quantity list shows the project's own quantity.
    BookItem* item = SelectedRecord();
    // Without a selected record, -1 is passed as the project's quantity.
    controller->SetPriceQuantityDiscountsDropDown(currency, kind, item ? item->GetOrderQuantity() : -1);
    controller->SetPriceText(currency, kind);
}

void PGXProjectDialogObserver::HandleCurrencyLocaleChanged() {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    // The choice holds also while no price is shown.
    controller->StoreChosenCurrency();
    std::string currency, kind;
    GetSelectedCurrencyCode(currency);
    GetSelectedBookType(kind);
    BookItem* item = SelectedRecord();
    // A failed refill is only logged; UpdatePriceDisplay then refills the list and sets the price
    // text.
    if (controller->SetPriceQuantityDiscountsDropDown(currency, kind, item ? item->GetOrderQuantity() : -1) != 0)
        LogMessage("SetPriceQuantityDiscountsDropDown failed in PGXProjectDialogObserver::HandleCurrencyLocaleChanged()");
    UpdatePriceDisplay();
}

void PGXProjectDialogObserver::HandleQuantityChanged() {
    IControlView* list = Find(kQuantity);
    ProjectManager* pm = nullptr;
    int32 index = -1;
    BookItem* item = SelectedRecord(&pm, &index);
    if (!list || !item || GetSelectedProjectIndex() < 0 || !BookData()) return;
    const int32 entry = SelectedEntry(kQuantity);
    // With no entry selected the quantity is 0, and the handler stops without storing anything.
    const int32 quantity = entry < 0 ? 0 : GetQuantityForIndex(static_cast<uint32>(entry));
    if (quantity <= 0) return;
    // The quantity is stored as text that std::stoi reads back into the record.
    CommitRecord("the quantity", [](BookItem& b, const std::string& v) { b.SetOrderQuantity(std::stoi(v)); },
                 std::to_string(quantity));
    UpdatePriceDisplay();
    InterfacePtr<IStringListControlData> entries(list, host::kStringListControlDataIID);
    const int32 count = entries ? entries->Length() : 0;
    // Choosing the last entry, when it is not also the first, offers the large-order page. An
    // alert answer of 0 opens the configured URL, or else the book data's generic URL.
    if (entry != 0 && entry == count - 1 && PGXDialogs::DoVisitLargeOrderWebpageAlert() == 0) {
        std::string url = PGXFileUtils::GetLargeOrderServicesURL();
        if (url.empty()) {
            if (IPGXBookData* bookData = BookData()) url = bookData->GetGenericURL();
        }
        if (!url.empty()) PGXFileUtils::OpenURLInBrowser(url);
    }
}

void PGXProjectDialogObserver::SetQuantityDropDown(uint32 quantity) {
    PGXProjectDialogController* controller = Controller();
    if (!controller) return;
    std::string currency, kind;
    GetSelectedCurrencyCode(currency);
    GetSelectedBookType(kind);
    // The controls are re-enabled after the list shows the quantity.
    controller->ShowQuantity(currency, kind, quantity);
    UpdateControlsEnableSettings();
}

// --- Spine width and cover bounds ----------------------------------------------------------------

void PGXProjectDialogObserver::GetSpinePageRange(int32 pageCount, int32& minPages, int32& maxPages,
                                                 double& spineWidth) {
    // These -1 values are kept when there is no book data.
    minPages = maxPages = -1;
    spineWidth = -1.0;
    PGXSpineRequest r;
    r.sizeCode = DropDownCode(kSizeKind, kSize);
    r.paperCode = DropDownCode(kPaperKind, kPaper);
    r.coverCode = DropDownCode(kCoverKind, kCover);
    r.pageCount = pageCount;
    IPGXBookData* bookData = BookData();
    if (!bookData) return;
    const WideString size(r.sizeCode), paper(r.paperCode), cover(r.coverCode);
    // The limits are looked up for the drop-downs' current size, paper and cover codes.
    r.minPageCount = static_cast<uint32>(bookData->GetMinPageCount(&size, &paper, &cover));
    r.maxPageCount = static_cast<uint32>(bookData->GetMaxPageCount(&size, &paper, &cover));
    const PGXSpineRange range = PGXSpineAndCoverScripts::GetSpinePageRange(r);
    minPages = range.minPages;
    maxPages = range.maxPages;
    spineWidth = range.spineWidth;
}

int32 PGXProjectDialogObserver::SetCoverSizeScriptArgs() {
    if (!SelectedRecord()) return 1;
    PGXProjectDialogController* controller = Controller();
    IPGXBookData* bookData = BookData();
    if (!controller || !bookData) return 1;
    PMString size, paper, cover;
    int32 pages = 0;
    // The drop-down values are written into the book data as its current settings, then read back,
    // so the request carries the values the book data stores. Returns 1 without a record,
    // controller or book data.
    controller->GetDropDownSettings(size, paper, pages, cover);
    bookData->SetCurrentBookSettings(0, size, paper, cover, pages);
    PGXCoverRequest r;
    uint32 kind = 0;
    bookData->GetCurrentBookSettings(kind, r.sizeCode, r.paperCode, r.coverCode, r.pageCount);
    r.localeName = PGXFileUtils::GetAppLocaleStr();
    r.version = PGXFileUtils::GetVersionStr(true);
    return PGXSpineAndCoverScripts::SetCoverSizeScriptArgs(r);
}
