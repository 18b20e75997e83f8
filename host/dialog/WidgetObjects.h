// The host's widget objects. One Widget answers the interfaces of its kind through facets
// that share its reference count. A Dialog is the top panel of a dialog; it also answers
// IDialog and IWindow and carries the plug-in's implementations of its class.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "host/Dialogs.h"
#include "host/Widgets.h"

namespace host {

class Widget;

// A text as a widget shows it: a translatable text, or a text that is a known translation key,
// appears translated.
PMString ShownText(const PMString& s);

// One interface of a widget: reference counting and further interfaces are the widget's.
template <class I>
class Facet : public I {
public:
    explicit Facet(Widget* owner) : fOwner(owner) {}
    IPMUnknown* QueryInterface(PMIID iid) const override;
    void AddRef() const override;
    void Release() const override;

protected:
    Widget* fOwner;
};

struct ObserverEntry {
    IObserver* observer;
    PMIID protocol;
    PMIID attachIID;
    bool live;
};

class Widget {
public:
    Widget(WidgetKind kind, WidgetID id);
    virtual ~Widget();
    Widget(const Widget&) = delete;
    Widget& operator=(const Widget&) = delete;

    virtual IPMUnknown* QueryInterface(PMIID iid) const;
    void AddRef() const { fRefs.fetch_add(1); }
    void Release() const;

    WidgetKind Kind() const { return fKind; }
    WidgetID ID() const { return fID; }
    Widget* Parent() const { return fParent; }
    const std::vector<Widget*>& Children() const { return fChildren; }
    void AddChild(Widget* child);  // takes a reference
    Widget* Find(WidgetID id, int32 depth) const;
    class Dialog* GetDialog() const;  // the dialog this widget belongs to

    // State
    bool visible = true;
    bool enabled = true;
    int32 rsrcID = 0;
    PMString text;          // shown text (translated when set translatable)
    ITriStateControlData::TriState triState = ITriStateControlData::kUnselected;
    bool selected = false;  // boolean state of buttons
    std::vector<PMString> items;     // drop-down entries as shown
    std::vector<bool> itemEnabled;
    int32 selectedItem = -1;
    WidgetID selectedWidget;          // panels: the default widget

    // Notification
    std::vector<ObserverEntry> observers;
    void Notify(uint32 change, PMIID protocol, void* changedBy = nullptr);

    // Facets
    Facet<IControlView>* ControlView() const { return fControlView.get(); }

private:
    WidgetKind fKind;
    WidgetID fID;
    Widget* fParent = nullptr;
    std::vector<Widget*> fChildren;
    mutable std::atomic<int> fRefs{0};

protected:
    std::unique_ptr<Facet<IControlView>> fControlView;
    std::unique_ptr<Facet<ISubject>> fSubject;
    std::unique_ptr<Facet<IWidgetParent>> fWidgetParent;
    std::unique_ptr<Facet<ITextControlData>> fTextData;
    std::unique_ptr<Facet<IBooleanControlData>> fBoolData;
    std::unique_ptr<Facet<ITriStateControlData>> fTriData;
    std::unique_ptr<Facet<IStringListControlData>> fListData;
    std::unique_ptr<Facet<IDropDownListController>> fDropDown;
    std::unique_ptr<Facet<IPanelControlData>> fPanel;
};

class DialogHost;

// Widget definitions as read from a 'VIEW' resource.
struct WidgetDef {
    WidgetKind kind = WidgetKind::kStaticText;
    uint32 id = 0;
    std::string text;
    bool translatable = true;
    int32 rsrc = 0;
    int32 state = 0;
    bool visible = true;
    bool enabled = true;
    std::vector<std::string> items;
    std::vector<WidgetDef> children;
};

struct DialogDef {
    uint32 plugin = 0;
    int32 rsrcID = 0;
    uint32 cls = 0;
    std::string name;
    std::string title;
    std::vector<WidgetDef> widgets;
    // Alerts: the message widget, the button widgets in answer order, the don't-show box.
    bool isAlert = false;
    uint32 alertMessage = 0;
    std::vector<uint32> alertButtons;
    uint32 alertDontShow = 0;
    // Widgets whose text the transcript shows when the dialog opens.
    std::vector<uint32> shown;
};

class Dialog : public Widget {
public:
    Dialog(DialogHost& host, const DialogDef& def, int32 dialogType);
    ~Dialog() override;

    IPMUnknown* QueryInterface(PMIID iid) const override;

    const DialogDef& Def() const { return fDef; }
    DialogHost& Host() { return fHost; }
    // An alert's title and message as shown ("" parts when it has none).
    std::string AlertText();
    bool isOpen = false;
    bool everOpened = false;
    IDialog::CloseReason closeReason = IDialog::kNotClosed;
    WidgetID closedBy;
    PMString title;
    int32 windowState = 1;
    bool handlesKeys = true;
    int32 dialogType = 1;

    void Open();
    void Close(bool cancelled, WidgetID by = WidgetID());
    void RunModal();
    // Drops the plug-in's implementations (before their library goes away).
    void DropImplementations();

private:
    struct Impl {
        ImplementationID id;
        IPMUnknown* obj;
        InterfaceFactoryRecord::DestroyFn destroy;
    };
    DialogHost& fHost;
    DialogDef fDef;
    mutable std::vector<Impl> fImpls;
    std::unique_ptr<Facet<IDialog>> fDialog;
    std::unique_ptr<Facet<IWindow>> fWindow;
};

}  // namespace host
