// The wall-art project dialog's controller: filling the product, material, size and currency
// drop-downs, the position-to-code tables behind them, the price text, the title check and the
// selected project kept across openings.
//
// Every position read from a drop-down is checked against its table before it is used: a stale
// position (a list that changed under it) counts as the placeholder.
#include <algorithm>

#include "host/Document.h"
#include "host/Session.h"
#include "shared/dialogs/PGXDialogHelpers.h"
#include "shared/foundation/PGXFoundation.h"
#include "wallart/foundation/PGXFileUtils.h"
#include "wallart/products/IPGXBookData.h"
#include "wallart/products/KVRNWallArtItemData.h"
#include "wallart/products/PGXBooksTreeView.h"
#include "wallart/products/PGXProjectDialogController.h"
#include "wallart/products/PGXProjectDialogObserver.h"

using namespace kvrndlg;

namespace {

// The only product type this dialog handles; every other product code is logged, then either falls
// back to it or is refused.
constexpr char kPhotoPrint[] = "photo_print";

using pgx::DropDown;
using pgx::List;

struct CurrencyRow {
    const char* code;
    const char* key;
};
// Row order sets the currency drop-down positions, with no placeholder row: AUD 0, CAD 1, EUR 2,
// GBP 3, USD 4.
const CurrencyRow kCurrencies[] = {
    {"AUD", "ProjectDialogAUDollarKey"}, {"CAD", "ProjectDialogCanDollarKey"}, {"EUR", "ProjectDialogEuroKey"},
    {"GBP", "ProjectDialogBritPoundKey"}, {"USD", "ProjectDialogUSDollarKey"},
};

// Appends the code in double quotes for log lines, so x becomes "x".
void Quote(std::string& line, const std::string& code) { line += "\"" + code + "\""; }

// The position a drop-down shows, -1 without one.
int32 Selected(IPanelControlData* panel, uint32 id) {
    // Also returns -1 when the panel lacks the drop-down; every position check below treats -1 as
    // not chosen.
    IDropDownListController* dd = DropDown(panel, id);
    return dd ? dd->GetSelected() : -1;
}

}  // namespace

// --- Set-up ------------------------------------------------------------------------------------

void PGXProjectDialogController::InitializeDialogFields(IActiveContext* context) {
    CDialogController::InitializeDialogFields(context);
    // The currency tables are rebuilt before the currency drop-down is filled, because
    // SetPriceLocalesDropDownToLocaleNames reads them.
    fCurrencyNamesArr.clear();
    fCurrencyIndexArr.clear();
    fCurrencyCodesArr.clear();
    int32 position = 0;
    for (const CurrencyRow& row : kCurrencies) {
        fCurrencyNamesArr[row.code] = Key(row.key);
        fCurrencyIndexArr[row.code] = position++;
        fCurrencyCodesArr.push_back(row.code);
    }
    SetPriceLocalesDropDownToLocaleNames();
    // Materials load before sizes, because the size tables are keyed by material code. A failure
    // here is logged inside and does not stop the info text.
    InitDropDownsDataForProductType(kPhotoPrint);
    ShowInfoMessageText();
}

// Returns a default WidgetID on every call without reading any field; ValidateTitleText is not
// called from here.
WidgetID PGXProjectDialogController::ValidateDialogFields(IActiveContext*) { return WidgetID(); }

void PGXProjectDialogController::SetPriceLocalesDropDownToLocaleNames() {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kCurrencyDD);
    IStringListControlData* list = List(panel, kCurrencyDD);
    if (!dd || !list) return;
    list->Clear(true, false);
    // Rows follow fCurrencyCodesArr, so row n holds the code that GetLocaleFromIndex(n) returns.
    for (const std::string& code : fCurrencyCodesArr) list->AddString(fCurrencyNamesArr[code], IStringListControlData::kEnd, true, false);
    std::string code;
    // A failed preference read and a code outside the table both fall back to USD; a stored JPY,
    // for example, ends up at position 4.
    if (PGXFileUtils::GetDataFromPrefsFile("CurrencyLocale", code) != 0) {
        LogMessage("Could not get currency locale in PGXProjectDialogController::SetPriceLocalesDropDownToLocaleNames(). "
                   "Using 'USD'.");
        code = "USD";
    }
    if (fCurrencyIndexArr.find(code) == fCurrencyIndexArr.end()) {
        LogMessage("Unsupported currency locale found: " + code +
                   " [PGXProjectDialogController::SetPriceLocalesDropDownToLocaleNames]");
        code = "USD";
    }
    const auto it = fCurrencyIndexArr.find(code);
    // Selects nothing if even USD is absent from the table.
    if (it != fCurrencyIndexArr.end()) dd->Select(it->second, true, false);
}

