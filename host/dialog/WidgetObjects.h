// The host's widget objects. One Widget answers the interfaces of its kind through facets
// that share its reference count. A Dialog is the top panel of a dialog; it also answers
// IDialog and IWindow and carries the plug-in's implementations of its class.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "host/ControlViews.h"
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

// How a custom-drawn widget is drawn: its plug-in view and what the view reads from the widget.
struct DrawStyle {
    uint32 viewImpl = 0;                       // the plug-in's view (0: none)
    std::vector<IWidgetColors::Entry> colors;  // entries 1..4 (empty: no colour description)
    int32 fontID = 0, hiliteFontID = 0;        // 0: no font description
    bool hasTextAttributes = false;
    int32 ellipsisSetting = 0, ellipsisStyle = 0, hAlign = 0, vAlign = 0;
    double width = 100, height = 20;           // the frame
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
    bool hilited = false;
    std::vector<PMString> items;     // drop-down entries as shown
    std::vector<bool> itemEnabled;
    int32 selectedItem = -1;
    WidgetID selectedWidget;          // panels: the default widget

    // Notification
    std::vector<ObserverEntry> observers;
    void Notify(uint32 change, PMIID protocol, void* changedBy = nullptr);

    // Facets
    Facet<IControlView>* ControlView() const { return fControlView.get(); }

    // What a person sees of this widget, as one transcript line (empty for plain panels).
    virtual std::string StateLine() const;
    // Drops the plug-in objects this widget made (before their library goes away).
    virtual void DropPlugInObjects();
    // Text boxes: the plug-in's check of a typed text (0: none).
    uint32 validationImpl = 0;
    // The text typed by the user: checked by the validation, then set and told. False (and the
    // text kept or restored) when the validation refused it; message is what it said.
    bool TypeText(const PMString& typed, PMString& message);
    // Custom drawing (host/dialog/DrawnView.cpp).
    DrawStyle style;
    uint32 rsrcPlugin = 0;  // the plug-in whose resources the widget's picture comes from
    // Draws the widget into port: its plug-in view, or the host's view of a roll-over icon
    // button with a picture. False when the widget is not custom-drawn.
    bool DrawCustom(RecordingPort& port) const;

private:
    WidgetKind fKind;
    WidgetID fID;
    Widget* fParent = nullptr;
    std::vector<Widget*> fChildren;
    mutable std::atomic<int> fRefs{0};
    mutable IPMUnknown* fValidation = nullptr;
    mutable InterfaceFactoryRecord::DestroyFn fValidationDestroy = nullptr;
    bool fValidationPrepared = false;
    bool fValidationUsable = false;
    bool fValidationDropped = false;
    // The widget's view: made on first use, dropped with the plug-in's objects.
    IDrawnControlView* View() const;
    void DropView();
    void MakeDrawFacets();
    mutable IDrawnControlView* fView = nullptr;
    mutable InterfaceFactoryRecord::DestroyFn fViewDestroy = nullptr;
    bool fViewDropped = false;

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
    std::unique_ptr<Facet<IWidgetColors>> fColors;
    std::unique_ptr<Facet<ITextAttributes>> fTextAttributes;
    std::unique_ptr<Facet<IUIFontSpec>> fFontSpec;
};

class DialogHost;
struct WidgetDef;
struct DialogDef;

// The host's interface colours on the session (IInterfaceColors).
class ObjectModel;
void InstallInterfaceColors(ObjectModel& om);

// Makes a widget (and its children) from its definition.
Widget* BuildWidget(const WidgetDef& def);
// The 'VIEW' resource of a plug-in (dialogs and tree rows); false when there is none.
bool FindViewDef(uint32 plugin, int32 rsrcID, DialogDef& out);
// "0x16F138" or 1538 / 1539 for the host's buttons.
std::string WidgetName(WidgetID id);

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
    // Tree views: the plug-in's implementations of the hierarchy adapter and widget manager.
    uint32 adapter = 0;
    uint32 widgetMgr = 0;
    // Text boxes: the plug-in's implementation of the text's validation.
    uint32 validation = 0;
    // Custom-drawn widgets: the plug-in's view and what it reads.
    DrawStyle style;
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
    // Widgets whose changes the transcript shows after each step of the scripted user.
    bool showChanges = false;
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
    // Every widget's state line, in the order of the widget tree.
    std::vector<std::pair<uint32, std::string>> StateLines() const;
    // Adds the lines that changed since the last call to the transcript (all of them the first time).
    void ReportChanges();
    std::vector<std::pair<uint32, std::string>> lastState;
    bool stateReported = false;
    void RunModal();
    // Tells the dialog's observer that its window is shown (on opening, and when shown again).
    void TellWindowShown();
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
