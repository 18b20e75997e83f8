/*
 * Implements the price widgets over a dialog panel. Each call maps the enum to a widget ID, finds
 * the view in the panel and queries the interface it needs. When the panel, the view or the
 * interface is missing, the call does nothing or answers a neutral value. No lookup is cached;
 * every call finds the widget afresh.
 */
#include "book/dialog/PGXPriceWidgets.h"

#include "book/plugin/PGXID.h"
#include "host/Widgets.h"

namespace {

// Only these two need both the drop-down controller and the string list in Has.
bool IsList(PGXPriceWidgets::Widget w) {
    return w == PGXPriceWidgets::kCurrencyList || w == PGXPriceWidgets::kQuantityList;
}

}  // namespace

// The currency and quantity offsets (0x84, 0x86) are the same as the project dialog's kCurrency
// and kQuantity.
WidgetID PGXPanelPriceWidgets::IDOf(Widget w) {
    switch (w) {
        case kPriceLabel: return WidgetID(kPGXPrefix + 0x63);
        case kPriceText: return WidgetID(kPGXPrefix + 0x64);
        case kCurrencyList: return WidgetID(kPGXPrefix + 0x84);
        case kQuantityLabel: return WidgetID(kPGXPrefix + 0x85);
        case kQuantityList: return WidgetID(kPGXPrefix + 0x86);
    }
    // Reached only for a value outside the enum; it answers a default-constructed ID.
    return WidgetID();
}

// A missing panel or view gives false. The lists need both controller and string list, the price
// text needs its text data, and the labels only need to exist.
bool PGXPanelPriceWidgets::Has(Widget w) const {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(w)) : nullptr;
    if (!view) return false;
    if (IsList(w)) {
        InterfacePtr<IDropDownListController> controller(view, UseDefaultIID());
        InterfacePtr<IStringListControlData> list(view, UseDefaultIID());
        return controller && list;
    }
    if (w == kPriceText) {
        InterfacePtr<ITextControlData> text(view, UseDefaultIID());
        return static_cast<bool>(text);
    }
    return true;
}

void PGXPanelPriceWidgets::Enable(Widget w, bool enable) {
    // Skipped without effect when the panel or the widget cannot be found.
    if (IControlView* view = fPanel ? fPanel->FindWidget(IDOf(w)) : nullptr) {
        if (enable) {
            view->Enable();
        } else {
            view->Disable();
        }
    }
}

void PGXPanelPriceWidgets::Show(Widget w) {
    if (IControlView* view = fPanel ? fPanel->FindWidget(IDOf(w)) : nullptr) view->Show();
}

void PGXPanelPriceWidgets::SetPriceText(const PMString& text) {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(kPriceText)) : nullptr;
    InterfacePtr<ITextControlData> data(view, UseDefaultIID());
    // Because no notification is sent, setting the price here does not reach an observer of the
    // text.
    if (data) data->SetString(text, true, false);
}

PMString PGXPanelPriceWidgets::GetPriceText() const {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(kPriceText)) : nullptr;
    InterfacePtr<ITextControlData> data(view, UseDefaultIID());
    // Answers an empty string when the text widget cannot be reached.
    return data ? data->GetString() : PMString();
}

void PGXPanelPriceWidgets::ClearList(Widget list, bool notify) {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(list)) : nullptr;
    InterfacePtr<IStringListControlData> data(view, UseDefaultIID());
    // Always invalidates; notify decides only whether observers hear of the clearing.
    if (data) data->Clear(true, notify);
}

void PGXPanelPriceWidgets::AddEntry(Widget list, const PMString& text, bool notify) {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(list)) : nullptr;
    InterfacePtr<IStringListControlData> data(view, UseDefaultIID());
    // Appends at the end, so entries keep the order of the AddEntry calls.
    if (data) data->AddString(text, IStringListControlData::kEnd, true, notify);
}

int32 PGXPanelPriceWidgets::EntryCount(Widget list) const {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(list)) : nullptr;
    InterfacePtr<IStringListControlData> data(view, UseDefaultIID());
    // A list that cannot be reached counts as 0, the same as an empty one.
    return data ? data->Length() : 0;
}

void PGXPanelPriceWidgets::Select(Widget list, int32 index, bool notify) {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(list)) : nullptr;
    InterfacePtr<IDropDownListController> controller(view, UseDefaultIID());
    if (controller) controller->Select(index, true, notify);
}

int32 PGXPanelPriceWidgets::Selected(Widget list) const {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(list)) : nullptr;
    InterfacePtr<IDropDownListController> controller(view, UseDefaultIID());
    // kNoSelection is also the answer for an unreachable list, so callers cannot tell the two
    // cases apart.
    return controller ? controller->GetSelected() : IDropDownListController::kNoSelection;
}

void PGXPanelPriceWidgets::EnableEntry(Widget list, int32 index, bool enable) {
    IControlView* view = fPanel ? fPanel->FindWidget(IDOf(list)) : nullptr;
    InterfacePtr<IDropDownListController> controller(view, UseDefaultIID());
    if (controller) controller->EnableItem(index, enable);
}