int32 PGXProjectDialogController::InitDropDownsDataForProductType(const std::string& productCode) {
    // Any code other than photo_print logs and returns 1 without touching the drop-downs.
    if (productCode == kPhotoPrint) {
        SetProductDropDown();
        if (InitMaterialDropDownDataForWallArt() != 0) {
            LogMessage("InitMaterialDropDownDataForWallArt() failed in "
                       "PGXProjectDialogController::InitDropDownsDataForProductType().");
            return 1;
        }
        if (InitSizeDropDownDataForWallArt() != 0) {
            LogMessage("InitSizeDropDownDataForWallArt() failed in "
                       "PGXProjectDialogController::InitDropDownsDataForProductType().");
            return 1;
        }
        return 0;
    }
    std::string line = "Unknown product type code of ";
    Quote(line, productCode);
    LogMessage(line + " in PGXProjectDialogController::InitDropDownsDataForProductType();");
    return 1;
}

void PGXProjectDialogController::SetProductDropDown() {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kProductDD);
    IStringListControlData* list = List(panel, kProductDD);
    if (!dd || !list) return;
    list->Clear(true, false);
    list->AddString(Key("ChooseProductTypeText"), IStringListControlData::kEnd, true, false);
    list->AddString(Key("WallArtKey"), IStringListControlData::kEnd, true, false);
    // Position 0 is a disabled placeholder and position 1, the only product, is selected, so the
    // product check (selected >= 1) passes afterwards.
    dd->EnableItem(0, false);
    dd->EnableItem(1, true);
    dd->Select(1, true, false);
}

void PGXProjectDialogController::SetProductDropDownByTypeCode(const std::string& productCode) {
    // Every code ends with wall art selected; an empty code is accepted without logging.
    if (!productCode.empty() && productCode != kPhotoPrint) {
        std::string line = "PGXProjectDialogController::SetProductDropDownByTypeCode() got unknown product code: ";
        Quote(line, productCode);
        LogMessage(line);
    }
    SetProductDropDown();
}

void PGXProjectDialogController::LoadMaterialDropDownFromProductTypeString(const std::string& productCode) {
    // The code only decides whether to log; the list shown is always the loaded wall-art
    // materials.
    if (!productCode.empty() && productCode != kPhotoPrint) {
        std::string line =
            "PGXProjectDialogController::LoadMaterialDropDownFromProductTypeString() got unknown product code: ";
        Quote(line, productCode);
        LogMessage(line);
    }
    SetMaterialDropDownItems();
}

int32 PGXProjectDialogController::InitMaterialDropDownDataForWallArt() {
    IDFile file;
    // On either read failure the error code is returned and the previous material tables stay
    // unchanged.
    if (const int32 err = PGXFileUtils::GetFileFromCurrentLocaleUIFolder("WallArtMaterialNames.txt", file)) {
        LogMessage("Failed to get file in PGXFileUtils::GetLocaleMaterialNames().");
        return err;
    }
    std::map<std::string, WideString> names;
    std::vector<std::string> codes;
    // codes keeps the file's order, which becomes the drop-down order.
    if (const int32 err = PGXFileUtils::LoadTabDelLocalizationsFromUTF8File(file, names, &codes)) {
        LogMessage("Failed to get map in PGXFileUtils::GetLocaleMaterialNames().");
        return err;
    }
    fMaterialCodesArr = codes;
    fMaterialNamesArr.clear();
    fMaterialIndexArr.clear();
    for (size_t i = 0; i < fMaterialCodesArr.size(); ++i) {
        const std::string& code = fMaterialCodesArr[i];
        // A code with no entry in names gets an empty name, because map operator[] inserts one.
        PMString name(names[code]);
        name.SetTranslatable(false);
        fMaterialNamesArr[code] = name;
        // Positions start at 1 because the placeholder holds 0: codes {A, B} give A 1 and B 2.
        fMaterialIndexArr[code] = static_cast<int32>(i) + 1;
    }
    SetMaterialDropDownItems();
    return 0;
}

