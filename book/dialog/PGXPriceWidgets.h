// The order group of the project dialog as the price code sees it: the price text with its
// two accompanying labels, the currency drop-down and the quantity drop-down. The dialog
// hands its panel over (PGXPanelPriceWidgets); tests put their own widgets in.
#pragma once

#include "host/HostTypes.h"
#include "host/PMString.h"

class IPanelControlData;

class PGXPriceWidgets {
public:
    enum Widget {
        kPriceLabel,     // +0x63
        kPriceText,      // +0x64
        kCurrencyList,   // +0x84
        kQuantityLabel,  // +0x85
        kQuantityList,   // +0x86
    };
    virtual ~PGXPriceWidgets() = default;

    // The widget is there with every interface the price code uses on it.
    virtual bool Has(Widget w) const = 0;
    virtual void Enable(Widget w, bool enable) = 0;
    virtual void Show(Widget w) = 0;

    // The price text: set invalidating, without notification.
    virtual void SetPriceText(const PMString& text) = 0;
    virtual PMString GetPriceText() const = 0;

    // The two drop-downs.
    virtual void ClearList(Widget list, bool notify) = 0;
    virtual void AddEntry(Widget list, const PMString& text, bool notify) = 0;
    virtual int32 EntryCount(Widget list) const = 0;
    virtual void Select(Widget list, int32 index, bool notify) = 0;
    virtual int32 Selected(Widget list) const = 0;
    virtual void EnableEntry(Widget list, int32 index, bool enable) = 0;
};

// The widgets of a dialog panel, found by their IDs.
class PGXPanelPriceWidgets : public PGXPriceWidgets {
public:
    explicit PGXPanelPriceWidgets(IPanelControlData* panel) : fPanel(panel) {}

    bool Has(Widget w) const override;
    void Enable(Widget w, bool enable) override;
    void Show(Widget w) override;
    void SetPriceText(const PMString& text) override;
    PMString GetPriceText() const override;
    void ClearList(Widget list, bool notify) override;
    void AddEntry(Widget list, const PMString& text, bool notify) override;
    int32 EntryCount(Widget list) const override;
    void Select(Widget list, int32 index, bool notify) override;
    int32 Selected(Widget list) const override;
    void EnableEntry(Widget list, int32 index, bool enable) override;

    // The widget ID of w.
    static WidgetID IDOf(Widget w);

private:
    IPanelControlData* fPanel;
};
