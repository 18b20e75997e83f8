// The wall-art project dialog's controller ('VIEW' 4900): it fills the product, material, size
// and currency drop-downs, keeps the tables that turn a drop-down position into a code and
// back, answers the observer's questions about the current choices, writes the price text and
// remembers the selected project across openings ("SelectedProjectGUID").
#pragma once

#include <map>
#include <string>
#include <vector>

#include "host/Dialogs.h"
#include "host/PMString.h"

class IPGXBookData;

class PGXProjectDialogController : public CDialogController {
public:
    explicit PGXProjectDialogController(IPMUnknown* boss) : CDialogController(boss) {}

    // --- Called by the host --------------------------------------------------------------
    void InitializeDialogFields(IActiveContext* context) override;
    WidgetID ValidateDialogFields(IActiveContext* context) override;
    void ApplyDialogFields(IActiveContext*, const WidgetID&) override {}
    void UserCancelled() override {}
    void ClosingDialog() override;

    // --- Called by the menu action and the observer --------------------------------------
    // Selects the project remembered in "SelectedProjectGUID" (with notification).
    static void AutoSelectTreeViewNode(IPMUnknown* dialogPanel);
    // The currency code of a currency drop-down position; empty for a position outside the list.
    std::string GetLocaleFromIndex(int32 index) const;
    // 1 without session data, panel or one of the three drop-downs; else 0 (codes empty for
    // the placeholders). Each output may be null.
    int32 GetMatAndSizeDropDownSettings(std::string* materialCode, PMString* materialName, std::string* sizeCode,
                                        PMString* sizeName);
    PMString GetPriceStringFromMaterialAndSizeCodes(const std::string& materialCode, const std::string& sizeCode);
    void LoadMaterialDropDownFromProductTypeString(const std::string& productCode);
    void SetSizeDropDownItemsForSelectedMaterial();
    void SetMaterialDropDownByTypeCode(const std::string& materialCode);
    void SetPriceText();
    void SetProductDropDownByTypeCode(const std::string& productCode);
    void SetSizeDropDownByTypeCode(const std::string& sizeCode);
    // 0 when the title is acceptable, else the title box.
    WidgetID ValidateTitleText();

    // The observer reaches the texts through the controller.
    using CDialogController::GetTextControlData;
    using CDialogController::SetTextControlData;

    // --- The controller's own steps ------------------------------------------------------
    void SetPriceLocalesDropDownToLocaleNames();
    int32 InitDropDownsDataForProductType(const std::string& productCode);
    void SetProductDropDown();
    int32 InitMaterialDropDownDataForWallArt();
    void SetMaterialDropDownItems();
    int32 InitSizeDropDownDataForWallArt();
    void SetSizeDropDownToDefault();
    void SetSizeDropDownItemsForProductAndMaterial(const std::string& materialCode);
    void ShowInfoMessageText();

    // The tables, for tests.
    const std::vector<std::string>& MaterialCodes() const { return fMaterialCodesArr; }
    const std::vector<std::string>& CurrencyCodes() const { return fCurrencyCodesArr; }
    // The material's size codes (empty for an unknown material).
    std::vector<std::string> SizeCodes(const std::string& materialCode) const;

private:
    // The material code at a material drop-down position (placeholder and stale positions:
    // empty), and the size code at a size position for that material.
    std::string MaterialCodeAt(int32 position) const;
    std::string SizeCodeAt(const std::string& materialCode, int32 position) const;

    std::map<std::string, PMString> fCurrencyNamesArr;
    std::map<std::string, int32> fCurrencyIndexArr;
    std::vector<std::string> fCurrencyCodesArr;
    std::map<std::string, PMString> fMaterialNamesArr;
    std::vector<std::string> fMaterialCodesArr;
    std::map<std::string, int32> fMaterialIndexArr;
    std::map<std::string, std::vector<std::string>> fSizeCodesArr;
    std::map<std::string, std::map<std::string, int32>> fSizeIndexArr;
};