void PGXProjectDialogController::SetMaterialDropDownItems() {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kMaterialDD);
    IStringListControlData* list = List(panel, kMaterialDD);
    if (!dd || !list) return;
    list->Clear(true, false);
    // Placeholder first, then one row per code; a code with no stored name shows its raw code
    // text.
    list->AddString(Key("ChooseMaterialText"), IStringListControlData::kEnd, true, false);
    for (const std::string& code : fMaterialCodesArr) {
        const auto it = fMaterialNamesArr.find(code);
        list->AddString(it != fMaterialNamesArr.end() ? it->second : pgx::DataText(code), IStringListControlData::kEnd,
                        true, false);
    }
    dd->Select(0, true, false);
    // Unlike in the product and size lists, every row here is enabled, the placeholder included.
    for (int32 i = 0; i < list->Length(); ++i) dd->EnableItem(i, true);
}

int32 PGXProjectDialogController::InitSizeDropDownDataForWallArt() {
    // The tables are cleared first, so an early return leaves no size data.
    fSizeCodesArr.clear();
    fSizeIndexArr.clear();
    IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>();
    if (!bookData) {
        LogMessage("bookData is nil in PGXProjectDialogController::InitSizeDropDownDataForWallArt()");
        return 1;
    }
    // Without a catalogue every material offers no size (the dialog opens only with one).
    if (KVRNWallArtItemDataMgr* mgr = bookData->GetWallArtItemDataMgr()) {
        for (const std::string& material : fMaterialCodesArr) {
            // Every loaded material gets an entry, empty when the manager has no items for it.
            std::vector<std::string>& codes = fSizeCodesArr[material];
            std::map<std::string, int32>& index = fSizeIndexArr[material];
            // Maps each size code to its 0-based place in the same material's code list. Sizes S1
            // and S2 give codes [S1, S2] and index {S1: 0, S2: 1}; a repeated size code keeps only
            // its last place in the index.
            for (KVRNWallArtItemData* item : mgr->GetItemsForMaterial(material)) {
                index[item->GetSizeCode()] = static_cast<int32>(codes.size());
                codes.push_back(item->GetSizeCode());
            }
        }
    }
    // The size list starts at the placeholder whatever the material; it is filled once a material
    // is chosen.
    SetSizeDropDownToDefault();
    return 0;
}

void PGXProjectDialogController::SetSizeDropDownToDefault() {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kSizeDD);
    IStringListControlData* list = List(panel, kSizeDD);
    if (dd && list) {
        // The list is reduced to the placeholder, which is selected and disabled. The size
        // drop-down and its companion are disabled too, and SetPriceText then shows the incomplete
        // message because no size is chosen.
        list->Clear(true, false);
        list->AddString(Key("ChooseDimensionText"), IStringListControlData::kEnd, true, false);
        dd->Select(0, true, false);
        dd->EnableItem(0, false);
    }
    if (panel) {
        for (uint32 id : {kSizeDD, kSizeCompanion})
            if (IControlView* v = panel->FindWidget(WidgetID(id), 9999)) v->Disable(true);
    }
    SetPriceText();
}

void PGXProjectDialogController::SetSizeDropDownItemsForProductAndMaterial(const std::string& materialCode) {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* dd = DropDown(panel, kSizeDD);
    IStringListControlData* list = List(panel, kSizeDD);
    // Returns before clearing when the drop-down, the book data or a valid manager is missing, so
    // the old rows stay.
    if (!dd || !list) return;
    IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>();
    if (!bookData) {
        LogMessage("Failed to get bookData in PGXProjectDialogController::SetSizeDropDownItemsForProductAndMaterial().");
        return;
    }
    KVRNWallArtItemDataMgr* mgr = bookData->GetWallArtItemDataMgr();
    if (!mgr || !mgr->IsValid()) {
        LogMessage("dataMgr is not valid in PGXProjectDialogController::SetSizeDropDownItemsForProductAndMaterial().");
        return;
    }
    list->Clear(true, false);
    list->AddString(Key("ChooseDimensionText"), IStringListControlData::kEnd, true, false);
    // An empty material code leaves just the placeholder, which includes a stale material
    // position.
    if (!materialCode.empty()) {
        // Locale enUS shows the combined inch and centimetre texts (2); every other locale shows
        // centimetres (1).
        const int units = PGXFileUtils::GetAppLocaleStr() == "enUS" ? 2 : 1;
        // Rows follow GetItemsForMaterial's order, which InitSizeDropDownDataForWallArt also
        // stored. So row p names fSizeCodesArr[material][p-1], provided the manager returns the
        // same items both times.
        for (KVRNWallArtItemData* item : mgr->GetItemsForMaterial(materialCode)) {
            PMString text;
            bookData->GetLocaleSizeStringFromSizeCode(text, item->GetSizeCode(), units);
            text.SetTranslatable(false);
            list->AddString(text, IStringListControlData::kEnd, true, false);
        }
    }
    dd->Select(0, true, false);
    dd->EnableItem(0, false);
}

void PGXProjectDialogController::SetSizeDropDownItemsForSelectedMaterial() {
    IPanelControlData* panel = Panel(nullptr);
    IDropDownListController* material = DropDown(panel, kMaterialDD);
    IStringListControlData* sizes = List(panel, kSizeDD);
    if (!material || !sizes || !DropDown(panel, kSizeDD)) return;
    if (!pgx::SessionInterface<IPGXBookData>()) {
        LogMessage("Failed to get bookData in PGXProjectDialogController::SetSizeDropDownItemsForProductAndMaterial().");
        return;
    }
    // With the material at its placeholder, only the size list is reset to the placeholder; its
    // selection and enabled state are left untouched.
    if (material->GetSelected() >= 1) {
        SetSizeDropDownItemsForProductAndMaterial(MaterialCodeAt(material->GetSelected()));
    } else {
        sizes->Clear(true, false);
        sizes->AddString(Key("ChooseDimensionText"), IStringListControlData::kEnd, true, false);
    }
}

void PGXProjectDialogController::SetMaterialDropDownByTypeCode(const std::string& materialCode) {
    int32 position = 0;
    // An unknown code is logged and, like an empty code, selects the placeholder at 0. The size
    // list is then rebuilt for whichever material ends up selected.
    const auto it = fMaterialIndexArr.find(materialCode);
    if (it != fMaterialIndexArr.end()) {
        position = it->second;
    } else if (!materialCode.empty()) {
        std::string line = "Did not find material type ";
        Quote(line, materialCode);
        LogMessage(line + " in PGXProjectDialogController::SetMaterialDropDownByTypeCode().");
        LogMessage("   Setting material dropdown to index 0.");
    }
    if (IDropDownListController* dd = DropDown(Panel(nullptr), kMaterialDD)) dd->Select(position, true, false);
    SetSizeDropDownItemsForSelectedMaterial();
}

void PGXProjectDialogController::SetSizeDropDownByTypeCode(const std::string& sizeCode) {
    int32 position = 0;
    // Reads the material from the material drop-down, so SetMaterialDropDownByTypeCode must run
    // first for the material this size belongs to.
    if (!sizeCode.empty()) {
        std::string material;
        if (GetMatAndSizeDropDownSettings(&material, nullptr, nullptr, nullptr) != 0)
            LogMessage("GetMatAndSizeDropDownSettings() in PGXProjectDialogController::SetSizeDropDownByTypeCode().");
        if (material.empty()) {
            LogMessage("theMaterialCodeStr is an empty string in PGXProjectDialogController::SetSizeDropDownByTypeCode().");
        } else if (fSizeIndexArr.find(material) == fSizeIndexArr.end()) {
            std::string line = "Did not find material type ";
            Quote(line, material);
            LogMessage(line + " in PGXProjectDialogController::SetSizeDropDownByTypeCode().");
            LogMessage("   Setting size dropdown to index 0.");
        } else {
            const auto& sizes = fSizeIndexArr[material];
            const auto s = sizes.find(sizeCode);
            // Adds 1 for the placeholder: with index {S1: 0, S2: 1}, S2 selects position 2.
            if (s != sizes.end()) position = s->second + 1;
        }
    }
    IPanelControlData* panel = Panel(nullptr);
    IControlView* companion = panel ? panel->FindWidget(WidgetID(kSizeCompanion), 9999) : nullptr;
    IDropDownListController* dd = DropDown(panel, kSizeDD);
    IStringListControlData* list = List(panel, kSizeDD);
    if (!companion || !dd || !list) return;
    // A size the list does not hold (yet) shows the placeholder.
    if (position >= list->Length()) position = 0;
    dd->Select(position, true, false);
    // The placeholder disables the companion widget; any other position leaves its state as it
    // was.
    if (position == 0) companion->Disable(true);
}

// --- Readers -----------------------------------------------------------------------------------

std::string PGXProjectDialogController::MaterialCodeAt(int32 position) const {
    // Material positions are one past their index in fMaterialCodesArr, hence the 1. No matching
    // entry gives an empty string, which callers read as the placeholder.
    const std::string* code = pgx::EntryAtPosition(fMaterialCodesArr, position, 1);
    return code ? *code : std::string();
}

std::string PGXProjectDialogController::SizeCodeAt(const std::string& materialCode, int32 position) const {
    const auto it = fSizeCodesArr.find(materialCode);
    // Empty when the material has no size table, as happens with no manager or an unknown
    // material.
    if (it == fSizeCodesArr.end()) return std::string();
    const std::string* code = pgx::EntryAtPosition(it->second, position, 1);
    return code ? *code : std::string();
}

std::vector<std::string> PGXProjectDialogController::SizeCodes(const std::string& materialCode) const {
    const auto it = fSizeCodesArr.find(materialCode);
    // Returns a copy; an unknown material gives an empty list.
    return it == fSizeCodesArr.end() ? std::vector<std::string>() : it->second;
}

std::string PGXProjectDialogController::GetLocaleFromIndex(int32 index) const {
    // Currency positions start at 0 with no placeholder, so 2 gives EUR.
    const std::string* code = pgx::EntryAtPosition(fCurrencyCodesArr, index, 0);
    return code ? *code : std::string();
}

int32 PGXProjectDialogController::GetMatAndSizeDropDownSettings(std::string* materialCode, PMString* materialName,
                                                                std::string* sizeCode, PMString* sizeName) {
    // Outputs are cleared first, so anything not found stays empty. A return of 1 means the book
    // data, the panel or a drop-down is missing; placeholder or stale selections return 0 with
    // empty outputs.
    if (materialCode) materialCode->clear();
    if (materialName) materialName->clear();
    if (sizeCode) sizeCode->clear();
    if (sizeName) sizeName->clear();
    IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>();
    IPanelControlData* panel = Panel(nullptr);
    if (!bookData || !panel) return 1;
    IDropDownListController* product = DropDown(panel, kProductDD);
    IDropDownListController* material = DropDown(panel, kMaterialDD);
    IDropDownListController* size = DropDown(panel, kSizeDD);
    if (!product || !material || !size) return 1;
    if (product->GetSelected() < 1 || material->GetSelected() < 1) return 0;
    // A stale position reads as the placeholder.
    const std::string matCode = MaterialCodeAt(material->GetSelected());
    if (matCode.empty()) return 0;
    if (materialCode) *materialCode = matCode;
    if (materialName) {
        const auto it = fMaterialNamesArr.find(matCode);
        if (it != fMaterialNamesArr.end()) *materialName = it->second;
    }
    // The size is read only after a material code has been found.
    if (size->GetSelected() >= 1) {
        const std::string code = SizeCodeAt(matCode, size->GetSelected());
        if (!code.empty()) {
            if (sizeCode) *sizeCode = code;
            if (sizeName) {
                // Size names always use the combined text (2), whatever units the list rows used.
                bookData->GetLocaleSizeStringFromSizeCode(*sizeName, code, 2);
                sizeName->SetTranslatable(false);
            }
        }
    }
    return 0;
}

PMString PGXProjectDialogController::GetPriceStringFromMaterialAndSizeCodes(const std::string& materialCode,
                                                                            const std::string& sizeCode) {
    IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>();
    // Prices need a successful LoadBookData; each missing step gives an empty string and a log
    // line.
    if (!bookData || !bookData->GetIsBookDataValid()) {
        LogMessage("bookData is nil or invalid in PGXProjectDialogController::GetPriceStringFromMaterialAndSizeCodes().");
        return PMString();
    }
    KVRNWallArtItemDataMgr* mgr = bookData->GetWallArtItemDataMgr();
    if (!mgr || !mgr->IsValid()) {
        LogMessage("waDataMgr is nil or invalid in PGXProjectDialogController::GetPriceStringFromMaterialAndSizeCodes().");
        return PMString();
    }
    KVRNWallArtItemData* item = mgr->GetItemFromMaterialAndSizeCodes(materialCode, sizeCode);
    if (!item) {
        LogMessage("waDataMgr is nil in PGXProjectDialogController::GetPriceStringFromMaterialAndSizeCodes().");
        return PMString();
    }
    PMString price(item->GetPriceString());
    price.SetTranslatable(false);
    return price;
}

void PGXProjectDialogController::SetPriceText() {
    IPanelControlData* panel = Panel(nullptr);
    // Positions are read before the drop-downs are checked; the -1 from Selected for a missing
    // drop-down turns into empty codes.
    const int32 product = Selected(panel, kProductDD), material = Selected(panel, kMaterialDD),
                size = Selected(panel, kSizeDD);
    if (!DropDown(panel, kProductDD) || !DropDown(panel, kMaterialDD) || !DropDown(panel, kSizeDD)) return;
    const std::string matCode = MaterialCodeAt(material);
    const std::string sizeCode = SizeCodeAt(matCode, size);
    // Any incomplete choice shows the BookSettingsIncomplete text instead of a price; a size left
    // at placeholder 0, for example, gives an empty size code.
    if (product < 1 || matCode.empty() || sizeCode.empty()) {
        SetTextControlData(WidgetID(kPriceText), Key("BookSettingsIncomplete"), nullptr, true, false);
        return;
    }
    SetTextControlData(WidgetID(kPriceText), GetPriceStringFromMaterialAndSizeCodes(matCode, sizeCode), nullptr, true,
                       false);
}

WidgetID PGXProjectDialogController::ValidateTitleText() {
    const std::string text = PGXFileUtils::PMStringToUTF8Str(GetTextControlData(WidgetID(kTitle)));
    const char* blanks = " \t\n\v\f\r";
    const size_t b = text.find_first_not_of(blanks);
    // Trims the listed blank characters at both ends, so "  abc \n" becomes "abc". An all-blank
    // title becomes empty and passes.
    const std::string trimmed = b == std::string::npos ? std::string() : text.substr(b, text.find_last_not_of(blanks) - b + 1);
    // A trimmed title over 40 characters returns the title's widget ID; anything shorter returns a
    // default WidgetID.
    return pgx::DataText(trimmed).CharCount() <= 40 ? WidgetID() : WidgetID(kTitle);
}

void PGXProjectDialogController::ShowInfoMessageText() {
    PMString text = PGXFileUtils::UTF8StrToPMString(PGXFileUtils::GetInfoMessageText(), true);
    text.SetTranslatable(false);
    SetTextControlData(WidgetID(kInfoText), text, nullptr, true, true);
    if (IPanelControlData* panel = Panel(nullptr))
        if (IControlView* v = panel->FindWidget(WidgetID(kInfoText), 9999)) {
            // An empty message hides the info widget; any other message shows it.
            if (text.empty()) v->Hide();
            else v->Show(true);
        }
}

// --- Selection across openings ------------------------------------------------------------------

void PGXProjectDialogController::AutoSelectTreeViewNode(IPMUnknown* dialogPanel) {
    InterfacePtr<IPanelControlData> panel(dialogPanel, host::kPanelControlDataIID);
    if (!panel) return;
    // Gives the tree the focus before its selection is restored.
    panel->SelectWidget(WidgetID(kTree));
    IControlView* tree = panel->FindWidget(WidgetID(kTree), 9999);
    if (!tree) return;
    InterfacePtr<ITreeViewMgr> mgr(tree, host::kTreeViewMgrIID);
    InterfacePtr<ITreeViewController> ctl(tree, host::kTreeViewControllerIID);
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, host::kTreeViewHierarchyAdapterIID);
    if (!mgr || !ctl || !adapter) return;
    if (!host::DocumentList::GetAppDocumentList()) {
        LogMessage("docList is nil. [PGXProjectDialogController::AutoSelectTreeViewNode]");
        return;
    }
    std::string guid;
    // Reads the key that ClosingDialog stored for the last selected project; with no stored key,
    // the tree is left as it is.
    PGXFileUtils::GetDataFromPrefsFile("SelectedProjectGUID", guid);
    if (guid.empty()) return;
    const NodeID target = PGXBooksNodeID::Create(pgx::DataText(guid));
    if (!target.IsValid()) {
        LogMessage("INFO: node is not valid in PGXProjectDialogController::AutoSelectTreeViewNode().");
        return;
    }
    const NodeID root = adapter->GetRootNode();
    const int32 count = adapter->GetNumChildren(root);
    // Compares each root child with a node ID built from the same hooks. A match is re-rooted,
    // scrolled to and selected; with no match the tree is only re-rooted.
    for (int32 i = 0; i < count; ++i) {
        const NodeID child = adapter->GetNthChild(root, i);
        if (child == target) {
            mgr->ChangeRoot(true);
            mgr->ScrollToNode(child);
            ctl->Select(child, true, true);
            return;
        }
    }
    mgr->ChangeRoot(true);
}

void PGXProjectDialogController::ClosingDialog() {
    CDialogController::ClosingDialog();
    IPanelControlData* panel = Panel(nullptr);
    IControlView* tree = panel ? panel->FindWidget(WidgetID(kTree), 9999) : nullptr;
    InterfacePtr<ITreeViewMgr> mgr(tree, host::kTreeViewMgrIID);
    InterfacePtr<ITreeViewController> ctl(tree, host::kTreeViewControllerIID);
    InterfacePtr<ITreeViewHierarchyAdapter> adapter(tree, host::kTreeViewHierarchyAdapterIID);
    if (mgr && ctl && adapter) {
        NodeIDList selected;
        ctl->GetSelectedItems(selected);
        // Only the first selected row is kept. Its index must lie within the project count before
        // its key is written to preferences, where AutoSelectTreeViewNode reads it on the next
        // opening.
        if (!selected.empty()) {
            const int32 index = adapter->GetChildIndex(adapter->GetRootNode(), selected.front());
            ProjectManager* projects = static_cast<PGXBooksTreeViewAdapter*>(adapter.get())->GetProjectManager();
            if (index < 0 || !projects || index >= projects->GetBookItemCount()) {
                LogMessage("selIndex < 0 in PGXProjectDialogController::ClosingDialog().");
            } else {
                PGXFileUtils::SetDataInPrefsFile("SelectedProjectGUID",
                                                 PGXFileUtils::PMStringToUTF8Str(projects->GetNthKVRNID(index)));
            }
        }
    }
    // Clearing the stored dialog makes PGXOpenDialogProjects return nullptr once the dialog is
    // gone.
    if (IPGXBookData* bookData = pgx::SessionInterface<IPGXBookData>()) bookData->SetKVRNDialog(nullptr);
}
